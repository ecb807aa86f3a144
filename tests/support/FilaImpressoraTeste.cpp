/*
 * Creates a CUPS queue with a random name whose device is the qirpdf backend, writing into a
 * temporary folder. The queue is made this process's default through PRINTER and LPDEST, and both
 * are restored on destruction. All administration goes through ExecutaAdmin, which runs lpadmin or
 * a cups* tool and throws on timeout or failure. Tests drive queue states with the pause, reject,
 * hold and deny calls, then call Impressos, which waits for the queue to drain before listing the
 * PDFs.
 */
#include "support/FilaImpressoraTeste.h"

#include "platform/report/EstadoImpressora.h"
#include "support/Suporte.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTest>
#include <QUuid>
#include <pwd.h>
#include <stdexcept>
#include <unistd.h>

namespace {

// Allows 20 s. A timeout, crash or non-zero exit throws with the command line and the tool's
// stderr; otherwise stdout is returned, which Admin discards.
QString ExecutaAdmin(const QString& programa, const QStringList& argumentos) {
    QProcess processo;
    processo.start(programa, argumentos);
    if (!processo.waitForFinished(20000) || processo.exitStatus() != QProcess::NormalExit ||
        processo.exitCode() != 0)
        throw std::runtime_error((programa + u' ' + argumentos.join(u' ') + QStringLiteral(": ") +
                                  QString::fromLocal8Bit(processo.readAllStandardError()))
                                     .toStdString());
    return QString::fromLocal8Bit(processo.readAllStandardOutput());
}

} // namespace

bool FilaImpressoraTeste::Disponivel() {
    QProcess lpstat;
    lpstat.start(QStringLiteral("lpstat"), {QStringLiteral("-r")});
    // True only when lpstat -r reports the scheduler running within 5 s and the project's receipt
    // PPD exists.
    return lpstat.waitForFinished(5000) && lpstat.readAllStandardOutput().contains("is running") &&
           QFile::exists(PastaFontes() + QStringLiteral("/scripts/cups/qir-recibo-80mm.ppd"));
}

// The name is "QIR_TESTE_" plus the first 12 UUID hex digits, uppercased. The previous PRINTER and
// LPDEST are captured before they are overwritten.
FilaImpressoraTeste::FilaImpressoraTeste()
    : m_nome(QStringLiteral("QIR_TESTE_") + QUuid::createUuid().toString(QUuid::Id128).left(12).toUpper()),
      m_printerAnterior(qgetenv("PRINTER")), m_lpdestAnterior(qgetenv("LPDEST")) {
    if (!m_saida.isValid())
        throw std::runtime_error("no folder for the test queue");
    // The backend runs as the scheduler's unprivileged user.
    QFile::setPermissions(m_saida.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                              QFileDevice::ExeOwner | QFileDevice::ReadOther |
                                              QFileDevice::WriteOther | QFileDevice::ExeOther);
    // The queue is created before the environment changes, so a throw here leaves PRINTER and
    // LPDEST untouched (the destructor does not run after a throwing constructor).
    Cria();
    qputenv("PRINTER", m_nome.toUtf8());
    qputenv("LPDEST", m_nome.toUtf8());
}

FilaImpressoraTeste::~FilaImpressoraTeste() {
    // Remove is public and may already have been called; its error is swallowed so the destructor
    // never throws.
    try {
        Remove();
    } catch (const std::exception&) {
    }
    qputenv("PRINTER", m_printerAnterior);
    qputenv("LPDEST", m_lpdestAnterior);
    // qgetenv gives an empty array both for an unset variable and for an empty one, so either case
    // ends unset.
    if (m_printerAnterior.isEmpty())
        qunsetenv("PRINTER");
    if (m_lpdestAnterior.isEmpty())
        qunsetenv("LPDEST");
}

void FilaImpressoraTeste::Admin(const QString& programa, const QStringList& argumentos) const {
    ExecutaAdmin(programa, argumentos);
}

void FilaImpressoraTeste::Cria() {
    // -E enables the queue and makes it accept jobs. The device URI is qirpdf: plus the output
    // folder, the PPD comes from the source tree, and the queue is not shared.
    Admin(QStringLiteral("lpadmin"),
          {QStringLiteral("-p"), m_nome, QStringLiteral("-E"), QStringLiteral("-v"),
           QStringLiteral("qirpdf:") + m_saida.path(), QStringLiteral("-P"),
           PastaFontes() + QStringLiteral("/scripts/cups/qir-recibo-80mm.ppd"), QStringLiteral("-o"),
           QStringLiteral("printer-is-shared=false")});
}

void FilaImpressoraTeste::Remove() {
    Admin(QStringLiteral("lpadmin"), {QStringLiteral("-x"), m_nome});
}

void FilaImpressoraTeste::Pausa() {
    Admin(QStringLiteral("cupsdisable"), {m_nome});
}

void FilaImpressoraTeste::Retoma() {
    Admin(QStringLiteral("cupsenable"), {m_nome});
}

void FilaImpressoraTeste::Recusa() {
    Admin(QStringLiteral("cupsreject"), {m_nome});
}

void FilaImpressoraTeste::Aceita() {
    Admin(QStringLiteral("cupsaccept"), {m_nome});
}

// Jobs default to being held indefinitely, so they are accepted but never printed.
void FilaImpressoraTeste::RetemTrabalhos() {
    Admin(QStringLiteral("lpadmin"), {QStringLiteral("-p"), m_nome, QStringLiteral("-o"),
                                      QStringLiteral("job-hold-until-default=indefinite")});
}

void FilaImpressoraTeste::NegaAoUsuario() {
    // The real user's name goes into a deny: list for this queue only.
    const passwd* usuario = getpwuid(getuid());
    if (usuario == nullptr)
        throw std::runtime_error("no user name");
    Admin(QStringLiteral("lpadmin"), {QStringLiteral("-p"), m_nome, QStringLiteral("-u"),
                                      QStringLiteral("deny:") + QString::fromLocal8Bit(usuario->pw_name)});
}

QStringList FilaImpressoraTeste::Impressos() const {
    // Polls TrabalhosAtivos for this queue while processing events, for up to 20 s, and throws if
    // jobs remain.
    if (!QTest::qWaitFor([this] { return TrabalhosAtivos(m_nome).isEmpty(); }, 20000))
        throw std::runtime_error(("jobs still waiting in " + m_nome).toStdString());
    QStringList arquivos;
    // PDF files only, sorted by name and returned as full paths.
    for (const QString& pdf :
         QDir(m_saida.path()).entryList({QStringLiteral("*.pdf")}, QDir::Files, QDir::Name))
        arquivos << QDir(m_saida.path()).filePath(pdf);
    return arquivos;
}
