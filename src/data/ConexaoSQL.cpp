#include "ConexaoSQL.h"

#include "LiteraisBinarios.h"

TSQLConnection::TSQLConnection(QObject* dono) : QObject(dono) {}

TSQLConnection::~TSQLConnection() {
    Close();
}

QString TSQLConnection::ParamValue(const QString& nome) const {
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
    m_anexo = TPoolAnexos::Global().Obtem(Parametros);
}

void TSQLConnection::Close() {
    m_transacao.reset();
    if (m_anexo)
        m_anexo.Devolve();
}

bool TSQLConnection::Connected() const {
    return m_anexo && m_anexo->Conectado();
}

TAnexo& TSQLConnection::AnexoAberto() {
    if (m_anexo && !m_anexo->Conectado()) {
        m_transacao.reset();
        m_anexo.Descarta();
    }
    Open();
    return *m_anexo;
}

void TSQLConnection::StartTransaction() {
    TAnexo& anexo = AnexoAberto();
    if (m_transacao && m_transacao->Ativa())
        throw Exception(QStringLiteral("Transaction already active"));
    m_transacao = std::make_unique<TTransacao>(anexo);
}

void TSQLConnection::Commit() {
    if (!InTransaction())
        throw Exception(QStringLiteral("Transaction not active"));
    m_transacao->Commit();
    m_transacao.reset();
}

void TSQLConnection::Rollback() {
    if (!InTransaction())
        throw Exception(QStringLiteral("Transaction not active"));
    m_transacao->Rollback();
    m_transacao.reset();
}

bool TSQLConnection::InTransaction() const {
    return m_transacao && m_transacao->Ativa();
}

qint64 TSQLConnection::ExecuteDirect(const QString& sql, const QVariantList& parametros) {
    // Pictures and archives written by the statement generator go to the engine as parameters.
    if (parametros.isEmpty()) {
        if (TComandoParametrizado comando = SeparaLiteraisBinarios(sql); !comando.parametros.isEmpty())
            return ExecuteDirect(comando.sql, comando.parametros);
    }
    if (InTransaction())
        return m_transacao->Executa(sql, parametros);
    return AnexoAberto().Executa(sql, parametros);
}

TDataSet TSQLConnection::Consulta(const QString& sql, const QVariantList& parametros) {
    if (InTransaction())
        return m_transacao->Consulta(sql, parametros);
    return AnexoAberto().Consulta(sql, parametros);
}

std::unique_ptr<TSQLConnection> TSQLConnection::CloneConnection(QObject* dono) const {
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
