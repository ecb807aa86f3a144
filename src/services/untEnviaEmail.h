#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <functional>

class QPlainTextEdit;
class TClienteSMTP;

// Sends one e-mail through the SMTP server of a mail account while a small status window shows
// the recipient, the subject and the client's progress. The SMTP client and the message fields are
// process-wide, shared by every TEnviaEmail.
class TEnviaEmail final {
public:
    TEnviaEmail();  // creates the process-wide SMTP client (replacing the previous one)
    ~TEnviaEmail(); // destroys it
    Q_DISABLE_COPY_MOVE(TEnviaEmail)

    // The login is always the account address; p_UsuarioConta and p_NomeUsuario are not used.
    // TLS and authentication follow the address's domain (see the table in the unit).
    void DefineContaEmail(const QString& p_SMTP, const QString& p_Email, const QString& p_UsuarioConta,
                          const QString& p_Senha, const QString& p_NomeUsuario, const QString& p_Porta,
                          const QString& p_Aut_SSL);
    void InicializaEmail();
    // False, doing nothing, without an account address. Otherwise true once the server took the
    // message; a failure is shown in the status window for 5 seconds, then raised (EEnvioEmail).
    bool EnviarEmail();

    // The message, filled by the caller.
    static QString destinatario;
    static QString nomeDestinatario;
    static QString copia;
    static QString copiaOculta;
    static QString assunto;
    static QPlainTextEdit* corpo; // may be absent
    static QStringList* anexos;   // may be absent; empty and single-space entries are dropped

    // The SMTP client as the account configured it (null before the first TEnviaEmail).
    static const TClienteSMTP* ClienteSMTP();

    // The pause that keeps an error on screen; tests replace it.
    static std::function<void(int milissegundos)> Espera;
    // Also told every progress text (a program without a screen prints them).
    static std::function<void(const QString& texto)> AoInformarStatus;
};
