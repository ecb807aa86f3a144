#include "BancoModelo.h"

#include "qir_version.h"
#include "tools/AdminBanco.h"

#include <QCoreApplication>
#include <QFile>

QTemporaryDir& PastaPrograma() {
    static QTemporaryDir pasta;
    return pasta;
}

QString BancoModelo() {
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
