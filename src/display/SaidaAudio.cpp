/*
 * Plays synthesized announcements, either on the sound device through pcaudiolib or as numbered
 * WAV files in a folder together with a tab-separated index. ALSA's error messages are sent into
 * one shared string guarded by a mutex, and each failure's exception takes and clears that string,
 * so the log shows the ALSA cause next to the failure. The device stays open between announcements
 * and is reopened only when the sample rate changes or after an error. CriaSaidaAudio picks the
 * file output when a folder is configured.
 */
#include "SaidaAudio.h"

#include "platform/Excecoes.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QtEndian>
#include <alsa/asoundlib.h>
#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <pcaudiolib/audio.h>

namespace {

// ALSA prints each of its errors on standard error, several lines per announcement on a machine
// without a sound card. They are kept here instead and reach the log once, with the failure
// they explain.
std::mutex gMutexAlsa;
QString gErroAlsa;

// Installed as ALSA's error handler. The message is formatted into a 512-byte buffer, cut off
// beyond that, and kept only when nothing is held yet, so the first error since the last
// TiraErroAlsa wins.
void GuardaErroAlsa(const char* /*arquivo*/, int /*linha*/, const char* funcao, int erro, const char* formato,
                    ...) {
    char texto[512];
    va_list argumentos;
    va_start(argumentos, formato);
    std::vsnprintf(texto, sizeof texto, formato, argumentos);
    va_end(argumentos);
    const std::lock_guard trava(gMutexAlsa);
    if (!gErroAlsa.isEmpty())
        return; // the first error is the cause; the rest follow from it
    gErroAlsa = QStringLiteral("%1: %2").arg(QString::fromLocal8Bit(funcao), QString::fromLocal8Bit(texto));
    if (erro != 0)
        gErroAlsa += QStringLiteral(" (%1)").arg(QString::fromLocal8Bit(snd_strerror(erro)));
}

// The ALSA error kept since the last call, as a suffix for a failure's text.
QString TiraErroAlsa() {
    const std::lock_guard trava(gMutexAlsa);
    const QString texto = gErroAlsa.isEmpty() ? QString() : QStringLiteral(" [ALSA: %1]").arg(gErroAlsa);
    gErroAlsa.clear();
    return texto;
}

// The canonical 44-byte header of a PCM WAV file, 16-bit mono.
QByteArray CabecalhoWav(const TAudio& audio) {
    const auto bytes = static_cast<quint32>(audio.amostras.size() * sizeof(int16_t));
    QByteArray cabecalho;
    const auto u32 = [&](quint32 v) {
        char b[4];
        qToLittleEndian(v, b);
        cabecalho.append(b, 4);
    };
    const auto u16 = [&](quint16 v) {
        char b[2];
        qToLittleEndian(v, b);
        cabecalho.append(b, 2);
    };
    cabecalho.append("RIFF");
    u32(36 + bytes);
    cabecalho.append("WAVEfmt ");
    u32(16);
    u16(1); // PCM
    u16(1); // mono
    u32(static_cast<quint32>(audio.taxa));
    u32(static_cast<quint32>(audio.taxa) * 2);
    u16(2);
    u16(16);
    cabecalho.append("data");
    u32(bytes);
    return cabecalho;
}

} // namespace

TSaidaDispositivo::TSaidaDispositivo() {
    static std::once_flag desviado;
    // The handler is process-wide, so it is installed once, however many outputs are created.
    std::call_once(desviado, [] { snd_lib_error_set_handler(GuardaErroAlsa); });
}

TSaidaDispositivo::~TSaidaDispositivo() {
    Fecha();
}

void TSaidaDispositivo::Fecha() {
    if (!m_dispositivo)
        return;
    audio_object_close(m_dispositivo);
    audio_object_destroy(m_dispositivo);
    m_dispositivo = nullptr;
    m_taxaAberta = 0;
}

void TSaidaDispositivo::Toca(const QString& /*texto*/, const TAudio& audio) {
    // The device is opened for one sample rate, so audio at another rate closes it and it is
    // reopened at the new rate below.
    if (m_dispositivo && m_taxaAberta != audio.taxa)
        Fecha();
    if (!m_dispositivo) {
        m_dispositivo = create_audio_device_object(nullptr, "qir-painel", "Painel de chamadas");
        if (!m_dispositivo)
            throw Exception(QStringLiteral("Nenhum dispositivo de som disponível.") + TiraErroAlsa());
        const int erro =
            audio_object_open(m_dispositivo, AUDIO_OBJECT_FORMAT_S16LE, static_cast<uint32_t>(audio.taxa), 1);
        if (erro != 0) {
            const QString motivo = QString::fromLocal8Bit(audio_object_strerror(m_dispositivo, erro));
            // The reason is read before Fecha, which destroys the object that
            // audio_object_strerror needs.
            Fecha();
            throw Exception(QStringLiteral("O dispositivo de som não abriu: %1").arg(motivo) +
                            TiraErroAlsa());
        }
        m_taxaAberta = audio.taxa;
    }
    int erro =
        audio_object_write(m_dispositivo, audio.amostras.data(), audio.amostras.size() * sizeof(int16_t));
    if (erro == 0)
        erro = audio_object_drain(m_dispositivo); // the whole sound is heard before the next one
    if (erro != 0) {
        const QString motivo = QString::fromLocal8Bit(audio_object_strerror(m_dispositivo, erro));
        // Any write or drain error closes the device, so the next announcement starts with a fresh
        // open.
        Fecha();
        throw Exception(QStringLiteral("O som não pôde ser tocado: %1").arg(motivo) + TiraErroAlsa());
    }
}

TSaidaArquivos::TSaidaArquivos(QString p_Pasta) : m_pasta(std::move(p_Pasta)) {
    if (!QDir().mkpath(m_pasta))
        throw Exception(QStringLiteral("Não foi possível criar a pasta de som %1").arg(m_pasta));
    // Numbering goes on after what an earlier run left there.
    const QStringList existentes =
        QDir(m_pasta).entryList({QStringLiteral("*.wav")}, QDir::Files, QDir::Name);
    if (!existentes.isEmpty())
        m_numero = existentes.last().section(u'.', 0, 0).toInt();
}

void TSaidaArquivos::Toca(const QString& texto, const TAudio& audio) {
    ++m_numero;
    const QString numero = QStringLiteral("%1").arg(m_numero, 4, 10, QLatin1Char('0'));
    // QSaveFile writes to a temporary file and replaces the target only at commit, so a failed
    // write leaves no partial WAV.
    QSaveFile wav(QDir(m_pasta).filePath(numero + QStringLiteral(".wav")));
    if (!wav.open(QIODevice::WriteOnly))
        throw Exception(
            QStringLiteral("Não foi possível gravar %1: %2").arg(wav.fileName(), wav.errorString()));
    wav.write(CabecalhoWav(audio));
    wav.write(reinterpret_cast<const char*>(audio.amostras.data()),
              static_cast<qint64>(audio.amostras.size() * sizeof(int16_t)));
    if (!wav.commit())
        throw Exception(
            QStringLiteral("Não foi possível gravar %1: %2").arg(wav.fileName(), wav.errorString()));
    // The index line is added only after the WAV is committed: the number, the duration in seconds
    // with three decimals and the announcement text, in UTF-8.
    QFile lista(QDir(m_pasta).filePath(QStringLiteral("anuncios.txt")));
    if (!lista.open(QIODevice::WriteOnly | QIODevice::Append))
        throw Exception(
            QStringLiteral("Não foi possível gravar %1: %2").arg(lista.fileName(), lista.errorString()));
    lista.write(
        (numero + u'\t' + QString::number(audio.Segundos(), 'f', 3) + u'\t' + texto + u'\n').toUtf8());
}

std::unique_ptr<TSaidaAudio> CriaSaidaAudio(const QString& p_PastaArquivos) {
    if (!p_PastaArquivos.isEmpty())
        return std::make_unique<TSaidaArquivos>(p_PastaArquivos);
    return std::make_unique<TSaidaDispositivo>();
}
