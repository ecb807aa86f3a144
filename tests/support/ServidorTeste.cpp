/*
 * SetUp skips the test when no server is set, and otherwise opens direto, the attachment Valor
 * reads through. PelaPonte builds a location whose port is the relay's.
 */
#include "support/ServidorTeste.h"

#include "support/ProxyTcp.h"
#include "tools/AdminBanco.h"

void TesteNoServidor::SetUp() {
    if (!banco.Disponivel())
        GTEST_SKIP() << "QIR_FB_SERVER is not set: this test needs the Firebird server";
    direto = std::make_unique<TAnexo>(TAdminBanco::ParametrosDoLocal(banco.Local()));
}

QString TesteNoServidor::PelaPonte(const ProxyTcp& ponte) const {
    return QStringLiteral("127.0.0.1/%1:%2").arg(ponte.Porta()).arg(banco.Arquivo());
}

QString TesteNoServidor::Valor(const QString& sql) const {
    return direto->Consulta(sql).Fields(0).AsString();
}
