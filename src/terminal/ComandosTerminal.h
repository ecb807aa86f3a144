#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

class QTextStream;
class TTerminalAtendimento;

// Exit codes of qir-terminal's command form.
namespace CodigoSaida {
constexpr int kOk = 0;
constexpr int kErro = 1;
constexpr int kUso = 2;
constexpr int kNada = 3;    // nothing to call, or no ticket in hand to act on
constexpr int kOcupada = 4; // tickets wait but another terminal held the queue: try again
constexpr int kLimite = 5;  // the ticket was called again as often as the office allows
constexpr int kPausa = 6;   // the terminal is paused: resume before calling
constexpr int kLogin = 7;   // the office asks for a login, or the login and password did not match
} // namespace CodigoSaida

// One command of the command form and what goes with it.
struct TPedidoTerminal {
    QString comando;
    QStringList argumentos; // transfer: the letters; pause: the reason
    bool legivel = false;   // `last --legivel`
    QString usuario;        // --user: the login; empty: nobody logs in
    QByteArray senha;       // that user's password (from standard input)
    int justificativa = 0;  // --justificativa of finish and noshow; 0: none
};

// True for the command words of the command form.
bool EhComandoTerminal(const QString& p_Comando);
// Why the command's own arguments and options do not fit it; empty when they do.
QString ConfereArgumentosTerminal(const TPedidoTerminal& p_Pedido);

// Runs one command of the command form for a terminal already identified in the database and
// prints its plain lines on `saida` (results) and `erro` (why nothing was done). Returns the exit code.
int ExecutaComandoTerminal(TTerminalAtendimento& p_Terminal, const TPedidoTerminal& p_Pedido,
                           QTextStream& saida, QTextStream& erro);
