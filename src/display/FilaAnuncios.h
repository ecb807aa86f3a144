#pragma once

#include "display/SaidaAudio.h"
#include "display/SinteseVoz.h"

#include <QObject>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

// The announcements of the call display, one after the other: each is the chime, a short pause
// and the spoken text, played whole before the next starts, so calls that come close together
// are all heard in the order they came. Synthesis and playing run on a thread of their own; the
// display never waits for a sound.
class TFilaAnuncios final : public QObject {
    Q_OBJECT
public:
    // Beyond this many waiting announcements the oldest waiting one is dropped (a backlog read
    // after the server came back would otherwise keep the room listening for minutes).
    static constexpr int kMaximoEsperando = 12;
    static constexpr int kPausaMs = 250;

    TFilaAnuncios(std::unique_ptr<TSaidaAudio> p_Saida, TSinteseVoz p_Voz, QObject* dono = nullptr);
    // Lets the announcement being played end; the waiting ones are dropped.
    ~TFilaAnuncios() override;
    Q_DISABLE_COPY_MOVE(TFilaAnuncios)

    void Enfileira(const QString& texto);
    // Waits until nothing is waiting or playing; false when `prazoMs` passed first.
    bool EsperaSilencio(int prazoMs);
    // The whole sound of one announcement.
    TAudio Som(const QString& texto) const;

signals:
    // Emitted on the worker thread; connections to objects of other threads are queued.
    void Anunciado(const QString& texto);
    void Falhou(const QString& texto, const QString& motivo);

private:
    void Trabalha(std::stop_token parada);

    std::unique_ptr<TSaidaAudio> m_saida;
    TSinteseVoz m_voz;
    std::mutex m_mutex;
    std::condition_variable_any m_mudou;
    std::deque<QString> m_esperando;
    bool m_tocando = false;
    std::jthread m_trabalho;
};

// What is said for a call: "Senha C A 1, Guichê 3" (the letters one by one, so that they are
// spelt, not read as a word); a preferential ticket is said to be one.
QString TextoAnuncio(const QString& sigla, const QString& numero, bool preferencial, const QString& terminal);
