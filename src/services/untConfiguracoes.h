#pragma once

#include <QString>

// Secrets and site constants. Each is read from the environment variable QIR_<NAME>, else from key
// <NAME> of section [QIR] in "qir.ini" in the program folder, else the built-in default.
// None of them may ever be written to a log or shown.
namespace Configuracao {

QString Valor(const QString& nome, const QString& padrao);

QString SenhaBanco();          // DB_PASSWORD: the database user's password
QString SenhaSYSDBA();         // SYSDBA_PASSWORD: the server administrator's password
QString EnderecoAjuda();       // HELP_URL: base address of the help pages
QString ConstanteChaveEmail(); // MAIL_KEY_CONSTANT: 14 decimal digits
int DeslocamentoChaveEmail();  // MAIL_KEY_OFFSET
int MultiplicadorCifra();      // CIPHER_MULTIPLIER (16 bits)
int SomaCifra();               // CIPHER_ADDEND (16 bits)
QString SalPermissao();        // PERMISSION_SALT: 25 decimal digits
// Not a secret: TICKET_QR_URL, printed on tickets with their key as a QR code; empty: no QR code.
QString EnderecoQrCodeSenha();

} // namespace Configuracao
