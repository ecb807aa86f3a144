/*
 * Checks the Firebird layer in three groups. Location parsing runs without an engine: embedded or
 * server, this machine, host and port, and the demo password warning. Embedded databases created
 * per test check type and charset round trips, transactions, the shared read transaction,
 * procedures, error classes and the attachment pool. FirebirdServidor tests, skipped unless a
 * server is configured, check refused and rejected connections, write conflicts, killed
 * attachments, a stalled network through a TCP relay, pool replacement and the services version.
 */
#include "FirebirdServidor.h"
#include "data/firebird/Anexo.h"
#include "data/firebird/PoolAnexos.h"
#include "data/firebird/Servicos.h"
#include "data/firebird/Transacao.h"
#include "platform/Configuracoes.h"
#include "support/ProxyTcp.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUuid>
#include <atomic>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <optional>
#include <thread>

using ::testing::HasSubstr;

namespace {

// One column per SQL type under test. Only ID is NOT NULL, so a row holding only ID reads null in
// every other column.
const char* const kTabelaTipos =
    "CREATE TABLE TIPOS (ID INTEGER NOT NULL PRIMARY KEY, C_SMALL SMALLINT, "
    "C_INT INTEGER, C_BIG BIGINT, C_NUM NUMERIC(15,2), C_DEC DECIMAL(18,4), "
    "C_FLOAT FLOAT, C_DOUBLE DOUBLE PRECISION, C_CHAR CHAR(5), C_VARCHAR VARCHAR(20), "
    "C_DATE DATE, C_TIME TIME, C_TS TIMESTAMP, C_BOOL BOOLEAN, "
    "C_BIN BLOB SUB_TYPE 0, C_MEMO BLOB SUB_TYPE 1)";

QByteArray BytesAleatorios(qsizetype tamanho) {
    QByteArray bytes(tamanho, Qt::Uninitialized);
    // A fixed seed gives the same bytes on every run, so a blob mismatch can be reproduced.
    QRandomGenerator gerador(20161211);
    for (char& c : bytes)
        c = static_cast<char>(gerador.bounded(256));
    return bytes;
}

// Returns the EFirebird that f raised. If f returns normally, the test gets a failure and an error
// with an empty message, so the caller's checks still run and fail visibly. Other exception types
// propagate unchanged.
template <class F> EFirebird ErroDe(F&& f) {
    try {
        f();
    } catch (const EFirebird& e) {
        return e;
    }
    ADD_FAILURE() << "no EFirebird was raised";
    return EFirebird(QString());
}

// An embedded ISO8859_1 database of the test's own, created fresh.
class FirebirdEmbutido : public ::testing::Test {
protected:
    // Each test gets a new temporary folder, removed with the fixture, and creates teste.fdb in
    // it. m_anexo is the attachment that created the database.
    void SetUp() override {
        m_params = Parametros(QStringLiteral("ISO8859_1"));
        m_anexo = TAnexo::Cria(m_params);
    }
    // The same file with another connection charset, and an empty password.
    TParametrosConexao Parametros(const QString& charset) const {
        return {m_pasta.filePath(QStringLiteral("teste.fdb")), QStringLiteral("SYSDBA"), QString(), QString(),
                charset};
    }

    QTemporaryDir m_pasta;
    TParametrosConexao m_params;
    std::unique_ptr<TAnexo> m_anexo;
};

TEST(FirebirdLocal, EmbutidoSoSemParteDeServidor) {
    const struct {
        const char* local;
        bool embutido;
    } casos[] = {
        {"/dados/korva.fdb", true},
        {"korva.fdb", true},
        {"C:\\DADOS\\KORVA.FDB", true},
        {"c:/dados/korva.fdb", true},
        {"/tmp/a:b.fdb", true},
        {"./dados:x.fdb", true},
        {"localhost:/dados/korva.fdb", false},
        {"SRV01:C:\\DADOS\\KORVA.FDB", false},
        {"localhost/3059:/dados/k.fdb", false},
        {"inet://srv01/dados/k.fdb", false},
        {"\\\\srv01\\dados\\k.fdb", false},
    };
    for (const auto& c : casos)
        EXPECT_EQ(TParametrosConexao::LocalEmbutido(QString::fromLatin1(c.local)), c.embutido) << c.local;
}

// Where the database's clock is this machine's: embedded, or a server on the loopback.
TEST(FirebirdLocal, NestaMaquinaPeloHostDeLoopback) {
    const struct {
        const char* local;
        bool nestaMaquina;
    } casos[] = {
        {"/dados/korva.fdb", true},
        {":/dados/korva.fdb", true},
        {"localhost:/dados/korva.fdb", true},
        {"LOCALHOST/3050:/dados/korva.fdb", true},
        {"127.0.0.1:/dados/korva.fdb", true},
        {"127.0.0.2/3059:/dados/korva.fdb", true},
        {"[::1]:/dados/korva.fdb", true},
        {"inet://localhost/dados/korva.fdb", true},
        {"SRV01:C:\\DADOS\\KORVA.FDB", false},
        {"192.0.2.2/3050:/dados/korva.fdb", false},
        {"localhost.example:/dados/korva.fdb", false},
        {"inet://srv01/dados/k.fdb", false},
        {"\\\\srv01\\dados\\k.fdb", false},
    };
    for (const auto& c : casos)
        EXPECT_EQ(TParametrosConexao::LocalNestaMaquina(QString::fromLatin1(c.local)), c.nestaMaquina)
            << c.local;
}

// The server and port a location really reaches, as the kiosk logs and the update window shows them.
TEST(FirebirdLocal, ServidorEPortaDoLocal) {
    const struct {
        const char* local;
        const char* host; // empty: embedded
        int porta;
    } casos[] = {
        {"/dados/korva.fdb", "", 0},
        {":/dados/korva.fdb", "", 0},
        {"C:\\DADOS\\KORVA.FDB", "", 0},
        {"srv01:/var/lib/firebird/3.0/data/QIR.FDB", "srv01", 3050},
        {"SRV01:C:\\DADOS\\KORVA.FDB", "SRV01", 3050},
        {"srv01/3051:/dados/korva.fdb", "srv01", 3051},
        {"[::1]/3052:/dados/korva.fdb", "::1", 3052},
        {"inet://srv02/dados/k.fdb", "srv02", 3050},
        {"inet://srv02:3053/dados/k.fdb", "srv02", 3053},
    };
    for (const auto& c : casos) {
        const TServidorBanco s = TParametrosConexao::ServidorDoLocal(QString::fromLatin1(c.local));
        EXPECT_EQ(s.host, QString::fromLatin1(c.host)) << c.local;
        EXPECT_EQ(s.porta, c.porta) << c.local;
    }
    // Descricao writes the host and port for a server and a fixed phrase for an embedded database.
    EXPECT_EQ(TParametrosConexao::ServidorDoLocal("srv01:/d.fdb").Descricao(), "srv01 porta: 3050");
    EXPECT_EQ(TParametrosConexao::ServidorDoLocal("/d.fdb").Descricao(), "banco embutido");
}

// The demo office's password is warned about only where it travels to another machine.
TEST(FirebirdLocal, AvisoDaSenhaDeDemonstracaoSoParaServidorDaRede) {
    // A warning appears only when the password equals SenhaBancoPadrao and the host is not this
    // machine. It never contains the password, and it does name the host part before the first
    // colon.
    const QString demo = Configuracao::SenhaBancoPadrao();
    const struct {
        const char* local;
        bool demonstracao;
        bool aviso;
    } casos[] = {
        {"srv01:/dados/QIR.FDB", true, true},      {"192.0.2.2/3050:/dados/QIR.FDB", true, true},
        {"srv01:/dados/QIR.FDB", false, false},    {"localhost:/dados/QIR.FDB", true, false},
        {"127.0.0.1:/dados/QIR.FDB", true, false}, {"/dados/QIR.FDB", true, false},
    };
    for (const auto& c : casos) {
        TParametrosConexao p;
        p.local = QString::fromLatin1(c.local);
        p.senha = c.demonstracao ? demo : QStringLiteral("Xk29dLq0Zt7mPa4s");
        const QString aviso = p.AvisoSenhaPadrao();
        EXPECT_EQ(!aviso.isEmpty(), c.aviso) << c.local;
        EXPECT_FALSE(aviso.contains(demo)) << "the warning must not show the password";
        if (c.aviso) {
            EXPECT_TRUE(aviso.contains(p.local.left(p.local.indexOf(u':')))) << aviso.toStdString();
        }
    }
}

// SMALLINT comes back as Integer, and NUMERIC, DECIMAL, FLOAT and DOUBLE come back as Float. CHAR
// is padded to its declared 5, and the time keeps its 123 milliseconds. The second row, holding
// only ID, must read null everywhere else.
TEST_F(FirebirdEmbutido, CadaTipoIdaEVoltaPorParametrosENulosContinuamNulos) {
    m_anexo->Executa(QString::fromLatin1(kTabelaTipos));
    const QDate data(2016, 12, 11);
    const QTime hora(14, 5, 9, 123);
    const QByteArray binario = BytesAleatorios(4096);
    m_anexo->Executa(
        QStringLiteral("INSERT INTO TIPOS VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
        {1, -32768, 2147483647, Q_INT64_C(9000000000123), 1234.56, -12.3456, 1.5, 0.1, QStringLiteral("ab"),
         QStringLiteral("São João"), data, hora, QDateTime(data, hora), true, binario,
         QStringLiteral("memória")});
    m_anexo->Executa(QStringLiteral("INSERT INTO TIPOS (ID) VALUES (2)"));

    TDataSet ds = m_anexo->Consulta(QStringLiteral("SELECT * FROM TIPOS ORDER BY ID"));
    ASSERT_EQ(ds.RecordCount(), 2);
    ASSERT_EQ(ds.FieldCount(), 16);
    const struct {
        const char* campo;
        TFieldType tipo;
        QVariant valor;
    } esperado[] = {
        {"C_SMALL", TFieldType::Integer, -32768},
        {"C_INT", TFieldType::Integer, 2147483647},
        {"C_BIG", TFieldType::LargeInt, Q_INT64_C(9000000000123)},
        {"C_NUM", TFieldType::Float, 1234.56},
        {"C_DEC", TFieldType::Float, -12.3456},
        {"C_FLOAT", TFieldType::Float, 1.5},
        {"C_DOUBLE", TFieldType::Float, 0.1},
        {"C_CHAR", TFieldType::String, QStringLiteral("ab   ")},
        {"C_VARCHAR", TFieldType::String, QStringLiteral("São João")},
        {"C_DATE", TFieldType::Date, data},
        {"C_TIME", TFieldType::Time, hora},
        {"C_TS", TFieldType::DateTime, QDateTime(data, hora)},
        {"C_BOOL", TFieldType::Boolean, true},
        {"C_BIN", TFieldType::Blob, binario},
        {"C_MEMO", TFieldType::Memo, QStringLiteral("memória")},
    };
    for (const auto& e : esperado) {
        const TField campo = ds.FieldByName(QString::fromLatin1(e.campo));
        EXPECT_EQ(campo.DataType(), e.tipo) << e.campo;
        EXPECT_EQ(campo.Value(), e.valor) << e.campo;
    }
    EXPECT_EQ(ds.FieldByName(QStringLiteral("C_VARCHAR")).Size(), 20);
    EXPECT_TRUE(ds.FieldByName(QStringLiteral("ID")).Required());
    EXPECT_FALSE(ds.FieldByName(QStringLiteral("C_INT")).Required());

    ds.Next();
    // Starts at 1 because field 0 is ID, the only value row 2 has.
    for (int i = 1; i < ds.FieldCount(); ++i)
        EXPECT_TRUE(ds.Fields(i).IsNull()) << ds.Fields(i).FieldName().toStdString();
}

TEST_F(FirebirdEmbutido, ParametrosNulosEBlobsGrandesIdaEVolta) {
    m_anexo->Executa(QString::fromLatin1(kTabelaTipos));
    const QByteArray megabyte = BytesAleatorios(1024 * 1024);
    QString textoLongo;
    while (textoLongo.size() < 100000)
        textoLongo += QStringLiteral("Atenção: senha %1 na posição Ç. ").arg(textoLongo.size());
    // Nulls go in both as an invalid QVariant and as an invalid QDate. The 1 MiB blob and the memo
    // over 100000 characters have to survive the round trip whole.
    m_anexo->Executa(QStringLiteral("INSERT INTO TIPOS (ID, C_INT, C_VARCHAR, C_DATE, C_BIN, C_MEMO) "
                                    "VALUES (?, ?, ?, ?, ?, ?)"),
                     {7, QVariant(), QVariant(), QDate(), megabyte, textoLongo});

    const TDataSet ds =
        m_anexo->Consulta(QStringLiteral("SELECT C_INT, C_VARCHAR, C_DATE, C_BIN, C_MEMO FROM TIPOS"));
    EXPECT_TRUE(ds.FieldByName(QStringLiteral("C_INT")).IsNull());
    EXPECT_TRUE(ds.FieldByName(QStringLiteral("C_VARCHAR")).IsNull());
    EXPECT_TRUE(ds.FieldByName(QStringLiteral("C_DATE")).IsNull());
    EXPECT_EQ(ds.FieldByName(QStringLiteral("C_BIN")).AsBytes(), megabyte);
    EXPECT_EQ(ds.FieldByName(QStringLiteral("C_MEMO")).AsString(), textoLongo);
}

TEST_F(FirebirdEmbutido, TextoAcentuadoGravadoEmLatin1ELidoIgualEmQualquerCharset) {
    m_anexo->Executa(
        QStringLiteral("CREATE TABLE T (ID INTEGER, V VARCHAR(40), C CHAR(20), M BLOB SUB_TYPE 1)"));
    const QString texto = QStringLiteral("ação São João Ç");
    const QString preenchido = texto.leftJustified(20); // CHAR keeps its trailing blanks
    // The same text goes through an inline literal in row 1 and through parameters in row 2, so
    // both paths are checked.
    m_anexo->Executa(QStringLiteral("INSERT INTO T VALUES (1, '%1', '%1', '%1')").arg(texto));
    m_anexo->Executa(QStringLiteral("INSERT INTO T VALUES (2, ?, ?, ?)"), {texto, texto, texto});

    // One byte per character in the database: the text really is ISO8859_1 there.
    const TDataSet bytes =
        m_anexo->Consulta(QStringLiteral("SELECT OCTET_LENGTH(V) FROM T WHERE V = ?"), {texto});
    EXPECT_EQ(bytes.RecordCount(), 2);
    EXPECT_EQ(bytes.Fields(0).AsInteger(), texto.size());

    m_anexo.reset();
    // The same stored bytes must read back identically through ISO8859_1, UTF8 and NONE
    // connections.
    for (const QString& charset :
         {QStringLiteral("ISO8859_1"), QStringLiteral("UTF8"), QStringLiteral("NONE")}) {
        TAnexo anexo(Parametros(charset));
        TDataSet ds = anexo.Consulta(QStringLiteral("SELECT V, C, M FROM T ORDER BY ID"));
        EXPECT_EQ(ds.FieldByName(QStringLiteral("C")).Size(), 20);
        for (ds.First(); !ds.Eof(); ds.Next()) {
            EXPECT_EQ(ds.FieldByName(QStringLiteral("V")).AsString(), texto) << charset.toStdString();
            EXPECT_EQ(ds.FieldByName(QStringLiteral("C")).AsString(), preenchido) << charset.toStdString();
            EXPECT_EQ(ds.FieldByName(QStringLiteral("M")).AsString(), texto) << charset.toStdString();
        }
    }
    // Written through UTF8, read through ISO8859_1.
    TAnexo(Parametros(QStringLiteral("UTF8")))
        .Executa(QStringLiteral("INSERT INTO T VALUES (3, ?, ?, ?)"), {texto, texto, texto});
    const TDataSet ds = TAnexo(m_params).Consulta(QStringLiteral("SELECT V, C, M FROM T WHERE ID = 3"));
    EXPECT_EQ(ds.Fields(0).AsString(), texto);
    EXPECT_EQ(ds.Fields(1).AsString(), preenchido);
    EXPECT_EQ(ds.Fields(2).AsString(), texto);
}

// Characters that ISO8859_1 cannot hold are refused on the client. The error names the character
// and the charset and carries no engine codes, and the table stays empty.
TEST_F(FirebirdEmbutido, CaractereSemRepresentacaoRecusadoAntesDeEnviarNada) {
    m_anexo->Executa(QStringLiteral("CREATE TABLE T (V VARCHAR(10))"));
    const struct {
        QString sql;
        QVariantList parametros;
        QString caractere;
    } casos[] = {
        // Not valid SQL either: an engine error here would mean the text was sent.
        {QStringLiteral("INSERT INTO T VALUES ('5 €') XYZ"), {}, QStringLiteral("€")},
        {QStringLiteral("INSERT INTO T VALUES (?) XYZ"), {QStringLiteral("中文")}, QStringLiteral("中")},
    };
    for (const auto& c : casos) {
        const EFirebird erro = ErroDe([&] { m_anexo->Executa(c.sql, c.parametros); });
        EXPECT_THAT(erro.Message().toStdString(), HasSubstr(c.caractere.toStdString()));
        EXPECT_THAT(erro.Message().toStdString(), HasSubstr("ISO8859_1"));
        EXPECT_TRUE(erro.Codigos().empty());
    }
    EXPECT_EQ(m_anexo->Consulta(QStringLiteral("SELECT COUNT(*) FROM T")).Fields(0).AsInteger(), 0);
}

// A TTransacao is active from construction. Its work stays invisible to another attachment until
// Commit, and Inicia starts a new one. Destroying an active transaction rolls it back, which is
// why the final UPDATE touches only row 1.
TEST_F(FirebirdEmbutido, TrabalhoConfirmadoApareceDesfeitoNao) {
    m_anexo->Executa(QStringLiteral("CREATE TABLE T (ID INTEGER)"));
    TAnexo outro(m_params);
    const auto conta = [&] {
        return outro.Consulta(QStringLiteral("SELECT COUNT(*) FROM T")).Fields(0).AsInteger();
    };

    TTransacao t(*m_anexo);
    EXPECT_EQ(t.Executa(QStringLiteral("INSERT INTO T VALUES (1)")), 1);
    EXPECT_EQ(conta(), 0);
    t.Commit();
    EXPECT_FALSE(t.Ativa());
    EXPECT_EQ(conta(), 1);

    t.Inicia();
    t.Executa(QStringLiteral("INSERT INTO T VALUES (2)"));
    t.Rollback();
    EXPECT_EQ(conta(), 1);

    {
        TTransacao esquecida(*m_anexo);
        esquecida.Executa(QStringLiteral("INSERT INTO T VALUES (3)"));
        EXPECT_TRUE(m_anexo->TemTransacaoAtiva());
    }
    EXPECT_FALSE(m_anexo->TemTransacaoAtiva());
    EXPECT_EQ(conta(), 1);
    EXPECT_EQ(m_anexo->Executa(QStringLiteral("UPDATE T SET ID = ID + 1")), 1);
}

// Queries share one read-only transaction for a while, without starting and committing each:
// they still see whatever other attachments commit, and the transaction counts as no work left
// open (an attachment handed back to a pool keeps it).
TEST_F(FirebirdEmbutido, ConsultasDividemUmaLeituraQueVeOConfirmado) {
    m_anexo->Executa(QStringLiteral("CREATE TABLE T (ID INTEGER)"));
    TAnexo leitor(m_params);
    const auto transacao = [&] {
        return leitor.Consulta(QStringLiteral("SELECT CURRENT_TRANSACTION FROM RDB$DATABASE"))
            .Fields(0)
            .AsLargeInt();
    };
    const auto conta = [&] {
        return leitor.Consulta(QStringLiteral("SELECT COUNT(*) FROM T")).Fields(0).AsInteger();
    };
    // The transaction id stays the same across queries while a commit from another attachment
    // becomes visible. Holding this read transaction does not count as TemTransacaoAtiva, and
    // DesfazTransacoes returns true and keeps it. Only EncerraLeitura makes the next query start a
    // new one.
    const qint64 primeira = transacao();
    EXPECT_EQ(conta(), 0);
    m_anexo->Executa(QStringLiteral("INSERT INTO T VALUES (1)"));
    EXPECT_EQ(conta(), 1);
    EXPECT_EQ(transacao(), primeira);
    EXPECT_FALSE(leitor.TemTransacaoAtiva());
    EXPECT_TRUE(leitor.DesfazTransacoes());
    EXPECT_EQ(transacao(), primeira);

    leitor.EncerraLeitura();
    EXPECT_NE(transacao(), primeira);
}

TEST_F(FirebirdEmbutido, ProcedimentosQueDevolvemLinhasTemAsEscritasConfirmadasPeloChamador) {
    m_anexo->Executa(QStringLiteral("CREATE TABLE LOG_P (N INTEGER)"));
    m_anexo->Executa(QStringLiteral(
        "CREATE PROCEDURE GERA (QTD INTEGER) RETURNS (N INTEGER) AS BEGIN N = 0; "
        "WHILE (N < QTD) DO BEGIN N = N + 1; INSERT INTO LOG_P VALUES (:N); SUSPEND; END END"));
    m_anexo->Executa(QStringLiteral("CREATE PROCEDURE DOBRO (X INTEGER) RETURNS (Y INTEGER) AS BEGIN INSERT "
                                    "INTO LOG_P VALUES (:X); Y = X * 2; END"));

    // A selectable procedure yields one row per SUSPEND, three here, each also inserting into
    // LOG_P.
    TDataSet selecionavel = m_anexo->Consulta(QStringLiteral("SELECT N FROM GERA(?)"), {3});
    EXPECT_EQ(selecionavel.RecordCount(), 3);
    selecionavel.Last();
    EXPECT_EQ(selecionavel.FieldByName(QStringLiteral("n")).AsInteger(), 3);

    // EXECUTE PROCEDURE through Consulta returns its outputs as a single row: DOBRO(21) gives 42.
    const TDataSet executavel = m_anexo->Consulta(QStringLiteral("EXECUTE PROCEDURE DOBRO(21)"));
    ASSERT_EQ(executavel.RecordCount(), 1);
    EXPECT_EQ(executavel.FieldByName(QStringLiteral("Y")).AsInteger(), 42);

    {
        TTransacao t(*m_anexo);
        // Executa counts the two rows the select returns, and the Commit makes GERA's two inserts
        // permanent.
        EXPECT_EQ(t.Executa(QStringLiteral("SELECT N FROM GERA(2)")), 2);
        t.Commit();
    }
    TAnexo outro(m_params);
    // 3 inserts from GERA(3), 1 from DOBRO and 2 from GERA(2). All of them are visible from a new
    // attachment, including those made through Consulta.
    EXPECT_EQ(outro.Consulta(QStringLiteral("SELECT COUNT(*) FROM LOG_P")).Fields(0).AsInteger(), 3 + 1 + 2);
}

// Primary key, foreign key in both directions, CHECK and NOT NULL violations all classify as
// Restricao with SQLSTATE 23000. An unknown table is Outra. Each message keeps the engine's full
// text and codes, and none counts as a connection failure.
TEST_F(FirebirdEmbutido, ErrosDoMotorClassificadosPeloCodigoComOTextoInteiro) {
    m_anexo->Executa(QStringLiteral(
        "CREATE TABLE PAI (ID INTEGER NOT NULL PRIMARY KEY, Q INTEGER NOT NULL CHECK (Q > 0))"));
    m_anexo->Executa(QStringLiteral(
        "CREATE TABLE FILHO (ID INTEGER NOT NULL PRIMARY KEY, PAI INTEGER REFERENCES PAI(ID))"));
    m_anexo->Executa(QStringLiteral("INSERT INTO PAI VALUES (1, 1)"));
    m_anexo->Executa(QStringLiteral("INSERT INTO FILHO VALUES (1, 1)"));
    const struct {
        const char* sql;
        ClasseErroFirebird classe;
        const char* linha; // one line of the engine's text that must be there
    } casos[] = {
        {"INSERT INTO PAI VALUES (1, 5)", ClasseErroFirebird::Restricao, "Problematic key value"},
        {"INSERT INTO FILHO VALUES (2, 99)", ClasseErroFirebird::Restricao, "FOREIGN KEY"},
        {"DELETE FROM PAI", ClasseErroFirebird::Restricao, "references are present"},
        {"INSERT INTO PAI VALUES (2, 0)", ClasseErroFirebird::Restricao, "CHECK"},
        {"INSERT INTO PAI (ID) VALUES (3)", ClasseErroFirebird::Restricao, "\"PAI\".\"Q\""},
        {"SELECT * FROM NAO_EXISTE", ClasseErroFirebird::Outra, "NAO_EXISTE"},
    };
    for (const auto& c : casos) {
        const EFirebird erro = ErroDe([&] { m_anexo->Executa(QString::fromLatin1(c.sql)); });
        EXPECT_EQ(erro.Classe(), c.classe) << c.sql;
        EXPECT_EQ(erro.Falha(), FalhaConexao::Nenhuma) << c.sql;
        EXPECT_FALSE(erro.Codigos().empty()) << c.sql;
        EXPECT_THAT(erro.Message().toStdString(), HasSubstr(c.linha)) << c.sql;
        if (c.classe == ClasseErroFirebird::Restricao) {
            EXPECT_EQ(erro.SqlState(), QStringLiteral("23000")) << c.sql;
        }
    }
    // A failed statement leaves the attachment usable.
    EXPECT_TRUE(m_anexo->Conectado());
    EXPECT_EQ(m_anexo->Consulta(QStringLiteral("SELECT COUNT(*) FROM PAI")).Fields(0).AsInteger(), 1);
}

TEST_F(FirebirdEmbutido, ContagemErradaDeParametrosEBancoExistenteSaoErrosClaros) {
    m_anexo->Executa(QStringLiteral("CREATE TABLE T (A INTEGER, B INTEGER)"));
    const EFirebird poucos =
        ErroDe([&] { m_anexo->Executa(QStringLiteral("INSERT INTO T VALUES (?, ?)"), {1}); });
    // Too few parameters for the markers: the message includes the expected count, 2.
    EXPECT_THAT(poucos.Message().toStdString(), HasSubstr("2"));

    // Creating over an existing database raises an error that names its location.
    const EFirebird existe = ErroDe([&] { CriaBanco(m_params); });
    EXPECT_THAT(existe.Message().toStdString(), HasSubstr(m_params.local.toStdString()));
}

// Skipped when isql-fb is missing. The other process's error shows this process holds the embedded
// file to itself, while its own attachment keeps working; the run is bounded at 30 s.
TEST_F(FirebirdEmbutido, OutroProcessoNaoAbreOArquivoEmbutido) {
    const QString isql = QStandardPaths::findExecutable(QStringLiteral("isql-fb"));
    if (isql.isEmpty())
        GTEST_SKIP() << "isql-fb (firebird3.0-utils) is not installed";
    QProcess outro;
    outro.start(isql,
                {QStringLiteral("-q"), QStringLiteral("-user"), QStringLiteral("SYSDBA"), m_params.local});
    outro.write("SELECT 1 FROM RDB$DATABASE;\n");
    outro.closeWriteChannel();
    ASSERT_TRUE(outro.waitForFinished(30000));
    EXPECT_THAT(outro.readAllStandardError().toStdString(), HasSubstr("Database already opened"));
    // ... while this process goes on using it.
    EXPECT_EQ(m_anexo->Consulta(QStringLiteral("SELECT 1 FROM RDB$DATABASE")).Fields(0).AsInteger(), 1);
}

// The pool keeps at most one idle attachment per database here. A returned attachment has its open
// transaction rolled back, so row 1 is gone when the same pointer is lent again. A second Obtem
// while the first is out opens a new attachment, and Descarta keeps a broken one out of the pool.
TEST_F(FirebirdEmbutido, PoolReusaAnexoSaudavelEDesfazOQueFicouAberto) {
    m_anexo->Executa(QStringLiteral("CREATE TABLE T (ID INTEGER)"));
    TPoolAnexos pool(1);
    TAnexo* primeiro = nullptr;
    std::optional<TTransacao> esquecida;
    {
        TAnexoDoPool anexo = pool.Obtem(m_params);
        primeiro = anexo.get();
        esquecida.emplace(*anexo);
        esquecida->Executa(QStringLiteral("INSERT INTO T VALUES (1)"));
    }
    EXPECT_FALSE(esquecida->Ativa());
    esquecida.reset();
    EXPECT_EQ(pool.Ociosos(), 1);
    {
        TAnexoDoPool a = pool.Obtem(m_params);
        EXPECT_EQ(a.get(), primeiro);
        EXPECT_EQ(a->Consulta(QStringLiteral("SELECT COUNT(*) FROM T")).Fields(0).AsInteger(), 0);
        TAnexoDoPool b = pool.Obtem(m_params); // the idle one is taken: a new attachment
        EXPECT_NE(b.get(), primeiro);
    }
    EXPECT_EQ(pool.Ociosos(), 1); // at most one idle per database here
    {
        TAnexoDoPool quebrado = pool.Obtem(m_params);
        quebrado.Descarta();
    }
    EXPECT_EQ(pool.Ociosos(), 0);
    pool.Esvazia();
}

// A prepared attachment is the one the first Obtem lends (no second attach: the database sees two
// user attachments, the test's and that one); a preparation that failed raises its error there.
TEST_F(FirebirdEmbutido, PoolPreparaOAnexoQueOPrimeiroObtemRecebe) {
    const auto Anexos = [this] {
        return m_anexo
            ->Consulta(QStringLiteral("SELECT COUNT(*) FROM MON$ATTACHMENTS WHERE MON$SYSTEM_FLAG = 0"))
            .Fields(0)
            .AsInteger();
    };
    TPoolAnexos pool(1);
    // Prepara opens the attachment ahead of time. Calling it twice for one database adds nothing:
    // the monitoring count below is 2, the test's attachment plus the prepared one.
    pool.Prepara(m_params);
    pool.Prepara(m_params); // one preparation per database
    {
        TAnexoDoPool anexo = pool.Obtem(m_params);
        EXPECT_EQ(anexo->Consulta(QStringLiteral("SELECT 1 FROM RDB$DATABASE")).Fields(0).AsInteger(), 1);
        EXPECT_EQ(Anexos(), 2);
        EXPECT_EQ(pool.Ociosos(), 0);
    }
    EXPECT_EQ(pool.Ociosos(), 1);

    TParametrosConexao ausente = m_params;
    ausente.local = m_pasta.filePath(QStringLiteral("nao-existe.fdb"));
    // Preparing a missing file raises nothing by itself. The error surfaces at Obtem, naming the
    // file, and the file is not created along the way.
    pool.Prepara(ausente);
    const EFirebird erro = ErroDe([&] { pool.Obtem(ausente); });
    EXPECT_TRUE(erro.Message().contains(QStringLiteral("nao-existe.fdb"))) << erro.Message().toStdString();
    EXPECT_FALSE(QFile::exists(ausente.local));
    pool.Esvazia();
}

// --- Against the server -----------------------------------------------------------------------

TEST_F(FirebirdServidor, ConexaoRecusadaERejeitadaSaoDistinguidas) {
    TParametrosConexao fechado = m_sysdba;
    fechado.local = QStringLiteral("%1/3059:/tmp/qir-fbserver/nada.fdb").arg(m_servidor);
    const EFirebird recusada = ErroDe([&] { TAnexo anexo(fechado); });
    EXPECT_EQ(recusada.Classe(), ClasseErroFirebird::Recusada);
    EXPECT_EQ(recusada.Falha(), FalhaConexao::Recusada);
    EXPECT_THAT(recusada.Message().toStdString(), HasSubstr("Unable to complete network request"));
    EXPECT_THAT(recusada.Message().toStdString(), HasSubstr("\n-Failed to establish a connection."));

    TParametrosConexao senhaErrada = m_sysdba;
    senhaErrada.usuario = QStringLiteral("KORVA");
    senhaErrada.senha = QStringLiteral("nao-e-esta");
    const EFirebird rejeitada = ErroDe([&] { TAnexo anexo(senhaErrada); });
    EXPECT_EQ(rejeitada.Classe(), ClasseErroFirebird::Outra);
    EXPECT_EQ(rejeitada.Falha(), FalhaConexao::Nenhuma);
    EXPECT_FALSE(rejeitada.Message().isEmpty());
}

// t1 holds the row. The thread's update waits on it. Polling MON$STATEMENTS every 20 ms, for up to
// 20 s, until the second attachment's statement shows state 1 makes t1 commit only while t2 waits.
// The waiter then gets Conflito with SQLSTATE 40001, and the row keeps t1's value.
TEST_F(FirebirdServidor, EscritorQueEsperouPorLinhaConfirmadaRecebeConflito) {
    TAnexo primeiro(m_sysdba);
    TAnexo segundo(m_sysdba);
    const qint64 idSegundo = IdDe(segundo);
    TTransacao t1(primeiro);
    t1.Executa(QStringLiteral("UPDATE T SET V = 1 WHERE ID = 1"));

    std::optional<EFirebird> erro;
    std::thread esperando([&] {
        try {
            TTransacao t2(segundo);
            t2.Executa(QStringLiteral("UPDATE T SET V = 2 WHERE ID = 1"));
            t2.Commit();
        } catch (const EFirebird& e) {
            erro = e;
        }
    });
    // Commit only once the second writer is blocked on the row.
    QElapsedTimer relogio;
    relogio.start();
    while (relogio.elapsed() < 20000 &&
           m_banco->Consulta(QStringLiteral("SELECT COUNT(*) FROM MON$STATEMENTS WHERE MON$ATTACHMENT_ID = ? "
                                            "AND MON$STATE = 1"),
                             {idSegundo})
                   .Fields(0)
                   .AsInteger() == 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    t1.Commit();
    esperando.join();

    ASSERT_TRUE(erro.has_value());
    EXPECT_EQ(erro->Classe(), ClasseErroFirebird::Conflito);
    EXPECT_EQ(erro->SqlState(), QStringLiteral("40001"));
    EXPECT_EQ(m_banco->Consulta(QStringLiteral("SELECT V FROM T")).Fields(0).AsInteger(), 1);
}

TEST_F(FirebirdServidor, AnexoDerrubadoFicaPerdidoEDesconectado) {
    TAnexo anexo(m_sysdba);
    const qint64 id = IdDe(anexo);
    TTransacao transacao(anexo);
    transacao.Executa(QStringLiteral("UPDATE T SET V = 5"));
    // The attachment is killed with an update pending, so the next call fails as Perdida with
    // SemEfeito false. After that Conectado and Ping are false, Rollback raises nothing, and a
    // read-only query fails as Perdida with SemEfeito true.
    Derruba(id);

    const EFirebird perdida = ErroDe([&] { transacao.Executa(QStringLiteral("SELECT * FROM T")); });
    EXPECT_EQ(perdida.Classe(), ClasseErroFirebird::Perdida);
    EXPECT_EQ(perdida.Falha(), FalhaConexao::Perdida);
    EXPECT_FALSE(perdida.Message().isEmpty());
    EXPECT_FALSE(perdida.SemEfeito()) << "the update before it may have been done";
    EXPECT_FALSE(anexo.Conectado());
    EXPECT_FALSE(anexo.Ping());
    transacao.Rollback(); // nothing left to undo on a dead link: no error
    EXPECT_FALSE(transacao.Ativa());
    const EFirebird depois = ErroDe([&] { anexo.Consulta(QStringLiteral("SELECT * FROM T")); });
    EXPECT_EQ(depois.Classe(), ClasseErroFirebird::Perdida);
    EXPECT_TRUE(depois.SemEfeito()) << "a read-only query changes nothing";
}

// A network that stops carrying anything, between this process and the server: a call gives up
// after its bound instead of waiting as long as the stall lasts, the attach too, and a call right
// after a silent one fails at once. The relay lets go after a while, so that without a bound the
// calls would come back, late and successful.
TEST_F(FirebirdServidor, RedeParadaCustaOPrazoNaoAParada) {
    ProxyTcp rele(PortaDoServidor());
    TParametrosConexao pelaRede = m_sysdba;
    pelaRede.local =
        QStringLiteral("127.0.0.1/%1:%2").arg(rele.Porta()).arg(m_local.mid(m_local.indexOf(u':') + 1));
    pelaRede.prazoMs = 1000;
    TAnexo anexo(pelaRede);
    EXPECT_EQ(anexo.Consulta(QStringLiteral("SELECT V FROM T")).Fields(0).AsInteger(), 0);

    rele.Trava();
    std::atomic<bool> fim{false};
    // Releases the relay after at most 80 × 100 ms = 8 s, or sooner once fim is set, so the test
    // never leaves it stalled.
    std::thread soltura([&] {
        for (int i = 0; i < 80 && !fim; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        rele.Solta();
    });
    QElapsedTimer relogio;
    relogio.start();
    const EFirebird parada = ErroDe([&] { anexo.Consulta(QStringLiteral("SELECT V + 1 FROM T")); });
    EXPECT_LT(relogio.elapsed(), 3000);
    EXPECT_EQ(parada.Classe(), ClasseErroFirebird::Perdida);
    EXPECT_THAT(parada.Message().toStdString(), HasSubstr("não respondeu em 1 s"));
    EXPECT_FALSE(anexo.Conectado());

    relogio.restart();
    // Right after a call that timed out, a new attach fails in under 500 ms as Recusada, without
    // waiting out the bound again.
    const EFirebird emSeguida = ErroDe([&] { TAnexo outro(pelaRede); });
    EXPECT_LT(relogio.elapsed(), 500);
    EXPECT_EQ(emSeguida.Classe(), ClasseErroFirebird::Recusada);

    std::this_thread::sleep_for(std::chrono::milliseconds(1100)); // the server is tried again
    relogio.restart();
    // Past the 1.1 s pause the server is tried once more, so this attach waits its full bound
    // before failing as Recusada with the same message.
    const EFirebird anexando = ErroDe([&] { TAnexo outro(pelaRede); });
    EXPECT_LT(relogio.elapsed(), 3500);
    EXPECT_EQ(anexando.Classe(), ClasseErroFirebird::Recusada);
    EXPECT_THAT(anexando.Message().toStdString(), HasSubstr("não respondeu em 1 s"));
    fim = true;
    soltura.join();
}

TEST_F(FirebirdServidor, PoolTrocaAnexoDerrubadoEnquantoOcioso) {
    // The second argument, 0 ms, makes every idle attachment get pinged before it is lent, so the
    // one killed while idle is replaced: a new id that still reads the data.
    TPoolAnexos pool(4, std::chrono::milliseconds(0)); // every idle one is pinged
    qint64 idAntigo = 0;
    {
        TAnexoDoPool anexo = pool.Obtem(m_sysdba);
        idAntigo = IdDe(*anexo);
    }
    ASSERT_EQ(pool.Ociosos(), 1);
    Derruba(idAntigo);
    {
        TAnexoDoPool anexo = pool.Obtem(m_sysdba);
        EXPECT_NE(IdDe(*anexo), idAntigo);
        EXPECT_EQ(anexo->Consulta(QStringLiteral("SELECT V FROM T")).Fields(0).AsInteger(), 0);
    }
    EXPECT_EQ(pool.Ociosos(), 1);
    pool.Esvazia();
    EXPECT_EQ(pool.Ociosos(), 0);
}

TEST_F(FirebirdServidor, CriarBancoExistenteNomeiaOBancoComOMotivoDoMotor) {
    // The error names the location and carries engine codes, and the existing database still has
    // its one row.
    const EFirebird erro = ErroDe([&] { CriaBanco(m_sysdba); });
    EXPECT_THAT(erro.Message().toStdString(), HasSubstr(m_local.toStdString()));
    EXPECT_FALSE(erro.Codigos().empty());
    EXPECT_EQ(m_banco->Consulta(QStringLiteral("SELECT COUNT(*) FROM T")).Fields(0).AsInteger(), 1);
}

TEST_F(FirebirdServidor, ServicosInformamAVersaoDoServidor) {
    // The reported version must contain ENGINE_VERSION, and Texto joins the version, the
    // implementation and the service version with spaces. The same call on port 3059 fails as
    // Recusada.
    const TVersaoServidor versao = ObtemVersaoServidor(m_servidor, QStringLiteral("SYSDBA"),
                                                       qEnvironmentVariable("QIR_SYSDBA_PASSWORD"));
    const TDataSet motor = m_banco->Consulta(
        QStringLiteral("SELECT RDB$GET_CONTEXT('SYSTEM', 'ENGINE_VERSION') FROM RDB$DATABASE"));
    EXPECT_THAT(versao.versao.toStdString(), HasSubstr(motor.Fields(0).AsString().toStdString()));
    EXPECT_FALSE(versao.implementacao.isEmpty());
    EXPECT_GT(versao.versaoServico, 0);
    EXPECT_EQ(versao.Texto(),
              QStringLiteral("%1 %2 %3").arg(versao.versao, versao.implementacao).arg(versao.versaoServico));

    const EFirebird recusada = ErroDe([&] {
        ObtemVersaoServidor(m_servidor + QStringLiteral("/3059"), QStringLiteral("SYSDBA"),
                            QStringLiteral("x"));
    });
    EXPECT_EQ(recusada.Classe(), ClasseErroFirebird::Recusada);
}

} // namespace
