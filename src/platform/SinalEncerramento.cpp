/*
 * Turns SIGTERM and SIGINT into the Encerrar signal on the main thread through a socket pair. The
 * handler stores the signal number and writes it as one byte into one end, and a notifier on the
 * other end wakes the event loop, which reads every pending byte and emits one signal per byte.
 * The constructor saves the earlier handlers before installing its own, and the destructor
 * restores them before closing both descriptors. All this state is file-global, so only one object
 * can work at a time.
 */
#include "SinalEncerramento.h"

#include "platform/Excecoes.h"

#include <QSocketNotifier>
#include <array>
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr std::array kSinais = {SIGTERM, SIGINT};

// The handler may only write to a descriptor: the main thread reads the signal number there.
int gEscrita = -1;
int gLeitura = -1;
volatile std::sig_atomic_t gRecebido = 0;
std::array<struct sigaction, kSinais.size()> gAnteriores{};

void AoReceber(int sinal) {
    gRecebido = sinal;
    // One byte carries the signal number; a failed write, on a full or closed socket, is dropped.
    const unsigned char byte = static_cast<unsigned char>(sinal);
    [[maybe_unused]] const auto escrito = ::write(gEscrita, &byte, 1);
}

} // namespace

TSinalEncerramento::TSinalEncerramento(QObject* pai) : QObject(pai) {
    int par[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, par) != 0)
        throw Exception(QStringLiteral("Não foi possível preparar a recepção de sinais"));
    gEscrita = par[0];
    gLeitura = par[1];
    gRecebido = 0;
    m_notificador = new QSocketNotifier(gLeitura, QSocketNotifier::Read, this);
    connect(m_notificador, &QSocketNotifier::activated, this, &TSinalEncerramento::Le);
    for (std::size_t i = 0; i < kSinais.size(); ++i)
        sigaction(kSinais[i], nullptr, &gAnteriores[i]);
    Reinstala();
}

void TSinalEncerramento::Reinstala() {
    struct sigaction acao {};
    acao.sa_handler = AoReceber;
    sigemptyset(&acao.sa_mask);
    acao.sa_flags = SA_RESTART;
    for (const int sinal : kSinais)
        sigaction(sinal, &acao, nullptr);
}

TSinalEncerramento::~TSinalEncerramento() {
    for (std::size_t i = 0; i < kSinais.size(); ++i)
        sigaction(kSinais[i], &gAnteriores[i], nullptr);
    delete m_notificador;
    ::close(gEscrita);
    ::close(gLeitura);
    gEscrita = gLeitura = -1;
}

int TSinalEncerramento::Recebido() {
    return gRecebido;
}

QString TSinalEncerramento::Nome(int sinal) {
    return sinal == SIGTERM  ? QStringLiteral("SIGTERM")
           : sinal == SIGINT ? QStringLiteral("SIGINT")
                             : QStringLiteral("sinal %1").arg(sinal);
}

void TSinalEncerramento::Le() {
    unsigned char byte = 0;
    // The socket is non-blocking, so the loop ends once it is drained instead of waiting for more
    // bytes.
    while (::read(gLeitura, &byte, 1) == 1)
        emit Encerrar(byte);
}
