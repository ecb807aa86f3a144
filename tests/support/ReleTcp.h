#pragma once

#include <atomic>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

// A TCP relay on 127.0.0.1, in a thread of its own, between the clients of a test and a server
// port of this machine, so that a test can break the network without touching the shared server:
// Trava() stops forwarding in both directions while every link stays open (a switch dropping
// packets, a hung server), Solta() forwards again (the held bytes go through, and a link the
// client closed meanwhile is closed towards the server too), and Corta() closes every relayed
// link at once while still accepting new ones (the server went away and came back).
class ReleTcp {
public:
    explicit ReleTcp(int portaDestino);
    ~ReleTcp();
    ReleTcp(const ReleTcp&) = delete;
    ReleTcp& operator=(const ReleTcp&) = delete;

    int Porta() const { return m_porta; }
    void Trava();
    void Solta();
    void Corta();
    // Links relayed right now.
    int Ligacoes() const;

private:
    void Laco();
    void Acorda();

    const int m_destino;
    int m_porta = 0;
    int m_escuta = -1;
    int m_acorda[2] = {-1, -1};
    mutable std::mutex m_mutex;
    std::vector<std::pair<int, int>> m_pares; // client, server
    std::atomic<bool> m_travado{false};
    std::atomic<bool> m_cortar{false};
    std::atomic<bool> m_parar{false};
    std::thread m_thread;
};
