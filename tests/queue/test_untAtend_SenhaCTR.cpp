#include "data/firebird/Anexo.h"
#include "data/udmDMClient.h"
#include "data/ufrmDMServer.h"
#include "data/untFactorySQL.h"
#include "environment/ProgramaDados.h"
#include "environment/untFirebird.h"
#include "environment/untInfoConexao.h"
#include "queue/untAtend_SenhaCTR.h"
#include "services/untLib_Funcoes.h"
#include "support/BancoTeste.h"
#include "support/CapturaMensagens.h"
#include "support/ProxyTcp.h"
#include "support/ServidorTeste.h"
#include "support/TextoArquivo.h"
#include "tools/AdminBanco.h"

#include <QElapsedTimer>
#include <QFile>
#include <QScopeGuard>
#include <atomic>
#include <ctime>
#include <gtest/gtest.h>
#include <thread>

namespace {

class SenhaBanco : public ::testing::Test {
protected:
    void SetUp() override { banco.ConectaComoQuiosque(); }
    QString Coluna(int id, const char* coluna) const {
        return banco.Valor(
            QStringLiteral("SELECT %1 FROM ATEND_SENHA WHERE ID_ATEND_SENHA = %2").arg(coluna).arg(id));
    }
    // The columns of the row that hold NULL, in table order.
    QStringList Nulos(int id) const {
        QStringList nulos;
        for (const char* coluna :
             {"ID_ATEND_TIPO", "ID_ATEND_TERM", "ID_ATEND_JUST", "SIGLA_SENHA", "NUMERO_SENHA", "DATA_SENHA",
              "HORA_SENHA", "HORA_ATEND", "STATUS", "PREFERENCIAL", "ID_COLABORADOR", "PRESENCIAL"})
            if (Coluna(id, (QStringLiteral("IIF(%1 IS NULL, 1, 0)").arg(coluna)).toLatin1().constData()) ==
                "1")
                nulos << coluna;
        return nulos;
    }
    BancoTeste banco;
};

// Every ticket goes through modules made for the call; they leave their "conexão" line in the log
// only while tracing is on, so a day of tickets does not fill the log with them.
TEST_F(SenhaBanco, ModulosDaChamadaSoRegistramNoLogComRastreamento) {
    const auto linhasDeConexao = [] {
        QFile log(ArquivoLogDoDia());
        if (!log.open(QIODevice::ReadOnly))
            return 0;
        return static_cast<int>(TextoDoArquivo(log.readAll()).count(QString::fromUtf8("conexão")));
    };
    const QString antes = TInfoConexao::GeraLog;
    for (const auto& [rastreamento, esperaLinhas] : {std::pair{"N", false}, std::pair{"S", true}}) {
        TInfoConexao::GeraLog = QString::fromLatin1(rastreamento);
        const int linhas = linhasDeConexao();
        for (int i = 0; i < 3; ++i)
            ASSERT_GT(TAtend_SenhaCTR::GeraSenha("CA", "CADASTRO", 0, 1, "S", 0, 0), 0);
        if (esperaLinhas)
            EXPECT_GE(linhasDeConexao() - linhas, 3) << "tracing on";
        else
            EXPECT_EQ(linhasDeConexao(), linhas) << "tracing off";
    }
    TInfoConexao::GeraLog = antes;
}

TEST_F(SenhaBanco, GeraSenhaDeQuiosque) {
    CapturaMensagens capturadas;
    const int gerador = banco.Valor("SELECT GEN_ID(GEN_ID_ATEND_SENHA, 0) FROM RDB$DATABASE").toInt();
    const int primeira = TAtend_SenhaCTR::GeraSenha("CA", "CADASTRO", 0, 1, "S", 0, 0);
    const int segunda = TAtend_SenhaCTR::GeraSenha("CA", "CADASTRO", 1, 1, "S", 0, 0);
    EXPECT_TRUE(capturadas.mensagens.empty());
    EXPECT_GT(primeira, gerador); // taken from the generator by the insert
    EXPECT_GT(segunda, primeira);
    EXPECT_EQ(banco.Valor("SELECT GEN_ID(GEN_ID_ATEND_SENHA, 0) FROM RDB$DATABASE").toInt(), segunda);
    EXPECT_EQ(TFactorySQL::RetornaScript(), "");

    // Number and issue time come from the database; the rest from the kiosk.
    EXPECT_EQ(Coluna(primeira, "NUMERO_SENHA"), "1");
    EXPECT_EQ(Coluna(segunda, "NUMERO_SENHA"), "2");
    EXPECT_EQ(Coluna(primeira, "DATA_SENHA"), DateToStr(Hoje()));
    const QTime hora = QTime::fromString(Coluna(primeira, "HORA_SENHA"), "hh:mm:ss");
    ASSERT_TRUE(hora.isValid());
    EXPECT_LT(std::abs(hora.secsTo(QTime::currentTime())), 120);
    EXPECT_EQ(Coluna(primeira, "SIGLA_SENHA || STATUS || PREFERENCIAL || PRESENCIAL || ID_ATEND_TIPO"),
              "CAA0S1");
    EXPECT_EQ(Coluna(segunda, "PREFERENCIAL"), "1");
    EXPECT_EQ(Nulos(primeira).join(','), "ID_ATEND_TERM,ID_ATEND_JUST,HORA_ATEND,ID_COLABORADOR");

    // The kiosk reads it back as a waiting ticket.
    const auto lida = TAtend_SenhaCTR::CarregaObjeto(QString::number(primeira), "", "");
    EXPECT_EQ(lida->ID_ATEND_SENHA, primeira);
    EXPECT_EQ(lida->NUMERO_SENHA, 1);
    EXPECT_GT(lida->HORA_SENHA, 0);
    EXPECT_FALSE(lida->HORA_SENHA_IS_NULL);
    EXPECT_TRUE(lida->HORA_ATEND_IS_NULL);
    EXPECT_EQ(lida->ID_ATEND_TERM, 0);
    EXPECT_TRUE(capturadas.mensagens.empty());
}

TEST_F(SenhaBanco, ValoresGravadosPelaGeracao) {
    const struct {
        const char* sigla;
        int preferencial, tipo, colaborador, terminal;
        const char* gravado; // SIGLA|PREFERENCIAL|TERMINAL|COLABORADOR|TIPO, NULL as "-"
    } casos[] = {
        {"ABC", 0, 2, 0, 0, "AB|0|-|-|2"}, // cut to the column's size
        {" A ", 1, 2, 0, 0, "A|1|-|-|2"},  // trimmed
        {"PG", 2, 4, 0, 0, "PG|-|-|-|4"},  // a flag other than 0 and 1 is NULL
        {"PG", 0, 4, 7, 2, "PG|0|2|7|4"},  // an attendant at a terminal
        {"PG", 0, 4, 0, -3, "PG|0|-|-|4"}, // no terminal
        {"", 0, 0, 0, 0, "-|0|-|-|-"},     // no letters, no type
    };
    for (const auto& c : casos) {
        const int id =
            TAtend_SenhaCTR::GeraSenha(c.sigla, "x", c.preferencial, c.tipo, "S", c.colaborador, c.terminal);
        ASSERT_GT(id, 0) << c.sigla;
        EXPECT_EQ(
            Coluna(id,
                   "COALESCE(SIGLA_SENHA, '-') || '|' || COALESCE(CAST(PREFERENCIAL AS VARCHAR(11)), '-') "
                   "|| '|' || COALESCE(CAST(ID_ATEND_TERM AS VARCHAR(11)), '-') || '|' || "
                   "COALESCE(CAST(ID_COLABORADOR AS VARCHAR(11)), '-') || '|' || "
                   "COALESCE(CAST(ID_ATEND_TIPO AS VARCHAR(11)), '-')"),
            c.gravado)
            << c.sigla << " " << c.preferencial;
    }
}

TEST(SenhaGeracaoRecusada, DevolveZeroEMostraOErro) {
    BancoTeste banco;
    banco.Executa("ALTER TABLE ATEND_SENHA ADD CONSTRAINT CHK_TESTE_TIPO CHECK (ID_ATEND_TIPO <> 99)");
    banco.ConectaComoQuiosque();
    CapturaMensagens capturadas;
    EXPECT_EQ(TAtend_SenhaCTR::GeraSenha("XX", "x", 0, 99, "S", 0, 0), 0);
    ASSERT_EQ(capturadas.mensagens.size(), 1u);
    EXPECT_EQ(capturadas.mensagens[0].numero, 2);
    EXPECT_TRUE(capturadas.mensagens[0].texto.contains("CHK_TESTE_TIPO"));
    EXPECT_EQ(banco.Valor("SELECT COUNT(*) FROM ATEND_SENHA"), "0");
    EXPECT_EQ(TFactorySQL::RetornaScript(), "");
}

TEST_F(SenhaBanco, NovoRegistro) {
    const int atual = banco.Valor("SELECT GEN_ID(GEN_ID_ATEND_SENHA, 0) FROM RDB$DATABASE").toInt();
    const auto senha = TAtend_SenhaCTR::NovoRegistro();
    EXPECT_EQ(senha->ID_ATEND_SENHA, atual + 1); // a guess for display: nothing taken
    EXPECT_EQ(banco.Valor("SELECT GEN_ID(GEN_ID_ATEND_SENHA, 0) FROM RDB$DATABASE").toInt(), atual);
    EXPECT_EQ(senha->DATA_SENHA, Hoje());
    EXPECT_EQ(senha->STATUS, "A");
    EXPECT_EQ(senha->PRESENCIAL, "S");
    EXPECT_EQ(senha->HORA_SENHA, 0);
    EXPECT_EQ(senha->SIGLA_SENHA, "");
}

TEST(SenhaCarga, CodigoQueNaoEhNumeroNaoConsultaOBanco) {
    // No data module exists: any query would fail and be reported.
    PastaProgramaTeste pasta;
    CapturaMensagens capturadas;
    for (const char* codigo : {"12a", "", " 12", "-1"}) {
        const auto senha = TAtend_SenhaCTR::CarregaObjeto(codigo, "", "");
        EXPECT_EQ(senha->ID_ATEND_SENHA, 0) << codigo;
        EXPECT_EQ(senha->STATUS, "") << codigo;
        EXPECT_EQ(senha->DATA_SENHA, 0) << codigo;
    }
    EXPECT_TRUE(capturadas.mensagens.empty());
}

TEST(SenhaPodeGravar, ListasDeColunasVazias) {
    const struct {
        const char* caso;
        std::function<void(TAtend_SenhaCTR&)> prepara;
        const char* nulos;
        const char* naoNulos;
    } casos[] = {
        {"fresh object", [](TAtend_SenhaCTR&) {},
         "ID_ATEND_TIPO,ID_ATEND_TERM,ID_ATEND_JUST,SIGLA_SENHA,NUMERO_SENHA,DATA_SENHA,HORA_SENHA,HORA_"
         "ATEND,STATUS,"
         "ID_COLABORADOR,TOKEN_SENHA",
         "ID_ATEND_SENHA,PRESENCIAL"},
        {"all filled",
         [](TAtend_SenhaCTR& s) {
             s.ID_ATEND_SENHA = -1;
             s.ID_ATEND_TIPO = s.ID_ATEND_TERM = s.ID_ATEND_JUST = s.NUMERO_SENHA = s.ID_COLABORADOR = 1;
             s.SIGLA_SENHA = s.STATUS = s.PRESENCIAL = "X";
             s.TOKEN_SENHA = QString(32, u'a');
             s.DATA_SENHA = 1;
             s.HORA_SENHA = s.HORA_ATEND = 0.5;
             s.PREFERENCIAL = 1;
         },
         "", ""},
        {"blank texts and a bad flag",
         [](TAtend_SenhaCTR& s) {
             s.ID_ATEND_SENHA = 4;
             s.ID_ATEND_TIPO = s.ID_ATEND_TERM = s.ID_ATEND_JUST = s.NUMERO_SENHA = s.ID_COLABORADOR = 1;
             s.DATA_SENHA = 1;
             s.HORA_SENHA = s.HORA_ATEND = 0.5;
             s.SIGLA_SENHA = " \t";
             s.STATUS = "  ";
             s.PRESENCIAL = "\r\n";
             s.PREFERENCIAL = -1;
         },
         "SIGLA_SENHA,STATUS,PREFERENCIAL,TOKEN_SENHA", "PRESENCIAL"},
    };
    for (const auto& c : casos) {
        TAtend_SenhaCTR senha;
        senha.LISTA_NULOS << "VELHO";
        c.prepara(senha);
        EXPECT_TRUE(senha.PodeGravar("I")) << c.caso;
        EXPECT_EQ(senha.LISTA_NULOS.join(','), c.nulos) << c.caso;
        EXPECT_EQ(senha.LISTA_NAO_NULOS.join(','), c.naoNulos) << c.caso;
    }
    TAtend_SenhaCTR senha;
    senha.SIGLA_SENHA = " A ";
    senha.LISTA_NULOS << "VELHO";
    EXPECT_TRUE(senha.PodeGravar("E")); // deletes prepare nothing
    EXPECT_EQ(senha.SIGLA_SENHA, " A ");
    EXPECT_EQ(senha.LISTA_NULOS, QStringList{"VELHO"});
    EXPECT_TRUE(senha.PodeGravar("A"));
    EXPECT_EQ(senha.SIGLA_SENHA, "A");
}

} // namespace

namespace {

// A kiosk on a server database reached through a relay of the test's own, so that the test can
// stall or cut the network; each call to the server is bounded to 1 s.
class SenhaPelaRede : public ::testing::Test {
protected:
    void SetUp() override {
        if (!servidor.Disponivel())
            GTEST_SKIP() << "no Firebird server configured for the tests (QIR_FB_SERVER)";
        CaminhoBanco.clear(); // the module below is to wait for Conecta
        rele = std::make_unique<ProxyTcp>(3050);
        pasta.EscreveArquivo(
            "KORVA_CLIENTE.INI",
            QStringLiteral("[GERAL]\nLOG_ATIVO=N\n\n[CLIENTE]\nSERVIDOR=127.0.0.1/%1\nBANCO=%2\n")
                .arg(rele->Porta())
                .arg(servidor.Arquivo())
                .toUtf8());
        dados = std::make_unique<TProgramaDados>(QString(), "SENHAS");
        ASSERT_TRUE(dados->Conectado());
    }
    void TearDown() override {
        dados.reset();
        if (rele)
            rele->Solta();
    }
    QString Numeros() const {
        TAnexo anexo(TAdminBanco::ParametrosDoLocal(servidor.Local()));
        TDataSet d =
            anexo.Consulta("SELECT LIST(NUMERO_SENHA, ',') FROM (SELECT NUMERO_SENHA FROM ATEND_SENHA "
                           "ORDER BY NUMERO_SENHA)");
        return d.Fields(0).AsString();
    }

    VariavelAmbienteTeste prazo{"QIR_DB_CALL_TIMEOUT", "1"};
    BancoServidorTeste servidor;
    PastaProgramaTeste pasta;
    std::unique_ptr<ProxyTcp> rele;
    std::unique_ptr<TProgramaDados> dados;
};

// The server went away and came back (every link cut): the first touch afterwards issues its
// ticket, with no message.
TEST_F(SenhaPelaRede, PrimeiroToqueDepoisDaVoltaDoServidorEmiteASenha) {
    ASSERT_GT(TAtend_SenhaCTR::GeraSenha("CA", "CADASTRO", 0, 1, "S", 0, 0), 0);
    rele->Corta();
    CapturaMensagens capturadas;
    CapturaCaixas caixas;
    EXPECT_GT(TAtend_SenhaCTR::GeraSenha("CA", "CADASTRO", 0, 1, "S", 0, 0), 0);
    EXPECT_TRUE(capturadas.mensagens.empty()) << capturadas.mensagens.front().texto.toStdString();
    EXPECT_TRUE(caixas.caixas.empty());
    EXPECT_EQ(Numeros(), "1,2");
}

// A network that stops carrying anything: the touch gives up after about the bound, however long
// the stall lasts, says why, and records nothing; once the network is back the next ticket takes
// the next number.
TEST_F(SenhaPelaRede, RedeParadaNaoPrendeOQuiosqueNemDeixaBuraco) {
    ASSERT_GT(TAtend_SenhaCTR::GeraSenha("CA", "CADASTRO", 0, 1, "S", 0, 0), 0);
    rele->Trava();
    std::atomic<bool> fim{false};
    std::thread soltura([&] { // without a bound the touch would wait for this
        for (int i = 0; i < 100 && !fim; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        rele->Solta();
    });
    CapturaMensagens capturadas;
    CapturaCaixas caixas;
    QStringList ditos;
    QElapsedTimer relogio;
    relogio.start();
    try {
        EXPECT_EQ(TAtend_SenhaCTR::GeraSenha("CA", "CADASTRO", 0, 1, "S", 0, 0), 0);
    } catch (const Exception& e) { // the handler of the kiosk tells the customer of these
        EXPECT_NE(e.Falha(), FalhaConexao::Nenhuma) << e.Message().toStdString();
        ditos << e.Message();
    }
    EXPECT_LT(relogio.elapsed(), 4000);
    fim = true;
    soltura.join();
    for (const auto& m : capturadas.mensagens)
        ditos << m.texto;
    for (const auto& c : caixas.caixas)
        ditos << c.texto;
    EXPECT_TRUE(ditos.join('\n').contains(QString::fromUtf8("não respondeu em 1 s")))
        << ditos.join('\n').toStdString();

    std::this_thread::sleep_for(std::chrono::milliseconds(1200)); // the server is tried again
    EXPECT_GT(TAtend_SenhaCTR::GeraSenha("CA", "CADASTRO", 0, 1, "S", 0, 0), 0);
    EXPECT_EQ(Numeros(), "1,2");
}

// A kiosk machine on another day than the database server (here through its time zone, the
// clock itself is never touched): its start logs that the clocks differ, and its tickets carry
// the server's day, the one the terminals list.
using SenhaNoServidor = TesteNoServidor;

TEST_F(SenhaNoServidor, DataDaSenhaEhADoServidor) {
    TProgramaDados dados(banco.Local(), QStringLiteral("SENHAS"));
    ASSERT_TRUE(dados.Conectado());
    const QByteArray fusoAntes = qgetenv("TZ");
    const auto restaura = qScopeGuard([&] {
        if (fusoAntes.isNull())
            qunsetenv("TZ");
        else
            qputenv("TZ", fusoAntes);
        tzset();
    });
    const QString diaServidor = Valor("SELECT CURRENT_DATE FROM RDB$DATABASE");
    bool outroDia = false;
    for (const char* fuso : {"QIR-14", "QIR+12"}) { // 14 h ahead of UTC, 12 h behind
        qputenv("TZ", fuso);
        tzset();
        if ((outroDia = DateToStr(Hoje()) != diaServidor))
            break;
    }
    if (!outroDia)
        GTEST_SKIP() << "no time zone puts this machine on another day than the server now";

    TInfoConexao::DataHoraServidor = DMClient->RetornaData_HoraServidor();
    EXPECT_EQ(DateToStr(TInfoConexao::DataHoraServidor), diaServidor);
    QFile log(ArquivoLogDoDia());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(TextoDoArquivo(log.readAll()).contains("difere do servidor do banco de dados"));

    const int chave = TAtend_SenhaCTR::GeraSenha("CA", "CADASTRO", 0, 1, "S", 0, 0);
    ASSERT_GT(chave, 0);
    EXPECT_EQ(
        Valor(QStringLiteral("SELECT DATA_SENHA FROM ATEND_SENHA WHERE ID_ATEND_SENHA = %1").arg(chave)),
        diaServidor);
    EXPECT_TRUE(DMServer
                    ->RetornaSenhasParaAtendimento(QStringLiteral("02-00-00-00-00-01"),
                                                   TInfoConexao::DataHoraServidor)
                    .startsWith(QString::number(chave) + QStringLiteral("#CA#1#0|")));
}

} // namespace
