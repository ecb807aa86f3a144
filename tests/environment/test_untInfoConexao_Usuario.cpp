/*
 * Tests how the logged-in user is loaded from UC_USUARIOS and its related tables. The checks cover
 * the user fields, the email password deciphered, the SMTP sender set up for that account, and
 * style preferences drawn from CONFIGURACAO and PARAMETRO_SISTEMA. They also cover the
 * administrator and supervisor flags, the admin email account, the switches for password emails,
 * the GED server settings and one QIR parameter. The UsuarioLogado fixture connects as the kiosk
 * and offers helpers that insert users, configuration rows and permission rows. The log is read
 * back to check both the progress lines and that no password was written.
 */
#include "environment/VersaoECifra.h"
#include "environment/untInfoConexao.h"
#include "services/ClienteSMTP.h"
#include "services/untEnviaEmail.h"
#include "services/untLib_Funcoes.h"
#include "support/BancoTeste.h"
#include "support/TextoArquivo.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

class UsuarioLogado : public ::testing::Test {
protected:
    void SetUp() override { banco.ConectaComoQuiosque(); }

    // Every user shares fixed login, name and email columns. Only the id, privilege text and
    // profile vary. The email password is enciphered with the same key the code uses to decipher
    // it, so the loaded value can be compared with the plain text.
    void InsereUsuario(int id, const QString& privilegiado, int perfil = 0) const {
        banco.Executa(
            QStringLiteral("INSERT INTO UC_USUARIOS (UCIDUSER, UCLOGIN, UCUSERNAME, UCIDKORVA, UCPROFILE, "
                           "UCEMAIL_SMTP, UCEMAIL_PORTA, UCEMAIL_AUT_SSL, UCEMAIL, UCEMAIL_USUARIO, "
                           "UCEMAIL_SENHA, UCPRIVILEGED) VALUES (%1, 'joao', 'João Conceição', 'K-7', %2, "
                           "'smtp.empresa.example', '2525', 'S', 'joao@empresa.example', 'joao', '%3', %4)")
                .arg(id)
                .arg(perfil)
                .arg(CifraSenhaEmail(QStringLiteral("Senha çá 1"), TInfoConexao::ChaveSenhaEmail))
                .arg(QuotedStr(privilegiado)));
    }
    void Configuracao(const QString& maquina, const QString& identificador, const QString& parametro,
                      const QString& conteudo) const {
        banco.Executa(QStringLiteral("INSERT INTO CONFIGURACAO (MAQUINA, IDENTIFICADOR, PARAMETRO, CONTEUDO) "
                                     "VALUES (%1, %2, %3, %4)")
                          .arg(QuotedStr(maquina), QuotedStr(identificador), QuotedStr(parametro),
                               QuotedStr(conteudo)));
    }
    // The key is inserted as given, so a test can store a key built for another id.
    void Permissao(int id, const QString& chave) const {
        banco.Executa(
            QStringLiteral("INSERT INTO UC_PERMISSOESEX (UCIDUSER, UCMODULO, UCFORMULARIO, UCCOMPONENTE, "
                           "UCKEY) VALUES (%1, 'QIR', 'frmUC_Usuarios', 'BtnPermissoes', '%2')")
                .arg(id)
                .arg(chave));
    }
    // A valid key is ChavePermissao of the id followed by the form and button names. Id 12, for
    // example, uses "12frmUC_UsuariosBtnPermissoes".
    static QString ChaveValida(int id) {
        return ChavePermissao(QString::number(id) + QStringLiteral("frmUC_UsuariosBtnPermissoes"));
    }

    BancoTeste banco;
};

TEST_F(UsuarioLogado, CarregaUsuarioContaDeEmailEPreferencias) {
    // Privilege "-1" makes the user an administrator, and the user has profile 3. COR_BOTOES
    // "Verde" gives PadraoBotoes 1. A CAMPO_INT of 0 keeps three windows, and both window actions
    // come back capitalised.
    InsereUsuario(12, QStringLiteral("-1"), 3);
    Configuracao("UCIDUSER=12", "APARENCIA", "COR_BOTOES", "Verde");
    Configuracao("UCIDUSER=12", QString::fromUtf8("FORMULÁRIO"), QString::fromUtf8("AÇÃO"), "abrir");
    banco.Executa(
        "INSERT INTO PARAMETRO_SISTEMA (ID_PARAMETRO, CAMPO_INT, CAMPO_VAR) VALUES (4, 0, 'perguntar')");

    ASSERT_TRUE(TInfoConexao::GetInfoUsuarioLogado(12));
    const TUsuarioLogado& u = *TInfoConexao::UsuarioLogado();
    EXPECT_EQ(u.UCIdUser, 12);
    EXPECT_EQ(u.NomeLogin, "joao");
    EXPECT_EQ(u.NomeCompleto, QString::fromUtf8("João Conceição"));
    EXPECT_EQ(u.CodigoKORVA, "K-7");
    EXPECT_EQ(u.UCProfile, 3);
    EXPECT_EQ(u.Email_Conta, "joao@empresa.example");
    EXPECT_EQ(u.Email_Senha, QString::fromUtf8("Senha çá 1")); // stored enciphered, read back plain
    EXPECT_TRUE(u.AdministradorSistema);
    EXPECT_FALSE(u.SupervisorUsuario);
    EXPECT_EQ(TEstilo::PadraoBotoes, 1);
    EXPECT_EQ(TEstilo::QtdeJanelas, 3); // CAMPO_INT 0 keeps the default
    EXPECT_EQ(TEstilo::AcaoPadraoFormulario, "Perguntar");
    EXPECT_EQ(u.AcaoNovoFormulario, "Abrir"); // the user's own choice wins

    // The sender got the user's account: the login is the address, the port a number.
    const TClienteSMTP* cliente = TEnviaEmail::ClienteSMTP();
    ASSERT_NE(cliente, nullptr);
    EXPECT_EQ(cliente->Host, "smtp.empresa.example");
    EXPECT_EQ(cliente->Port, 2525);
    EXPECT_EQ(cliente->Username, "joao@empresa.example");
    EXPECT_EQ(cliente->Password, QString::fromUtf8("Senha çá 1"));
    EXPECT_EQ(cliente->AuthType, TipoAutenticacao::SaslLogin);

    const QString log = TextoDoLogDoDia();
    for (const char* linha : {"INFO USUÁRIO: 1-3 - Obtendo privilégios do usuário.",
                              "INFO USUÁRIO: 2-3 - Verificando se usuário é supervisor.",
                              "INFO USUÁRIO: 3-3 - Usuário não é Supervisor. Verificando o Perfil.",
                              "CONFIG: 1-3 - Padrão dos botões (mono/color).",
                              "CONFIG: 2-3 - Padrão do sistema sobre janelas (Abrir/Perguntar).",
                              "CONFIG: 3-3 - Padrão do usuário sobre janelas (Abrir/Perguntar)."})
        EXPECT_TRUE(log.contains(QString::fromUtf8(linha))) << linha;
    EXPECT_FALSE(log.contains(QString::fromUtf8("Senha çá 1")));
}

TEST_F(UsuarioLogado, SoMenosUmEhAdministradorECoresExatas) {
    // Only "-1" makes an administrator. Only the exact colours "Colorido" (2) and "Azul" (0)
    // change PadraoBotoes, and any other case leaves it alone. The reset to 1 on each pass lets
    // that be seen.
    const struct {
        const char* privilegiado;
        bool administrador;
        const char* cor;
        int botoes; // PadraoBotoes afterwards, starting from 1
    } casos[] = {
        {"1", false, "Colorido", 2},
        {"S", false, "colorido", 1},
        {"-1", true, "Azul", 0},
        {"", false, "AZUL", 1},
    };
    int id = 100;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.privilegiado);
        InsereUsuario(++id, QString::fromLatin1(c.privilegiado));
        Configuracao(QStringLiteral("UCIDUSER=%1").arg(id), "APARENCIA", "COR_BOTOES", c.cor);
        TEstilo::PadraoBotoes = 1;
        ASSERT_TRUE(TInfoConexao::GetInfoUsuarioLogado(id));
        EXPECT_EQ(TInfoConexao::UsuarioLogado()->AdministradorSistema, c.administrador);
        EXPECT_EQ(TEstilo::PadraoBotoes, c.botoes);
    }
}

TEST_F(UsuarioLogado, SistemaPerguntaEJanelasDoParametro) {
    // A non-zero CAMPO_INT sets the number of windows. The system action "PERGUNTAR" in capitals
    // is accepted, while the user's unknown text "talvez" falls back to the system default.
    banco.Executa(
        "INSERT INTO PARAMETRO_SISTEMA (ID_PARAMETRO, CAMPO_INT, CAMPO_VAR) VALUES (4, 5, 'PERGUNTAR')");
    InsereUsuario(7, "N");
    Configuracao("UCIDUSER=7", QString::fromUtf8("FORMULÁRIO"), QString::fromUtf8("AÇÃO"), "talvez");
    ASSERT_TRUE(TInfoConexao::GetInfoUsuarioLogado(7));
    EXPECT_EQ(TEstilo::QtdeJanelas, 5);
    EXPECT_EQ(TInfoConexao::UsuarioLogado()->AcaoNovoFormulario, "Perguntar"); // unknown text: the default
}

TEST_F(UsuarioLogado, UsuarioInexistenteMantemOsCamposSemDireitos) {
    InsereUsuario(12, "-1");
    Permissao(12, ChaveValida(12));
    // Loading an id with no row still returns true. The earlier user's id and login stay, but both
    // rights flags are cleared.
    ASSERT_TRUE(TInfoConexao::GetInfoUsuarioLogado(12));
    ASSERT_TRUE(TInfoConexao::UsuarioLogado()->SupervisorUsuario);
    EXPECT_TRUE(TInfoConexao::GetInfoUsuarioLogado(13));
    const TUsuarioLogado& u = *TInfoConexao::UsuarioLogado();
    EXPECT_EQ(u.UCIdUser, 12);
    EXPECT_EQ(u.NomeLogin, "joao");
    EXPECT_FALSE(u.AdministradorSistema);
    EXPECT_FALSE(u.SupervisorUsuario);
}

TEST_F(UsuarioLogado, SupervisorPelaLinhaDoUsuarioOuDoPerfil) {
    // Id 20 has its own row, but the key in it was built for 21. That row alone gives false, and
    // profile 5 is not consulted. Id 22 has no row, so profile 5 decides. A permission row for
    // another module does not count.
    Permissao(20, ChaveValida(21)); // the key of another row
    Permissao(5, ChaveValida(5));   // profile 5 is a supervisor
    Permissao(30, ChaveValida(30));
    EXPECT_FALSE(TInfoConexao::VerificaSeEhSupervisorUsuario(20, 5)); // own row decides, profile not asked
    EXPECT_TRUE(TInfoConexao::VerificaSeEhSupervisorUsuario(22, 5));  // no own row: the profile's
    EXPECT_TRUE(TInfoConexao::VerificaSeEhSupervisorUsuario(30, 0));
    EXPECT_FALSE(TInfoConexao::VerificaSeEhSupervisorUsuario(22, 6)); // neither
    banco.Executa("UPDATE UC_PERMISSOESEX SET UCMODULO = 'OUTRO' WHERE UCIDUSER = 30");
    EXPECT_FALSE(TInfoConexao::VerificaSeEhSupervisorUsuario(30, 0)); // another module's right
    EXPECT_TRUE(TextoDoLogDoDia().contains(QString::fromUtf8("INFO USUÁRIO: 3-3 - Usuário é supervisor.")));
}

TEST_F(UsuarioLogado, FalhaMostraCaixaEDevolveFalso) {
    CapturaCaixas caixas;
    // Dropping UC_PERMISSOESEX makes the supervisor check fail. The method then returns false and
    // shows one error box naming the table. The administrator flag set before that step stays set.
    banco.Executa("DROP TABLE UC_PERMISSOESEX");
    InsereUsuario(12, "-1");
    EXPECT_FALSE(TInfoConexao::GetInfoUsuarioLogado(12));
    ASSERT_EQ(caixas.caixas.size(), 1u);
    EXPECT_EQ(caixas.caixas[0].titulo, "KORVA");
    EXPECT_EQ(caixas.caixas[0].icone, IconeCaixa::Erro);
    EXPECT_TRUE(caixas.caixas[0].texto.contains("UC_PERMISSOESEX")) << caixas.caixas[0].texto.toStdString();
    EXPECT_TRUE(TInfoConexao::UsuarioLogado()->AdministradorSistema); // what was set stays set
}

TEST_F(UsuarioLogado, ContaDoAdministradorEEnvioDeSenhas) {
    qputenv("QIR_MAIL_ADMIN_PASSWORD", "segredo-do-suporte");
    // With no admin row the defaults apply: port 587, SSL "S", user "suporte", the password taken
    // from QIR_MAIL_ADMIN_PASSWORD, and a non-empty SMTP host.
    TInfoConexao::GetParametros_EmailAdmin();
    EXPECT_EQ(TInfoConexao::EmailAdmin_Porta, "587");
    EXPECT_EQ(TInfoConexao::EmailAdmin_Aut_SSL, "S");
    EXPECT_EQ(TInfoConexao::EmailAdmin_Usuario, "suporte");
    EXPECT_EQ(TInfoConexao::EmailAdmin_Senha, "segredo-do-suporte"); // a setting, not a literal
    EXPECT_FALSE(TInfoConexao::EmailAdmin_SMTP.isEmpty());

    // Row 999999999 supplies the admin account, and every column of that row replaces its default,
    // the empty ones included. The deciphered password is used, and the environment password is
    // not logged.
    banco.Executa(
        QStringLiteral("INSERT INTO UC_USUARIOS (UCIDUSER, UCLOGIN, UCEMAIL, UCEMAIL_SMTP, UCEMAIL_SENHA) "
                       "VALUES (999999999, 'admin', 'adm@empresa.example', 'mail.empresa.example', '%1')")
            .arg(CifraSenhaEmail("adm-123", TInfoConexao::ChaveSenhaEmail)));
    TInfoConexao::GetParametros_EmailAdmin();
    EXPECT_EQ(TInfoConexao::EmailAdmin_Conta, "adm@empresa.example");
    EXPECT_EQ(TInfoConexao::EmailAdmin_SMTP, "mail.empresa.example");
    EXPECT_EQ(TInfoConexao::EmailAdmin_Senha, "adm-123");
    EXPECT_EQ(TInfoConexao::EmailAdmin_Porta, ""); // empty ones replace the defaults too
    EXPECT_EQ(TInfoConexao::EmailAdmin_Usuario, "");
    EXPECT_FALSE(TextoDoLogDoDia().contains("segredo-do-suporte"));

    // Only identifiers of the form EMAIL_SENHA_n count, and PARAMETRO names the event. The row
    // under OUTRA_COISA is ignored, so EnviaSenhaInclusao keeps its default "S" even though that
    // row says "N".
    Configuracao("#@CONFIG_SISTEMA", "EMAIL_SENHA_1", "ALTERACAO", "S");
    Configuracao("#@CONFIG_SISTEMA", "EMAIL_SENHA_2", "ESQUECEU", "N");
    Configuracao("#@CONFIG_SISTEMA", "EMAIL_SENHA_3", "OUTRO", "X");
    Configuracao("#@CONFIG_SISTEMA", "OUTRA_COISA", "INCLUSAO", "N");
    TInfoConexao::GetParametros_EnvioEmailSenha();
    EXPECT_EQ(TInfoConexao::EnviaSenhaInclusao, "S");
    EXPECT_EQ(TInfoConexao::EnviaSenhaAlteracao, "S");
    EXPECT_EQ(TInfoConexao::EnviaSenhaEsqueceu, "N");
    EXPECT_TRUE(TextoDoLogDoDia().contains(
        QString::fromUtf8("EMAIL Envio: 2-2 - Parâmetros de envio de email obtido com sucesso.")));
}

TEST_F(UsuarioLogado, CaminhosDoServidorGED) {
    TServidorGED::ServidorArquivoGED = "anterior";
    // With no GED row, DPI 300, scan "S" and "*.pdf" apply, and the server keeps its earlier
    // value. Parameter row 11 then supplies the extension for every case below.
    TServidorGED::CarregaDadosServidorGED(); // no row: defaults, the rest untouched
    EXPECT_EQ(TServidorGED::DPI, 300);
    EXPECT_EQ(TServidorGED::UsarInterfScan, "S");
    EXPECT_EQ(TServidorGED::ExtensaoGED, "*.pdf");
    EXPECT_EQ(TServidorGED::ServidorArquivoGED, "anterior");
    EXPECT_TRUE(
        TextoDoLogDoDia().contains(QString::fromUtf8("FrmPrincipal.FormShow Não tem Cofigurações de GED")));

    banco.Executa("INSERT INTO PARAMETRO_SISTEMA (ID_PARAMETRO, CAMPO_VAR) VALUES (11, 'GED_*.tif')");
    const struct {
        const char* servidor;
        const char* caminho;
        const char* dpi;
        const char* scan;
        const char* servidorEsperado;
        const char* caminhoEsperado;
        int dpiEsperado;
        const char* scanEsperado;
    } casos[] = {
        {"SRV01\\GED", "\\DOCS\\2016", "50", "s", "\\\\SRV01/GED/", "DOCS/2016", 100, "S"},
        {"C:\\GED", "DOCS\\2016", "600", "N", "C:/GED/", "DOCS/2016", 600, "N"},
        {"\\\\SRV02\\ARQ\\", "/xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx", "NULL", "X",
         "\\\\SRV02/ARQ/", "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx", 100, "S"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.servidor);
        banco.Executa("DELETE FROM GED_CONFIGURACAO");
        banco.Executa(QStringLiteral("INSERT INTO GED_CONFIGURACAO (ID_GED_CONFIGURACAO, SERVIDOR_ARQUIVO, "
                                     "CAMINHO_PADRAO, DPI, USAR_INTERF_SCAN) VALUES (1, %1, %2, %3, %4)")
                          .arg(QuotedStr(c.servidor), QuotedStr(c.caminho), c.dpi, QuotedStr(c.scan)));
        TServidorGED::CarregaDadosServidorGED();
        EXPECT_EQ(TServidorGED::ServidorArquivoGED, c.servidorEsperado);
        EXPECT_EQ(TServidorGED::CaminhoPadrao, c.caminhoEsperado);
        EXPECT_EQ(TServidorGED::DPI, c.dpiEsperado);
        EXPECT_EQ(TServidorGED::UsarInterfScan, c.scanEsperado);
        EXPECT_EQ(TServidorGED::ExtensaoGED, "GED_*.tif");
    }
}

TEST_F(UsuarioLogado, JustificarSenhaDaPrimeiraLinha) {
    // JustificarSenha is true only for an uppercase 'S' in ATEND_PARAMETRO.
    banco.Executa("UPDATE ATEND_PARAMETRO SET JUSTIFICAR_SENHA = 's'");
    TQIR::GetParametrosQIR();
    EXPECT_FALSE(TQIR::JustificarSenha);
    banco.Executa("UPDATE ATEND_PARAMETRO SET JUSTIFICAR_SENHA = 'S'");
    TQIR::GetParametrosQIR();
    EXPECT_TRUE(TQIR::JustificarSenha);
}

} // namespace
