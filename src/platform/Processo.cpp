/*
 * Handles the running process on a POSIX system: ending at once, finding its own path and folder,
 * giving Qt a runtime folder, starting programs through posix_spawn and checking whether a process
 * still runs. The path override in a function-local static also changes PastaExecutavel.
 */
#include "Processo.h"

#include "Excecoes.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {
QString& CaminhoDefinido() {
    static QString c;
    return c;
}
} // namespace

void EncerraProcesso(int codigo) {
    // Flushes stdio first, since _exit skips atexit handlers and static destructors and buffered
    // output would be lost.
    std::fflush(nullptr);
    _exit(codigo);
}

QString CaminhoExecutavel() {
    if (!CaminhoDefinido().isEmpty())
        return CaminhoDefinido();
    return QCoreApplication::applicationFilePath();
}

void DefineCaminhoExecutavel(const QString& caminho) {
    CaminhoDefinido() = caminho;
}

QString PastaExecutavel() {
    QString pasta = QFileInfo(CaminhoExecutavel()).absolutePath();
    // absolutePath ends in a slash only for the root, so the root stays "/" and any other folder
    // gains one.
    if (!pasta.endsWith(u'/'))
        pasta += u'/';
    return pasta;
}

void GarantePastaRuntime() {
    if (!qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR"))
        return;
    // The user id in the name keeps users apart, and the folder is limited to its owner.
    const QString pasta = QDir::tempPath() + QStringLiteral("/qir-runtime-") + QString::number(getuid());
    QDir().mkpath(pasta);
    QFile::setPermissions(pasta, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", pasta.toUtf8());
}

qint64 IniciaPrograma(const QString& programa, const QStringList& argumentos, const QString& pasta,
                      bool desanexado) {
    posix_spawn_file_actions_t acoes;
    posix_spawn_file_actions_init(&acoes);
    posix_spawnattr_t atributos;
    posix_spawnattr_init(&atributos);
    const auto libera = qScopeGuard([&] {
        posix_spawn_file_actions_destroy(&acoes);
        posix_spawnattr_destroy(&atributos);
    });
    const QByteArray pastaLocal = QFile::encodeName(pasta);
    posix_spawn_file_actions_addchdir_np(&acoes, pastaLocal.constData());
    if (desanexado)
        posix_spawn_file_actions_addopen(&acoes, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    sigset_t nenhum;
    sigemptyset(&nenhum);
    // The empty mask and the default handling of the listed signals stop the child inheriting
    // signals this process blocks or ignores.
    posix_spawnattr_setsigmask(&atributos, &nenhum);
    sigset_t padrao;
    sigemptyset(&padrao);
    for (int sinal : {SIGHUP, SIGINT, SIGQUIT, SIGPIPE, SIGTERM, SIGCHLD, SIGUSR1, SIGUSR2})
        sigaddset(&padrao, sinal);
    posix_spawnattr_setsigdefault(&atributos, &padrao);
    posix_spawnattr_setflags(&atributos, static_cast<short>(POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF |
                                                            (desanexado ? POSIX_SPAWN_SETSID : 0)));

    // Every text is built before any pointer is taken, so no reallocation moves a buffer argv
    // points into.
    std::vector<QByteArray> textos{QFile::encodeName(programa)};
    for (const QString& argumento : argumentos)
        textos.push_back(argumento.toLocal8Bit());
    std::vector<char*> argv;
    for (QByteArray& texto : textos)
        argv.push_back(texto.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    // posix_spawn takes a path, not a name searched in PATH, and reports failure through its
    // return value rather than errno.
    if (const int erro = posix_spawn(&pid, textos[0].constData(), &acoes, &atributos, argv.data(), environ);
        erro != 0)
        throw Exception(QStringLiteral("Não foi possível iniciar %1: %2")
                            .arg(programa, QString::fromLocal8Bit(std::strerror(erro))));
    return pid;
}

bool ProcessoAtivo(qint64 pid) {
    // A pid of 0 or below would address a process group. EPERM means the process exists but
    // belongs to another user.
    if (pid <= 0 || (::kill(static_cast<pid_t>(pid), 0) != 0 && errno != EPERM))
        return false;
    // "pid (name) S ...": the state follows the last ")"; Z is a process that ended.
    QFile estado(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!estado.open(QIODevice::ReadOnly))
        return true;
    const QByteArray linha = estado.readAll();
    // The last ")" is used because the program name inside the parentheses may contain one.
    const qsizetype fim = linha.lastIndexOf(')');
    return fim < 0 || linha.mid(fim + 2, 1) != "Z";
}
