#pragma once

#include <QString>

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
} // namespace CodigoSaida

// True for the command words of the command form.
bool EhComandoTerminal(const QString& p_Comando);
// True for "--legivel": `last` prints a readable line instead of the database's text.
bool EhOpcaoLegivel(const QString& p_Argumento);

// Runs one command of the command form for a terminal already identified in the database and
// prints its plain lines on `saida` (results) and `erro` (why nothing was done). Returns the exit code.
int ExecutaComandoTerminal(TTerminalAtendimento& p_Terminal, const QString& p_Comando, QTextStream& saida,
                           QTextStream& erro, bool p_Legivel = false);
