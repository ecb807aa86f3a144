/*
 * Support code for the data-layer benchmarks. It keeps a per-process temporary folder and finds or
 * builds a template database, once per process. It can place a uniquely named copy of that
 * template in a server folder, and that copy is deleted when its owner goes out of scope. It also
 * reduces timing samples to nearest-rank percentiles.
 */
#include "Bancada.h"

#include "data/firebird/PoolAnexos.h"
#include "qir_version.h"
#include "tools/AdminBanco.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QUuid>
#include <algorithm>
#include <cmath>
#include <stdexcept>

QTemporaryDir& PastaPrograma() {
    // The function-local static lives until the process exits, so every caller shares one folder.
    static QTemporaryDir pasta;
    return pasta;
}

QString BancoModelo() {
    // The lambda runs only on the first call; every later call returns the same path.
    static const QString modelo = [] {
        const QString doAmbiente = qEnvironmentVariable("QIR_BANCO_MODELO");
        if (!doAmbiente.isEmpty() && QFile::exists(doAmbiente))
            return doAmbiente;
        const QString dosTestes =
            QCoreApplication::applicationDirPath() + QStringLiteral("/../tests/modelo/QIR.FDB");
        if (QFile::exists(dosTestes))
            return dosTestes;
        // Building a template needs the admin tool to create the schema and then load the demo
        // office.
        const QString novo = PastaPrograma().filePath(QStringLiteral("modelo.fdb"));
        TAdminBanco admin(novo);
        admin.Inicializa();
        admin.CarregaDemo(QStringLiteral(QIR_VERSION_TEXT));
        return novo;
    }();
    return modelo;
}

TCopiaNoServidor::TCopiaNoServidor(const QString& modelo, const QString& prefixo) {
    const QString servidor = qEnvironmentVariable("QIR_FB_SERVER");
    const QString pasta = qEnvironmentVariable("QIR_FB_SERVER_DIR");
    // With either variable unset, all members stay empty and Disponivel() reports false.
    if (servidor.isEmpty() || pasta.isEmpty())
        return;
    m_servidor = servidor;
    m_arquivo = pasta + u'/' + prefixo + QUuid::createUuid().toString(QUuid::Id128) + QStringLiteral(".fdb");
    if (!QFile::copy(modelo, m_arquivo))
        throw std::runtime_error("cannot copy the template database to the server folder");
    // The server runs as another user.
    QFile(m_arquivo).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup |
                                    QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther);
    // The engine address is "server:path", for example "host:/srv/fb/bench1a2b….fdb".
    m_local = servidor + u':' + m_arquivo;
}

TCopiaNoServidor::~TCopiaNoServidor() {
    if (m_arquivo.isEmpty())
        return;
    // The process-wide attachment pool is emptied before the file is deleted, since pooled
    // attachments may still refer to this database.
    TPoolAnexos::Global().Esvazia();
    QFile::remove(m_arquivo);
}

double Percentil(std::vector<double> amostras, double fracao) {
    if (amostras.empty())
        return 0;
    std::sort(amostras.begin(), amostras.end());
    // Nearest rank: with 10 samples, 0.99 gives ceil(9.9)=10 and index 9, the largest, while 0.5
    // gives rank 5 and index 4. A fraction of 0 is raised to rank 1.
    const double posicao = std::ceil(fracao * static_cast<double>(amostras.size()));
    const auto i = static_cast<size_t>(std::max(posicao, 1.0)) - 1;
    return amostras[std::min(i, amostras.size() - 1)];
}

TResumoAmostras Resume(std::vector<double> amostras) {
    return {Percentil(amostras, 0.5), Percentil(amostras, 0.99)};
}
