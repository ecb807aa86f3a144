#pragma once

#include <QString>
#include <QtGlobal>
#include <memory>

class TDMClient;
class TDMServer;

// The process-wide data modules of a program without the kiosk window (tools, test helpers):
// created and published as DMServer / DMClient with their connection references, the connection
// settings singleton obtained as the kiosk obtains it. Destruction undoes all of it and empties the
// pool of warm attachments.
class TModulosDados final {
public:
    TModulosDados();
    ~TModulosDados();
    Q_DISABLE_COPY_MOVE(TModulosDados)

    // Opens the server module's connection to `local` ("CARREGAR": from the settings files).
    // False when it did not open (the connection factory has shown why).
    bool Conecta(const QString& local);

private:
    std::unique_ptr<TDMServer> m_dmServer;
    std::unique_ptr<TDMClient> m_dmClient;
};
