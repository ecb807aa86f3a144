// Installing from the package: program folders made from the pristine copy, accounts set up for a
// machine's role, the server's password and network binding.
#include "data/firebird/Anexo.h"
#include "data/firebird/ErroFirebird.h"
#include "platform/ArquivoIni.h"
#include "platform/Configuracoes.h"
#include "platform/Excecoes.h"
#include "support/Suporte.h"
#include "tools/AdminInstalacao.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QUuid>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A stand-in program file: executable, carrying the version stamp every program of ours has.
void EscrevePrograma(const QString& caminho, const char* versao) {
    QDir().mkpath(QFileInfo(caminho).absolutePath());
    QFile f(caminho);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray("#!/bin/sh\n# QIRFV\x1f") + versao + "\x1e\n");
    f.close();
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther |
                     QFile::ExeOther);
}

void EscreveTexto(const QString& caminho, const QByteArray& texto) {
    QDir().mkpath(QFileInfo(caminho).absolutePath());
    QFile f(caminho);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(texto);
}

// The permission bits of a file, as chmod shows them.
unsigned Modo(const QString& caminho) {
    struct stat st {};
    return stat(QFile::encodeName(caminho).constData(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

QByteArray Le(const QString& caminho) {
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The package's pristine copy, at version 1.0.0.5.
class Pristina : public ::testing::Test {
protected:
    void SetUp() override {
        origem = dir.filePath("usr/lib/korva-qir");
        QDir().mkpath(origem);
        for (const char* programa : {"senhas", "qir-terminal", "qir-painel"})
            EscrevePrograma(origem + "/" + programa, "1.0.0.5");
        EscreveTexto(origem + "/SENHA.FR3", "modelo do pacote");
    }
    QTemporaryDir dir;
    QString origem;
};

// A folder met in every state at once: a program from an older package (replaced), one a
// self-update made newer (kept), an office's own ticket template (kept), a file never copied
// (copied). A second run finds nothing to do.
TEST_F(Pristina, PastaGanhaOQueFaltaEOsProgramasMaisNovos) {
    const QString pasta = dir.filePath("casa/korva-qir");
    EscrevePrograma(pasta + "/senhas", "1.0.0.4");
    EscrevePrograma(pasta + "/qir-terminal", "1.0.0.9");
    EscreveTexto(pasta + "/SENHA.FR3", "modelo do escritório");

    const TPastaPreparada r = PreparaPastaPrograma(pasta, origem);
    EXPECT_EQ(r.copiados, QStringList{"qir-painel"});
    EXPECT_EQ(r.atualizados, QStringList{"senhas"});
    EXPECT_TRUE(Le(pasta + "/senhas").contains("1.0.0.5"));
    EXPECT_TRUE(Le(pasta + "/qir-terminal").contains("1.0.0.9"));
    EXPECT_EQ(Le(pasta + "/SENHA.FR3"), "modelo do escritório");
    EXPECT_TRUE(QFileInfo(pasta + "/qir-painel").isExecutable());
    EXPECT_TRUE(QFileInfo(pasta + "/LOG").isDir());
    EXPECT_FALSE(QFileInfo::exists(pasta + "/senhas.novo"));

    const TPastaPreparada denovo = PreparaPastaPrograma(pasta, origem);
    EXPECT_TRUE(denovo.copiados.isEmpty());
    EXPECT_TRUE(denovo.atualizados.isEmpty());
}

// A rebuild of the same version replaces the folder's program (a developer's run folder); a
// self-updated newer one stays however the source changes.
TEST_F(Pristina, MesmaVersaoReconstruidaSubstituiMaisNovaFica) {
    const QString pasta = dir.filePath("run");
    QDir().mkpath(pasta);
    EscreveTexto(pasta + "/senhas", QByteArray("#!/bin/sh\n# outro build\n# QIRFV\x1f") + "1.0.0.5\x1e\n");
    EscrevePrograma(pasta + "/qir-terminal", "1.0.0.10");
    EscrevePrograma(origem + "/qir-terminal", "1.0.0.9");

    const TPastaPreparada r = PreparaPastaPrograma(pasta, origem);
    EXPECT_EQ(r.atualizados, QStringList{"senhas"});
    EXPECT_EQ(Le(pasta + "/senhas"), Le(origem + "/senhas"));
    EXPECT_TRUE(Le(pasta + "/qir-terminal").contains("1.0.0.10"));
}

TEST_F(Pristina, SemCopiaInstaladaNadaECriado) {
    const QString pasta = dir.filePath("casa/korva-qir");
    EXPECT_THROW(PreparaPastaPrograma(pasta, dir.filePath("nada")), Exception);
    EXPECT_FALSE(QFileInfo::exists(pasta));
}

// The account set up is the current one, whose home is $HOME: pointed at a scratch folder.
class Conta : public Pristina {
protected:
    void SetUp() override {
        Pristina::SetUp();
        casaAnterior = qgetenv("HOME");
        casa = dir.filePath("casa");
        QDir().mkpath(casa);
        qputenv("HOME", casa.toLocal8Bit());
        conta = QString::fromLocal8Bit(getpwuid(getuid())->pw_name);
    }
    void TearDown() override { qputenv("HOME", casaAnterior); }
    TPedidoConta Pedido(TipoConta tipo, const QString& local, const QString& linha) const {
        TPedidoConta p;
        p.conta = conta;
        p.local = local;
        p.tipo = tipo;
        p.linhas = linha;
        p.origem = origem;
        p.pastaUnidades = QStringLiteral("/usr/lib/systemd/user");
        return p;
    }
    QByteArray casaAnterior;
    QString casa;
    QString conta;
};

TEST_F(Conta, QuiosqueGanhaPastaConexaoSenhaPrivadaEUnidade) {
    const QString pasta = casa + "/korva-qir";
    EscreveTexto(pasta + "/KORVA_CLIENTE.INI",
                 "[PAINEL]\nSOM=N\n[CLIENTE]\nSERVIDOR=velho\nBANCO=/velho.fdb\n");
    const TContaPreparada r =
        PreparaConta(Pedido(TipoConta::Quiosque, "srv01/3051:/dados/QIR.FDB",
                            "DB_USER=q1\nDB_PASSWORD=Abcdef123456XYZ\nDB_ROLE=QIR_QUIOSQUE\n"));
    EXPECT_EQ(r.pasta, pasta);
    EXPECT_TRUE(r.senha);
    EXPECT_TRUE(QFileInfo(pasta + "/senhas").isExecutable());

    const TIniFile cliente(pasta + "/KORVA_CLIENTE.INI");
    EXPECT_EQ(cliente.ReadString("CLIENTE", "SERVIDOR", ""), "srv01/3051");
    EXPECT_EQ(cliente.ReadString("CLIENTE", "BANCO", ""), "/dados/QIR.FDB");
    EXPECT_EQ(cliente.ReadString("PAINEL", "SOM", ""), "N"); // the office's other settings stay

    const TIniFile credencial(pasta + "/qir.ini");
    EXPECT_EQ(credencial.ReadString("QIR", "DB_USER", ""), "Q1");
    EXPECT_EQ(credencial.ReadString("QIR", "DB_PASSWORD", ""), "Abcdef123456XYZ");
    EXPECT_EQ(credencial.ReadString("QIR", "DB_ROLE", ""), "QIR_QUIOSQUE");
    EXPECT_EQ(Modo(pasta + "/qir.ini"), 0600u);

    const QFileInfo ligacao(casa +
                            "/.config/systemd/user/graphical-session.target.wants/korva-qir-senhas.service");
    EXPECT_TRUE(ligacao.isSymLink());
    EXPECT_EQ(ligacao.symLinkTarget(), "/usr/lib/systemd/user/korva-qir-senhas.service");
}

TEST_F(Conta, PainelEAtendenteComBancoNestaMaquinaSemSenha) {
    const TContaPreparada painel = PreparaConta(Pedido(TipoConta::Painel, dir.filePath("QIR.FDB"), ""));
    EXPECT_EQ(painel.unidade, "korva-qir-painel.service");
    EXPECT_FALSE(painel.senha);
    EXPECT_FALSE(QFileInfo::exists(painel.pasta + "/qir.ini"));
    const TIniFile cliente(painel.pasta + "/KORVA_CLIENTE.INI");
    EXPECT_EQ(cliente.ReadString("CLIENTE", "SERVIDOR", "x"), "");
    EXPECT_EQ(cliente.ReadString("CLIENTE", "BANCO", ""), dir.filePath("QIR.FDB"));
    EXPECT_EQ(cliente.ReadString("GERAL", "LOG_ATIVO", ""), "S");

    const TContaPreparada atendente =
        PreparaConta(Pedido(TipoConta::Atendente, "localhost:/dados/QIR.FDB", ""));
    EXPECT_TRUE(atendente.unidade.isEmpty());
    // The web server's account is set up as an attendant's, with the web's role.
    EXPECT_TRUE(PreparaConta(Pedido(TipoConta::Atendente, "srv:/dados/QIR.FDB",
                                    "DB_ROLE=QIR_WEB\nDB_USER=web1\nDB_PASSWORD=Abcdef123456XYZ"))
                    .senha);
    EXPECT_EQ(TIniFile(atendente.pasta + "/qir.ini").ReadString("QIR", "DB_ROLE", ""), "QIR_WEB");
    EXPECT_FALSE(QFileInfo::exists(
        casa + "/.config/systemd/user/graphical-session.target.wants/korva-qir-senhas.service"));
}

TEST_F(Conta, PedidosRecusadosNaoCriamNada) {
    struct Caso {
        const char* conta;
        const char* local;
        const char* linha;
    };
    const Caso casos[] = {
        {"Root;rm -rf", "srv:/d/QIR.FDB", ""},                      // not an account name
        {"qir_conta_que_nao_existe", "srv:/d/QIR.FDB", ""},         // no such account
        {nullptr, "", ""},                                          // no location
        {nullptr, "srv:", ""},                                      // server without a path
        {nullptr, "srv:/d/QIR.FDB", "senha"},                       // not the settings line
        {nullptr, "srv:/d/QIR.FDB", "DB_PASSWORD=curta"},           // too short to be generated
        {nullptr, "srv:/d/QIR.FDB", "DB_PASSWORD=abc'; DROP x"},    // not letters and digits
        {nullptr, "srv:/d/QIR.FDB", "DB_PASSWORD=qirkorva"},        // the demo password
        {nullptr, "srv:/d/QIR.FDB", "DB_PASSWORD=Abcdef123456XYZ"}, // the owner's, on another machine
        {nullptr, "srv:/d/QIR.FDB",
         "DB_USER=q1\nDB_PASSWORD=Abcdef123456XYZ\nDB_ROLE=QIR_TERMINAL"},      // not a kiosk's
        {nullptr, "srv:/d/QIR.FDB", "DB_USER=q1\nDB_PASSWORD=Abcdef123456XYZ"}, // no role
        {nullptr, "srv:/d/QIR.FDB", "DB_USER=q1\nDB_ROLE=QIR_QUIOSQUE"},        // no password
        {nullptr, "srv:/d/QIR.FDB",
         "DB_USER=q1;x\nDB_PASSWORD=Abcdef123456XYZ\nDB_ROLE=QIR_QUIOSQUE"}, // a name
    };
    for (const Caso& c : casos) {
        TPedidoConta p = Pedido(TipoConta::Quiosque, c.local, c.linha);
        if (c.conta)
            p.conta = c.conta;
        EXPECT_THROW(PreparaConta(p), Exception) << p.conta.toStdString() << " " << c.local << " " << c.linha;
        EXPECT_FALSE(QFileInfo::exists(casa + "/korva-qir")) << c.local << " " << c.linha;
    }
}

TEST(EscutaFirebird, LoopbackSalvoQuandoPedidaARede) {
    struct Caso {
        const char* antes;
        bool rede;
        bool muda;
        const char* depois;
    };
    const Caso casos[] = {
        {"#RemoteBindAddress =\nRemoteBindAddress = localhost\n", false, false,
         "#RemoteBindAddress =\nRemoteBindAddress = localhost\n"},
        {"#RemoteBindAddress =\nRemoteBindAddress = localhost\n", true, true,
         "#RemoteBindAddress =\nRemoteBindAddress =\n"},
        {"#RemoteBindAddress =\nRemotePort = 3050", false, true,
         "#RemoteBindAddress =\nRemotePort = 3050\nRemoteBindAddress = localhost\n"},
        {"  remotebindaddress=0.0.0.0\n", false, true, "RemoteBindAddress = localhost\n"},
    };
    QTemporaryDir dir;
    for (const Caso& c : casos) {
        const QString conf = dir.filePath("firebird.conf");
        EscreveTexto(conf, c.antes);
        EXPECT_EQ(AjustaEscutaFirebird(conf, c.rede), c.muda) << c.antes;
        EXPECT_EQ(Le(conf), QByteArray(c.depois)) << c.antes;
    }
    EXPECT_THROW(AjustaEscutaFirebird(dir.filePath("nada.conf"), false), Exception);
}

// On the test server, as a user of the test's own (the programs' user stays as it is): the
// password is random, works for that user, and is what the programs of this machine read.
TEST(ServidorDoEscritorio, SenhaNovaValeNoServidorEFicaNaConfiguracaoDaMaquina) {
    const QString servidor = qEnvironmentVariable("QIR_FB_SERVER");
    const QString pastaBancos = qEnvironmentVariable("QIR_FB_SERVER_DIR");
    const QString senhaSYSDBA = qEnvironmentVariable("QIR_SYSDBA_PASSWORD");
    if (servidor.isEmpty() || pastaBancos.isEmpty() || senhaSYSDBA.isEmpty())
        GTEST_SKIP() << "no Firebird server for the tests";
    QTemporaryDir dir;
    TPedidoServidor pedido;
    pedido.servidor = servidor;
    pedido.usuario = "QIRTESTE_" + QUuid::createUuid().toString(QUuid::Id128).left(12).toUpper();
    pedido.senhaSYSDBA = senhaSYSDBA;
    pedido.pastaBancos = pastaBancos;
    pedido.arquivoConfiguracao = dir.filePath("etc/qir.ini");
    pedido.arquivoConf = dir.filePath("firebird.conf");
    EscreveTexto(pedido.arquivoConf, "RemoteBindAddress = localhost\n");
    const auto removeUsuario = qScopeGuard([&] {
        TParametrosConexao sysdba{servidor + ":" + pastaBancos + "/limpa-" + pedido.usuario + ".fdb",
                                  "SYSDBA",
                                  senhaSYSDBA,
                                  {},
                                  {}};
        auto anexo = TAnexo::Cria(sysdba);
        anexo->Executa("DROP USER " + pedido.usuario);
        anexo->ExcluiBanco();
    });

    const TServidorPreparado primeira = PreparaServidor(pedido);
    const TServidorPreparado segunda = PreparaServidor(pedido); // run again: a new password
    EXPECT_NE(primeira.senha, segunda.senha);
    EXPECT_FALSE(segunda.escutaMudou); // already on loopback

    const QString senha = TIniFile(pedido.arquivoConfiguracao).ReadString("QIR", "DB_PASSWORD", "");
    EXPECT_EQ(senha, segunda.senha);
    EXPECT_EQ(senha.size(), 24);
    EXPECT_EQ(Modo(pedido.arquivoConfiguracao), 0640u);
    // The user may create the office's database with the stored password, and not with the old one.
    TParametrosConexao usuario{
        servidor + ":" + pastaBancos + "/novo-" + pedido.usuario + ".fdb", pedido.usuario, senha, {}, {}};
    auto banco = TAnexo::Cria(usuario);
    banco->ExcluiBanco();
    usuario.senha = primeira.senha;
    EXPECT_THROW(TAnexo::Cria(usuario), EFirebird);

    const QString anterior = Configuracao::ArquivoSistema();
    Configuracao::DefineArquivoSistema(pedido.arquivoConfiguracao);
    const auto volta = qScopeGuard([&] { Configuracao::DefineArquivoSistema(anterior); });
    PastaProgramaTeste pasta;
    EXPECT_EQ(Configuracao::SenhaBanco(), senha);
}

} // namespace
