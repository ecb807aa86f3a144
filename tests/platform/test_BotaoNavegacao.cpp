/*
 * Tests the colour-text conversions (StringToColor, ConverteCor, StringToTColor, ColorToQColor)
 * and the TJvNavPanelButton navigation button. For the button it covers properties, hot-track
 * font, hints, clicks and touches, pointer tracking, and what it paints in each state. Painting
 * checks grab the button into an image and look for pixels near an expected colour: at the top and
 * bottom for the gradient, anywhere for the caption. The fixture puts one 240 x 120 button in a
 * 400 x 300 window. Tests that need real input show the window first; the paint checks grab it
 * unshown.
 */
#include "platform/Excecoes.h"
#include "platform/gui/BotaoNavegacao.h"
#include "platform/gui/Componentes.h"
#include "platform/gui/Cores.h"

#include <QApplication>
#include <QEnterEvent>
#include <QHelpEvent>
#include <QImage>
#include <QPointingDevice>
#include <QSignalSpy>
#include <QTest>
#include <QToolTip>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace {

::testing::AssertionResult MesmaCor(const QColor& obtida, const QColor& esperada, int tolerancia = 0) {
    // Each channel may differ by up to tolerancia, but alpha must match exactly, so a transparent
    // pixel never matches an opaque colour.
    const bool perto = std::abs(obtida.red() - esperada.red()) <= tolerancia &&
                       std::abs(obtida.green() - esperada.green()) <= tolerancia &&
                       std::abs(obtida.blue() - esperada.blue()) <= tolerancia &&
                       obtida.alpha() == esperada.alpha();
    if (perto)
        return ::testing::AssertionSuccess();
    // On failure both colours are reported in #AARRGGBB form.
    return ::testing::AssertionFailure() << obtida.name(QColor::HexArgb).toStdString() << " instead of "
                                         << esperada.name(QColor::HexArgb).toStdString();
}

// ---------------------------------------------------------------------------------------------
// Colour texts

struct CasoCor {
    const char* texto;
    QColor esperada;
};

TEST(Cores, TextosAceitos) {
    // TColor numbers hold $00BBGGRR, so 13201219 = $C96F43 gives red 0x43, green 0x6F and blue
    // 0xC9. A high byte of $FF selects a system colour by index: $FF00000F is index 15, the button
    // face. A negative decimal is read as the same 32-bit value.
    const CasoCor casos[] = {
        {"clRed", QColor(255, 0, 0)},
        {"CLRED", QColor(255, 0, 0)},
        {"clwhite", QColor(255, 255, 255)},
        {"  clNavy\t", QColor(0, 0, 128)},
        {"clMoneyGreen", QColor(0xC0, 0xDC, 0xC0)},
        {"clSkyBlue", QColor(0xA6, 0xCA, 0xF0)},
        {"clCream", QColor(0xFF, 0xFB, 0xF0)},
        {"clLtGray", QColor(0xC0, 0xC0, 0xC0)},
        {"clDkGray", QColor(0x80, 0x80, 0x80)},
        {"clBtnFace", QColor(0xF0, 0xF0, 0xF0)},
        {"clWindowText", QColor(0, 0, 0)},
        {"clNone", QColor(Qt::transparent)},
        {"13201219", QColor(0x43, 0x6F, 0xC9)},
        {"$C96F43", QColor(0x43, 0x6F, 0xC9)},
        {"$00804000", QColor(0x00, 0x40, 0x80)},
        {"0x0000FF", QColor(255, 0, 0)},
        {" $FF ", QColor(255, 0, 0)},
        {"$ff", QColor(255, 0, 0)},
        {"+255", QColor(255, 0, 0)},
        {"0", QColor(0, 0, 0)},
        {"16777215", QColor(255, 255, 255)},
        {"$FF00000F", QColor(0xF0, 0xF0, 0xF0)}, // clBtnFace by number
        {"-16777201", QColor(0xF0, 0xF0, 0xF0)}, // the same, as a signed decimal
    };
    for (const CasoCor& caso : casos) {
        SCOPED_TRACE(caso.texto);
        EXPECT_TRUE(MesmaCor(StringToColor(caso.texto), caso.esperada));
        QColor cor;
        EXPECT_TRUE(ConverteCor(caso.texto, cor));
        EXPECT_TRUE(MesmaCor(cor, caso.esperada));
    }
    // StringToTColor keeps the BGR number, so clRed is 0x0000FF.
    EXPECT_EQ(StringToTColor(" clRed "), TColor(0x0000FF));
    EXPECT_EQ(StringToTColor("$00804000"), TColor(0x804000));
}

TEST(Cores, TextosRecusados) {
    struct Caso {
        const char* texto;
        const char* mensagem;
    };
    // Text that is not a number, or that does not fit 32 bits ($1FFFFFFFF) or a signed decimal
    // (2147483648), fails as an integer. A well-formed number that is neither RGB nor a known
    // system colour fails as a colour, with its own message.
    const Caso casos[] = {
        {"xyz", "'xyz' is not a valid integer value"},
        {"  xyz ", "'xyz' is not a valid integer value"},
        {"", "'' is not a valid integer value"},
        {"$", "'$' is not a valid integer value"},
        {"cl Red", "'cl Red' is not a valid integer value"},
        {"12ab", "'12ab' is not a valid integer value"},
        {"$1FFFFFFFF", "'$1FFFFFFFF' is not a valid integer value"},
        {"2147483648", "'2147483648' is not a valid integer value"},
        {"$C9 6F43", "'$C9 6F43' is not a valid integer value"},
        {"-1", "'-1' is not a valid color value"},
        {"-255", "'-255' is not a valid color value"},
        {"16777216", "'16777216' is not a valid color value"},
        {"$FF000019", "'$FF000019' is not a valid color value"}, // no system colour has index 25
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.texto);
        try {
            StringToColor(caso.texto);
            ADD_FAILURE() << "accepted";
        } catch (const EConvertError& erro) {
            EXPECT_EQ(erro.Message(), QString::fromUtf8(caso.mensagem));
        }
        // The preset 1, 2, 3 shows that ConverteCor leaves its output untouched when it refuses
        // the text.
        QColor cor(1, 2, 3);
        EXPECT_FALSE(ConverteCor(caso.texto, cor));
        EXPECT_EQ(cor, QColor(1, 2, 3));
    }
    EXPECT_THROW(ColorToQColor(TColor(-1)), EConvertError);
}

// ---------------------------------------------------------------------------------------------
// The button

// Pixels of the image within a tolerance of a colour: how many, and the box around them.
struct Mancha {
    int pixels = 0;
    QRect caixa;
};

// Scans every pixel, so the box bounds all matches, including stray antialiased ones.
Mancha ProcuraCor(const QImage& imagem, const QColor& cor, int tolerancia = 12) {
    Mancha mancha;
    for (int y = 0; y < imagem.height(); ++y)
        for (int x = 0; x < imagem.width(); ++x)
            if (MesmaCor(imagem.pixelColor(x, y), cor, tolerancia)) {
                ++mancha.pixels;
                // Union with an empty QRect yields the other rectangle, so the first match starts
                // the box.
                mancha.caixa |= QRect(x, y, 1, 1);
            }
    return mancha;
}

class BotaoNavegacao : public ::testing::Test {
protected:
    // The button is owned by janela through its parent, so it is deleted along with the fixture.
    void SetUp() override {
        janela.resize(400, 300);
        botao = new TJvNavPanelButton(&janela);
        botao->setGeometry(40, 40, 240, 120);
    }

    void Mostra() {
        janela.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&janela));
    }

    void Entra() {
        // Gives local, window and global positions. Sending the event directly marks the button
        // hot without moving a real pointer.
        QEnterEvent entrada(QPointF(10, 10), QPointF(50, 50), QPointF(50, 50));
        QCoreApplication::sendEvent(botao, &entrada);
    }

    void Sai() {
        QEvent saida(QEvent::Leave);
        QCoreApplication::sendEvent(botao, &saida);
    }

    QImage Imagem() const { return botao->grab().toImage(); }
    // Samples the middle column 8 pixels from the top and 12 from the bottom, away from the
    // centred caption, to read the two ends of the gradient.
    QColor Topo(const QImage& imagem) const { return imagem.pixelColor(imagem.width() / 2, 8); }
    QColor Base(const QImage& imagem) const {
        return imagem.pixelColor(imagem.width() / 2, imagem.height() - 12);
    }

    QWidget janela;
    TJvNavPanelButton* botao = nullptr;
};

TEST_F(BotaoNavegacao, GuardaAsPropriedades) {
    botao->SetCaption("CAIXA");
    botao->SetHint("CX");
    botao->SetHelpContext(1);
    DefineTag(botao, 42);
    botao->SetButtonColorFrom(TColor(13201219));
    botao->SetButtonColorTo(StringToColor("$903B09"));
    botao->SetHotColorFrom(Qt::red);
    botao->SetFontColor(TColor(0x00FFFF));
    botao->SetHotTrackFontColor(QColor(1, 2, 3));

    EXPECT_EQ(botao->text(), "CAIXA");
    EXPECT_EQ(botao->Caption(), "CAIXA");
    EXPECT_EQ(botao->Hint(), "CX");
    EXPECT_EQ(botao->HelpContext(), 1);
    EXPECT_EQ(Tag(botao), 42);
    EXPECT_EQ(botao->ButtonColorFrom(), QColor(0x43, 0x6F, 0xC9));
    EXPECT_EQ(botao->ButtonColorTo(), QColor(0x09, 0x3B, 0x90));
    EXPECT_EQ(botao->HotColorFrom(), QColor(255, 0, 0));
    EXPECT_EQ(botao->FontColor(), QColor(255, 255, 0));
    EXPECT_EQ(botao->HotTrackFontColor(), QColor(1, 2, 3));
    EXPECT_EQ(botao->Alignment(), Qt::AlignCenter);
    EXPECT_EQ(botao->focusPolicy(), Qt::NoFocus);
    // Selected colours never set keep a visible default of their own.
    EXPECT_TRUE(botao->SelectedColorFrom().isValid());
    // The two defaults differ, so a pressed button still paints a gradient rather than a flat
    // colour.
    EXPECT_NE(botao->SelectedColorFrom(), botao->SelectedColorTo());
}

TEST_F(BotaoNavegacao, FonteHotTrackSegueAFonteAteSerDefinida) {
    botao->setFont(QFont("Verdana", 22, QFont::Bold));
    EXPECT_EQ(botao->HotTrackFont().pointSize(), 22);
    EXPECT_TRUE(botao->HotTrackFont().bold());

    // Until SetHotTrackFont is called the hot-track font follows every setFont; afterwards, later
    // setFont calls leave it alone.
    QFont propria("Arial", 12);
    botao->SetHotTrackFont(propria);
    botao->setFont(QFont("Verdana", 30, QFont::Bold));
    EXPECT_EQ(botao->HotTrackFont().pointSize(), 12);
    EXPECT_FALSE(botao->HotTrackFont().bold());
}

TEST_F(BotaoNavegacao, HintNaoViraDica) {
    Mostra();
    botao->SetHint("AB");
    // The hint is kept as a property but never copied to toolTip, and a tooltip request shows
    // nothing.
    EXPECT_TRUE(botao->toolTip().isEmpty());
    QHelpEvent pedido(QEvent::ToolTip, QPoint(20, 20), botao->mapToGlobal(QPoint(20, 20)));
    QCoreApplication::sendEvent(botao, &pedido);
    EXPECT_FALSE(QToolTip::isVisible());
    EXPECT_TRUE(QToolTip::text().isEmpty());
}

TEST_F(BotaoNavegacao, CliqueEToqueEmitemClicked) {
    Mostra();
    QSignalSpy cliques(botao, &QAbstractButton::clicked);
    QTest::mouseClick(botao, Qt::LeftButton, {}, QPoint(50, 50));
    EXPECT_EQ(cliques.count(), 1);

    // A finger: the touch reaches the button as a synthesised mouse press and release.
    const std::unique_ptr<QPointingDevice> tela(QTest::createTouchDevice()); // ours to delete
    // Touch points are given in window coordinates, so the point inside the button is mapped to
    // janela.
    const QPoint ponto = botao->mapTo(&janela, QPoint(60, 60));
    QTest::touchEvent(&janela, tela.get()).press(0, ponto, &janela);
    QTest::touchEvent(&janela, tela.get()).release(0, ponto, &janela);
    EXPECT_EQ(cliques.count(), 2);

    botao->setEnabled(false);
    QTest::mouseClick(botao, Qt::LeftButton, {}, QPoint(50, 50));
    EXPECT_EQ(cliques.count(), 2);
}

TEST_F(BotaoNavegacao, EstadoHotSegueOPonteiro) {
    Mostra();
    Entra();
    EXPECT_TRUE(botao->IsHot());
    Sai();
    EXPECT_FALSE(botao->IsHot());
    // A page change hides the button under the finger: back on screen it is no longer lit.
    Entra();
    botao->hide();
    EXPECT_FALSE(botao->IsHot());
    botao->show();
    // A disabled button ignores enter events and cannot become hot.
    botao->setEnabled(false);
    Entra();
    EXPECT_FALSE(botao->IsHot());
}

// Each state paints its own gradient (top = From, bottom = To) and its own text colour.
TEST_F(BotaoNavegacao, CoresPintadasEmCadaEstado) {
    const QColor normalDe(200, 40, 40), normalAte(40, 40, 200);
    const QColor hotDe(40, 200, 40), hotAte(200, 200, 40);
    const QColor selDe(40, 200, 200), selAte(200, 40, 200);
    const QColor textoNormal(255, 255, 255), textoHot(0, 0, 0);
    botao->SetButtonColorFrom(normalDe);
    botao->SetButtonColorTo(normalAte);
    botao->SetHotColorFrom(hotDe);
    botao->SetHotColorTo(hotAte);
    botao->SetSelectedColorFrom(selDe);
    botao->SetSelectedColorTo(selAte);
    botao->SetFontColor(textoNormal);
    botao->SetHotTrackFontColor(textoHot);
    botao->setFont(QFont("DejaVu Sans", 18, QFont::Bold));
    botao->SetCaption("MM");

    struct Caso {
        const char* estado;
        std::function<void()> prepara;
        QColor de, ate, texto, outroTexto;
    };
    // Pressed wins over hot for the gradient, but the text colour follows the pointer: hot and
    // pressed paints the selected gradient with the hot text.
    const Caso casos[] = {
        {"normal", [] {}, normalDe, normalAte, textoNormal, textoHot},
        {"hot", [this] { Entra(); }, hotDe, hotAte, textoHot, textoNormal},
        {"pressed", [this] { botao->setDown(true); }, selDe, selAte, textoNormal, textoHot},
        {"hot and pressed",
         [this] {
             Entra();
             botao->setDown(true);
         },
         selDe, selAte, textoHot, textoNormal},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.estado);
        // Resets to the normal state first, since the previous case's Entra and setDown would
        // otherwise carry over.
        Sai();
        botao->setDown(false);
        caso.prepara();
        const QImage imagem = Imagem();
        EXPECT_TRUE(MesmaCor(Topo(imagem), caso.de, 16));
        EXPECT_TRUE(MesmaCor(Base(imagem), caso.ate, 16));
        // Tolerance 4 keeps mixed edge pixels out. More than 40 solid pixels shows the caption
        // used this colour, and none of the other text colour shows the two were not mixed.
        EXPECT_GT(ProcuraCor(imagem, caso.texto, 4).pixels, 40);
        EXPECT_EQ(ProcuraCor(imagem, caso.outroTexto, 4).pixels, 0);
    }
}

TEST_F(BotaoNavegacao, DesabilitadoFicaCinza) {
    botao->SetButtonColorFrom(QColor(200, 40, 40));
    botao->SetButtonColorTo(QColor(40, 40, 200));
    botao->setEnabled(false);
    const QImage imagem = Imagem();
    for (const QColor& cor : {Topo(imagem), Base(imagem)}) {
        // The set colours are ignored when disabled: both gradient ends come out nearly
        // unsaturated and with lightness above 100.
        EXPECT_LT(cor.hsvSaturation(), 10) << cor.name().toStdString();
        EXPECT_GT(cor.lightness(), 100) << cor.name().toStdString();
    }
}

TEST_F(BotaoNavegacao, FonteHotTrackUsadaSobOPonteiro) {
    // Every background colour and both text colours are equal, so only the font change can make
    // the yellow caption box grow.
    botao->SetButtonColorFrom(QColor(60, 60, 60));
    botao->SetButtonColorTo(QColor(60, 60, 60));
    botao->SetHotColorFrom(QColor(60, 60, 60));
    botao->SetHotColorTo(QColor(60, 60, 60));
    botao->SetFontColor(Qt::yellow);
    botao->SetHotTrackFontColor(Qt::yellow);
    botao->setFont(QFont("DejaVu Sans", 12, QFont::Bold));
    botao->SetHotTrackFont(QFont("DejaVu Sans", 24, QFont::Bold));
    botao->SetCaption("MMM");

    const QRect normal = ProcuraCor(Imagem(), Qt::yellow, 40).caixa;
    Entra();
    const QRect hot = ProcuraCor(Imagem(), Qt::yellow, 40).caixa;
    // 24 points against 12 should roughly double the box; more than 1.5 times leaves room for
    // glyph rounding.
    EXPECT_GT(hot.width(), normal.width() * 3 / 2);
    EXPECT_GT(hot.height(), normal.height() * 3 / 2);
}

// A caption too wide for one line wraps at its spaces and stays centred both ways.
TEST_F(BotaoNavegacao, TextoCentradoEQuebrado) {
    botao->setGeometry(0, 0, 312, 100);
    botao->SetButtonColorFrom(QColor(60, 60, 60));
    botao->SetButtonColorTo(QColor(60, 60, 60));
    botao->SetFontColor(Qt::yellow);
    botao->setFont(QFont("DejaVu Sans", 20, QFont::Bold));

    botao->SetCaption("NORMAL");
    const QRect umaLinha = ProcuraCor(Imagem(), Qt::yellow, 40).caixa;
    botao->SetCaption("ATENDIMENTO   NORMAL");
    const QRect duasLinhas = ProcuraCor(Imagem(), Qt::yellow, 40).caixa;

    ASSERT_FALSE(umaLinha.isEmpty());
    // Two lines plus the gap between them make the box more than twice the height of one line, and
    // the width staying within 312 shows the caption wrapped.
    EXPECT_GT(duasLinhas.height(), umaLinha.height() * 2);
    EXPECT_LE(duasLinhas.width(), 312);
    for (const QRect& texto : {umaLinha, duasLinhas}) {
        // Both boxes centre on the button within a few pixels: 156 across and 50 down.
        EXPECT_NEAR(texto.center().x(), 312 / 2, 4);
        EXPECT_NEAR(texto.center().y(), 100 / 2, 6);
    }
}

} // namespace
