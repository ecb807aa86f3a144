#pragma once

#include "data/DataSet.h"
#include "data/firebird/ErroFirebird.h"

#include <QVariantList>

namespace Firebird {
class ITransaction;
}
class TAnexo;

// A transaction (RAII): read committed, record version, wait on locks, read-write. Started on
// construction; an active one is rolled back by the destructor.
// Under these rules a writer that waited on a row another transaction then committed gets an
// update conflict (EFirebird class Conflito): work that must succeed under concurrency retries.
// Read-only transactions read and take generator values but write no rows; their commit costs no
// disk flush.
enum class TAcessoTransacao { LeituraEscrita, SomenteLeitura };

class TTransacao final {
public:
    explicit TTransacao(TAnexo& anexo, TAcessoTransacao acesso = TAcessoTransacao::LeituraEscrita);
    ~TTransacao();
    TTransacao(const TTransacao&) = delete;
    TTransacao& operator=(const TTransacao&) = delete;

    // Starts again after Commit() or Rollback(). A failure here is marked SemEfeito, as is any
    // failure of a read-only transaction.
    void Inicia();
    void Commit();
    // A connection that is already lost leaves nothing to undo: the transaction just ends.
    void Rollback();
    bool Ativa() const { return m_tra != nullptr; }

    // Runs one statement; parameters fill its "?" markers in order. A QVariant may hold null,
    // bool, int, qlonglong, double, QString, QDate, QTime, QDateTime or QByteArray (binary); a
    // BLOB parameter takes texts and bytes of any length. Returns the rows affected; the rows a
    // statement returns (a selectable procedure) are all fetched, dropped and counted.
    qint64 Executa(const QString& sql, const QVariantList& parametros = {});
    // Runs one statement without parameters, rows or a count, prepared and run in one call (one
    // round trip to a server instead of two).
    void ExecutaImediato(const QString& sql);
    // Runs one statement and returns all its rows, positioned on the first. EXECUTE PROCEDURE
    // and INSERT ... RETURNING give their single row.
    TDataSet Consulta(const QString& sql, const QVariantList& parametros = {});

    // Null once the attachment is gone.
    TAnexo* Anexo() const { return m_anexo; }
    Firebird::ITransaction* Interface() const { return m_tra; }

private:
    friend class TAnexo;
    qint64 ExecutaSql(const QString& sql, const QVariantList& parametros, TDataSet* destino);
    // A read-only transaction changes nothing, whatever failed in it.
    void MarcaSeSomenteLeitura(EFirebird& erro) const;
    TAnexo& AnexoAtivo();
    void Termina();
    void Desregistra();

    TAnexo* m_anexo;
    TAcessoTransacao m_acesso;
    bool m_reusaComandos = false; // keeps its statements prepared on the attachment
    Firebird::ITransaction* m_tra = nullptr;
};
