/*
 * Drives the kiosk's main window through the QuiosqueTeste fixture. It checks what the window does
 * on its first activation, how it scales its 800 x 600 layout to the screen, which keys and button
 * sequences close it or open its menu, and which page it starts on. It also checks how it ends a
 * start that fails. Tests that loop over cases reset q.janela first, so every case runs on a newly
 * built window. Messages the window shows are collected in q.mensagens, whose aoExibir hook runs
 * as each one is shown, and tests read them back together with the day's log file.
 */
#include "kiosk/ufrmPrincipal.h"
#include "platform/gui/Aplicacao.h"
#include "platform/gui/BotaoNavegacao.h"
#include "platform/gui/Componentes.h"
#include "platform/gui/ControlePaginas.h"
#include "platform/gui/InstanciaUnica.h"
#include "platform/gui/RegistroFormularios.h"
#include "platform/gui/Shell.h"
#include "services/ufrmMensagem.h"
#include "services/untLib_Funcoes.h"
#include "services/untLib_Mensagem.h"
#include "support/QuiosqueTeste.h"

#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Expected text of the start-up notice. It is compared whole, so its CRLF breaks and accented
// letters must match exactly.
const QString kAviso = QString::fromUtf8(
    "Para emitir uma senha de teste, pressione Alt+F1\r\nPara fechar este programa, pressione Alt+F4\r\n"
    "Ou clique primeiro no botão Vermelho no topo da tela e depois no botão Azul para ativar o menu de "
    "opções.");

// Holds one QuiosqueTeste per test, so whatever it sets up is built again for every test.
class JanelaTeste : public ::testing::Test {
protected:
    QuiosqueTeste q;
};

// Counts the paints of one kind of window.
class ContaPinturas final : public QObject {
public:
    int pinturas = 0;

protected:
    // Installed on the application, the filter sees events for every object but counts only paints
    // of a TFrmPrincipal. Returning the base result lets every event through unchanged.
    bool eventFilter(QObject* objeto, QEvent* evento) override {
        if (evento->type() == QEvent::Paint && qobject_cast<TFrmPrincipal*>(objeto) != nullptr)
            ++pinturas;
        return QObject::eventFilter(objeto, evento);
    }
};

TEST_F(JanelaTeste, PrimeiraAtivacaoMaximizaEscalaEMostraOAviso) {
    QStringList estilosDuranteOAviso;
    // The offscreen platform activates a window before it exposes it: the page must still be on
    // the screen, at its full size, before the notice is built over it.
    ContaPinturas pinturas;
    // The guard is declared after pinturas, so the filter is removed before the counter it points
    // to is destroyed, even when an assertion returns early.
    qApp->installEventFilter(&pinturas);
    const auto remove = qScopeGuard([&pinturas] { qApp->removeEventFilter(&pinturas); });
    // Stays -1 if the hook never runs, which fails the EXPECT_GT below as well.
    int pinturasAntesDoAviso = -1;
    QSize tamanhoNoAviso;
    // Runs while the notice is being shown, so it snapshots the button styles, the paint count and
    // the window size at that moment.
    q.mensagens.aoExibir = [&](const MensagemCapturada&) {
        estilosDuranteOAviso << q.Janela().Desenho().BtnTesteImpressao1->styleSheet()
                             << q.Janela().Desenho().BtnTesteImpressao2->styleSheet();
        pinturasAntesDoAviso = pinturas.pinturas;
        tamanhoNoAviso = q.Janela().size();
    };
    TFrmPrincipal& j = q.Inicia();
    EXPECT_GT(pinturasAntesDoAviso, 0);
    EXPECT_EQ(tamanhoNoAviso, j.screen()->availableGeometry().size());
    const TFrmPrincipal::TDesenho& d = j.Desenho();
    EXPECT_EQ(j.windowTitle(), QString::fromUtf8("KORVA QIR SENHAS - Versão:   1.0.0.1"));
    EXPECT_TRUE(j.windowFlags() & Qt::FramelessWindowHint); // no close box
    EXPECT_EQ(j.size(), j.screen()->availableGeometry().size());
    // After a successful start neither flag is set; the failing-start tests below expect
    // FinalizarSistema to be true instead.
    EXPECT_FALSE(j.AtivaForm());
    EXPECT_FALSE(j.FinalizarSistema());
    EXPECT_TRUE(d.PgCntrlSenhas->TabBar()->isHidden());

    ASSERT_EQ(q.mensagens.mensagens.size(), 1u);
    const auto& aviso = q.mensagens.mensagens[0];
    EXPECT_EQ(aviso.numero, 0);
    EXPECT_EQ(aviso.texto, kAviso);
    EXPECT_EQ(aviso.tipo, 64);
    EXPECT_EQ(aviso.tempoEsperaMs, 5000);
    // The red and blue buttons show their colours only while the notice is up.
    ASSERT_EQ(estilosDuranteOAviso.size(), 2);
    EXPECT_TRUE(estilosDuranteOAviso[0].contains("#ff0000"));
    EXPECT_TRUE(estilosDuranteOAviso[1].contains("#0000ff"));
    EXPECT_TRUE(d.BtnTesteImpressao1->styleSheet().contains("transparent"));
    EXPECT_TRUE(d.BtnTesteImpressao2->styleSheet().contains("transparent"));

    // The log is named after ArquivoLogDoDia but read from the LOG folder of the test's program
    // folder, so only the file name is kept.
    const QString log = q.banco.pasta.LeArquivo("LOG/" + QFileInfo(ArquivoLogDoDia()).fileName());
    for (const char* linha :
         {"  Acesso ao sistema: FrmPrincipal.FormCreate Conectando em: banco embutido\r\n", // what it opens
          "  Acesso ao sistema: FrmPrincipal.FormCreate Conectado",
          "  Acesso ao sistema: FrmPrincipal.FormCreate Obtendo Links",
          "  Acesso ao sistema: FrmPrincipal.FormShow (Verificar atualiza"})
        EXPECT_TRUE(log.contains(QString::fromUtf8(linha))) << linha;
}

TEST_F(JanelaTeste, ReescalaProporcionalDe800x600ParaATela) {
    // Two groups on screen "N" start on the group page; the type panel then holds the last group's
    // types.
    q.Configura("N", 2);
    TFrmPrincipal& j = q.Inicia();
    const TFrmPrincipal::TDesenho& d = j.Desenho();
    const QSize tela = j.size();
    // Every expected value below comes from this size, giving the ratios rw = 1920 / 800 = 2.4 and
    // rh = 1080 / 600 = 1.8.
    ASSERT_EQ(tela, QSize(1920, 1080));
    const double rw = tela.width() / 800.0;
    const double rh = tela.height() / 600.0;
    // Type buttons were built at 800 x 600 and scaled by the maximise; back buttons (Tag 9999) not.
    const auto botoes = q.Botoes(d.PnlTipo_Atend);
    ASSERT_EQ(botoes.size(), 4);    // the last group's two types, each with its preferential twin
    const int painel600 = 600 - 22; // panel height at the design size
    // Repeats the window's own layout at design size: the panel height less 50 at the top and
    // three 25 gaps, halved (about 226 here), then capped at 125 further down.
    const int H = ArredondaPar(static_cast<double>(painel600 - 50 - 25 * 3) / 2);
    const int largura = ArredondaPar(380 * 800.0 / 800);
    const int esquerda = ArredondaPar(800 / 4.0) - ArredondaPar(largura / 2.0);
    // Worked through: left 10 x 2.4 = 24, width 380 x 2.4 = 912, height min(about 226, 125) = 125
    // x 1.8 = 225, each then passed through ArredondaPar.
    EXPECT_EQ(botoes[0]->geometry(), QRect(ArredondaPar(esquerda * rw), ArredondaPar((22 + 25) * rh),
                                           ArredondaPar(largura * rw), ArredondaPar(qMin(H, 125) * rh)));
    EXPECT_EQ(d.BtnVoltarTipo_Atend->geometry(), QRect(13, 0, 150, 50));
    EXPECT_EQ(d.pnlTitulo->height(), ArredondaPar(22 * rh));
    // The form font is 8 points at design size and follows the height ratio: 8 x 1.8 = 14.4 before
    // ArredondaPar.
    EXPECT_EQ(j.font().pointSize(), ArredondaPar(8 * rh));
    EXPECT_EQ(d.BtnPreferencial->x(), 237); // anchored: stretched, not scaled
    // Anchored on both sides, the button keeps its 237 margins and takes the rest of the panel's
    // width.
    EXPECT_EQ(d.BtnPreferencial->width(), d.Panel_Pref_Normal->width() - 2 * 237);
}

TEST_F(JanelaTeste, TeclasDeServico) {
    const struct {
        int tecla;
        Qt::KeyboardModifiers modificadores;
        bool fecha;
    } casos[] = {
        {Qt::Key_F4, Qt::AltModifier, true},       {Qt::Key_Escape, Qt::NoModifier, true},
        {Qt::Key_Escape, Qt::ShiftModifier, true}, {Qt::Key_F4, Qt::AltModifier | Qt::ControlModifier, false},
        {Qt::Key_F4, Qt::NoModifier, false},       {Qt::Key_F1, Qt::AltModifier | Qt::ShiftModifier, false},
        {Qt::Key_A, Qt::AltModifier, false},
    };
    // Each case builds a new window, because a case that closes it would leave nothing to send the
    // next key to.
    for (const auto& c : casos) {
        q.janela.reset();
        TFrmPrincipal& j = q.Inicia();
        const TFrmPrincipal::TDesenho& d = j.Desenho();
        // Keys go to the active page widget, not to the form, so the window has to react to keys
        // typed in a child.
        QTest::keyClick(d.PgCntrlSenhas->ActivePage(), static_cast<Qt::Key>(c.tecla), c.modificadores);
        EXPECT_EQ(j.isVisible(), !c.fecha) << c.tecla << " " << c.modificadores;
        // Alt+Ctrl+F4 and plain F4 are refused, so the exact modifiers matter; Escape closes with
        // or without Shift.
        EXPECT_EQ(j.PodeFechar(), c.fecha);
    }
}

TEST_F(JanelaTeste, FechamentoSoComPermissao) {
    TFrmPrincipal& j = q.Inicia();
    const TFrmPrincipal::TDesenho& d = j.Desenho();
    // A plain close request is refused; only the menu's close action lets the window go.
    j.close();
    EXPECT_TRUE(j.isVisible());
    d.Fecharesteprograma1->trigger();
    EXPECT_FALSE(j.isVisible());
}

TEST_F(JanelaTeste, SequenciaVermelhoAzulAbreOMenu) {
    // Red is BtnTesteImpressao1 and blue is BtnTesteImpressao2. The menu opens on a blue touch
    // that follows a red one, so "VVA" opens, while "VAA" does not because its last blue follows a
    // blue.
    const struct {
        const char* toques;
        bool abre;
    } casos[] = {{"VA", true}, {"VVA", true}, {"A", false}, {"AA", false}, {"VAA", false}, {"VAVA", true}};
    for (const auto& c : casos) {
        q.janela.reset(); // each sequence starts on a fresh window
        const TFrmPrincipal::TDesenho& d = q.Inicia().Desenho();
        bool abriu = false;
        for (const char* t = c.toques; *t != '\0'; ++t) {
            // Hidden before each touch, so abriu reflects only the last touch and not a menu
            // opened earlier in the sequence.
            d.PopupMenuOpcoes->hide();
            QTest::mouseClick(*t == 'V' ? d.BtnTesteImpressao1 : d.BtnTesteImpressao2, Qt::LeftButton);
            abriu = d.PopupMenuOpcoes->isVisible();
        }
        EXPECT_EQ(abriu, c.abre) << c.toques;
    }
    QMenu* menu = q.Janela().Desenho().PopupMenuOpcoes;
    menu->hide();
    const QList<QAction*> entradas = menu->actions();
    // Two of the four entries have empty text and sit before each named entry.
    ASSERT_EQ(entradas.size(), 4);
    EXPECT_EQ(entradas[0]->text(), "");
    EXPECT_EQ(entradas[1]->text(), "Imprimir Senha de Teste");
    EXPECT_EQ(entradas[2]->text(), "");
    EXPECT_EQ(entradas[3]->text(), "Fechar este programa");
}

TEST_F(JanelaTeste, PrimeiraPaginaPeloParametro) {
    // The screen letter and the group count pick the first page. "S" opens on the
    // preferential/normal choice whatever the groups; "N" and "F" behave alike and skip the group
    // page when there is only one group.
    const struct {
        const char* tela;
        int grupos;
        const char* pagina;
        bool voltarGrupo, voltarPref, voltarTipo;
    } casos[] = {
        {"S", 2, "TabSheet_Pref_Normal", true, false, true}, {"N", 1, "TbShtTipo_Atend", false, true, false},
        {"F", 1, "TbShtTipo_Atend", false, true, false},     {"N", 2, "TbShtGrupo_Tipo", false, true, true},
        {"F", 2, "TbShtGrupo_Tipo", false, true, true},
    };
    for (const auto& c : casos) {
        q.janela.reset();
        q.Configura(c.tela, c.grupos);
        const TFrmPrincipal::TDesenho& d = q.Inicia().Desenho();
        EXPECT_EQ(d.PgCntrlSenhas->ActivePage()->objectName(), c.pagina) << c.tela << c.grupos;
        // isVisibleTo is checked against the button's own page, because isVisible would be false
        // for every button on a page not currently shown.
        EXPECT_EQ(d.BtnVoltar_Grupo_Tipo->isVisibleTo(d.TbShtGrupo_Tipo), c.voltarGrupo)
            << c.tela << c.grupos;
        EXPECT_EQ(d.BtnVoltarPref_Normal->isVisibleTo(d.TabSheet_Pref_Normal), c.voltarPref)
            << c.tela << c.grupos;
        EXPECT_EQ(d.BtnVoltarTipo_Atend->isVisibleTo(d.TbShtTipo_Atend), c.voltarTipo) << c.tela << c.grupos;
    }
}

TEST_F(JanelaTeste, InicioQueFalhaTerminaNaPrimeiraAtivacao) {
    // The database file is gone: the factory reports it, the start-up goes on and fails later.
    QFile::remove(q.banco.CaminhoBanco());
    // Built directly instead of through Inicia, so the constructor's outcome can be checked before
    // the window is shown.
    q.janela = std::make_unique<TFrmPrincipal>();
    EXPECT_TRUE(q.janela->FinalizarSistema());
    ASSERT_FALSE(q.mensagens.mensagens.empty());
    EXPECT_EQ(q.mensagens.mensagens[0].numero, 2);
    q.janela->show();
    q.janela->activateWindow();
    // Gives the queued first activation time to run and close the window.
    QTest::qWait(200);
    EXPECT_FALSE(q.janela->isVisible());
    // The page control still holds its three designed pages; only the type buttons were never
    // built.
    EXPECT_EQ(q.janela->Desenho().PgCntrlSenhas->PageCount(), 3);
    EXPECT_TRUE(q.Botoes(q.janela->Desenho().PnlTipo_Atend).isEmpty()); // no customer pages were offered
}

// Without a usable ticket template the kiosk says which file and why, logs it and ends as a failed
// start, before any page is shown.
TEST_F(JanelaTeste, SemModeloDeImpressaoUtilizavelAvisaEEncerra) {
    const struct {
        const char* caso;
        std::function<void()> estraga;
        const char* mensagem;
    } casos[] = {
        {"ausente", [] { QFile::remove("SENHA.FR3"); }, "Arquivo de impressão de senhas não localizado"},
        {"estragado", [] { QFile("SENHA.FR3").resize(300); },
         "Arquivo de impressão de senhas inválido: Modelo de relatório inválido \"SENHA.FR3\", linha 3: "},
        {"ilegível",
         [] {
             QFile::remove("SENHA.FR3");
             QDir().mkdir("SENHA.FR3");
         },
         "Arquivo de impressão de senhas inválido: Não foi possível abrir o modelo de relatório "
         "\"SENHA.FR3\""},
    };
    // modelo keeps an intact copy of the template, so each case restores the original before
    // damaging it.
    const QString caminho = q.banco.pasta.Caminho("SENHA.FR3");
    const QString modelo = q.banco.pasta.Caminho("modelo.fr3");
    ASSERT_TRUE(QFile::copy(caminho, modelo));
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        q.janela.reset();
        q.mensagens.mensagens.clear();
        // The "ilegível" case leaves a directory at the path; rmdir clears that and remove clears
        // a file, and each does nothing when there is nothing of its kind.
        QDir().rmdir(caminho);
        QFile::remove(caminho);
        ASSERT_TRUE(QFile::copy(modelo, caminho));
        c.estraga();
        q.janela = std::make_unique<TFrmPrincipal>();
        q.janela->show();
        TFrmPrincipal& j = q.Janela();
        EXPECT_TRUE(j.InicioFalhou());
        // The application-wide termination flag is expected to be set after every failed start,
        // not only the first one.
        EXPECT_TRUE(TAplicacaoQt::Terminado());
        EXPECT_FALSE(j.AtivaForm());
        EXPECT_TRUE(q.Botoes(j.Desenho().PnlTipo_Atend).isEmpty());
        ASSERT_EQ(q.mensagens.mensagens.size(), 1u);
        const auto& m = q.mensagens.mensagens[0];
        EXPECT_EQ(m.tipo, 16);
        EXPECT_TRUE(m.texto.startsWith(QString::fromUtf8(c.mensagem))) << m.texto.toStdString();
        // The path follows a CRLF at the end of the text, so the end is checked apart from the
        // message at the start.
        EXPECT_TRUE(m.texto.endsWith("\r\n" + caminho)) << m.texto.toStdString();
        EXPECT_TRUE(q.Log().contains(QString::fromUtf8(c.mensagem))) << q.Log().toStdString();
        EXPECT_TRUE(q.Log().contains("(" + caminho + ")"));
    }
}

// The message dialog on the kiosk offers nothing that opens another program over it (help page,
// mail to support, folder) nor the copy; the same box once the kiosk window is gone has them all
// and its clicks open the help page and the folder.
TEST_F(JanelaTeste, DialogoNoQuiosqueNaoAbreOutroPrograma) {
    QStringList abertos;
    DefineInterceptadorShell([&abertos](const QString& alvo) { abertos << alvo; });
    const auto restaura = qScopeGuard([] { DefineInterceptadorShell({}); });
    // The checks are scheduled before ExibeMensagem is called, so they run inside the modal
    // dialog's event loop; ExibeMensagem returns only after a button closes the box.
    const auto clicaTudo = [](bool saidas) {
        QTimer::singleShot(0, [saidas] {
            auto* dialogo = qobject_cast<TFrmMensagem*>(QApplication::activeModalWidget());
            ASSERT_NE(dialogo, nullptr);
            for (QWidget* w :
                 std::initializer_list<QWidget*>{dialogo->SpdBtnAjuda, dialogo->SpdBtnCopiarMensagem,
                                                 dialogo->SpeedButton1, dialogo->LblAbrirLocalArquivo})
                EXPECT_EQ(w->isVisible(), saidas) << w->toolTip().toStdString();
            if (saidas) {
                QTest::mouseClick(dialogo->SpdBtnAjuda, Qt::LeftButton);
                QTest::mouseClick(dialogo->LblAbrirLocalArquivo, Qt::LeftButton);
                QTest::mouseClick(dialogo->SpdBtnCopiarMensagem, Qt::LeftButton);
            }
            EXPECT_TRUE(dialogo->isVisible());
            // BtnOpcao3 closes the dialog so that ExibeMensagem can return.
            dialogo->BtnOpcao3->click();
        });
        CapturaCaixas caixas; // the copy button's notice
        ExibeMensagem(16, "Erro", 16, QString(), "/tmp", 0);
    };
    q.Inicia();
    // Drops whatever is registered under TFrmMensagem and registers the dialog itself, so the
    // modal widget is one that qobject_cast accepts.
    RegistroFormularios::Remove("TFrmMensagem");
    RegistraFrmMensagem();
    clicaTudo(false);
    q.janela.reset();
    clicaTudo(true);
    // Only the help page and the folder reach the shell interceptor; the copy button's notice is
    // caught by CapturaCaixas instead.
    EXPECT_EQ(abertos.size(), 2);
}

TEST_F(JanelaTeste, ServidorRecusadoMostraACaixaEEncerra) {
    q.banco.pasta.EscreveArquivo("KORVA_CLIENTE.INI",
                                 "[CLIENTE]\nSERVIDOR=localhost/3059\nBANCO=/tmp/nada.fdb\n");
    // EXPECT_EXIT runs the block in a child process, because building the window ends the process
    // with code 1. The box text is printed to stderr so the parent can match it.
    EXPECT_EXIT(
        {
            DefineInterceptadorCaixa([](const QString& texto, const QString&, IconeCaixa) {
                fprintf(stderr, "CAIXA %s\n", qPrintable(texto));
            });
            TFrmPrincipal janela;
        },
        ::testing::ExitedWithCode(1), "CAIXA N.*o foi poss.*vel se conectar com o servidor");
}

TEST_F(JanelaTeste, VersaoMaisNovaRegistradaPassaAAtualizacao) {
    q.banco.Executa("UPDATE UC_VERSAO SET VERSAO = '1.0.0.2'");
    // The update window (a stand-in here) closes at once.
    RegistroFormularios::Registra("TFrmAtualizaModulo", [](QWidget*) {
        auto* janela = new QDialog;
        QTimer::singleShot(0, janela, &QDialog::reject);
        return janela;
    });
    q.janela = std::make_unique<TFrmPrincipal>();
    q.janela->show();
    EXPECT_TRUE(q.janela->FinalizarSistema());
    EXPECT_FALSE(q.janela->AtivaForm());
    EXPECT_TRUE(TAplicacaoQt::Terminado());
    EXPECT_TRUE(q.Botoes(q.janela->Desenho().PnlTipo_Atend).isEmpty());
    ASSERT_FALSE(q.mensagens.mensagens.empty());
    EXPECT_EQ(q.mensagens.mensagens[0].texto,
              QString::fromUtf8("Existe uma atualização disponível para este módulo."));
    EXPECT_EQ(q.mensagens.mensagens[0].tempoEsperaMs, 5000);
    const QString log = q.banco.pasta.LeArquivo("LOG/" + QFileInfo(ArquivoLogDoDia()).fileName());
    EXPECT_TRUE(log.contains(
        QString::fromUtf8("Acesso ao sistema: FrmPrincipal.FormShow (Existe atualização de versão)")));
}

} // namespace
