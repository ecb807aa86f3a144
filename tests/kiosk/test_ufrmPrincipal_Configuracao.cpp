// A running kiosk and a change of the office's configuration saved meanwhile: the pages are rebuilt
// from the database event, on the first page at once, and for a customer in the middle of choosing
// only once they are back where the next customer starts.
#include "data/firebird/Anexo.h"
#include "environment/ConfiguracaoEscritorio.h"
#include "platform/gui/BotaoNavegacao.h"
#include "platform/gui/ControlePaginas.h"
#include "support/QuiosqueTeste.h"
#include "tools/AdminBanco.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

namespace {

bool Espera(const std::function<bool()>& condicao, int prazoMs) {
    QElapsedTimer relogio;
    relogio.start();
    while (!condicao() && relogio.elapsed() < prazoMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return condicao();
}

class ConfiguracaoNoQuiosque : public ::testing::Test {
protected:
    QStringList Legendas() {
        QStringList legendas;
        for (auto* b : q.Botoes(q.Janela().Desenho().PnlTipo_Atend))
            legendas << b->Caption();
        return legendas;
    }
    bool NaPrimeiraPagina() {
        return q.Janela().Desenho().PgCntrlSenhas->ActivePage() == q.Janela().Desenho().TabSheet_Pref_Normal;
    }
    // Changes made as an administrator would, on a connection of their own.
    void Altera(const std::function<void(TConfiguracaoEscritorio&)>& mudanca) {
        TAnexo anexo(TAdminBanco::ParametrosDoLocal(q.banco.CaminhoBanco()));
        TConfiguracaoEscritorio config(anexo, QStringLiteral("teste"));
        mudanca(config);
    }

    QuiosqueTeste q;
};

TEST_F(ConfiguracaoNoQuiosque, RefazAsPaginasEntreClientes) {
    q.Configura("S", 1);
    TFrmPrincipal& j = q.Inicia();
    const TFrmPrincipal::TDesenho& d = j.Desenho();
    // Listening; its first answer (every event once) changes nothing that was just read.
    ASSERT_TRUE(Espera([&] { return q.Log().contains("Avisos do banco de dados ativos"); }, 5000))
        << q.Log().toStdString();
    QTest::qWait(300);
    EXPECT_FALSE(q.Log().contains(QString::fromUtf8("páginas refeitas")));
    ASSERT_TRUE(NaPrimeiraPagina());
    const QRect comoNoInicio = q.Botao(d.PnlTipo_Atend, "CADASTRO")->geometry();

    // On the first page: the new title and a new service show within the two seconds asked for.
    Altera([](TConfiguracaoEscritorio& c) {
        c.AlteraServico(*c.ChaveServicoAtivo("CA"), {{"titulo", "CADASTRO GERAL"}});
    });
    ASSERT_TRUE(Espera([&] { return Legendas().contains("CADASTRO GERAL"); }, 2000))
        << Legendas().join(", ").toStdString();
    // Rebuilt on the full-screen window as the start built and scaled it.
    EXPECT_EQ(q.Botao(d.PnlTipo_Atend, "CADASTRO GERAL")->geometry(), comoNoInicio);

    // A customer who has chosen normal sees the types they were offered until they are done.
    q.Toca(d.BtnNaoPreferencial);
    ASSERT_FALSE(NaPrimeiraPagina());
    const QStringList antes = Legendas();
    Altera([](TConfiguracaoEscritorio& c) {
        c.CriaServico(
            {{"sigla", "XY"}, {"titulo", "NOVO XY"}, {"id_grupo_tipo", "1"}, {"cor_fonte", "clYellow"}});
    });
    QTest::qWait(1500); // the event arrives in milliseconds: a rebuild now would show
    EXPECT_EQ(Legendas(), antes);
    q.Toca(d.BtnVoltarTipo_Atend);
    ASSERT_TRUE(NaPrimeiraPagina());
    ASSERT_TRUE(Espera([&] { return Legendas().contains("NOVO XY"); }, 2000))
        << Legendas().join(", ").toStdString();
    EXPECT_EQ(q.Botao(d.PnlTipo_Atend, "NOVO XY")->FontColor(), QColor(Qt::yellow));
    EXPECT_EQ(q.Botao(d.PnlTipo_Atend, "NOVO XY")->Hint(), "XY");

    // A service switched off leaves; the pages stay usable (a ticket of the new service).
    Altera([](TConfiguracaoEscritorio& c) {
        c.AlteraServico(*c.ChaveServicoAtivo("IN"), {{"situacao", "I"}});
    });
    ASSERT_TRUE(Espera([&] { return !Legendas().contains(QString::fromUtf8("INFORMAÇÕES")); }, 2000));
    const int senhas = q.Senhas();
    q.Toca(d.BtnNaoPreferencial);
    q.Toca(q.Botao(d.PnlTipo_Atend, "NOVO XY"));
    EXPECT_EQ(q.Senhas(), senhas + 1);
    EXPECT_EQ(q.banco.Valor("SELECT FIRST 1 SIGLA_SENHA FROM ATEND_SENHA ORDER BY ID_ATEND_SENHA DESC"),
              "XY");
}

} // namespace
