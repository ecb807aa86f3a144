#pragma once

#include <QString>
#include <QStringList>
#include <functional>

// How the running program is replaced by its new version on Linux. A running program file can be
// renamed while it runs: it becomes the old program O beside the new file, and a helper started from
// O waits for this process to end, starts the new program and watches that it comes up. When the
// old process does not end, or the new program does not come up, the helper puts O back (and, in
// the second case, starts it again). Bounded waits throughout; every outcome goes to the log.
//
// A program that runs as a systemd service (its unit keeps the helper alive with KillMode=process)
// leaves the new version's start to the service manager: it ends with kSaidaNovaVersaoServico, on
// which the unit restarts it, and the helper only watches the new version take the single-instance
// lock. When it does not, the helper puts O back for the manager's next restart; it starts nothing
// itself, so that a stopped service stays stopped.

struct TSubstituicao {
    QString pasta;        // the program's folder, ending in "/"
    QString nomePrograma; // the running file's real name ("senhas")
    QString versaoNova;   // the version being installed
    QString trava;        // the single-instance lock the new program must take; empty: none to watch
    QString geraLog;      // the switch of the log's tracing lines
    bool servico = false; // a systemd service's main process: the service manager starts the new version
    QString arquivoNovo = {}; // the installed archive's identity (TIdentidadeArquivo), for a refusal

    QString Caminho() const;       // the program file
    QString CaminhoAntigo() const; // O: the previous program, kept beside it
    QString PastaTemp() const;     // where the update was extracted
};

// The old process: deletes an earlier O, keeps the running file as O, moves `novoPrograma` into its
// place with the running file's permissions and starts the helper, which waits for `pidAntigo` to
// end. Raises EAtualizacao, with the files put back as they were, when a step fails.
void SubstituiPrograma(const TSubstituicao& s, const QString& novoPrograma, qint64 pidAntigo);

// The status a program replaced as a service ends with; the unit has systemd start the program again
// on it (RestartForceExitStatus), which starts the new version.
constexpr int kSaidaNovaVersaoServico = 75;

// The status a program run by hand ends with when the update window closed without a new version in
// place (the installation failed, or the window was closed): not a clean end.
constexpr int kSaidaAtualizacaoNaoInstalada = 1;

// Whether SubstituiPrograma put a new version in place of this process, which must now end.
bool ProgramaSubstituido();
// This process ends because an update was not installed (run by hand; a service serves on).
void EncerraSemAtualizacao();
// The status this process ends with when nothing else failed: kSaidaNovaVersaoServico once replaced
// as a service, kSaidaAtualizacaoNaoInstalada after EncerraSemAtualizacao, else 0.
int CodigoSaidaNormal();

// Tests receive the helper's command line instead of a started helper. An empty function restores
// the start.
using InterceptadorConclusao = std::function<void(const QString& programa, const QStringList& argumentos)>;
void DefineInterceptadorConclusao(InterceptadorConclusao interceptador);

// The helper's bounds (milliseconds). The helper takes the first two from the setting
// UPDATE_LOCK_SECONDS (LimitesAtualizacao.h).
struct TLimitesConclusao {
    int fimAntigo = 30000; // for the old process to end
    // For the new program to take its single-instance lock; as a service counted from the old
    // process's end, so it covers the unit's RestartSec and the new program's start.
    int travaNova = 30000;
    int semTrava = 3000; // with no lock to watch: how long the new program must stay up
    int intervalo = 50;  // between looks
};

enum class TResultadoConclusao {
    NovaVersaoIniciada,
    AntigoNaoTerminou,    // the previous program is back in place; nothing started
    NovaVersaoNaoIniciou, // the previous program is back in place and started again (as a service: by
                          // the manager's next restart)
};

// The helper's work, after SubstituiPrograma. A new version that does not come up is recorded as
// refused with its archive (VersaoRecusada.h).
TResultadoConclusao ConcluiSubstituicao(const TSubstituicao& s, qint64 pidAntigo,
                                        const TLimitesConclusao& limites = {});

// The helper's command line, handled by the program's main before anything else.
bool EhConclusaoSubstituicao(int argc, char** argv);
int ExecutaConclusaoSubstituicao(int argc, char** argv);
