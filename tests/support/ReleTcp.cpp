/*
 * Laco, on its own thread, owns every socket. The public methods only set atomic flags and write a
 * byte into the m_acorda pipe, which wakes poll so the loop reads the flags again. m_pares holds
 * one client/server pair per accepted client, each with its own connection to the destination
 * port. It is rebuilt only by Laco, under m_mutex, which Ligacoes also takes. A pair is closed as
 * a whole once either side ends.
 */
#include "support/ReleTcp.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <netinet/in.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace {

sockaddr_in Loopback(int porta) {
    sockaddr_in endereco{};
    endereco.sin_family = AF_INET;
    endereco.sin_port = htons(static_cast<uint16_t>(porta));
    endereco.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return endereco;
}

int Conecta(int porta) {
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    const sockaddr_in destino = Loopback(porta);
    // On a failed connect the socket is closed, and -1 tells the caller to drop the client.
    if (s >= 0 && ::connect(s, reinterpret_cast<const sockaddr*>(&destino), sizeof destino) == 0)
        return s;
    if (s >= 0)
        ::close(s);
    return -1;
}

// Moves what there is to read from `de` to `para`; false when `de` ended or either side failed.
bool Repassa(int de, int para) {
    // One call moves at most 16 KB. Anything left waits for the next wake of poll.
    char bloco[16384];
    const ssize_t lidos = ::read(de, bloco, sizeof bloco);
    // A read of 0 means the peer ended its side, which closes the whole pair.
    if (lidos <= 0)
        return false;
    // write may take part of the block. For example, after 16384 bytes are read and 10000 written,
    // the next write sends the last 6384 from offset 10000.
    for (ssize_t enviados = 0; enviados < lidos;) {
        const ssize_t n = ::write(para, bloco + enviados, static_cast<size_t>(lidos - enviados));
        if (n <= 0)
            return false;
        enviados += n;
    }
    return true;
}

// shutdown ends both directions before close, so each peer sees the end.
void Fecha(const std::pair<int, int>& par) {
    ::shutdown(par.first, SHUT_RDWR);
    ::shutdown(par.second, SHUT_RDWR);
    ::close(par.first);
    ::close(par.second);
}

} // namespace

ReleTcp::ReleTcp(int portaDestino) : m_destino(portaDestino) {
    m_escuta = ::socket(AF_INET, SOCK_STREAM, 0);
    // Port 0 lets the system pick a free port, and getsockname reads back which one was chosen.
    sockaddr_in endereco = Loopback(0);
    socklen_t tamanho = sizeof endereco;
    if (m_escuta < 0 || ::bind(m_escuta, reinterpret_cast<sockaddr*>(&endereco), sizeof endereco) != 0 ||
        ::listen(m_escuta, 16) != 0 ||
        ::getsockname(m_escuta, reinterpret_cast<sockaddr*>(&endereco), &tamanho) != 0 ||
        ::pipe(m_acorda) != 0)
        throw std::runtime_error("relay: cannot listen on the loopback");
    m_porta = ntohs(endereco.sin_port);
    // The thread starts last, once every socket and the pipe exist.
    m_thread = std::thread([this] { Laco(); });
}

ReleTcp::~ReleTcp() {
    // The flag is set before the wake so the woken loop exits. join comes before the pairs are
    // closed, so the thread no longer touches them.
    m_parar = true;
    Acorda();
    m_thread.join();
    for (const auto& par : m_pares)
        Fecha(par);
    for (const int fd : {m_escuta, m_acorda[0], m_acorda[1]})
        ::close(fd);
}

void ReleTcp::Acorda() {
    const char um = 1;
    // One byte is enough to wake poll, and the loop drains up to 64 at a time.
    [[maybe_unused]] const ssize_t n = ::write(m_acorda[1], &um, 1);
}

void ReleTcp::Trava() {
    m_travado = true;
    Acorda();
}

void ReleTcp::Solta() {
    m_travado = false;
    Acorda();
}

void ReleTcp::Corta() {
    m_cortar = true;
    Acorda();
    // Done once the relay's thread has closed them.
    while (m_cortar)
        std::this_thread::yield();
}

int ReleTcp::Ligacoes() const {
    const std::lock_guard<std::mutex> trava(m_mutex);
    return static_cast<int>(m_pares.size());
}

void ReleTcp::Laco() {
    while (!m_parar) {
        if (m_cortar) {
            const std::lock_guard<std::mutex> trava(m_mutex);
            for (const auto& par : m_pares)
                Fecha(par);
            m_pares.clear();
            m_cortar = false;
        }
        const bool travado = m_travado;
        // Index 0 is the pipe and 1 the listener. Pair i sits at 2+2i (client) and 3+2i (server),
        // matching m_pares, because only this thread changes that list.
        std::vector<pollfd> fds = {{m_acorda[0], POLLIN, 0}, {m_escuta, POLLIN, 0}};
        for (const auto& [cliente, servidor] : m_pares) {
            // Held: nothing is read, so nothing goes through and no end is noticed.
            fds.push_back({cliente, static_cast<short>(travado ? 0 : POLLIN), 0});
            fds.push_back({servidor, static_cast<short>(travado ? 0 : POLLIN), 0});
        }
        if (::poll(fds.data(), fds.size(), -1) < 0 && errno != EINTR)
            return;
        if (fds[0].revents & POLLIN) {
            char lixo[64];
            [[maybe_unused]] const ssize_t n = ::read(m_acorda[0], lixo, sizeof lixo);
            // After a wake nothing is forwarded, and the next pass rebuilds the poll set from the
            // new flags.
            continue;
        }
        if (travado) // a link ended meanwhile is noticed once forwarding resumes
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        const std::lock_guard<std::mutex> trava(m_mutex);
        std::vector<std::pair<int, int>> vivos;
        for (size_t i = 0; i < m_pares.size(); ++i) {
            const auto par = m_pares[i];
            const short deCliente = fds[2 + 2 * i].revents;
            const short deServidor = fds[3 + 2 * i].revents;
            // Held pairs are always kept. Otherwise each side with events is forwarded, and a
            // failure on either side closes the pair; a failed client side skips the server side.
            if (travado || ((!deCliente || Repassa(par.first, par.second)) &&
                            (!deServidor || Repassa(par.second, par.first))))
                vivos.push_back(par);
            else
                Fecha(par);
        }
        // A new pair joins vivos and is polled from the next pass. If the destination refuses, the
        // client is closed at once.
        if (fds[1].revents & POLLIN) {
            const int cliente = ::accept(m_escuta, nullptr, nullptr);
            const int servidor = cliente >= 0 ? Conecta(m_destino) : -1;
            if (servidor >= 0)
                vivos.emplace_back(cliente, servidor);
            else if (cliente >= 0)
                ::close(cliente);
        }
        m_pares = std::move(vivos);
    }
}
