#include "Vigia.h"

#include "Interno.h"

#include <chrono>
#include <condition_variable>
#include <ibase.h>
#include <map>
#include <mutex>
#include <thread>

using namespace FbInterno;

namespace {

using TRelogio = std::chrono::steady_clock;

// The calls being watched and the one thread that cuts those past their bound.
class TVigia final {
public:
    static TVigia& Global() {
        static TVigia vigia;
        return vigia;
    }

    ~TVigia() {
        {
            const std::lock_guard<std::mutex> trava(m_mutex);
            m_parar = true;
        }
        m_sinal.notify_all();
        if (m_thread.joinable())
            m_thread.join();
    }

    std::uint64_t Arma(Firebird::IAttachment* anexo, int prazoMs) {
        const std::lock_guard<std::mutex> trava(m_mutex);
        if (!m_thread.joinable())
            m_thread = std::thread([this] { Vigia(); });
        const std::uint64_t id = ++m_ultimo;
        const auto limite = TRelogio::now() + std::chrono::milliseconds(prazoMs);
        m_chamadas[id] = {anexo, limite, false};
        // Calls come and go by the thousand, nearly all with the same bound: the thread is woken
        // only when it would otherwise sleep past this call's limit.
        if (limite < m_esperaAte)
            m_sinal.notify_all();
        return id;
    }

    // Forgets the call; true when its link was cut.
    bool Desarma(std::uint64_t id) {
        const std::lock_guard<std::mutex> trava(m_mutex);
        const auto it = m_chamadas.find(id);
        const bool estourou = it != m_chamadas.end() && it->second.estourou;
        if (it != m_chamadas.end())
            m_chamadas.erase(it);
        return estourou;
    }

    bool Estourou(std::uint64_t id) const {
        const std::lock_guard<std::mutex> trava(m_mutex);
        const auto it = m_chamadas.find(id);
        return it != m_chamadas.end() && it->second.estourou;
    }

private:
    struct TChamada {
        Firebird::IAttachment* anexo;
        TRelogio::time_point limite;
        bool estourou;
    };

    TVigia() = default;

    void Vigia() {
        std::unique_lock<std::mutex> trava(m_mutex);
        while (!m_parar) {
            auto proximo = TRelogio::time_point::max();
            for (auto& [id, chamada] : m_chamadas) {
                if (chamada.estourou)
                    continue;
                if (chamada.limite <= TRelogio::now())
                    Corta(chamada);
                else
                    proximo = std::min(proximo, chamada.limite);
            }
            m_esperaAte = proximo;
            if (proximo == TRelogio::time_point::max())
                m_sinal.wait(trava);
            else
                m_sinal.wait_until(trava, proximo);
            m_esperaAte = TRelogio::time_point::min();
        }
    }

    // Under the lock: the call's owner cannot finish and free the attachment meanwhile. Cutting
    // only closes the client's end of the link, so it does not wait for the server.
    static void Corta(TChamada& chamada) {
        chamada.estourou = true;
        TStatus status;
        chamada.anexo->cancelOperation(&status, fb_cancel_abort);
    }

    mutable std::mutex m_mutex;
    std::condition_variable m_sinal;
    std::map<std::uint64_t, TChamada> m_chamadas;
    std::uint64_t m_ultimo = 0;
    TRelogio::time_point m_esperaAte = TRelogio::time_point::min(); // the thread's wake-up, while it sleeps
    bool m_parar = false;
    std::thread m_thread;
};

} // namespace

TPrazoChamada::TPrazoChamada(Firebird::IAttachment* anexo, int prazoMs) {
    if (anexo != nullptr && prazoMs > 0)
        m_id = TVigia::Global().Arma(anexo, prazoMs);
}

TPrazoChamada::~TPrazoChamada() {
    if (m_id != 0)
        TVigia::Global().Desarma(m_id);
}

bool TPrazoChamada::Estourou() const {
    return m_id != 0 && TVigia::Global().Estourou(m_id);
}

namespace {
struct TCalados {
    std::mutex mutex;
    std::map<QString, TRelogio::time_point> ate;
};
TCalados& Calados() {
    static TCalados calados;
    return calados;
}
} // namespace

void RegistraServidorCalado(const QString& local, int prazoMs) {
    TCalados& c = Calados();
    const std::lock_guard<std::mutex> trava(c.mutex);
    c.ate[local] = TRelogio::now() + std::chrono::milliseconds(prazoMs);
}

bool ServidorCalado(const QString& local) {
    TCalados& c = Calados();
    const std::lock_guard<std::mutex> trava(c.mutex);
    const auto it = c.ate.find(local);
    if (it == c.ate.end())
        return false;
    if (it->second > TRelogio::now())
        return true;
    c.ate.erase(it);
    return false;
}
