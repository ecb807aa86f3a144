// Calling tickets at the terminals: the preferential/normal ratio, the terminal's queue in calling
// order and the call of the next ticket under the semaphore, on a copy of the demo office.
#include "data/udmDMClient.h"
#include "environment/untInfoConexao.h"
#include "queue/untAtend_SenhaCTR.h"
#include "services/untLib_Funcoes.h"
#include "support/BancoTeste.h"
#include "support/ImpressaoQt.h"

#include <QRandomGenerator>
#include <gtest/gtest.h>

namespace {

// Entries "key#letters#number#kind" named N1.. and P1.. by their kind; any other name is kept as
// the kind text itself (X2 has kind "2", E_ an empty kind).
QStringList Entradas(const QStringList& nomes) {
    QStringList entradas;
    for (const QString& nome : nomes) {
        const QString tipo = nome.startsWith(u'N')   ? QStringLiteral("0")
                             : nome.startsWith(u'P') ? QStringLiteral("1")
                             : nome.startsWith(u'E') ? QString()
                                                     : nome.mid(1);
        entradas << nome + QStringLiteral("#A#1#") + tipo;
    }
    return entradas;
}

QStringList Nomes(const QStringList& entradas) {
    QStringList nomes;
    for (const QString& e : entradas)
        nomes << e.section(u'#', 0, 0);
    return nomes;
}

TEST(RelacaoPrefNormal, CasosDaRegra) {
    const struct {
        const char* caso;
        int contador, relacao;
        QStringList fila, ordem;
    } casos[] = {
        {"three normals, then the preferential",
         0,
         3,
         {"N1", "N2", "N3", "N4", "P1", "N5"},
         {"N1", "N2", "N3", "P1", "N4", "N5"}},
        {"counter already at the ratio", 3, 3, {"N1", "P1", "N2"}, {"P1", "N1", "N2"}},
        {"a preferential first does not reset the counter", 3, 3, {"P1", "N1", "P2"}, {"P1", "P2", "N1"}},
        {"ratio 0: every preferential first", 0, 0, {"N1", "P1", "N2", "P2"}, {"P1", "P2", "N1", "N2"}},
        {"a preferential met resets the run",
         2,
         3,
         {"P1", "N1", "N2", "N3", "N4", "P2"},
         {"P1", "N1", "N2", "N3", "P2", "N4"}},
        {"no preferential waiting", 5, 3, {"N1", "N2"}, {"N1", "N2"}},
        {"a kind other than 1 stops the search", 1, 1, {"N1", "X2", "P1"}, {"N1", "X2", "P1"}},
        {"an empty kind resets the run",
         0,
         3,
         {"N1", "E_", "N2", "N3", "N4", "P1"},
         {"N1", "E_", "N2", "N3", "N4", "P1"}},
        {"empty queue", 3, 3, {}, {}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        QStringList lista = Entradas(c.fila);
        TAtend_SenhaCTR::OrdenaPelaRelacao(lista, c.contador, c.relacao);
        EXPECT_EQ(Nomes(lista), c.ordem);
    }
}

// The rule word for word: walk the positions, search forward from each and shift the entries.
QStringList RegraLiteral(QStringList lista, int c, int relacao) {
    const auto p = [&](qsizetype k) { return lista[k].section(u'#', 3, 3); };
    const qsizetype n = lista.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (c < relacao) {
            c = p(i) == u'0' ? c + 1 : 0;
            continue;
        }
        qsizetype j = i;
        while (p(j) == u'0' && j != n - 1)
            ++j;
        if (j > i && p(j) == u'1') {
            lista.move(j, i);
            c = 0;
        }
    }
    return lista;
}

TEST(RelacaoPrefNormal, IgualARegraLiteralEmFilasAleatorias) {
    QRandomGenerator aleatorio(20240611);
    const char* tipos[] = {"N", "N", "N", "P", "P", "X2", "E_"};
    for (int rodada = 0; rodada < 3000; ++rodada) {
        QStringList nomes;
        const int tamanho = aleatorio.bounded(0, 14);
        for (int k = 0; k < tamanho; ++k) {
            const QString tipo = QString::fromLatin1(tipos[aleatorio.bounded(0, 7)]);
            nomes << (tipo.size() == 1 ? tipo + QString::number(k) : tipo);
        }
        const int contador = aleatorio.bounded(0, 6);
        const int relacao = aleatorio.bounded(0, 5);
        const QStringList fila = Entradas(nomes);
        QStringList rapida = fila;
        TAtend_SenhaCTR::OrdenaPelaRelacao(rapida, contador, relacao);
        ASSERT_EQ(rapida, RegraLiteral(fila, contador, relacao))
            << nomes.join(u' ').toStdString() << " c=" << contador << " R=" << relacao;
    }
}

TEST(RelacaoPrefNormal, LinhaDeExibicao) {
    EXPECT_EQ(TAtend_SenhaCTR::LinhaExibicao("1532#A#7#0"), "A-7 ");
    EXPECT_EQ(TAtend_SenhaCTR::LinhaExibicao("1533#B#2#1"), "B-2 Preferencial");
    EXPECT_EQ(TAtend_SenhaCTR::LinhaExibicao("1534#CA#12#"), "CA-12 ");
}

class ChamadaNoBanco : public ::testing::Test {
protected:
    void SetUp() override {
        banco.ConectaComoQuiosque();
        TInfoConexao::DataHoraServidor = Hoje();
        TInfoConexao::MacAddress = kTerminal1;
        DMClient->Espera = [this](int) { ++esperas; };
    }
    void Senha(int id, const char* sigla, int numero, int preferencial,
               const char* dia = "CURRENT_DATE") const {
        banco.InsereSenha(id, sigla, numero, preferencial, "A", "NULL", dia);
    }
    QString Semaforo() const { return banco.Valor("SELECT COMPUTADOR FROM SEMAFORO WHERE TIPO = 'SNH'"); }

    BancoTeste banco;
    int esperas = 0;
};

// The demo office calls three normal tickets per preferential one; the database keeps the run,
// so one call after another follows the ratio.
TEST_F(ChamadaNoBanco, ChamadasSeguemARelacao) {
    Senha(11, "CA", 1, 0);
    Senha(12, "IN", 1, 0);
    Senha(13, "CA", 2, 0);
    Senha(14, "AP", 1, 0);
    Senha(15, "CA", 3, 1);
    Senha(16, "IN", 2, 0);
    Senha(17, "PG", 1, 1); // not this terminal's
    EXPECT_EQ(TAtend_SenhaCTR::RetornaListaSenhas(kTerminal1, 1, "TD"),
              QStringList({"CA-1 ", "IN-1 ", "CA-2 ", "CA-3 Preferencial", "AP-1 ", "IN-2 "}));
    const struct {
        int chave;
        const char* linha;
    } esperadas[] = {{11, "CA-1 "}, {12, "IN-1 "}, {13, "CA-2 "}, {15, "CA-3 Preferencial"},
                     {14, "AP-1 "}, {16, "IN-2 "}};
    for (const auto& e : esperadas) {
        int chave = -1;
        EXPECT_EQ(TAtend_SenhaCTR::ChamaProximaSenha(kTerminal1, chave, 1, "TD"), e.linha);
        EXPECT_EQ(chave, e.chave);
        EXPECT_EQ(Semaforo(), ""); // released after each call
    }
    int chave = -1;
    EXPECT_EQ(TAtend_SenhaCTR::ChamaProximaSenha(kTerminal1, chave, 1, "TD"), "");
    EXPECT_EQ(chave, 0);
    EXPECT_EQ(banco.Valor("SELECT LIST(ID_ATEND_SENHA) FROM ATEND_SENHA WHERE ID_ATEND_TERM = 1"),
              "11,12,13,14,15,16");
    EXPECT_EQ(banco.Valor("SELECT COALESCE(ID_ATEND_TERM, 0) FROM ATEND_SENHA WHERE ID_ATEND_SENHA = 17"),
              "0");
    EXPECT_EQ(esperas, 0);
}

TEST_F(ChamadaNoBanco, SoOModoTDAplicaARelacao) {
    Senha(21, "CA", 1, 0);
    Senha(22, "CA", 2, 0);
    Senha(23, "CA", 3, 0);
    Senha(24, "CA", 4, 0);
    Senha(25, "CA", 5, 1);
    banco.Executa("UPDATE ATEND_TIPO SET CONTADOR_ATENDIMENTO = 2 WHERE ID_ATEND_TIPO = 1");
    banco.Executa("UPDATE ATEND_PARAMETRO SET RELACAO_PREF_NORMAL = 3");
    const QStringList porChave = {"CA-1 ", "CA-2 ", "CA-3 ", "CA-4 ", "CA-5 Preferencial"};
    EXPECT_EQ(TAtend_SenhaCTR::RetornaListaSenhas(kTerminal1, 0, "TD"),
              QStringList({"CA-1 ", "CA-5 Preferencial", "CA-2 ", "CA-3 ", "CA-4 "}));
    // The run of an inactive type counts too: 2 + 1 reach the ratio before the first normal ticket.
    banco.Executa("UPDATE ATEND_TIPO SET CONTADOR_ATENDIMENTO = 1 WHERE ID_ATEND_TIPO = 6");
    EXPECT_EQ(TAtend_SenhaCTR::RetornaListaSenhas(kTerminal1, 0, "TD"),
              QStringList({"CA-5 Preferencial", "CA-1 ", "CA-2 ", "CA-3 ", "CA-4 "}));
    EXPECT_EQ(TAtend_SenhaCTR::RetornaListaSenhas(kTerminal1, 0, "PN"),
              porChave); // the caller's mode decides
    EXPECT_EQ(TAtend_SenhaCTR::RetornaListaSenhas(kTerminal1, 0, "td"), porChave);
    // Without the parameter row the ratio is 0: preferential first.
    banco.Executa("DELETE FROM ATEND_PARAMETRO");
    EXPECT_EQ(TAtend_SenhaCTR::RetornaListaSenhas(kTerminal1, 0, "TD").first(), "CA-5 Preferencial");
    // The day is the one the program holds, not the machine's.
    Senha(26, "IN", 1, 0, "DATEADD(-1 DAY TO CURRENT_DATE)");
    TInfoConexao::DataHoraServidor = Hoje() - 1;
    EXPECT_EQ(TAtend_SenhaCTR::RetornaListaSenhas(kTerminal1, 0, "TD"), QStringList({"IN-1 "}));
}

TEST_F(ChamadaNoBanco, SemaforoDeOutraMaquinaNaoChamaNada) {
    Senha(31, "CA", 1, 0);
    banco.Executa(
        "INSERT INTO SEMAFORO (TIPO, COMPUTADOR, MOMENTO) VALUES ('SNH', 'OUTRA', CURRENT_TIMESTAMP)");
    int chave = -1;
    EXPECT_EQ(TAtend_SenhaCTR::ChamaProximaSenha(kTerminal1, chave, 1, "TD"), "");
    EXPECT_EQ(chave, 0);
    EXPECT_EQ(esperas, 6);          // six attempts, a pause after each
    EXPECT_EQ(Semaforo(), "OUTRA"); // the release did not take another machine's hold
    EXPECT_EQ(banco.Valor("SELECT COALESCE(ID_ATEND_TERM, 0) FROM ATEND_SENHA"), "0");
}

TEST_F(ChamadaNoBanco, ErroNaChamadaLiberaOSemaforo) {
    Senha(41, "CA", 1, 0);
    banco.Executa("CREATE OR ALTER PROCEDURE SP_CHAMASENHA (ID_SENHA INTEGER, ID_TERMINAL INTEGER) RETURNS "
                  "(ID_ATENDIMENTO INTEGER, SIGLA VARCHAR(2), NUMERO INTEGER, PREF INTEGER) AS BEGIN "
                  "EXCEPTION E_SEMAFORO_OPERACAO 'falha de teste'; SUSPEND; END");
    int chave = -1;
    try {
        TAtend_SenhaCTR::ChamaProximaSenha(kTerminal1, chave, 1, "TD");
        ADD_FAILURE() << "the procedure's error did not reach the caller";
    } catch (const Exception& e) {
        EXPECT_TRUE(e.Message().contains("falha de teste")) << e.Message().toStdString();
    }
    EXPECT_EQ(chave, 0);
    EXPECT_EQ(Semaforo(), "");
}

TEST_F(ChamadaNoBanco, EntradaMalFormadaOuJaChamadaPassaAVez) {
    Senha(51, "CA", 1, 0);
    Senha(52, "CA", 2, 1);
    EXPECT_EQ(DMClient->ChamaSenha(51, 2), "51#CA#1#0"); // another terminal was quicker
    int chave = -1;
    EXPECT_EQ(TAtend_SenhaCTR::ChamaPrimeiraConfirmada({"abc#CA#9#0", "51#CA#1#0", "52#CA#2#1"}, 1, chave),
              "CA-2 Preferencial");
    EXPECT_EQ(chave, 52);
    EXPECT_EQ(TAtend_SenhaCTR::ChamaPrimeiraConfirmada({"0#CA#1#0", "x"}, 1, chave), "");
    EXPECT_EQ(chave, 0);
    EXPECT_EQ(banco.Valor("SELECT LIST(ID_ATEND_SENHA || ':' || ID_ATEND_TERM) FROM ATEND_SENHA"),
              "51:2,52:1");
}

// The whole queue read, ordered by the ratio: what the calling rules are written on.
QStringList OrdemDaFilaInteira(const QString& modo) {
    QStringList entradas = SeparaTexto(
        DMClient->RetornaSenhasParaAtendimento(kTerminal1, DateOf(TInfoConexao::DataHoraServidor)), u'|');
    TAtend_SenhaCTR::AplicaRelacaoPrefNormal(entradas, modo);
    return entradas;
}

// A call reads only the head of the queue; on random queues of every mode, ratio and counter it
// gives what the whole queue gives: the same first entries, the same length, the same tickets
// called one after another (the counter moving as the database keeps it), with tickets arriving
// between calls. Odd rows are in the mix: no kind, kinds other than 0 and 1, letters with a
// trailing space, other days, tickets already taken, tickets transferred to a queue of other letters
// than their own, tickets whose customer never came.
TEST_F(ChamadaNoBanco, CabecaDaFilaIgualAFilaInteiraEmFilasAleatorias) {
    banco.Executa(
        "INSERT INTO ATEND_TIPO (ID_ATEND_TIPO, TITULO, SIGLA, SITUACAO) VALUES (7, 'X', 'X', 'A')");
    banco.Executa("INSERT INTO ATEND_TERM_TIPO (ID_ATEND_TERM, ID_ATEND_TIPO) VALUES (1, 7)");
    QRandomGenerator aleatorio(20261213);
    const char* siglas[] = {"CA", "IN", "AP", "PG", "X", "X "};
    const char* tipos[] = {"0", "0", "0", "0", "1", "1", "1", "NULL", "2", "-1"};
    const char* modos[] = {"TD", "TD", "PN", "NP", "SP", "SN", "XX"};
    int chave = 0;
    // A round's tickets go in with one statement: each statement here is an attachment of its own.
    QStringList novas;
    // A transferred ticket waits in the queue of other letters than its own (NULL: its own).
    const auto insere = [&](const char* status, const char* terminal, const char* dia,
                            bool transferida = false) {
        ++chave;
        novas << QStringLiteral(
                     "INSERT INTO ATEND_SENHA (ID_ATEND_SENHA, SIGLA_SENHA, NUMERO_SENHA, "
                     "DATA_SENHA, STATUS, PREFERENCIAL, PRESENCIAL, ID_ATEND_TERM, SIGLA_FILA) VALUES "
                     "(%1, '%2', %1, %3, '%4', %5, 'S', %6, %7);")
                     .arg(chave)
                     .arg(QLatin1String(siglas[aleatorio.bounded(6)]), QLatin1String(dia),
                          QLatin1String(status), QLatin1String(tipos[aleatorio.bounded(10)]),
                          QLatin1String(terminal),
                          transferida ? u'\'' + QLatin1String(siglas[aleatorio.bounded(6)]) + u'\''
                                      : QStringLiteral("NULL"));
    };
    const auto grava = [&] {
        if (!novas.isEmpty())
            banco.Executa(QStringLiteral("EXECUTE BLOCK AS BEGIN ") + novas.join(u' ') +
                          QStringLiteral(" END"));
        novas.clear();
    };
    for (int rodada = 0; rodada < 16; ++rodada) {
        const QString modoTerminal = QLatin1String(modos[aleatorio.bounded(7)]);
        // The caller's mode is usually the terminal's; "TD" on another terminal's order also occurs.
        const QString modo = aleatorio.bounded(4) == 0 ? QStringLiteral("TD") : modoTerminal;
        const int relacao = aleatorio.bounded(5);
        novas << QStringLiteral("DELETE FROM ATEND_SENHA;")
              << QStringLiteral("UPDATE ATEND_TERMINAL SET ATENDIMENTO = '%1' WHERE ID_ATEND_TERM = 1;")
                     .arg(modoTerminal)
              << QStringLiteral("UPDATE ATEND_PARAMETRO SET RELACAO_PREF_NORMAL = %1;").arg(relacao)
              << QStringLiteral("UPDATE ATEND_TIPO SET CONTADOR_ATENDIMENTO = IIF(ID_ATEND_TIPO = 1, %1, 0);")
                     .arg(aleatorio.bounded(6));
        const int tamanho = aleatorio.bounded(30);
        for (int k = 0; k < tamanho; ++k) {
            switch (aleatorio.bounded(14)) {
            case 12:
                insere("A", "NULL", "CURRENT_DATE", true);
                break;
            case 13:
                insere("N", "1", "CURRENT_DATE"); // the customer never came
                break;
            case 0:
                insere("A", "NULL", "DATEADD(-1 DAY TO CURRENT_DATE)");
                break;
            case 1:
                insere("A", "2", "CURRENT_DATE");
                break;
            case 2:
                insere("F", "NULL", "CURRENT_DATE");
                break;
            default:
                insere("A", "NULL", "CURRENT_DATE");
            }
        }
        grava();
        const std::string caso = QStringLiteral("rodada %1: terminal %2, chamada %3, relacao %4, %5 senhas")
                                     .arg(rodada)
                                     .arg(modoTerminal, modo)
                                     .arg(relacao)
                                     .arg(tamanho)
                                     .toStdString();
        SCOPED_TRACE(caso);
        const QStringList inteira = OrdemDaFilaInteira(modo);
        for (const int limite : {1, 2, 5}) {
            const TAtend_SenhaCTR::TCabecaFila cabeca =
                TAtend_SenhaCTR::CabecaEmOrdem(kTerminal1, modo, limite);
            ASSERT_EQ(cabeca.entradas, inteira.mid(0, limite)) << "limite " << limite;
            EXPECT_TRUE(!cabeca.completa || inteira.size() <= limite) << "limite " << limite;
            const auto lista = TAtend_SenhaCTR::RetornaCabecaListaSenhas(kTerminal1, modo, limite);
            EXPECT_EQ(lista.total, inteira.size());
            EXPECT_EQ(lista.linhas.size(), std::min<qsizetype>(limite, inteira.size()));
        }
        for (int chamada = 0;; ++chamada) {
            const QStringList esperada = OrdemDaFilaInteira(modo);
            int chamadaChave = -1;
            const QString linha = TAtend_SenhaCTR::ChamaProximaSenha(kTerminal1, chamadaChave, 1, modo);
            if (esperada.isEmpty()) {
                EXPECT_EQ(chamadaChave, 0);
                EXPECT_EQ(linha, "");
                break;
            }
            ASSERT_EQ(chamadaChave, esperada.first().section(u'#', 0, 0).toInt()) << "chamada " << chamada;
            EXPECT_EQ(linha, TAtend_SenhaCTR::LinhaExibicao(esperada.first()));
            if (aleatorio.bounded(4) == 0) {
                insere("A", "NULL", "CURRENT_DATE");
                grava();
            }
        }
    }
}

// Tickets the database refuses (taken meanwhile) are passed over, also beyond the first head that
// a call reads: the call goes on to the ticket the whole queue would reach, or to none.
TEST_F(ChamadaNoBanco, RecusasAlemDaCabecaSeguemParaAProxima) {
    for (int k = 1; k <= 30; ++k)
        Senha(100 + k, "CA", k, k % 4 == 0 ? 1 : 0);
    banco.Executa(
        "CREATE OR ALTER PROCEDURE SP_CHAMASENHA (ID_SENHA INTEGER, ID_TERMINAL INTEGER) RETURNS "
        "(ID_ATENDIMENTO INTEGER, SIGLA VARCHAR(2), NUMERO INTEGER, PREF INTEGER) AS BEGIN "
        "IF (ID_SENHA > 122) THEN BEGIN UPDATE ATEND_SENHA SET ID_ATEND_TERM = :ID_TERMINAL WHERE "
        "ID_ATEND_SENHA = :ID_SENHA RETURNING ID_ATEND_SENHA, SIGLA_SENHA, NUMERO_SENHA, PREFERENCIAL "
        "INTO :ID_ATENDIMENTO, :SIGLA, :NUMERO, :PREF; SUSPEND; END END");
    for (const QString& modo : {QStringLiteral("TD"), QStringLiteral("PN")}) {
        SCOPED_TRACE(modo.toStdString());
        const QStringList inteira = OrdemDaFilaInteira(modo);
        QString esperada;
        for (const QString& e : inteira)
            if (e.section(u'#', 0, 0).toInt() > 122) {
                esperada = e;
                break;
            }
        ASSERT_FALSE(esperada.isEmpty());
        ASSERT_GT(inteira.indexOf(esperada), 4); // past the first head a call reads
        int chave = -1;
        EXPECT_EQ(TAtend_SenhaCTR::ChamaProximaSenha(kTerminal1, chave, 1, modo),
                  TAtend_SenhaCTR::LinhaExibicao(esperada));
        EXPECT_EQ(chave, esperada.section(u'#', 0, 0).toInt());
        banco.Executa(QStringLiteral("UPDATE ATEND_SENHA SET ID_ATEND_TERM = NULL WHERE ID_ATEND_SENHA = %1")
                          .arg(chave));
    }
    banco.Executa("UPDATE ATEND_SENHA SET STATUS = 'F' WHERE ID_ATEND_SENHA > 122");
    int chave = -1;
    EXPECT_EQ(TAtend_SenhaCTR::ChamaProximaSenha(kTerminal1, chave, 1, "TD"), "");
    EXPECT_EQ(chave, 0);
    EXPECT_EQ(banco.Valor("SELECT COUNT(*) FROM ATEND_SENHA WHERE ID_ATEND_TERM IS NOT NULL"), "0");
}

} // namespace
