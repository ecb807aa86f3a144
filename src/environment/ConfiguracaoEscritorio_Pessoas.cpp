// The office's terminals and users: who serves, and where.
#include "ConfiguracaoEscritorio.h"
#include "data/firebird/Anexo.h"
#include "data/firebird/Transacao.h"
#include "environment/AcessoUsuario.h"
#include "environment/CamposConfiguracao.h"

#include <QRegularExpression>
#include <algorithm>

namespace {

// The field that carries a terminal's service keys as comma-separated text; the keys are kept in
// the link table ATEND_TERM_TIPO, not in a column of the terminal.
const QString kTipos = QStringLiteral("tipos");
// Users with this key or a higher one are left out of the user list and are treated as missing by
// the lookup by key.
constexpr int kIdAdministradorEmail = 999999999; // the mail administrator's row, not a person

// Example: {2, 5, 9} gives "2,5,9"; an empty list gives an empty text.
QString TextoTipos(const QList<int>& tipos) {
    QStringList textos;
    for (const int t : tipos)
        textos << QString::number(t);
    return textos.join(u',');
}

// Ordered by key, so the result is sorted and can be compared directly with TiposDoTextoConfig's
// sorted output.
QList<int> TiposGravados(TTransacao& t, int chave) {
    TDataSet d = t.Consulta(
        QStringLiteral(
            "SELECT ID_ATEND_TIPO FROM ATEND_TERM_TIPO WHERE ID_ATEND_TERM = ? ORDER BY ID_ATEND_TIPO"),
        {chave});
    QList<int> tipos;
    for (d.First(); !d.Eof(); d.Next())
        tipos << d.Fields(0).AsInteger();
    return tipos;
}

} // namespace

// Example: " 5, 2,,5" gives the parts " 5", " 2" and "5". The empty part is skipped and the
// repeated 5 is dropped, so the result is sorted as {2, 5}. An empty text gives no types. Each
// part costs one query, and a part that is not a number or names no service refuses the field
// "tipos".
QList<int> TiposDoTextoConfig(TTransacao& t, const QString& texto) {
    QList<int> tipos;
    for (const QString& parte : texto.split(u',', Qt::SkipEmptyParts)) {
        bool numero = false;
        const int tipo = parte.trimmed().toInt(&numero);
        if (!numero ||
            t.Consulta(QStringLiteral("SELECT 1 FROM ATEND_TIPO WHERE ID_ATEND_TIPO = ?"), {tipo}).IsEmpty())
            throw EValorRecusado(kTipos,
                                 QStringLiteral("Serviços: não há serviço com a chave '%1'.").arg(parte));
        if (!tipos.contains(tipo))
            tipos << tipo;
    }
    std::sort(tipos.begin(), tipos.end());
    return tipos;
}

// The check runs only when the values set mac_address. CriaGuiche passes 0 as the key, and since
// keys are positive no row is excluded.
void ConfereGuicheConfig(TTransacao& t, int chave, const TValores& valores) {
    const auto mac = valores.constFind(QStringLiteral("mac_address"));
    if (mac == valores.cend())
        return;
    // A terminal finds its row by this identity: two rows would split its settings.
    const TDataSet outro = t.Consulta(
        QStringLiteral("SELECT FIRST 1 ID_ATEND_TERM FROM ATEND_TERMINAL WHERE MAC_ADDRESS = ? AND "
                       "ID_ATEND_TERM <> ?"),
        {*mac, chave});
    if (!outro.IsEmpty())
        throw EValorRecusado(QStringLiteral("mac_address"),
                             QStringLiteral("A identidade %1 já é do guichê %2.")
                                 .arg(mac->toString(), outro.Fields(0).AsString()));
}

// An unchanged list writes nothing and records no history; this relies on both lists being sorted.
// Any change replaces every link of the terminal and records a single history entry, with the old
// and new lists as text.
void GravaTiposGuicheConfig(TTransacao& t, int chave, const QList<int>& tipos, const QString& usuario) {
    const QList<int> antigos = TiposGravados(t, chave);
    if (antigos == tipos)
        return;
    t.Executa(QStringLiteral("DELETE FROM ATEND_TERM_TIPO WHERE ID_ATEND_TERM = ?"), {chave});
    for (const int tipo : tipos)
        t.Executa(QStringLiteral("INSERT INTO ATEND_TERM_TIPO (ID_ATEND_TERM, ID_ATEND_TIPO) VALUES (?, ?)"),
                  {chave, tipo});
    RegistraHistorico(t, usuario, QStringLiteral("ATEND_TERM_TIPO"), QString::number(chave),
                      QStringLiteral("ID_ATEND_TIPO"), TextoTipos(antigos), TextoTipos(tipos));
}

// Adds each terminal's linked service keys to its fields as "tipos", read in the same read-only
// transaction.
QList<TRegistroConfig> TConfiguracaoEscritorio::ListaGuiches() {
    TTransacao t(m_anexo, TAcessoTransacao::SomenteLeitura);
    QList<TRegistroConfig> guiches = LeLinhasConfig(t, TabelaGuiche());
    for (TRegistroConfig& g : guiches)
        g.campos.insert(kTipos, TextoTipos(TiposGravados(t, g.chave)));
    return guiches;
}

// A missing "tipos" takes out an empty text, so the terminal gets no types. The types and the
// identity are checked before a key is taken and the row is inserted. The links are written after
// the insert, then everything is committed together.
int TConfiguracaoEscritorio::CriaGuiche(const TCampos& campos) {
    TCampos daTabela = campos;
    const QString tipos = daTabela.take(kTipos);
    const TValores valores = CompletaNovaLinha(TabelaGuiche(), ConverteCampos(TabelaGuiche(), daTabela));
    TTransacao t(m_anexo);
    const QList<int> chavesTipos = TiposDoTextoConfig(t, tipos);
    ConfereGuicheConfig(t, 0, valores);
    const int chave = ProximaChave(t, QStringLiteral("GEN_ID_ATEND_TERM"));
    InsereLinhaConfig(t, TabelaGuiche(), chave, valores, m_usuario);
    GravaTiposGuicheConfig(t, chave, chavesTipos, m_usuario);
    t.Commit();
    return chave;
}

// Types are rewritten only when "tipos" is present; when it is absent the links are left alone. A
// key with no row is refused before anything is written.
void TConfiguracaoEscritorio::AlteraGuiche(int chave, const TCampos& campos) {
    TCampos daTabela = campos;
    const std::optional<QString> tipos =
        daTabela.contains(kTipos) ? std::optional(daTabela.take(kTipos)) : std::nullopt;
    const TValores valores = ConverteCampos(TabelaGuiche(), daTabela);
    TTransacao t(m_anexo);
    const std::optional<TCampos> antigos = LeLinhaConfig(t, TabelaGuiche(), chave);
    if (!antigos)
        throw EValorRecusado(QStringLiteral("chave"),
                             QStringLiteral("Não há guichê com a chave %1.").arg(chave));
    ConfereGuicheConfig(t, chave, valores);
    if (tipos)
        GravaTiposGuicheConfig(t, chave, TiposDoTextoConfig(t, *tipos), m_usuario);
    AtualizaLinhaConfig(t, TabelaGuiche(), chave, *antigos, valores, m_usuario);
    t.Commit();
}

// ---- Users ----------------------------------------------------------------------------------------------

QString TextoPapel(TPapelUsuario papel) {
    // Atendente, and any value outside the three cases, gives "atendente"; these are the role
    // texts the history records.
    switch (papel) {
    case TPapelUsuario::Administrador:
        return QStringLiteral("administrador");
    case TPapelUsuario::Supervisor:
        return QStringLiteral("supervisor");
    case TPapelUsuario::Atendente:
        break;
    }
    return QStringLiteral("atendente");
}

namespace {

// Table name used in the user history entries.
const QString kTabelaUsuarios = QStringLiteral("UC_USUARIOS");

// Trims first, so a name of only spaces is refused as empty, and the length limit applies to the
// trimmed text.
QString NomeValidado(const QString& nome) {
    const QString valor = nome.trimmed();
    if (valor.isEmpty() || valor.size() > kTamanhoNomeUsuario)
        throw EValorRecusado(QStringLiteral("nome"),
                             QStringLiteral("Nome: de 1 a %1 caracteres.").arg(kTamanhoNomeUsuario));
    return valor;
}

// The administrator flag wins. Otherwise the permission to supervise "QIR" makes a supervisor, and
// anyone else is an attendant.
TUsuarioConfig UsuarioConfig(TAnexo& anexo, const TUsuarioAcesso& acesso) {
    TUsuarioConfig u;
    u.chave = acesso.id;
    u.login = acesso.login;
    u.nome = acesso.nome;
    u.papel = acesso.administrador                                      ? TPapelUsuario::Administrador
              : PodeSupervisionar(anexo, acesso, QStringLiteral("QIR")) ? TPapelUsuario::Supervisor
                                                                        : TPapelUsuario::Atendente;
    u.ativo = !acesso.inativo;
    u.temSenha = acesso.temSenha;
    return u;
}

// A missing user and the mail administrator's row both give nullopt, so the edit methods refuse
// them as nonexistent.
std::optional<TUsuarioConfig> UsuarioDaChave(TAnexo& anexo, int chave) {
    const std::optional<TUsuarioAcesso> acesso = LeUsuarioPorChave(anexo, chave);
    if (!acesso || acesso->id >= kIdAdministradorEmail)
        return std::nullopt;
    return UsuarioConfig(anexo, *acesso);
}

// UCPRIVILEGED is '-1' only for an administrator and '0' for the other roles. The supervisor
// permission is granted only to a supervisor and withdrawn for the other two roles.
void GravaPapel(TTransacao& t, int chave, TPapelUsuario papel) {
    t.Executa(QStringLiteral("UPDATE UC_USUARIOS SET UCPRIVILEGED = ? WHERE UCIDUSER = ?"),
              {papel == TPapelUsuario::Administrador ? QStringLiteral("-1") : QStringLiteral("0"), chave});
    DefinePermissaoSupervisor(t, chave, papel == TPapelUsuario::Supervisor);
}

} // namespace

// Same derivation of roles as the lookup by key; the mail administrator's row and any higher key
// are skipped.
QList<TUsuarioConfig> TConfiguracaoEscritorio::ListaUsuarios() {
    QList<TUsuarioConfig> usuarios;
    for (const TUsuarioAcesso& acesso : LeUsuarios(m_anexo, std::nullopt))
        if (acesso.id < kIdAdministradorEmail)
            usuarios << UsuarioConfig(m_anexo, acesso);
    return usuarios;
}

// The login must be 1 to kTamanhoLoginUsuario characters, all ASCII letters, digits or . _ @ -.
// The new user starts active, with profile 0 and not privileged; GravaPapel then sets the role.
// Three history entries record the login, the name and the role, each with an empty old value.
int TConfiguracaoEscritorio::CriaUsuario(const QString& login, const QString& nome, TPapelUsuario papel) {
    static const QRegularExpression formato(QStringLiteral("^[A-Za-z0-9._@-]+$"));
    if (login.isEmpty() || login.size() > kTamanhoLoginUsuario || !formato.match(login).hasMatch())
        throw EValorRecusado(
            QStringLiteral("login"),
            QStringLiteral("Login: de 1 a %1 letras sem acento, algarismos ou . _ @ -, sem espaços.")
                .arg(kTamanhoLoginUsuario));
    const QString nomeValido = NomeValidado(nome);
    // Checked through the attachment, before the transaction that inserts the user is opened.
    if (LeUsuarioPorLogin(m_anexo, login))
        throw EValorRecusado(QStringLiteral("login"),
                             QStringLiteral("Já há um usuário com o login %1.").arg(login));
    TTransacao t(m_anexo);
    const int chave = NovaChaveUsuario(t);
    t.Executa(
        QStringLiteral("INSERT INTO UC_USUARIOS (UCIDUSER, UCUSERNAME, UCLOGIN, UCPROFILE, UCPRIVILEGED, "
                       "UCTYPEREC, UCINATIVE) VALUES (?, ?, ?, 0, '0', 'U', 0)"),
        {chave, nomeValido, login});
    GravaPapel(t, chave, papel);
    const QString texto = QString::number(chave);
    RegistraHistorico(t, m_usuario, kTabelaUsuarios, texto, QStringLiteral("UCLOGIN"), QString(), login);
    RegistraHistorico(t, m_usuario, kTabelaUsuarios, texto, QStringLiteral("UCUSERNAME"), QString(),
                      nomeValido);
    RegistraHistorico(t, m_usuario, kTabelaUsuarios, texto, QStringLiteral("PAPEL"), QString(),
                      TextoPapel(papel));
    t.Commit();
    return chave;
}

// Only attributes that differ are written and recorded. The name is compared after trimming, so a
// change in surrounding spaces alone writes nothing.
void TConfiguracaoEscritorio::AlteraUsuario(int chave, const QString& nome, TPapelUsuario papel, bool ativo) {
    const QString nomeValido = NomeValidado(nome);
    const std::optional<TUsuarioConfig> antigo = UsuarioDaChave(m_anexo, chave);
    if (!antigo)
        throw EValorRecusado(QStringLiteral("chave"),
                             QStringLiteral("Não há usuário com a chave %1.").arg(chave));
    TTransacao t(m_anexo);
    const QString texto = QString::number(chave);
    if (antigo->nome != nomeValido) {
        t.Executa(QStringLiteral("UPDATE UC_USUARIOS SET UCUSERNAME = ? WHERE UCIDUSER = ?"),
                  {nomeValido, chave});
        RegistraHistorico(t, m_usuario, kTabelaUsuarios, texto, QStringLiteral("UCUSERNAME"), antigo->nome,
                          nomeValido);
    }
    if (antigo->papel != papel) {
        GravaPapel(t, chave, papel);
        RegistraHistorico(t, m_usuario, kTabelaUsuarios, texto, QStringLiteral("PAPEL"),
                          TextoPapel(antigo->papel), TextoPapel(papel));
    }
    if (antigo->ativo != ativo) {
        // Active is stored as 0 and inactive as 1.
        t.Executa(QStringLiteral("UPDATE UC_USUARIOS SET UCINATIVE = ? WHERE UCIDUSER = ?"),
                  {ativo ? 0 : 1, chave});
        RegistraHistorico(t, m_usuario, kTabelaUsuarios, texto, QStringLiteral("UCINATIVE"),
                          antigo->ativo ? QStringLiteral("0") : QStringLiteral("1"),
                          ativo ? QStringLiteral("0") : QStringLiteral("1"));
    }
    t.Commit();
}

// The minimum counts bytes of `senha`. The mail administrator's row is refused as if it did not
// exist, and only the hash of the password is stored.
void TConfiguracaoEscritorio::DefineSenha(int chave, const QByteArray& senha) {
    if (senha.size() < kTamanhoMinimoSenha)
        throw EValorRecusado(QStringLiteral("senha"),
                             QStringLiteral("Senha: ao menos %1 caracteres.").arg(kTamanhoMinimoSenha));
    const std::optional<TUsuarioConfig> usuario = UsuarioDaChave(m_anexo, chave);
    if (!usuario)
        throw EValorRecusado(QStringLiteral("chave"),
                             QStringLiteral("Não há usuário com a chave %1.").arg(chave));
    TTransacao t(m_anexo);
    t.Executa(QStringLiteral("UPDATE UC_USUARIOS SET UCSENHA_HASH = ? WHERE UCIDUSER = ?"),
              {GeraHashSenha(senha), chave});
    // The history says that it changed, never what it is.
    RegistraHistorico(t, m_usuario, kTabelaUsuarios, QString::number(chave), QStringLiteral("UCSENHA_HASH"),
                      usuario->temSenha ? QStringLiteral("(definida)") : QString(),
                      QStringLiteral("(nova senha)"));
    t.Commit();
}
