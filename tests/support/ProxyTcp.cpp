/*
 * Relays TCP connections from a listening IPv4 socket to a destination port on loopback. A
 * background thread polls a wake-up pipe, the listener and both ends of every relayed pair. Other
 * threads steer it with flags: Trava stops forwarding, Solta resumes it, Corta closes all current
 * pairs and waits until that is done, and Derruba stops the thread and closes everything. Each
 * flag change writes to the pipe so the blocked poll returns and rebuilds its descriptor list.
 */
#include "support/ProxyTcp.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace {

sockaddr_in Endereco(const QString& texto, int porta) {
    sockaddr_in endereco{};
    endereco.sin_family = AF_INET;
    endereco.sin_port = htons(static_cast<uint16_t>(porta));
    // An empty text means loopback; any other text must parse as IPv4 or the call throws.
    endereco.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (!texto.isEmpty() && inet_pton(AF_INET, texto.toLatin1().constData(), &endereco.sin_addr) != 1)
        throw std::runtime_error("proxy: not an IPv4 address");
    return endereco;
}

int Conecta(int porta) {
    // The destination is always on loopback; -1 means the socket or connect failed.
    const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const sockaddr_in destino = Endereco(QString(), porta);
    if (s >= 0 && ::connect(s, reinterpret_cast<const sockaddr*>(&destino), sizeof destino) == 0)
        return s;
    if (s >= 0)
        ::close(s);
    return -1;
}

// Moves what is there to read from `de` to `para`; false when `de` ended or failed.
bool Repassa(int de, int para) {
    // Each call does a single read of up to 16 KiB. The write loop covers partial writes until all
    // of it has gone through.
    char bloco[16384];
    const ssize_t lidos = ::read(de, bloco, sizeof bloco);
    // 0 means the peer closed and negative means an error; either way the pair is closed.
    if (lidos <= 0)
        return false;
    for (ssize_t enviados = 0; enviados < lidos;) {
        const ssize_t n = ::write(para, bloco + enviados, static_cast<size_t>(lidos - enviados));
        if (n <= 0)
            return false;
        enviados += n;
    }
    return true;
}

// Shutdown before close makes both peers see the end at once.
void FechaPar(const std::pair<int, int>& par) {
    ::shutdown(par.first, SHUT_RDWR);
    ::shutdown(par.second, SHUT_RDWR);
    ::close(par.first);
    ::close(par.second);
}

} // namespace

// Its sockets are closed on exec: a program the test starts must not keep the relay listening
// (or a relayed link open) after Derruba().
ProxyTcp::ProxyTcp(int portaDestino, const QString& endereco)
    : m_destino(portaDestino), m_endereco(endereco) {
    Escuta();
}

ProxyTcp::~ProxyTcp() {
    Derruba();
}

void ProxyTcp::Escuta() {
    m_escuta = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int sim = 1;
    ::setsockopt(m_escuta, SOL_SOCKET, SO_REUSEADDR, &sim, sizeof sim);
    sockaddr_in endereco = Endereco(m_endereco, m_porta);
    socklen_t tamanho = sizeof endereco;
    if (::bind(m_escuta, reinterpret_cast<sockaddr*>(&endereco), sizeof endereco) != 0 ||
        ::listen(m_escuta, 16) != 0 ||
        ::getsockname(m_escuta, reinterpret_cast<sockaddr*>(&endereco), &tamanho) != 0)
        throw std::runtime_error("proxy: cannot listen on loopback");
    // Reads back the bound port, so a later Religa listens on the port this call got.
    m_porta = ntohs(endereco.sin_port);
    if (::pipe(m_acorda) != 0)
        throw std::runtime_error("proxy: no pipe");
    // The flags are reset so a Religa after Corta or Derruba starts clean.
    m_parar = false;
    m_cortar = false;
    m_thread = std::thread([this] { Laco(); });
}

void ProxyTcp::Laco() {
    while (!m_parar) {
        // Pairs are closed on this thread, under the mutex that Ligacoes also takes.
        if (m_cortar) {
            const std::lock_guard<std::mutex> trava(m_mutex);
            for (const auto& par : m_pares)
                FechaPar(par);
            m_pares.clear();
            m_cortar = false;
        }
        // The flag is read once, so the poll set and the handling below agree within one pass.
        const bool travado = m_travado;
        std::vector<pollfd> fds = {{m_acorda[0], POLLIN, 0}, {m_escuta, POLLIN, 0}};
        for (const auto& [cliente, servidor] : m_pares) {
            // Held: nothing is read, so nothing goes through and no end is noticed.
            fds.push_back({cliente, static_cast<short>(travado ? 0 : POLLIN), 0});
            fds.push_back({servidor, static_cast<short>(travado ? 0 : POLLIN), 0});
        }
        // EINTR goes round again; any other poll error ends the thread.
        if (::poll(fds.data(), fds.size(), -1) < 0 && errno != EINTR)
            return;
        // The pipe is drained and the pass restarts to pick up new flags; other events from this
        // poll are handled next pass.
        if (fds[0].revents & POLLIN) {
            char lixo[64];
            [[maybe_unused]] const ssize_t n = ::read(m_acorda[0], lixo, sizeof lixo);
            continue;
        }
        // With no events requested, poll still returns at once for a hung-up pair, so the sleep
        // keeps a held relay from spinning.
        if (travado) // a link ended meanwhile is noticed once forwarding resumes
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        const std::lock_guard<std::mutex> trava(m_mutex);
        std::vector<std::pair<int, int>> vivos;
        for (size_t i = 0; i < m_pares.size(); ++i) {
            const auto par = m_pares[i];
            // Entries 2+2i and 3+2i belong to pair i because only this thread changes m_pares
            // between building fds and here.
            const short deCliente = fds[2 + 2 * i].revents;
            const short deServidor = fds[3 + 2 * i].revents;
            // A pair survives only if every ready side forwards successfully; a hang-up reads 0
            // and closes both sockets.
            if (travado || ((!deCliente || Repassa(par.first, par.second)) &&
                            (!deServidor || Repassa(par.second, par.first))))
                vivos.push_back(par);
            else
                FechaPar(par);
        }
        if (fds[1].revents & POLLIN) {
            // If the destination refuses, the accepted client is closed at once.
            const int cliente = ::accept4(m_escuta, nullptr, nullptr, SOCK_CLOEXEC);
            const int servidor = cliente >= 0 ? Conecta(m_destino) : -1;
            if (servidor >= 0)
                vivos.emplace_back(cliente, servidor);
            else if (cliente >= 0)
                ::close(cliente);
        }
        // Replaced under the mutex so Ligacoes never sees a half-updated list.
        m_pares = std::move(vivos);
    }
}

void ProxyTcp::Acorda() {
    const char um = 1;
    [[maybe_unused]] const ssize_t n = ::write(m_acorda[1], &um, 1);
}

void ProxyTcp::Trava() {
    m_travado = true;
    Acorda();
}

void ProxyTcp::Solta() {
    m_travado = false;
    Acorda();
}

void ProxyTcp::Corta() {
    m_cortar = true;
    Acorda();
    // Done once the relay's thread has closed them.
    while (m_cortar && m_thread.joinable())
        std::this_thread::yield();
}

int ProxyTcp::Ligacoes() const {
    const std::lock_guard<std::mutex> trava(m_mutex);
    return static_cast<int>(m_pares.size());
}

// Only called after the thread has joined, so the pairs are touched without the mutex.
void ProxyTcp::Fecha() {
    for (const auto& par : m_pares)
        FechaPar(par);
    m_pares.clear();
    for (int* fd : {&m_escuta, &m_acorda[0], &m_acorda[1]}) {
        if (*fd >= 0)
            ::close(*fd);
        *fd = -1;
    }
}

// Gives the first non-loopback IPv4 address, or an empty string when there is none or the
// interface list fails.
QString ProxyTcp::EnderecoForaDoLoopback() {
    ifaddrs* lista = nullptr;
    if (getifaddrs(&lista) != 0)
        return QString();
    QString achado;
    for (ifaddrs* i = lista; i != nullptr && achado.isEmpty(); i = i->ifa_next) {
        if (i->ifa_addr == nullptr || i->ifa_addr->sa_family != AF_INET || (i->ifa_flags & IFF_LOOPBACK))
            continue;
        char texto[INET_ADDRSTRLEN] = {};
        const auto* v4 = reinterpret_cast<const sockaddr_in*>(i->ifa_addr);
        if (inet_ntop(AF_INET, &v4->sin_addr, texto, sizeof texto) != nullptr)
            achado = QString::fromLatin1(texto);
    }
    freeifaddrs(lista);
    return achado;
}

void ProxyTcp::Derruba() {
    // Does nothing when the relay is already down, so the destructor may follow an explicit
    // Derruba.
    if (!m_thread.joinable())
        return;
    m_parar = true;
    Acorda();
    m_thread.join();
    Fecha();
}

void ProxyTcp::Religa() {
    if (!m_thread.joinable())
        Escuta();
}
