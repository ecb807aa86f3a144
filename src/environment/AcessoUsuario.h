#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

class TAnexo;
class TTransacao;

// The office's users as people who log in: Argon2id password hashes (libsodium), creating a user,
// setting a password and granting the supervisor's right, and checking a login and password.
// Shared by every program that asks a user to log in.

// An Argon2id hash of `senha` in libsodium's text form (salt and costs inside). Throws when the
// library cannot work (out of memory).
QString GeraHashSenha(const QByteArray& senha);
// Whether `senha` matches `hash`; false for an empty or malformed hash.
bool ConfereHashSenha(const QString& hash, const QByteArray& senha);

// A row of UC_USUARIOS as a login sees it.
struct TUsuarioAcesso {
    int id = 0;
    QString login;
    QString nome;
    int perfil = 0;
    bool administrador = false; // UCPRIVILEGED is "-1"
    bool inativo = false;
    QString hash;          // only from a login check; empty otherwise
    bool temSenha = false; // a password is set
};

// The user with exactly this login (the lowest key when several share it); none when absent. Read
// through SP_USUARIO_LOGIN: the programs' roles may not read the users table itself.
std::optional<TUsuarioAcesso> LeUsuarioPorLogin(TAnexo& anexo, const QString& login);
// The user with this key, or every user by login (none: no key); never the hash. Read through
// SP_USUARIO_DADOS, so the owner and the web's role take the same path.
QList<TUsuarioAcesso> LeUsuarios(TAnexo& anexo, std::optional<int> chave);
// The user with this key, without the hash; none when absent.
std::optional<TUsuarioAcesso> LeUsuarioPorChave(TAnexo& anexo, int chave);

// The user when `login` exists, is active, has a password and `senha` matches it; none otherwise.
// An unknown login costs one hash check too, so the time taken does not tell whether it exists.
std::optional<TUsuarioAcesso> AutenticaUsuario(TAnexo& anexo, const QString& login, const QByteArray& senha);

// Whether the user may see the manager's pages of this database: an administrator (UCPRIVILEGED
// "-1") or a supervisor of module `modulo`, by its own permission row or its profile's, whose key
// matches the row (a row edited by hand grants nothing).
bool PodeSupervisionar(TAnexo& anexo, const TUsuarioAcesso& usuario, const QString& modulo);

// Creates the user (or renames the one with that login) and returns its key. `supervisor` also
// writes the supervisor's permission row for module `modulo`, with its key, as the programs check it.
int GravaUsuario(TAnexo& anexo, const QString& login, const QString& nome, bool supervisor,
                 const QString& modulo = QStringLiteral("QIR"));
// The key of a new person's row (the mail administrator's row stays above every person).
int NovaChaveUsuario(TTransacao& transacao);
// Writes (or removes) the supervisor's permission row of user `id` for module `modulo`, with its key.
void DefinePermissaoSupervisor(TTransacao& transacao, int id, bool supervisor,
                               const QString& modulo = QStringLiteral("QIR"));
// Stores the hash of `senha` for the user with that login; throws when there is none or the
// password is shorter than kTamanhoMinimoSenha.
void DefineSenhaUsuario(TAnexo& anexo, const QString& login, const QByteArray& senha);

constexpr int kTamanhoMinimoSenha = 8;
constexpr int kTamanhoLoginUsuario = 30;
constexpr int kTamanhoNomeUsuario = 60;
