/*
 * Runs qir-terminal in one of two modes: a single command that prints its result and exits with a
 * code, or the attendant's window. ExecutaTerminal parses and checks the arguments, prepares a
 * screenless or windowed application, and requires a connection file unless --local is given. It
 * then opens the database through TProgramaDados, applies --mac and builds the
 * TTerminalAtendimento that both modes use. The window path adds signal handling, a per-terminal
 * single-instance lock and queue notices. The command path identifies the terminal and reads a
 * password from standard input when --user is given. Uncaught Exception values end as exit code
 * kErro.
 */
#include "ProgramaTerminal.h"

#include "data/ConexaoSQL.h"
#include "data/ufrmDMServer.h"
#include "environment/ProgramaDados.h"
#include "environment/untInfoConexao.h"
#include "platform/SaidaPadrao.h"
#include "platform/SinalEncerramento.h"
#include "platform/gui/Aplicacao.h"
#include "platform/gui/CaixaMensagem.h"
#include "platform/gui/InstanciaUnica.h"
#include "queue/NotificacoesFila.h"
#include "services/MensagensNoTerminal.h"
#include "services/untLib_Funcoes.h"
#include "terminal/ComandosTerminal.h"
#include "terminal/JanelaAtendimento.h"
#include "terminal/TerminalAtendimento.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTextStream>
#include <termios.h>
#include <unistd.h>

namespace {

// Module name handed to TProgramaDados when the database is opened.
const QString kModulo = QStringLiteral("TERMINAL QIR");

// The MAC fills both %1 places: the text and the registration command it suggests.
QString NaoCadastrado(const QString& mac) {
    return QStringLiteral("Esta máquina (MAC %1) não está cadastrada como terminal de atendimento. "
                          "Cadastre-a com: qir-admin terminal LOCAL %1 MODO SIGLAS")
        .arg(mac);
}

// One line of standard input, without echo on a terminal: the password never goes on the command line.
QByteArray LeSenha(const QString& login) {
    // Prompting and turning echo off happen only when stdin is a terminal. Piped input is read as
    // is, without a prompt.
    const bool tty = isatty(STDIN_FILENO) != 0;
    termios antes{};
    if (tty) {
        ErroPadrao() << "Senha de " << login << ": ";
        ErroPadrao().flush();
        tcgetattr(STDIN_FILENO, &antes);
        termios semEco = antes;
        semEco.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        tcsetattr(STDIN_FILENO, TCSANOW, &semEco);
    }
    // The guard restores the saved settings and ends the prompt line on every return, including
    // the one where opening stdin fails.
    const auto restaura = qScopeGuard([&] {
        if (tty) {
            tcsetattr(STDIN_FILENO, TCSANOW, &antes);
            ErroPadrao() << "\n";
            ErroPadrao().flush();
        }
    });
    QFile entrada;
    if (!entrada.open(stdin, QIODevice::ReadOnly))
        return QByteArray();
    // One bounded line. The loop below strips trailing newlines and carriage returns, so "abc\r\n"
    // becomes "abc".
    QByteArray linha = entrada.readLine(4096);
    while (linha.endsWith('\n') || linha.endsWith('\r'))
        linha.chop(1);
    return linha;
}

int ExecutaComando(const TOpcoesTerminal& opcoes, const TProgramaDados& dados,
                   TTerminalAtendimento& terminal) {
    // A failed connection returns kErro with no text of its own.
    if (!dados.Conectado())
        return CodigoSaida::kErro; // the connection factory said why
    // An unregistered MAC exits with kErro and the registration hint on stderr.
    if (!terminal.Identifica()) {
        ErroPadrao() << "qir-terminal: " << NaoCadastrado(terminal.MacAddress()) << "\n";
        return CodigoSaida::kErro;
    }
    // Copied because opcoes is const and the password has to be added.
    TPedidoTerminal pedido = opcoes.pedido;
    if (!pedido.usuario.isEmpty())
        pedido.senha = LeSenha(pedido.usuario);
    // Both streams are flushed so all output is written before the exit code is returned.
    const int codigo = ExecutaComandoTerminal(terminal, pedido, SaidaPadrao(), ErroPadrao());
    SaidaPadrao().flush();
    ErroPadrao().flush();
    return codigo;
}

int ExecutaJanela(TAplicacaoQt& app, TTerminalAtendimento& terminal) {
    // A session's end (SIGTERM) or Ctrl+C closes the window. Installed after the first connection,
    // whose database library puts handlers of its own in place, and before the desktop's lock, so
    // that a window holding the lock always ends cleanly.
    TSinalEncerramento sinais;
    QObject::connect(&sinais, &TSinalEncerramento::Encerrar, &app, [] { QCoreApplication::exit(0); });
    // Two windows of one terminal on one desktop would only confuse the attendant.
    TInstanciaUnica instancia(
        QStringLiteral("korva-qir-terminal-") +
        QString(terminal.MacAddress())
            .replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9]")), QStringLiteral("_")));
    // A second window for the same terminal only shows an informative box and exits with kOk.
    if (!instancia.Adquire()) {
        MostraCaixaMensagem(QStringLiteral("O terminal de atendimento desta máquina já está aberto."),
                            QStringLiteral("QIR"), IconeCaixa::Informacao);
        return CodigoSaida::kOk;
    }
    TJanelaAtendimento janela(terminal);
    // The notices use the server connection's parameters. The window is connected to them before
    // they start.
    TNotificacoesFila avisos(DMServer->SQLConnectionServer->Parametros);
    janela.OuveAvisos(avisos);
    avisos.Inicia();
    janela.show();
    // A signal received during setup exits with kOk without entering the event loop, since
    // QCoreApplication::exit has no effect before exec runs.
    return TSinalEncerramento::Recebido() != 0 ? CodigoSaida::kOk : app.exec();
}

} // namespace

QString UsoTerminal() {
    return QStringLiteral(
        "Uso:\n"
        "  qir-terminal [--local LOCAL] [--mac MAC]            abre a janela do atendente\n"
        "  qir-terminal [--local LOCAL] [--mac MAC] [--user LOGIN] [--justificativa ID] COMANDO "
        "[ARGUMENTOS]\n"
        "                                                     executa um comando e termina\n"
        "Comandos:\n"
        "  queue    mostra a fila do terminal, uma senha por linha, na ordem de chamada\n"
        "  call     chama a próxima senha e mostra \"CHAVE SENHA\"\n"
        "  start    inicia o atendimento da senha chamada (status E)\n"
        "  finish   finaliza a senha do terminal (status F)\n"
        "  last     mostra a última senha do terminal ainda não finalizada (texto do banco);\n"
        "           com --legivel, \"CHAVE SENHA chamada|em atendimento\"\n"
        "  recall   chama novamente a senha chamada que aguarda o cliente (a fila não muda)\n"
        "  noshow   o cliente chamado não compareceu: a senha termina sem atendimento (status N),\n"
        "           não é chamada de novo e o terminal fica livre\n"
        "  transfer SIGLA  encaminha a senha do terminal para a fila do tipo SIGLA, com a mesma letra e\n"
        "           número, no lugar que a hora de emissão lhe dá; o terminal fica livre\n"
        "  pause [MOTIVO]  põe o terminal em pausa: ele não chama senhas até resume\n"
        "  resume   encerra a pausa e mostra quanto ela durou\n"
        "Opções:\n"
        "  --local LOCAL  banco de dados: caminho de um arquivo (banco embutido) ou servidor:caminho\n"
        "                 (padrão: SERVIDOR e BANCO de KORVA_CLIENTE.INI, na pasta do programa)\n"
        "  --mac MAC      identificação do terminal (padrão: o endereço MAC desta máquina)\n"
        "  --user LOGIN   o atendente que executa o comando; a senha é lida da entrada padrão (uma\n"
        "                 linha). Obrigatório, exceto em queue e last, quando o escritório pede login\n"
        "                 (qir-admin attendant-login LOCAL S); start, finish e noshow gravam quem atendeu\n"
        "  --justificativa ID  a justificativa de finish e noshow (qir-admin justification LOCAL list);\n"
        "                 obrigatória quando o escritório pede justificativa\n"
        "Saída: 0 feito; 1 erro; 2 uso incorreto (ou falta a justificativa); 3 nada a chamar (ou nenhuma\n"
        "       senha com o terminal); 4 outro terminal estava chamando, tente de novo; 5 limite de\n"
        "       chamadas novamente da senha; 6 terminal em pausa; 7 falta o login, ou login ou senha\n"
        "       incorretos.\n");
}

// Parsing stops at the first error, leaving it in erro. The first command word wins. Extra words
// are accepted only as arguments of transfer or pause, and only when they do not start with "-".
TOpcoesTerminal TOpcoesTerminal::Le(const QStringList& argumentos) {
    TOpcoesTerminal opcoes;
    for (qsizetype i = 0; i < argumentos.size(); ++i) {
        const QString& a = argumentos[i];
        if (a == QLatin1String("--help") || a == QLatin1String("-h")) {
            opcoes.ajuda = true;
        } else if (a == QLatin1String("--local") || a == QLatin1String("--mac") ||
                   a == QLatin1String("--user") || a == QLatin1String("--justificativa")) {
            // A value option needs a next argument that is not empty, so "--mac" at the end or
            // "--mac ''" is an error.
            if (i + 1 >= argumentos.size() || argumentos[i + 1].isEmpty()) {
                opcoes.erro = QStringLiteral("falta o valor de %1").arg(a);
                return opcoes;
            }
            const QString& valor = argumentos[++i];
            if (a == QLatin1String("--local"))
                opcoes.local = valor;
            else if (a == QLatin1String("--mac"))
                opcoes.mac = valor;
            else if (a == QLatin1String("--user"))
                opcoes.pedido.usuario = valor;
            else if (bool numero = false;
                     (opcoes.pedido.justificativa = valor.toInt(&numero)) <= 0 || !numero) {
                opcoes.erro = QStringLiteral("justificativa inválida: %1 (a chave, um número)").arg(valor);
                return opcoes;
            }
        } else if (a == QLatin1String("--legivel")) {
            opcoes.pedido.legivel = true;
        } else if (EhComandoTerminal(a) && opcoes.pedido.comando.isEmpty()) {
            opcoes.pedido.comando = a;
        } else if (!a.startsWith(u'-') && (opcoes.pedido.comando == QLatin1String("transfer") ||
                                           opcoes.pedido.comando == QLatin1String("pause"))) {
            opcoes.pedido.argumentos << a;
        } else {
            opcoes.erro = QStringLiteral("argumento não reconhecido: %1").arg(a);
            return opcoes;
        }
    }
    return opcoes;
}

int ExecutaTerminal(int argc, char** argv) {
    QStringList argumentos;
    for (int i = 1; i < argc; ++i)
        argumentos << QString::fromLocal8Bit(argv[i]);
    TOpcoesTerminal opcoes = TOpcoesTerminal::Le(argumentos);
    // Command checks come from ConfereArgumentosTerminal. Without a command, the window mode
    // refuses --user, --justificativa and --legivel.
    if (opcoes.erro.isEmpty() && !opcoes.pedido.comando.isEmpty())
        opcoes.erro = ConfereArgumentosTerminal(opcoes.pedido);
    else if (opcoes.erro.isEmpty() &&
             (!opcoes.pedido.usuario.isEmpty() || opcoes.pedido.justificativa != 0 || opcoes.pedido.legivel))
        opcoes.erro =
            QStringLiteral("--user, --justificativa e --legivel valem só com um comando (a janela pede o "
                           "login na tela)");
    // --help is checked before erro, so it prints the usage and exits with kOk even when a later
    // check found an error. Any --help after a parse error is never read.
    if (opcoes.ajuda) {
        SaidaPadrao() << UsoTerminal();
        return CodigoSaida::kOk;
    }
    if (!opcoes.erro.isEmpty()) {
        ErroPadrao() << "qir-terminal: " << opcoes.erro << "\n" << UsoTerminal();
        return CodigoSaida::kUso;
    }
    const bool janela = opcoes.pedido.comando.isEmpty();
    if (janela)
        GarantePastaRuntime();
    else
        PreparaProgramaSemTela(); // messages go to stderr: no screen needed
    TAplicacaoQt app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("KORVA QIR - Terminal"));
    if (!janela)
        DesviaMensagensParaTerminal();
    // Without --local, the INI file must exist. The error goes to stderr, and in window mode also
    // to a message box.
    if (opcoes.local.isEmpty() && !QFile::exists(TProgramaDados::ArquivoIni())) {
        const QString texto = QStringLiteral("O arquivo de configuração de conexão não foi localizado:\n%1\n"
                                             "Informe o banco de dados com --local LOCAL.")
                                  .arg(TProgramaDados::ArquivoIni());
        ErroPadrao() << "qir-terminal: " << texto << "\n";
        if (janela)
            MostraCaixaMensagem(texto, QStringLiteral("QIR"), IconeCaixa::Erro);
        return CodigoSaida::kErro;
    }
    // Makes the settings files' relative paths resolve in the program folder.
    if (opcoes.local.isEmpty())
        QDir::setCurrent(PastaAplicacao()); // the settings files are read from the program folder
    try {
        TProgramaDados dados(opcoes.local, kModulo);
        // --mac replaces the detected MAC before the terminal is built from
        // TInfoConexao::MacAddress.
        if (!opcoes.mac.isEmpty())
            TInfoConexao::MacAddress = opcoes.mac;
        TTerminalAtendimento terminal(TInfoConexao::MacAddress);
        return janela ? ExecutaJanela(app, terminal) : ExecutaComando(opcoes, dados, terminal);
    } catch (const EAbort&) {
        return CodigoSaida::kErro; // the reason was shown already
    } catch (const Exception& e) {
        ErroPadrao() << "qir-terminal: " << e.Message() << "\n";
        return CodigoSaida::kErro;
    }
}
