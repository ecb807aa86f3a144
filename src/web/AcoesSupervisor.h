#pragma once

#include <QString>
#include <optional>
#include <vector>

class TAnexo;

// What a supervisor changes from the manager's pages: a waiting ticket cancelled or moved to
// another service's queue. Each change is one compare-and-set in the database (a terminal that
// calls the ticket at the same moment wins or loses as a whole) with its row in ATEND_AUDITORIA
// naming the user, in the same transaction.

struct TSenhaAguardando {
    int chave = 0;
    QString senha; // "CA-12": the customer's letters and number
    QString fila;  // the letters of the queue it waits in
    bool preferencial = false;
    int emissao = -1; // seconds of the day
};

struct TFilaAguardando {
    std::vector<TSenhaAguardando> senhas;           // in issue order, at most kLimite
    int total = 0;                                  // all waiting today
    std::vector<std::pair<QString, QString>> tipos; // active types: letters, "CA · Cadastro"
    static constexpr int kLimite = 300;
};

// Today's waiting tickets (no terminal has them) and the active types to move them to.
TFilaAguardando LeFilaAguardando(TAnexo& anexo);

enum class EResultadoAcao {
    Feita,
    NaoAguarda, // no longer waiting (called, cancelled, moved) or no such ticket
    Ocupada,    // another change of it is being written: try again
    SemTipo,    // no active type has those letters
    MesmaFila,  // it already waits in that queue
};

// A ticket's label and the queue it waits in, as the database has them; none for an unknown key.
struct TRotuloSenha {
    QString senha; // "CA-12"
    QString fila;
};
std::optional<TRotuloSenha> LeRotuloSenha(TAnexo& anexo, int chave);

EResultadoAcao CancelaSenha(TAnexo& anexo, int chave, int usuario);
EResultadoAcao MoveSenha(TAnexo& anexo, int chave, const QString& sigla, int usuario);
// How the queue page's address names a result ("r="): "cancelada" or "encaminhada" when done,
// a word per failure otherwise; and back (none for a word it does not know; `mover` tells a move
// from a cancel).
QString PalavraResultado(EResultadoAcao resultado, bool mover);
std::optional<EResultadoAcao> ResultadoDaPalavra(const QString& palavra, bool& mover);
// The sentence the page shows for a result; `para`: the new queue of a move, empty for a cancel.
QString TextoResultado(EResultadoAcao resultado, const QString& senha, const QString& para);
