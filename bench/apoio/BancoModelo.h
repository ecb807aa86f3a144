#pragma once

#include <QString>
#include <QTemporaryDir>

// A benchmark's own program folder (settings file, log, databases it makes), removed at exit.
QTemporaryDir& PastaPrograma();

// The demo office database the benchmarks copy: $QIR_BANCO_MODELO, else the tests' template in
// the build tree, else one made in PastaPrograma() with the admin tool's schema and demo office.
QString BancoModelo();

// A copy of BancoModelo() in the test server's folder (QIR_FB_SERVER, QIR_FB_SERVER_DIR), writable
// by the server; the file is removed with the object. Throws std::runtime_error without a server.
class TCopiaNoServidor final {
public:
    explicit TCopiaNoServidor(const QString& prefixo);
    ~TCopiaNoServidor();
    TCopiaNoServidor(const TCopiaNoServidor&) = delete;
    TCopiaNoServidor& operator=(const TCopiaNoServidor&) = delete;

    const QString& Servidor() const { return m_servidor; }
    const QString& Arquivo() const { return m_arquivo; }
    QString Local() const { return m_servidor + u':' + m_arquivo; }

private:
    QString m_servidor;
    QString m_arquivo;
};
