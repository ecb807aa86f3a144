#pragma once

#include <QByteArray>
#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

// Which workstation this is: session kind, computer or client name, IPv4 address, MAC address.
// Every call asks the operating system again; nothing is kept.

// One network interface as the system lists it.
struct TInterfaceRede {
    QString nome;
    int indice = 0;
    bool loopback = false;
    QByteArray mac; // hardware address; empty when the interface has none
};

using EnderecoIPv4 = std::array<std::uint8_t, 4>;

// The operating-system sources behind the functions below, replaceable so that tests can stand in
// for a console session, a remote session or a machine without network.
struct TFontesRede {
    std::function<QString(const char* nome)> variavelAmbiente;                   // empty when unset
    std::function<QString()> nomeHost;                                           // empty on failure
    std::function<std::optional<EnderecoIPv4>(const QString& host)> resolveIPv4; // first address
    std::function<std::vector<TInterfaceRede>()> interfaces;
    std::function<long()> idSessao; // negative on failure
};

// The real sources: environment, gethostname, getaddrinfo, getifaddrs, getsid.
TFontesRede FontesRedeReais();
void DefineFontesRede(TFontesRede fontes);
void RestauraFontesRede();

bool EhSessaoRemota(const QString& tipoAplicacao);
QString RetornaNomeComputador(const QString& tipoAplicacao);
QString RetornaIPClienteRemoto();
QString RetornaIP(const QString& tipoAplicacao);
QString RetornaMacAddress();
QString RetornaMacAddressNetBios(quint8 adaptador);
quint32 RetornaIdSessao();
