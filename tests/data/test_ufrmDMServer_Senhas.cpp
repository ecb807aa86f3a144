// The server data module's ticket operations for the attendant terminals, on a copy of the demo
// office: terminal 1 (MAC 02-00-00-00-00-01, mode TD) attends CA, IN and AP; terminal 2 (PN) PG and ND.
#include "data/Provedores.h"
#include "data/udmDMClient.h"
#include "data/ufrmDMServer.h"
#include "services/untLib_Funcoes.h"
#include "support/BancoTeste.h"
#include "support/ImpressaoQt.h"

#include <gtest/gtest.h>

namespace {

class SenhasNoServidor : public ::testing::Test {
protected:
    void SetUp() override { banco.ConectaComoQuiosque(); }

    void Senha(int id, const char* sigla, int numero, int preferencial, const char* status = "A",
               const char* terminal = "NULL", const char* dia = "CURRENT_DATE") const {
        banco.InsereSenha(id, sigla, numero, preferencial, status, terminal, dia);
    }
    void Modo(int terminal, const char* modo) {
        banco.Executa(QStringLiteral("UPDATE ATEND_TERMINAL SET ATENDIMENTO = '%1' WHERE ID_ATEND_TERM = %2")
                          .arg(QString::fromLatin1(modo))
                          .arg(terminal));
    }
    // Trimmed: IIF gives CHAR texts, padded to the longest branch.
    QString Coluna(int id, const char* coluna) const {
        return banco
            .Valor(QStringLiteral("SELECT %1 FROM ATEND_SENHA WHERE ID_ATEND_SENHA = %2")
                       .arg(QString::fromLatin1(coluna))
                       .arg(id))
            .trimmed();
    }

    BancoTeste banco;
};

TEST_F(SenhasNoServidor, TerminalPeloEnderecoComAspasNoTexto) {
    banco.Executa(
        "INSERT INTO ATEND_TERMINAL (ID_ATEND_TERM, MAC_ADDRESS, ATENDIMENTO) VALUES (9, 'AA''BB', 'TD')");
    const struct {
        QString mac;
        int id;
    } casos[] = {
        {kTerminal1, 1},          {"02-00-00-00-00-02", 2}, {"AA'BB", 9},
        {"02-00-00-00-00-99", 0}, {"x' OR '1'='1", 0},      {"", 0},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.mac.toStdString());
        EXPECT_EQ(DMServer->RetornaIDTerminal(c.mac), c.id);
        EXPECT_EQ(DMServer->PodeIncluirTerminal(c.mac), c.id == 0);
        EXPECT_EQ(DMClient->RetornaIDTerminal(c.mac), c.id);
    }
    EXPECT_EQ(DMServer->SQLDSConsulta->CommandText,
              "SELECT FIRST 1 ID_ATEND_TERM FROM ATEND_TERMINAL WHERE MAC_ADDRESS = ''");
    EXPECT_FALSE(DMServer->SQLDSConsulta->Active()); // closed before returning
    EXPECT_EQ(DMClient->FDMServerClientAtual(), nullptr);
}

TEST_F(SenhasNoServidor, FilaDoTerminalPorModo) {
    Senha(101, "CA", 1, 0);
    Senha(102, "CA", 2, 1);
    Senha(103, "IN", 1, 0);
    Senha(104, "PG", 1, 0); // a type of the other terminal
    Senha(105, "AP", 1, 1);
    Senha(106, "CA", 3, 0, "A", "2"); // already called
    Senha(107, "CA", 4, 0, "E", "1"); // in attendance
    Senha(108, "CA", 5, 0, "A", "NULL", "DATEADD(-1 DAY TO CURRENT_DATE)");
    Senha(109, "ca", 1, 0); // letters compared exactly
    Senha(110, "IN", 2, 1);
    Senha(111, "CA", 6, 0, "F");
    const struct {
        const char* modo;
        const char* fila;
    } casos[] = {
        {"PN", "102#CA#2#1|105#AP#1#1|110#IN#2#1|101#CA#1#0|103#IN#1#0|"},
        {"NP", "101#CA#1#0|103#IN#1#0|102#CA#2#1|105#AP#1#1|110#IN#2#1|"},
        {"SP", "102#CA#2#1|105#AP#1#1|110#IN#2#1|"},
        {"SN", "101#CA#1#0|103#IN#1#0|"},
        {"TD", "101#CA#1#0|102#CA#2#1|103#IN#1#0|105#AP#1#1|110#IN#2#1|"},
        {"XX", "101#CA#1#0|102#CA#2#1|103#IN#1#0|105#AP#1#1|110#IN#2#1|"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.modo);
        Modo(1, c.modo);
        EXPECT_EQ(DMServer->RetornaSenhasParaAtendimento(kTerminal1, Hoje()), c.fila);
        EXPECT_EQ(DMClient->RetornaSenhasParaAtendimento(kTerminal1, Hoje()), c.fila);
    }
    EXPECT_EQ(DMServer->SQLDSConsulta->CommandText,
              // The queue letters too: a transferred ticket waits in the queue of other letters than its own.
              "SELECT A.ID_ATEND_SENHA, A.SIGLA_SENHA, A.SIGLA_FILA, A.NUMERO_SENHA, A.PREFERENCIAL FROM "
              "ATEND_SENHA A "
              "WHERE (A.STATUS = 'A') AND (A.DATA_SENHA = '" +
                  DataSQL(Hoje()) + "') AND (A.ID_ATEND_TERM IS NULL)  ORDER BY A.ID_ATEND_SENHA");
    // The day the caller gives, not the machine's.
    EXPECT_EQ(DMServer->RetornaSenhasParaAtendimento(kTerminal1, Hoje() - 1), "108#CA#5#0|");
    EXPECT_EQ(DMServer->RetornaSenhasParaAtendimento("02-00-00-00-00-02", Hoje()), "104#PG#1#0|");
    EXPECT_EQ(DMServer->RetornaSenhasParaAtendimento("desconhecido' OR ''='", Hoje()), "");
}

TEST_F(SenhasNoServidor, LetrasDeDoisTiposSaoAsMesmasParaOTerminal) {
    banco.Executa("INSERT INTO ATEND_TIPO (ID_ATEND_TIPO, TITULO, SIGLA, SITUACAO) VALUES (7, 'CADASTRO 2', "
                  "'CA', 'A')");
    banco.Executa(
        "INSERT INTO ATEND_TIPO (ID_ATEND_TIPO, TITULO, SIGLA, SITUACAO) VALUES (8, 'ASPAS', 'Q''', 'A')");
    banco.Executa("INSERT INTO ATEND_TERM_TIPO (ID_ATEND_TERM, ID_ATEND_TIPO) VALUES (1, 8)");
    Senha(201, "CA", 1, 0);
    banco.Executa("UPDATE ATEND_SENHA SET ID_ATEND_TIPO = 7 WHERE ID_ATEND_SENHA = 201");
    Senha(202, "Q'", 1, 0);
    EXPECT_EQ(DMServer->RetornaSenhasParaAtendimento(kTerminal1, Hoje()), "201#CA#1#0|202#Q'#1#0|");
    const int dono = DMServer->SiglaDuplicada("CA");
    EXPECT_TRUE(dono == 1 || dono == 7) << dono;
    EXPECT_EQ(DMServer->SiglaDuplicada("Q'"), 8);
    EXPECT_EQ(DMServer->SiglaDuplicada("ZZ"), 0);
    EXPECT_EQ(DMClient->SiglaDuplicada("ca"), 0);
}

TEST_F(SenhasNoServidor, ChamadaStatusEUltimaSenhaDoTerminal) {
    Senha(301, "CA", 1, 0);
    Senha(302, "CA", 2, 1);
    EXPECT_EQ(DMServer->UltimaSenhaChamadaNesteTerminal_QIR(1, Hoje()), "");
    EXPECT_EQ(
        DMServer->SQLDSConsulta->CommandText,
        "SELECT FIRST 1 ID_ATEND_SENHA, SIGLA_SENHA, NUMERO_SENHA, PREFERENCIAL, STATUS FROM ATEND_SENHA "
        "WHERE DATA_SENHA = '" +
            DataSQL(Hoje()) +
            "'AND (STATUS IN ('A', 'E')) AND ID_ATEND_TERM = 1 ORDER BY ID_ATEND_SENHA DESC");

    EXPECT_EQ(DMClient->ChamaSenha(302, 1), "302#CA#2#1");
    EXPECT_EQ(DMServer->ChamaSenha(302, 2), ""); // taken already
    EXPECT_EQ(DMServer->ChamaSenha(0, 1), "");
    EXPECT_EQ(DMServer->ChamaSenha(301, 0), "");
    EXPECT_EQ(Coluna(302, "ID_ATEND_TERM"), "1");
    EXPECT_EQ(Coluna(301, "COALESCE(ID_ATEND_TERM, 0)"), "0");
    EXPECT_EQ(DMClient->UltimaSenhaChamadaNesteTerminal_QIR(1, Hoje()), "CA#2# Preferencial#302#A");
    EXPECT_EQ(DMServer->UltimaSenhaChamadaNesteTerminal_QIR(1, Hoje() - 1), "");

    EXPECT_TRUE(DMClient->DefineStatusSenha(302, "E", 0, 0));
    EXPECT_EQ(DMServer->UltimaSenhaChamadaNesteTerminal_QIR(1, Hoje()), "CA#2# Preferencial#302#E");
    EXPECT_EQ(Coluna(302, "IIF(HORA_ATEND IS NULL, 'vazia', 'marcada')"), "marcada");
    EXPECT_EQ(Coluna(302, "IIF(HORA_FIM_ATEND IS NULL, 'vazia', 'marcada')"), "vazia");

    EXPECT_TRUE(DMServer->DefineStatusSenha(302, "F", 4, 7));
    EXPECT_EQ(DMServer->UltimaSenhaChamadaNesteTerminal_QIR(1, Hoje()), "");
    EXPECT_EQ(Coluna(302, "STATUS || '|' || ID_ATEND_JUST || '|' || ID_COLABORADOR"), "F|4|7");
    EXPECT_EQ(Coluna(302, "IIF(HORA_FIM_ATEND IS NULL, 'vazia', 'marcada')"), "marcada");

    EXPECT_EQ(DMServer->ChamaSenha(301, 1), "301#CA#1#0");
    EXPECT_EQ(DMServer->UltimaSenhaChamadaNesteTerminal_QIR(1, Hoje()), "CA#1##301#A");
    // Any other letter is written as given, quoted: it stamps no time.
    EXPECT_TRUE(DMServer->DefineStatusSenha(301, "'", 0, 0));
    EXPECT_EQ(Coluna(301, "STATUS || IIF(HORA_ATEND IS NULL, '-', '+')"), "'-");
    EXPECT_EQ(banco.Valor("SELECT COUNT(*) FROM ATEND_SENHA"), "2");
}

// The run of normal calls is the sum over every type, switched off or not: a type switched off
// during the day still has waiting tickets, and each normal call of one advances the run that
// the ratio reads. A preferential call ends the run.
TEST_F(SenhasNoServidor, ContadorDeAtendimentoSomaTodosOsTipos) {
    banco.Executa("UPDATE ATEND_TIPO SET CONTADOR_ATENDIMENTO = ID_ATEND_TIPO");
    EXPECT_EQ(DMServer->RetornaContadorAtendimento(), 1 + 2 + 3 + 4 + 5 + 6); // type 6 is inactive
    Senha(401, "CA", 1, 0);
    Senha(402, "CA", 2, 0);
    Senha(403, "CA", 3, 1);
    EXPECT_EQ(DMServer->ChamaSenha(401, 1), "401#CA#1#0");
    EXPECT_EQ(DMClient->RetornaContadorAtendimento(), 22);
    banco.Executa("UPDATE ATEND_TIPO SET SITUACAO = 'I' WHERE ID_ATEND_TIPO = 1");
    EXPECT_EQ(DMServer->RetornaContadorAtendimento(), 22); // switching a type off keeps the run
    EXPECT_EQ(DMServer->ChamaSenha(402, 1), "402#CA#2#0");
    EXPECT_EQ(DMServer->RetornaContadorAtendimento(), 23);
    EXPECT_EQ(DMServer->ChamaSenha(403, 1), "403#CA#3#1");
    EXPECT_EQ(DMServer->RetornaContadorAtendimento(), 0);
}

// Every call is in the log with the ticket and the counter's name as they were then; a recall
// is logged too and leaves the ticket, the queue and the attendance counters as they were.
TEST_F(SenhasNoServidor, RegistroDeChamadasERechamadas) {
    Senha(501, "CA", 1, 0);
    Senha(502, "PG", 4, 1);
    banco.Executa("UPDATE ATEND_TERMINAL SET NOME_EXIBICAO = NULL, DESCRICAO = '' WHERE ID_ATEND_TERM = 2");
    EXPECT_EQ(DMServer->ChamaSenha(501, 1), "501#CA#1#0");
    EXPECT_EQ(DMServer->ChamaSenha(502, 2), "502#PG#4#1");
    const QString registro =
        "SELECT LIST(ID_ATEND_SENHA || ':' || TIPO || ':' || ID_ATEND_TERM || ':' || SIGLA_SENHA || '-' || "
        "NUMERO_SENHA || ':' || PREFERENCIAL || ':' || NOME_TERMINAL, '|') FROM (SELECT * FROM ATEND_CHAMADA "
        "ORDER BY ID_ATEND_CHAMADA)";
    EXPECT_EQ(banco.Valor(registro), QString::fromUtf8("501:C:1:CA-1:0:Guichê 1|502:C:2:PG-4:1:Terminal 2"));
    EXPECT_EQ(banco.Valor("SELECT COUNT(*) FROM ATEND_CHAMADA WHERE MOMENTO > CURRENT_TIMESTAMP - 1"), "2");

    const QString senha = "SELECT STATUS || ID_ATEND_TERM || COALESCE(HORA_ATEND, '-') FROM ATEND_SENHA "
                          "WHERE ID_ATEND_SENHA = 501";
    const QString contadores = "SELECT LIST(CONTADOR_ATENDIMENTO) FROM ATEND_TIPO";
    const QString contadoresAntes = banco.Valor(contadores);
    const struct {
        int senha, terminal;
        const char* limite; // CONTEUDO of the setting; nullptr: no setting
        const char* resultado;
    } passos[] = {
        {501, 2, nullptr, "N#0#3"}, // another terminal's ticket
        {501, 1, nullptr, "R#1#3"}, {501, 1, nullptr, "R#2#3"}, {501, 1, "x", "R#3#3"},
        {501, 1, nullptr, "L#3#3"}, {501, 1, " 4 ", "R#4#4"},   {501, 1, "0", "L#4#0"},
        {501, 1, "-2", "L#4#3"},    {777, 1, nullptr, "N#0#3"},
    };
    for (const auto& p : passos) {
        SCOPED_TRACE(p.resultado);
        banco.Executa("DELETE FROM CONFIGURACAO");
        if (p.limite)
            banco.Executa(QStringLiteral("INSERT INTO CONFIGURACAO VALUES ('#CONFIG_SISTEMA#', 'PAINEL', "
                                         "'LIMITE_RECHAMADAS', '%1')")
                              .arg(QString::fromLatin1(p.limite)));
        EXPECT_EQ(DMClient->RechamaSenha(p.senha, p.terminal), p.resultado);
        EXPECT_EQ(banco.Valor(senha), "A1-");
    }
    EXPECT_EQ(banco.Valor("SELECT COUNT(*) FROM ATEND_CHAMADA WHERE TIPO = 'R' AND ID_ATEND_SENHA = 501 AND "
                          "ID_ATEND_TERM = 1 AND NOME_TERMINAL = 'Guichê 1'"),
              "4");
    EXPECT_EQ(banco.Valor(contadores), contadoresAntes);
    // A ticket in attendance, or finished, is not called again.
    banco.Executa("DELETE FROM CONFIGURACAO");
    EXPECT_TRUE(DMServer->DefineStatusSenha(502, "E", 0, 0));
    EXPECT_EQ(DMServer->RechamaSenha(502, 2), "N#0#3");
    EXPECT_TRUE(DMServer->DefineStatusSenha(501, "F", 0, 0));
    EXPECT_EQ(DMServer->RechamaSenha(501, 1), "N#0#3");
}

// A ticket handed back in the transaction that gave it to a terminal was never called; handed back
// later, its call stays on record.
TEST_F(SenhasNoServidor, ChamadaDesfeitaNaMesmaTransacaoNaoFicaNoRegistro) {
    Senha(601, "CA", 1, 0);
    banco.Executa("EXECUTE BLOCK AS BEGIN "
                  "UPDATE ATEND_SENHA SET ID_ATEND_TERM = 1 WHERE ID_ATEND_SENHA = 601; "
                  "UPDATE ATEND_SENHA SET ID_ATEND_TERM = NULL WHERE ID_ATEND_SENHA = 601; END");
    EXPECT_EQ(banco.Valor("SELECT COUNT(*) FROM ATEND_CHAMADA"), "0");
    EXPECT_EQ(DMServer->ChamaSenha(601, 1), "601#CA#1#0");
    banco.Executa("UPDATE ATEND_SENHA SET ID_ATEND_TERM = NULL WHERE ID_ATEND_SENHA = 601");
    EXPECT_EQ(banco.Valor("SELECT COUNT(*) FROM ATEND_CHAMADA"), "1");
    EXPECT_EQ(DMServer->ChamaSenha(601, 2), "601#CA#1#0");
    EXPECT_EQ(banco.Valor("SELECT LIST(ID_ATEND_TERM) FROM (SELECT * FROM ATEND_CHAMADA ORDER BY 1)"), "1,2");
}

} // namespace
