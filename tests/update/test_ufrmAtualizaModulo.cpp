#include "platform/Processo.h"
#include "platform/gui/RegistroFormularios.h"
#include "services/untLib_Funcoes.h"
#include "support/BancoTeste.h"
#include "support/CapturaMensagens.h"
#include "tools/AdminBanco.h"
#include "update/AnimacaoEspera.h"
#include "update/SubstituicaoExecutavel.h"
#include "update/ZipTeste.h"
#include "update/ufrmAtualizaModulo.h"
#include "update/untUC_VersaoCTR.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <memory>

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
    const auto face = [&] { return d.BtBtnIniciarAtualizacao->grab().toImage().pixelColor(4, 14); };
    EXPECT_EQ(face(), QColor(211, 228, 223));
    QTest::mouseMove(d.BtBtnIniciarAtualizacao, QPoint(4, 14));
    EXPECT_TRUE(QTest::qWaitFor([&] { return face() == QColor(254, 153, 0); }, 2000))
        << face().name().toStdString();
    QTest::mouseMove(&j, QPoint(5, 60));
    EXPECT_TRUE(QTest::qWaitFor([&] { return face() == QColor(211, 228, 223); }, 2000));
    EXPECT_FALSE(d.PnlAguarde->isVisible());
    EXPECT_EQ(d.PnlAguarde->geometry(), QRect(152, 54, 169, 73));
    EXPECT_EQ(d.Label2->text(), "Aguarde...");
    for (const auto& [linha, topo] : {std::pair{d.Panel6, 146}, {d.Panel2, 170}, {d.Panel4, 194}})
        EXPECT_EQ(linha->geometry(), QRect(0, topo, 473, 24));
    EXPECT_EQ(CorDeFundo(d.PnlModulo), QColor(140, 184, 200));
    EXPECT_EQ(d.PnlStatus->palette().color(QPalette::WindowText), QColor(Qt::red));
    EXPECT_TRUE(d.PnlStatus->text().isEmpty());
    EXPECT_TRUE(d.PnlNomeServidorAtualizacao->text().isEmpty());
    EXPECT_EQ(d.ProgressBarUpdate->geometry(), QRect(142, 196, 330, 20));
    EXPECT_EQ(d.ProgressBarUpdate->maximum(), 100); // not a marquee yet
    EXPECT_TRUE(d.TimerAtualiza->isActive());
    EXPECT_EQ(d.TimerAtualiza->interval(), 15000);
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
    RegistraArquivo(CriaZip({{"Nova Versao/", {}},
                             {"Nova Versao/SENHAS", kNovoPrograma},
                             {"Nova Versao/LEIAME.txt", "leia"},
                             {"../fora.txt", "hostil"},
                             {"atalho", "/etc", true}}));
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
    ASSERT_EQ(argumentosAjudante.size(), 7);
    EXPECT_EQ(argumentosAjudante[1].toLongLong(), QCoreApplication::applicationPid());
    EXPECT_EQ(argumentosAjudante[4], "9.0.0.0");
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

// Failures leave the running version as it was; the window stays, without its start button, and
// tells why; closing it ends the program.
TEST_F(JanelaAtualizacao, SemArquivoNoBancoAJanelaFicaSemBotao) {
    TFrmAtualizaModulo& j = Abre(); // the demo registers its version without an archive
    Inicia();
    EXPECT_TRUE(j.isVisible());
    EXPECT_FALSE(j.Desenho().BtBtnIniciarAtualizacao->isVisible());
    EXPECT_FALSE(j.Desenho().PnlAguarde->isVisible());
    EXPECT_FALSE(j.Desenho().GifProcessando->Animado());
    EXPECT_EQ(j.Desenho().PnlStatus->text(),
              QString::fromUtf8("Nenhum arquivo de atualização no banco de dados"));
    EXPECT_TRUE(mensagens.mensagens.empty());
    EXPECT_TRUE(caixas.caixas.empty());
    EXPECT_TRUE(Arquivos("TEMP").isEmpty());
    EsperaProgramaIntacto();
    EXPECT_TRUE(Log().contains(QString::fromUtf8("nenhum arquivo de atualização registrado para SENHAS")));
    SalvaTela(&j, "atualizacao-sem-arquivo.png");
    j.close();
    EXPECT_FALSE(j.isVisible());
}

TEST_F(JanelaAtualizacao, ArquivoDanificadoNaoSubstituiNada) {
    const QByteArray programa = kNovoPrograma.repeated(100);
    struct Caso {
        const char* caso;
        QByteArray zip;
        const char* caixa;
        const char* log;
    };
    std::vector<Caso> casos = {
        {"erro de CRC", CorrompeEntrada(CriaZip({{"SENHAS", programa}}), programa),
         "Falha na descompactação do arquivo", "CRC"},
        {"não é ZIP", "PK isto nao e um zip", "Falha na descompactação do arquivo", "não pôde ser aberto"},
        {"sem o programa", CriaZip({{"senhas-2/LEIAME.txt", "leia"}, {"senhas.exe", "outro"}}),
         "Não foi possível instalar a atualização: o arquivo de atualização não contém o programa senhas.",
         "não contém o programa senhas"},
    };
    // A program that carries our version stamp, of a version older than the registered one.
    casos.push_back(
        {"programa mais antigo que o registrado",
         CriaZip({{"senhas", QByteArray("#!/bin/sh\n# QIRFV\x1f"
                                        "1.0.0.1\x1e\n")}}),
         "Não foi possível instalar a atualização: o programa do arquivo é da versão 1.0.0.1, mais "
         "antiga que a registrada (9.0.0.0), e a atualização se repetiria a cada início.",
         "mais antiga que a registrada"});
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        caixas.caixas.clear();
        RegistraArquivo(c.zip);
        bool baixando = false;
        DefineInterceptadorCaixa([&](const QString& texto, const QString& titulo, IconeCaixa icone) {
            caixas.caixas.push_back({texto, titulo, icone});
            // The box comes while the window still shows the download, as it does on screen.
            baixando = janela->Desenho().PnlAguarde->isVisible();
            if (baixando && QString(c.caso) == "erro de CRC")
                SalvaTela(janela.get(), "atualizacao-baixando.png");
        });
        TFrmAtualizaModulo& j = Abre();
        Inicia();
        ASSERT_EQ(caixas.caixas.size(), 1u);
        EXPECT_EQ(caixas.caixas[0].texto, QString::fromUtf8(c.caixa));
        EXPECT_EQ(caixas.caixas[0].titulo, "KORVA");
        EXPECT_EQ(caixas.caixas[0].icone, IconeCaixa::Erro);
        EXPECT_TRUE(mensagens.mensagens.empty()); // no "transfer complete"
        EXPECT_TRUE(j.isVisible());
        EXPECT_FALSE(j.Desenho().BtBtnIniciarAtualizacao->isVisible());
        EXPECT_FALSE(j.Desenho().PnlAguarde->isVisible());
        EXPECT_FALSE(j.Desenho().PnlStatus->text().isEmpty());
        EsperaProgramaIntacto();
        EXPECT_TRUE(Log().contains(QString::fromUtf8(c.log))) << Log().toStdString();
        if (QString(c.caso) == "erro de CRC") {
            EXPECT_TRUE(baixando);
            SalvaTela(&j, "atualizacao-falha.png");
        }
    }
    DefineInterceptadorCaixa({});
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
    ASSERT_EQ(argumentosAjudante.size(), 7);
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

// The version check's hand-over: the notice, then the registered window with the three captions.
TEST_F(JanelaAtualizacao, AtualizaVersaoAvisaEAbreAJanelaPeloNome) {
    QString modulo, atual, nova;
    bool deAtualizacao = false;
    QTimer::singleShot(0, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        deAtualizacao = qobject_cast<TFrmAtualizaModulo*>(modal) != nullptr;
        if (modal == nullptr)
            return;
        modulo = modal->findChild<QLabel*>("PnlModulo")->text();
        atual = modal->findChild<QLabel*>("PnlVersaoAtual")->text();
        nova = modal->findChild<QLabel*>("PnlNovaVersao")->text();
        modal->close();
    });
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
}

} // namespace
