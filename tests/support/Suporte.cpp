/*
 * Helpers that change process-wide state for an object's life and undo it in the destructor: the
 * current directory and program path, the message-box interceptor, and an environment variable.
 * The rest reads files and the output of external tools.
 */
#include "support/Suporte.h"

#include "platform/gui/Aplicacao.h"
#include "services/untLib_Funcoes.h"
#include "support/TextoArquivo.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStringDecoder>
#include <stdexcept>

// The previous directory is captured in the initializer, before setCurrent changes it.
PastaProgramaTeste::PastaProgramaTeste(const QString& nomePrograma) : m_dirAnterior(QDir::currentPath()) {
    if (!m_dir.isValid())
        throw std::runtime_error("no temporary directory");
    // The program file is this test program under the kiosk's name, so its version can be read.
    QFile::link(QCoreApplication::applicationFilePath(), m_dir.filePath(nomePrograma));
    DefineCaminhoExecutavel(m_dir.filePath(nomePrograma));
    // From here on, relative paths in the code under test resolve inside the temporary folder.
    QDir::setCurrent(m_dir.path());
}

PastaProgramaTeste::~PastaProgramaTeste() {
    QDir::setCurrent(m_dirAnterior);
    // The program path is cleared to empty, not restored to an earlier value.
    DefineCaminhoExecutavel(QString());
}

QString PastaProgramaTeste::Pasta() const {
    return m_dir.path() + u'/';
}

QString PastaProgramaTeste::Caminho(const QString& relativo) const {
    return m_dir.filePath(relativo);
}

void PastaProgramaTeste::EscreveArquivo(const QString& relativo, const QByteArray& conteudo) const {
    QFile arquivo(Caminho(relativo));
    // mkpath creates any missing folders, so a path such as "LOG/x.txt" can be written.
    QDir().mkpath(QFileInfo(arquivo).absolutePath());
    // A short write throws just as a failed open does.
    if (!arquivo.open(QIODevice::WriteOnly) || arquivo.write(conteudo) != conteudo.size())
        throw std::runtime_error("cannot write test file");
}

QString TextoDoArquivo(const QByteArray& bytes) {
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString texto = utf8.decode(bytes);
    // One invalid UTF-8 sequence anywhere makes the whole buffer read as Latin-1.
    return utf8.hasError() ? QString::fromLatin1(bytes) : texto;
}

QString PastaProgramaTeste::LeArquivo(const QString& relativo) const {
    QFile arquivo(Caminho(relativo));
    if (!arquivo.open(QIODevice::ReadOnly))
        return QString();
    return TextoDoArquivo(arquivo.readAll());
}

CapturaCaixas::CapturaCaixas() {
    DefineInterceptadorCaixa([this](const QString& texto, const QString& titulo, IconeCaixa icone) {
        caixas.push_back({texto, titulo, icone});
    });
}

CapturaCaixas::~CapturaCaixas() {
    DefineInterceptadorCaixa({});
}

VariavelAmbienteTeste::VariavelAmbienteTeste(const char* nome, const QByteArray& valor)
    : m_nome(nome), m_existia(qEnvironmentVariableIsSet(nome)), m_anterior(qgetenv(nome)) {
    qputenv(nome, valor);
}

VariavelAmbienteTeste::~VariavelAmbienteTeste() {
    if (m_existia)
        qputenv(m_nome, m_anterior);
    else
        qunsetenv(m_nome);
}

QString PastaBuild() {
    const QString env = qEnvironmentVariable("QIR_BINARY_DIR");
    // The environment variable overrides the path fixed at build time.
    return env.isEmpty() ? QStringLiteral(QIR_BINARY_DIR) : env;
}

QString PastaFontes() {
    return QStringLiteral(QIR_SOURCE_DIR);
}

QString TextoDoLogDoDia() {
    QFile f(ArquivoLogDoDia());
    return f.open(QIODevice::ReadOnly) ? TextoDoArquivo(f.readAll()) : QString();
}

QString SaidaDe(const QString& programa, const QStringList& argumentos) {
    QProcess processo;
    processo.start(programa, argumentos);
    // A timeout, a crash or a non-zero exit all give an empty result, the same as a program that
    // prints nothing. Standard error is ignored.
    if (!processo.waitForFinished(20000) || processo.exitStatus() != QProcess::NormalExit ||
        processo.exitCode() != 0)
        return QString();
    return QString::fromUtf8(processo.readAllStandardOutput());
}

QString TextoDoPdf(const QString& arquivo) {
    return SaidaDe(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), arquivo, QStringLiteral("-")});
}

QStringList CodigosLidos(const QString& arquivo) {
    QString imagem = arquivo;
    QTemporaryDir pasta;
    // For a PDF, only the first page is rendered, at 300 dpi, to pagina.png. Any other file goes
    // to zbarimg as it is.
    if (arquivo.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive)) {
        const QString base = pasta.filePath(QStringLiteral("pagina"));
        SaidaDe(QStringLiteral("pdftoppm"),
                {QStringLiteral("-r"), QStringLiteral("300"), QStringLiteral("-png"),
                 QStringLiteral("-singlefile"), arquivo, base});
        imagem = base + QStringLiteral(".png");
    }
    QStringList codigos =
        SaidaDe(QStringLiteral("zbarimg"), {QStringLiteral("-q"), imagem}).split(u'\n', Qt::SkipEmptyParts);
    codigos.sort();
    return codigos;
}
