#include "data/ConexaoSQL.h"
#include "data/firebird/Anexo.h"
#include "data/firebird/ErroFirebird.h"
#include "data/firebird/PoolAnexos.h"
#include "services/untLib_Funcoes.h"
#include "support/BancoTeste.h"
#include "support/ProxyTcp.h"
#include "tools/AdminBanco.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <thread>

namespace {

// A connection component on a database of the test's own on the server, and the administrator's
// view of it (to end attachments as a server restart or a killed attachment ends them).
class ConexaoServidor : public ::testing::Test {
protected:
    void SetUp() override {
        if (!banco.Disponivel())
            GTEST_SKIP() << "no Firebird server configured for the tests (QIR_FB_SERVER)";
        conexao.Parametros = TAdminBanco::ParametrosDoLocal(banco.Local());
        TParametrosConexao sysdba = conexao.Parametros;
        sysdba.usuario = QStringLiteral("SYSDBA");
        sysdba.senha = qEnvironmentVariable("QIR_SYSDBA_PASSWORD");
        admin = std::make_unique<TAnexo>(sysdba);
    }
    qint64 Ligacao() {
        return conexao.Consulta("SELECT CURRENT_CONNECTION FROM RDB$DATABASE").Fields(0).AsLargeInt();
    }
    // Ends every attachment of the database but the administrator's: what a restarted server leaves.
    void DerrubaTodas() {
        admin->Executa("DELETE FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID <> CURRENT_CONNECTION");
    }
    int Cidades(const QString& nome) {
        return admin->Consulta("SELECT COUNT(*) FROM CIDADE WHERE CIDADE = ?", {nome}).Fields(0).AsInteger();
    }

    BancoServidorTeste banco;
    PastaProgramaTeste pasta;
    TSQLConnection conexao;
    std::unique_ptr<TAnexo> admin;
};

// The first call after the server lost every attachment works: the dead link shows before
// anything was done, and the component attaches anew once.
TEST_F(ConexaoServidor, LigacaoMortaAntesDeQualquerTrabalhoEhRefeita) {
    conexao.Open();
    const qint64 antes = Ligacao();
    {
        TAnexoDoPool ociosa = TPoolAnexos::Global().Obtem(conexao.Parametros); // back in the pool, idle
    }
    DerrubaTodas();
    const qint64 depois = Ligacao();
    EXPECT_NE(depois, antes);

    DerrubaTodas();
    conexao.StartTransaction();
    conexao.ExecuteDirect("INSERT INTO CIDADE (CODCIDADE, CIDADE, ESTADO) VALUES (1, 'Nova', 'PR')");
    conexao.Commit();
    EXPECT_EQ(Cidades("Nova"), 1);

    DerrubaTodas();
    EXPECT_EQ(conexao.ExecuteDirect("UPDATE CIDADE SET ESTADO = 'SC' WHERE CODCIDADE = 1"), 1);
}

// A link that dies once a statement ran is never tried again: the caller hears of it, the work is
// not done twice, and the log keeps what the unconfirmed transaction held.
TEST_F(ConexaoServidor, LigacaoQueCaiDepoisDoComandoNaoEhRepetida) {
    conexao.StartTransaction();
    conexao.ExecuteDirect("INSERT INTO CIDADE (CODCIDADE, CIDADE, ESTADO) VALUES (2, 'Uma Vez', 'PR')");
    DerrubaTodas();
    try {
        conexao.Commit();
        FAIL() << "the commit did not fail";
    } catch (const EFirebird& e) {
        EXPECT_EQ(e.Classe(), ClasseErroFirebird::Perdida);
        EXPECT_FALSE(e.SemEfeito());
    }
    EXPECT_FALSE(conexao.InTransaction());
    EXPECT_EQ(Cidades("Uma Vez"), 0);
    const QString log = pasta.LeArquivo("LOG/" + QFileInfo(ArquivoLogDoDia()).fileName());
    EXPECT_TRUE(log.contains(QString::fromUtf8("Sem resposta do servidor à confirmação")))
        << log.toStdString();
    EXPECT_TRUE(log.contains("'Uma Vez'")) << log.toStdString();

    // The same row again, on a new attachment, is written once.
    conexao.StartTransaction();
    conexao.ExecuteDirect("INSERT INTO CIDADE (CODCIDADE, CIDADE, ESTADO) VALUES (2, 'Uma Vez', 'PR')");
    conexao.Commit();
    EXPECT_EQ(Cidades("Uma Vez"), 1);
}

// A network that stalls while the transaction waits for its commit: the caller hears of it within
// the bound; when the network comes back the server gets what was sent, so the row exists once
// at most, never twice.
TEST_F(ConexaoServidor, ConfirmacaoSemRespostaCustaOPrazoENaoSeRepete) {
    ProxyTcp rele(3050);
    const QString arquivo = banco.Arquivo();
    conexao.Parametros.local = QStringLiteral("127.0.0.1/%1:%2").arg(rele.Porta()).arg(arquivo);
    conexao.Parametros.prazoMs = 1000;
    conexao.StartTransaction();
    conexao.ExecuteDirect("INSERT INTO CIDADE (CODCIDADE, CIDADE, ESTADO) VALUES (3, 'Travada', 'PR')");
    rele.Trava();
    QElapsedTimer relogio;
    relogio.start();
    EXPECT_THROW(conexao.Commit(), EFirebird);
    EXPECT_LT(relogio.elapsed(), 3000);
    EXPECT_FALSE(conexao.InTransaction());
    rele.Solta();
    for (int i = 0; i < 50 && rele.Ligacoes() > 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_LE(Cidades("Travada"), 1);
    EXPECT_TRUE(pasta.LeArquivo("LOG/" + QFileInfo(ArquivoLogDoDia()).fileName())
                    .contains(QString::fromUtf8("não respondeu em 1 s")));
}

} // namespace
