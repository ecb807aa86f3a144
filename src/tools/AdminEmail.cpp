/*
 * Implements two qir-admin mail commands. mail-account validates an address, SMTP server, port and
 * the S/N authentication flag, reads a password from standard input, and writes them into
 * UC_USUARIOS, creating the user row if needed. The test send builds a scratch program folder
 * (TAmbienteEnvio) so the program data modules can open the database. It then loads the user's
 * account through TInfoConexao, fills the static fields of TEnviaEmail, and sends through
 * TInfoConexao::EnviarEmail, printing status lines to standard output. The arguments start at
 * index 1, after the command word.
 */
#include "AdminEmail.h"

#include "data/firebird/Anexo.h"
#include "environment/ProgramaDados.h"
#include "environment/VersaoECifra.h"
#include "environment/untInfoConexao.h"
#include "platform/Excecoes.h"
#include "platform/gui/Aplicacao.h"
#include "services/MensagensNoTerminal.h"
#include "services/untEnviaEmail.h"
#include "services/untLib_Funcoes.h"
#include "tools/AdminBanco.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTextStream>
#include <cstdio>
#include <iostream>
#include <memory>
#include <string>
#include <termios.h>
#include <unistd.h>

namespace {

// Upper bounds checked below: the length of the ciphered password, and the length of a login
// derived from an address.
constexpr int kTamanhoSenhaArmazenada = 250;
constexpr int kTamanhoLogin = 30;

// A single static stream on stdout, shared by both commands and by the status lambda installed
// into TEnviaEmail, which is called after the installing code has moved on.
QTextStream& Saida() {
    static QTextStream s(stdout);
    return s;
}

int IdUsuario(const QString& texto) {
    bool ok = false;
    const int id = texto.toInt(&ok);
    // Zero, negative and non-numeric ids are usage errors.
    if (!ok || id <= 0)
        throw EUsoIncorreto(QStringLiteral("USERID deve ser um número inteiro positivo: \"%1\".").arg(texto));
    return id;
}

void ConfereConta(const QString& endereco, const QString& smtp, const QString& porta, const QString& autSsl) {
    // Treats whitespace and every character below 0x20 as forbidden, which also catches control
    // characters that isSpace misses.
    const auto temEspaco = [](const QString& t) {
        for (const QChar c : t)
            if (c.isSpace() || c.unicode() < 0x20)
                return true;
        return false;
    };
    if (!endereco.contains(u'@') || temEspaco(endereco) || endereco.contains(u'<') || endereco.contains(u'>'))
        throw EUsoIncorreto(QStringLiteral("Endereço de e-mail inválido: \"%1\".").arg(endereco));
    // The server must be a bare host name, so a URL with '/' or a user@host form is refused.
    if (smtp.isEmpty() || temEspaco(smtp) || smtp.contains(u'/') || smtp.contains(u'@'))
        throw EUsoIncorreto(QStringLiteral("Servidor SMTP inválido: \"%1\".").arg(smtp));
    bool ok = false;
    const int numero = porta.toInt(&ok);
    // "0", "65536" and non-numbers are refused.
    if (!ok || numero < 1 || numero > 65535)
        throw EUsoIncorreto(QStringLiteral("Porta inválida: \"%1\" (1 a 65535).").arg(porta));
    // Case-sensitive: only "S" or "N".
    if (autSsl != QLatin1String("S") && autSsl != QLatin1String("N"))
        throw EUsoIncorreto(QStringLiteral("O último argumento deve ser S (autenticação) ou N."));
}

// One line from standard input; on a terminal it is asked for without echo.
QString LeSenha() {
    const bool terminal = isatty(STDIN_FILENO) != 0;
    termios antes{};
    // Echo is turned off only on a real terminal whose settings could be read. The prompt goes to
    // stderr, so stdout carries only the result.
    if (terminal && tcgetattr(STDIN_FILENO, &antes) == 0) {
        termios semEco = antes;
        semEco.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &semEco);
        std::cerr << "Senha do e-mail: " << std::flush;
    }
    // The guard restores the saved terminal settings on every exit from the function, including an
    // exception.
    const auto restaura = qScopeGuard([&] {
        if (terminal) {
            tcsetattr(STDIN_FILENO, TCSAFLUSH, &antes);
            std::cerr << std::endl;
        }
    });
    std::string linha;
    std::getline(std::cin, linha);
    // Drops a trailing carriage return, so input with CRLF line ends gives the same password.
    if (!linha.empty() && linha.back() == '\r')
        linha.pop_back();
    return QString::fromStdString(linha);
}

QString SenhaArmazenada(const QString& senha) {
    // Any character above 0xFF raises an exception before ciphering.
    for (const QChar c : senha)
        if (c.unicode() > 0xFF)
            throw Exception(QStringLiteral("A senha tem caracteres fora do ISO-8859-1."));
    const QString armazenada = CifraSenhaEmail(senha, ChaveSenhaEmail());
    if (armazenada.size() > kTamanhoSenhaArmazenada)
        throw Exception(QStringLiteral("Senha longa demais."));
    return armazenada;
}

// The program folder of a send: a temporary one, so that the log and the connection settings of
// the run stay out of the installation; the site's qir.ini comes along.
class TAmbienteEnvio final {
public:
    explicit TAmbienteEnvio(const QString& local) {
        if (!m_pasta.isValid())
            throw Exception(QStringLiteral("Não foi possível criar uma pasta temporária."));
        // PastaAplicacao() is read before DefineCaminhoExecutavel below changes the program path,
        // so it still names the installation folder.
        const QString iniDoSite = PastaAplicacao() + QStringLiteral("qir.ini");
        if (QFile::exists(iniDoSite))
            QFile::copy(iniDoSite, m_pasta.filePath(QStringLiteral("qir.ini")));
        DefineCaminhoExecutavel(m_pasta.filePath(QStringLiteral("qir-admin")));
        // The modules are created only after the executable path and the working directory point
        // at the scratch folder. The working directory stays changed for the rest of the process.
        QDir::setCurrent(m_pasta.path());
        m_modulos = std::make_unique<TProgramaDados>(local, QStringLiteral("KORVA QIR"));
        if (!m_modulos->Conectado())
            throw Exception(QStringLiteral("O banco de dados não abriu: ") + local);
    }
    Q_DISABLE_COPY_MOVE(TAmbienteEnvio)

private:
    // Declared before m_modulos, so it is destroyed after it.
    QTemporaryDir m_pasta; // outlives the modules and their log lines
    std::unique_ptr<TProgramaDados> m_modulos;
};

QString TextoTeste(const TUsuarioLogado& u) {
    // The timestamp uses day/month/year, followed by the account, server and port read from the
    // user's record.
    return QStringLiteral("Mensagem de teste enviada pelo qir-admin em %1.\n"
                          "Conta: %2 (servidor %3, porta %4).\n"
                          "Se você recebeu esta mensagem, o envio de e-mail do KORVA QIR está configurado.\n")
        .arg(QDateTime::currentDateTime().toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")), u.Email_Conta,
             u.Email_SMTP, u.Email_Porta);
}

} // namespace

int GravaContaEmail(const QStringList& args) {
    const QString local = args[1];
    // Every argument is validated and the password read before the database is attached, so a
    // usage error writes nothing.
    const int id = IdUsuario(args[2]);
    const QString endereco = args[3].trimmed();
    const QString smtp = args[4].trimmed();
    const QString porta = args[5].trimmed();
    const QString autSsl = args[6];
    ConfereConta(endereco, smtp, porta, autSsl);
    const QString lida = LeSenha();

    TAnexo anexo(TAdminBanco::ParametrosDoLocal(local));
    const TDataSet atual = anexo.Consulta(
        QStringLiteral("SELECT UCIDUSER, COALESCE(UCEMAIL_SENHA, '') FROM UC_USUARIOS WHERE UCIDUSER = ?"),
        {id});
    const bool existe = !atual.IsEmpty();
    // With authentication an empty line would erase the password and the next send would go out
    // without a login: the stored one stays, or nothing is written.
    const bool mantem = lida.isEmpty() && autSsl == QLatin1String("S");
    const QString guardada = existe ? atual.Fields(1).AsString() : QString();
    if (mantem && guardada.isEmpty())
        throw Exception(
            QStringLiteral("Com autenticação (S) a conta precisa de uma senha: nenhuma foi lida da "
                           "entrada padrão e o usuário %1 não tem senha gravada.")
                .arg(id));
    const QString senha = mantem ? guardada : SenhaArmazenada(lida);
    if (!existe) {
        // A new row gets as login the part of the address before the first '@', cut to
        // kTamanhoLogin characters. The same text is also used as the user name.
        const QString login = endereco.section(u'@', 0, 0).left(kTamanhoLogin);
        anexo.Executa(
            QStringLiteral("INSERT INTO UC_USUARIOS (UCIDUSER, UCLOGIN, UCUSERNAME) VALUES (?, ?, ?)"),
            {id, login, login});
    }
    // The address is stored both as the account and as the SMTP user name.
    anexo.Executa(
        QStringLiteral("UPDATE UC_USUARIOS SET UCEMAIL = ?, UCEMAIL_SMTP = ?, UCEMAIL_PORTA = ?, "
                       "UCEMAIL_AUT_SSL = ?, UCEMAIL_USUARIO = ?, UCEMAIL_SENHA = ? WHERE UCIDUSER = ?"),
        {endereco, smtp, porta, autSsl, endereco, senha, id});
    const char* sobreSenha = mantem            ? " (senha gravada antes mantida)"
                             : senha.isEmpty() ? " (sem senha)"
                                               : " (senha gravada cifrada)";
    Saida() << "Conta de e-mail do usuário " << id << (existe ? " atualizada: " : " criada: ") << endereco
            << " via " << smtp << ":" << porta << sobreSenha << "\n";
    return 0;
}

int EnviaEmailTeste(const QStringList& args) {
    const QString local = args[1];
    const int id = IdUsuario(args[2]);
    const QString para = args[3].trimmed();
    // Messages are routed to the terminal before the environment opens, so errors from connecting
    // and loading the user are shown. When loading fails the command just exits with 1.
    DesviaMensagensParaTerminal();
    TAmbienteEnvio ambiente(local);
    if (!TInfoConexao::GetInfoUsuarioLogado(id))
        return 1;
    const TUsuarioLogado& usuario = *TInfoConexao::UsuarioLogado();
    // Checks that the loaded user really has the requested id; a different id is treated as not
    // found.
    if (usuario.UCIdUser != id)
        throw Exception(QStringLiteral("Usuário %1 não encontrado em UC_USUARIOS.").arg(id));
    if (usuario.Email_Conta.isEmpty())
        throw Exception(
            QStringLiteral("O usuário %1 não tem conta de e-mail (qir-admin mail-account).").arg(id));

    QPlainTextEdit corpo;
    corpo.setPlainText(TextoTeste(usuario));
    TEnviaEmail::destinatario = para;
    TEnviaEmail::assunto = QStringLiteral("KORVA QIR - e-mail de teste");
    // TEnviaEmail keeps a pointer to this local widget. The guard clears it on every exit, so it
    // never points at a destroyed widget.
    TEnviaEmail::corpo = &corpo;
    const auto limpa = qScopeGuard([] { TEnviaEmail::corpo = nullptr; });
    TEnviaEmail::AoInformarStatus = [](const QString& texto) { Saida() << "  " << texto << Qt::endl; };
    // The error is printed at once; nobody watches the window here.
    TEnviaEmail::Espera = [](int) {};
    Saida() << "Enviando de " << usuario.Email_Conta << " para " << para << " por " << usuario.Email_SMTP
            << ":" << usuario.Email_Porta << Qt::endl;
    // A failed send raises an exception, so exit code 0 means the message went out.
    if (!TInfoConexao::EnviarEmail())
        throw Exception(QStringLiteral("A conta do usuário %1 não tem endereço de e-mail.").arg(id));
    Saida() << "E-mail de teste enviado para " << para << ".\n";
    return 0;
}
