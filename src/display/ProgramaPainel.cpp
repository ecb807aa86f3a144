/*
 * Runs the call display program. ExecutaPainel parses the command line, checks that a database
 * location is known, sends messages to the terminal and hands over to ExecutaTela. ExecutaTela
 * holds the single-instance lock, takes over the termination signals, reads the [PAINEL] settings,
 * builds the announcer, the reading work and the window, and runs the event loop. These objects
 * live on ExecutaTela's stack in declaration order: the announcer outlives the TPainelChamadas
 * that holds a raw pointer to it, and the window is destroyed before the painel it follows. An
 * Exception thrown during setup ends the process with code 1.
 */
#include "ProgramaPainel.h"

#include "data/ConexaoSQL.h"
#include "data/firebird/PoolAnexos.h"
#include "data/ufrmDMServer.h"
#include "display/ConfiguracaoPainel.h"
#include "display/FilaAnuncios.h"
#include "display/JanelaPainel.h"
#include "display/PainelChamadas.h"
#include "environment/ProgramaDados.h"
#include "platform/SaidaPadrao.h"
#include "platform/SinalEncerramento.h"
#include "platform/gui/Aplicacao.h"
#include "platform/gui/CaixaMensagem.h"
#include "platform/gui/InstanciaUnica.h"
#include "services/MensagensNoTerminal.h"
#include "services/untLib_Funcoes.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QScreen>
#include <QTextStream>

namespace {

// Returns null when SOM=N, so TPainelChamadas gets no announcer and only shows calls; otherwise
// the output is a file folder or the sound device, chosen by PASTA_SOM.
std::unique_ptr<TFilaAnuncios> CriaAnuncios(const TConfiguracaoPainel& configuracao) {
    if (!configuracao.som)
        return nullptr;
    auto anuncios = std::make_unique<TFilaAnuncios>(
        CriaSaidaAudio(configuracao.pastaSom), TSinteseVoz(configuracao.voz, configuracao.palavrasPorMinuto));
    // The log says why the room hears nothing, once per reason.
    QObject::connect(anuncios.get(), &TFilaAnuncios::Falhou, anuncios.get(),
                     [ultimo = QString()](const QString& texto, const QString& motivo) mutable {
                         if (motivo == ultimo)
                             return;
                         ultimo = motivo;
                         GravaLog(QStringLiteral("Painel: anúncio \"%1\" não tocado: %2").arg(texto, motivo),
                                  QStringLiteral("S"));
                     });
    return anuncios;
}

int ExecutaTela(const TOpcoesPainel& opcoes, TAplicacaoQt& app) {
    TInstanciaUnica instancia(QStringLiteral("korva-qir-painel"));
    // A second copy on the same screen prints a notice and exits with code 0.
    if (!instancia.Adquire()) {
        ErroPadrao() << "qir-painel: o painel de chamadas já está aberto nesta tela.\n";
        return 0;
    }
    // A service manager's stop (SIGTERM) or Ctrl+C closes the display; taken back from the database
    // library, which installs handlers of its own with the first connection.
    TSinalEncerramento sinais;
    QObject::connect(&sinais, &TSinalEncerramento::Encerrar, &app, [](int sinal) {
        GravaLog(QStringLiteral("Painel de chamadas encerrado (%1)").arg(TSinalEncerramento::Nome(sinal)),
                 QStringLiteral("S"));
        QCoreApplication::exit(0);
    });
    TProgramaDados dados(opcoes.local, QStringLiteral("PAINEL QIR"));
    // Reinstalled here, after TProgramaDados, so that the handlers the database library installs
    // with its first connection do not keep the signals.
    sinais.Reinstala();
    const TConfiguracaoPainel configuracao = TConfiguracaoPainel::Le(TProgramaDados::ArquivoIni());
    for (const QString& aviso : configuracao.avisos)
        GravaLog(QStringLiteral("Painel: ") + aviso, QStringLiteral("S"));
    const std::unique_ptr<TFilaAnuncios> anuncios = CriaAnuncios(configuracao);
    const TParametrosConexao& parametros = DMServer->SQLConnectionServer->Parametros;
    // The same parameters serve both for reading the data and for listening to the events.
    TPainelChamadas painel(parametros, parametros, anuncios.get());
    painel.DefineEspera(configuracao.espera);
    TJanelaPainel janela;
    janela.Acompanha(painel);
    if (opcoes.janela.isValid()) {
        // Never larger than the screen: what did not fit would be off it.
        const QScreen* tela = janela.screen();
        // boundedTo clips each dimension separately: --janela 2560x1440 on an available area of
        // 1920x1040 gives 1920x1040.
        janela.resize(tela ? opcoes.janela.boundedTo(tela->availableGeometry().size()) : opcoes.janela);
        janela.show();
    } else {
        janela.MostraTelaCheia();
    }
    GravaLog(
        QStringLiteral("Painel de chamadas iniciado em %1 (som %2)")
            .arg(parametros.local, configuracao.som ? QStringLiteral("ligado") : QStringLiteral("desligado")),
        QStringLiteral("S"));
    // Started only after the window follows the painel, so the first reading's Mudou reaches it.
    painel.Inicia();
    // A signal received during setup skips the event loop and exits with 0, since
    // QCoreApplication::exit has no effect before exec is running.
    const int codigo = TSinalEncerramento::Recebido() != 0 ? 0 : app.exec();
    // Detached now: left to the end of the process, the library's own shutdown waits for them.
    TPoolAnexos::Global().Esvazia();
    return codigo;
}

} // namespace

QString UsoPainel() {
    return QStringLiteral(
        "Uso:\n"
        "  qir-painel [--local LOCAL] [--janela LARGURAxALTURA]\n"
        "Mostra as chamadas de senha em tela cheia, para a TV da sala de espera, e as anuncia.\n"
        "Opções:\n"
        "  --local LOCAL    banco de dados: caminho de um arquivo (banco embutido) ou servidor:caminho\n"
        "                   (padrão: SERVIDOR e BANCO de KORVA_CLIENTE.INI, na pasta do programa)\n"
        "  --janela LxA     numa janela desse tamanho (por exemplo 1280x720), não em tela cheia\n"
        "Seção [PAINEL] de KORVA_CLIENTE.INI: SOM=N desliga o som; VOZ (padrão pt-br) e VELOCIDADE\n"
        "(palavras por minuto, padrão 140) do anúncio; PASTA_SOM grava os anúncios em arquivos WAV\n"
        "nessa pasta em vez de tocá-los.\n"
        "Escape ou Alt+F4 fecham o painel.\n");
}

TOpcoesPainel TOpcoesPainel::Le(const QStringList& argumentos) {
    // Width and height each take 3 to 5 digits, so 800x600 passes and 80x60 is rejected.
    static const QRegularExpression tamanho(QStringLiteral("^(\\d{3,5})x(\\d{3,5})$"));
    TOpcoesPainel opcoes;
    for (qsizetype i = 0; i < argumentos.size(); ++i) {
        const QString& a = argumentos[i];
        if (a == QLatin1String("--help") || a == QLatin1String("-h")) {
            opcoes.ajuda = true;
            continue;
        }
        // Anything other than help, --local and --janela stops parsing with an error. An option's
        // value is simply the next argument, whatever it looks like, so "--local --janela" takes
        // "--janela" as the location.
        if (a != QLatin1String("--local") && a != QLatin1String("--janela")) {
            opcoes.erro = QStringLiteral("argumento não reconhecido: %1").arg(a);
            return opcoes;
        }
        // value() returns an empty string past the end of the list, which is reported as a missing
        // value.
        const QString valor = argumentos.value(i + 1);
        ++i;
        if (valor.isEmpty()) {
            opcoes.erro = QStringLiteral("falta o valor de %1").arg(a);
            return opcoes;
        }
        if (a == QLatin1String("--local")) {
            opcoes.local = valor;
            continue;
        }
        const auto medida = tamanho.match(valor);
        if (!medida.hasMatch()) {
            opcoes.erro = QStringLiteral("tamanho de janela inválido: %1 (use LARGURAxALTURA)").arg(valor);
            return opcoes;
        }
        opcoes.janela = QSize(medida.captured(1).toInt(), medida.captured(2).toInt());
    }
    return opcoes;
}

int ExecutaPainel(int argc, char** argv) {
    QStringList argumentos;
    for (int i = 1; i < argc; ++i)
        argumentos << QString::fromLocal8Bit(argv[i]);
    const TOpcoesPainel opcoes = TOpcoesPainel::Le(argumentos);
    if (opcoes.ajuda) {
        SaidaPadrao() << UsoPainel();
        return 0;
    }
    if (!opcoes.erro.isEmpty()) {
        ErroPadrao() << "qir-painel: " << opcoes.erro << "\n" << UsoPainel();
        // Exit codes: 0 for help or a normal end, 2 for a bad command line, 1 for a missing
        // settings file or a failed start.
        return 2;
    }
    GarantePastaRuntime();
    TAplicacaoQt app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("KORVA QIR - Painel"));
    // Without --local the location comes from the settings file, so its absence is reported on
    // standard error and in a message box before any connection is tried.
    if (opcoes.local.isEmpty() && !QFile::exists(TProgramaDados::ArquivoIni())) {
        const QString texto = QStringLiteral("O arquivo de configuração de conexão não foi localizado:\n%1\n"
                                             "Informe o banco de dados com --local LOCAL.")
                                  .arg(TProgramaDados::ArquivoIni());
        ErroPadrao() << "qir-painel: " << texto << "\n";
        MostraCaixaMensagem(texto, QStringLiteral("QIR"), IconeCaixa::Erro);
        return 1;
    }
    if (opcoes.local.isEmpty())
        QDir::setCurrent(PastaAplicacao()); // the settings files are read from the program folder
    // Nobody stands at a TV to click a message away: the display says what is wrong on the screen
    // and in the log, and keeps trying.
    DesviaMensagensParaTerminal();
    try {
        return ExecutaTela(opcoes, app);
    } catch (const EAbort&) {
        return 1; // the reason was shown already
    } catch (const Exception& e) {
        ErroPadrao() << "qir-painel: " << e.Message() << "\n";
        return 1;
    }
}
