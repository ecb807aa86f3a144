/*
 * Resolves named settings from, in order, an environment variable, the program folder's qir.ini,
 * the machine's settings file and the caller's default. Each file has its own TValoresLidos cache
 * keyed by name and default. A cache is emptied when its file's path, existence, modification time
 * or size differs from the last look. The typed accessors below go through Valor, and the integer
 * ones through Inteiro, clamping where a range is needed.
 */
#include "Configuracoes.h"

#include "platform/ArquivoIni.h"
#include "platform/Processo.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QFileInfo>
#include <algorithm>
#include <map>
#include <mutex>

namespace Configuracao {

namespace {

// Values of a settings file already read, valid while the file stays as it was: every database
// connection asks for several of them. Whether it changed is looked at once a second at most.
class TValoresLidos final {
public:
    QString Le(const QString& caminho, const QString& nome, const QString& padrao) {
        const std::lock_guard<std::mutex> trava(m_mutex);
        // The timer restarts after each check, so a burst of calls costs one look at the file per
        // second; any change empties the cache before the lookup.
        if (caminho != m_estado.caminho || !m_visto.isValid() || m_visto.hasExpired(kRevisaoMs)) {
            const QFileInfo arquivo(caminho);
            const TEstado estado{caminho, arquivo.exists(), arquivo.lastModified(), arquivo.size()};
            if (!(estado == m_estado)) {
                m_valores.clear();
                m_estado = estado;
            }
            m_visto.start();
        }
        const TEstado& estado = m_estado;
        // The default is part of the key because a missing key yields it, so one name asked with
        // two defaults must not share a cached answer.
        const auto chave = std::make_pair(nome, padrao);
        const auto it = m_valores.find(chave);
        if (it != m_valores.end())
            return it->second;
        // A missing file is not opened and gives the default, which is cached too; a file that
        // appears later is noticed by the state check above.
        const QString valor =
            estado.existe ? TIniFile(caminho).ReadString(QStringLiteral("QIR"), nome, padrao) : padrao;
        m_valores.emplace(chave, valor);
        return valor;
    }

private:
    struct TEstado {
        QString caminho;
        bool existe = false;
        QDateTime modificado;
        qint64 tamanho = -1;
        bool operator==(const TEstado&) const = default;
    };
    static constexpr qint64 kRevisaoMs = 1000;
    std::mutex m_mutex;
    TEstado m_estado;
    QElapsedTimer m_visto;
    std::map<std::pair<QString, QString>, QString> m_valores;
};

QString& CaminhoArquivoSistema() {
    static QString caminho = QStringLiteral("/etc/korva-qir/qir.ini");
    return caminho;
}

// The empty default never converts, so a missing value, an empty one or text such as "12a" all
// give padrao.
int Inteiro(const QString& nome, int padrao) {
    bool ok = false;
    const int valor = Valor(nome, QString()).toInt(&ok);
    return ok ? valor : padrao;
}
} // namespace

QString Valor(const QString& nome, const QString& padrao) {
    // The environment is read on every call and never cached. A variable that is set but empty
    // still wins and gives an empty value; DB_USER, for example, is looked up as QIR_DB_USER.
    const QByteArray variavel = "QIR_" + nome.toLatin1();
    if (qEnvironmentVariableIsSet(variavel.constData()))
        return qEnvironmentVariable(variavel.constData());
    // A marker no one writes tells a missing key from one set to the default.
    static const QString ausente = QStringLiteral("\x01" "ausente" "\x01");
    // There are two caches because one holds one path's state: alternating paths in a single
    // instance would empty it on every call.
    static TValoresLidos doPrograma;
    const QString valor = doPrograma.Le(PastaExecutavel() + QStringLiteral("qir.ini"), nome, ausente);
    // Only the marker means the key is absent, so an empty value in the program folder's file
    // still overrides the machine's file.
    if (valor != ausente)
        return valor;
    static TValoresLidos daMaquina;
    return daMaquina.Le(ArquivoSistema(), nome, padrao);
}

QString ArquivoSistema() {
    return CaminhoArquivoSistema();
}
void DefineArquivoSistema(const QString& caminho) {
    // The machine cache sees the new path on its next read and starts empty.
    CaminhoArquivoSistema() = caminho;
}

QString UsuarioBanco() {
    return Valor(QStringLiteral("DB_USER"), QStringLiteral("KORVA"));
}
QString SenhaBanco() {
    return Valor(QStringLiteral("DB_PASSWORD"), SenhaBancoPadrao());
}
QString SenhaBancoPadrao() {
    return QStringLiteral("qirkorva");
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
int PrazoBancoMs() {
    // Negative values count as 0; 15, for example, gives 15000.
    return std::max(0, Inteiro(QStringLiteral("DB_CALL_TIMEOUT"), 10)) * 1000;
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
int SegundosCaixaFalhaInicio() {
    return std::max(0, Inteiro(QStringLiteral("START_FAILURE_BOX_SECONDS"), 30));
}

int MegabytesEnvioVersao() {
    // Out-of-range values are pulled back: 0 gives 1 and 5000 gives 1024.
    return std::clamp(Inteiro(QStringLiteral("WEB_VERSION_UPLOAD_MB"), 64), 1, 1024);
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
