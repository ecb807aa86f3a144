#pragma once

#include "data/DataSet.h"
#include "data/firebird/PoolAnexos.h"
#include "data/firebird/Transacao.h"

#include <QObject>
#include <QStringList>
#include <QVariantList>
#include <memory>

// The database connection component, opened on a warm attachment from the process-wide pool.
// What reaches the engine is the typed `Parametros`; the driver settings and the "Name=Value" list
// are the family's description of the connection (messages name its "Database"). Statements run in
// the connection's open transaction when there is one, else each in a transaction of its own.
class TSQLConnection final : public QObject {
    Q_OBJECT
public:
    explicit TSQLConnection(QObject* dono = nullptr);
    ~TSQLConnection() override;
    Q_DISABLE_COPY_MOVE(TSQLConnection)

    QString ConnectionName;
    QString DriverName;
    QString GetDriverFunc;
    QString LibraryName;
    QString VendorLib;
    bool LoginPrompt = false;
    // A remote-call connection: configured but never opened (no such transport here).
    bool ChamadaRemota = false;
    QStringList Params;
    // Where and as whom the connection attaches.
    TParametrosConexao Parametros;

    QString ParamValue(const QString& nome) const;

    void Open();
    void Close();
    bool Connected() const;

    void StartTransaction();
    void Commit();
    void Rollback();
    bool InTransaction() const;

    // Runs one statement (opening the connection when closed).
    qint64 ExecuteDirect(const QString& sql, const QVariantList& parametros = {});
    // Runs a query and returns all its rows.
    TDataSet Consulta(const QString& sql, const QVariantList& parametros = {});

    // A new, closed connection with the same settings and parameters.
    std::unique_ptr<TSQLConnection> CloneConnection(QObject* dono = nullptr) const;

private:
    TAnexo& AnexoAberto();

    TAnexoDoPool m_anexo;
    std::unique_ptr<TTransacao> m_transacao;
};
