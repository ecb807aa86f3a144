/*
 * Joins client datasets to query components in the same process. TClientDataSet::Open asks its
 * TLocalConnection for a provider by name, the provider runs the command text through its
 * TSQLDataSet, and the rows come back by moving the dataset part out. Each Open replaces the
 * receiving dataset's whole TDataSet state: columns, rows, filter and position.
 */
#include "Provedores.h"

#include "data/ConexaoSQL.h"

TSQLDataSet::TSQLDataSet(const QString& nome, TSQLConnection* conexao, QObject* dono)
    : QObject(dono), SQLConnection(conexao) {
    setObjectName(nome);
}

void TSQLDataSet::Open() {
    Close();
    // Only the TDataSet base is assigned; the QObject part, CommandText and SQLConnection stay as
    // they were.
    static_cast<TDataSet&>(*this) = SQLConnection->Consulta(CommandText);
}

qint64 TSQLDataSet::ExecSQL() {
    return SQLConnection->ExecuteDirect(CommandText);
}

TDataSetProvider::TDataSetProvider(const QString& nome, TSQLDataSet* dataSet, QObject* dono)
    : QObject(dono), m_dataSet(dataSet) {
    setObjectName(nome);
}

TDataSet TDataSetProvider::Executa(const QString& commandText) {
    m_dataSet->Close();
    m_dataSet->CommandText = commandText;
    m_dataSet->Open();
    // Moving the rows out and closing afterwards leaves the query component closed and empty after
    // every call.
    TDataSet linhas = std::move(static_cast<TDataSet&>(*m_dataSet));
    m_dataSet->Close();
    return linhas;
}

TLocalConnection::TLocalConnection(QObject* dono) : QObject(dono) {}

void TLocalConnection::Registra(TDataSetProvider* provedor) {
    // A provider whose object name is already registered replaces the earlier one.
    m_provedores[provedor->objectName()] = provedor;
}

TDataSetProvider* TLocalConnection::Provedor(const QString& nome) const {
    const auto it = m_provedores.find(nome);
    if (it == m_provedores.end())
        throw Exception(QStringLiteral("Provider not exported: %1").arg(nome));
    return it->second;
}

void TClientDataSet::Open() {
    if (RemoteServer == nullptr)
        throw Exception(QStringLiteral("Missing data provider or data packet"));
    Close();
    static_cast<TDataSet&>(*this) = RemoteServer->Provedor(ProviderName)->Executa(CommandText);
}
