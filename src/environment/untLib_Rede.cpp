/*
 * Identifies this workstation for the program: host name, IPv4 address, hardware address, session
 * id, and whether the user sits at the console or comes in over XRDP or SSH. Every lookup goes
 * through one replaceable set of sources, real system calls by default. Tests can swap the
 * environment, host name, resolution, interface list or session id via DefineFontesRede and return
 * to the real ones with RestauraFontesRede. Missing data gives empty strings, or 0 for the session
 * id.
 */
#include "untLib_Rede.h"

#include "services/untLib_Funcoes.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>
#include <arpa/inet.h>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ifaddrs.h>
#include <linux/if_packet.h>
#include <memory>
#include <net/if.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

const QString kMacZero = QStringLiteral("00-00-00-00-00-00");
const QString kConsole = QStringLiteral("Console");
const QString kTipoCliente = QStringLiteral("CLIENTE");

// An unset variable gives a null pointer, which Qt turns into an empty string.
QString VariavelReal(const char* nome) {
    return QString::fromLocal8Bit(std::getenv(nome));
}

QString NomeHostReal() {
    char nome[HOST_NAME_MAX + 1]{};
    // One byte is held back so the zero from the initializer still ends the name even if the host
    // name fills the buffer.
    if (gethostname(nome, sizeof nome - 1) != 0)
        return QString();
    return QString::fromLocal8Bit(nome);
}

// Only IPv4 answers are asked for, and only the first is used; a failed lookup or an empty host
// gives no address.
std::optional<EnderecoIPv4> ResolveIPv4Real(const QString& host) {
    if (host.isEmpty())
        return std::nullopt;
    addrinfo dicas{};
    dicas.ai_family = AF_INET;
    dicas.ai_socktype = SOCK_STREAM;
    addrinfo* lista = nullptr;
    if (getaddrinfo(host.toLocal8Bit().constData(), nullptr, &dicas, &lista) != 0 || lista == nullptr)
        return std::nullopt;
    const std::unique_ptr<addrinfo, decltype(&freeaddrinfo)> guarda(lista, &freeaddrinfo);
    const auto* ipv4 = reinterpret_cast<const sockaddr_in*>(lista->ai_addr);
    EnderecoIPv4 endereco{};
    std::memcpy(endereco.data(), &ipv4->sin_addr, endereco.size()); // network order: a.b.c.d
    return endereco;
}

std::vector<TInterfaceRede> InterfacesReais() {
    ifaddrs* lista = nullptr;
    if (getifaddrs(&lista) != 0)
        return {};
    const std::unique_ptr<ifaddrs, decltype(&freeifaddrs)> guarda(lista, &freeifaddrs);
    std::vector<TInterfaceRede> interfaces;
    // Each interface shows up once with its link-layer (AF_PACKET) address.
    for (const ifaddrs* p = lista; p != nullptr; p = p->ifa_next) {
        if (p->ifa_addr == nullptr || p->ifa_addr->sa_family != AF_PACKET)
            continue;
        const auto* enlace = reinterpret_cast<const sockaddr_ll*>(p->ifa_addr);
        // The stated length is capped at the size of the address field, so a bad length cannot
        // read past it.
        const int tamanho = std::min<int>(enlace->sll_halen, sizeof enlace->sll_addr);
        interfaces.push_back({QString::fromLocal8Bit(p->ifa_name), enlace->sll_ifindex,
                              (p->ifa_flags & IFF_LOOPBACK) != 0,
                              QByteArray(reinterpret_cast<const char*>(enlace->sll_addr), tamanho)});
    }
    // Interfaces backed by a device come first: virtual ones (ifb, veth, bridges) may get a new
    // random address at every boot, and the workstation must keep its identity.
    std::stable_partition(interfaces.begin(), interfaces.end(), [](const TInterfaceRede& i) {
        // stable_partition keeps the kernel's order within each group.
        return QFileInfo::exists(QStringLiteral("/sys/class/net/%1/device").arg(i.nome));
    });
    return interfaces;
}

long IdSessaoReal() {
    return static_cast<long>(getsid(0));
}

// Built from the real sources on first use; DefineFontesRede and RestauraFontesRede replace it in
// place.
TFontesRede& Fontes() {
    static TFontesRede fontes = FontesRedeReais();
    return fontes;
}

QString FormataIPv4(const EnderecoIPv4& e) {
    return QString::asprintf("%d.%d.%d.%d", e[0], e[1], e[2], e[3]);
}

QString FormataMac(const QByteArray& mac) {
    // Example: bytes 00 1a 2b 3c 4d 5e give "00-1A-2B-3C-4D-5E".
    return QString::fromLatin1(mac.toHex('-').toUpper());
}

// The session kind: "Console" for a local session, the remote service's name otherwise.
QString NomeSessao() {
    const auto& ambiente = Fontes().variavelAmbiente;
    // XRDP is checked before SSH, so a session with both kinds of variable counts as XRDP.
    if (!Trim(ambiente("XRDP_SESSION")).isEmpty())
        return QStringLiteral("XRDP");
    if (!Trim(ambiente("SSH_CONNECTION")).isEmpty() || !Trim(ambiente("SSH_CLIENT")).isEmpty())
        return QStringLiteral("SSH");
    return kConsole;
}

// The client's address as the remote service wrote it: first field of its variable.
QString CampoEnderecoCliente() {
    const auto& ambiente = Fontes().variavelAmbiente;
    QString valor = Trim(ambiente("SSH_CONNECTION"));
    if (valor.isEmpty())
        valor = Trim(ambiente("SSH_CLIENT"));
    return valor.section(QRegularExpression(QStringLiteral("\\s+")), 0, 0);
}

std::optional<EnderecoIPv4> InterpretaIPv4(const QString& texto) {
    const QByteArray bytes = texto.toLatin1();
    EnderecoIPv4 endereco{};
    in_addr ipv4{};
    if (inet_pton(AF_INET, bytes.constData(), &ipv4) == 1) {
        std::memcpy(endereco.data(), &ipv4, endereco.size());
        return endereco;
    }
    // An IPv4 client seen through an IPv6 socket: ::ffff:a.b.c.d.
    in6_addr ipv6{};
    // The IPv4 address sits in the last four of the sixteen bytes.
    if (inet_pton(AF_INET6, bytes.constData(), &ipv6) == 1 && IN6_IS_ADDR_V4MAPPED(&ipv6)) {
        std::memcpy(endereco.data(), ipv6.s6_addr + 12, endereco.size());
        return endereco;
    }
    return std::nullopt;
}

// The first real hardware address; an all-zero one only when there is nothing better.
QString MacDasInterfaces(const std::vector<TInterfaceRede>& interfaces) {
    QString resultado;
    for (const auto& i : interfaces) {
        if (i.loopback || i.mac.size() != 6)
            continue;
        // An all-zero address is remembered, but the search goes on for a nonzero one.
        if (i.mac.count('\0') == i.mac.size()) {
            resultado = kMacZero;
            continue;
        }
        return FormataMac(i.mac);
    }
    return resultado;
}

// Interface indexes may exceed a byte, so the fallback route looks them up by their full value.
QString MacDoAdaptador(const std::vector<TInterfaceRede>& interfaces, int indice) {
    const auto it = std::find_if(interfaces.begin(), interfaces.end(),
                                 [indice](const TInterfaceRede& i) { return i.indice == indice; });
    if (it == interfaces.end() || it->mac.size() != 6)
        return QString();
    return FormataMac(it->mac);
}

} // namespace

TFontesRede FontesRedeReais() {
    return {&VariavelReal, &NomeHostReal, &ResolveIPv4Real, &InterfacesReais, &IdSessaoReal};
}

void DefineFontesRede(TFontesRede fontes) {
    // A source left out keeps the real one.
    const TFontesRede reais = FontesRedeReais();
    if (!fontes.variavelAmbiente)
        fontes.variavelAmbiente = reais.variavelAmbiente;
    if (!fontes.nomeHost)
        fontes.nomeHost = reais.nomeHost;
    if (!fontes.resolveIPv4)
        fontes.resolveIPv4 = reais.resolveIPv4;
    if (!fontes.interfaces)
        fontes.interfaces = reais.interfaces;
    if (!fontes.idSessao)
        fontes.idSessao = reais.idSessao;
    Fontes() = std::move(fontes);
}

void RestauraFontesRede() {
    Fontes() = FontesRedeReais();
}

// Only the CLIENTE kind can be remote; every other kind counts as local.
bool EhSessaoRemota(const QString& tipoAplicacao) {
    if (tipoAplicacao != kTipoCliente)
        return false;
    return NomeSessao().toUpper() != QStringLiteral("CONSOLE");
}

QString RetornaNomeComputador(const QString& tipoAplicacao) {
    const QString nomeComputador = Fontes().nomeHost();
    QString nomeCliente = Fontes().variavelAmbiente("REMOTEHOST");
    // For a client, a REMOTEHOST of "Console" in any case is dropped, so the machine's own name is
    // used.
    if (tipoAplicacao == kTipoCliente && Trim(nomeCliente).toUpper() == QStringLiteral("CONSOLE"))
        nomeCliente.clear();
    return Trim(nomeCliente).isEmpty() ? nomeComputador : nomeCliente;
}

QString RetornaIPClienteRemoto() {
    const auto endereco = InterpretaIPv4(CampoEnderecoCliente());
    return endereco ? FormataIPv4(*endereco) : QString();
}

// Remote clients report the address of the machine they connect from; otherwise the local host
// name is resolved.
QString RetornaIP(const QString& tipoAplicacao) {
    if (EhSessaoRemota(tipoAplicacao))
        return RetornaIPClienteRemoto();
    const auto endereco = Fontes().resolveIPv4(Fontes().nomeHost());
    return endereco ? FormataIPv4(*endereco) : QString();
}

QString RetornaMacAddress() {
    QString resultado;
    try {
        const std::vector<TInterfaceRede> interfaces = Fontes().interfaces();
        resultado = MacDasInterfaces(interfaces);
        // Fallback: the first non-loopback interface's address is taken as it is. It may itself be
        // all zeros, or empty when it is not six bytes long.
        if (resultado.isEmpty() || resultado == kMacZero) {
            const auto adaptador = std::find_if(interfaces.begin(), interfaces.end(),
                                                [](const TInterfaceRede& i) { return !i.loopback; });
            if (adaptador != interfaces.end())
                resultado = MacDoAdaptador(interfaces, adaptador->indice);
        }
    } catch (const std::exception&) {
        // The workstation's identity is best effort: keep whatever was found so far.
    }
    return resultado;
}

QString RetornaMacAddressNetBios(quint8 adaptador) {
    // The adapter number is compared with the full interface index; no match gives an empty
    // string.
    return MacDoAdaptador(Fontes().interfaces(), adaptador);
}

quint32 RetornaIdSessao() {
    const long id = Fontes().idSessao();
    // getsid reports -1 on failure, and any negative id becomes 0.
    return id < 0 ? 0 : static_cast<quint32>(id);
}
