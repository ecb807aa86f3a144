#include "Processo.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstdio>
#include <unistd.h>

namespace {
QString& CaminhoDefinido() {
    static QString c;
    return c;
}
} // namespace

void EncerraProcesso(int codigo) {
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
    if (!pasta.endsWith(u'/'))
        pasta += u'/';
    return pasta;
}

void GarantePastaRuntime() {
    if (!qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR"))
        return;
    const QString pasta = QDir::tempPath() + QStringLiteral("/qir-runtime-") + QString::number(getuid());
    QDir().mkpath(pasta);
    QFile::setPermissions(pasta, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", pasta.toUtf8());
}
