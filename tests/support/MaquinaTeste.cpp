/*
 * Creates a machine user through CriaMaquina with a random name, "T" plus 16 hex digits, and
 * revokes it on destruction. Parametros and Ambiente pass the credential to direct attachments or
 * child processes. Assume puts the credential into this process's environment and records each
 * previous value so the destructor can restore it or unset it.
 */
#include "support/MaquinaTeste.h"

#include "data/firebird/PoolAnexos.h"
#include "platform/Excecoes.h"

#include <QUuid>

MaquinaTeste::MaquinaTeste(const QString& local, const QString& tipo)
    : credencial(CriaMaquina(local, QStringLiteral("T") + QUuid::createUuid().toString(QUuid::Id128).left(16),
                             tipo)),
      m_local(local) {}

MaquinaTeste::~MaquinaTeste() {
    // Null values were recorded for variables that were unset before Assume, so they are removed
    // rather than set empty.
    for (const auto& [nome, valor] : m_anteriores)
        if (valor.isNull())
            qunsetenv(nome.constData());
        else
            qputenv(nome.constData(), valor);
    // Pooled attachments are dropped before the user is revoked.
    TPoolAnexos::Global().Esvazia();
    try {
        // An Exception from the revocation is swallowed, since the user may already have been
        // revoked.
        RevogaMaquina(m_local, credencial.usuario);
    } catch (const Exception&) {
        // A test that revoked it already.
    }
}

TParametrosConexao MaquinaTeste::Parametros() const {
    TParametrosConexao p;
    p.local = m_local;
    p.usuario = credencial.usuario;
    p.senha = credencial.senha;
    p.papel = credencial.papel;
    // The charset is fixed here, while the location comes from the constructor.
    p.charset = QStringLiteral("ISO8859_1");
    return p;
}

void MaquinaTeste::Assume() {
    const std::pair<const char*, QString> valores[] = {{"QIR_DB_USER", credencial.usuario},
                                                       {"QIR_DB_PASSWORD", credencial.senha},
                                                       {"QIR_DB_ROLE", credencial.papel}};
    for (const auto& [nome, valor] : valores) {
        // An unset variable is recorded as a null array, which the destructor turns into
        // qunsetenv.
        m_anteriores.emplace_back(nome, qEnvironmentVariableIsSet(nome) ? qgetenv(nome) : QByteArray());
        qputenv(nome, valor.toUtf8());
    }
}

QProcessEnvironment MaquinaTeste::Ambiente() const {
    // Starts from the environment as it is at the time of the call, so values set by Assume are
    // included and then overwritten.
    QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
    ambiente.insert(QStringLiteral("QIR_DB_USER"), credencial.usuario);
    ambiente.insert(QStringLiteral("QIR_DB_PASSWORD"), credencial.senha);
    ambiente.insert(QStringLiteral("QIR_DB_ROLE"), credencial.papel);
    return ambiente;
}
