/*
 * Brings up the data layer for a program other than the kiosk. The constructor creates and
 * publishes the data modules, obtains the connection settings, sets the location and tries the
 * first connection. It reads the settings only when no location was given and the INI file exists.
 * The destructor clears the globals and the location before emptying the attachment pool.
 */
#include "ProgramaDados.h"

#include "data/ConexaoSQL.h"
#include "data/Provedores.h"
#include "data/firebird/PoolAnexos.h"
#include "data/udmDMClient.h"
#include "data/ufrmDMServer.h"
#include "environment/untFirebird.h"
#include "environment/untInfoConexao.h"
#include "services/untLib_Funcoes.h"

#include <QFile>

QString TProgramaDados::ArquivoIni() {
    return PastaAplicacao() + QStringLiteral("KORVA_CLIENTE.INI");
}

// The globals are published before connecting, because the connection factory works on the
// published server module. An empty location becomes "CARREGAR".
TProgramaDados::TProgramaDados(const QString& p_Local, const QString& p_NomeModulo) {
    // Created without a location, as the kiosk's own module is: it connects below, once.
    CaminhoBanco.clear();
    m_dmServer = std::make_unique<TDMServer>();
    m_dmClient = std::make_unique<TDMClient>();
    DMServer = m_dmServer.get();
    DMClient = m_dmClient.get();
    gv_LocalConnection = DMServer->LocalConnectionCS;
    gv_SQLConnection = DMClient->DTSNPConexao;
    TInfoConexao* info = TInfoConexao::GetInstance(QStringLiteral("CLIENTE"), QStringLiteral("KORVA QIR"));
    CaminhoBanco = p_Local.isEmpty() ? QStringLiteral("CARREGAR") : p_Local;
    m_conectado = TFirebird::CriaConexao(DMServer->SQLConnectionServer, QStringLiteral("ISO8859_1"), false);
    if (p_Local.isEmpty() && QFile::exists(ArquivoIni()))
        info->GetInfoConexao(QStringLiteral("CLIENTE"), p_NomeModulo, false, false);
}

// The pointers are cleared before the modules are freed, so no global points at a destroyed
// module.
TProgramaDados::~TProgramaDados() {
    DMClient = nullptr;
    DMServer = nullptr;
    gv_LocalConnection = nullptr;
    gv_SQLConnection = nullptr;
    m_dmClient.reset();
    m_dmServer.reset();
    TPoolAnexos::Global().Esvazia();
    CaminhoBanco.clear();
}
