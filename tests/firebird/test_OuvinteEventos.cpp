// The event listener on the real server: what a committed transaction posts arrives, what a
// rolled-back one posts does not, and a server that goes away and comes back is listened to again.
#include "FirebirdServidor.h"
#include "data/firebird/OuvinteEventos.h"
#include "data/firebird/Transacao.h"
#include "support/ProxyTcp.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

const QStringList kEventos = {QStringLiteral("QIR_TESTE_A"), QStringLiteral("QIR_TESTE_B")};

// Runs the event loop until `condicao` holds or `prazoMs` passed.
template <class F> bool Espera(F&& condicao, int prazoMs) {
    QElapsedTimer relogio;
    relogio.start();
    while (!condicao() && relogio.elapsed() < prazoMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return condicao();
}

class OuvinteEventos : public FirebirdServidor {
protected:
    void Posta(const QStringList& eventos, bool confirmar) {
        TAnexo anexo(m_sysdba);
        TTransacao transacao(anexo);
        QString bloco = QStringLiteral("EXECUTE BLOCK AS BEGIN ");
        for (const QString& e : eventos)
            bloco += QStringLiteral("POST_EVENT '%1'; ").arg(e);
        transacao.Executa(bloco + QStringLiteral("END"));
        if (confirmar)
            transacao.Commit();
        else
            transacao.Rollback();
    }
    // Every name received since `desde` (an index into the spy), in order.
    static QStringList Nomes(const QList<QList<QVariant>>& recebidos, qsizetype desde = 0) {
        QStringList nomes;
        for (qsizetype i = desde; i < recebidos.size(); ++i)
            nomes << recebidos[i].at(0).toStringList();
        return nomes;
    }
};

TEST_F(OuvinteEventos, SoChegaOQueFoiConfirmado) {
    TOuvinteEventos ouvinte(m_sysdba, kEventos);
    QSignalSpy estado(&ouvinte, &TOuvinteEventos::Estado);
    QSignalSpy recebidos(&ouvinte, &TOuvinteEventos::Recebidos);
    ouvinte.Inicia();
    ASSERT_EQ(estado.size(), 1);
    EXPECT_TRUE(estado[0].at(0).toBool());
    EXPECT_TRUE(ouvinte.Ouvindo());
    // The first answer of a registration: the listener reads everything once.
    ASSERT_TRUE(Espera([&] { return !recebidos.isEmpty(); }, 3000));
    QCoreApplication::processEvents(QEventLoop::AllEvents, 200);
    recebidos.clear();

    Posta({kEventos[0]}, false);
    Posta({kEventos[1], kEventos[1]}, true);
    ASSERT_TRUE(Espera([&] { return !recebidos.isEmpty(); }, 1000));
    EXPECT_EQ(Nomes(recebidos).join(u','), kEventos[1]);

    // Posted together, reported together; the registration is renewed after every answer.
    for (int i = 0; i < 3; ++i) {
        const qsizetype antes = recebidos.size();
        Posta(kEventos, true);
        ASSERT_TRUE(Espera([&] { return Nomes(recebidos, antes).size() >= 2; }, 1000)) << i;
        EXPECT_EQ(Nomes(recebidos, antes), kEventos) << Nomes(recebidos, antes).join(u',').toStdString();
    }
    QCoreApplication::processEvents(QEventLoop::AllEvents, 300);
    const qsizetype antes = recebidos.size();
    Posta({kEventos[0]}, false);
    QCoreApplication::processEvents(QEventLoop::AllEvents, 500);
    EXPECT_EQ(recebidos.size(), antes);
    EXPECT_EQ(estado.size(), 1);

    ouvinte.Encerra();
    EXPECT_FALSE(ouvinte.Ouvindo());
    Posta(kEventos, true);
    QCoreApplication::processEvents(QEventLoop::AllEvents, 500);
    EXPECT_EQ(recebidos.size(), antes);
}

TEST_F(OuvinteEventos, ServidorSomeEVoltaEOuvinteRegistraDeNovo) {
    ProxyTcp proxy(3050);
    TParametrosConexao pelaPonte = m_sysdba;
    pelaPonte.local = m_local;
    pelaPonte.local.replace(0, m_servidor.size(), QStringLiteral("127.0.0.1/%1").arg(proxy.Porta()));
    TOuvinteEventos ouvinte(pelaPonte, kEventos);
    ouvinte.DefineIntervalos(200, 300);
    QSignalSpy estado(&ouvinte, &TOuvinteEventos::Estado);
    QSignalSpy recebidos(&ouvinte, &TOuvinteEventos::Recebidos);
    ouvinte.Inicia();
    ASSERT_TRUE(ouvinte.Ouvindo());
    ASSERT_TRUE(Espera([&] { return !recebidos.isEmpty(); }, 3000));

    proxy.Derruba();
    ASSERT_TRUE(Espera([&] { return estado.size() == 2; }, 3000));
    EXPECT_FALSE(estado[1].at(0).toBool());
    EXPECT_FALSE(estado[1].at(1).toString().isEmpty());
    EXPECT_FALSE(ouvinte.Ouvindo());
    // Failed attempts while the server is away are not reported one by one.
    QCoreApplication::processEvents(QEventLoop::AllEvents, 1000);
    EXPECT_EQ(estado.size(), 2);

    recebidos.clear();
    proxy.Religa();
    ASSERT_TRUE(Espera([&] { return estado.size() == 3; }, 3000));
    EXPECT_TRUE(estado[2].at(0).toBool());
    ASSERT_TRUE(Espera([&] { return !recebidos.isEmpty(); }, 3000)); // the new registration's first answer
    QCoreApplication::processEvents(QEventLoop::AllEvents, 200);
    recebidos.clear();
    Posta({kEventos[1]}, true);
    ASSERT_TRUE(Espera([&] { return !recebidos.isEmpty(); }, 1000));
    EXPECT_EQ(Nomes(recebidos).join(u','), kEventos[1]);
}

// A listener whose attachment the server kills (an administrator, a server-side timeout) notices
// it at its next check and registers again on a new attachment.
TEST_F(OuvinteEventos, AnexoDerrubadoNoServidor) {
    TOuvinteEventos ouvinte(m_sysdba, kEventos);
    ouvinte.DefineIntervalos(200, 200);
    QSignalSpy estado(&ouvinte, &TOuvinteEventos::Estado);
    QSignalSpy recebidos(&ouvinte, &TOuvinteEventos::Recebidos);
    ouvinte.Inicia();
    ASSERT_TRUE(Espera([&] { return !recebidos.isEmpty(); }, 3000));
    const TDataSet anexos = m_banco->Consulta(
        QStringLiteral("SELECT MON$ATTACHMENT_ID FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID <> "
                       "CURRENT_CONNECTION AND MON$SYSTEM_FLAG = 0"));
    ASSERT_EQ(anexos.RecordCount(), 1);
    recebidos.clear();
    Derruba(anexos.Fields(0).AsLargeInt());
    ASSERT_TRUE(Espera([&] { return estado.size() >= 3; }, 3000));
    EXPECT_FALSE(estado[1].at(0).toBool());
    EXPECT_TRUE(estado[2].at(0).toBool());
    ASSERT_TRUE(Espera([&] { return !recebidos.isEmpty(); }, 3000));
    QCoreApplication::processEvents(QEventLoop::AllEvents, 200);
    recebidos.clear();
    Posta({kEventos[0]}, true);
    ASSERT_TRUE(Espera([&] { return !recebidos.isEmpty(); }, 1000));
    EXPECT_EQ(Nomes(recebidos).join(u','), kEventos[0]);
}

} // namespace
