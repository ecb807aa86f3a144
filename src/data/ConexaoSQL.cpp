/*
 * A database connection that borrows attachments from a process-wide pool and runs statements
 * either in its single open transaction or, when none is open, each in a transaction of its own.
 * All work outside a transaction goes through NoAnexo. NoAnexo retries once on a fresh attachment
 * when the error reports a lost link with no effect. Statements run inside a transaction are
 * recorded, so that a commit whose answer is lost can be logged with what it contained. Close
 * drops the transaction before returning the attachment to the pool.
 */
#include "ConexaoSQL.h"

#include "LiteraisBinarios.h"
#include "services/untLib_Funcoes.h"

TSQLConnection::TSQLConnection(QObject* dono) : QObject(dono) {}

TSQLConnection::~TSQLConnection() {
    Close();
}

QString TSQLConnection::ParamValue(const QString& nome) const {
    // Returns the text after the first '=' of the first line whose name matches
    // case-insensitively: "Database=a=b" gives "a=b". It returns an empty string when no line
    // matches.
    for (const QString& linha : Params) {
        const auto igual = linha.indexOf(u'=');
        if (igual >= 0 && linha.left(igual).compare(nome, Qt::CaseInsensitive) == 0)
            return linha.mid(igual + 1);
    }
    return QString();
}

void TSQLConnection::Open() {
    if (Connected())
        return;
    if (ChamadaRemota)
        throw Exception(QStringLiteral("Conexão de chamada remota não disponível: %1").arg(ConnectionName));
    // Only the typed parameters pick the attachment; the Params lines play no part in it.
    m_anexo = TPoolAnexos::Global().Obtem(Parametros);
}

void TSQLConnection::Close() {
    m_transacao.reset();
    m_comandos.clear();
    if (m_anexo)
        m_anexo.Devolve();
}

bool TSQLConnection::Connected() const {
    return m_anexo && m_anexo->Conectado();
}

TAnexo& TSQLConnection::AnexoAberto() {
    // A dead attachment is discarded, not returned to the pool, and its transaction goes with it
    // before Open borrows a new one.
    if (m_anexo && !m_anexo->Conectado()) {
        m_transacao.reset();
        m_anexo.Descarta();
    }
    Open();
    return *m_anexo;
}

void TSQLConnection::NoAnexo(const std::function<void(TAnexo&)>& trabalho) {
    try {
        trabalho(AnexoAberto());
        return;
    } catch (const EFirebird& e) {
        // A retry happens only for a lost link whose work had no effect. Any other error, or a
        // second failure, reaches the caller.
        if (e.Classe() != ClasseErroFirebird::Perdida || !e.SemEfeito())
            throw;
    }
    Reconecta();
    trabalho(AnexoAberto());
}

void TSQLConnection::Reconecta() {
    m_transacao.reset();
    if (!m_anexo)
        return;
    // A server that went away took the idle attachments with it.
    TPoolAnexos::Global().Esvazia(m_anexo->Parametros());
    m_anexo.Descarta();
}

// The command log is cleared before the new transaction starts, and the transaction itself is
// created through NoAnexo, so a dead link is replaced first.
void TSQLConnection::StartTransaction() {
    if (InTransaction())
        throw Exception(QStringLiteral("Transaction already active"));
    m_comandos.clear();
    NoAnexo([this](TAnexo& anexo) { m_transacao = std::make_unique<TTransacao>(anexo); });
}

void TSQLConnection::Commit() {
    if (!InTransaction())
        throw Exception(QStringLiteral("Transaction not active"));
    try {
        m_transacao->Commit();
    } catch (const EFirebird& e) {
        // Only a lost link makes the outcome uncertain. Other errors are rethrown without a log
        // entry. The transaction and its log are cleared only after a commit succeeds.
        if (e.Classe() == ClasseErroFirebird::Perdida)
            RegistraConfirmacaoIncerta(e);
        throw;
    }
    m_transacao.reset();
    m_comandos.clear();
}

void TSQLConnection::RegistraConfirmacaoIncerta(const EFirebird& erro) const {
    try {
        GravaLog(
            QStringLiteral("Sem resposta do servidor à confirmação; a transação pode ter sido gravada (%1). "
                           "Comandos: %2")
                .arg(erro.Message().simplified(), m_comandos.join(QStringLiteral(" | "))),
            QStringLiteral("S"));
    } catch (const std::exception&) {
        // The database error is what the caller must hear of; a log that cannot be written now
        // changes nothing about it.
    }
}

void TSQLConnection::Rollback() {
    if (!InTransaction())
        throw Exception(QStringLiteral("Transaction not active"));
    m_transacao->Rollback();
    m_transacao.reset();
    m_comandos.clear();
}

bool TSQLConnection::InTransaction() const {
    return m_transacao && m_transacao->Ativa();
}

qint64 TSQLConnection::ExecuteDirect(const QString& sql, const QVariantList& parametros) {
    // Pictures and archives written by the statement generator go to the engine as parameters.
    if (parametros.isEmpty()) {
        // When the statement carries binary literals, the recursive call receives a non-empty list
        // and so does not split again.
        if (TComandoParametrizado comando = SeparaLiteraisBinarios(sql); !comando.parametros.isEmpty())
            return ExecuteDirect(comando.sql, comando.parametros);
    }
    // Inside a transaction there is no retry: the statement runs once on the transaction's
    // attachment and is added to the command log.
    if (InTransaction()) {
        m_comandos << sql;
        return m_transacao->Executa(sql, parametros);
    }
    qint64 linhas = 0;
    NoAnexo([&](TAnexo& anexo) { linhas = anexo.Executa(sql, parametros); });
    return linhas;
}

void TSQLConnection::ExecutaComando(const QString& sql) {
    // A statement carrying pictures or archives goes as a prepared one with parameters.
    if (TComandoParametrizado comando = SeparaLiteraisBinarios(sql); !comando.parametros.isEmpty()) {
        ExecuteDirect(comando.sql, comando.parametros);
        return;
    }
    if (InTransaction()) {
        m_comandos << sql;
        m_transacao->ExecutaImediato(sql);
        return;
    }
    // Outside a transaction each statement commits on its own. A retry can only follow an error
    // that reports no effect.
    NoAnexo([&](TAnexo& anexo) {
        TTransacao transacao(anexo);
        transacao.ExecutaImediato(sql);
        transacao.Commit();
    });
}

TDataSet TSQLConnection::Consulta(const QString& sql, const QVariantList& parametros) {
    // Queries inside a transaction are not added to the command log.
    if (InTransaction())
        return m_transacao->Consulta(sql, parametros);
    TDataSet dados;
    NoAnexo([&](TAnexo& anexo) { dados = anexo.Consulta(sql, parametros); });
    return dados;
}

std::unique_ptr<TSQLConnection> TSQLConnection::CloneConnection(QObject* dono) const {
    // Only settings are copied; the clone has no attachment or transaction until it is opened.
    auto clone = std::make_unique<TSQLConnection>(dono);
    clone->ConnectionName = ConnectionName;
    clone->DriverName = DriverName;
    clone->GetDriverFunc = GetDriverFunc;
    clone->LibraryName = LibraryName;
    clone->VendorLib = VendorLib;
    clone->LoginPrompt = LoginPrompt;
    clone->ChamadaRemota = ChamadaRemota;
    clone->Params = Params;
    clone->Parametros = Parametros;
    return clone;
}
