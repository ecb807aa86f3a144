#pragma once

#include <QString>
#include <QStringList>
#include <functional>

// How the running program is replaced by its new version on Linux. A running program file can be
// renamed while it runs: it becomes the old program O beside the new file, and a helper started from
// O waits for this process to end, starts the new program and watches that it comes up. When the
// old process does not end, or the new program does not come up, the helper puts O back (and, in
// the second case, starts it again). Bounded waits throughout; every outcome goes to the log.

struct TSubstituicao {
    QString pasta;        // the program's folder, ending in "/"
    QString nomePrograma; // the running file's real name ("senhas")
    QString versaoNova;   // the version being installed
    QString trava;        // the single-instance lock the new program must take; empty: none to watch
    QString geraLog;      // the switch of the log's tracing lines

    QString Caminho() const;       // the program file
    QString CaminhoAntigo() const; // O: the previous program, kept beside it
    QString PastaTemp() const;     // where the update was extracted
};

// The old process: deletes an earlier O, keeps the running file as O, moves `novoPrograma` into its
// place with the running file's permissions and starts the helper, which waits for `pidAntigo` to
// end. Raises EAtualizacao, with the files put back as they were, when a step fails.
void SubstituiPrograma(const TSubstituicao& s, const QString& novoPrograma, qint64 pidAntigo);

// Tests receive the helper's command line instead of a started helper. An empty function restores
// the start.
using InterceptadorConclusao = std::function<void(const QString& programa, const QStringList& argumentos)>;
void DefineInterceptadorConclusao(InterceptadorConclusao interceptador);

// The helper's bounds (milliseconds).
struct TLimitesConclusao {
    int fimAntigo = 30000; // for the old process to end
    int travaNova = 30000; // for the new program to take its single-instance lock
    int semTrava = 3000;   // with no lock to watch: how long the new program must stay up
    int intervalo = 50;    // between looks
};

enum class TResultadoConclusao {
    NovaVersaoIniciada,
    AntigoNaoTerminou,    // the previous program is back in place; nothing started
    NovaVersaoNaoIniciou, // the previous program is back in place and started again
};

// The helper's work, after SubstituiPrograma. A new version that does not come up is recorded as
// refused (see VersaoRecusada).
TResultadoConclusao ConcluiSubstituicao(const TSubstituicao& s, qint64 pidAntigo,
                                        const TLimitesConclusao& limites = {});

// The version whose new program did not come up in this folder, so that the restored program does
// not install it again at every start; empty when none. A successful update clears it.
QString VersaoRecusada(const QString& pasta);
QString ArquivoVersaoRecusada(const QString& pasta);

// The helper's command line, handled by the program's main before anything else.
bool EhConclusaoSubstituicao(int argc, char** argv);
int ExecutaConclusaoSubstituicao(int argc, char** argv);
