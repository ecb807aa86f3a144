// Several programs on one server database at once, each a separate process running the real data
// layer (qir_teste_processo): ticket numbering, the cross-machine semaphore and calling tickets.

#include "GrupoProcessos.h"
#include "data/firebird/Anexo.h"
#include "data/firebird/Transacao.h"
#include "support/BancoTeste.h"
#include "tools/AdminBanco.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <limits>
#include <map>
#include <ostream>
#include <set>

namespace {

constexpr int kPrazoMs = 45000;

class Concorrencia : public ::testing::Test {
protected:
    void SetUp() override {
        if (!banco.Disponivel())
            GTEST_SKIP() << "QIR_FB_SERVER is not set: these tests need the Firebird server "
                            "(an embedded database is locked by its process)";
    }

    TAnexo Anexo() const { return TAnexo(TAdminBanco::ParametrosDoLocal(banco.Local())); }

    BancoServidorTeste banco;
};

long long Nanos(const QString& texto) {
    return texto.toLongLong();
}

// Kiosks issuing tickets at the same moment: the database numbers each letters group 1..N with no
// repeat and no gap, stamps every time, and the conflicts between them never reach a kiosk.
TEST_F(Concorrencia, SenhasDeVariosQuiosquesNumeradasSemRepeticaoNemBuraco) {
    struct Grupo {
        QString letras;
        int processos;
        int senhasCada;
    };
    const std::vector<Grupo> grupos = {{QStringLiteral("CA"), 4, 150}, {QStringLiteral("IN"), 2, 60}};

    GrupoProcessos grupo;
    for (const Grupo& g : grupos)
        for (int i = 0; i < g.processos; ++i)
            grupo.Adiciona(
                {QStringLiteral("senhas"), banco.Local(), QString::number(g.senhasCada), g.letras});
    const auto resultados = grupo.Executa(kPrazoMs);
    ASSERT_TRUE(TodosTerminaramBem(resultados));

    // The kiosks of the first group were all inserting at once (else nothing was contended).
    long long ultimoInicio = 0;
    long long primeiroFim = std::numeric_limits<long long>::max();
    for (int i = 0; i < grupos.front().processos; ++i) {
        const auto inicio = resultados[i].Registros(QStringLiteral("INICIO"));
        const auto fim = resultados[i].Registros(QStringLiteral("FIM"));
        ASSERT_EQ(inicio.size(), 1u);
        ASSERT_EQ(fim.size(), 1u);
        ultimoInicio = std::max(ultimoInicio, Nanos(inicio.front().front()));
        primeiroFim = std::min(primeiroFim, Nanos(fim.front().front()));
    }
    EXPECT_LT(ultimoInicio, primeiroFim) << "the kiosks did not overlap";

    TAnexo anexo = Anexo();
    int total = 0;
    for (const Grupo& g : grupos) {
        SCOPED_TRACE(g.letras.toStdString());
        const int esperado = g.processos * g.senhasCada;
        total += esperado;
        TDataSet d = anexo.Consulta(
            QStringLiteral(
                "SELECT COUNT(*), COUNT(DISTINCT NUMERO_SENHA), MIN(NUMERO_SENHA), MAX(NUMERO_SENHA), "
                "COUNT(HORA_SENHA), COUNT(DISTINCT DATA_SENHA) FROM ATEND_SENHA WHERE SIGLA_SENHA = ?"),
            {g.letras});
        EXPECT_EQ(d.Fields(0).AsInteger(), esperado) << "tickets";
        EXPECT_EQ(d.Fields(1).AsInteger(), esperado) << "distinct numbers";
        EXPECT_EQ(d.Fields(2).AsInteger(), 1) << "first number";
        EXPECT_EQ(d.Fields(3).AsInteger(), esperado) << "last number";
        EXPECT_EQ(d.Fields(4).AsInteger(), esperado) << "tickets with a time";
        EXPECT_EQ(d.Fields(5).AsInteger(), 1) << "days";
    }
    EXPECT_EQ(anexo.Consulta(QStringLiteral("SELECT COUNT(*) FROM ATEND_SENHA")).Fields(0).AsInteger(),
              total);
}

struct CasoSemaforo {
    const char* nome;
    // A terminal that died holding the semaphore long ago (its hold is stale).
    bool donoAbandonado;
};

void PrintTo(const CasoSemaforo& caso, std::ostream* saida) {
    *saida << caso.nome;
}

class SemaforoConcorrente : public Concorrencia, public ::testing::WithParamInterface<CasoSemaforo> {};

// Terminals taking the "SNH" semaphore over and over: one holder at a time, every take ends in a
// hold or a clean refusal, and nothing stays held at the end.
TEST_P(SemaforoConcorrente, TemUmDonoDeCadaVez) {
    constexpr int kProcessos = 4;
    constexpr int kTomadas = 4;
    if (GetParam().donoAbandonado)
        Anexo().Executa(
            QStringLiteral("INSERT INTO SEMAFORO (TIPO, COMPUTADOR, MOMENTO) VALUES "
                           "('SNH', 'TERMINAL-MORTO', DATEADD(-10 MINUTE TO CURRENT_TIMESTAMP))"));
    GrupoProcessos grupo;
    for (int i = 0; i < kProcessos; ++i)
        grupo.Adiciona(
            {QStringLiteral("semaforo"), banco.Local(), QString::number(kTomadas), QStringLiteral("30")});
    const auto resultados = grupo.Executa(kPrazoMs);
    ASSERT_TRUE(TodosTerminaramBem(resultados));

    struct Posse {
        QString computador;
        long long inicio;
        long long fim;
    };
    std::vector<Posse> posses;
    std::set<QString> computadores;
    int recusas = 0;
    for (const ResultadoProcesso& r : resultados) {
        const auto dessas = r.Registros(QStringLiteral("POSSE"));
        const auto falhas = r.Registros(QStringLiteral("FALHA"));
        EXPECT_EQ(static_cast<int>(dessas.size() + falhas.size()), kTomadas) << r.Descricao().toStdString();
        // All the holds together last about a second, far less than a take's six attempts: a
        // terminal that never got it was shut out.
        EXPECT_FALSE(dessas.empty()) << r.Descricao().toStdString();
        recusas += static_cast<int>(falhas.size());
        for (const QStringList& campos : dessas) {
            ASSERT_EQ(campos.size(), 3);
            posses.push_back({campos[0], Nanos(campos[1]), Nanos(campos[2])});
            computadores.insert(campos[0]);
        }
    }
    EXPECT_EQ(computadores.size(), static_cast<size_t>(kProcessos)) << "each process has its own computer id";
    std::sort(posses.begin(), posses.end(),
              [](const Posse& a, const Posse& b) { return a.inicio < b.inicio; });
    for (size_t i = 1; i < posses.size(); ++i)
        EXPECT_GE(posses[i].inicio, posses[i - 1].fim)
            << posses[i].computador.toStdString() << " took it while "
            << posses[i - 1].computador.toStdString() << " held it";
    RecordProperty("refused_takes", recusas);

    EXPECT_EQ(Anexo()
                  .Consulta(QStringLiteral("SELECT COUNT(*) FROM SEMAFORO WHERE TIPO = 'SNH'"))
                  .Fields(0)
                  .AsInteger(),
              0);
}

INSTANTIATE_TEST_SUITE_P(Casos, SemaforoConcorrente,
                         ::testing::Values(CasoSemaforo{"Livre", false}, CasoSemaforo{"DonoVencido", true}),
                         [](const ::testing::TestParamInfo<CasoSemaforo>& caso) { return caso.param.nome; });

// Terminals calling the same waiting tickets at once: the procedure gives each ticket to exactly
// one terminal, the one it confirmed it to, and the attendance counters miss no call.
TEST_F(Concorrencia, CadaSenhaChamadaVaiAExatamenteUmTerminal) {
    constexpr int kSenhas = 200;
    constexpr int kTerminais = 4;
    TAnexo anexo = Anexo();
    {
        TTransacao t(anexo);
        for (int i = 0; i < kSenhas; ++i)
            t.Executa(
                QStringLiteral(
                    "INSERT INTO ATEND_SENHA (ID_ATEND_SENHA, ID_ATEND_TIPO, SIGLA_SENHA, DATA_SENHA, "
                    "STATUS, PREFERENCIAL, PRESENCIAL) VALUES (NEXT VALUE FOR GEN_ID_ATEND_SENHA, ?, ?, "
                    "CURRENT_DATE, 'A', 0, 'S')"),
                {i % 2 == 0 ? 1 : 2, i % 2 == 0 ? QStringLiteral("CA") : QStringLiteral("IN")});
        t.Executa(QStringLiteral("UPDATE ATEND_TIPO SET CONTADOR_ATENDIMENTO = 0"));
        t.Commit();
    }

    GrupoProcessos grupo;
    for (int terminal = 1; terminal <= kTerminais; ++terminal)
        grupo.Adiciona({QStringLiteral("chama"), banco.Local(), QString::number(terminal)});
    const auto resultados = grupo.Executa(kPrazoMs);
    ASSERT_TRUE(TodosTerminaramBem(resultados));

    std::map<int, int> terminalDaSenha;
    for (int terminal = 1; terminal <= kTerminais; ++terminal) {
        for (const QStringList& campos : resultados[terminal - 1].Registros(QStringLiteral("CONFIRMADA"))) {
            const int chave = campos.value(0).toInt();
            const auto [onde, nova] = terminalDaSenha.emplace(chave, terminal);
            EXPECT_TRUE(nova) << "ticket " << chave << " confirmed to terminals " << onde->second << " and "
                              << terminal;
        }
    }
    EXPECT_EQ(static_cast<int>(terminalDaSenha.size()), kSenhas);
    std::set<int> terminaisComSenha;
    for (const auto& [chave, terminal] : terminalDaSenha)
        terminaisComSenha.insert(terminal);
    EXPECT_GE(terminaisComSenha.size(), 2u) << "no race took place";

    std::map<int, int> noBanco;
    TDataSet d = anexo.Consulta(QStringLiteral("SELECT ID_ATEND_SENHA, ID_ATEND_TERM FROM ATEND_SENHA"));
    for (d.First(); !d.Eof(); d.Next())
        noBanco[d.Fields(0).AsInteger()] = d.Fields(1).IsNull() ? 0 : d.Fields(1).AsInteger();
    EXPECT_EQ(noBanco, terminalDaSenha);

    // Every call was of a normal ticket: each type's counter counts all of its tickets.
    TDataSet contadores = anexo.Consulta(QStringLiteral(
        "SELECT ID_ATEND_TIPO, CONTADOR_ATENDIMENTO FROM ATEND_TIPO WHERE ID_ATEND_TIPO IN (1, 2) "
        "ORDER BY ID_ATEND_TIPO"));
    ASSERT_EQ(contadores.RecordCount(), 2);
    for (contadores.First(); !contadores.Eof(); contadores.Next())
        EXPECT_EQ(contadores.Fields(1).AsInteger(), kSenhas / 2)
            << "type " << contadores.Fields(0).AsInteger();
}

} // namespace
