#include "kiosk/AvisoCliente.h"
#include "platform/gui/BotaoNavegacao.h"
#include "platform/gui/ControlePaginas.h"
#include "platform/gui/RegistroFormularios.h"
#include "services/ufrmMensagem.h"
#include "support/FilaImpressoraTeste.h"
#include "support/QuiosqueTeste.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

namespace {

// The pages as the customer sees them, at the design size and at full HD. Images are written
// to QIR_SCREENSHOT_DIR when it is set; the checks run either way.
TEST(Telas, PaginasDoClienteComOsDadosDeDemonstracao) {
    const QString pasta = qEnvironmentVariable("QIR_SCREENSHOT_DIR");
    for (const char* tela : {"S", "F", "N"}) {
        QuiosqueTeste q;
        q.Configura(tela, 2);
        TFrmPrincipal& j = q.Inicia();
        const TFrmPrincipal::TDesenho& d = j.Desenho();
        for (const QSize tamanho : {QSize(1920, 1080), QSize(800, 600)}) {
            if (tamanho != j.size()) {
                j.showNormal();
                j.resize(tamanho);
            }
            ASSERT_EQ(j.size(), tamanho);
            for (QWidget* pagina : {d.TbShtGrupo_Tipo, d.TabSheet_Pref_Normal, d.TbShtTipo_Atend}) {
                if (QString(tela) == "N" && pagina == d.TabSheet_Pref_Normal)
                    continue; // "N" has no normal/preferential page
                d.PgCntrlSenhas->SetActivePage(pagina);
                const QImage imagem = j.grab().toImage();
                // Every visible button lies inside the window.
                for (auto* botao : pagina->findChildren<TJvNavPanelButton*>()) {
                    if (!botao->isVisible())
                        continue;
                    const QRect r(botao->mapTo(&j, QPoint(0, 0)), botao->size());
                    EXPECT_TRUE(QRect(QPoint(0, 0), tamanho).contains(r))
                        << tela << " " << botao->Caption().toStdString() << " at " << tamanho.width();
                }
                if (!pasta.isEmpty())
                    imagem.save(QDir(pasta).filePath(QStringLiteral("quiosque-%1-%2-%3x%4.png")
                                                         .arg(tela, pagina->objectName())
                                                         .arg(tamanho.width())
                                                         .arg(tamanho.height())));
            }
        }
    }
}

} // namespace

namespace {

// The start notice over the maximised kiosk, with the real message dialog, on each of the suite's
// screens (1920 x 1080 and 1280 x 800): it hides no button of the page nor the two of the options
// menu that it tells about.
class AvisoDeInicio : public ::testing::TestWithParam<int> {};

TEST_P(AvisoDeInicio, SobreAJanelaSemCobrirBotoes) {
    ASSERT_LT(GetParam(), QGuiApplication::screens().size());
    QScreen* tela = QGuiApplication::screens()[GetParam()];
    QuiosqueTeste q; // captures the boxes: the real one goes back in its place
    RegistroFormularios::Remove(QStringLiteral("TFrmMensagem"));
    RegistraFrmMensagem();
    QImage composta;
    bool botoesVisiveis = false;
    QRect caixa;
    std::vector<std::pair<QString, QRect>> botoes;
    // Waits for the notice to be up, then photographs window and dialog together and closes it.
    std::function<void()> fotografa = [&] {
        auto* dialogo = qobject_cast<TFrmMensagem*>(QApplication::activeModalWidget());
        if (dialogo == nullptr || !dialogo->isVisible()) {
            QTimer::singleShot(50, fotografa);
            return;
        }
        TFrmPrincipal& j = q.Janela();
        const TFrmPrincipal::TDesenho& d = j.Desenho();
        botoesVisiveis = d.BtnTesteImpressao1->styleSheet().contains("#ff0000");
        caixa = dialogo->frameGeometry();
        for (const TJvNavPanelButton* botao :
             d.PgCntrlSenhas->ActivePage()->findChildren<TJvNavPanelButton*>())
            if (botao->isVisible())
                botoes.emplace_back(botao->Caption(), QRect(botao->mapToGlobal(QPoint(0, 0)), botao->size()));
        for (const QWidget* botao : {d.BtnTesteImpressao1, d.BtnTesteImpressao2})
            botoes.emplace_back(botao->objectName(), QRect(botao->mapToGlobal(QPoint(0, 0)), botao->size()));
        composta = j.grab().toImage();
        QPainter pintor(&composta);
        pintor.drawPixmap(dialogo->frameGeometry().topLeft() - j.geometry().topLeft(), dialogo->grab());
        pintor.end();
        dialogo->BtnOpcao3->click();
    };
    QTimer::singleShot(0, fotografa);
    q.janela = std::make_unique<TFrmPrincipal>();
    q.janela->setScreen(tela);
    q.janela->move(tela->geometry().topLeft());
    q.janela->show();
    q.janela->activateWindow();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !composta.isNull(); }, 10000));
    TFrmPrincipal& j = q.Janela();
    ASSERT_FALSE(composta.isNull());
    EXPECT_TRUE(botoesVisiveis);
    EXPECT_EQ(j.geometry(), tela->availableGeometry());
    EXPECT_EQ(composta.size(), j.size());
    EXPECT_TRUE(tela->geometry().contains(caixa));
    EXPECT_GE(botoes.size(), 4u);
    for (const auto& [nome, r] : botoes)
        EXPECT_FALSE(caixa.intersects(r)) << nome.toStdString();
    const QString pasta = qEnvironmentVariable("QIR_SCREENSHOT_DIR");
    if (!pasta.isEmpty())
        composta.save(QDir(pasta).filePath(QStringLiteral("quiosque-aviso-inicio-%1x%2.png")
                                               .arg(tela->size().width())
                                               .arg(tela->size().height())));
}

std::string NomeDaTela(const ::testing::TestParamInfo<int>& caso) {
    return caso.param == 0 ? "1920x1080" : "1280x800";
}

INSTANTIATE_TEST_SUITE_P(Telas, AvisoDeInicio, ::testing::Values(0, 1), NomeDaTela);

} // namespace

namespace {

// The customer's notices in large type over the pages, on a queue of the test's own: take your
// ticket, the ticket did not print, out of service. Each covers the page area and its text fits.
TEST(Telas, AvisosAoClienteEmLetraGrande) {
    if (!FilaImpressoraTeste::Disponivel())
        GTEST_SKIP() << "no CUPS scheduler (the test script starts one)";
    FilaImpressoraTeste fila;
    QuiosqueTeste q;
    q.Configura("N", 2);
    TFrmPrincipal& j = q.Inicia();
    const TFrmPrincipal::TDesenho& d = j.Desenho();
    TAvisoCliente& aviso = *d.PnlAvisoCliente;
    const auto tocaSenha = [&] {
        q.Toca(q.Botao(d.PnlGrupo_Tipo, "ATENDIMENTO GERAL"));
        q.Toca(q.Botao(d.PnlTipo_Atend, "CADASTRO"));
    };
    const struct {
        const char* arquivo;
        std::function<void()> provoca;
        QString inicio;
    } casos[] = {
        {"quiosque-retire-sua-senha", tocaSenha, "Retire sua senha\nCA-"},
        {"quiosque-senha-nao-impressa",
         [&] {
             fila.NegaAoUsuario();
             tocaSenha();
         },
         QString::fromUtf8("Sua senha não foi impressa.")},
        {"quiosque-fora-de-servico",
         [&] {
             fila.Pausa();
             ASSERT_TRUE(QTest::qWaitFor(
                 [&] { return aviso.ForaDeServico() && aviso.Texto().startsWith("Impressora"); }, 12000));
         },
         QString::fromUtf8("Impressora indisponível.\nProcure o atendimento.")},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.arquivo);
        c.provoca();
        ASSERT_TRUE(aviso.isVisible());
        EXPECT_TRUE(aviso.Texto().startsWith(c.inicio)) << aviso.Texto().toStdString();
        EXPECT_EQ(aviso.geometry(), d.PgCntrlSenhas->rect());
        auto* rotulo = aviso.findChild<QLabel*>();
        ASSERT_NE(rotulo, nullptr);
        EXPECT_GE(rotulo->font().pixelSize(), 48); // readable a step away from the screen
        EXPECT_LE(rotulo->heightForWidth(rotulo->width()), rotulo->height());
        const QString pasta = qEnvironmentVariable("QIR_SCREENSHOT_DIR");
        if (!pasta.isEmpty())
            j.grab().save(QDir(pasta).filePath(QStringLiteral("%1.png").arg(c.arquivo)));
    }
}

} // namespace
