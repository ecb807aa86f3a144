#include "Configuracoes.h"

#include "platform/ArquivoIni.h"
#include "platform/Processo.h"

#include <algorithm>

namespace Configuracao {

namespace {
int Inteiro(const QString& nome, int padrao) {
    bool ok = false;
    const int valor = Valor(nome, QString()).toInt(&ok);
    return ok ? valor : padrao;
}
} // namespace

QString Valor(const QString& nome, const QString& padrao) {
    const QByteArray variavel = "QIR_" + nome.toLatin1();
    if (qEnvironmentVariableIsSet(variavel.constData()))
        return qEnvironmentVariable(variavel.constData());
    return TIniFile(PastaExecutavel() + QStringLiteral("qir.ini"))
        .ReadString(QStringLiteral("QIR"), nome, padrao);
}

QString SenhaBanco() {
    return Valor(QStringLiteral("DB_PASSWORD"), QStringLiteral("qirkorva"));
}
QString SenhaSYSDBA() {
    return Valor(QStringLiteral("SYSDBA_PASSWORD"), QStringLiteral("masterkey"));
}
QString PapelBanco() {
    return Valor(QStringLiteral("DB_ROLE"), QString());
}
QString EnderecoAjuda() {
    return Valor(QStringLiteral("HELP_URL"), QStringLiteral("http://ajuda.korva.com.br/mensagem"));
}
QString ConstanteChaveEmail() {
    return Valor(QStringLiteral("MAIL_KEY_CONSTANT"), QStringLiteral("31415926535897"));
}
int DeslocamentoChaveEmail() {
    return Inteiro(QStringLiteral("MAIL_KEY_OFFSET"), 7);
}
int MultiplicadorCifra() {
    return Inteiro(QStringLiteral("CIPHER_MULTIPLIER"), 52845);
}
int SomaCifra() {
    return Inteiro(QStringLiteral("CIPHER_ADDEND"), 22719);
}
QString SalPermissao() {
    return Valor(QStringLiteral("PERMISSION_SALT"), QStringLiteral("2718281828459045235360287"));
}
QString EnderecoQrCodeSenha() {
    return Valor(QStringLiteral("TICKET_QR_URL"), QString()).trimmed();
}
int SegundosRetornoOcioso() {
    return std::max(0, Inteiro(QStringLiteral("IDLE_RETURN_SECONDS"), 30));
}
int SegundosTrabalhoParado() {
    return std::max(1, Inteiro(QStringLiteral("STUCK_PRINT_JOB_SECONDS"), 30));
}

QString ArquivoCAEmail() {
    return Valor(QStringLiteral("MAIL_CA_FILE"), QString());
}
QString EmailAdminSMTP() {
    return Valor(QStringLiteral("MAIL_ADMIN_SMTP"), QStringLiteral("smtp.korva.example"));
}
QString EmailAdminConta() {
    return Valor(QStringLiteral("MAIL_ADMIN_ADDRESS"), QStringLiteral("suporte@korva.example"));
}
QString SenhaEmailAdmin() {
    return Valor(QStringLiteral("MAIL_ADMIN_PASSWORD"), QString());
}

} // namespace Configuracao
