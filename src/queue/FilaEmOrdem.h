#pragma once

#include <QString>
#include <QStringList>
#include <map>
#include <optional>
#include <vector>

// The calling order of the attendant terminals worked out in memory, for whoever must know where
// a ticket stands without calling anything (the ticket's page, the call display, the simulator).
// It follows the rules of RetornaSenhasParaAtendimento (which tickets a terminal is offered and in
// which order, by its mode) and applies the ratio with OrdenaPelaRelacao itself; the queue tests
// compare it with RetornaListaSenhas on a real database.

// A ticket waiting for a counter (status A, no terminal) today.
struct TSenhaEmEspera {
    int chave = 0;
    QString sigla;
    int numero = 0;
    int preferencial = 0;
};

// A terminal as the calling rules see it: its mode and the letters of the types it attends.
struct TTerminalFila {
    int id = 0;
    QString modo;
    QStringList siglas;
};

// Whether the terminal's queue offers the ticket (its letters, and its kind under SP and SN).
bool TerminalOferece(const TTerminalFila& terminal, const TSenhaEmEspera& senha);

// The keys of the terminal's queue in calling order. `aguardando` in key order; `contador` is the
// run of normal calls (RetornaContadorAtendimento), `relacao` the office's ratio.
std::vector<int> OrdemDoTerminal(const std::vector<TSenhaEmEspera>& aguardando, const TTerminalFila& terminal,
                                 int contador, int relacao);

// The key the terminal calls first over `aguardando` (key order), none when it offers none: the
// head of OrdemDoTerminal, found in one pass without ordering the whole queue (the estimate plays
// one call after another over long queues).
std::optional<int> PrimeiroDoTerminal(const std::vector<TSenhaEmEspera>& aguardando, const TTerminalFila& terminal, int contador,
                       int relacao);

// Where one ticket stands: the tickets that some terminal offering it would call before it (each
// once, by the earliest place it has in any of those queues) and which terminals offer it.
struct TPosicaoFila {
    bool aguardando = false;    // the ticket is in the list at all
    std::vector<int> aFrente;   // keys
    std::vector<int> terminais; // indices into the terminals given
};
TPosicaoFila PosicaoNaFila(const std::vector<TSenhaEmEspera>& aguardando,
                           const std::vector<TTerminalFila>& terminais, int contador, int relacao, int chave);
// The same for every waiting ticket (each terminal's order worked out once), by key.
std::map<int, TPosicaoFila> PosicoesNaFila(const std::vector<TSenhaEmEspera>& aguardando,
                                           const std::vector<TTerminalFila>& terminais, int contador,
                                           int relacao);
