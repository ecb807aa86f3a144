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
#include <QTextStream>

namespace {

const QString kModulo = QStringLiteral("TERMINAL QIR");

QString NaoCadastrado(const QString& mac) {
    return QStringLiteral("Esta máquina (MAC %1) não está cadastrada como terminal de atendimento. "
                          "Cadastre-a com: qir-admin terminal LOCAL %1 MODO SIGLAS")
        .arg(mac);
}

int ExecutaComando(const TOpcoesTerminal& opcoes, const TProgramaDados& dados,
                   TTerminalAtendimento& terminal) {
    if (!dados.Conectado())
        return CodigoSaida::kErro; // the connection factory said why
    if (!terminal.Identifica()) {
        ErroPadrao() << "qir-terminal: " << NaoCadastrado(terminal.MacAddress()) << "\n";
        return CodigoSaida::kErro;
    }
    const int codigo =
        ExecutaComandoTerminal(terminal, opcoes.comando, SaidaPadrao(), ErroPadrao(), opcoes.legivel);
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
    if (!instancia.Adquire()) {
        MostraCaixaMensagem(QStringLiteral("O terminal de atendimento desta máquina já está aberto."),
                            QStringLiteral("QIR"), IconeCaixa::Informacao);
        return CodigoSaida::kOk;
    }
    TJanelaAtendimento janela(terminal);
    TNotificacoesFila avisos(DMServer->SQLConnectionServer->Parametros);
    janela.OuveAvisos(avisos);
    avisos.Inicia();
    janela.show();
    return TSinalEncerramento::Recebido() != 0 ? CodigoSaida::kOk : app.exec();
}

} // namespace

QString UsoTerminal() {
    return QStringLiteral(
        "Uso:\n"
        "  qir-terminal [--local LOCAL] [--mac MAC]            abre a janela do atendente\n"
        "  qir-terminal [--local LOCAL] [--mac MAC] COMANDO    executa um comando e termina\n"
        "Comandos:\n"
        "  queue    mostra a fila do terminal, uma senha por linha, na ordem de chamada\n"
        "  call     chama a próxima senha e mostra \"CHAVE SENHA\"\n"
        "  start    inicia o atendimento da senha chamada (status E)\n"
        "  finish   finaliza a senha do terminal (status F)\n"
        "  last     mostra a última senha do terminal ainda não finalizada (texto do banco);\n"
        "           com --legivel, \"CHAVE SENHA chamada|em atendimento\"\n"
        "  recall   chama novamente a senha chamada que aguarda o cliente (a fila não muda)\n"
        "Opções:\n"
        "  --local LOCAL  banco de dados: caminho de um arquivo (banco embutido) ou servidor:caminho\n"
        "                 (padrão: SERVIDOR e BANCO de KORVA_CLIENTE.INI, na pasta do programa)\n"
        "  --mac MAC      identificação do terminal (padrão: o endereço MAC desta máquina)\n"
        "Saída: 0 feito; 1 erro; 2 uso incorreto; 3 nada a chamar (ou nenhuma senha com o terminal);\n"
        "       4 outro terminal estava chamando, tente de novo; 5 limite de chamadas novamente da senha.\n");
}

TOpcoesTerminal TOpcoesTerminal::Le(const QStringList& argumentos) {
    TOpcoesTerminal opcoes;
    for (qsizetype i = 0; i < argumentos.size(); ++i) {
        const QString& a = argumentos[i];
        if (a == QLatin1String("--help") || a == QLatin1String("-h")) {
            opcoes.ajuda = true;
        } else if (a == QLatin1String("--local") || a == QLatin1String("--mac")) {
            if (i + 1 >= argumentos.size() || argumentos[i + 1].isEmpty()) {
                opcoes.erro = QStringLiteral("falta o valor de %1").arg(a);
                return opcoes;
            }
            (a == QLatin1String("--local") ? opcoes.local : opcoes.mac) = argumentos[++i];
        } else if (EhComandoTerminal(a) && opcoes.comando.isEmpty()) {
            opcoes.comando = a;
        } else if (EhOpcaoLegivel(a)) {
            opcoes.legivel = true;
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
    if (opcoes.erro.isEmpty() && opcoes.legivel && opcoes.comando != QLatin1String("last"))
        opcoes.erro = QStringLiteral("--legivel só vale para o comando last");
    if (opcoes.ajuda) {
        SaidaPadrao() << UsoTerminal();
        return CodigoSaida::kOk;
    }
    if (!opcoes.erro.isEmpty()) {
        ErroPadrao() << "qir-terminal: " << opcoes.erro << "\n" << UsoTerminal();
        return CodigoSaida::kUso;
    }
    const bool janela = opcoes.comando.isEmpty();
    if (janela)
        GarantePastaRuntime();
    else
        PreparaProgramaSemTela(); // messages go to stderr: no screen needed
    TAplicacaoQt app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("KORVA QIR - Terminal"));
    if (!janela)
        DesviaMensagensParaTerminal();
    if (opcoes.local.isEmpty() && !QFile::exists(TProgramaDados::ArquivoIni())) {
        const QString texto = QStringLiteral("O arquivo de configuração de conexão não foi localizado:\n%1\n"
                                             "Informe o banco de dados com --local LOCAL.")
                                  .arg(TProgramaDados::ArquivoIni());
        ErroPadrao() << "qir-terminal: " << texto << "\n";
        if (janela)
            MostraCaixaMensagem(texto, QStringLiteral("QIR"), IconeCaixa::Erro);
        return CodigoSaida::kErro;
    }
    if (opcoes.local.isEmpty())
        QDir::setCurrent(PastaAplicacao()); // the settings files are read from the program folder
    try {
        TProgramaDados dados(opcoes.local, kModulo);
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
