#pragma once

#include "display/SinteseVoz.h"

#include <QString>
#include <memory>

struct audio_object;

// Where announcements are heard. Toca() returns when the whole sound has been played (or kept), so
// the next one never cuts it off. Called from one thread at a time.
class TSaidaAudio {
public:
    virtual ~TSaidaAudio() = default;
    // Throws Exception when the sound cannot be played.
    virtual void Toca(const QString& texto, const TAudio& audio) = 0;
};

// The machine's sound device (PulseAudio or ALSA, whichever the system has), opened on first use
// and again after a failure.
class TSaidaDispositivo final : public TSaidaAudio {
public:
    TSaidaDispositivo();
    ~TSaidaDispositivo() override;
    Q_DISABLE_COPY_MOVE(TSaidaDispositivo)

    void Toca(const QString& texto, const TAudio& audio) override;

private:
    void Fecha();

    audio_object* m_dispositivo = nullptr;
    int m_taxaAberta = 0;
};

// Keeps every announcement as a WAV file in a folder ("0001.wav", ...) and lists them, one line
// each, in "anuncios.txt": number, seconds, text. For a display without speakers (to check what it
// would say) and for tests.
class TSaidaArquivos final : public TSaidaAudio {
public:
    explicit TSaidaArquivos(QString p_Pasta);

    void Toca(const QString& texto, const TAudio& audio) override;
    const QString& Pasta() const { return m_pasta; }

private:
    QString m_pasta;
    int m_numero = 0;
};

// The output the settings ask for: the files' folder when one is given, else the sound device.
std::unique_ptr<TSaidaAudio> CriaSaidaAudio(const QString& p_PastaArquivos);
