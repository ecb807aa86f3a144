/*
 * Tests the message dialog TFrmMensagem and its entry point ExibeMensagem. They cover the decoding
 * of the type number into an icon and a button set, the placement away from a given area, and the
 * buttons, captions, default and return codes. They also cover the timeout, the confirmation box,
 * keyboard and close handling, height sizing, help, copy and the file link. Exibe is the harness:
 * it queues the test's action to run inside the modal loop and arms a watchdog. Shell opens and
 * standard message boxes are intercepted, so no real browser or second dialog appears.
 */
#include "platform/Configuracoes.h"
#include "platform/Excecoes.h"
#include "platform/gui/Componentes.h"
#include "platform/gui/RegistroFormularios.h"
#include "platform/gui/Shell.h"
#include "services/ufrmMensagem.h"
#include "services/untLib_Mensagem.h"
#include "support/CapturaMensagens.h"
#include "support/Suporte.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>
#include <functional>
#include <gtest/gtest.h>

namespace {

using Acao = std::function<void(TFrmMensagem&)>;

// Returns null when no modal widget is active or when the active one is of another class.
TFrmMensagem* DialogoAberto() {
    return qobject_cast<TFrmMensagem*>(QApplication::activeModalWidget());
}

// Runs ExibeMensagem; once the dialog is up, `acao` drives it. A dialog still open after a few
// seconds fails the test and is closed, so a broken close never hangs the suite.
int Exibe(const ParametrosMensagem& p, const Acao& acao = {}) {
    // A zero-delay timer fires only once ExibeMensagem's modal loop processes events, so the
    // dialog is already shown. Capturing acao by reference holds because Exibe blocks until the
    // dialog returns. A failed ASSERT only leaves this lambda.
    QTimer::singleShot(0, [&acao] {
        TFrmMensagem* dialogo = DialogoAberto();
        ASSERT_NE(dialogo, nullptr);
        ASSERT_TRUE(dialogo->isVisible());
        if (acao)
            acao(*dialogo);
    });
    // A stack object that stops with Exibe's return, so a watchdog never fires into a later test.
    QTimer vigia;
    vigia.setSingleShot(true);
    QObject::connect(&vigia, &QTimer::timeout, [] {
        if (TFrmMensagem* dialogo = DialogoAberto()) {
            ADD_FAILURE() << "the dialog did not close";
            // Closing with 0 ends the modal loop, and the test then sees 0 as the answer.
            dialogo->done(0);
        }
    });
    vigia.start(5000);
    return ExibeMensagem(p.numero, p.texto, p.tipo, p.textoConfirmacao, p.caminhoArquivo, p.tempoEsperaMs,
                         p.legendas, p.botaoPadrao);
}

QPushButton* Botao(const TFrmMensagem& d, int posicao) {
    // Positions 1 to 3 map to BtnOpcao1 to BtnOpcao3 from left to right. Any other position throws
    // out_of_range.
    return std::array{d.BtnOpcao1, d.BtnOpcao2, d.BtnOpcao3}.at(posicao - 1);
}

void Clica(QWidget* componente) {
    // A check box reacts on its box and caption only, not on the rest of its width.
    const QPoint ponto = qobject_cast<QCheckBox*>(componente) != nullptr ? QPoint(6, componente->height() / 2)
                                                                         : componente->rect().center();
    QTest::mouseClick(componente, Qt::LeftButton, {}, ponto);
}

void Tecla(TFrmMensagem& d, Qt::Key tecla) {
    // Falls back to the dialog itself when no child holds focus.
    QWidget* foco = d.focusWidget() != nullptr ? d.focusWidget() : &d;
    QTest::keyClick(foco, tecla);
}

QString Linhas(int quantidade) {
    QStringList linhas;
    for (int i = 1; i <= quantidade; ++i)
        linhas << QStringLiteral("Linha %1").arg(i);
    // Lines are joined with CRLF, as the messages in these tests are written.
    return linhas.join(QStringLiteral("\r\n"));
}

QImage Imagem(const QLabel* rotulo) {
    return rotulo->pixmap().toImage();
}

// The expected values follow one pattern: the low values 0 to 5 pick the button set, and 16, 32,
// 48 or 64 pick the icon index 0, 1, 2 or 3. 0 also maps to icon 0. For example, 52 = 48 + 4 gives
// icon 2 with Yes/No. Unknown sets such as 2, 7 and 15, and -1, fall back to OK.
TEST(DecodificaTipo, IconeEConjuntoDeBotoes) {
    using C = ConjuntoBotoes;
    struct Caso {
        int tipo;
        int imagem;
        ConjuntoBotoes conjunto;
    } casos[] = {
        {0, 0, C::Ok},
        {1, 0, C::OkCancelar},
        {3, 0, C::SimNaoCancelar},
        {4, 0, C::SimNao},
        {5, 0, C::RepetirCancelar},
        {16, 0, C::Ok},
        {20, 0, C::SimNao},
        {21, 0, C::RepetirCancelar},
        {32, 1, C::Ok},
        {33, 1, C::OkCancelar},
        {35, 1, C::SimNaoCancelar},
        {36, 1, C::SimNao},
        {48, 2, C::Ok},
        {52, 2, C::SimNao},
        {64, 3, C::Ok},
        {65, 3, C::OkCancelar},
        {68, 3, C::SimNao},
        {69, 3, C::RepetirCancelar},
        // Sets without buttons of ours get OK so that the dialog can close.
        {2, 0, C::Ok},
        {7, 0, C::Ok},
        {15, 0, C::Ok},
        {18, 0, C::Ok},
        {34, 1, C::Ok},
        {79, 3, C::Ok},
        {-1, 0, C::Ok},
    };
    for (const Caso& c : casos) {
        const TipoDecodificado d = DecodificaTipo(c.tipo);
        EXPECT_EQ(d.indiceImagem, c.imagem) << "tipo " << c.tipo;
        EXPECT_EQ(d.conjunto, c.conjunto) << "tipo " << c.tipo;
    }
}

// A box that must leave an area visible (a kiosk's buttons): on a 1280 x 800 screen, a 504 x 156
// box centred at (640, 400).
TEST(ForaDe, DeixaAAreaVisivelDentroDaTela) {
    const QRect tela(0, 0, 1280, 800);
    QRect caixa(0, 0, 504, 156);
    caixa.moveCenter(tela.center());
    const struct {
        const char* caso;
        QRect evitar;
        QRect esperada;
    } casos[] = {
        {"nothing to leave visible", QRect(), caixa},
        {"area elsewhere", QRect(10, 10, 100, 50), caixa},
        // The strip below (800 - 520 = 280) is roomier than the one above (160).
        {"buttons in the middle", QRect(300, 160, 680, 360), QRect(388, 582, 504, 156)},
        {"buttons low", QRect(300, 450, 680, 300), QRect(388, 147, 504, 156)},
        // Side strips are roomier than the top and bottom ones, and hold the box.
        {"buttons in a narrow column", QRect(560, 40, 160, 720), QRect(28, 322, 504, 156)},
        // No strip holds it: against the outer edge of the roomiest (the bottom one, 100 high).
        {"buttons fill the screen", QRect(40, 60, 1200, 640), QRect(388, 644, 504, 156)},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        // Worked through: the box starts at (388, 322). For the narrow column (x 560 to 719), the
        // left and right strips are 560 wide and the box is centred in the left one: 280 - 252 =
        // 28. When the buttons fill the screen, rows 60 to 699 are taken. The bottom strip of 100
        // is roomiest but smaller than 156, so the box sits flush at 800 - 156 = 644.
        const QRect posta = ForaDe(caixa, c.evitar, tela);
        EXPECT_EQ(posta, c.esperada) << posta.x() << "," << posta.y();
        EXPECT_TRUE(tela.contains(posta));
    }
}

// Four distinct 32 x 32 pictures are expected. Both 48 and 64 show picture 3, although
// DecodificaTipo gives index 2 for 48.
TEST(TFrmMensagem, ImagemDoIcone) {
    TFrmMensagem d;
    ASSERT_EQ(d.ImgLstMensagem.size(), 4);
    for (const QPixmap& imagem : d.ImgLstMensagem)
        EXPECT_EQ(imagem.size(), QSize(32, 32));
    EXPECT_NE(d.ImgLstMensagem[0].toImage(), d.ImgLstMensagem[1].toImage());
    EXPECT_NE(d.ImgLstMensagem[1].toImage(), d.ImgLstMensagem[3].toImage());
    EXPECT_NE(d.ImgLstMensagem[0].toImage(), d.ImgLstMensagem[3].toImage());

    const struct {
        int tipo;
        int imagem;
    } casos[] = {{0, 0}, {16, 0}, {32, 1}, {48, 3}, {64, 3}, {68, 3}};
    for (const auto& c : casos) {
        d.Configura({.tipo = c.tipo});
        EXPECT_EQ(Imagem(d.ImgMensagem), d.ImgLstMensagem[c.imagem].toImage()) << "tipo " << c.tipo;
    }
}

struct CasoBotoes {
    int tipo;
    QStringList legendas;
    // 0 leaves the choice to the dialog; 256 and 512 ask for a later button.
    int botaoPadrao;
    std::array<QString, 3> textos; // empty: hidden
    std::array<int, 3> codigos;
    int padrao; // position of the default button, 0: none
};

// Visible buttons fill from the right, so OK alone sits in position 3. Return codes are 1 for OK,
// 2 for Cancel, 4 for Retry, 6 for Yes and 7 for No. Two captions rename the buttons of a
// two-button set and keep their codes. A single caption, or captions on a three-button set, are
// ignored. For type 35 the defaults 0, 256 and 512 select positions 1, 2 and 3.
TEST(ExibeMensagem, BotoesLegendasPadraoECodigos) {
    const QString ok = "&Ok", cancelar = "&Cancelar", sim = "&Sim", nao = QString::fromUtf8("&Não");
    const CasoBotoes casos[] = {
        {0, {}, 0, {"", "", ok}, {0, 0, 1}, 3},
        {64, {}, 256, {"", "", ok}, {0, 0, 1}, 3},
        {33, {}, 0, {"", ok, cancelar}, {0, 1, 2}, 2},
        {1, {"Gravar", "Descartar"}, 256, {"", "&Gravar", "&Descartar"}, {0, 1, 2}, 3},
        {1, {QString::fromUtf8("Só uma")}, 0, {"", ok, cancelar}, {0, 1, 2}, 2},
        {35, {}, 0, {sim, nao, cancelar}, {6, 7, 2}, 1},
        {35, {}, 256, {sim, nao, cancelar}, {6, 7, 2}, 2},
        {35, {}, 512, {sim, nao, cancelar}, {6, 7, 2}, 3},
        {3, {"A", "B"}, 1, {sim, nao, cancelar}, {6, 7, 2}, 0},
        {36, {"Imprimir", "Voltar"}, 0, {"", "&Imprimir", "&Voltar"}, {0, 6, 7}, 2},
        {4, {}, 512, {"", sim, nao}, {0, 6, 7}, 3},
        {21, {}, 0, {"", "&Repetir", cancelar}, {0, 4, 2}, 2},
        {5, {"A", "B"}, 256, {"", "&Repetir", cancelar}, {0, 4, 2}, 3},
        {2, {}, 0, {"", "", ok}, {0, 0, 1}, 3},
        {71, {}, 0, {"", "", ok}, {0, 0, 1}, 3},
    };
    for (const CasoBotoes& c : casos) {
        // Each visible button is clicked in its own run of the dialog, and the result must be that
        // button's code.
        for (int clicado = 1; clicado <= 3; ++clicado) {
            if (c.textos[clicado - 1].isEmpty())
                continue;
            SCOPED_TRACE(testing::Message()
                         << "tipo " << c.tipo << " botaoPadrao " << c.botaoPadrao << " botao " << clicado);
            const int resultado = Exibe(
                {.texto = "Pergunta", .tipo = c.tipo, .legendas = c.legendas, .botaoPadrao = c.botaoPadrao},
                [&](TFrmMensagem& d) {
                    for (int pos = 1; pos <= 3; ++pos) {
                        QPushButton* b = Botao(d, pos);
                        const QString& texto = c.textos[pos - 1];
                        EXPECT_EQ(b->isVisible(), !texto.isEmpty()) << pos;
                        if (!texto.isEmpty()) {
                            EXPECT_EQ(b->text(), texto) << pos;
                            EXPECT_EQ(Tag(b), c.codigos[pos - 1]) << pos;
                        }
                        // Without a default Qt makes the focused button one.
                        if (c.padrao != 0) {
                            EXPECT_EQ(b->isDefault(), pos == c.padrao) << pos;
                        }
                    }
                    if (c.padrao != 0) {
                        // The default button also starts with the keyboard focus.
                        EXPECT_EQ(d.focusWidget(), Botao(d, c.padrao));
                    }
                    Clica(Botao(d, clicado));
                });
            EXPECT_EQ(resultado, c.codigos[clicado - 1]);
        }
    }
}

TEST(ExibeMensagem, TempoDeEsperaSoFechaOConjuntoOk) {
    QElapsedTimer relogio;
    relogio.start();
    // Only the OK set closes by itself, answering 1. The lower bound of 150 ms leaves room for
    // timer slack on the 200 ms timer.
    EXPECT_EQ(Exibe({.texto = "Aviso", .tipo = 64, .tempoEsperaMs = 200}), 1);
    EXPECT_GE(relogio.elapsed(), 150);

    // The timer goes through BtnOpcao3, so a ticked box still answers 10.
    EXPECT_EQ(Exibe({.texto = "Aviso", .tipo = 48, .textoConfirmacao = "Li", .tempoEsperaMs = 200},
                    [](TFrmMensagem& d) { Clica(d.ChkBxConfirmacao); }),
              10);

    // Position 3 answers Cancel (2) for 33, 35 and 21, and No (7) for 36.
    const struct {
        int tipo;
        int resposta;
    } casos[] = {{33, 2}, {36, 7}, {35, 2}, {21, 2}};
    for (const auto& c : casos) {
        EXPECT_EQ(Exibe({.texto = "Pergunta", .tipo = c.tipo, .tempoEsperaMs = 200},
                        [](TFrmMensagem& d) {
                            QTest::qWait(600);
                            EXPECT_TRUE(d.isVisible());
                            // For these sets the wait timer is not running, so the dialog stays
                            // open after 600 ms.
                            EXPECT_FALSE(d.TmrTempoEspera->isActive());
                            Clica(d.BtnOpcao3);
                        }),
                  c.resposta)
            << "tipo " << c.tipo;
    }
}

// With a confirmation text, the buttons coded 1, 4 and 6 (OK, Retry, Yes) stay disabled until the
// box is ticked. Once it is ticked, every button answers 10, including Cancel and No. The file
// path is also given, but the link stays hidden when a confirmation box is shown.
TEST(ExibeMensagem, CaixaDeConfirmacaoLiberaOsBotoesEResponde10) {
    for (int tipo : {64, 33, 35, 36, 21}) {
        SCOPED_TRACE(testing::Message() << "tipo " << tipo);
        const int resultado = Exibe(
            {.texto = "Excluir?", .tipo = tipo, .textoConfirmacao = "Confirmo", .caminhoArquivo = "/tmp/x"},
            [](TFrmMensagem& d) {
                EXPECT_TRUE(d.PnlMensagemChkBx->isVisible());
                EXPECT_TRUE(d.ChkBxConfirmacao->isVisible());
                EXPECT_EQ(d.ChkBxConfirmacao->text(), "Confirmo");
                EXPECT_FALSE(d.LblAbrirLocalArquivo->isVisible());
                const auto confere = [&d](bool marcada) {
                    for (QPushButton* b : {d.BtnOpcao1, d.BtnOpcao2, d.BtnOpcao3}) {
                        if (b->isVisible()) {
                            const bool exige = Tag(b) == 1 || Tag(b) == 4 || Tag(b) == 6;
                            EXPECT_EQ(b->isEnabled(), marcada || !exige) << b->text().toStdString();
                        }
                    }
                };
                confere(false);
                // Clicking a disabled button must not close the dialog or record an answer.
                for (QPushButton* b : {d.BtnOpcao1, d.BtnOpcao2, d.BtnOpcao3}) {
                    if (b->isVisible() && !b->isEnabled())
                        Clica(b);
                }
                EXPECT_TRUE(d.isVisible());
                // Ticking, unticking and ticking again checks that the buttons follow the box both
                // ways.
                Clica(d.ChkBxConfirmacao);
                confere(true);
                Clica(d.ChkBxConfirmacao);
                confere(false);
                Clica(d.ChkBxConfirmacao);
                Clica(d.BtnOpcao3);
            });
        EXPECT_EQ(resultado, 10);
    }
}

// enterNo builds an action that focuses the chosen widget, keeping the initial focus when it gets
// null, and then presses the key. In the OK set, Enter closes with 1 even from the read-only text.
// Return and Enter are both tried.
TEST(ExibeMensagem, EnterSoAgeSozinhoNoConjuntoOk) {
    const auto enterNo = [](QWidget* (*alvo)(TFrmMensagem&), Qt::Key tecla) {
        return [alvo, tecla](TFrmMensagem& d) {
            if (QWidget* w = alvo(d))
                w->setFocus();
            Tecla(d, tecla);
        };
    };
    const auto memo = [](TFrmMensagem& d) -> QWidget* { return d.MmMensagem; };
    const auto padrao = [](TFrmMensagem&) -> QWidget* { return nullptr; };

    EXPECT_EQ(Exibe({.texto = "Aviso", .tipo = 64}, enterNo(memo, Qt::Key_Return)), 1);
    EXPECT_EQ(Exibe({.texto = "Aviso", .tipo = 0}, enterNo(memo, Qt::Key_Enter)), 1);
    // Yes/No: Enter works through the focused button only.
    EXPECT_EQ(Exibe({.texto = "Sair?", .tipo = 36}, enterNo(padrao, Qt::Key_Return)), 6);
    // Default 256 puts focus on No, so Return answers 7.
    EXPECT_EQ(Exibe({.texto = "Sair?", .tipo = 36, .botaoPadrao = 256}, enterNo(padrao, Qt::Key_Return)), 7);
    // From the read-only text, Enter answers nothing: the dialog waits for a button.
    for (const int tipo : {36, 35, 33}) {
        for (const Qt::Key tecla : {Qt::Key_Return, Qt::Key_Enter}) {
            // Position 3 is No (7) for 36 and Cancel (2) for 35 and 33.
            EXPECT_EQ(Exibe({.texto = "Sair?", .tipo = tipo},
                            [&](TFrmMensagem& d) {
                                d.MmMensagem->setFocus();
                                Tecla(d, tecla);
                                EXPECT_TRUE(d.isVisible()) << tipo;
                                Clica(d.BtnOpcao3);
                            }),
                      tipo == 36 ? 7 : 2)
                << tipo;
        }
    }

    // An OK still waiting for the confirmation box ignores Enter.
    EXPECT_EQ(Exibe({.texto = "Aviso", .tipo = 64, .textoConfirmacao = "Li"},
                    [](TFrmMensagem& d) {
                        d.MmMensagem->setFocus();
                        Tecla(d, Qt::Key_Return);
                        EXPECT_TRUE(d.isVisible());
                        Clica(d.ChkBxConfirmacao);
                        d.MmMensagem->setFocus();
                        Tecla(d, Qt::Key_Return);
                    }),
              10);
}

// Reject, close(), a system close event and Escape (sent to the focused widget and to the dialog)
// all leave the dialog open. Only a button closes it.
TEST(ExibeMensagem, SoFechaPorUmBotao) {
    for (int tipo : {64, 36}) {
        const int resultado = Exibe({.texto = "Aviso", .tipo = tipo}, [](TFrmMensagem& d) {
            d.reject();
            EXPECT_FALSE(d.close());
            QCloseEvent sistema;
            QApplication::sendEvent(&d, &sistema);
            EXPECT_FALSE(sistema.isAccepted());
            Tecla(d, Qt::Key_Escape);
            QTest::keyClick(&d, Qt::Key_Escape);
            QApplication::processEvents();
            EXPECT_TRUE(d.isVisible());
            // -1 means no button has answered yet.
            EXPECT_EQ(d.Resposta, -1);
            Clica(d.BtnOpcao3);
        });
        EXPECT_EQ(resultado, tipo == 64 ? 1 : 7);
    }
}

// The expected heights fit one rule: 16 px per line beyond five, minus 22 when the check-box strip
// is hidden. For 8 lines, that is 3 × 16 - 22 = 26 without the strip and 48 with it. Five lines
// without the strip give semFaixa, and one line with the strip keeps AlturaCliente.
TEST(ExibeMensagem, AlturaAcompanhaAsLinhasEAFaixa) {
    const int semFaixa = TFrmMensagem::AlturaCliente - TFrmMensagem::AlturaFaixa;
    const struct {
        QString texto;
        QString confirmacao;
        QString caminho;
        int altura;
    } casos[] = {
        {Linhas(8), "", "", TFrmMensagem::AlturaCliente + 26},
        {Linhas(8), "Confirmo", "", TFrmMensagem::AlturaCliente + 48},
        {Linhas(6), "", "/tmp/arquivo.txt", TFrmMensagem::AlturaCliente + 16},
        {Linhas(5), "", "", semFaixa},
        {"Uma linha", "Confirmo", "", TFrmMensagem::AlturaCliente},
    };
    for (const auto& c : casos) {
        Exibe({.texto = c.texto, .tipo = 64, .textoConfirmacao = c.confirmacao, .caminhoArquivo = c.caminho},
              [&c](TFrmMensagem& d) {
                  EXPECT_EQ(d.height(), c.altura) << c.texto.toStdString();
                  EXPECT_EQ(d.width(), TFrmMensagem::LarguraCliente);
                  EXPECT_EQ(d.PnlBotoes->geometry().bottom(), d.height() - 1);
                  // The text panel has a base of 84 px plus the growth. A hidden strip adds its 22
                  // back, so 8 lines give 132 either way.
                  EXPECT_EQ(d.Panel1->height(),
                            84 + std::max(0, c.altura - TFrmMensagem::AlturaCliente +
                                                 (d.PnlMensagemChkBx->isVisible() ? 0 : 22)));
                  if (d.PnlMensagemChkBx->isVisible()) {
                      EXPECT_LT(d.Panel1->geometry().bottom(), d.PnlMensagemChkBx->y());
                  }
                  // Everything fits: nothing to scroll.
                  EXPECT_EQ(d.MmMensagem->verticalScrollBar()->maximum(), 0) << c.texto.toStdString();
                  // Ticking first enables OK when a confirmation box is present. The answer is not
                  // checked here.
                  d.ChkBxConfirmacao->setChecked(true);
                  Clica(d.BtnOpcao3);
              });
    }
}

// 120 repetitions of the word wrap into more than five displayed lines, and LinhasExibidas counts
// the wrapped lines for the height rule.
TEST(ExibeMensagem, LinhasQuebradasTambemContam) {
    const QString longo = QString("palavra ").repeated(120);
    Exibe({.texto = longo, .tipo = 16}, [](TFrmMensagem& d) {
        const int linhas = d.LinhasExibidas();
        EXPECT_GT(linhas, 5);
        // No strip is shown here, hence the trailing -22.
        EXPECT_EQ(d.height(), TFrmMensagem::AlturaCliente + (linhas - 5) * 16 - 22);
        EXPECT_EQ(d.MmMensagem->verticalScrollBar()->maximum(), 0);
        Clica(d.BtnOpcao3);
    });
}

// 200 lines would exceed the screen. The height is capped to the available geometry, and the text
// scrolls instead.
TEST(ExibeMensagem, TextoEnormeNaoPassaDaTela) {
    Exibe({.texto = Linhas(200), .tipo = 16}, [](TFrmMensagem& d) {
        const QRect tela = d.screen()->availableGeometry();
        EXPECT_LE(d.height(), tela.height());
        EXPECT_TRUE(tela.contains(d.geometry()));
        EXPECT_GT(d.MmMensagem->verticalScrollBar()->maximum(), 0);
        Clica(d.BtnOpcao3);
    });
}

// Only numbers 114 to 118 have a standard text, each starting with CRLF; the neighbours 113 and
// 119 get an empty one.
TEST(TextoMensagemPadrao, NumerosComTextoPadrao) {
    const struct {
        int numero;
        const char* texto;
    } casos[] = {
        {114, "\r\nData inicial não informada ou não é uma data válida."},
        {115, "\r\nData final não informada ou não é uma data válida."},
        {116, "\r\nData inicial é maior que a data atual."},
        {117, "\r\nData final é maior que a data atual."},
        {118, "\r\nData inicial é maior que a data final."},
        {0, ""},
        {113, ""},
        {119, ""},
    };
    for (const auto& c : casos)
        EXPECT_EQ(TextoMensagemPadrao(c.numero), QString::fromUtf8(c.texto)) << c.numero;
}

TEST(ExibeMensagem, TextoPadraoNaFrenteDoTextoENumero) {
    Exibe({.numero = 115, .texto = "X", .tipo = 64}, [](TFrmMensagem& d) {
        // The standard text is prefixed to the caller's text. The editor returns its CRLF as a
        // single newline.
        EXPECT_EQ(d.MmMensagem->toPlainText(),
                  QString::fromUtf8("\nData final não informada ou não é uma data válida.X"));
        EXPECT_EQ(d.LblNumeroMensagem->text(), "115");
        EXPECT_EQ(d.windowTitle(), "KORVA");
        Clica(d.BtnOpcao3);
    });
}

// Help appends "/mensagem" plus the number plus ".htm" to AJUDA from the [PARÂMETROS] section of
// KORVA_CLIENTE.INI. The section is found in both UTF-8 and Latin-1 files. When that section is
// absent, HELP_URL from qir.ini is used. A missing file, or a folder with that name, shows an
// information box and opens nothing.
TEST(ExibeMensagem, AjudaAbreAPaginaDaMensagem) {
    const QString ajudaDoSistema = "http://ajuda.local/qir";
    const struct {
        const char* ini; // nullptr: no KORVA_CLIENTE.INI
        QByteArray conteudo;
        QString endereco; // empty: the missing-file box
    } casos[] = {
        {nullptr, {}, ""},
        {"KORVA_CLIENTE.INI", QString::fromUtf8("[PARÂMETROS]\r\nAJUDA=http://ajuda.exemplo/kv\r\n").toUtf8(),
         "http://ajuda.exemplo/kv/mensagem16.htm"},
        {"KORVA_CLIENTE.INI", QString::fromUtf8("[PARÂMETROS]\r\nAJUDA=http://ajuda.latin/kv\r\n").toLatin1(),
         "http://ajuda.latin/kv/mensagem16.htm"},
        {"KORVA_CLIENTE.INI", "[PARAMETROS]\r\nAJUDA=http://outra.secao\r\n",
         ajudaDoSistema + "/mensagem16.htm"},
        {"KORVA_CLIENTE.INI/", {}, ""}, // a folder of that name is not the file
    };
    for (const auto& c : casos) {
        // Each case gets its own program folder, always holding qir.ini with the system help
        // address.
        PastaProgramaTeste pasta;
        pasta.EscreveArquivo("qir.ini", ("[QIR]\nHELP_URL=" + ajudaDoSistema + "\n").toUtf8());
        if (c.ini != nullptr && QString(c.ini).endsWith('/'))
            QDir().mkpath(pasta.Caminho(c.ini));
        else if (c.ini != nullptr)
            pasta.EscreveArquivo(c.ini, c.conteudo);
        CapturaCaixas caixas;
        QStringList abertos;
        // Shell opens are recorded instead of run, and the interceptor is cleared afterwards so
        // later tests are unaffected.
        DefineInterceptadorShell([&abertos](const QString& alvo) { abertos << alvo; });
        Exibe({.numero = 16, .texto = "Erro", .tipo = 16}, [](TFrmMensagem& d) {
            Clica(d.SpdBtnAjuda);
            EXPECT_TRUE(d.isVisible());
            Clica(d.BtnOpcao3);
        });
        DefineInterceptadorShell({});
        if (c.endereco.isEmpty()) {
            EXPECT_TRUE(abertos.isEmpty());
            ASSERT_EQ(caixas.caixas.size(), 1u);
            EXPECT_EQ(caixas.caixas[0].texto, "Não foi possível localizar o arquivo KORVA_CLIENTE.INI");
            EXPECT_EQ(caixas.caixas[0].titulo, "KORVA");
            EXPECT_EQ(caixas.caixas[0].icone, IconeCaixa::Informacao);
        } else {
            EXPECT_TRUE(caixas.caixas.empty());
            EXPECT_EQ(abertos, QStringList{c.endereco});
        }
    }
}

TEST(ExibeMensagem, CopiaOTextoInteiro) {
    CapturaCaixas caixas;
    QGuiApplication::clipboard()->setText("anterior");
    Exibe({.numero = 114, .texto = "Linha A\r\nLinha B", .tipo = 48}, [](TFrmMensagem& d) {
        Clica(d.SpdBtnCopiarMensagem);
        Clica(d.BtnOpcao3);
    });
    // The copy holds the displayed text, including the standard prefix, with newlines instead of
    // CRLF. A single information box confirms the copy.
    EXPECT_EQ(QGuiApplication::clipboard()->text(),
              QString::fromUtf8("\nData inicial não informada ou não é uma data válida.Linha A\nLinha B"));
    ASSERT_EQ(caixas.caixas.size(), 1u);
    EXPECT_EQ(caixas.caixas[0].texto, QString::fromUtf8("Mensagem copiada para área de transferência."));
}

// With a path and no confirmation text, the strip shows only the link. Hovering turns it navy and
// underlined, and leaving restores black without underline. Clicking opens the path through the
// shell while the dialog stays open.
TEST(ExibeMensagem, LinkAbreOLocalDoArquivo) {
    QStringList abertos;
    DefineInterceptadorShell([&abertos](const QString& alvo) { abertos << alvo; });
    const QString caminho = QDir::tempPath() + "/relatorios";
    Exibe({.texto = "Arquivo gravado.", .tipo = 64, .caminhoArquivo = caminho}, [](TFrmMensagem& d) {
        QLabel* link = d.LblAbrirLocalArquivo;
        EXPECT_TRUE(d.PnlMensagemChkBx->isVisible());
        EXPECT_TRUE(link->isVisible());
        EXPECT_FALSE(d.ChkBxConfirmacao->isVisible());
        EXPECT_EQ(link->text(), "Abrir local do arquivo");
        EXPECT_EQ(link->toolTip(), "Abrir a pasta onde o arquivo foi gravado.");
        EXPECT_GE(link->width(), link->sizeHint().width());

        QEvent entra(QEvent::Enter);
        QApplication::sendEvent(link, &entra);
        EXPECT_EQ(link->palette().color(QPalette::WindowText), QColor(0, 0, 128));
        EXPECT_TRUE(link->font().underline());
        QEvent sai(QEvent::Leave);
        QApplication::sendEvent(link, &sai);
        EXPECT_EQ(link->palette().color(QPalette::WindowText), QColor(Qt::black));
        EXPECT_FALSE(link->font().underline());

        Clica(link);
        EXPECT_TRUE(d.isVisible());
        Clica(d.BtnOpcao3);
    });
    DefineInterceptadorShell({});
    EXPECT_EQ(abertos, QStringList{caminho});
}

// http and https addresses pass through as URLs, absolute paths become file URLs, and relative
// paths are resolved against the program folder.
TEST(Shell, EnderecoOuCaminhoLocal) {
    PastaProgramaTeste pasta;
    const struct {
        QString alvo;
        QUrl url;
    } casos[] = {
        {"http://ajuda.exemplo/mensagem16.htm", QUrl("http://ajuda.exemplo/mensagem16.htm")},
        {"https://a.b/c?d=1", QUrl("https://a.b/c?d=1")},
        {"/var/log/com espaço", QUrl::fromLocalFile("/var/log/com espaço")},
        {"saida/senha.pdf", QUrl::fromLocalFile(pasta.Caminho("saida/senha.pdf"))},
    };
    for (const auto& c : casos)
        EXPECT_EQ(UrlParaShell(c.alvo), c.url) << c.alvo.toStdString();
}

TEST(CapturaMensagens, RegistraAsChamadasERestauraODialogoReal) {
    {
        CapturaMensagens captura(7);
        // Queued answers are used first. Once they run out, the default 7 given to the constructor
        // answers.
        captura.respostas = {6};
        EXPECT_EQ(ExibeMensagem(115, "X", 36, "Confirmo", "/tmp/a", 300, {"A", "B"}, 256), 6);
        EXPECT_EQ(ExibeMensagem(3, "Y", 64), 7);
        {
            // While the inner capture lives, it takes the calls, and the outer capture does not
            // record them.
            CapturaMensagens interna(2);
            EXPECT_EQ(ExibeMensagem(4, "Z", 33), 2);
            ASSERT_EQ(interna.mensagens.size(), 1u);
        }
        EXPECT_EQ(ExibeMensagem(5, "W", 0), 7);
        // The outer capture recorded numbers 115, 3 and 5, but not 4.
        ASSERT_EQ(captura.mensagens.size(), 3u);
        const MensagemCapturada& m = captura.mensagens[0];
        EXPECT_EQ(m.numero, 115);
        EXPECT_EQ(m.texto, "X");
        EXPECT_EQ(m.tipo, 36);
        EXPECT_EQ(m.textoConfirmacao, "Confirmo");
        EXPECT_EQ(m.caminhoArquivo, "/tmp/a");
        EXPECT_EQ(m.tempoEsperaMs, 300);
        EXPECT_EQ(m.legendas, (QStringList{"A", "B"}));
        EXPECT_EQ(m.botaoPadrao, 256);
        EXPECT_EQ(m.textoExibido, QString::fromUtf8("\nData final não informada ou não é uma data válida.X"));
        EXPECT_EQ(captura.mensagens[2].numero, 5);
    }
    // The real dialog is back: it shows and waits for its button.
    EXPECT_EQ(Exibe({.texto = "Real", .tipo = 36}, [](TFrmMensagem& d) { Clica(d.BtnOpcao2); }), 6);
}

// A registered factory that builds a plain QWidget makes ExibeMensagem throw EInvalidCast. The
// real form is registered again so later tests get the dialog.
TEST(ExibeMensagem, ClasseRegistradaErradaELevantaErro) {
    RegistroFormularios::Registra("TFrmMensagem", [](QWidget*) { return new QWidget; });
    EXPECT_THROW(ExibeMensagem(1, "x", 0), EInvalidCast);
    RegistroFormularios::Remove("TFrmMensagem");
    RegistraFrmMensagem();
    EXPECT_TRUE(RegistroFormularios::Registrado("TFrmMensagem"));
}

// Pictures of the dialog for the documentation, written when QIR_SCREENSHOT_DIR names a folder.
TEST(Telas, DialogoComCadaConjuntoDeBotoes) {
    // Pictures are written only when the variable is non-empty. The colour, button-count and
    // scroll checks run either way.
    const QString pastaTelas = qEnvironmentVariable("QIR_SCREENSHOT_DIR");
    const struct {
        const char* arquivo;
        int numero;
        const char* texto;
        int tipo;
        const char* confirmacao;
        int botoes;
    } casos[] = {
        {"mensagem-ok.png", 0,
         "Para emitir uma senha de teste, pressione Alt+F1\r\nPara fechar este programa, pressione "
         "Alt+F4\r\nOu "
         "clique primeiro no botão Vermelho no topo da tela e depois no botão Azul para ativar o menu de "
         "opções.",
         64, "", 1},
        {"mensagem-okcancelar.png", 12, "Deseja imprimir uma senha de teste?", 33, "", 2},
        {"mensagem-simnaocancelar.png", 27, "Deseja gravar as alterações antes de sair?", 35, "", 3},
        {"mensagem-simnao.png", 31, "Confirma o fechamento do programa?", 36, "", 2},
        {"mensagem-repetircancelar.png", 8,
         "Não foi possível conectar ao servidor de banco de dados.\r\nVerifique a rede e tente novamente.",
         21, "", 2},
        {"mensagem-confirmacao.png", 45,
         "Os registros selecionados serão excluídos definitivamente.\r\nEsta operação não pode ser desfeita.",
         48 + 1, "Confirmo que desejo excluir os registros selecionados", 2},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.arquivo);
        Exibe({.numero = c.numero,
               .texto = QString::fromUtf8(c.texto),
               .tipo = c.tipo,
               .textoConfirmacao = QString::fromUtf8(c.confirmacao)},
              [&](TFrmMensagem& d) {
                  // The grab must match the dialog size. It is then checked for the frame colour
                  // near the corner and for white at the bottom of Panel1.
                  const QImage tela = d.grab().toImage();
                  EXPECT_EQ(tela.size(), d.size());
                  EXPECT_EQ(tela.pixelColor(2, 2), QColor(80, 150, 186));
                  EXPECT_EQ(tela.pixelColor(d.Panel1->x() + 2, d.Panel1->y() + d.Panel1->height() - 2),
                            QColor(Qt::white));
                  int visiveis = 0;
                  for (QPushButton* b : {d.BtnOpcao1, d.BtnOpcao2, d.BtnOpcao3})
                      visiveis += b->isVisible() ? 1 : 0;
                  EXPECT_EQ(visiveis, c.botoes);
                  EXPECT_EQ(d.MmMensagem->verticalScrollBar()->maximum(), 0);
                  if (!pastaTelas.isEmpty()) {
                      EXPECT_TRUE(tela.save(QDir(pastaTelas).filePath(c.arquivo)));
                  }
                  // The confirmation case ticks its box first, so that position 3 is enabled
                  // before it is clicked.
                  if (d.ChkBxConfirmacao->isVisible())
                      Clica(d.ChkBxConfirmacao);
                  Clica(d.BtnOpcao3);
              });
    }
}

} // namespace
