#pragma once

#include <QString>
#include <QTemporaryDir>
#include <vector>

// Shared by the benchmarks of the data layer.

// A benchmark's own program folder (settings file, log, databases it makes), removed at exit.
QTemporaryDir& PastaPrograma();

// The demo office database the benchmarks copy: $QIR_BANCO_MODELO, else the tests' template in
// the build tree, else one made in PastaPrograma() with the admin tool's schema and demo office.
QString BancoModelo();

// A copy of the template on the Firebird server ($QIR_FB_SERVER, $QIR_FB_SERVER_DIR), removed when
// the object goes. Empty (Disponivel() false) when no server is configured.
class TCopiaNoServidor final {
public:
    TCopiaNoServidor(const QString& modelo, const QString& prefixo);
    ~TCopiaNoServidor();
    TCopiaNoServidor(const TCopiaNoServidor&) = delete;
    TCopiaNoServidor& operator=(const TCopiaNoServidor&) = delete;

    bool Disponivel() const { return !m_local.isEmpty(); }
    const QString& Local() const { return m_local; } // host:path
    const QString& Servidor() const { return m_servidor; }
    const QString& Arquivo() const { return m_arquivo; }

private:
    QString m_servidor;
    QString m_arquivo;
    QString m_local;
};

// Milliseconds of a series of samples.
struct TResumoAmostras {
    double mediana = 0;
    double p99 = 0;
};
TResumoAmostras Resume(std::vector<double> amostras);
// The sample at `fracao` (0..1] of the sorted series (nearest rank); 0 for no samples.
double Percentil(std::vector<double> amostras, double fracao);
