/*
 * Plays queued announcements on a worker thread. Enfileira appends under the mutex and wakes the
 * condition variable. Trabalha takes the front item, marks m_tocando, plays it with the lock
 * released, then signals the result. EsperaSilencio waits on the same condition variable until the
 * queue is empty and the worker is idle.
 */
#include "FilaAnuncios.h"

#include "platform/Excecoes.h"

#include <chrono>

TFilaAnuncios::TFilaAnuncios(std::unique_ptr<TSaidaAudio> p_Saida, TSinteseVoz p_Voz, QObject* dono)
    : QObject(dono), m_saida(std::move(p_Saida)), m_voz(std::move(p_Voz)),
      m_trabalho([this](std::stop_token parada) { Trabalha(parada); }) {}

TFilaAnuncios::~TFilaAnuncios() {
    {
        const std::lock_guard trava(m_mutex);
        // Clearing first means the worker, once the current sound ends, finds nothing waiting and
        // stops at the stop request.
        m_esperando.clear();
    }
    m_trabalho.request_stop();
    m_trabalho.join();
}

void TFilaAnuncios::Enfileira(const QString& texto) {
    {
        const std::lock_guard trava(m_mutex);
        m_esperando.push_back(texto);
        // When 12 are waiting, a 13th push drops the oldest, so 12 remain.
        while (m_esperando.size() > kMaximoEsperando)
            m_esperando.pop_front();
    }
    m_mudou.notify_all();
}

bool TFilaAnuncios::EsperaSilencio(int prazoMs) {
    std::unique_lock trava(m_mutex);
    return m_mudou.wait_for(trava, std::chrono::milliseconds(prazoMs),
                            [this] { return m_esperando.empty() && !m_tocando; });
}

TAudio TFilaAnuncios::Som(const QString& texto) const {
    const TAudio fala = m_voz.Sintetiza(texto);
    TAudio som = Campainha(fala.taxa);
    som.AcrescentaSilencio(kPausaMs);
    som.Acrescenta(fala);
    return som;
}

void TFilaAnuncios::Trabalha(std::stop_token parada) {
    while (true) {
        QString texto;
        {
            std::unique_lock trava(m_mutex);
            // Cleared and notified before every wait so that EsperaSilencio can see the idle state
            // between announcements.
            m_tocando = false;
            m_mudou.notify_all();
            if (!m_mudou.wait(trava, parada, [this] { return !m_esperando.empty(); }))
                return;
            texto = m_esperando.front();
            m_esperando.pop_front();
            m_tocando = true;
        }
        // A failed sound is reported through Falhou, and the loop goes on to the next text.
        try {
            m_saida->Toca(texto, Som(texto));
            emit Anunciado(texto);
        } catch (const Exception& e) {
            emit Falhou(texto, e.Message());
        }
    }
}

QString TextoAnuncio(const QString& sigla, const QString& numero, bool preferencial,
                     const QString& terminal) {
    QStringList letras;
    for (const QChar letra : sigla.trimmed())
        letras << QString(letra);
    return QStringLiteral("Senha ") + (preferencial ? QStringLiteral("preferencial ") : QString()) +
           letras.join(u' ') + u' ' + numero.trimmed() + QStringLiteral(", ") + terminal.trimmed();
}
