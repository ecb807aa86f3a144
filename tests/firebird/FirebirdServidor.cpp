/*
 * Builds a uniquely named database on the configured server for each test, with one row in T, and
 * drops it afterwards through the SYSDBA attachment kept in m_banco; tests use IdDe and Derruba to
 * find and kill attachments from that privileged side.
 */
#include "FirebirdServidor.h"

#include <QUuid>

void FirebirdServidor::SetUp() {
    m_servidor = qEnvironmentVariable("QIR_FB_SERVER");
    if (m_servidor.isEmpty())
        GTEST_SKIP() << "QIR_FB_SERVER is not set: no Firebird server for this test";
    const QString pasta = qEnvironmentVariable("QIR_FB_SERVER_DIR", QStringLiteral("/tmp/qir-fbserver"));
    // A UUID in the file name keeps concurrent runs against the same server folder from colliding.
    m_local = QStringLiteral("%1:%2/teste_%3.fdb")
                  .arg(m_servidor, pasta, QUuid::createUuid().toString(QUuid::WithoutBraces));
    m_sysdba = {m_local, QStringLiteral("SYSDBA"), qEnvironmentVariable("QIR_SYSDBA_PASSWORD"), QString(),
                QStringLiteral("ISO8859_1")};
    m_banco = TAnexo::Cria(m_sysdba);
    m_banco->Executa(QStringLiteral("CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY, V INTEGER)"));
    m_banco->Executa(QStringLiteral("INSERT INTO T VALUES (1, 0)"));
}

void FirebirdServidor::TearDown() {
    // When SetUp skipped or failed before creating the database, m_banco is empty and there is
    // nothing to drop.
    if (m_banco)
        m_banco->ExcluiBanco();
}

int FirebirdServidor::PortaDoServidor() const {
    const auto barra = m_servidor.indexOf(u'/');
    // For "srv/3051" this gives 3051. A part after the slash that is not a number gives toInt's 0.
    return barra < 0 ? 3050 : m_servidor.mid(barra + 1).toInt();
}

qint64 FirebirdServidor::IdDe(TAnexo& anexo) {
    return anexo.Consulta(QStringLiteral("SELECT CURRENT_CONNECTION FROM RDB$DATABASE"))
        .Fields(0)
        .AsLargeInt();
}

void FirebirdServidor::Derruba(qint64 id) {
    // Deleting the monitoring row ends that attachment on the server side. Exactly one affected
    // row confirms the id matched a live attachment.
    EXPECT_EQ(
        m_banco->Executa(QStringLiteral("DELETE FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID = ?"), {id}), 1);
}
