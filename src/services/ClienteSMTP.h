#pragma once

#include "platform/Excecoes.h"

#include <QString>
#include <QStringList>
#include <functional>

// An SMTP client over libcurl: one connection per message, closed whatever happens.

// A failed connection, TLS negotiation, login or delivery. The message never holds a password.
class EEnvioEmail final : public Exception {
public:
    using Exception::Exception;
};

enum class ModoTLS {
    Nenhum,    // STARTTLS when offered; a stored password needs it, unless the server asks for no login
    Implicito, // TLS from the first byte
    Explicito, // STARTTLS after connecting, required
};

enum class TipoAutenticacao {
    Padrao,    // whatever mechanism the server offers
    SaslLogin, // the LOGIN mechanism
};

struct TEnderecoEmail {
    QString Endereco;
    QString Nome;
};

// One message as it is handed to the server. Texts are Unicode; the body goes out in `Charset`.
struct TMensagemEmail {
    TEnderecoEmail Remetente;
    QList<TEnderecoEmail> Destinatarios;
    QList<TEnderecoEmail> Copias;
    QList<TEnderecoEmail> CopiasOcultas; // envelope only, never a header
    QString Assunto;
    QString Corpo;
    QString Charset = QStringLiteral("ISO-8859-1");
    QStringList Anexos; // file paths, in the order they are attached
};

class TClienteSMTP final {
public:
    QString Host;
    int Port = 0; // 0: the protocol's default
    QString Username;
    QString Password;
    TipoAutenticacao AuthType = TipoAutenticacao::Padrao;
    // Any TLS is 1.2 or later with the server's certificate and host name verified against the
    // system's authorities plus the extra CA file of the settings (MAIL_CA_FILE), if any.
    ModoTLS UseTLS = ModoTLS::Nenhum;
    // Progress texts: the server's replies and our commands (credentials never appear).
    std::function<void(const QString& texto)> OnStatus;

    // Connects, negotiates TLS and login as configured, sends, disconnects. A password is only
    // ever sent over TLS; a plain relay that offers no AUTH gets the mail without a login.
    // EEnvioEmail on failure.
    void Envia(const TMensagemEmail& mensagem) const;
};
