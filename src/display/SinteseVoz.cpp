/*
 * Turns text into 16-bit mono samples in memory with espeak-ng and builds the chime played before
 * it. Taxa and Sintetiza take one process-wide lock and start the library once. Sintetiza then
 * sets the voice and rate and synthesises synchronously. The library hands the pieces to
 * RecebeAmostras, which appends them to the vector passed as user data. Acrescenta and
 * AcrescentaSilencio join such sounds into one.
 */
#include "SinteseVoz.h"

#include "platform/Excecoes.h"

#include <QtMath>
#include <espeak-ng/speak_lib.h>
#include <mutex>

namespace {

std::mutex& TravaBiblioteca() {
    static std::mutex trava;
    return trava;
}

// Started once per process, under the lock; the sample rate, or 0 when the library failed.
int IniciaBiblioteca() {
    // The lambda runs only on the first call; its result, a failing 0 included, is returned by
    // every later call without trying again.
    static const int taxa = [] {
        const int t = espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, 0, nullptr, 0);
        return t > 0 ? t : 0;
    }();
    return taxa;
}

// The library hands the samples over in pieces, to the buffer given with each synthesis.
int RecebeAmostras(short* amostras, int quantidade, espeak_EVENT* eventos) {
    // Calls without samples are skipped; returning 0 lets the library go on synthesising.
    if (amostras && quantidade > 0 && eventos) {
        auto* destino = static_cast<std::vector<int16_t>*>(eventos->user_data);
        destino->insert(destino->end(), amostras, amostras + quantidade);
    }
    return 0;
}

} // namespace

void TAudio::Acrescenta(const TAudio& outro) {
    // Samples are copied as they are, so both sounds must have the same taxa.
    amostras.insert(amostras.end(), outro.amostras.begin(), outro.amostras.end());
}

void TAudio::AcrescentaSilencio(int milissegundos) {
    // Widened to 64 bits before multiplying so long silences do not overflow int; taxa 22050 and
    // 500 ms give 11025 zero samples.
    amostras.insert(amostras.end(), static_cast<size_t>(static_cast<qint64>(taxa) * milissegundos / 1000), 0);
}

TSinteseVoz::TSinteseVoz(QString p_Voz, int p_PalavrasPorMinuto)
    : m_voz(std::move(p_Voz)), m_palavrasPorMinuto(p_PalavrasPorMinuto) {}

int TSinteseVoz::Taxa() {
    const std::lock_guard trava(TravaBiblioteca());
    return IniciaBiblioteca();
}

TAudio TSinteseVoz::Sintetiza(const QString& texto) const {
    // The lock stays held throughout, because the voice, rate and callback are library-wide and
    // another instance may set its own.
    const std::lock_guard trava(TravaBiblioteca());
    TAudio audio;
    audio.taxa = IniciaBiblioteca();
    if (audio.taxa == 0)
        throw Exception(QStringLiteral("A biblioteca de voz (espeak-ng) não pôde ser iniciada."));
    if (espeak_SetVoiceByName(m_voz.toLatin1().constData()) != EE_OK)
        throw Exception(QStringLiteral("A voz \"%1\" não está instalada.").arg(m_voz));
    espeak_SetParameter(espeakRATE, m_palavrasPorMinuto, 0);
    espeak_SetSynthCallback(RecebeAmostras);
    const QByteArray utf8 = texto.toUtf8();
    // With synchronous output espeak_Synth returns only after every callback, so the pointer to
    // audio.amostras stays valid; the size counts the terminating NUL.
    const espeak_ERROR erro = espeak_Synth(utf8.constData(), static_cast<size_t>(utf8.size()) + 1, 0,
                                           POS_CHARACTER, 0, espeakCHARS_UTF8, nullptr, &audio.amostras);
    if (erro != EE_OK)
        throw Exception(
            QStringLiteral("A voz não pôde dizer \"%1\" (erro %2 do espeak-ng).").arg(texto).arg(erro));
    return audio;
}

TAudio Campainha(int taxa) {
    // A falling major third (E5 then C5), each note struck and dying away like a bell.
    struct TNota {
        double frequencia;
        int inicioMs;
        int duracaoMs;
    };
    constexpr TNota kNotas[] = {{659.25, 0, 700}, {523.25, 450, 900}};
    constexpr double kVolume = 0.35 * 32767;
    TAudio audio;
    audio.taxa = taxa;
    // The buffer ends where the second note ends (450 + 900 ms): at taxa 22050 it holds 29767
    // samples, and the second note's 19845 samples start at 9922 and fill it exactly.
    audio.amostras.assign(static_cast<size_t>(taxa) * 1350 / 1000, 0);
    std::vector<double> mistura(audio.amostras.size(), 0.0);
    for (const TNota& nota : kNotas) {
        const size_t inicio = static_cast<size_t>(taxa) * static_cast<size_t>(nota.inicioMs) / 1000;
        const size_t duracao = static_cast<size_t>(taxa) * static_cast<size_t>(nota.duracaoMs) / 1000;
        for (size_t i = 0; i < duracao && inicio + i < mistura.size(); ++i) {
            const double t = static_cast<double>(i) / taxa;
            // No click at the strike nor where the note is cut.
            const double ataque = qMin(1.0, t / 0.005);
            const double soltura = qMin(1.0, static_cast<double>(duracao - i) / (0.03 * taxa));
            const double decaimento = qExp(-4.0 * t);
            mistura[inicio + i] +=
                kVolume * ataque * soltura * decaimento *
                (qSin(2 * M_PI * nota.frequencia * t) + 0.3 * qSin(2 * M_PI * 2 * nota.frequencia * t));
        }
    }
    for (size_t i = 0; i < mistura.size(); ++i)
        audio.amostras[i] = static_cast<int16_t>(qBound(-32767.0, mistura[i], 32767.0));
    return audio;
}
