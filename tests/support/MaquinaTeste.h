#pragma once

#include "data/firebird/ParametrosConexao.h"
#include "tools/AdminMaquinas.h"

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>
#include <vector>

// A machine user of the test's own on the Firebird server, made by qir-admin's own code with the
// role of its kind (quiosque, terminal, painel, web), and dropped at the end.
class MaquinaTeste {
public:
    MaquinaTeste(const QString& local, const QString& tipo);
    ~MaquinaTeste();
    MaquinaTeste(const MaquinaTeste&) = delete;
    MaquinaTeste& operator=(const MaquinaTeste&) = delete;

    // How the machine attaches: its user, password and role.
    TParametrosConexao Parametros() const;
    // Makes the credential this process's settings (QIR_DB_USER, QIR_DB_PASSWORD, QIR_DB_ROLE), so
    // that the programs the test starts attach as the machine; undone at the end. Attachments of the
    // test's own for fixtures must be opened before.
    void Assume();
    // This process's environment with the credential as settings, for a program the test starts.
    QProcessEnvironment Ambiente() const;

    TMaquinaCriada credencial;

private:
    QString m_local;
    std::vector<std::pair<QByteArray, QByteArray>> m_anteriores;
};
