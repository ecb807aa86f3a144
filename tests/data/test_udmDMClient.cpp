/*
 * Exercises the client data module DMClient on a test database opened as the kiosk. Each operation
 * runs on a module and connection clone of its own, which are gone once it returns or raises. The
 * semaphore is taken with paced retries, the machine clock follows a server reached from
 * elsewhere, and statements are routed to providers and into combo lists. The fixture swaps
 * DMClient's pause for a recorder, so retry counts and pause lengths are checked without waiting,
 * and a test can change the database between attempts.
 */
#include "data/ConexaoSQL.h"
#include "data/Provedores.h"
#include "data/udmDMClient.h"
#include "data/ufrmDMServer.h"
#include "environment/untFirebird.h"
#include "platform/Relogio.h"
#include "platform/gui/ListaMarcavel.h"
#include "services/untLib_Funcoes.h"
#include "support/BancoTeste.h"
#include "support/CapturaMensagens.h"
#include "support/ProxyTcp.h"

#include <QComboBox>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

// Each test gets its own BancoTeste, connected in SetUp before DMClient is used.
class DMClientTeste : public ::testing::Test {
protected:
    void SetUp() override {
        banco.ConectaComoQuiosque();
        // The pause is appended before aoEsperar runs, so the count it receives is 1 on the first
        // pause; with aoEsperar empty a pause is only recorded and nothing sleeps.
        DMClient->Espera = [this](int ms) {
            esperas << ms;
            if (aoEsperar)
                aoEsperar(static_cast<int>(esperas.size()));
        };
    }
    BancoTeste banco;
    // Requested pause lengths in ms, in call order; tests clear it between steps.
    QList<int> esperas;
    std::function<void(int)> aoEsperar;
};

TEST_F(DMClientTeste, CadaChamadaTemSeuModuloELiberaTudo) {
    // An increment of 0 reads the generator without moving it, so the next call with 1 must give
    // exactly antes + 1.
    const int antes = DMClient->RetornaGenerator("GEN_ID_ATEND_SENHA", 0);
    EXPECT_EQ(DMClient->RetornaGenerator("GEN_ID_ATEND_SENHA", 1), antes + 1);
    // No current module or clone remains once the call has returned.
    EXPECT_EQ(DMClient->FDMServerClientAtual(), nullptr);
    EXPECT_EQ(DMClient->FClonConnectionAtual(), nullptr);
    // An operation that raises still releases the module and its clone.
    EXPECT_THROW(DMClient->ExcluiPermissoesEX("x", "", "", ""), Exception);
    EXPECT_EQ(DMClient->FDMServerClientAtual(), nullptr);
    EXPECT_EQ(DMClient->FClonConnectionAtual(), nullptr);
    // Every per-call module leaves its line in the log.
    EXPECT_GE(banco.pasta.LeArquivo("LOG/" + QFileInfo(ArquivoLogDoDia()).fileName())
                  .count(QString::fromUtf8("  conexão")),
              3);
    // Configuration written through the client is read back through it.
    EXPECT_TRUE(DMClient->GravaConfiguracao("M", "I", "P", "v"));
    EXPECT_EQ(DMClient->RetornaConteudoConfiguracao("M", "I", "P"), "v");
    EXPECT_EQ(DMClient->RetornaUltimaVersaoModulo("SENHAS"), "1.0.0.1");
    EXPECT_TRUE(DMClient->EmpresaJaCadastrada());
}

TEST_F(DMClientTeste, BancoInalcancavelFalhaSemDeixarModulo) {
    CapturaMensagens mensagens;
    // The global database path is pointed at port 3059, where the test expects no server: the call
    // raises, leaves no module behind and reports message number 2 first.
    CaminhoBanco = "localhost/3059:/tmp/nada.fdb";
    EXPECT_THROW(DMClient->RetornaUltimaVersaoModulo("SENHAS"), Exception);
    EXPECT_EQ(DMClient->FDMServerClientAtual(), nullptr);
    ASSERT_FALSE(mensagens.mensagens.empty());
    EXPECT_EQ(mensagens.mensagens[0].numero, 2);
}

TEST_F(DMClientTeste, SemaforoComTentativas) {
    // Free: taken at the first answer, released at once.
    EXPECT_TRUE(DMClient->SinalizaSemaforo("F", "PC1", "SNH", "N"));
    EXPECT_TRUE(esperas.isEmpty());
    // Held by PC1: PC2 gives up after six attempts, one pause after each.
    EXPECT_FALSE(DMClient->SinalizaSemaforo("F", "PC2", "SNH", "N"));
    // Six pauses, not five: a pause follows every failed attempt, the last one included, before
    // the call returns false.
    EXPECT_EQ(esperas, QList<int>({1000, 1000, 1000, 1000, 1000, 1000}));
    esperas.clear();
    // PC1 lets go, so the next release finds nothing held.
    EXPECT_TRUE(DMClient->SinalizaSemaforo("A", "PC1", "SNH", "N"));
    // Nothing to release: "X" counts as done.
    EXPECT_TRUE(DMClient->SinalizaSemaforo("A", "PC1", "SNH", "N"));
    EXPECT_TRUE(esperas.isEmpty());
}

TEST_F(DMClientTeste, TomarTentaDeNovoAteOSemaforoFicarLivre) {
    EXPECT_TRUE(DMClient->SinalizaSemaforo("F", "PC1", "SNH", "N"));
    // PC2 holds nothing: its release is answered "X" and counts as done, PC1 keeps the semaphore.
    EXPECT_TRUE(DMClient->SinalizaSemaforo("A", "PC2", "SNH", "N"));
    // Reads the holder straight from SEMAFORO, showing that PC2's release changed nothing.
    EXPECT_EQ(banco.Valor("SELECT COMPUTADOR FROM SEMAFORO WHERE TIPO = 'SNH'"), "PC1");
    // A take by PC2 keeps failing until PC1 lets go (after the 2nd pause here).
    aoEsperar = [this](int n) {
        if (n == 2)
            banco.Executa("DELETE FROM SEMAFORO");
    };
    EXPECT_TRUE(DMClient->SinalizaSemaforo("F", "PC2", "SNH", "N"));
    // Two failed attempts give two pauses; the third attempt, made after the row was deleted,
    // takes the semaphore.
    EXPECT_EQ(esperas.size(), 2);
}

TEST_F(DMClientTeste, RelogioAcompanhaOServidor) {
    QList<QDateTime> ajustes;
    // The adjuster records each time the module tries to set the clock and refuses it, so every
    // attempted adjustment is observed.
    DefineAjustadorRelogio([&](const QDateTime& hora) {
        ajustes << hora;
        return false; // a refused change is ignored
    });
    // Embedded: the database's clock is this machine's, nothing is set.
    TDateTime data = DMClient->RetornaData_HoraServidor();
    EXPECT_TRUE(ajustes.isEmpty());
    EXPECT_EQ(ParaQTime(data), QTime(0, 0)); // the date alone
    EXPECT_EQ(ParaQDate(data), QDate::currentDate());

    // The server checks run only when a Firebird server is configured; otherwise only the embedded
    // case is covered.
    BancoServidorTeste servidor;
    if (servidor.Disponivel()) {
        // A server on the loopback is this machine: its clock is ours.
        CaminhoBanco = servidor.Local();
        data = DMClient->RetornaData_HoraServidor();
        EXPECT_TRUE(ajustes.isEmpty());
        EXPECT_EQ(ParaQDate(data), QDate::currentDate());
        // Reached by another address, it is a server elsewhere: this machine takes its clock.
        const QString endereco = ProxyTcp::EnderecoForaDoLoopback();
        if (!endereco.isEmpty()) {
            ProxyTcp proxy(3050, endereco);
            CaminhoBanco =
                QStringLiteral("%1/%2:%3").arg(endereco).arg(proxy.Porta()).arg(servidor.Arquivo());
            data = DMClient->RetornaData_HoraServidor();
            // Exactly one adjustment, to a time whole in seconds and within a minute of now; the
            // returned value still carries only the date, and it is the adjusted date.
            ASSERT_EQ(ajustes.size(), 1);
            EXPECT_EQ(ParaQTime(data), QTime(0, 0));
            EXPECT_EQ(ParaQDate(data), ajustes[0].date());
            EXPECT_EQ(ajustes[0].time().msec(), 0);
            EXPECT_LT(std::abs(ajustes[0].secsTo(QDateTime::currentDateTime())), 60);
        }
    }
    // The adjuster lambda holds ajustes by reference, so it is cleared before that list goes out
    // of scope.
    DefineAjustadorRelogio({});
}

TEST_F(DMClientTeste, ConsultasEmDataSetsEFormatosDoProcesso) {
    // With no module name the default provider answers. With TDMServer and no provider, one is
    // picked from the table after FROM: uc_usuarios gives DSP_UC_USUARIOS, while CIDADE has no
    // exported provider and raises. A provider given by name is used as is.
    auto padrao = DMClient->GetClientDataSet(gv_SQLConnection, "SELECT FANTASIA FROM EMPRESA", "", "", false);
    EXPECT_EQ(padrao->ProviderName, "DSPConsultaPadrao");
    EXPECT_EQ(padrao->FieldByName("FANTASIA").AsString(), "KORVA Atendimento");
    EXPECT_THROW(DMClient->GetClientDataSet(gv_SQLConnection, "select x from CIDADE", "TDMServer", "", false),
                 Exception);
    auto usuarios = DMClient->GetClientDataSet(
        gv_SQLConnection, "select ucidkorva from uc_usuarios where 1 = 0", "TDMServer", "", false);
    EXPECT_EQ(usuarios->ProviderName, "DSP_UC_USUARIOS");
    auto dado = DMClient->GetClientDataSet(gv_SQLConnection, "SELECT 1 FROM RDB$DATABASE", "TDMServer",
                                           "DSPConsulta4", false);
    EXPECT_EQ(dado->ProviderName, "DSPConsulta4");

    // Numbers and dates are formatted in this process with comma decimals and day/month/year.
    EXPECT_EQ(FloatToStr(1234.5), "1234,5");
    EXPECT_EQ(DateToStr(EncodeDate(2016, 12, 11)), "11/12/2016");
}

// The word after the last FROM is upper-cased up to the next blank: repeated blanks are skipped, a
// closing parenthesis stays attached, and with no FROM the first word comes back.
TEST(RetornaTabelaDoSQL, PalavraDepoisDoUltimoFrom) {
    const struct {
        const char* sql;
        const char* tabela;
    } casos[] = {
        {"select a from uc_usuarios where b = 1", "UC_USUARIOS"},
        {"SELECT * FROM (SELECT X FROM CIDADE) T", "CIDADE)"},
        {"select a from  empresa", "EMPRESA"},
        {"select 1", "SELECT"},
    };
    for (const auto& c : casos)
        EXPECT_EQ(TDMClient::RetornaTabelaDoSQL(c.sql), c.tabela) << c.sql;
}

TEST_F(DMClientTeste, PreencheListas) {
    QComboBox combo;
    const QString sql = "SELECT TITULO, ID_ATEND_TIPO FROM ATEND_TIPO WHERE SITUACAO = 'A' ORDER BY ORDEM";
    EXPECT_TRUE(DMClient->CarregaTabelaComboBox(&combo, sql, "(todos)", true));
    ASSERT_EQ(combo.count(), 6);
    EXPECT_EQ(combo.itemText(0), "(todos)");
    EXPECT_EQ(combo.itemData(0).toInt(), -1);
    EXPECT_EQ(combo.itemText(1), "CADASTRO");
    EXPECT_EQ(combo.itemData(5).toInt(), 5);
    combo.setCurrentIndex(3);
    EXPECT_TRUE(DMClient->CarregaTabelaComboBox(&combo, "SELECT nada", "", false)); // filled: only selects
    EXPECT_EQ(combo.currentIndex(), 0);
    EXPECT_EQ(combo.count(), 6);

    TCheckComboBox lista;
    // The text argument adds no item here: the list holds only the five types, plus two buttons
    // that check and uncheck them all.
    EXPECT_TRUE(DMClient->CarregaListaCheckComboBox(&lista, sql, "ignorado", true, true));
    ASSERT_EQ(lista.Count(), 5);
    EXPECT_EQ(lista.Data(4), 5);
    ASSERT_EQ(lista.TextButtons().size(), 2);
    EXPECT_EQ(lista.TextButtons()[0]->text(), "[x]");
    EXPECT_EQ(lista.TextButtons()[1]->toolTip(), "Desmarcar todos");
    // The first button checks every item, the second unchecks them all.
    lista.TextButtons()[0]->click();
    EXPECT_TRUE(lista.Checked(0) && lista.Checked(4));
    lista.TextButtons()[1]->click();
    EXPECT_FALSE(lista.Checked(0) || lista.Checked(4));
}

} // namespace
