/*
 * Checks the network and session queries against a fake machine. SetUp installs sources through
 * DefineFontesRede, and they read the fixture's fields at call time, so a test reshapes the
 * machine just by assigning those fields before it calls a query. TearDown puts back the real
 * sources with RestauraFontesRede. The cases cover local versus SSH/XRDP sessions, the client's
 * name and address, how a MAC address is chosen overall and by adapter index, and sources that
 * fail. The last test runs on the real sources and checks only the shape of each text, since the
 * values depend on the machine.
 */
#include "environment/untLib_Rede.h"

#include <QMap>
#include <QRegularExpression>
#include <gtest/gtest.h>
#include <stdexcept>
#include <unistd.h>

namespace {

// Each int is narrowed to one char, so values from 0x00 to 0xFF become raw address bytes in the
// order given.
QByteArray Mac(std::initializer_list<int> bytes) {
    QByteArray mac;
    for (int b : bytes)
        mac.append(static_cast<char>(b));
    return mac;
}

const QByteArray kMacEth0 = Mac({0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E});
// Six zero bytes. The MAC cases below pass this address over whenever a non-zero one exists.
const QByteArray kMacZero(6, '\0');

// A machine whose sources the test writes: environment, host name, resolver, interfaces, session.
class MaquinaFalsa : public ::testing::Test {
protected:
    void SetUp() override {
        // The lambdas capture this rather than copies of the fields, which is why later
        // assignments to ambiente, interfaces and the rest take effect without registering the
        // sources again.
        DefineFontesRede({
            [this](const char* nome) { return ambiente.value(QString::fromLatin1(nome)); },
            [this] { return nomeHost; },
            [this](const QString& host) { return enderecos.value(host); },
            [this] { return interfaces; },
            [this] { return idSessao; },
        });
    }
    // Without this the fake sources would stay installed for every later test in the binary,
    // including FontesReais.
    void TearDown() override { RestauraFontesRede(); }

    QMap<QString, QString> ambiente;
    QString nomeHost = QStringLiteral("KIOSQUE01");
    // QMap::value gives an empty optional for a host that is not a key, so clearing this map or
    // renaming the host leaves the resolver with no address.
    QMap<QString, std::optional<EnderecoIPv4>> enderecos{
        {QStringLiteral("KIOSQUE01"), EnderecoIPv4{192, 168, 0, 17}}};
    // Only lo is flagged true, and it has the zero address. eth0 (index 2) carries kMacEth0, which
    // the local-session test expects as the machine's MAC.
    std::vector<TInterfaceRede> interfaces{{"lo", 1, true, kMacZero}, {"eth0", 2, false, kMacEth0}};
    long idSessao = 4242;
};

// With no SSH variables the session is local. The name comes from nomeHost and the IP from
// resolving that name to 192.168.0.17. The remote client IP is empty, and the MAC is eth0's bytes
// as upper-case hex pairs joined by hyphens.
TEST_F(MaquinaFalsa, SessaoLocal) {
    EXPECT_FALSE(EhSessaoRemota("CLIENTE"));
    EXPECT_EQ(RetornaNomeComputador("CLIENTE"), "KIOSQUE01");
    EXPECT_EQ(RetornaIP("CLIENTE"), "192.168.0.17");
    EXPECT_EQ(RetornaIPClienteRemoto(), "");
    EXPECT_EQ(RetornaMacAddress(), "00-1A-2B-3C-4D-5E");
    EXPECT_EQ(RetornaIdSessao(), 4242u);
}

TEST_F(MaquinaFalsa, SessaoRemotaSoValeParaOCliente) {
    ambiente["SSH_CONNECTION"] = "10.0.0.7 5555 10.0.0.1 22";
    ambiente["REMOTEHOST"] = "estacao7";
    EXPECT_TRUE(EhSessaoRemota("CLIENTE"));
    EXPECT_EQ(RetornaIP("CLIENTE"), "10.0.0.7");
    EXPECT_EQ(RetornaIPClienteRemoto(), "10.0.0.7");
    EXPECT_EQ(RetornaNomeComputador("CLIENTE"), "estacao7");

    // The type is compared exactly: "cliente" in lower case and the empty string are not the
    // client, so they get the local answer even inside an SSH session.
    for (const char* tipo : {"SERVIDOR", "cliente", ""}) {
        SCOPED_TRACE(tipo);
        EXPECT_FALSE(EhSessaoRemota(tipo));
        EXPECT_EQ(RetornaIP(tipo), "192.168.0.17");
    }
}

// Read together, the rows show several rules. An SSH_CONNECTION holding only blanks means no
// session. SSH_CONNECTION wins over SSH_CLIENT. An IPv4-mapped IPv6 address is cut down to its
// IPv4 form. A plain IPv6 address, a scoped link-local one or an octet of 256 still mark the
// session remote but give no IP. XRDP_SESSION alone marks the session remote with no address.
TEST_F(MaquinaFalsa, TiposDeSessaoEEnderecoDoCliente) {
    struct Caso {
        QMap<QString, QString> variaveis;
        bool remota;
        QString ipCliente;
    } casos[] = {
        {{}, false, ""},
        {{{"SSH_CONNECTION", "   "}}, false, ""},
        {{{"SSH_CONNECTION", "10.0.0.7 5555 10.0.0.1 22"}}, true, "10.0.0.7"},
        {{{"SSH_CLIENT", "192.168.1.20 40000 22"}}, true, "192.168.1.20"},
        {{{"SSH_CONNECTION", "10.0.0.7 1 10.0.0.1 22"}, {"SSH_CLIENT", "10.9.9.9 1 22"}}, true, "10.0.0.7"},
        {{{"SSH_CONNECTION", "::ffff:10.0.0.7 5555 ::ffff:10.0.0.1 22"}}, true, "10.0.0.7"},
        {{{"SSH_CONNECTION", "2001:db8::7 5555 2001:db8::1 22"}}, true, ""},
        {{{"SSH_CONNECTION", "fe80::1%eth0 5555 fe80::2%eth0 22"}}, true, ""},
        {{{"SSH_CONNECTION", "10.0.0.256 5555 10.0.0.1 22"}}, true, ""},
        {{{"XRDP_SESSION", "1"}}, true, ""},
    };
    for (const auto& c : casos) {
        // The whole environment is replaced on each row, so variables from the previous row cannot
        // leak into this one.
        ambiente = c.variaveis;
        SCOPED_TRACE(c.variaveis.values().join('|').toStdString());
        EXPECT_EQ(EhSessaoRemota("CLIENTE"), c.remota);
        EXPECT_EQ(RetornaIPClienteRemoto(), c.ipCliente);
        // A remote session answers the client's IP even when that IP is empty; it does not fall
        // back to the resolved local address.
        EXPECT_EQ(RetornaIP("CLIENTE"), c.remota ? c.ipCliente : QStringLiteral("192.168.0.17"));
    }
}

// REMOTEHOST is read here without any SSH variable set. For CLIENTE, "Console" in any letter case,
// empty or blank falls back to the host name. SERVIDOR keeps "Console" and other names, and falls
// back only when the value is empty.
TEST_F(MaquinaFalsa, NomeDoClienteConsoleSoEDescartadoParaOCliente) {
    struct Caso {
        const char* tipo;
        QString nomeCliente;
        QString esperado;
    } casos[] = {
        {"CLIENTE", "Console", "KIOSQUE01"},  {"CLIENTE", "CONSOLE", "KIOSQUE01"},
        {"CLIENTE", "", "KIOSQUE01"},         {"CLIENTE", "  ", "KIOSQUE01"},
        {"SERVIDOR", "Console", "Console"},   {"SERVIDOR", "", "KIOSQUE01"},
        {"SERVIDOR", "estacao7", "estacao7"},
    };
    for (const auto& c : casos) {
        ambiente["REMOTEHOST"] = c.nomeCliente;
        EXPECT_EQ(RetornaNomeComputador(c.tipo), c.esperado) << c.tipo << " " << c.nomeCliente.toStdString();
    }
}

// This is stepped in stages: no address and no interfaces first, then only a zero-address loopback
// (still empty), then no host name, which empties both the name and the IP.
TEST_F(MaquinaFalsa, MaquinaSemRede) {
    enderecos.clear();
    interfaces.clear();
    EXPECT_EQ(RetornaIP("CLIENTE"), "");
    EXPECT_EQ(RetornaMacAddress(), "");
    EXPECT_EQ(RetornaMacAddressNetBios(1), "");

    interfaces = {{"lo", 1, true, kMacZero}};
    EXPECT_EQ(RetornaMacAddress(), "");

    nomeHost.clear();
    EXPECT_EQ(RetornaNomeComputador("CLIENTE"), "");
    EXPECT_EQ(RetornaIP("CLIENTE"), "");
}

// Across the table, the first non-loopback adapter with a non-zero six-byte address wins. Failing
// that, the first non-loopback adapter decides: a zero address gives all zeros (even at index
// 300), and no address gives empty.
TEST_F(MaquinaFalsa, EscolhaDoEnderecoMac) {
    const QByteArray outro = Mac({0xAA, 0xBB, 0xCC, 0x01, 0x02, 0x03});
    struct Caso {
        const char* descricao;
        std::vector<TInterfaceRede> interfaces;
        QString esperado;
    } casos[] = {
        {"a zero address is passed over",
         {{"lo", 1, true, kMacZero}, {"dummy0", 2, false, kMacZero}, {"eth1", 3, false, outro}},
         "AA-BB-CC-01-02-03"},
        {"interfaces without a 6-byte address are passed over",
         {{"tun0", 5, false, {}}, {"ib0", 6, false, QByteArray(20, '\x11')}, {"eth0", 7, false, kMacEth0}},
         "00-1A-2B-3C-4D-5E"},
        {"loopback never counts",
         {{"lo", 1, true, outro}, {"eth0", 2, false, kMacEth0}},
         "00-1A-2B-3C-4D-5E"},
        {"only zero addresses: the first adapter answers zero",
         {{"lo", 1, true, kMacZero}, {"dummy0", 2, false, kMacZero}},
         "00-00-00-00-00-00"},
        {"only zero addresses and a first adapter without one: empty",
         {{"tun0", 3, false, {}}, {"dummy0", 4, false, kMacZero}},
         ""},
        {"adapter index beyond a byte", {{"veth0", 300, false, kMacZero}}, "00-00-00-00-00-00"},
        {"no hardware address anywhere", {{"lo", 1, true, kMacZero}, {"tun0", 3, false, {}}}, ""},
    };
    for (const auto& c : casos) {
        interfaces = c.interfaces;
        EXPECT_EQ(RetornaMacAddress(), c.esperado) << c.descricao;
    }
}

// Adapters are picked by their index field, not by position in the list. Loopback is not skipped
// here, so index 1 answers zeros. An adapter without an address and an unknown index both give
// empty.
TEST_F(MaquinaFalsa, MacDeUmAdaptadorPeloIndice) {
    interfaces = {{"lo", 1, true, kMacZero}, {"eth0", 2, false, kMacEth0}, {"tun0", 3, false, {}}};
    EXPECT_EQ(RetornaMacAddressNetBios(2), "00-1A-2B-3C-4D-5E");
    EXPECT_EQ(RetornaMacAddressNetBios(1), "00-00-00-00-00-00");
    EXPECT_EQ(RetornaMacAddressNetBios(3), "");
    EXPECT_EQ(RetornaMacAddressNetBios(9), "");
}

// A negative session id reads as 0. The second call replaces every source and makes the interface
// source throw; the exception does not escape, and the MAC comes back empty. TearDown still
// restores the real sources afterwards.
TEST_F(MaquinaFalsa, FalhasDasFontes) {
    idSessao = -1;
    EXPECT_EQ(RetornaIdSessao(), 0u);

    DefineFontesRede(
        {{}, {}, {}, []() -> std::vector<TInterfaceRede> { throw std::runtime_error("netlink"); }, {}});
    EXPECT_EQ(RetornaMacAddress(), "");
}

// This test calls RestauraFontesRede itself because it runs outside the fixture, after tests that
// installed fake sources.
TEST(FontesReais, FormasDosTextos) {
    RestauraFontesRede();
    const QRegularExpression formaIPv4(QStringLiteral(
        "^((25[0-5]|2[0-4]\\d|1\\d\\d|[1-9]?\\d)\\.){3}(25[0-5]|2[0-4]\\d|1\\d\\d|[1-9]?\\d)$"));
    const QRegularExpression formaMac(QStringLiteral("^([0-9A-F]{2}-){5}[0-9A-F]{2}$"));

    // Each text is either absent (empty) or in its form.
    for (const QString& ip : {RetornaIP("SERVIDOR"), RetornaIPClienteRemoto()})
        EXPECT_TRUE(ip.isEmpty() || formaIPv4.match(ip).hasMatch()) << ip.toStdString();
    const QString mac = RetornaMacAddress();
    EXPECT_TRUE(mac.isEmpty() || formaMac.match(mac).hasMatch()) << mac.toStdString();
    EXPECT_FALSE(RetornaNomeComputador("SERVIDOR").isEmpty());
    // A container may start us in a session from outside its pid namespace, where getsid says 0.
    const pid_t sessao = getsid(0);
    // getsid answers -1 on failure, and that maps to 0, just as the fake's -1 did above.
    EXPECT_EQ(RetornaIdSessao(), sessao < 0 ? 0u : static_cast<quint32>(sessao));
}

} // namespace
