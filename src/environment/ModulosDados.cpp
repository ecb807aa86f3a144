/*
 * Creates the server and client data modules, publishes them through the process-wide pointers and
 * connection references, and opens the server connection when Conecta is called. The destructor
 * clears the globals before freeing the modules, then empties the attachment pool.
 */
#include "ModulosDados.h"

#include "data/Provedores.h"
#include "data/firebird/PoolAnexos.h"
#include "data/udmDMClient.h"
#include "data/ufrmDMServer.h"
#include "environment/untFirebird.h"
#include "environment/untInfoConexao.h"

TModulosDados::TModulosDados()
    : m_dmServer(std::make_unique<TDMServer>()), m_dmClient(std::make_unique<TDMClient>()) {
    DMServer = m_dmServer.get();
    DMClient = m_dmClient.get();
    gv_LocalConnection = DMServer->LocalConnectionCS;
    gv_SQLConnection = DMClient->DTSNPConexao;
    TInfoConexao::GetInstance(QStringLiteral("CLIENTE"), QStringLiteral("KORVA QIR"));
}

TModulosDados::~TModulosDados() {
    DMClient = nullptr;
    DMServer = nullptr;
    gv_LocalConnection = nullptr;
    gv_SQLConnection = nullptr;
    m_dmClient.reset();
    m_dmServer.reset();
    TPoolAnexos::Global().Esvazia();
}

// Sets the global database location first, because the connection factory opens the server
// connection from it with the ISO8859_1 character set.
bool TModulosDados::Conecta(const QString& local) {
    CaminhoBanco = local;
    return TFirebird::CriaConexao(m_dmServer->SQLConnectionServer, QStringLiteral("ISO8859_1"), false);
}
