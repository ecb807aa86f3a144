#pragma once

#include "data/DataSet.h"
#include "data/firebird/ErroFirebird.h"
#include "data/firebird/ParametrosConexao.h"

#include <QElapsedTimer>
#include <QVariantList>
#include <functional>
#include <memory>
#include <vector>

namespace Firebird {
class IAttachment;
}
namespace FbInterno {
class TStatus;
class TComandosPreparados;
} // namespace FbInterno
class TTransacao;

// One attachment to a database (RAII): attached on construction, detached on destruction.
// An embedded location is opened by this process's engine only (never silently through a local
// server); the engine then locks the file for this process.
// On a server, every call is bounded by the parameters' prazoMs (see TPrazoChamada): the attach
// gives up after it and a call that blocks longer has its link cut.
// Not thread-safe: one thread at a time per attachment.
class TAnexo final {
public:
    // Attaches; throws EFirebird (class Recusada when the server cannot be reached).
    explicit TAnexo(TParametrosConexao parametros);
    // Creates the database (default character set = the connection's) and returns it attached.
    // An existing file is an error.
    static std::unique_ptr<TAnexo> Cria(TParametrosConexao parametros, int tamanhoPagina = 8192);
    // Rolls back what is still open and detaches; errors are ignored here.
    ~TAnexo();
    TAnexo(const TAnexo&) = delete;
    TAnexo& operator=(const TAnexo&) = delete;

    // Rolls back open transactions and detaches. A connection already lost is not an error.
    void Desconecta();
    // False after Desconecta() or once an operation found the connection lost.
    bool Conectado() const;
    // Drops the database and ends the attachment (it must be the database's only attachment).
    void ExcluiBanco();
    // Asks the engine whether the attachment is still alive (a round trip for a server).
    bool Ping();
    bool Embutido() const { return m_parametros.Embutido(); }
    const TParametrosConexao& Parametros() const { return m_parametros; }

    // One statement in a transaction of its own, committed on success, rolled back on error.
    // Returns the rows affected.
    qint64 Executa(const QString& sql, const QVariantList& parametros = {});
    // One query. One that only reads runs in the attachment's read-only transaction, which stays
    // open from one query to the next for a short while, so that a query costs no start and no
    // commit: read committed, each statement sees what was committed before it, and a read-only
    // one holds back neither the garbage collection nor any writer. A selectable procedure that
    // writes is refused there and runs in a read-write transaction of its own, committed after
    // its rows were fetched, so its work is kept.
    // A generator advanced by a query of the read-only transaction is written to disk with the
    // next commit on the database, which is the commit of the row that uses the value.
    TDataSet Consulta(const QString& sql, const QVariantList& parametros = {});
    // Ends the read-only transaction of the queries (the next query starts another).
    void EncerraLeitura();

    // Whether a transaction other than the queries' read-only one is open.
    bool TemTransacaoAtiva() const;
    // Rolls back every transaction still open here but the queries' read-only one; false when one
    // could not be rolled back.
    bool DesfazTransacoes();

    // Runs calls to the engine within the connection's bound; a call cut by the watchdog raises
    // a lost connection that says so.
    void ComPrazo(const std::function<void()>& chamada);

    // The engine's attachment, for this layer's own use.
    Firebird::IAttachment* Interface() const { return m_att; }

private:
    struct TCriacao {};
    TAnexo(TParametrosConexao parametros, TCriacao, int tamanhoPagina);
    friend class TTransacao;
    // Throws the status's error; a lost connection marks the attachment as broken.
    void Verifica(FbInterno::TStatus& status);
    void Falhou(const EFirebird& erro);
    void Solta();
    TTransacao& TransacaoDeLeitura();

    TParametrosConexao m_parametros;
    Firebird::IAttachment* m_att = nullptr;
    bool m_perdido = false;
    std::vector<TTransacao*> m_transacoes; // every live transaction object on this attachment
    std::unique_ptr<TTransacao> m_leitura; // the queries' read-only transaction
    QElapsedTimer m_idadeLeitura;
    std::unique_ptr<FbInterno::TComandosPreparados> m_preparados; // its statements, while it lasts
};

// Creates a database for the admin tool and detaches. An existing file is an error.
void CriaBanco(const TParametrosConexao& parametros, int tamanhoPagina = 8192);
