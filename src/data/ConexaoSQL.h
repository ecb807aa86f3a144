#pragma once

#include "data/DataSet.h"
#include "data/firebird/PoolAnexos.h"
#include "data/firebird/Transacao.h"

#include <QObject>
#include <QStringList>
#include <QVariantList>
#include <functional>
#include <memory>

// The database connection component, opened on a warm attachment from the process-wide pool.
// What reaches the engine is the typed `Parametros`; the driver settings and the "Name=Value" list
// are the family's description of the connection (messages name its "Database"). Statements run in
// the connection's open transaction when there is one, else each in a transaction of its own.
// A link found dead before anything was done (the server restarted, the attachment was killed)
// is replaced once, and the work runs on the new attachment; nothing is run again once a
// statement may have changed the database.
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
    // Runs one statement of a script: no parameters, no rows, no count; prepared and run in one
    // call.
    void ExecutaComando(const QString& sql);
    // Runs a query and returns all its rows.
    TDataSet Consulta(const QString& sql, const QVariantList& parametros = {});

    // A new, closed connection with the same settings and parameters.
    std::unique_ptr<TSQLConnection> CloneConnection(QObject* dono = nullptr) const;

private:
    TAnexo& AnexoAberto();
    // Runs `trabalho` on the open attachment, once more on a new one when the first failed on a
    // dead link before doing anything.
    void NoAnexo(const std::function<void(TAnexo&)>& trabalho);
    void Reconecta();
    // A commit whose answer was lost may have been applied: the log keeps what it held.
    void RegistraConfirmacaoIncerta(const EFirebird& erro) const;

    TAnexoDoPool m_anexo;
    std::unique_ptr<TTransacao> m_transacao;
    QStringList m_comandos; // statements of the open transaction
};
