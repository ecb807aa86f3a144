/*
 * Hashes and checks passwords with libsodium and reads, authenticates and writes the office's
 * users. Reads go through SP_USUARIO_LOGIN and SP_USUARIO_DADOS, and UsuarioDaLinha decodes their
 * shared first six columns. AutenticaUsuario checks a dummy hash whenever no real one can be
 * checked, so failures cost about the same time. GravaUsuario writes the user and, on request, the
 * supervisor's permission row in one transaction. The permission's UCKEY comes from ChavePermissao
 * over the same concatenation that PermissaoSupervisor checks.
 */
#include "AcessoUsuario.h"

#include "data/firebird/Anexo.h"
#include "data/firebird/Transacao.h"
#include "environment/VersaoECifra.h"
#include "platform/Excecoes.h"

#include <sodium.h>

namespace {

// NovaChaveUsuario only counts keys below this one, so new people get keys under it.
constexpr int kIdAdministradorEmail = 999999999; // the mail administrator's row, not a person

void IniciaSodium() {
    // sodium_init returns 0 on the first call and 1 on later ones, so calling it before every hash
    // is harmless; only a negative result is an error.
    if (sodium_init() < 0)
        throw Exception(QStringLiteral("Não foi possível iniciar a biblioteca de criptografia (libsodium)."));
}

// A hash of a password nobody has, checked when the login is unknown.
const QString& HashFicticio() {
    // Computed once, on first use, with the same costs as real hashes, so verifying against it
    // takes about as long as a real check.
    static const QString hash = GeraHashSenha(QByteArrayLiteral("senha ficticia de comparacao"));
    return hash;
}

// The columns both procedures return first, in the same order.
TUsuarioAcesso UsuarioDaLinha(const TDataSet& d) {
    TUsuarioAcesso u;
    u.id = d.Fields(0).AsInteger();
    u.login = d.Fields(1).AsString();
    u.nome = d.Fields(2).AsString();
    u.perfil = d.Fields(3).AsInteger();
    // UCPRIVILEGED is compared as text; any value other than "-1" counts as not privileged.
    u.administrador = d.Fields(4).AsString() == QLatin1String("-1");
    u.inativo = d.Fields(5).AsInteger() != 0;
    return u;
}

// None when there is no permission row for `id`; otherwise whether the row is valid.
std::optional<bool> PermissaoSupervisor(TAnexo& anexo, int id, const QString& modulo) {
    TDataSet d = anexo.Consulta(
        QStringLiteral(
            "SELECT UCIDUSER, UCFORMULARIO, UCCOMPONENTE, UCKEY FROM UC_PERMISSOESEX WHERE UCIDUSER = ? "
            "AND UCMODULO = ? AND UCFORMULARIO = 'frmUC_Usuarios' AND UCCOMPONENTE = 'BtnPermissoes'"),
        {id, modulo});
    if (d.IsEmpty())
        return std::nullopt;
    // A row whose key does not match returns false, not none, so an invalid own row does not fall
    // back to the profile's row.
    return d.Fields(3).AsString() ==
           ChavePermissao(d.Fields(0).AsString() + d.Fields(1).AsString() + d.Fields(2).AsString());
}

} // namespace

bool PodeSupervisionar(TAnexo& anexo, const TUsuarioAcesso& usuario, const QString& modulo) {
    if (usuario.administrador)
        return true;
    // The user's own row decides when there is one; the profile's otherwise.
    if (const std::optional<bool> proprio = PermissaoSupervisor(anexo, usuario.id, modulo))
        return *proprio;
    // The profile number is looked up in the same UCIDUSER column as user keys; with no row at all
    // the answer is false.
    return PermissaoSupervisor(anexo, usuario.perfil, modulo).value_or(false);
}

QString GeraHashSenha(const QByteArray& senha) {
    IniciaSodium();
    // crypto_pwhash_str writes a NUL-terminated string of at most crypto_pwhash_STRBYTES bytes,
    // salt and costs included.
    char texto[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(texto, senha.constData(), static_cast<unsigned long long>(senha.size()),
                          crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        throw Exception(QStringLiteral("Memória insuficiente para calcular o hash da senha."));
    return QString::fromLatin1(texto);
}

bool ConfereHashSenha(const QString& hash, const QByteArray& senha) {
    IniciaSodium();
    const QByteArray texto = hash.toLatin1();
    // The verify call needs a NUL-terminated string shorter than crypto_pwhash_STRBYTES, so an
    // empty or longer hash is refused before reaching it.
    if (texto.isEmpty() || texto.size() >= crypto_pwhash_STRBYTES)
        return false;
    return crypto_pwhash_str_verify(texto.constData(), senha.constData(),
                                    static_cast<unsigned long long>(senha.size())) == 0;
}

std::optional<TUsuarioAcesso> LeUsuarioPorLogin(TAnexo& anexo, const QString& login) {
    const TDataSet d = anexo.Consulta(
        QStringLiteral("SELECT UCIDUSER, UCLOGIN, UCUSERNAME, UCPROFILE, UCPRIVILEGED, UCINATIVE, UCSENHA_HASH "
                       "FROM SP_USUARIO_LOGIN(?)"),
        {login});
    if (d.IsEmpty())
        return std::nullopt;
    TUsuarioAcesso u = UsuarioDaLinha(d);
    u.hash = d.Fields(6).AsString();
    u.temSenha = !u.hash.isEmpty();
    return u;
}

QList<TUsuarioAcesso> LeUsuarios(TAnexo& anexo, std::optional<int> chave) {
    TDataSet d = anexo.Consulta(
        QStringLiteral("SELECT UCIDUSER, UCLOGIN, UCUSERNAME, UCPROFILE, UCPRIVILEGED, UCINATIVE, TEM_SENHA "
                       "FROM SP_USUARIO_DADOS(?)"),
        {chave ? QVariant(*chave) : QVariant()});
    QList<TUsuarioAcesso> usuarios;
    for (d.First(); !d.Eof(); d.Next()) {
        TUsuarioAcesso u = UsuarioDaLinha(d);
        // Here TEM_SENHA is a flag column, since this procedure never returns the hash.
        u.temSenha = d.Fields(6).AsInteger() != 0;
        usuarios << u;
    }
    return usuarios;
}

std::optional<TUsuarioAcesso> LeUsuarioPorChave(TAnexo& anexo, int chave) {
    const QList<TUsuarioAcesso> usuarios = LeUsuarios(anexo, chave);
    if (usuarios.isEmpty())
        return std::nullopt;
    return usuarios.first();
}

std::optional<TUsuarioAcesso> AutenticaUsuario(TAnexo& anexo, const QString& login, const QByteArray& senha) {
    // An empty or overlong login still pays for one hash check, like an unknown login or one
    // without a password below.
    if (login.isEmpty() || login.size() > kTamanhoLoginUsuario) {
        ConfereHashSenha(HashFicticio(), senha);
        return std::nullopt;
    }
    const std::optional<TUsuarioAcesso> usuario = LeUsuarioPorLogin(anexo, login);
    if (!usuario || usuario->hash.isEmpty()) {
        ConfereHashSenha(HashFicticio(), senha);
        return std::nullopt;
    }
    // The password is checked before the inactive flag, so an inactive account takes as long as an
    // active one to refuse.
    if (!ConfereHashSenha(usuario->hash, senha) || usuario->inativo)
        return std::nullopt;
    return usuario;
}

int GravaUsuario(TAnexo& anexo, const QString& login, const QString& nome, bool supervisor,
                 const QString& modulo) {
    // The login is stored exactly as given, so surrounding spaces are refused rather than trimmed;
    // the name is trimmed before storing.
    if (login.isEmpty() || login.size() > kTamanhoLoginUsuario || login.trimmed() != login)
        throw Exception(QStringLiteral("Login inválido: '%1' (de 1 a %2 caracteres, sem espaços nas pontas)")
                            .arg(login)
                            .arg(kTamanhoLoginUsuario));
    if (nome.trimmed().isEmpty() || nome.size() > kTamanhoNomeUsuario)
        throw Exception(
            QStringLiteral("Nome inválido: '%1' (de 1 a %2 caracteres)").arg(nome).arg(kTamanhoNomeUsuario));
    TTransacao transacao(anexo);
    // When several rows share the login, the lowest key is renamed. Its login, profile, privilege
    // and password stay as they are.
    TDataSet existente = transacao.Consulta(
        QStringLiteral("SELECT FIRST 1 UCIDUSER FROM UC_USUARIOS WHERE UCLOGIN = ? ORDER BY UCIDUSER"),
        {login});
    int id = 0;
    if (!existente.IsEmpty()) {
        id = existente.Fields(0).AsInteger();
        transacao.Executa(QStringLiteral("UPDATE UC_USUARIOS SET UCUSERNAME = ? WHERE UCIDUSER = ?"),
                          {nome.trimmed(), id});
    } else {
        id = NovaChaveUsuario(transacao);
        // A new user gets profile 0, no privilege, type 'U', is active and has no password yet.
        transacao.Executa(
            QStringLiteral("INSERT INTO UC_USUARIOS (UCIDUSER, UCUSERNAME, UCLOGIN, UCPROFILE, "
                           "UCPRIVILEGED, UCTYPEREC, UCINATIVE) VALUES (?, ?, ?, 0, '0', 'U', 0)"),
            {id, nome.trimmed(), login});
    }
    // False writes nothing, so an existing supervisor row is kept.
    if (supervisor)
        DefinePermissaoSupervisor(transacao, id, true, modulo);
    transacao.Commit();
    return id;
}

int NovaChaveUsuario(TTransacao& transacao) {
    // With keys 1, 2, 7 and 999999999 this gives 8; an empty table gives 1.
    return transacao
        .Consulta(QStringLiteral("SELECT COALESCE(MAX(UCIDUSER), 0) + 1 FROM UC_USUARIOS WHERE UCIDUSER < ?"),
                  {kIdAdministradorEmail})
        .Fields(0)
        .AsInteger();
}

void DefinePermissaoSupervisor(TTransacao& transacao, int id, bool supervisor, const QString& modulo) {
    const QString formulario = QStringLiteral("frmUC_Usuarios");
    const QString componente = QStringLiteral("BtnPermissoes");
    if (!supervisor) {
        transacao.Executa(
            QStringLiteral("DELETE FROM UC_PERMISSOESEX WHERE UCIDUSER = ? AND UCMODULO = ? AND "
                           "UCFORMULARIO = ? AND UCCOMPONENTE = ?"),
            {id, modulo, formulario, componente});
        return;
    }
    // The key hashes the id's decimal text plus form and component; for id 12 that is
    // ChavePermissao("12frmUC_UsuariosBtnPermissoes"), the same text PermissaoSupervisor rebuilds
    // from the row.
    transacao.Executa(
        QStringLiteral(
            "UPDATE OR INSERT INTO UC_PERMISSOESEX (UCIDUSER, UCMODULO, UCFORMULARIO, UCCOMPONENTE, "
            "UCKEY) VALUES (?, ?, ?, ?, ?) MATCHING (UCIDUSER, UCMODULO, UCFORMULARIO, UCCOMPONENTE)"),
        {id, modulo, formulario, componente, ChavePermissao(QString::number(id) + formulario + componente)});
}

void DefineSenhaUsuario(TAnexo& anexo, const QString& login, const QByteArray& senha) {
    // Length is counted in bytes of `senha`, not characters.
    if (senha.size() < kTamanhoMinimoSenha)
        throw Exception(
            QStringLiteral("Senha curta demais: use ao menos %1 caracteres.").arg(kTamanhoMinimoSenha));
    if (!LeUsuarioPorLogin(anexo, login))
        throw Exception(QStringLiteral("Nenhum usuário tem o login %1").arg(login));
    // The UPDATE matches by login, so every row with that login receives the new hash.
    anexo.Executa(QStringLiteral("UPDATE UC_USUARIOS SET UCSENHA_HASH = ? WHERE UCLOGIN = ?"),
                  {GeraHashSenha(senha), login});
}
