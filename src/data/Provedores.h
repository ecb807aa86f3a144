#pragma once

#include "data/DataSet.h"

#include <QObject>
#include <QString>
#include <map>
#include <memory>

class TSQLConnection;

// A query component: a command text run on a connection; its rows stay in memory while it is open.
class TSQLDataSet final : public QObject, public TDataSet {
    Q_OBJECT
public:
    TSQLDataSet(const QString& nome, TSQLConnection* conexao, QObject* dono);
    Q_DISABLE_COPY_MOVE(TSQLDataSet)

    QString CommandText;
    TSQLConnection* SQLConnection;

    void Open();
    // Runs the command text without keeping rows.
    qint64 ExecSQL();
};

// Hands the command text a client sends to its query component and returns the rows.
class TDataSetProvider final : public QObject {
    Q_OBJECT
public:
    TDataSetProvider(const QString& nome, TSQLDataSet* dataSet, QObject* dono);
    Q_DISABLE_COPY_MOVE(TDataSetProvider)

    TSQLDataSet* DataSet() const { return m_dataSet; }
    TDataSet Executa(const QString& commandText);

private:
    TSQLDataSet* m_dataSet;
};

// The in-process provider connection of a server data module: client datasets reach the
// module's providers by name through it.
class TLocalConnection final : public QObject {
    Q_OBJECT
public:
    explicit TLocalConnection(QObject* dono);
    Q_DISABLE_COPY_MOVE(TLocalConnection)

    void Registra(TDataSetProvider* provedor);
    // Raises Exception for a name the module does not export.
    TDataSetProvider* Provedor(const QString& nome) const;

private:
    std::map<QString, TDataSetProvider*> m_provedores;
};

// The in-memory client dataset fed by a provider.
class TClientDataSet : public TDataSet {
public:
    TClientDataSet() = default;
    virtual ~TClientDataSet() = default;

    TLocalConnection* RemoteServer = nullptr;
    QString ProviderName;
    QString CommandText;

    // Sends the command text to the provider and keeps all rows, positioned on the first.
    void Open();
};
