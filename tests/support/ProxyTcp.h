#pragma once

#include <QString>
#include <atomic>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

// A TCP relay on loopback, in a thread of its own, between a client and a server port of this
// machine. Derruba() closes the listening socket and every relayed connection at once: to the
// client the server has gone away (lost connections, then refused ones) while the real server,
// shared with other tests, keeps running. Religa() listens again on the same port.
// Trava() stops forwarding in both directions while every link stays open (a switch dropping
// packets, a hung server), Solta() forwards again (the held bytes go through, and a link the client
// closed meanwhile is closed towards the server too), and Corta() closes every relayed link at once
// while still accepting new ones (the server went away and came back).
class ProxyTcp {
public:
    // Listens on `endereco` (an IPv4 text of this machine; the loopback when empty).
    explicit ProxyTcp(int portaDestino, const QString& endereco = QString());
    ~ProxyTcp();
    ProxyTcp(const ProxyTcp&) = delete;
    ProxyTcp& operator=(const ProxyTcp&) = delete;

    int Porta() const { return m_porta; }
    // This machine's first IPv4 address outside the loopback, or empty when it has none.
    static QString EnderecoForaDoLoopback();
    void Derruba();
    void Religa();
    void Trava();
    void Solta();
    void Corta();
    // Links relayed right now.
    int Ligacoes() const;

private:
    void Escuta();
    void Laco();
    void Acorda();
    void Fecha();

    const int m_destino;
    const QString m_endereco;
    int m_porta = 0;
    int m_escuta = -1;
    int m_acorda[2] = {-1, -1};
    mutable std::mutex m_mutex;
    std::vector<std::pair<int, int>> m_pares; // client, server
    std::thread m_thread;
    std::atomic<bool> m_parar{false};
    std::atomic<bool> m_travado{false};
    std::atomic<bool> m_cortar{false};
};
