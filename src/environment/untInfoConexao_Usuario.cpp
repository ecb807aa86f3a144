// The logged-in user and the parameters the family's programs share: rights, appearance, mail
// accounts, document storage, the queue's justification switch.
#include "data/Provedores.h"
#include "environment/VersaoECifra.h"
#include "platform/Configuracoes.h"
#include "platform/gui/CaixaMensagem.h"
#include "services/untEnviaEmail.h"
#include "services/untLib_Funcoes.h"
#include "untInfoConexao.h"

#include <memory>

namespace {

// Server class name handed to Consulta for UC_USUARIOS reads, so the facade picks that class's
// provider instead of the standard one.
const QString kServidorUsuarios = QStringLiteral("TDMServer");
constexpr int kIdAdministrador = 999999999;
constexpr int kDpiMinimo = 100;
constexpr qsizetype kMaximoCaminhoPadrao = 50;

// Every step below logs through here, so each message is written under the process-wide GeraLog
// setting.
void Log(const QString& texto) {
    GravaLog(texto, TInfoConexao::GeraLog);
}

// Reads a column of the row the dataset stands on as text. Column names are plain ASCII, so the
// Latin-1 conversion keeps them intact.
QString Texto(const TClientDataSet& dados, const char* coluna) {
    return dados.FieldByName(QString::fromLatin1(coluna)).AsString();
}

// Created once, on the first request, and never freed: it lives until the process ends, past the
// destruction of other units' statics.
TEnviaEmail& Remetente() {
    static TEnviaEmail* remetente = new TEnviaEmail;
    return *remetente;
}

// The CONFIGURACAO key for a user's personal settings, as a quoted SQL literal: user 42 gives
// 'UCIDUSER=42'.
QString MaquinaDoUsuario(int idUsuario) {
    return QuotedStr(QStringLiteral("UCIDUSER=") + QString::number(idUsuario));
}

// Copies one UC_USUARIOS row into the user record. The stored mail password is decrypted with
// TInfoConexao::ChaveSenhaEmail, so that key must already be set. Administrator rights come only
// from UCPRIVILEGED being exactly "-1"; any other text, empty included, leaves false.
void CarregaUsuario(TUsuarioLogado& u, int idUsuario, const TClientDataSet& d) {
    u.UCIdUser = idUsuario;
    u.NomeLogin = Texto(d, "UCLOGIN");
    u.NomeCompleto = Texto(d, "UCUSERNAME");
    u.CodigoKORVA = Texto(d, "UCIDKORVA");
    u.UCProfile = d.FieldByName(QStringLiteral("UCPROFILE")).AsInteger();
    u.Email_SMTP = Texto(d, "UCEMAIL_SMTP");
    u.Email_Porta = Texto(d, "UCEMAIL_PORTA");
    u.Email_Aut_SSL = Texto(d, "UCEMAIL_AUT_SSL");
    u.Email_Conta = Texto(d, "UCEMAIL");
    u.Email_Usuario = Texto(d, "UCEMAIL_USUARIO");
    u.Email_Senha = DecifraSenhaEmail(Texto(d, "UCEMAIL_SENHA"), TInfoConexao::ChaveSenhaEmail);
    u.AdministradorSistema = Texto(d, "UCPRIVILEGED") == QLatin1String("-1");
}

// Maps the user's COR_BOTOES setting to TEstilo::PadraoBotoes: Colorido gives 2, Verde 1, Azul 0.
// The match is case-sensitive, and a missing row or any other text leaves the current value
// untouched.
void CarregaCorBotoes(int idUsuario) {
    Log(QStringLiteral("CONFIG: 1-3 - Padrão dos botões (mono/color)."));
    const auto dados = TInfoConexao::Consulta(
        QStringLiteral(
            "SELECT MAQUINA, IDENTIFICADOR, PARAMETRO, CONTEUDO FROM CONFIGURACAO WHERE MAQUINA = ") +
        MaquinaDoUsuario(idUsuario) + QStringLiteral(" AND IDENTIFICADOR = ") +
        QuotedStr(QStringLiteral("APARENCIA")) + QStringLiteral(" AND PARAMETRO = ") +
        QuotedStr(QStringLiteral("COR_BOTOES")));
    if (dados->IsEmpty())
        return;
    const QString cor = Texto(*dados, "CONTEUDO");
    if (cor == QLatin1String("Colorido"))
        TEstilo::PadraoBotoes = 2;
    else if (cor == QLatin1String("Verde"))
        TEstilo::PadraoBotoes = 1;
    else if (cor == QLatin1String("Azul"))
        TEstilo::PadraoBotoes = 0;
}

// The system-wide window defaults, 3 windows and "Abrir", are set before the query, so they hold
// when the row is missing.
void CarregaPadraoJanelas() {
    TEstilo::QtdeJanelas = 3;
    TEstilo::AcaoPadraoFormulario = QStringLiteral("Abrir");
    Log(QStringLiteral("CONFIG: 2-3 - Padrão do sistema sobre janelas (Abrir/Perguntar)."));
    const auto dados = TInfoConexao::Consulta(
        QStringLiteral("SELECT CAMPO_INT, CAMPO_VAR FROM PARAMETRO_SISTEMA WHERE ID_PARAMETRO = 4"));
    if (dados->IsEmpty())
        return;
    const int janelas = dados->FieldByName(QStringLiteral("CAMPO_INT")).AsInteger();
    // Zero or a negative count keeps the default of 3.
    if (janelas > 0)
        TEstilo::QtdeJanelas = static_cast<qint16>(janelas);
    // Compared in upper case, so "perguntar" also counts; anything else keeps "Abrir".
    if (Texto(*dados, "CAMPO_VAR").toUpper() == QLatin1String("PERGUNTAR"))
        TEstilo::AcaoPadraoFormulario = QStringLiteral("Perguntar");
}

// The user's own choice for new forms. Only ABRIR or PERGUNTAR, in any case, replace the value; a
// missing row or other text keeps the system default copied in just before.
void CarregaAcaoDoUsuario(TUsuarioLogado& u) {
    Log(QStringLiteral("CONFIG: 3-3 - Padrão do usuário sobre janelas (Abrir/Perguntar)."));
    const auto dados = TInfoConexao::Consulta(
        QStringLiteral("SELECT CONTEUDO FROM CONFIGURACAO WHERE MAQUINA = ") + MaquinaDoUsuario(u.UCIdUser) +
        QStringLiteral(" AND IDENTIFICADOR = ") + QuotedStr(QStringLiteral("FORMULÁRIO")) +
        QStringLiteral(" AND PARAMETRO = ") + QuotedStr(QStringLiteral("AÇÃO")));
    if (dados->IsEmpty())
        return;
    const QString acao = Texto(*dados, "CONTEUDO").toUpper();
    if (acao == QLatin1String("PERGUNTAR"))
        u.AcaoNovoFormulario = QStringLiteral("Perguntar");
    else if (acao == QLatin1String("ABRIR"))
        u.AcaoNovoFormulario = QStringLiteral("Abrir");
}

// Order matters here. Rights are reset before the lookup, and the mail sender is set only from a
// found row. The system window default is copied into the user before his own preference may
// overwrite it.
void CarregaUsuarioLogado(int p_IdUCUser) {
    TUsuarioLogado* u = TInfoConexao::UsuarioLogado();
    // Thrown here and turned into a message box by GetInfoUsuarioLogado.
    if (u == nullptr)
        throw Exception(QStringLiteral("Informações de conexão não iniciadas."));
    Log(QStringLiteral("INFO USUÁRIO: 1-3 - Obtendo privilégios do usuário."));
    const auto dados = TInfoConexao::Consulta(
        QStringLiteral(
            "SELECT UCLOGIN, UCUSERNAME, UCIDKORVA, UCPROFILE, UCEMAIL_SMTP, UCEMAIL_PORTA, "
            "UCEMAIL_AUT_SSL, UCEMAIL, UCEMAIL_USUARIO, UCEMAIL_SENHA, UCPRIVILEGED FROM UC_USUARIOS "
            "WHERE UCIDUSER = ") +
            QString::number(p_IdUCUser),
        kServidorUsuarios);
    // Reset first, so a user with no row, or one the supervisor check rejects, ends with no
    // elevated rights.
    u->AdministradorSistema = false;
    u->SupervisorUsuario = false;
    TEnviaEmail& remetente = Remetente();
    if (!dados->IsEmpty()) {
        CarregaUsuario(*u, p_IdUCUser, *dados);
        // The shared sender takes this user's account, so later EnviarEmail calls go out through
        // it.
        remetente.DefineContaEmail(u->Email_SMTP, u->Email_Conta, u->Email_Usuario, u->Email_Senha,
                                   u->NomeLogin, u->Email_Porta, u->Email_Aut_SSL);
        Log(QStringLiteral("INFO USUÁRIO: 2-3 - Verificando se usuário é supervisor."));
        u->SupervisorUsuario = TInfoConexao::VerificaSeEhSupervisorUsuario(p_IdUCUser, u->UCProfile);
    }
    CarregaCorBotoes(u->UCIdUser);
    CarregaPadraoJanelas();
    u->AcaoNovoFormulario = TEstilo::AcaoPadraoFormulario;
    CarregaAcaoDoUsuario(*u);
}

// The permission row's key must match its own columns; a row edited by hand grants nothing.
bool PermissaoValida(const TClientDataSet& d) {
    // Example: a row for user 7 must carry the key ChavePermissao gives for
    // "7frmUC_UsuariosBtnPermissoes".
    return Texto(d, "UCKEY") ==
           ChavePermissao(Texto(d, "UCIDUSER") + Texto(d, "UCFORMULARIO") + Texto(d, "UCCOMPONENTE"));
}

// Looks for the right to the permissions button of the user form in the current module. The id may
// be a user's or a profile's, since both are stored under UCIDUSER.
std::unique_ptr<TClientDataSet> PermissaoSupervisor(int id) {
    return TInfoConexao::Consulta(
        QStringLiteral(
            "SELECT UCIDUSER, UCFORMULARIO, UCCOMPONENTE, UCKEY FROM UC_PERMISSOESEX WHERE UCIDUSER = ") +
        QString::number(id) + QStringLiteral(" AND UCMODULO = ") + QuotedStr(TAplicacao::CodigoModulo) +
        QStringLiteral(" AND UCFORMULARIO = 'frmUC_Usuarios' AND UCCOMPONENTE = 'BtnPermissoes' "));
}

// "\\" goes, "\" becomes "/"; a server name becomes a network path, a drive path stays.
QString NormalizaServidorArquivo(QString caminho) {
    caminho.remove(QStringLiteral("\\\\"));
    caminho.replace(u'\\', u'/');
    if (caminho.size() < 2 || caminho[1] != u':')
        caminho.prepend(QStringLiteral("\\\\"));
    if (!caminho.endsWith(u'/'))
        caminho += u'/';
    return caminho;
}

// Backslashes become slashes. Only a path that starts with '/' loses that slash and is cut to its
// next 50 characters, so \GED\docs gives GED/docs; a path without a leading slash keeps its
// length.
QString NormalizaCaminhoPadrao(QString caminho) {
    caminho.replace(u'\\', u'/');
    if (caminho.startsWith(u'/'))
        caminho = caminho.mid(1, kMaximoCaminhoPadrao);
    return caminho;
}

} // namespace

// Any Exception or std::exception from the load ends in an error box and false; other exception
// types pass on to the caller.
bool TInfoConexao::GetInfoUsuarioLogado(int p_IdUCUser) {
    try {
        CarregaUsuarioLogado(p_IdUCUser);
        return true;
    } catch (const Exception& e) {
        MostraCaixaMensagem(e.Message(), QStringLiteral("KORVA"), IconeCaixa::Erro);
    } catch (const std::exception& e) {
        MostraCaixaMensagem(QString::fromLocal8Bit(e.what()), QStringLiteral("KORVA"), IconeCaixa::Erro);
    }
    return false;
}

// The user's own row decides when it exists, even if its key is invalid; the profile's row is
// checked only when the user has none.
bool TInfoConexao::VerificaSeEhSupervisorUsuario(int p_IdUCUser, int p_UCProfile) {
    const auto doUsuario = PermissaoSupervisor(p_IdUCUser);
    if (!doUsuario->IsEmpty()) {
        Log(QStringLiteral("INFO USUÁRIO: 3-3 - Usuário é supervisor."));
        return PermissaoValida(*doUsuario);
    }
    Log(QStringLiteral("INFO USUÁRIO: 3-3 - Usuário não é Supervisor. Verificando o Perfil."));
    const auto doPerfil = PermissaoSupervisor(p_UCProfile);
    return !doPerfil->IsEmpty() && PermissaoValida(*doPerfil);
}

// Defaults from Configuracao and fixed values come first. A row for the administrator id replaces
// all six fields, even with empty column values.
void TInfoConexao::GetParametros_EmailAdmin() {
    Log(QStringLiteral("EMAIL Admin: 1-2 - Obtendo parâmetros de email Administrador Sistema."));
    EmailAdmin_SMTP = Configuracao::EmailAdminSMTP();
    EmailAdmin_Porta = QStringLiteral("587");
    EmailAdmin_Aut_SSL = QStringLiteral("S");
    EmailAdmin_Conta = Configuracao::EmailAdminConta();
    EmailAdmin_Usuario = QStringLiteral("suporte");
    EmailAdmin_Senha = Configuracao::SenhaEmailAdmin();
    const auto dados =
        Consulta(QStringLiteral("SELECT UCEMAIL, UCEMAIL_SMTP, UCEMAIL_PORTA, UCEMAIL_AUT_SSL, "
                                "UCEMAIL_USUARIO, UCEMAIL_SENHA FROM UC_USUARIOS WHERE UCIDUSER = ") +
                     QString::number(kIdAdministrador),
                 kServidorUsuarios);
    if (!dados->IsEmpty()) {
        EmailAdmin_Conta = Texto(*dados, "UCEMAIL");
        EmailAdmin_SMTP = Texto(*dados, "UCEMAIL_SMTP");
        EmailAdmin_Porta = Texto(*dados, "UCEMAIL_PORTA");
        EmailAdmin_Aut_SSL = Texto(*dados, "UCEMAIL_AUT_SSL");
        EmailAdmin_Usuario = Texto(*dados, "UCEMAIL_USUARIO");
        EmailAdmin_Senha = DecifraSenhaEmail(Texto(*dados, "UCEMAIL_SENHA"), ChaveSenhaEmail);
    }
    Log(QStringLiteral("EMAIL Admin: 2-2 - Parâmetros de email Administrador Sistema obtido com sucesso."));
}

// Defaults are S, N and S for new, changed and forgotten passwords. Each matching row overrides
// one of them, unknown PARAMETRO values are ignored, and among duplicates the last row read wins.
void TInfoConexao::GetParametros_EnvioEmailSenha() {
    Log(QStringLiteral("EMAIL Envio: 1-2 - Obtendo parâmetros de envio de email."));
    EnviaSenhaInclusao = QStringLiteral("S");
    EnviaSenhaAlteracao = QStringLiteral("N");
    EnviaSenhaEsqueceu = QStringLiteral("S");
    const auto dados =
        Consulta(QStringLiteral("SELECT PARAMETRO, CONTEUDO FROM CONFIGURACAO WHERE MAQUINA = ") +
                 QuotedStr(QStringLiteral("#@CONFIG_SISTEMA")) +
                 QStringLiteral(" AND IDENTIFICADOR LIKE 'EMAIL_SENHA_%' "));
    for (dados->First(); !dados->Eof(); dados->Next()) {
        const QString parametro = Texto(*dados, "PARAMETRO");
        const QString conteudo = Texto(*dados, "CONTEUDO");
        if (parametro == QLatin1String("INCLUSAO"))
            EnviaSenhaInclusao = conteudo;
        else if (parametro == QLatin1String("ALTERACAO"))
            EnviaSenhaAlteracao = conteudo;
        else if (parametro == QLatin1String("ESQUECEU"))
            EnviaSenhaEsqueceu = conteudo;
    }
    Log(QStringLiteral("EMAIL Envio: 2-2 - Parâmetros de envio de email obtido com sucesso."));
}

// Uses the account set by the last GetInfoUsuarioLogado that found the user's row; before that,
// the sender is a freshly constructed TEnviaEmail with no account set here.
bool TInfoConexao::EnviarEmail() {
    return Remetente().EnviarEmail();
}

// Without a row the extension keeps what it had, such as the "*.pdf" default set by
// CarregaDadosServidorGED.
void TInfoConexao::GetExtensaoGED() {
    const auto dados = Consulta(
        QStringLiteral("SELECT ID_PARAMETRO, CAMPO_VAR FROM PARAMETRO_SISTEMA WHERE ID_PARAMETRO = 11"));
    if (!dados->IsEmpty())
        TServidorGED::ExtensaoGED = Texto(*dados, "CAMPO_VAR");
}

// Defaults are set first. When GED_CONFIGURACAO is empty they are all that changes, and
// GetExtensaoGED is not called. Only the first row is read.
void TServidorGED::CarregaDadosServidorGED() {
    DPI = 300;
    UsarInterfScan = QStringLiteral("S");
    ExtensaoGED = QStringLiteral("*.pdf");
    const auto dados = TInfoConexao::Consulta(QStringLiteral(
        "SELECT SERVIDOR_ARQUIVO, CAMINHO_PADRAO, DPI, USAR_INTERF_SCAN FROM GED_CONFIGURACAO "));
    Log(QStringLiteral("FrmPrincipal.FormShow Carregar Configurações GED"));
    if (dados->IsEmpty()) {
        Log(QStringLiteral("FrmPrincipal.FormShow Não tem Cofigurações de GED"));
        return;
    }
    Log(QStringLiteral("FrmPrincipal.FormShow Configurando GED"));
    ServidorArquivoGED = Texto(*dados, "SERVIDOR_ARQUIVO");
    CaminhoPadrao = Texto(*dados, "CAMINHO_PADRAO");
    DPI = dados->FieldByName(QStringLiteral("DPI")).AsInteger();
    UsarInterfScan = Texto(*dados, "USAR_INTERF_SCAN");
    ServidorArquivoGED = Trim(NormalizaServidorArquivo(ServidorArquivoGED));
    CaminhoPadrao = Trim(NormalizaCaminhoPadrao(CaminhoPadrao));
    // Example: a stored DPI of 0 or 72 becomes 100, while 300 stays.
    if (DPI < kDpiMinimo)
        DPI = kDpiMinimo;
    // Any value but an exact S or N, empty included, falls back to S.
    if (UsarInterfScan != QLatin1String("S") && UsarInterfScan != QLatin1String("N"))
        UsarInterfScan = QStringLiteral("S");
    TInfoConexao::GetExtensaoGED();
}

// The switch is false unless the parameter row with the lowest ID_ATEND_PARAM holds exactly S.
void TQIR::GetParametrosQIR() {
    JustificarSenha = false;
    const auto dados = TInfoConexao::Consulta(QStringLiteral(
        "SELECT FIRST 1 ID_ATEND_PARAM, JUSTIFICAR_SENHA FROM ATEND_PARAMETRO ORDER BY ID_ATEND_PARAM"));
    if (!dados->IsEmpty())
        JustificarSenha = Texto(*dados, "JUSTIFICAR_SENHA") == QLatin1String("S");
}
