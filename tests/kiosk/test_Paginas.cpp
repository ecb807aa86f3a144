#include "platform/gui/BotaoNavegacao.h"
#include "platform/gui/Componentes.h"
#include "platform/gui/ControlePaginas.h"
#include "support/QuiosqueTeste.h"
#include "support/Suporte.h"

#include <QScopeGuard>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

namespace {

TEST(AlturaBotao, DivideOPainelEntreOsBotoes) {
    const struct {
        int painel, voltar, N, esperado;
    } casos[] = {
        {520, 50, 3, 123},                    // R(370 / 3)
        {520, 50, 2, 125},                    // R(395 / 2) = 198, limited
        {520, 50, 10, 20},                    // R(19.5): ties to the even integer
        {142, 50, 2, 8},                      // R(8.5)
        {520, 50, 14, 7},  {100, 50, 3, -17}, // negative stays
    };
    for (const auto& c : casos)
        EXPECT_EQ(AlturaBotao(c.painel, c.voltar, c.N), c.esperado) << c.N;
}

struct Senha {
    QString sigla;
    int tipo;
    int preferencial;
};

class PaginasTeste : public ::testing::Test {
protected:
    QString Pagina() { return q.Janela().Desenho().PgCntrlSenhas->ActivePage()->objectName(); }
    Senha UltimaSenha() {
        const QString linha = q.banco.Valor(
            "SELECT FIRST 1 SIGLA_SENHA || '|' || ID_ATEND_TIPO || '|' || PREFERENCIAL || '|' || PRESENCIAL "
            "|| '|' || "
            "STATUS || '|' || COALESCE(NUMERO_SENHA, -1) || '|' || IIF(HORA_SENHA IS NULL, 'SEM', 'COM') "
            "FROM ATEND_SENHA ORDER BY ID_ATEND_SENHA DESC");
        const QStringList p = linha.split('|');
        EXPECT_EQ(p.value(3), "S");
        EXPECT_EQ(p.value(4), "A");
        EXPECT_GT(p.value(5).toInt(), 0);
        EXPECT_EQ(p.value(6), "COM");
        return {p.value(0), p.value(1).toInt(), p.value(2).toInt()};
    }
    QuiosqueTeste q;
};

// The customer's path through the pages for every way of asking normal/preferential attendance,
// with no, one and two active groups: pages shown, and exactly one ticket where the path ends.
TEST_F(PaginasTeste, FluxosPorParametroEQuantidadeDeGrupos) {
    for (const char* tela : {"S", "F", "N", "X"}) {
        for (int grupos : {0, 1, 2}) {
            SCOPED_TRACE(std::string(tela) + " grupos=" + std::to_string(grupos));
            q.janela.reset();
            q.Configura(tela, grupos);
            const TFrmPrincipal::TDesenho& d = q.Inicia().Desenho();
            const QString paginaGrupoOuTipo = grupos > 1 ? "TbShtGrupo_Tipo" : "TbShtTipo_Atend";
            auto escolheGrupo = [&] {
                if (grupos > 1) {
                    q.Toca(q.Botao(d.PnlGrupo_Tipo, QString::fromUtf8("ATENDIMENTO GERAL")));
                    EXPECT_EQ(Pagina(), "TbShtTipo_Atend");
                }
            };
            const int antes = q.Senhas();
            const QString t = tela;
            if (t == "S") {
                EXPECT_EQ(Pagina(), "TabSheet_Pref_Normal");
                q.Toca(d.BtnPreferencial);
                EXPECT_EQ(Pagina(), paginaGrupoOuTipo);
                escolheGrupo();
                q.Toca(q.Botao(d.PnlTipo_Atend, "CADASTRO"));
                EXPECT_EQ(Pagina(), "TabSheet_Pref_Normal");
            } else if (t == "F") {
                EXPECT_EQ(Pagina(), paginaGrupoOuTipo);
                escolheGrupo();
                q.Toca(q.Botao(d.PnlTipo_Atend, "CADASTRO"));
                EXPECT_EQ(Pagina(), "TabSheet_Pref_Normal");
                EXPECT_EQ(q.Senhas(), antes);
                q.Toca(d.BtnNaoPreferencial);
                EXPECT_EQ(Pagina(), paginaGrupoOuTipo);
            } else if (t == "N") {
                EXPECT_EQ(Pagina(), paginaGrupoOuTipo);
                escolheGrupo();
                q.Toca(q.Botao(d.PnlTipo_Atend, "CADASTRO  -  PREFERENCIAL"));
                EXPECT_EQ(Pagina(), paginaGrupoOuTipo);
            } else {
                EXPECT_EQ(Pagina(), paginaGrupoOuTipo);
                escolheGrupo();
                q.Toca(q.Botao(d.PnlTipo_Atend, "CADASTRO"));
                EXPECT_EQ(Pagina(), "TbShtTipo_Atend");
                EXPECT_EQ(q.Senhas(), antes); // any other value never issues a ticket
                continue;
            }
            ASSERT_EQ(q.Senhas(), antes + 1);
            const Senha s = UltimaSenha();
            EXPECT_EQ(s.sigla, "CA");
            EXPECT_EQ(s.tipo, 1);
            EXPECT_EQ(s.preferencial, t == "F" ? 0 : 1);
        }
    }
}

TEST_F(PaginasTeste, BotoesPorGrupoEDeVolta) {
    q.Configura("F", 2);
    TFrmPrincipal& j = q.Inicia();
    const TFrmPrincipal::TDesenho& d = j.Desenho();
    EXPECT_EQ(j.QtdeGrupos(), 2);
    QStringList grupos;
    for (auto* b : q.Botoes(d.PnlGrupo_Tipo))
        grupos << b->Caption();
    EXPECT_EQ(grupos, QStringList({"ATENDIMENTO GERAL", "FINANCEIRO"}));
    // Before the first group touch the type page holds the last group's types.
    auto legendas = [&] {
        QStringList l;
        for (auto* b : q.Botoes(d.PnlTipo_Atend))
            l << b->Caption();
        return l;
    };
    EXPECT_EQ(legendas(), QStringList({"PAGAMENTOS", QString::fromUtf8("NEGOCIAÇÃO DE DÉBITOS")}));
    q.Toca(q.Botao(d.PnlGrupo_Tipo, "ATENDIMENTO GERAL"));
    EXPECT_EQ(legendas(),
              QStringList({"CADASTRO", QString::fromUtf8("INFORMAÇÕES"), "ABERTURA DE PROCESSO"}));
    EXPECT_EQ(q.Botao(d.PnlTipo_Atend, "CADASTRO")->Hint(), "CA");
    EXPECT_EQ(Tag(q.Botao(d.PnlTipo_Atend, "CADASTRO")), 1);
    // Back buttons: type page -> group page; normal/preferential page -> type page.
    q.Toca(q.Botao(d.PnlTipo_Atend, "CADASTRO"));
    q.Toca(d.BtnVoltarPref_Normal);
    EXPECT_EQ(Pagina(), "TbShtTipo_Atend");
    q.Toca(d.BtnVoltarTipo_Atend);
    EXPECT_EQ(Pagina(), "TbShtGrupo_Tipo");
}

TEST_F(PaginasTeste, BotoesGemeosEGeometria) {
    for (int grupos : {1, 2}) {
        q.janela.reset();
        q.Configura("N", grupos);
        TFrmPrincipal& j = q.Inicia();
        const TFrmPrincipal::TDesenho& d = j.Desenho();
        j.CriaBotoesTipo(1); // built at the maximised size
        const auto botoes = q.Botoes(d.PnlTipo_Atend);
        ASSERT_EQ(botoes.size(), 6);
        const int FW = j.width();
        const bool escalado = grupos > 1;
        const int largura = escalado ? ArredondaPar(380.0 * FW / 800) : 380;
        const int larguraGemeo = escalado ? ArredondaPar(340.0 * FW / 800) : 340;
        const int H = AlturaBotao(d.PnlTipo_Atend->height(), 50, 3);
        for (int i = 0; i < 3; ++i) {
            TJvNavPanelButton* normal = botoes[2 * i];
            TJvNavPanelButton* gemeo = botoes[2 * i + 1];
            EXPECT_EQ(gemeo->Caption(), normal->Caption() + "  -  PREFERENCIAL");
            EXPECT_EQ(normal->HelpContext(), 0);
            EXPECT_EQ(gemeo->HelpContext(), 1);
            EXPECT_EQ(normal->geometry(),
                      QRect(ArredondaPar(FW / 4.0) - (escalado ? ArredondaPar(largura / 2.0) : 170),
                            i * (H + 30) + d.pnlTitulo->height() + 25, largura, H));
            EXPECT_EQ(gemeo->geometry(), QRect(ArredondaPar(FW / 4.0) * 3 - ArredondaPar(larguraGemeo / 2.0),
                                               normal->y(), larguraGemeo, H));
            EXPECT_EQ(gemeo->FontColor(), QColor(255, 255, 255));
            EXPECT_EQ(normal->SelectedColorFrom(), QColor(255, 128, 64));
        }
    }
}

TEST_F(PaginasTeste, CorInvalidaParaOsBotoesSeguintes) {
    q.Configura("S", 0);
    q.banco.Executa("UPDATE ATEND_TIPO SET COR_BOTAO = 'azul-claro' WHERE ID_ATEND_TIPO = 3");
    const TFrmPrincipal::TDesenho& d = q.Inicia().Desenho();
    QStringList legendas;
    for (auto* b : q.Botoes(d.PnlTipo_Atend))
        legendas << b->Caption();
    EXPECT_EQ(legendas, QStringList({"CADASTRO", QString::fromUtf8("INFORMAÇÕES")}));
}

TEST_F(PaginasTeste, ToquesEnfileiradosDuranteUmaSenhaSaoDescartados) {
    q.Configura("N", 1);
    const TFrmPrincipal::TDesenho& d = q.Inicia().Desenho();
    TJvNavPanelButton* botao = q.Botao(d.PnlTipo_Atend, "CADASTRO");
    const int antes = q.Senhas();
    // A second touch arrives while the first is being handled: it waits in the queue and is dropped.
    const QPoint centro = botao->rect().center();
    QCoreApplication::postEvent(botao,
                                new QMouseEvent(QEvent::MouseButtonPress, centro, botao->mapToGlobal(centro),
                                                Qt::LeftButton, Qt::LeftButton, Qt::NoModifier));
    QCoreApplication::postEvent(botao, new QMouseEvent(QEvent::MouseButtonRelease, centro,
                                                       botao->mapToGlobal(centro), Qt::LeftButton,
                                                       Qt::NoButton, Qt::NoModifier));
    q.Toca(botao);
    QTest::qWait(50);
    EXPECT_EQ(q.Senhas(), antes + 1);
}

// End to end: a touch in the running kiosk prints the ticket on the default printer; Alt+F1
// prints the test ticket.
TEST_F(PaginasTeste, ToqueImprimeASenhaNaImpressoraPadrao) {
    if (QuiosqueTeste::PastaImpressoes().isEmpty())
        GTEST_SKIP() << "no CUPS queue configured for the tests (QIR_CUPS_OUT)";
    // With an address configured, the default ticket carries it and the ticket's key as a QR code.
    qputenv("QIR_TICKET_QR_URL", "https://korva.example/senha/");
    const auto semEndereco = qScopeGuard([] { qunsetenv("QIR_TICKET_QR_URL"); });
    q.MarcaImpressoes();
    q.Configura("N", 1);
    const TFrmPrincipal::TDesenho& d = q.Inicia().Desenho();
    q.Toca(q.Botao(d.PnlTipo_Atend, "CADASTRO"));
    const QString numero =
        q.banco.Valor("SELECT FIRST 1 NUMERO_SENHA FROM ATEND_SENHA ORDER BY ID_ATEND_SENHA DESC");
    const QString chave =
        q.banco.Valor("SELECT FIRST 1 ID_ATEND_SENHA FROM ATEND_SENHA ORDER BY ID_ATEND_SENHA DESC");
    const QString hora =
        q.banco.Valor("SELECT FIRST 1 HORA_SENHA FROM ATEND_SENHA ORDER BY ID_ATEND_SENHA DESC");
    const QString texto = q.TextoImpresso(hora);
    ASSERT_FALSE(texto.isEmpty()) << "no printed ticket showed up in "
                                  << QuiosqueTeste::PastaImpressoes().toStdString();
    for (const QString& parte :
         {QString("KORVA Atendimento"), QString("CA"), QString("-"), numero,
          QDate::currentDate().toString("dd/MM/yyyy"), hora, QString("11.444.777/0001-61")})
        EXPECT_TRUE(texto.contains(parte)) << parte.toStdString() << "\n" << texto.toStdString();
    EXPECT_EQ(CodigosLidos(q.ArquivoImpresso(hora)),
              QStringList("QR-Code:https://korva.example/senha/" + chave));

    QTest::keyClick(d.PgCntrlSenhas->ActivePage(), Qt::Key_F1, Qt::AltModifier);
    const QString teste = q.TextoImpresso("SENHA TESTE");
    ASSERT_FALSE(teste.isEmpty());
    EXPECT_TRUE(teste.contains("TS"));
    EXPECT_TRUE(teste.contains("000"));
    EXPECT_TRUE(teste.contains(QDate::currentDate().toString("dd/MM/yyyy")));
}

} // namespace
