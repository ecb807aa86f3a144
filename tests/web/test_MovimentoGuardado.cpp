// The closed days a report keeps: read once, read again only once the database marked a change to
// the day's tickets or calls; yesterday and today are always read afresh.

#include "data/firebird/Anexo.h"
#include "data/firebird/Transacao.h"
#include "support/BancoTeste.h"
#include "tools/AdminBanco.h"
#include "web/MovimentoGuardado.h"

#include <gtest/gtest.h>

namespace {

class MovimentoGuardado : public ::testing::Test {
protected:
    void SetUp() override {
        TAnexo anexo(TAdminBanco::ParametrosDoLocal(banco.CaminhoBanco()));
        hoje = DataDoServidor(anexo);
        for (int numero : {1, 2, 3})
            Senha(numero, kDiaFechado);
        Senha(4, -1); // yesterday
    }

    // Ticket `numero` (also its key), `dias` from today, issued 08:00, served 08:10-08:20.
    void Senha(int numero, int dias) const {
        banco.InsereSenha(numero, "CA", numero, 0, "F", "1",
                          QStringLiteral("DATEADD(%1 DAY TO CURRENT_DATE)").arg(dias));
        banco.Executa(
            QStringLiteral("UPDATE ATEND_SENHA SET HORA_SENHA = '08:00:00', HORA_ATEND = '08:10:00', "
                           "HORA_FIM_ATEND = '08:20:00' WHERE ID_ATEND_SENHA = %1")
                .arg(numero));
    }
    void Chamada(int numero, int segundos) const {
        banco.Executa(
            QStringLiteral("INSERT INTO ATEND_CHAMADA (ID_ATEND_CHAMADA, ID_ATEND_SENHA, ID_ATEND_TERM, "
                           "TIPO, MOMENTO, SIGLA_SENHA, NUMERO_SENHA, PREFERENCIAL, NOME_TERMINAL, "
                           "ID_TRANSACAO) SELECT NEXT VALUE FOR GEN_ID_ATEND_CHAMADA, ID_ATEND_SENHA, 1, "
                           "'C', DATEADD(SECOND, %2, CAST(DATA_SENHA AS TIMESTAMP)), "
                           "'CA', NUMERO_SENHA, 0, 'G', 0 FROM ATEND_SENHA WHERE ID_ATEND_SENHA = %1")
                .arg(numero)
                .arg(segundos));
    }
    void Gatilhos(bool ativos) const {
        for (const char* gatilho : {"ATEND_SENHA_AIUD_DIA", "ATEND_CHAMADA_AIUD_DIA"})
            banco.Executa(QStringLiteral("ALTER TRIGGER %1 %2")
                              .arg(QString::fromLatin1(gatilho), ativos ? "ACTIVE" : "INACTIVE"));
    }
    // "number:finish:call" of every ticket read, in the order given.
    QStringList Le() {
        TAnexo anexo(TAdminBanco::ParametrosDoLocal(banco.CaminhoBanco()));
        QStringList lidas;
        QDate anterior;
        for (const TSenhaMovimento& s : guardado.Le(anexo, hoje.addDays(kDiaFechado), hoje)) {
            EXPECT_TRUE(!anterior.isValid() || anterior <= s.dia) << "days out of order";
            anterior = s.dia;
            lidas << QStringLiteral("%1:%2:%3").arg(s.numero).arg(s.fim).arg(s.chamada);
        }
        return lidas;
    }

    static constexpr int kDiaFechado = -10;
    BancoTeste banco;
    QDate hoje;
    TMovimentoGuardado guardado;
};

TEST_F(MovimentoGuardado, DiaFechadoGuardadoAteUmaMudancaMarcada) {
    const QString fim = QString::number(8 * 3600 + 20 * 60);
    const QStringList inicial = {"1:" + fim + ":-1", "2:" + fim + ":-1", "3:" + fim + ":-1",
                                 "4:" + fim + ":-1"};
    ASSERT_EQ(Le(), inicial);
    EXPECT_EQ(guardado.DiasGuardados(), 9); // ten days ago to the day before yesterday, empty ones too

    // Unmarked changes (the triggers off) show that the closed day is kept and yesterday is not.
    Gatilhos(false);
    banco.Executa("UPDATE ATEND_SENHA SET HORA_FIM_ATEND = '09:00:00' WHERE ID_ATEND_SENHA IN (1, 4)");
    const QString nove = QString::number(9 * 3600);
    EXPECT_EQ(Le(),
              QStringList({"1:" + fim + ":-1", "2:" + fim + ":-1", "3:" + fim + ":-1", "4:" + nove + ":-1"}));
    Gatilhos(true);

    // Each kind of marked change to the closed day is read at the next report.
    banco.Executa("UPDATE ATEND_SENHA SET HORA_FIM_ATEND = '09:00:00' WHERE ID_ATEND_SENHA = 2");
    EXPECT_EQ(Le(), QStringList(
                        {"1:" + nove + ":-1", "2:" + nove + ":-1", "3:" + fim + ":-1", "4:" + nove + ":-1"}));
    Chamada(3, 8 * 3600 + 5 * 60);
    EXPECT_EQ(Le().value(2), "3:" + fim + ":" + QString::number(8 * 3600 + 5 * 60));
    banco.Executa("DELETE FROM ATEND_SENHA WHERE ID_ATEND_SENHA = 1");
    EXPECT_EQ(Le().size(), 3);
    Senha(5, kDiaFechado);
    EXPECT_EQ(Le().size(), 4);
}

// One mark per transaction and day, however many rows it changes; today's tickets mark nothing.
TEST_F(MovimentoGuardado, UmaMarcaPorTransacaoEDia) {
    const auto Marcas = [this] { return banco.Valor("SELECT COUNT(*) FROM ATEND_DIA_ALTERADO").toInt(); };
    const int antes = Marcas();
    {
        TAnexo anexo(TAdminBanco::ParametrosDoLocal(banco.CaminhoBanco()));
        TTransacao t(anexo);
        for (int id = 10; id < 20; ++id)
            t.Executa(
                "INSERT INTO ATEND_SENHA (ID_ATEND_SENHA, SIGLA_SENHA, NUMERO_SENHA, DATA_SENHA, STATUS, "
                "PREFERENCIAL, PRESENCIAL) VALUES (?, 'CA', ?, DATEADD(-20 DAY TO CURRENT_DATE), 'F', 0, "
                "'S')",
                {id, id});
        t.Executa("UPDATE ATEND_SENHA SET STATUS = 'F' WHERE DATA_SENHA = DATEADD(-20 DAY TO CURRENT_DATE)");
        t.Commit();
    }
    EXPECT_EQ(Marcas(), antes + 1);
    banco.InsereSenha(30, "CA", 30, 0);
    banco.Executa("UPDATE ATEND_SENHA SET STATUS = 'E' WHERE ID_ATEND_SENHA = 30");
    EXPECT_EQ(Marcas(), antes + 1);
}

} // namespace
