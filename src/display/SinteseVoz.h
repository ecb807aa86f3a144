#pragma once

#include <QString>
#include <cstdint>
#include <vector>

// A sound in memory: 16-bit mono samples at `taxa` per second.
struct TAudio {
    int taxa = 0;
    std::vector<int16_t> amostras;

    double Segundos() const { return taxa > 0 ? static_cast<double>(amostras.size()) / taxa : 0.0; }
    void Acrescenta(const TAudio& outro);
    void AcrescentaSilencio(int milissegundos);
};

// The spoken part of an announcement: espeak-ng's library, synthesising into memory (so the chime
// and the voice play as one sound, and tests can keep it). The library holds one state per process:
// every synthesis goes through one lock, and the library is started on first use.
class TSinteseVoz final {
public:
    // p_Voz: an espeak-ng voice name ("pt-br"); p_PalavrasPorMinuto: the speaking rate.
    TSinteseVoz(QString p_Voz, int p_PalavrasPorMinuto);

    // The text spoken; Exception when the library or the voice cannot be loaded.
    TAudio Sintetiza(const QString& texto) const;
    // Samples per second of what the library produces (starts it).
    static int Taxa();

private:
    QString m_voz;
    int m_palavrasPorMinuto;
};

// The short two-note chime before each announcement.
TAudio Campainha(int taxa);
