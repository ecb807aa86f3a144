// Attendant terminals on one server database at once, each a separate process calling the next
// ticket through the real data layer (qir_teste_processo proxima), with kiosks issuing tickets
// meanwhile: every ticket is called exactly once, by the terminal the database gave it to; the
// preferential/normal ratio holds across terminals; and a terminal killed while holding the
// calling semaphore stops the others only until its hold goes stale.

#include "GrupoProcessos.h"
#include "data/firebird/Anexo.h"
#include "data/firebird/Transacao.h"
#include "queue/untAtend_SenhaCTR.h"
#include "support/BancoTeste.h"
#include "support/ImpressaoQt.h"
#include "tools/AdminBanco.h"
#include "tools/ScriptsBanco.h"

#include <QProcess>
#include <chrono>
#include <gtest/gtest.h>
#include <limits>
#include <map>
#include <set>

namespace {

constexpr int kPrazoTerminaisMs = 110000;

class Terminais : public ::testing::Test {
protected:
    void SetUp() override {
        if (!banco.Disponivel())
            GTEST_SKIP() << "QIR_FB_SERVER is not set: these tests need the Firebird server";
        // Four terminals in mode TD for the types CA and IN: the demo's first one and three more.
        TAnexo anexo = Anexo();
        TTransacao t(anexo);
        for (int id = 11; id <= 13; ++id) {
            t.Executa(
                "INSERT INTO ATEND_TERMINAL (ID_ATEND_TERM, MAC_ADDRESS, ATENDIMENTO) VALUES (?, ?, 'TD')",
                {id, Mac(id)});
            for (int tipo : {1, 2})
                t.Executa("INSERT INTO ATEND_TERM_TIPO (ID_ATEND_TERM, ID_ATEND_TIPO) VALUES (?, ?)",
                          {id, tipo});
        }
        t.Commit();
    }

    static QString Mac(int terminal) {
        return QStringLiteral("02-00-00-00-00-%1").arg(terminal, 2, 10, QChar(u'0'));
    }
    static QStringList Macs() { return {Mac(1), Mac(11), Mac(12), Mac(13)}; }
    TAnexo Anexo() const { return TAnexo(TAdminBanco::ParametrosDoLocal(banco.Local())); }

    // Ticket key -> the terminal key of the process that reported the call, failing on a repeat.
    static std::map<int, int> Chamadas(const std::vector<ResultadoProcesso>& resultados) {
        std::map<int, int> terminalDaSenha;
        for (const ResultadoProcesso& r : resultados) {
            const auto terminal = r.Registros("TERMINAL");
            if (terminal.empty())
                continue;
            for (const QStringList& campos : r.Registros("CHAMADA")) {
                const int chave = campos.value(0).toInt();
                const auto [onde, nova] = terminalDaSenha.emplace(chave, terminal.front().value(0).toInt());
                EXPECT_TRUE(nova) << "ticket " << chave << " called by terminals " << onde->second << " and "
                                  << terminal.front().value(0).toStdString();
            }
        }
        return terminalDaSenha;
    }

    // What the database says: ticket key -> terminal key (0 while waiting).
    std::map<int, int> TerminaisNoBanco() const {
        std::map<int, int> noBanco;
        TDataSet d = Anexo().Consulta("SELECT ID_ATEND_SENHA, COALESCE(ID_ATEND_TERM, 0) FROM ATEND_SENHA");
        for (d.First(); !d.Eof(); d.Next())
            noBanco[d.Fields(0).AsInteger()] = d.Fields(1).AsInteger();
        return noBanco;
    }

    BancoServidorTeste banco;
};

TEST_F(Terminais, QuatroTerminaisEDoisQuiosquesSemPerdaNemRepeticao) {
    constexpr int kPorQuiosque = 120;
    GrupoProcessos grupo;
    grupo.Adiciona({"gera", banco.Local(), QString::number(kPorQuiosque), "CA", "4"});
    grupo.Adiciona({"gera", banco.Local(), QString::number(kPorQuiosque), "IN", "5"});
    for (const QString& mac : Macs())
        grupo.Adiciona({"proxima", banco.Local(), mac, QString::number(2 * kPorQuiosque), "10"});
    const auto resultados = grupo.Executa(kPrazoTerminaisMs);
    ASSERT_TRUE(TodosTerminaramBem(resultados));

    std::set<int> emitidas;
    for (int quiosque = 0; quiosque < 2; ++quiosque)
        for (const QStringList& campos : resultados[quiosque].Registros("EMITIDA"))
            emitidas.insert(campos.value(0).toInt());
    ASSERT_EQ(static_cast<int>(emitidas.size()), 2 * kPorQuiosque);

    const std::map<int, int> chamadas = Chamadas(resultados);
    std::set<int> chamadasChaves;
    std::set<int> terminaisQueChamaram;
    for (const auto& [chave, terminal] : chamadas) {
        chamadasChaves.insert(chave);
        terminaisQueChamaram.insert(terminal);
    }
    EXPECT_EQ(chamadasChaves, emitidas) << "a ticket was lost or one never issued was called";
    EXPECT_EQ(TerminaisNoBanco(), chamadas)
        << "the database gave a ticket to another terminal than the caller";
    EXPECT_GE(terminaisQueChamaram.size(), 2u) << "no race between terminals took place";
    EXPECT_EQ(Anexo().Consulta("SELECT COUNT(*) FROM SEMAFORO").Fields(0).AsInteger(), 0);
}

// With a fixed queue, whichever terminal calls, the calls follow one order: the ratio's order of
// the whole queue, kept by the database's counter across terminals. Each terminal's calls must
// therefore come in that order too.
TEST_F(Terminais, RelacaoPreferencialNormalValeEntreTerminais) {
    const QString padrao = QStringLiteral("NNNNNPNNPPNNNNNNNPNNNNPPPNNNNNNNNNNPNNN");
    QStringList fila;
    {
        TAnexo anexo = Anexo();
        TTransacao t(anexo);
        for (int i = 0; i < padrao.size(); ++i) {
            const int chave = 101 + i;
            const int preferencial = padrao[i] == u'P' ? 1 : 0;
            t.Executa(
                "INSERT INTO ATEND_SENHA (ID_ATEND_SENHA, ID_ATEND_TIPO, SIGLA_SENHA, DATA_SENHA, STATUS, "
                "PREFERENCIAL, PRESENCIAL) VALUES (?, ?, ?, CURRENT_DATE, 'A', ?, 'S')",
                {chave, i % 2 + 1, QString::fromLatin1(i % 2 == 0 ? "CA" : "IN"), preferencial});
            fila << QStringLiteral("%1#X#1#%2").arg(chave).arg(preferencial);
        }
        t.Commit();
    }
    const int relacao =
        Anexo().Consulta("SELECT RELACAO_PREF_NORMAL FROM ATEND_PARAMETRO").Fields(0).AsInteger();
    TAtend_SenhaCTR::OrdenaPelaRelacao(fila, 0, relacao);
    std::map<int, int> posicao;
    for (int i = 0; i < fila.size(); ++i)
        posicao[fila[i].section(u'#', 0, 0).toInt()] = i;

    GrupoProcessos grupo;
    for (const QString& mac : Macs())
        grupo.Adiciona({"proxima", banco.Local(), mac, QString::number(padrao.size()), "100"});
    const auto resultados = grupo.Executa(kPrazoTerminaisMs);
    ASSERT_TRUE(TodosTerminaramBem(resultados));
    const std::map<int, int> chamadas = Chamadas(resultados);
    EXPECT_EQ(static_cast<int>(chamadas.size()), padrao.size());
    std::set<int> terminaisQueChamaram;
    for (const ResultadoProcesso& r : resultados) {
        int anterior = -1;
        for (const QStringList& campos : r.Registros("CHAMADA")) {
            const int atual = posicao.at(campos.value(0).toInt());
            EXPECT_GT(atual, anterior) << r.Descricao().toStdString() << ": ticket "
                                       << campos.value(0).toStdString() << " called out of the ratio's order";
            anterior = atual;
        }
        if (anterior >= 0)
            terminaisQueChamaram.insert(r.Registros("TERMINAL").front().value(0).toInt());
    }
    EXPECT_GE(terminaisQueChamaram.size(), 2u) << "no race between terminals took place";
    EXPECT_EQ(TerminaisNoBanco(), chamadas);
}

// A supervisor moves the waiting CA tickets to PG, newest first, while a CA terminal calls them
// oldest first: two processes on one ticket table. Each ticket is taken by exactly one side:
// called at CA with no transfer, or transferred once, waiting at PG and then called there by a PG
// terminal, never both.
TEST_F(Terminais, EncaminharEChamarAMesmaSenhaUmSoVence) {
    constexpr int kSenhas = 80;
    {
        TAnexo anexo = Anexo();
        TTransacao t(anexo);
        for (int i = 1; i <= kSenhas; ++i)
            t.Executa("INSERT INTO ATEND_SENHA (ID_ATEND_SENHA, ID_ATEND_TIPO, SIGLA_SENHA, NUMERO_SENHA, "
                      "DATA_SENHA, "
                      "STATUS, PREFERENCIAL, PRESENCIAL) VALUES (?, 1, 'CA', ?, CURRENT_DATE, 'A', 0, 'S')",
                      {i, i});
        t.Commit();
    }
    GrupoProcessos corrida;
    // Paced so that the two meet in the middle of the queue.
    corrida.Adiciona({"proxima", banco.Local(), Mac(1), QString::number(kSenhas), "5"});
    corrida.Adiciona({"encaminha", banco.Local(), "CA", "PG", "15"});
    auto resultados = corrida.Executa(kPrazoTerminaisMs);
    ASSERT_TRUE(TodosTerminaramBem(resultados));
    std::set<int> encaminhadas;
    for (const QStringList& campos : resultados[1].Registros("ENCAMINHADA"))
        EXPECT_TRUE(encaminhadas.insert(campos.value(0).toInt()).second) << "transferred twice";
    std::set<int> registradas;
    TDataSet log = Anexo().Consulta("SELECT ID_ATEND_SENHA FROM ATEND_TRANSFERENCIA");
    for (log.First(); !log.Eof(); log.Next())
        EXPECT_TRUE(registradas.insert(log.Fields(0).AsInteger()).second) << "two transfer rows";
    EXPECT_EQ(registradas, encaminhadas);
    EXPECT_EQ(Anexo()
                  .Consulta("SELECT COUNT(*) FROM ATEND_SENHA WHERE SIGLA_FILA = 'PG' AND STATUS = 'A' AND "
                            "ID_ATEND_TERM IS NULL")
                  .Fields(0)
                  .AsInteger(),
              static_cast<int>(encaminhadas.size()));

    GrupoProcessos pg; // then the PG terminal calls what was sent to it
    pg.Adiciona({"proxima", banco.Local(), Mac(2), QString::number(kSenhas), "0"});
    const auto depois = pg.Executa(kPrazoTerminaisMs);
    ASSERT_TRUE(TodosTerminaramBem(depois));
    resultados.insert(resultados.end(), depois.begin(), depois.end());
    const std::map<int, int> chamadas = Chamadas(resultados); // fails on a ticket called twice
    EXPECT_EQ(static_cast<int>(chamadas.size()), kSenhas);
    EXPECT_EQ(TerminaisNoBanco(), chamadas);
    int naCA = 0;
    for (const auto& [chave, terminal] : chamadas) {
        const bool encaminhada = encaminhadas.count(chave) > 0;
        EXPECT_EQ(terminal, encaminhada ? 2 : 1)
            << "ticket " << chave << " called by the other side of the race";
        naCA += encaminhada ? 0 : 1;
    }
    EXPECT_GT(naCA, 0) << "no race took place";
    EXPECT_GT(static_cast<int>(encaminhadas.size()), 0) << "no race took place";
}

long long AgoraNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// A terminal dies (SIGKILL) right after taking the calling semaphore. The others wait while the
// hold is fresh and go on once it is stale. The stale time is shortened to a few seconds in this
// test's own database by re-creating the semaphore procedure with another timeout.
TEST_F(Terminais, TerminalMortoComOSemaforoSoAtrasaAteOPrazo) {
    constexpr int kPrazoSemaforo = 5;
    QString procedimento;
    for (const TScriptBanco& script : ScriptsBanco())
        for (const QString& comando : TAdminBanco::SeparaComandos(script.texto))
            if (comando.contains("CREATE OR ALTER PROCEDURE SP_SEMAFORO"))
                procedimento = comando;
    const QString original = QStringLiteral("V_TIMEOUT_SEGUNDOS INTEGER = 60;");
    ASSERT_TRUE(procedimento.contains(original));
    Anexo().Executa(procedimento.replace(
        original, QStringLiteral("V_TIMEOUT_SEGUNDOS INTEGER = %1;").arg(kPrazoSemaforo)));
    for (int i = 0; i < 6; ++i)
        Anexo().Executa(
            "INSERT INTO ATEND_SENHA (ID_ATEND_SENHA, ID_ATEND_TIPO, SIGLA_SENHA, DATA_SENHA, STATUS, "
            "PREFERENCIAL, PRESENCIAL) VALUES (NEXT VALUE FOR GEN_ID_ATEND_SENHA, 1, 'CA', CURRENT_DATE, "
            "'A', 0, 'S')");

    QProcess morto;
    morto.start(QStringLiteral(QIR_TESTE_PROCESSO), {"segura", banco.Local(), "TERMINAL-MORTO"});
    ASSERT_TRUE(morto.waitForStarted(10000));
    morto.write("\n");
    morto.waitForBytesWritten(1000);
    QByteArray saida;
    while (!saida.contains("POSSE") && morto.waitForReadyRead(30000))
        saida += morto.readAllStandardOutput();
    ASSERT_TRUE(saida.contains("POSSE")) << morto.readAllStandardError().toStdString();
    morto.kill(); // SIGKILL: no release, no detach
    morto.waitForFinished(5000);
    const long long posse = saida.mid(saida.indexOf("POSSE") + 6).trimmed().split('\n').front().toLongLong();
    ASSERT_GT(posse, 0);
    const long long inicio = AgoraNs();

    GrupoProcessos grupo;
    for (const QString& mac : {Mac(1), Mac(11)})
        grupo.Adiciona({"proxima", banco.Local(), mac, "6", "0"});
    const auto resultados = grupo.Executa(kPrazoTerminaisMs);
    ASSERT_TRUE(TodosTerminaramBem(resultados));
    long long primeira = std::numeric_limits<long long>::max();
    for (const ResultadoProcesso& r : resultados)
        for (const QStringList& campos : r.Registros("CHAMADA"))
            primeira = std::min(primeira, campos.value(1).toLongLong());
    EXPECT_EQ(Chamadas(resultados).size(), 6u);
    const double segundos = static_cast<double>(primeira - posse) / 1e9;
    // Not before the hold went stale (less a second of the server clock's rounding), and soon after.
    EXPECT_GE(segundos, kPrazoSemaforo - 1.0);
    EXPECT_LE(segundos, kPrazoSemaforo + 4.0)
        << "started calling " << static_cast<double>(inicio - posse) / 1e9 << " s after the hold";
    EXPECT_EQ(Anexo().Consulta("SELECT COUNT(*) FROM SEMAFORO").Fields(0).AsInteger(), 0);
}

} // namespace
