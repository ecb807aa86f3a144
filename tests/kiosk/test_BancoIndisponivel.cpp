// The kiosk while its database is away: a customer's touch gets the out-of-service notice (never a
// box), nothing is recorded, and the kiosk serves again by itself once the server answers.
#include "data/firebird/Anexo.h"
#include "kiosk/AvisoCliente.h"
#include "kiosk/VigiaBanco.h"
#include "platform/gui/BotaoNavegacao.h"
#include "platform/gui/ControlePaginas.h"
#include "support/BancoTeste.h"
#include "support/FilaImpressoraTeste.h"
#include "support/ProxyTcp.h"
#include "support/QuiosqueTeste.h"
#include "support/Suporte.h"
#include "tools/AdminBanco.h"

#include <QDir>
#include <QElapsedTimer>
#include <QTest>
#include <gtest/gtest.h>
#include <optional>

namespace {

const QString kSemSistema = QString::fromUtf8("Sistema indisponível no momento. Procure o atendimento.");

// The kiosk's own program folder and template, but its database on the server through a relay.
class QuiosqueSemBanco : public ::testing::Test {
protected:
    void SetUp() override {
        if (!servidor.Disponivel())
            GTEST_SKIP() << "QIR_FB_SERVER is not set: this test needs the Firebird server";
        if (!FilaImpressoraTeste::Disponivel())
            GTEST_SKIP() << "no CUPS scheduler (the test script starts one)";
        fila.emplace();
        ponte.emplace(3050);
        direto.emplace(TAdminBanco::ParametrosDoLocal(servidor.Local()));
        direto->Executa("UPDATE ATEND_PARAMETRO SET TELA_PREF_NORMAL = 'N' WHERE ID_ATEND_PARAM = 1");
        direto->Executa("UPDATE ATEND_GRUPO_TIPO SET SITUACAO = IIF(ID_GRUPO_TIPO <= 1, 'A', 'I')");
        q.banco.pasta.EscreveArquivo("KORVA_CLIENTE.INI",
                                     QStringLiteral("[GERAL]\nLOG_ATIVO=S\n\n[CLIENTE]\nSERVIDOR=\n"
                                                    "BANCO=127.0.0.1/%1:%2\n")
                                         .arg(ponte->Porta())
                                         .arg(servidor.Arquivo())
                                         .toUtf8());
    }
    int Senhas() { return direto->Consulta("SELECT COUNT(*) FROM ATEND_SENHA").Fields(0).AsInteger(); }
    QString Pagina() { return q.Janela().Desenho().PgCntrlSenhas->ActivePage()->objectName(); }
    TAvisoCliente& Aviso() { return *q.Janela().Desenho().PnlAvisoCliente; }

    BancoServidorTeste servidor;
    QuiosqueTeste q;
    std::optional<FilaImpressoraTeste> fila;
    std::optional<ProxyTcp> ponte;
    std::optional<TAnexo> direto;
};

// The server goes away: a touch shows the notice (no box, no ticket), which stays while the server
// is away and goes within the watch's bound once it answers; the next touch prints.
TEST_F(QuiosqueSemBanco, ToqueSemBancoAvisaEVoltaSozinho) {
    TFrmPrincipal& j = q.Inicia();
    TJvNavPanelButton* cadastro = q.Botao(j.Desenho().PnlTipo_Atend, "CADASTRO");
    const size_t mensagensDoInicio = q.mensagens.mensagens.size(); // the keys' notice at first show
    CapturaCaixas caixas;

    ponte->Derruba();
    q.Toca(cadastro);
    EXPECT_TRUE(Aviso().ForaDeServico());
    EXPECT_EQ(Aviso().Texto(), kSemSistema);
    EXPECT_EQ(Pagina(), "TbShtTipo_Atend");
    QDir().mkpath(QIR_CAPTURAS_TESTE);
    EXPECT_TRUE(j.grab().save(QStringLiteral(QIR_CAPTURAS_TESTE) + "/quiosque-sem-banco.png"));
    QTest::qWait(2 * TVigiaBanco::kIntervaloMs); // still away: it stays
    EXPECT_EQ(Aviso().Texto(), kSemSistema);
    EXPECT_EQ(q.mensagens.mensagens.size(), mensagensDoInicio);
    EXPECT_TRUE(caixas.caixas.empty()) << caixas.caixas.front().texto.toStdString();

    QElapsedTimer relogio;
    relogio.start();
    ponte->Religa();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !Aviso().isVisible(); }, 5000));
    EXPECT_LT(relogio.elapsed(), 5000);
    EXPECT_EQ(Senhas(), 0); // nothing was recorded half-way

    q.Toca(cadastro);
    EXPECT_TRUE(Aviso().Texto().startsWith("Retire sua senha")) << Aviso().Texto().toStdString();
    EXPECT_EQ(Senhas(), 1);
    EXPECT_EQ(fila->Impressos().size(), 1);
    EXPECT_EQ(q.mensagens.mensagens.size(), mensagensDoInicio);
    EXPECT_TRUE(caixas.caixas.empty());
    const QString log = q.Log();
    EXPECT_TRUE(log.contains(QString::fromUtf8("Banco de dados indisponível: "))) << log.toStdString();
    EXPECT_TRUE(log.contains(QString::fromUtf8("Banco de dados disponível novamente"))) << log.toStdString();
}

// The server restarted while the kiosk stood idle: its links are dead but a new one answers, so the
// touch prints at once and the customer never sees the notice.
TEST_F(QuiosqueSemBanco, ServidorReiniciadoNaoTiraDeServico) {
    TFrmPrincipal& j = q.Inicia();
    ponte->Corta();
    q.Toca(q.Botao(j.Desenho().PnlTipo_Atend, "CADASTRO"));
    EXPECT_FALSE(Aviso().ForaDeServico());
    EXPECT_TRUE(Aviso().Texto().startsWith("Retire sua senha")) << Aviso().Texto().toStdString();
    EXPECT_EQ(Senhas(), 1);
    EXPECT_EQ(fila->Impressos().size(), 1);
}

} // namespace
