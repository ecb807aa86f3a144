#include "data/ConexaoSQL.h"
#include "data/ufrmDMServer.h"
#include "platform/Processo.h"
#include "platform/gui/RegistroFormularios.h"
#include "services/untLib_Funcoes.h"
#include "support/BancoTeste.h"
#include "support/CapturaMensagens.h"
#include "support/Suporte.h"
#include "tools/AdminBanco.h"
#include "update/AnimacaoEspera.h"
#include "update/SubstituicaoExecutavel.h"
#include "update/VersaoRecusada.h"
#include "update/ZipTeste.h"
#include "update/ufrmAtualizaModulo.h"
#include "update/untUC_VersaoCTR.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <optional>
#include <string_view>

namespace {

const QString kTransferencia = QString::fromUtf8("Transferência completa. O sistema será reinicializado.");
const QByteArray kNovoPrograma = "#!/bin/sh\necho nova versao\n";

void SalvaTela(QWidget* janela, const char* nome) {
    const QString pasta = qEnvironmentVariable("QIR_SCREENSHOT_DIR");
    if (!pasta.isEmpty())
        janela->grab().save(QDir(pasta).filePath(QString::fromLatin1(nome)));
}

QColor CorDeFundo(const QWidget* componente) {
    return componente->palette().color(QPalette::Window);
}

double Luminancia(const QColor& cor) {
    const auto canal = [](double c) { return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
    return 0.2126 * canal(cor.redF()) + 0.7152 * canal(cor.greenF()) + 0.0722 * canal(cor.blueF());
}

// The contrast (1 to 21) between a button's face and the colour its text is mostly drawn in.
double ContrasteDoTexto(QWidget* botao) {
    const QImage imagem = botao->grab().toImage();
    const QColor face = imagem.pixelColor(5, 4);
    std::map<QRgb, int> cores;
    for (int y = 3; y < imagem.height() - 3; ++y)
        for (int x = 3; x < imagem.width() - 3; ++x)
            if (imagem.pixelColor(x, y) != face)
                ++cores[imagem.pixel(x, y)];
    if (cores.empty())
        return 1;
    const auto texto = std::max_element(cores.begin(), cores.end(),
                                        [](const auto& a, const auto& b) { return a.second < b.second; });
    const double a = Luminancia(face);
    const double b = Luminancia(QColor::fromRgb(texto->first));
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

QByteArray Aleatorios(qsizetype tamanho) {
    QByteArray bytes(tamanho, Qt::Uninitialized);
    QRandomGenerator::global()->fillRange(reinterpret_cast<quint32*>(bytes.data()), tamanho / 4);
    return bytes;
}

// The window on a copy of the demo database, in a program folder whose program file is "senhas";
// messages and boxes captured, the helper's start recorded instead of run.
class JanelaAtualizacao : public ::testing::Test {
protected:
    JanelaAtualizacao() {
        banco.ConectaComoQuiosque();
        DefineInterceptadorConclusao([this](const QString& programa, const QStringList& argumentos) {
            ajudante = programa;
            argumentosAjudante = argumentos;
        });
    }
    ~JanelaAtualizacao() override {
        janela.reset();
        DefineInterceptadorConclusao({});
    }

    void RegistraArquivo(const QByteArray& zip) const {
        TAdminBanco(banco.CaminhoBanco()).RegistraVersao("senhas", "9.0.0.0", zip);
    }
    // Shown as the version check shows it, but without the modal loop.
    TFrmAtualizaModulo& Abre(bool esperaExposta = true) {
        janela = std::make_unique<TFrmAtualizaModulo>();
        janela->Desenho().PnlModulo->setText(QFileInfo(CaminhoExecutavel()).fileName());
        janela->Desenho().PnlVersaoAtual->setText("1.0.0.1");
        janela->Desenho().PnlNovaVersao->setText("9.0.0.0");
        janela->show();
        if (esperaExposta) {
            EXPECT_TRUE(QTest::qWaitForWindowExposed(janela.get()));
        }
        return *janela;
    }
    void Inicia() { QTest::mouseClick(janela->Desenho().BtBtnIniciarAtualizacao, Qt::LeftButton); }
    QString Pasta() const { return PastaExecutavel(); }
    QStringList Arquivos(const QString& relativo = QString()) const {
        return QDir(Pasta() + relativo).entryList(QDir::Files | QDir::System, QDir::Name);
    }
    QString Log() const { return banco.pasta.LeArquivo("LOG/" + QFileInfo(ArquivoLogDoDia()).fileName()); }
    // Nothing of the running version changed.
    void EsperaProgramaIntacto() const {
        EXPECT_TRUE(QFileInfo(Pasta() + "senhas").isSymLink()); // the test's stand-in program file
        EXPECT_FALSE(QFileInfo::exists(Pasta() + "senhas.OLD"));
        EXPECT_TRUE(ajudante.isEmpty());
        EXPECT_FALSE(QFileInfo::exists(Pasta() + "TEMP/senhas.ZIP"));
    }

    BancoTeste banco;
    CapturaMensagens mensagens;
    CapturaCaixas caixas;
    std::unique_ptr<TFrmAtualizaModulo> janela;
    QString ajudante;
    QStringList argumentosAjudante;
};

TEST_F(JanelaAtualizacao, DesenhoAguardandoOTempoOuOBotao) {
    TFrmAtualizaModulo& j = Abre();
    const TFrmAtualizaModulo::TDesenho& d = j.Desenho();
    // The seconds left are shown and count down.
    EXPECT_EQ(d.LblContagem->text(), QString::fromUtf8("A atualização começa em 15 s"));
    EXPECT_TRUE(d.LblContagem->isVisible());
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return d.LblContagem->text() == QString::fromUtf8("A atualização começa em 14 s"); }, 2500));
    EXPECT_EQ(j.windowTitle(), "KORVA Update");
    EXPECT_EQ(j.size(), QSize(473, 218));
    EXPECT_EQ(CorDeFundo(&j), QColor(242, 242, 242));
    EXPECT_EQ(d.JvGHPnlTitulo->geometry(), QRect(0, 0, 473, 34));
    EXPECT_EQ(CorDeFundo(d.JvGHPnlTitulo), QColor(0, 75, 139));
    EXPECT_EQ(d.ImgCadastro->geometry(), QRect(7, 2, 32, 32));
    EXPECT_EQ(d.LblTitulo->text(), QString::fromUtf8("ATUALIZAÇÃO DE SISTEMAS - KORVA"));
    EXPECT_EQ(d.LblTitulo->pos(), QPoint(53, 7));
    EXPECT_EQ(d.BtBtnIniciarAtualizacao->geometry(), QRect(153, 75, 167, 28));
    EXPECT_EQ(d.BtBtnIniciarAtualizacao->text(), QString::fromUtf8("Iniciar atualização"));
    EXPECT_EQ(d.BtBtnIniciarAtualizacao->toolTip(),
              QString::fromUtf8("Clique aqui para iniciar a atualização do sistema"));
    EXPECT_TRUE(d.BtBtnIniciarAtualizacao->isVisible());
    // The face turns orange under the pointer.
    const auto face = [&] { return d.BtBtnIniciarAtualizacao->grab().toImage().pixelColor(5, 4); };
    EXPECT_EQ(face(), QColor(211, 228, 223));
    QTest::mouseMove(d.BtBtnIniciarAtualizacao, QPoint(5, 4));
    EXPECT_TRUE(QTest::qWaitFor([&] { return face() == QColor(254, 153, 0); }, 2000))
        << face().name().toStdString();
    QTest::mouseMove(&j, QPoint(5, 60));
    EXPECT_TRUE(QTest::qWaitFor([&] { return face() == QColor(211, 228, 223); }, 2000));
    QTest::mouseMove(d.BtBtnIniciarAtualizacao, QPoint(5, 4));
    (void)QTest::qWaitFor([&] { return face() == QColor(254, 153, 0); }, 2000);
    SalvaTela(&j, "atualizacao-botao-sob-o-ponteiro.png");
    QTest::mouseMove(&j, QPoint(5, 60));
    EXPECT_FALSE(d.PnlAguarde->isVisible());
    EXPECT_EQ(d.PnlAguarde->geometry(), QRect(152, 54, 169, 73));
    EXPECT_EQ(d.Label2->text(), "Aguarde...");
    for (const auto& [linha, topo] : {std::pair{d.Panel6, 146}, {d.Panel2, 170}, {d.Panel4, 194}})
        EXPECT_EQ(linha->geometry(), QRect(0, topo, 473, 24));
    EXPECT_EQ(CorDeFundo(d.PnlModulo), QColor(140, 184, 200));
    EXPECT_EQ(d.PnlStatus->palette().color(QPalette::WindowText), QColor(Qt::red));
    EXPECT_TRUE(d.PnlStatus->text().isEmpty());
    // The archive comes from the database: here a file of this machine, so no server port.
    EXPECT_EQ(d.PnlNomeServidorAtualizacao->text(), "este computador");
    EXPECT_FALSE(d.PnlPortaSocket->isVisible());
    EXPECT_EQ(d.ProgressBarUpdate->geometry(), QRect(142, 196, 330, 20));
    EXPECT_EQ(d.ProgressBarUpdate->maximum(), 100); // not a marquee yet
    EXPECT_TRUE(d.TimerAtualiza->isActive());
    EXPECT_EQ(d.TimerAtualiza->interval(), 15000);
    // An enabled start button reads clearly (WCAG AA: 4.5:1), on its face and under the pointer;
    // only a disabled one looks faint.
    EXPECT_GE(ContrasteDoTexto(d.BtBtnIniciarAtualizacao), 4.5);
    QTest::mouseMove(d.BtBtnIniciarAtualizacao, QPoint(5, 4));
    (void)QTest::qWaitFor([&] { return d.BtBtnIniciarAtualizacao->underMouse(); }, 2000);
    EXPECT_GE(ContrasteDoTexto(d.BtBtnIniciarAtualizacao), 4.5);
    QTest::mouseMove(&j, QPoint(5, 60));
    d.BtBtnIniciarAtualizacao->setEnabled(false);
    EXPECT_LT(ContrasteDoTexto(d.BtBtnIniciarAtualizacao), 3.0);
    d.BtBtnIniciarAtualizacao->setEnabled(true);
    EXPECT_FALSE(d.BtBtnFechar->isVisible());
    EXPECT_FALSE(d.LblFalha->isVisible());
    // The names the update works with: the upper-cased program name for the query, the archive
    // under the program's own letters, the TEMP folder beside the program (created).
    EXPECT_EQ(j.AtualizarArquivo(), "SENHAS");
    EXPECT_EQ(j.ArquivoZip(), "senhas.ZIP");
    EXPECT_EQ(j.PastaTemp(), Pasta() + "TEMP/");
    EXPECT_TRUE(QFileInfo(Pasta() + "TEMP").isDir());
    SalvaTela(&j, "atualizacao-aguardando.png");
}

TEST(ConsultaArquivoAtualizacao, TextoExatoComONomeEntreAspas) {
    EXPECT_EQ(TFrmAtualizaModulo::SqlArquivo("SENHAS"),
              "SELECT ARQUIVO FROM UC_VERSAO V JOIN UC_MODULOS M  ON (V.UC_IDMODULO = M.UC_IDMODULO) "
              "WHERE M.NOMEEXECUTAVEL = 'SENHAS'");
    EXPECT_TRUE(TFrmAtualizaModulo::SqlArquivo("D'AVILA").endsWith("= 'D''AVILA'"));
}

TEST_F(JanelaAtualizacao, BotaoInstalaUmaVezEFecha) {
    const QByteArray zip = CriaZip({{"Nova Versao/", {}},
                                    {"Nova Versao/SENHAS", kNovoPrograma},
                                    {"Nova Versao/LEIAME.txt", "leia"},
                                    {"../fora.txt", "hostil"},
                                    {"atalho", "/etc", true}});
    RegistraArquivo(zip);
    TFrmAtualizaModulo& j = Abre();
    Inicia();

    ASSERT_EQ(mensagens.mensagens.size(), 1u);
    EXPECT_EQ(mensagens.mensagens[0].texto, kTransferencia);
    EXPECT_EQ(mensagens.mensagens[0].tipo, 64);
    EXPECT_EQ(mensagens.mensagens[0].tempoEsperaMs, 3000);
    EXPECT_TRUE(caixas.caixas.empty());
    // The archive's program, found whatever its letters, took the running file's real name and
    // permissions; the running file stays beside it as O; the helper starts from O.
    EXPECT_EQ(banco.pasta.LeArquivo("senhas").toUtf8(), kNovoPrograma);
    EXPECT_TRUE(QFileInfo(Pasta() + "senhas").isExecutable());
    EXPECT_TRUE(QFileInfo(Pasta() + "senhas.OLD").isSymLink());
    EXPECT_EQ(ajudante, Pasta() + "senhas.OLD");
    ASSERT_EQ(argumentosAjudante.size(), 9);
    EXPECT_EQ(argumentosAjudante[1].toLongLong(), QCoreApplication::applicationPid());
    EXPECT_EQ(argumentosAjudante[4], "9.0.0.0");
    EXPECT_EQ(argumentosAjudante[7], ""); // not a service's process: the helper starts the new version
    // The archive installed, for the helper to name in a refusal.
    EXPECT_EQ(argumentosAjudante[8],
              "sha256:" + QCryptographicHash::hash(zip, QCryptographicHash::Sha256).toHex());
    // Extracted flat; the archive is gone; nothing written outside TEMP; no link made.
    EXPECT_EQ(Arquivos("TEMP"), QStringList({"LEIAME.txt", "fora.txt"}))
        << Arquivos("TEMP").join(", ").toStdString();
    EXPECT_FALSE(QFileInfo::exists(Pasta() + "fora.txt"));
    EXPECT_TRUE(
        Log().contains(QString::fromUtf8("entrada do arquivo não extraída: atalho (link simbólico)")));
    // Ran once: the timer will not start it again; the window closed.
    EXPECT_FALSE(j.Desenho().TimerAtualiza->isActive());
    EXPECT_FALSE(j.Desenho().BtBtnIniciarAtualizacao->isVisible());
    EXPECT_FALSE(j.isVisible());
}

// Failures leave the running version as it was and record the version as refused; the window
// shows why, with a way out, and closes by itself after its bound, nobody touching it.
TEST_F(JanelaAtualizacao, SemArquivoNoBancoMostraAFalhaEFechaSozinha) {
    const VariavelAmbienteTeste prazo("QIR_UPDATE_FAILURE_SECONDS", "2");
    TFrmAtualizaModulo& j = Abre(); // the demo registers its version without an archive
    Inicia();
    const TFrmAtualizaModulo::TDesenho& d = j.Desenho();
    EXPECT_TRUE(j.isVisible());
    EXPECT_TRUE(j.Falhou());
    EXPECT_FALSE(d.BtBtnIniciarAtualizacao->isVisible());
    EXPECT_FALSE(d.PnlAguarde->isVisible());
    EXPECT_FALSE(d.GifProcessando->Animado());
    EXPECT_EQ(d.PnlStatus->text(), QString::fromUtf8("Nenhum arquivo de atualização no banco de dados"));
    EXPECT_TRUE(d.LblFalha->isVisible());
    EXPECT_EQ(d.LblFalha->text(), QString::fromUtf8("Não foi possível instalar a atualização: nenhum arquivo de "
                                                    "atualização registrado para SENHAS."));
    EXPECT_TRUE(d.BtBtnFechar->isVisible());
    EXPECT_TRUE(d.BtBtnFechar->isEnabled());
    EXPECT_EQ(d.LblContagem->text(), "Esta janela fecha em 2 s");
    EXPECT_TRUE(mensagens.mensagens.empty());
    EXPECT_TRUE(caixas.caixas.empty());
    EXPECT_EQ(Arquivos("TEMP"), QStringList("VERSAO_RECUSADA.TXT"));
    EXPECT_EQ(VersaoRecusada(Pasta()), "9.0.0.0");
    EsperaProgramaIntacto();
    EXPECT_TRUE(Log().contains(QString::fromUtf8("falha: nenhum arquivo de atualização registrado para SENHAS; a "
                                                 "versão atual continua. A versão 9.0.0.0 não será instalada de "
                                                 "novo")))
        << Log().toStdString();
    SalvaTela(&j, "atualizacao-sem-arquivo.png");
    EXPECT_TRUE(QTest::qWaitFor([&] { return d.LblContagem->text() == "Esta janela fecha em 1 s"; }, 2000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !j.isVisible(); }, 3000));
}

// Each failure: the state that says why (no box that waits for a click), the version refused,
// nothing of the archive left in TEMP, the program untouched; the close button ends it.
TEST_F(JanelaAtualizacao, FalhasNaoDeixamNadaERecusamAVersao) {
    const QByteArray programa = kNovoPrograma.repeated(100);
    struct Caso {
        const char* caso;
        QByteArray zip;
        const char* status;
        const char* motivo; // in the window and the log
        std::optional<std::pair<const char*, QByteArray>> ajuste;
    };
    std::vector<Caso> casos = {
        {"erro de CRC", CorrompeEntrada(CriaZip({{"SENHAS", programa}}), programa),
         "Falha na descompactação do arquivo", "CRC", std::nullopt},
        {"não é ZIP", "PK isto nao e um zip", "Falha na descompactação do arquivo", "não pôde ser aberto",
         std::nullopt},
        {"sem o programa", CriaZip({{"senhas-2/LEIAME.txt", "leia"}, {"senhas.exe", "outro"}}),
         "Atualização não instalada", "o arquivo de atualização não contém o programa senhas", std::nullopt},
        // A program that carries our version stamp, of a version older than the registered one.
        {"programa mais antigo que o registrado",
         CriaZip({{"senhas", QByteArray("#!/bin/sh\n# QIRFV\x1f"
                                        "1.0.0.1\x1e\n")}}),
         "Atualização não instalada",
         "o programa do arquivo é da versão 1.0.0.1, mais antiga que a registrada (9.0.0.0), e a atualização "
         "se repetiria a cada início",
         std::nullopt},
        {"arquivo acima do limite", CriaZip({{"senhas", Aleatorios(2 * 1024 * 1024)}}), "Atualização não instalada",
         "acima do limite de 1.0 MB (UPDATE_MAX_ARCHIVE_MB)", std::pair{"QIR_UPDATE_MAX_ARCHIVE_MB", "1"}},
        {"conteúdo acima do limite",
         CriaZip({{"LEIAME.txt", Aleatorios(600 * 1024)}, {"senhas", Aleatorios(600 * 1024)}}),
         "Falha na descompactação do arquivo", "UPDATE_MAX_EXTRACTED_MB",
         std::pair{"QIR_UPDATE_MAX_EXTRACTED_MB", "1"}},
        {"razão acima do limite", CriaZip({{"senhas", QByteArray(8 * 1024 * 1024, '\0'), false, true}}),
         "Falha na descompactação do arquivo", "mais de 200 vezes (limite UPDATE_MAX_RATIO)", std::nullopt},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        std::optional<VariavelAmbienteTeste> ajuste;
        if (c.ajuste)
            ajuste.emplace(c.ajuste->first, c.ajuste->second);
        QFile::remove(Pasta() + "TEMP/VERSAO_RECUSADA.TXT");
        RegistraArquivo(c.zip);
        TFrmAtualizaModulo& j = Abre();
        Inicia();
        EXPECT_TRUE(j.Falhou());
        EXPECT_TRUE(caixas.caixas.empty());
        EXPECT_TRUE(mensagens.mensagens.empty()); // no "transfer complete"
        EXPECT_TRUE(j.isVisible());
        EXPECT_FALSE(j.Desenho().BtBtnIniciarAtualizacao->isVisible());
        EXPECT_FALSE(j.Desenho().PnlAguarde->isVisible());
        EXPECT_EQ(j.Desenho().PnlStatus->text(), QString::fromUtf8(c.status));
        EXPECT_TRUE(j.Desenho().LblFalha->text().contains(QString::fromUtf8(c.motivo)))
            << j.Desenho().LblFalha->text().toStdString();
        EXPECT_TRUE(j.Desenho().BtBtnFechar->isVisible());
        EXPECT_EQ(VersaoRecusada(Pasta()), "9.0.0.0");
        // The refusal names the archive: by its digest, or by its size when it was too large to read.
        const bool grandeDemais =
            c.ajuste && c.ajuste->first == std::string_view("QIR_UPDATE_MAX_ARCHIVE_MB");
        EXPECT_EQ(LeVersaoRecusada(Pasta()).arquivo,
                  grandeDemais
                      ? QStringLiteral("tamanho:%1").arg(c.zip.size())
                      : "sha256:" + QCryptographicHash::hash(c.zip, QCryptographicHash::Sha256).toHex());
        EXPECT_EQ(Arquivos("TEMP"), QStringList("VERSAO_RECUSADA.TXT")) << Arquivos("TEMP").join(", ").toStdString();
        EsperaProgramaIntacto();
        EXPECT_TRUE(Log().contains(QString::fromUtf8(c.motivo))) << Log().toStdString();
        if (QString(c.caso) == "erro de CRC")
            SalvaTela(&j, "atualizacao-falha.png");
        QTest::mouseClick(j.Desenho().BtBtnFechar, Qt::LeftButton);
        EXPECT_FALSE(j.isVisible());
    }
}

// A database that fails while the archive is read (here: a location that no longer opens) ends in
// the same failure state, with its way out, not in a window without a button.
TEST_F(JanelaAtualizacao, ErroDoBancoNaLeituraMostraAFalha) {
    RegistraArquivo(CriaZip({{"senhas", kNovoPrograma}}));
    TFrmAtualizaModulo& j = Abre();
    TParametrosConexao& parametros = DMServer->SQLConnectionServer->Parametros;
    const QString local = parametros.local;
    parametros.local = banco.pasta.Caminho("nao-existe.fdb");
    Inicia();
    parametros.local = local;
    EXPECT_TRUE(j.Falhou());
    EXPECT_TRUE(j.isVisible());
    EXPECT_EQ(j.Desenho().PnlStatus->text(), QString::fromUtf8("Atualização não instalada"));
    EXPECT_TRUE(j.Desenho().LblFalha->text().contains("nao-existe.fdb")) << j.Desenho().LblFalha->text().toStdString();
    EXPECT_TRUE(j.Desenho().BtBtnFechar->isVisible());
    EXPECT_EQ(Arquivos("TEMP"), QStringList("VERSAO_RECUSADA.TXT"));
    EsperaProgramaIntacto();
}

// Escape before the update leaves nothing changed and says so in the log; the version is not
// refused (the next start offers it again).
TEST_F(JanelaAtualizacao, EscAntesDaAtualizacaoFechaComRegistro) {
    TFrmAtualizaModulo& j = Abre();
    QTest::keyClick(&j, Qt::Key_Escape);
    EXPECT_FALSE(j.isVisible());
    EXPECT_FALSE(j.Falhou());
    EXPECT_FALSE(j.Desenho().TimerAtualiza->isActive());
    EXPECT_EQ(VersaoRecusada(Pasta()), "");
    EsperaProgramaIntacto();
    EXPECT_TRUE(Log().contains(
        QString::fromUtf8("Atualização: janela fechada antes da instalação; a versão 9.0.0.0 não foi instalada.")))
        << Log().toStdString();
}

TEST_F(JanelaAtualizacao, PastaComEspacos) {
    const QString pasta = banco.pasta.Caminho("Pasta do Quiosque") + '/';
    QDir().mkpath(pasta);
    QFile::link(QCoreApplication::applicationFilePath(), pasta + "senhas");
    DefineCaminhoExecutavel(pasta + "senhas");
    RegistraArquivo(CriaZip({{"SENHAS", kNovoPrograma}}));
    TFrmAtualizaModulo& j = Abre();
    EXPECT_EQ(j.PastaTemp(), pasta + "TEMP/");
    Inicia();
    EXPECT_TRUE(caixas.caixas.empty());
    QFile novo(pasta + "senhas");
    ASSERT_TRUE(novo.open(QIODevice::ReadOnly));
    EXPECT_EQ(novo.readAll(), kNovoPrograma);
    EXPECT_TRUE(QFileInfo(pasta + "senhas.OLD").isSymLink());
    EXPECT_EQ(ajudante, pasta + "senhas.OLD");
    ASSERT_EQ(argumentosAjudante.size(), 9);
    EXPECT_EQ(argumentosAjudante[2], pasta);
    EXPECT_FALSE(j.isVisible());
}

TEST_F(JanelaAtualizacao, SemPastaTempFechaNaHora) {
    banco.pasta.EscreveArquivo("TEMP", "um arquivo ocupa o nome da pasta");
    TFrmAtualizaModulo& j = Abre(false);
    QTest::qWait(50);
    EXPECT_FALSE(j.isVisible());
    EXPECT_FALSE(j.Desenho().TimerAtualiza->isActive());
    EXPECT_TRUE(caixas.caixas.empty());
    EXPECT_TRUE(mensagens.mensagens.empty());
    EsperaProgramaIntacto();
}

// The version check's hand-over: the notice, then the registered window with the three captions,
// both over a painted backdrop that covers the screen (the kiosk's window is not up yet).
TEST_F(JanelaAtualizacao, AtualizaVersaoAvisaEAbreAJanelaPeloNome) {
    QString modulo, atual, nova;
    bool deAtualizacao = false;
    QImage fundo;
    QTimer vigia; // the backdrop is painted before the window opens: look until it is open
    vigia.setInterval(10);
    QObject::connect(&vigia, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal == nullptr)
            return;
        vigia.stop();
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w != modal && w->isVisible() && w->geometry() == QGuiApplication::primaryScreen()->geometry())
                fundo = w->grab().toImage();
        if (const QString pasta = qEnvironmentVariable("QIR_SCREENSHOT_DIR"); !pasta.isEmpty())
            QGuiApplication::primaryScreen()->grabWindow(0).save(
                QDir(pasta).filePath("atualizacao-tela.png"));
        deAtualizacao = qobject_cast<TFrmAtualizaModulo*>(modal) != nullptr;
        modulo = modal->findChild<QLabel*>("PnlModulo")->text();
        atual = modal->findChild<QLabel*>("PnlVersaoAtual")->text();
        nova = modal->findChild<QLabel*>("PnlNovaVersao")->text();
        modal->close();
    });
    vigia.start();
    TUC_VersaoCTR().AtualizaVersao("/opt/Korva/Senhas", "1.0.0.1", "9.0.0.0");
    ASSERT_EQ(mensagens.mensagens.size(), 1u);
    EXPECT_EQ(mensagens.mensagens[0].texto,
              QString::fromUtf8("Existe uma atualização disponível para este módulo."));
    EXPECT_EQ(mensagens.mensagens[0].tipo, 64);
    EXPECT_EQ(mensagens.mensagens[0].tempoEsperaMs, 5000);
    EXPECT_TRUE(deAtualizacao);
    EXPECT_EQ(modulo, "Senhas"); // the file name as it is, not upper-cased
    EXPECT_EQ(atual, "1.0.0.1");
    EXPECT_EQ(nova, "9.0.0.0");
    ASSERT_FALSE(fundo.isNull()) << "no backdrop behind the update window";
    EXPECT_EQ(fundo.pixelColor(5, 5), QColor(0, 45, 90));
}

} // namespace
