/*
 * Tests the day log writer, the script splitters, small text, date and INI helpers, the exception
 * handler's sorting of failures and the routing of exceptions thrown inside Qt events. Each test
 * runs inside a PastaProgramaTeste, so the program folder, and with it the LOG folder and the day
 * file from ArquivoLogDoDia, belong to that test alone. The handler tests also capture message
 * boxes through CapturaCaixas. Some tests change process-wide settings (the connection-failure
 * destination, gv_EncerraNaFalhaConexao, the application's exception handler) and put them back
 * before they end, so later tests see the defaults.
 */
#include "platform/gui/Aplicacao.h"
#include "services/untLib_Funcoes.h"
#include "services/untLib_Mensagem.h"
#include "support/Suporte.h"
#include "support/TextoArquivo.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QStringDecoder>
#include <functional>
#include <gtest/gtest.h>

namespace {

// An Exception whose Falha reports a chosen FalhaConexao, so the handler's choice can be tested by
// failure kind apart from the message text.
class FalhaDeTeste final : public Exception {
public:
    FalhaDeTeste(QString mensagem, FalhaConexao falha) : Exception(std::move(mensagem)), m_falha(falha) {}
    FalhaConexao Falha() const override { return m_falha; }

private:
    FalhaConexao m_falha;
};

// The parameter is unused; the file is found through ArquivoLogDoDia, decoded by TextoDoArquivo
// and split on CR LF. A missing file gives an empty list.
QStringList LinhasDoLog(const PastaProgramaTeste& pasta) {
    Q_UNUSED(pasta);
    QFile f(ArquivoLogDoDia());
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return TextoDoArquivo(f.readAll()).split(QStringLiteral("\r\n"));
}

TEST(GravaLog, SoOInterruptorSEscreve) {
    PastaProgramaTeste pasta;
    // Only the exact text "S" writes; lowercase, "N", empty, padded and doubled values do not, and
    // not even the LOG folder is created.
    for (const char* chave : {"s", "N", "", " S", "SS"})
        GravaLog("nada", chave);
    EXPECT_FALSE(QDir(pasta.Caminho("LOG")).exists());

    GravaLog("primeira", "S");
    GravaLog(QString::fromUtf8("ação SISTEMA FINALIZADO"), "S");
    GravaLog("terceira", "S");
    // The day file is LOG/Log_ddMMyyyy.txt, e.g. Log_11122016.txt for 11 December 2016.
    const QString esperado = pasta.Caminho("LOG/Log_" + QDate::currentDate().toString("ddMMyyyy") + ".txt");
    EXPECT_EQ(QFileInfo(ArquivoLogDoDia()).absoluteFilePath(), QFileInfo(esperado).absoluteFilePath());
    const QStringList linhas = LinhasDoLog(pasta);
    ASSERT_EQ(linhas.size(), 5); // three lines, the separator and the empty text after the last CR LF
    // Each line starts with an 8-character hh:mm:ss time, followed by two spaces and the text.
    EXPECT_TRUE(QTime::fromString(linhas[0].left(8), "hh:mm:ss").isValid());
    EXPECT_EQ(linhas[0].mid(8), "  primeira");
    EXPECT_EQ(linhas[1].mid(8), QString::fromUtf8("  ação SISTEMA FINALIZADO"));
    // After the text containing "SISTEMA FINALIZADO" a line of three spaces is written, which is
    // why the third text sits at index 3.
    EXPECT_EQ(linhas[2], "   ");
    EXPECT_EQ(linhas[3].mid(8), "  terceira");
    EXPECT_EQ(linhas[4], "");
}

// A new day file is UTF-8 with every character intact; a day file an older version began in
// Latin-1 keeps Latin-1, so no file mixes the two encodings.
TEST(GravaLog, ArquivoNovoEmUtf8EArquivoJaComecadoMantemACodificacao) {
    // Holds characters outside Latin-1 (en dash, typographic quotes, euro sign), which only UTF-8
    // can keep.
    const QString texto = QString::fromUtf8("Atenção – “Guichê 2” € ok");
    const auto bytesDoLog = [] {
        QFile f(ArquivoLogDoDia());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    {
        PastaProgramaTeste pasta;
        GravaLog(texto, "S");
        GravaLog(QStringLiteral("segunda"), "S");
        // A strict UTF-8 decoder; no error means the whole file is valid UTF-8.
        QStringDecoder utf8(QStringDecoder::Utf8);
        const QString lido = utf8.decode(bytesDoLog());
        EXPECT_FALSE(utf8.hasError());
        EXPECT_TRUE(lido.contains(texto)) << lido.toStdString();
        EXPECT_TRUE(lido.endsWith(QStringLiteral("  segunda\r\n")));
    }
    {
        PastaProgramaTeste pasta;
        // A day file already begun in Latin-1.
        const QByteArray anterior = QString::fromUtf8("09:00:00  Sessão anterior\r\n").toLatin1();
        pasta.EscreveArquivo("LOG/" + QFileInfo(ArquivoLogDoDia()).fileName(), anterior);
        GravaLog(QString::fromUtf8("Conexão"), "S");
        const QByteArray bytes = bytesDoLog();
        EXPECT_TRUE(bytes.startsWith(anterior));
        // Decoding as Latin-1 gives back "Conexão" only if the new line was written in Latin-1 as
        // well.
        EXPECT_TRUE(QString::fromLatin1(bytes).endsWith(QString::fromUtf8("  Conexão\r\n")));
    }
}

// A log that cannot be written never stops the caller: the failure goes to standard error once,
// and again only after the log has worked in between. The suite runs as root, which writes through
// permissions, so the failures are real ones: a file where the folder should be, a full disk.
TEST(GravaLog, FalhaDeGravacaoVaiUmaVezParaOErroPadrao) {
    const struct {
        const char* caso;
        std::function<void(PastaProgramaTeste&)> estraga;
    } casos[] = {
        {"pasta", [](PastaProgramaTeste& p) { p.EscreveArquivo("LOG", "um arquivo no lugar da pasta"); }},
        {"disco cheio",
         [](PastaProgramaTeste& p) {
             QDir().mkpath(p.Caminho("LOG"));
             // Writes through a link to /dev/full fail with no space left, so the disk-full case
             // is a real write error.
             ASSERT_TRUE(QFile::link("/dev/full", ArquivoLogDoDia()));
         }},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        PastaProgramaTeste pasta;
        c.estraga(pasta);
        // gtest's stderr capture collects what GravaLog reports about the failure.
        testing::internal::CaptureStderr();
        EXPECT_NO_THROW(GravaLog("primeira perdida", "S"));
        EXPECT_NO_THROW(GravaLog("segunda perdida", "S"));
        const std::string erros = testing::internal::GetCapturedStderr();
        EXPECT_NE(erros.find("primeira perdida"), std::string::npos) << erros;
        EXPECT_NE(erros.find(pasta.Caminho("LOG").toStdString()), std::string::npos) << erros;
        // The second failure in a row is not reported again.
        EXPECT_EQ(erros.find("segunda perdida"), std::string::npos) << erros;

        // Mended, the log takes lines again; a new failure is reported again.
        QFile::remove(pasta.Caminho("LOG"));
        QFile::remove(ArquivoLogDoDia());
        GravaLog("de volta", "S");
        EXPECT_TRUE(LinhasDoLog(pasta).join("\n").contains("  de volta"));
        QDir(pasta.Caminho("LOG")).removeRecursively();
        pasta.EscreveArquivo("LOG", "de novo");
        // After a successful write, a new failure is reported once more.
        testing::internal::CaptureStderr();
        GravaLog("terceira perdida", "S");
        EXPECT_NE(testing::internal::GetCapturedStderr().find("terceira perdida"), std::string::npos);
        // Leaves the log working for the next case.
        QFile::remove(pasta.Caminho("LOG"));
        GravaLog("restaurado", "S");
    }
}

// SeparaScript cuts at every separator; the executor's split keeps quoted texts and names whole.
TEST(SeparaScript, Casos) {
    // The separator placed between the commands of a script.
    const QString s = SeparadorScript();
    EXPECT_EQ(s, " |#|@|*|");
    struct Caso {
        QString script;
        QStringList esperado;
        // What SeparaComandosScript must return for the same script, where single-quoted texts and
        // double-quoted names are kept whole.
        QStringList comandos; // SeparaComandosScript
    } casos[] = {
        {"A" + s + "B" + s, {"A", "B"}, {"A", "B"}},
        {"A" + s + "B", {"A", "B"}, {"A", "B"}},
        {"A", {"A"}, {"A"}},
        {"", {""}, {""}},
        {"A" + s + s + "B" + s + "  \r\n", {"A", "", "B"}, {"A", "", "B"}},
        {" A " + s, {" A "}, {" A "}},
        {"X = 'a" + s + "b'" + s + "Y" + s, {"X = 'a", "b'", "Y"}, {"X = 'a" + s + "b'", "Y"}},
        {"X = 'it''s" + s + "'" + s, {"X = 'it''s", "'"}, {"X = 'it''s" + s + "'"}},
        {"\"N" + s + "\" = ''" + s + "Y", {"\"N", "\" = ''", "Y"}, {"\"N" + s + "\" = ''", "Y"}},
        {"X = 'aberto" + s + "Y", {"X = 'aberto", "Y"}, {"X = 'aberto" + s + "Y"}},
    };
    for (const auto& c : casos) {
        EXPECT_EQ(SeparaScript(c.script), c.esperado) << c.script.toStdString();
        EXPECT_EQ(SeparaComandosScript(c.script), c.comandos) << c.script.toStdString();
    }
}

TEST(Utilitarios, SeparaTextoSomenteNumerosEDatasSQL) {
    // Text after the last separator is dropped, so "1|2|3" gives {"1","2"}; text with no separator
    // gives an empty list and "||" gives two empty pieces.
    EXPECT_EQ(SeparaTexto("1|2|3|", u'|'), QStringList({"1", "2", "3"}));
    EXPECT_EQ(SeparaTexto("1|2|3", u'|'), QStringList({"1", "2"}));
    EXPECT_TRUE(SeparaTexto("123", u'|').isEmpty());
    EXPECT_EQ(SeparaTexto("||", u'|'), QStringList({"", ""}));

    EXPECT_FALSE(SomenteNumeros(""));
    EXPECT_TRUE(SomenteNumeros("007"));
    EXPECT_FALSE(SomenteNumeros("7a"));
    EXPECT_FALSE(SomenteNumeros(" 7"));
    // An Arabic-Indic digit counts as not numeric.
    EXPECT_FALSE(SomenteNumeros(QString::fromUtf8("٣"))); // other scripts' digits are not 0-9

    // EncodeDate plus EncodeTime make one date-time value; DataSQL keeps only yyyy/MM/dd.
    EXPECT_EQ(DataSQL(EncodeDate(2016, 12, 11) + EncodeTime(14, 5, 9)), "2016/12/11");
    EXPECT_EQ(DataHoraSQL(EncodeDate(2016, 12, 11) + EncodeTime(14, 5, 9)), "2016/12/11 14:05:09");
    // Single quotes are doubled and the text is wrapped in single quotes.
    EXPECT_EQ(QuotedStr("O'Brien"), "'O''Brien'");
    EXPECT_EQ(Trim(QString::fromUtf8("\t ab c\r\n")), "ab c");
}

TEST(Utilitarios, PastaAplicacaoELeIni) {
    PastaProgramaTeste pasta;
    // PastaAplicacao is the test's own folder.
    EXPECT_EQ(PastaAplicacao(), pasta.Pasta());
    pasta.EscreveArquivo("KORVA_CLIENTE.INI", "[GERAL]\nLOG_ATIVO=S\n");
    // Section and key are matched regardless of case; a missing key returns the given default.
    EXPECT_EQ(LeIni(PastaAplicacao() + "KORVA_CLIENTE.INI", "geral", "log_ativo", "N"), "S");
    EXPECT_EQ(LeIni(PastaAplicacao() + "KORVA_CLIENTE.INI", "geral", "falta", "N"), "N");
}

class ManipulaExcecoesTeste : public ::testing::Test {
protected:
    PastaProgramaTeste pasta;
    CapturaCaixas captura;
    TExcecoes excecoes;
};

TEST_F(ManipulaExcecoesTeste, ErroDeLeituraRemotoSoEscreveNoLog) {
    // The first rule wins even when the text also mentions a refused connection.
    EXPECT_NO_THROW(excecoes.ManipulaExcecoes(
        nullptr, Exception("Remote error: Error reading data from the connection. Connection refused")));
    EXPECT_TRUE(captura.caixas.empty());
    const QStringList linhas = LinhasDoLog(pasta);
    ASSERT_GE(linhas.size(), 1);
    EXPECT_EQ(linhas[0].mid(8), "  Remote error: Error reading data from the connection");
}

TEST_F(ManipulaExcecoesTeste, ConexaoRecusadaOuPerdidaMostraACaixaEAbandonaAAcao) {
    struct Caso {
        // Raw pointers let FalhaDeTeste be held as an Exception; each one is deleted at the end of
        // its pass.
        Exception* excecao;
        const char* inicio;
    } casos[] = {
        {new Exception("socket: Connection refused"), "Não foi possível se conectar com o servidor.\r\n"},
        {new FalhaDeTeste("Unable to complete network request", FalhaConexao::Recusada),
         "Não foi possível se conectar com o servidor.\r\n"},
        {new FalhaDeTeste("Error reading data from the connection.", FalhaConexao::Perdida),
         "A conexão com o Servidor foi perdida.\r\n"},
        // A lost connection whose text says "Connection refused" gets the refused wording.
        {new FalhaDeTeste("x Connection refused", FalhaConexao::Perdida),
         "Não foi possível se conectar com o servidor.\r\n"},
    };
    for (const auto& c : casos) {
        captura.caixas.clear();
        // Each case shows one error box and then throws EAbort to abandon the action.
        EXPECT_THROW(excecoes.ManipulaExcecoes(nullptr, *c.excecao), EAbort);
        ASSERT_EQ(captura.caixas.size(), 1u);
        EXPECT_TRUE(captura.caixas[0].texto.startsWith(QString::fromUtf8(c.inicio)));
        // The box ends with a blank line and the original message.
        EXPECT_TRUE(captura.caixas[0].texto.endsWith("\r\n\r\n" + c.excecao->Message()));
        EXPECT_EQ(captura.caixas[0].icone, IconeCaixa::Erro);
        // The log line is "Connection refused: " followed by the message.
        EXPECT_TRUE(LinhasDoLog(pasta).join("\n").contains("  Connection refused: " + c.excecao->Message()));
        delete c.excecao;
    }
}

// A program with its own destination for connection failures (the kiosk) gets them there, no box;
// the action is still abandoned.
TEST_F(ManipulaExcecoesTeste, ComDestinoDoProgramaAFalhaNaoMostraCaixa) {
    QStringList recebidas;
    // With this destination set, the connection-failure text goes to the callback instead of a
    // box.
    DefineDestinoFalhaConexao([&recebidas](const QString& detalhes) { recebidas << detalhes; });
    // Restores the default destination on any exit from the test.
    const auto restaura = qScopeGuard([] { DefineDestinoFalhaConexao({}); });
    EXPECT_THROW(excecoes.ManipulaExcecoes(nullptr, FalhaDeTeste("lost", FalhaConexao::Perdida)), EAbort);
    EXPECT_TRUE(captura.caixas.empty());
    // The text is the wording for a lost connection, the advice line, a blank line and the
    // message.
    EXPECT_EQ(recebidas,
              QStringList(QString::fromUtf8("A conexão com o Servidor foi perdida.\r\n"
                                            "Verifique sua conexão de rede e tente novamente.\r\n\r\nlost")));
}

TEST_F(ManipulaExcecoesTeste, OutrasExcecoesSaoDescartadasSemPalavra) {
    // A conversion error, and a failure of kind Nenhuma, are dropped with no box, no throw and no
    // log file.
    EXPECT_NO_THROW(excecoes.ManipulaExcecoes(nullptr, EConvertError("'abc' is not a valid integer value")));
    EXPECT_NO_THROW(
        excecoes.ManipulaExcecoes(nullptr, FalhaDeTeste("violation of FOREIGN KEY", FalhaConexao::Nenhuma)));
    EXPECT_TRUE(captura.caixas.empty());
    EXPECT_FALSE(QFile::exists(ArquivoLogDoDia()));
}

TEST_F(ManipulaExcecoesTeste, DepoisDeFalharAPrimeiraConexaoUmaFalhaEncerraOProcesso) {
    gv_EncerraNaFalhaConexao = true;
    // EXPECT_EXIT runs the call in a child process, so exiting with code 1 does not end the suite.
    EXPECT_EXIT(excecoes.ManipulaExcecoes(nullptr, FalhaDeTeste("lost", FalhaConexao::Perdida)),
                ::testing::ExitedWithCode(1), "");
    // Set back so the other tests keep running after a connection failure.
    gv_EncerraNaFalhaConexao = false;
}

TEST(Aplicacao, ExcecaoQueEscapaDeUmEventoVaiAoManipulador) {
    QStringList recebidas;
    // Records every message handed to the application's exception handler.
    TAplicacaoQt::DefineManipuladorExcecao([&](QObject*, const Exception& e) { recebidas << e.Message(); });
    QObject alvo;
    QObject::connect(&alvo, &QObject::objectNameChanged, [] { throw EConvertError("falhou"); });
    class Lancador : public QObject {
    public:
        int modo = 0;
        bool event(QEvent* e) override {
            // Mode 0 throws a conversion error and mode 1 calls Abort, both before QObject::event
            // runs.
            if (e->type() == QEvent::User) {
                if (modo == 0)
                    throw EConvertError("falhou");
                Abort();
            }
            return QObject::event(e);
        }
    } lancador;
    QEvent evento(QEvent::User);
    // The exception stops the event, and sendEvent returns false.
    EXPECT_FALSE(QCoreApplication::sendEvent(&lancador, &evento));
    lancador.modo = 1; // the silent abort never reaches the handler
    EXPECT_FALSE(QCoreApplication::sendEvent(&lancador, &evento));
    // Only the conversion error reached the handler.
    EXPECT_EQ(recebidas, QStringList({"falhou"}));
    // Removes the test handler so later tests use the default.
    TAplicacaoQt::DefineManipuladorExcecao({});
}

} // namespace
