#pragma once

#include <QString>
#include <memory>

class TDMClient;
class TDMServer;

// What a program other than the kiosk brings up to use the data layer: the process-wide data
// modules, the connection settings singleton (kind "CLIENTE") and the first connection, to the
// location given or, when none is given, to the one of KORVA_CLIENTE.INI in the program folder.
// The process-wide references are cleared again when the object goes.
class TProgramaDados final {
public:
    // p_NomeModulo: the module name the settings read is done for.
    TProgramaDados(const QString& p_Local, const QString& p_NomeModulo);
    ~TProgramaDados();
    TProgramaDados(const TProgramaDados&) = delete;
    TProgramaDados& operator=(const TProgramaDados&) = delete;

    // False when the first connection failed (the connection factory has shown why); later
    // calls try again.
    bool Conectado() const { return m_conectado; }

    // The settings file a program without a location reads, in the program folder.
    static QString ArquivoIni();

private:
    std::unique_ptr<TDMServer> m_dmServer;
    std::unique_ptr<TDMClient> m_dmClient;
    bool m_conectado = false;
};
