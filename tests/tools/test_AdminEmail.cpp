// qir-admin mail-account and send-test-mail, run as a technician runs them, against a copy of the
// template database and the SMTP test server on loopback.
#include "data/firebird/Anexo.h"
#include "environment/untInfoConexao.h"
#include "support/BancoTeste.h"
#include "tools/AdminBanco.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QUuid>
#include <gtest/gtest.h>

namespace {

// Exit code, plus the process's standard output and error merged into one text in the order the
// process wrote them.
struct SaidaCorreio {
    int codigo;
    QString texto;
};

// Runs qir-admin with `entrada` written to its standard input, which is then closed, so a command
// reading a password line reaches end of input after it; the child gets QIR_MAIL_CA_FILE from
// QIR_SMTP_CA, even when that is empty, and the wait is bounded at 120 seconds.
SaidaCorreio AdminCorreio(const QStringList& argumentos, const QByteArray& entrada = QByteArray()) {
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
    ambiente.insert("QIR_MAIL_CA_FILE", qEnvironmentVariable("QIR_SMTP_CA"));
    p.setProcessEnvironment(ambiente);
    p.start(QStringLiteral(QIR_ADMIN_EXE), argumentos);
    p.write(entrada);
    p.closeWriteChannel();
    p.waitForFinished(120000);
    return {p.exitCode(), QString::fromUtf8(p.readAll())};
}

// Users beyond the demo office's own (its attendants): the ones a command created.
QString UsuariosCriados(const BancoTeste& banco) {
    return banco.Valor("SELECT COUNT(*) FROM UC_USUARIOS WHERE UCIDUSER NOT IN (9001, 9002)");
}

// mail-account takes USERID, address, SMTP server, port and S or N for authentication; the
// password comes only from standard input.
TEST(AdminEmail, ContaGravadaCifradaEVoltaPeloUsuarioLogado) {
    BancoTeste banco;
    const QString local = banco.CaminhoBanco();
    const QString senha = QString::fromUtf8("Senha çã 9");
    SaidaCorreio s = AdminCorreio(
        {"mail-account", local, "41", "joao@empresa.example", "smtp.empresa.example", "587", "S"},
        senha.toUtf8() + "\n");
    ASSERT_EQ(s.codigo, 0) << s.texto.toStdString();
    EXPECT_TRUE(s.texto.contains(QString::fromUtf8("usuário 41 criada"))) << s.texto.toStdString();
    EXPECT_FALSE(s.texto.contains(senha));
    EXPECT_EQ(banco.Valor("SELECT UCLOGIN FROM UC_USUARIOS WHERE UCIDUSER = 41"), "joao");
    const QString armazenada = banco.Valor("SELECT UCEMAIL_SENHA FROM UC_USUARIOS WHERE UCIDUSER = 41");
    EXPECT_FALSE(armazenada.isEmpty());
    EXPECT_FALSE(armazenada.contains("Senha"));

    // Again on the existing row: updated in place, the login kept.
    s = AdminCorreio({"mail-account", local, "41", "joao@outra.example", "mail.outra.example", "465", "N"},
                     senha.toUtf8() + "\r\n");
    // The second password line ends in "\r\n" and still reads back equal to `senha`, so the
    // carriage return is not kept as part of the password.
    ASSERT_EQ(s.codigo, 0) << s.texto.toStdString();
    EXPECT_TRUE(s.texto.contains("atualizada"));
    EXPECT_EQ(UsuariosCriados(banco), "1");

    // The row is read back through the kiosk's own connection path; the address fills both
    // Email_Conta and Email_Usuario, and the login stays joao although the address changed.
    banco.ConectaComoQuiosque();
    ASSERT_TRUE(TInfoConexao::GetInfoUsuarioLogado(41));
    const TUsuarioLogado& u = *TInfoConexao::UsuarioLogado();
    EXPECT_EQ(u.Email_Senha, senha);
    EXPECT_EQ(u.Email_Conta, "joao@outra.example");
    EXPECT_EQ(u.Email_Usuario, "joao@outra.example");
    EXPECT_EQ(u.Email_SMTP, "mail.outra.example");
    EXPECT_EQ(u.Email_Porta, "465");
    EXPECT_EQ(u.Email_Aut_SSL, "N");
    EXPECT_EQ(u.NomeLogin, "joao");
}

// With authentication an empty password line never erases the stored password, and a new account
// with authentication needs one: the next send would otherwise go out without a login.
TEST(AdminEmail, SenhaVaziaComAutenticacao) {
    BancoTeste banco;
    const QString local = banco.CaminhoBanco();
    const QStringList conta = {"mail-account",         local, "42", "ana@empresa.example",
                               "smtp.empresa.example", "587", "S"};
    // No line at all on standard input, with S, is refused with code 1 and creates no row.
    SaidaCorreio s = AdminCorreio(conta, "");
    EXPECT_EQ(s.codigo, 1) << s.texto.toStdString();
    EXPECT_TRUE(s.texto.contains("precisa de uma senha")) << s.texto.toStdString();
    EXPECT_EQ(UsuariosCriados(banco), "0");

    ASSERT_EQ(AdminCorreio(conta, "primeira\n").codigo, 0);
    const QString guardada = banco.Valor("SELECT UCEMAIL_SENHA FROM UC_USUARIOS WHERE UCIDUSER = 42");
    ASSERT_FALSE(guardada.isEmpty());
    // A line holding only "\n" leaves the stored value unchanged, byte for byte.
    s = AdminCorreio(conta, "\n");
    EXPECT_EQ(s.codigo, 0) << s.texto.toStdString();
    EXPECT_TRUE(s.texto.contains("senha gravada antes mantida")) << s.texto.toStdString();
    EXPECT_EQ(banco.Valor("SELECT UCEMAIL_SENHA FROM UC_USUARIOS WHERE UCIDUSER = 42"), guardada);
    // Without authentication no password is needed, and none is kept.
    s = AdminCorreio({"mail-account", local, "42", "ana@empresa.example", "smtp.empresa.example", "25", "N"},
                     "");
    // With N, an empty input succeeds and UCEMAIL_SENHA ends up null or empty, as the COALESCE to
    // '' allows.
    EXPECT_EQ(s.codigo, 0) << s.texto.toStdString();
    EXPECT_EQ(banco.Valor("SELECT COALESCE(UCEMAIL_SENHA, '') FROM UC_USUARIOS WHERE UCIDUSER = 42"), "");
}

// An embedded database that another program holds (a running kiosk): the tool says so instead of
// the engine's words about engine instances.
TEST(AdminEmail, BancoEmbutidoAbertoPorOutroProgramaDizQuem) {
    BancoTeste banco;
    const QString local = banco.CaminhoBanco();
    // This attachment stays open for the whole test, so qir-admin's embedded engine finds the file
    // already in use.
    TAnexo quiosque(TAdminBanco::ParametrosDoLocal(local));
    const SaidaCorreio s =
        AdminCorreio({"mail-account", local, "1", "a@b.example", "smtp.b.example", "587", "S"}, "segredo\n");
    EXPECT_EQ(s.codigo, 1);
    EXPECT_TRUE(
        s.texto.contains(QString::fromUtf8("está aberto por outro programa desta máquina, como um quiosque "
                                           "em execução")))
        << s.texto.toStdString();
    EXPECT_FALSE(s.texto.contains("engine instance")) << s.texto.toStdString();
}

TEST(AdminEmail, ArgumentosRuinsNaoGravam) {
    BancoTeste banco;
    const QString local = banco.CaminhoBanco();
    // Each case has the exit code it expects and a fragment the merged output must contain; port
    // 70000 lies outside the 0 to 65535 TCP range, and a lowercase "s" is refused.
    const struct {
        QStringList argumentos;
        int codigo;
        const char* trecho;
    } casos[] = {
        {{"mail-account", local, "0", "a@b.example", "smtp.b.example", "587", "S"}, 2, "USERID"},
        {{"mail-account", local, "5", "sem-arroba", "smtp.b.example", "587", "S"}, 2, "Endereço"},
        {{"mail-account", local, "5", "a@b.example", "smtp b", "587", "S"}, 2, "Servidor SMTP"},
        {{"mail-account", local, "5", "a@b.example", "smtp.b.example", "70000", "S"}, 2, "Porta"},
        {{"mail-account", local, "5", "a@b.example", "smtp.b.example", "587", "s"},
         2,
         "S (autenticação) ou N"},
        // The password never comes on the command line.
        {{"mail-account", local, "5", "a@b.example", "smtp.b.example", "587", "S", "senha"}, 2, "Uso:"},
        {{"send-test-mail", local, "5"}, 2, "Uso:"},
        {{"send-test-mail", local, "77", "x@y.example"}, 1, "Usuário 77 não encontrado"},
    };
    // Every case gets "segredo\n" on standard input, so each refusal comes from the arguments and
    // not from a missing password; afterwards no user row may exist.
    for (const auto& c : casos) {
        const SaidaCorreio s = AdminCorreio(c.argumentos, "segredo\n");
        EXPECT_EQ(s.codigo, c.codigo) << c.argumentos.join(' ').toStdString();
        EXPECT_TRUE(s.texto.contains(QString::fromUtf8(c.trecho))) << s.texto.toStdString();
    }
    EXPECT_EQ(UsuariosCriados(banco), "0");
}

// Skips unless QIR_SMTP_OUT is set; the server's account, password, STARTTLS port and host are
// read from the environment when the fixture is constructed.
class AdminEmailServidor : public ::testing::Test {
protected:
    void SetUp() override {
        if (qEnvironmentVariableIsEmpty("QIR_SMTP_OUT"))
            GTEST_SKIP()
                << "QIR_SMTP_OUT is not set: scripts/start-test-services.sh starts the SMTP test server";
    }
    QString usuario = qEnvironmentVariable("QIR_SMTP_USER");
    QString senha = qEnvironmentVariable("QIR_SMTP_PASSWORD");
    QString porta = qEnvironmentVariable("QIR_SMTP_PORT_STARTTLS");
    QString host = qEnvironmentVariable("QIR_SMTP_HOST");
};

TEST_F(AdminEmailServidor, EmailDeTesteChegaPeloServidorDoUsuario) {
    BancoTeste banco;
    const QString local = banco.CaminhoBanco();
    ASSERT_EQ(
        AdminCorreio({"mail-account", local, "8", usuario, host, porta, "S"}, senha.toUtf8() + "\n").codigo,
        0);
    // The recipient is unique to each run, so the message file matched below belongs to this run.
    const QString para = "tecnico-" + QUuid::createUuid().toString(QUuid::Id128) + "@destino.example";
    const SaidaCorreio s = AdminCorreio({"send-test-mail", local, "8", para});
    ASSERT_EQ(s.codigo, 0) << s.texto.toStdString();
    // The merged output shows the SMTP dialogue: the 220 greeting, STARTTLS, AUTH LOGIN, the 235
    // reply and RCPT TO, and never the password.
    for (const char* linha :
         {"220 ", "STARTTLS", "AUTH LOGIN", "235 ", "RCPT TO:<", "E-mail de teste enviado"})
        EXPECT_TRUE(s.texto.contains(QString::fromLatin1(linha))) << linha << "\n" << s.texto.toStdString();
    EXPECT_FALSE(s.texto.contains(senha));

    bool chegou = false;
    // The test server writes each message as msg-*.json in QIR_SMTP_OUT; files for other
    // recipients are skipped, and the matching one is removed so a later run cannot count it.
    for (const QFileInfo& f : QDir(qEnvironmentVariable("QIR_SMTP_OUT")).entryInfoList({"msg-*.json"})) {
        QFile arquivo(f.filePath());
        if (!arquivo.open(QIODevice::ReadOnly))
            continue;
        const QJsonObject m = QJsonDocument::fromJson(arquivo.readAll()).object();
        if (!m["rcpt_tos"].toArray().contains(para))
            continue;
        chegou = true;
        EXPECT_EQ(m["assunto"], "KORVA QIR - e-mail de teste");
        EXPECT_TRUE(m["corpo"]["texto"].toString().contains(usuario));
        EXPECT_EQ(m["auth"]["login"], usuario);
        arquivo.remove();
    }
    EXPECT_TRUE(chegou);
}

TEST_F(AdminEmailServidor, SenhaRecusadaDizOMotivoSemMostrarASenha) {
    BancoTeste banco;
    const QString local = banco.CaminhoBanco();
    // mail-account accepts a password the server will refuse, so the command does not check it
    // against the server; only send-test-mail finds out.
    ASSERT_EQ(AdminCorreio({"mail-account", local, "9", usuario, host, porta, "S"}, "errada-987\n").codigo,
              0);
    const SaidaCorreio s = AdminCorreio({"send-test-mail", local, "9", "x@destino.example"});
    // The refusal is reported with exit code 1 and the server's reason, without echoing the wrong
    // password.
    EXPECT_EQ(s.codigo, 1);
    EXPECT_TRUE(s.texto.contains(QString::fromUtf8("usuário ou senha recusados pelo servidor")))
        << s.texto.toStdString();
    EXPECT_FALSE(s.texto.contains("errada-987"));
}

} // namespace
