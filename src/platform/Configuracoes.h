#pragma once

#include <QString>

// Secrets and site constants. Each is read from the environment variable QIR_<NAME>, else from key
// <NAME> of section [QIR] in "qir.ini" in the program folder, else from the same key of the
// machine's settings file (/etc/korva-qir/qir.ini, written by qir-admin setup-server), else the
// built-in default. The files' values are kept once read; an edit of a file is seen within a second.
// None of them may ever be written to a log or shown.
namespace Configuracao {

QString Valor(const QString& nome, const QString& padrao);

QString UsuarioBanco();        // DB_USER: the database user the programs attach as (KORVA by default)
QString SenhaBanco();          // DB_PASSWORD: the database user's password
QString SenhaBancoPadrao();    // DB_PASSWORD's built-in default, the demo office's password
QString SenhaSYSDBA();         // SYSDBA_PASSWORD: the server administrator's password
QString PapelBanco();          // DB_ROLE: the SQL role the programs attach with; none by default
QString EnderecoAjuda();       // HELP_URL: base address of the help pages
QString ConstanteChaveEmail(); // MAIL_KEY_CONSTANT: 14 decimal digits
int DeslocamentoChaveEmail();  // MAIL_KEY_OFFSET
int MultiplicadorCifra();      // CIPHER_MULTIPLIER (16 bits)
int SomaCifra();               // CIPHER_ADDEND (16 bits)
QString SalPermissao();        // PERMISSION_SALT: 25 decimal digits
QString ArquivoCAEmail();      // MAIL_CA_FILE: extra CA certificates (PEM) trusted for mail servers
QString EmailAdminSMTP();      // MAIL_ADMIN_SMTP: the support account's mail server
QString EmailAdminConta();     // MAIL_ADMIN_ADDRESS: the support account's address
QString SenhaEmailAdmin();     // MAIL_ADMIN_PASSWORD: the support account's password
// Not a secret: DB_CALL_TIMEOUT, the longest a call to the database server may keep the screen
// waiting, in seconds (10 by default; 0: no bound), here in milliseconds.
int PrazoBancoMs();
// Not a secret: TICKET_QR_URL, the office's public web address; tickets print a QR code of their
// page there (ADDRESS/s/TOKEN). Empty: no QR code.
QString EnderecoQrCodeSenha();
// Not secrets, the kiosk's timings in seconds. IDLE_RETURN_SECONDS: without a touch for that long,
// the kiosk goes back to its first page (0: never). STUCK_PRINT_JOB_SECONDS: a ticket's print job
// still waiting in the print system after that long is logged.
int SegundosRetornoOcioso();
int SegundosTrabalhoParado();
// Not a secret: START_FAILURE_BOX_SECONDS, how long a box of a failed kiosk start waits for a
// click before the kiosk ends by itself with a failure status (30 by default; 0: until clicked).
int SegundosCaixaFalhaInicio();
// Not a secret: WEB_VERSION_UPLOAD_MB, the largest module version archive a logged-in manager may
// upload to qir-web, in megabytes (64 by default); every other request body is far smaller.
int MegabytesEnvioVersao();

// The machine's settings file, read after the program folder's; tests point it elsewhere.
QString ArquivoSistema();
void DefineArquivoSistema(const QString& caminho);

} // namespace Configuracao
