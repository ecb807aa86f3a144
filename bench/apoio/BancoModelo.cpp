/*
 * Provides the benchmarks' template database and disposable copies of it. BancoModelo resolves a
 * path once and caches it in a function-local static, so a database built in PastaPrograma() is
 * made at most once per process. TCopiaNoServidor copies that file into the server's folder under
 * a unique name and deletes the copy when it is destroyed.
 */
#include "BancoModelo.h"

#include "qir_version.h"
#include "tools/AdminBanco.h"

#include <QCoreApplication>
#include <QFile>
#include <QUuid>
#include <stdexcept>

QTemporaryDir& PastaPrograma() {
    static QTemporaryDir pasta;
    return pasta;
}

QString BancoModelo() {
    // The lambda runs only on the first call; later calls return the cached path even if the
    // environment variable or files change.
    static const QString modelo = [] {
        const QString doAmbiente = qEnvironmentVariable("QIR_BANCO_MODELO");
        if (!doAmbiente.isEmpty() && QFile::exists(doAmbiente))
            return doAmbiente;
        const QString dosTestes =
            QCoreApplication::applicationDirPath() + QStringLiteral("/../tests/modelo/QIR.FDB");
        if (QFile::exists(dosTestes))
            return dosTestes;
        const QString novo = PastaPrograma().filePath(QStringLiteral("modelo.fdb"));
        TAdminBanco admin(novo);
        admin.Inicializa();
        admin.CarregaDemo(QStringLiteral(QIR_VERSION_TEXT));
        return novo;
    }();
    return modelo;
}

TCopiaNoServidor::TCopiaNoServidor(const QString& prefixo) {
    m_servidor = qEnvironmentVariable("QIR_FB_SERVER");
    const QString pasta = qEnvironmentVariable("QIR_FB_SERVER_DIR");
    if (m_servidor.isEmpty() || pasta.isEmpty())
        throw std::runtime_error("QIR_FB_SERVER / QIR_FB_SERVER_DIR not set: no Firebird server");
    // Id128 yields hex digits without braces or dashes, so copies sharing a prefix get distinct
    // file names.
    m_arquivo = pasta + u'/' + prefixo + QUuid::createUuid().toString(QUuid::Id128) + QStringLiteral(".fdb");
    if (!QFile::copy(BancoModelo(), m_arquivo))
        throw std::runtime_error("cannot copy the template database");
    // Every read and write bit is set, not only the owner's, so the server process can write the
    // copy even when it runs as another user.
    QFile(m_arquivo).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup |
                                    QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther);
}

TCopiaNoServidor::~TCopiaNoServidor() {
    QFile::remove(m_arquivo);
}
