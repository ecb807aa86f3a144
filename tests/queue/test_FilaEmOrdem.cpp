// Where a waiting ticket stands and how long it will wait: the calling order in memory against
// RetornaListaSenhas on a real database for every mode, the position under each mode and the ratio
// (table), the estimate on a small hand-computed history, the ticket's token, and the simulator.
#include "data/firebird/Anexo.h"
#include "environment/untInfoConexao.h"
#include "queue/MedicaoEstimativa.h"
#include "queue/SimulacaoEscritorio.h"
#include "queue/SituacaoFila.h"
#include "queue/untAtend_SenhaCTR.h"
#include "services/untLib_Funcoes.h"
#include "support/BancoTeste.h"
#include "tools/AdminBanco.h"

#include <QRandomGenerator>
#include <QSet>
#include <bit>
#include <gtest/gtest.h>

namespace {

// "N3" normal key 3, "P5" preferential key 5; letters CA unless given as "IN:N4".
std::vector<TSenhaEmEspera> Fila(const QStringList& nomes) {
    std::vector<TSenhaEmEspera> fila;
    for (const QString& nome : nomes) {
        const QString sigla = nome.contains(u':') ? nome.section(u':', 0, 0) : QStringLiteral("CA");
        const QString resto = nome.section(u':', -1);
        const int chave = resto.mid(1).toInt();
        fila.push_back({chave, sigla, chave, resto.startsWith(u'P') ? 1 : 0});
    }
    return fila;
}

TTerminalFila Terminal(int id, const char* modo, const QStringList& siglas = {QStringLiteral("CA")}) {
    return {id, QString::fromLatin1(modo), siglas};
}

TEST(PosicaoNaFila, ModosERelacao) {
    const QStringList ca = {QStringLiteral("CA")};
    const QStringList caIn = {QStringLiteral("CA"), QStringLiteral("IN")};
    const struct {
        const char* caso;
        QStringList fila;
        std::vector<TTerminalFila> terminais;
        int contador, relacao, chave;
        std::vector<int> aFrente;
        std::vector<int> terminaisQueOferecem;
    } casos[] = {
        {"PN: every preferential first",
         {"N1", "N2", "P3", "N4"},
         {Terminal(1, "PN")},
         0,
         3,
         4,
         {3, 1, 2},
         {0}},
        {"PN: a preferential passes the normals",
         {"N1", "N2", "P3", "N4"},
         {Terminal(1, "PN")},
         0,
         3,
         3,
         {},
         {0}},
        {"NP: normals first", {"P1", "N2", "P3", "N4"}, {Terminal(1, "NP")}, 0, 3, 3, {2, 4, 1}, {0}},
        {"SP does not offer a normal ticket", {"P1", "N2"}, {Terminal(1, "SP")}, 0, 3, 2, {}, {}},
        {"SN does not offer a preferential ticket", {"N1", "P2"}, {Terminal(1, "SN")}, 0, 3, 2, {}, {}},
        {"TD, ratio 3 from 0: P5 after three normals",
         {"N1", "N2", "N3", "N4", "P5"},
         {Terminal(1, "TD")},
         0,
         3,
         5,
         {1, 2, 3},
         {0}},
        {"TD, counter at the ratio: the preferential first",
         {"N1", "N2", "P3"},
         {Terminal(1, "TD")},
         3,
         3,
         3,
         {},
         {0}},
        {"TD: a normal behind a preferential moved forward",
         {"N1", "N2", "N3", "N4", "P5"},
         {Terminal(1, "TD")},
         0,
         3,
         4,
         {1, 2, 3, 5},
         {0}},
        {"TD, ratio 0: preferentials first", {"N1", "P2", "N3"}, {Terminal(1, "TD")}, 0, 0, 3, {2, 1}, {0}},
        {"other letters are not ahead at a terminal that does not take them",
         {"IN:N1", "N2", "N3"},
         {Terminal(1, "TD", ca)},
         0,
         3,
         3,
         {2},
         {0}},
        {"other letters are ahead at a terminal that takes both",
         {"IN:N1", "N2", "N3"},
         {Terminal(1, "TD", caIn)},
         0,
         3,
         3,
         {1, 2},
         {0}},
        {"two terminals: ahead at either counts once, by its earliest place",
         {"N1", "P2", "N3"},
         {Terminal(1, "NP"), Terminal(2, "PN")},
         0,
         3,
         3,
         {1, 2},
         {0, 1}},
        {"a terminal without the ticket's letters does not offer it",
         {"N1", "IN:N2"},
         {Terminal(1, "TD", ca), Terminal(2, "TD", {QStringLiteral("IN")})},
         0,
         3,
         2,
         {},
         {1}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        const TPosicaoFila p = PosicaoNaFila(Fila(c.fila), c.terminais, c.contador, c.relacao, c.chave);
        EXPECT_TRUE(p.aguardando);
        EXPECT_EQ(p.aFrente, c.aFrente);
        EXPECT_EQ(p.terminais, c.terminaisQueOferecem);
    }
    EXPECT_FALSE(PosicaoNaFila(Fila({"N1"}), {Terminal(1, "TD")}, 0, 3, 9).aguardando);
}

// The demo office's terminal 1 on random queues of every mode, ratio and counter: the order worked
// out in memory from one reading is RetornaListaSenhas's, entry for entry.
// The first of a terminal's queue found in one pass is the head of the whole ordering, in every
// mode, run of normal calls and ratio, on random queues.
TEST(PosicaoNaFila, PrimeiroEACabecaDaOrdem) {
    QRandomGenerator aleatorio(1214);
    const char* modos[] = {"TD", "PN", "NP", "SP", "SN", "XX"};
    const QStringList siglas = {QStringLiteral("CA"), QStringLiteral("IN"), QStringLiteral("AP")};
    for (int rodada = 0; rodada < 3000; ++rodada) {
        std::vector<TSenhaEmEspera> fila;
        for (int chave = 1, n = aleatorio.bounded(12); chave <= n; ++chave)
            fila.push_back({chave, siglas[aleatorio.bounded(3)], chave, aleatorio.bounded(3) == 0 ? 1 : 0});
        const TTerminalFila terminal{1, QString::fromLatin1(modos[rodada % 6]),
                                     siglas.mid(0, 1 + aleatorio.bounded(3))};
        const int contador = aleatorio.bounded(6);
        const int relacao = aleatorio.bounded(5);
        const std::vector<int> ordem = OrdemDoTerminal(fila, terminal, contador, relacao);
        const std::optional<int> primeiro = PrimeiroDoTerminal(fila, terminal, contador, relacao);
        ASSERT_EQ(primeiro.has_value(), !ordem.empty()) << rodada;
        if (primeiro) {
            ASSERT_EQ(*primeiro, ordem.front()) << "rodada " << rodada << ", modo " << modos[rodada % 6];
        }
    }
}

TEST(PosicaoNaFila, MesmaOrdemQueRetornaListaSenhasEmFilasAleatorias) {
    BancoTeste banco;
    banco.ConectaComoQuiosque();
    TInfoConexao::DataHoraServidor = Hoje();
    const QString mac = QStringLiteral("02-00-00-00-00-01");
    TAnexo anexo(TAdminBanco::ParametrosDoLocal(banco.CaminhoBanco()));
    QRandomGenerator aleatorio(20261214);
    const char* siglas[] = {"CA", "IN", "AP", "PG"};
    const char* modos[] = {"TD", "TD", "PN", "NP", "SP", "SN", "XX"};
    int chave = 0;
    for (int rodada = 0; rodada < 14; ++rodada) { // every mode twice
        const QString modo = QLatin1String(modos[rodada % 7]);
        QStringList sql = {
            QStringLiteral("DELETE FROM ATEND_SENHA;"),
            QStringLiteral("UPDATE ATEND_TERMINAL SET ATENDIMENTO = '%1' WHERE ID_ATEND_TERM = 1;").arg(modo),
            QStringLiteral("UPDATE ATEND_PARAMETRO SET RELACAO_PREF_NORMAL = %1;").arg(aleatorio.bounded(5)),
            QStringLiteral("UPDATE ATEND_TIPO SET CONTADOR_ATENDIMENTO = IIF(ID_ATEND_TIPO = 1, %1, 0);")
                .arg(aleatorio.bounded(6))};
        for (int k = aleatorio.bounded(25); k > 0; --k) {
            ++chave;
            // Now and then a ticket of another day or one a terminal already has.
            const int caso = aleatorio.bounded(10);
            sql << QStringLiteral("INSERT INTO ATEND_SENHA (ID_ATEND_SENHA, SIGLA_SENHA, NUMERO_SENHA, "
                                  "DATA_SENHA, STATUS, "
                                  "PREFERENCIAL, PRESENCIAL, ID_ATEND_TERM) VALUES (%1, '%2', %1, %3, 'A', "
                                  "%4, 'S', %5);")
                       .arg(chave)
                       .arg(QLatin1String(siglas[aleatorio.bounded(4)]),
                            caso == 0 ? QStringLiteral("DATEADD(-1 DAY TO CURRENT_DATE)")
                                      : QStringLiteral("CURRENT_DATE"))
                       .arg(aleatorio.bounded(3) == 0 ? 1 : 0)
                       .arg(caso == 1 ? QStringLiteral("2") : QStringLiteral("NULL"));
        }
        anexo.Executa(QStringLiteral("EXECUTE BLOCK AS BEGIN ") + sql.join(u' ') + QStringLiteral(" END"));
        const TFotoFila foto = LeFotoFila(anexo);
        const auto terminal = std::find_if(foto.terminais.begin(), foto.terminais.end(),
                                           [](const auto& t) { return t.id == 1; });
        ASSERT_NE(terminal, foto.terminais.end());
        std::vector<TSenhaEmEspera> aguardando;
        std::map<int, QString> linhas;
        for (const TSenhaDoDia& s : foto.senhas) {
            if (s.status == u'A' && s.terminal == 0)
                aguardando.push_back({s.chave, s.fila, s.numero, s.preferencial});
            linhas[s.chave] = s.sigla + u'-' + QString::number(s.numero) + u' ' +
                              (s.preferencial == 1 ? QStringLiteral("Preferencial") : QString());
        }
        QStringList emMemoria;
        for (const int k : OrdemDoTerminal(aguardando, *terminal, foto.contador, foto.relacao))
            emMemoria << linhas[k];
        ASSERT_EQ(emMemoria, TAtend_SenhaCTR::RetornaListaSenhas(mac, 1, modo))
            << "mode " << modo.toStdString();
    }
}

// Service times: CA 300 and 420 s within the hour and 240 s before it (3 in the hour needed: the
// day's 320 s mean serves), IN 60, 90, 120 s within the hour (90 s), AP none (the day's mean of
// every type). The calls played forward, ratio 3 from a run of 0: terminal A (TD, CA and IN) has
// been attending a CA ticket for 100 s (320 - 100 = 220 s left), terminal B (TD, CA) is free. B
// calls CA-1 now (busy to 320), A calls IN-2 at 220 (to 310) and CA-3 at 310 (to 630), B calls
// CA-4 at 320.
TEST(EstimativaEspera, HistoricoCalculadoAMao) {
    const int agora = 10 * 3600;
    const std::vector<TAtendimentoFeito> feitos = {
        {QStringLiteral("CA"), agora - 3000, agora - 2700},
        {QStringLiteral("CA"), agora - 2000, agora - 1580},
        {QStringLiteral("CA"), agora - 8000, agora - 7760},
        {QStringLiteral("IN"), agora - 600, agora - 540},
        {QStringLiteral("IN"), agora - 500, agora - 410},
        {QStringLiteral("IN"), agora - 400, agora - 280},
        {QStringLiteral("CA"), agora - 10, agora + 500}, // not finished yet: ignored
    };
    const TTemposAtendimento tempos(feitos, agora);
    EXPECT_DOUBLE_EQ(tempos.Medio(QStringLiteral("CA")), 320);
    EXPECT_DOUBLE_EQ(tempos.Medio(QStringLiteral("IN")), 90);
    EXPECT_DOUBLE_EQ(tempos.Medio(QStringLiteral("AP")), (300 + 420 + 240 + 60 + 90 + 120) / 6.0);
    const std::vector<TTerminalFila> terminais = {
        Terminal(1, "TD", {QStringLiteral("CA"), QStringLiteral("IN")}), Terminal(2, "TD")};
    const std::vector<TTerminalAgora> situacoes = {{true, QStringLiteral("CA"), agora - 100}, {}};
    const auto fila = Fila({"N1", "IN:N2", "N3", "N4"});
    std::map<int, int> segundos;
    for (const auto& [chave, e] : ReproduzChamadas(fila, terminais, situacoes, 0, 3, tempos, agora)) {
        segundos[chave] = e.segundos;
        EXPECT_FALSE(e.calculando);
    }
    EXPECT_EQ(segundos, (std::map<int, int>{{1, 0}, {2, 220}, {3, 310}, {4, 320}}));
    EXPECT_EQ(TextoEspera({320, false}), "cerca de 5 min");
    // A service overdue keeps a quarter of its time.
    EXPECT_EQ(ReproduzChamadas(Fila({"N1"}), {Terminal(1, "TD")},
                               {{true, QStringLiteral("CA"), agora - 1000}}, 0, 3, tempos, agora)
                  .at(1)
                  .segundos,
              80);
    // A ticket no terminal offers is not reached; nor is anything without terminals.
    EXPECT_EQ(ReproduzChamadas(Fila({"AP:N1", "N2"}), terminais, situacoes, 0, 3, tempos, agora).count(1),
              0u);
    EXPECT_TRUE(ReproduzChamadas(fila, {}, {}, 0, 3, tempos, agora).empty());
    // The naive figure: 3 ahead x 320 s / 2 terminals.
    EXPECT_EQ(EstimativaIngenua(3, 320, 2), 480);
    // Too little history: the default time, said as "calculando…".
    const TTemposAtendimento vazio({}, agora);
    EXPECT_DOUBLE_EQ(vazio.Medio(QStringLiteral("CA")), TTemposAtendimento::kPadraoS);
    EXPECT_TRUE(ReproduzChamadas(fila, terminais, situacoes, 0, 3, vazio, agora).at(4).calculando);
    EXPECT_EQ(TextoEspera({0, true}), "calculando…");
    const struct {
        int segundos;
        const char* texto;
    } textos[] = {{20, "menos de 1 min"},
                  {900, "cerca de 15 min"},
                  {3600, "cerca de 1 h"},
                  {4820, "cerca de 1 h 20 min"}};
    for (const auto& t : textos)
        EXPECT_EQ(TextoEspera({t.segundos, false}), t.texto);
}

// A day's photo written by hand: tickets, calls and pauses at seconds before `kAgora`.
constexpr int kAgora = 12 * 3600;

struct TDiaEscrito {
    TFotoFila foto;

    TDiaEscrito() {
        foto.agora = kAgora;
        foto.relacao = 3;
        foto.terminais = {Terminal(1, "TD"), Terminal(2, "TD", {QStringLiteral("IN")})};
    }
    // A ticket issued `emitida` seconds ago; `chamada` seconds ago by `terminal` (0: waiting), then
    // started and finished that many seconds after its call (-1: not yet).
    int Senha(int emitida, int terminal = 0, int chamada = 0, int inicio = -1, int fim = -1,
              const char* sigla = "CA") {
        TSenhaDoDia s;
        s.chave = static_cast<int>(foto.senhas.size()) + 1;
        s.sigla = s.fila = QString::fromLatin1(sigla);
        s.numero = s.chave;
        s.emissao = kAgora - emitida;
        s.terminal = terminal;
        s.status = terminal == 0 ? u'A' : fim >= 0 ? u'F' : inicio >= 0 ? u'E' : u'A';
        if (terminal != 0) {
            foto.chamadas.push_back({terminal, kAgora - chamada, s.chave, false});
            s.inicio = inicio >= 0 ? kAgora - chamada + inicio : -1;
            s.fim = fim >= 0 ? kAgora - chamada + fim : -1;
        }
        foto.senhas.push_back(s);
        return s.chave;
    }
    // Counter 1 served four CA tickets, each already waiting when it was called, one every 600 s:
    // walk 60 s, service 480 s, 60 s to the next call. The last is in attendance now.
    void DiaFirme() {
        for (int c = 2400; c >= 600; c -= 600)
            Senha(c + 900, 1, c, 60, c == 600 ? -1 : 540);
    }
    QString Espera(int chave) {
        PreveFila(foto);
        return TextoEspera(LugarNaFila(foto, chave).espera);
    }
};

// The estimate from what counters really do: the cycle between two calls of a counter (walk and
// service), the paused and the idle counters serving nobody, and a plain word when nobody serves
// the ticket.
TEST(EstimativaEspera, CicloEGuichesQueAtendemDeFato) {
    const QString nenhum = QStringLiteral("Nenhum guichê está atendendo este serviço agora");
    {
        TDiaEscrito d; // steady: cycles of 600 s, the one in hand called 600 s ago
        d.DiaFirme();
        const int w1 = d.Senha(300);
        const int w2 = d.Senha(200);
        PreveFila(d.foto);
        EXPECT_EQ(LugarNaFila(d.foto, w1).espera.segundos, 150); // a quarter of the cycle is left
        EXPECT_EQ(LugarNaFila(d.foto, w2).espera.segundos, 750);
        EXPECT_FALSE(LugarNaFila(d.foto, w2).espera.calculando);
    }
    {
        TDiaEscrito d; // the same day, but each ticket issued after the previous one ended: idle gaps,
        // so no cycle; service plus the walk (540 s)
        for (int c = 2400; c >= 1200; c -= 600)
            d.Senha(c, 1, c, 60, 540);
        const int w1 = d.Senha(100);
        const int w2 = d.Senha(50);
        PreveFila(d.foto);
        EXPECT_EQ(LugarNaFila(d.foto, w1).espera.segundos, 0);
        EXPECT_EQ(LugarNaFila(d.foto, w2).espera.segundos, 540);
    }
    {
        TDiaEscrito d; // the only counter paused 10 minutes ago
        d.Senha(1500, 1, 1400, 60, 700);
        d.foto.pausas.push_back({1, kAgora - 600, -1});
        EXPECT_EQ(d.Espera(d.Senha(300)), nenhum);
    }
    {
        TDiaEscrito d; // back from a pause a minute ago, after 90 minutes away: it serves again
        for (int c = 6000; c >= 5400; c -= 300)
            d.Senha(c, 1, c, 60, 300);
        d.foto.pausas.push_back({1, kAgora - 5000, kAgora - 60});
        EXPECT_EQ(d.Espera(d.Senha(30)), QStringLiteral("menos de 1 min"));
    }
    {
        TDiaEscrito d; // nobody did anything for two hours; tickets waiting 30-40 minutes
        d.Senha(8000, 1, 7500, 60, 300);
        const int w1 = d.Senha(2400);
        const int w2 = d.Senha(1800);
        EXPECT_EQ(d.Espera(w1), nenhum);
        EXPECT_EQ(d.Espera(w2), nenhum);
    }
    {
        TDiaEscrito d; // a free counter that left a ticket it calls waiting 20 minutes
        d.Senha(1600, 1, 1500, 60, 300);
        EXPECT_EQ(d.Espera(d.Senha(1500)), nenhum);
    }
    {
        TDiaEscrito d; // counter 1 busy with CA, counter 2 (IN) paused: IN is served by nobody,
        // not "calculando…"
        d.DiaFirme();
        d.Senha(900, 2, 800, 60, 300, "IN");
        d.foto.pausas.push_back({2, kAgora - 400, -1});
        const int in = d.Senha(100, 0, 0, -1, -1, "IN");
        PreveFila(d.foto);
        EXPECT_TRUE(LugarNaFila(d.foto, in).espera.semGuiche);
        EXPECT_FALSE(LugarNaFila(d.foto, in).espera.calculando);
    }
}

// The range published with an estimate: the quantiles of the relative error scaled by the estimate
// (at least 5 minutes), in minutes.
TEST(EstimativaEspera, FaixaPublicada) {
    const TFaixaErro faixa{-0.25, 0.3, 5};
    const struct {
        TEstimativa estimativa;
        const char* texto;
    } casos[] = {
        {{960, false}, "cerca de 16 min (entre 12 e 21)"},
        {{120, false}, "cerca de 2 min (entre 1 e 4)"},
        {{20, false}, "menos de 1 min (até 2 min)"},
        {{4800, false}, "cerca de 1 h 20 min (entre 1 h e 1 h 44 min)"},
        {{600, true}, "calculando…"},
        {{0, false, true}, "Nenhum guichê está atendendo este serviço agora"},
    };
    for (const auto& c : casos)
        EXPECT_EQ(TextoEsperaComFaixa(c.estimativa, faixa), QString::fromUtf8(c.texto));
    const std::vector<TEstimativaMedida> medidas = {{600, 300}, {600, 600}, {600, 900}, {100, 400}, {100, 100}};
    const TFaixaErro medida = FaixaDosErros(medidas, 2);
    EXPECT_DOUBLE_EQ(medida.baixo, -0.5 + 0.08 * 4 * 0.5); // between -0.5 and 0 at 8 % of the way
    EXPECT_EQ(medida.dias, 2);
    EXPECT_TRUE(DentroDaFaixa({600, 600}, medida));
    EXPECT_TRUE(AcimaDaFaixa({600, 1300}, medida));
    EXPECT_EQ(FaixaDosErros({}, 0).baixo, TFaixaErro::kBaixoSimulador);
}

// A closed day played again: counter 1 served four tickets issued at 8:00 (no counter at work
// then: not measured), one every 600 s, then four issued at once at 9:00, called 10 s later and
// every 600 s after. At each 9:00 issue the page would have said 0, 600, 1200 and 1800 s.
TEST(EstimativaEspera, DiaFechadoReproduzidoNasEmissoes) {
    TDiaEscrito d;
    d.foto.agora = 24 * 3600;
    const auto senha = [&](int emissao, int chamada) {
        TSenhaDoDia s;
        s.chave = static_cast<int>(d.foto.senhas.size()) + 1;
        s.sigla = s.fila = QStringLiteral("CA");
        s.emissao = emissao;
        s.terminal = 1;
        s.status = u'F';
        s.inicio = chamada + 60;
        s.fim = chamada + 540;
        d.foto.chamadas.push_back({1, chamada, s.chave, false});
        d.foto.senhas.push_back(s);
    };
    for (int i = 0; i < 4; ++i)
        senha(8 * 3600, 8 * 3600 + 10 + 600 * i);
    for (int i = 0; i < 4; ++i)
        senha(9 * 3600, 9 * 3600 + 10 + 600 * i);
    const std::vector<TEstimativaMedida> medidas = ReproduzDiaFechado(d.foto);
    ASSERT_EQ(medidas.size(), 4u);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(medidas[static_cast<size_t>(i)].estimativa, 600 * i);
        EXPECT_EQ(medidas[static_cast<size_t>(i)].espera, 10 + 600 * i);
    }
}

// Each ticket the kiosk issues carries a token of its own: 32 hexadecimal digits, never the key
// or the number, unrelated from one ticket to the next.
TEST(TokenSenha, UnicoENaoDerivadoDaChave) {
    BancoTeste banco;
    banco.ConectaComoQuiosque();
    QSet<QString> tokens;
    QString anterior;
    int bitsDiferentes = 0;
    constexpr int kSenhas = 40;
    for (int i = 0; i < kSenhas; ++i) {
        const int chave = TAtend_SenhaCTR::GeraSenha("CA", "CADASTRO", 0, 1, "S", 0, 0);
        ASSERT_GT(chave, 0);
        const QString token = banco.Valor(
            QStringLiteral("SELECT TOKEN_SENHA FROM ATEND_SENHA WHERE ID_ATEND_SENHA = %1").arg(chave));
        const QString numero = banco.Valor(
            QStringLiteral("SELECT NUMERO_SENHA FROM ATEND_SENHA WHERE ID_ATEND_SENHA = %1").arg(chave));
        EXPECT_TRUE(TokenValido(token)) << token.toStdString();
        EXPECT_FALSE(token.contains(QString::number(chave, 16).rightJustified(8, u'0')))
            << token.toStdString();
        EXPECT_NE(token, numero);
        tokens.insert(token);
        if (!anterior.isEmpty())
            for (int p = 0; p < 32; p += 8)
                bitsDiferentes += std::popcount(token.mid(p, 8).toUInt(nullptr, 16) ^
                                                anterior.mid(p, 8).toUInt(nullptr, 16));
        anterior = token;
    }
    EXPECT_EQ(tokens.size(), kSenhas);
    // Consecutive tokens differ in about half of their 128 bits (64 +- 5.7 for random ones).
    const double media = static_cast<double>(bitsDiferentes) / (kSenhas - 1);
    EXPECT_GT(media, 56);
    EXPECT_LT(media, 72);
    EXPECT_FALSE(TokenValido(QStringLiteral("12")));
    EXPECT_FALSE(TokenValido(QString(32, u'G')));
    EXPECT_FALSE(TokenValido(tokens.values().first().toUpper()));
}

// The simulated days: the estimate is closer to the waits than the naive one; the same seed plays
// the same days.
TEST(SimulacaoEscritorio, EstimativaMelhorQueAIngenua) {
    const TResultadoSimulacao r = SimulaDias(3, 7);
    EXPECT_GT(r.senhas, 600);
    EXPECT_GT(r.senhasAcimaDe5Min, 50);
    EXPECT_LT(r.erroMedianoMin, r.erroMedianoIngenuoMin);
    EXPECT_EQ(TabelaSimulacao(SimulaDias(3, 7)), TabelaSimulacao(r));
}

// With walks, recalls, no-shows, pauses and counters away unannounced: the median error stays
// within 2 minutes, the range learnt on the first ten days covers 80 % of the next ten's waits, and
// the simulator's range the pages fall back on is that one.
TEST(SimulacaoEscritorio, FaixaCobreAsEsperasDeOutrosDias) {
    const TResultadoSimulacao r = SimulaDias(20, 1);
    EXPECT_LE(r.erroMedianoMin, 2.0);
    EXPECT_GE(r.cobertura, 0.80);
    EXPECT_NEAR(r.faixa.baixo, TFaixaErro::kBaixoSimulador, 0.005);
    EXPECT_NEAR(r.faixa.alto, TFaixaErro::kAltoSimulador, 0.005);
}

} // namespace
