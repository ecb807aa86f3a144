#include "Anexo.h"

#include "Interno.h"
#include "Transacao.h"

#include <QFileInfo>
#include <algorithm>
#include <ibase.h>

using namespace FbInterno;

namespace {

using DpbPtr = std::unique_ptr<Firebird::IXpbBuilder, void (*)(Firebird::IXpbBuilder*)>;

void DescartaXpb(Firebird::IXpbBuilder* x) {
    x->dispose();
}

// The attachment's parameter block. An embedded location is restricted to the in-process engine:
// otherwise the client library may quietly reach the file through a local server.
DpbPtr MontaDpb(TStatus& status, const TParametrosConexao& p, const TCharset& charset, int tamanhoPagina) {
    DpbPtr dpb(Util()->getXpbBuilder(&status, Firebird::IXpbBuilder::DPB, nullptr, 0), DescartaXpb);
    status.Verifica();
    dpb->insertString(&status, isc_dpb_user_name, p.usuario.toUtf8().constData());
    dpb->insertString(&status, isc_dpb_password, p.senha.toUtf8().constData());
    if (!p.papel.isEmpty())
        dpb->insertString(&status, isc_dpb_sql_role_name, p.papel.toUtf8().constData());
    dpb->insertString(&status, isc_dpb_lc_ctype, charset.nome.toLatin1().constData());
    dpb->insertInt(&status, isc_dpb_sql_dialect, 3);
    dpb->insertString(&status, isc_dpb_config, p.Embutido() ? "Providers=Engine12" : "Providers=Remote");
    if (tamanhoPagina > 0) {
        dpb->insertInt(&status, isc_dpb_page_size, tamanhoPagina);
        if (charset.id != 0)
            dpb->insertString(&status, isc_dpb_set_db_charset, charset.nome.toLatin1().constData());
    }
    status.Verifica();
    return dpb;
}

// A failed create names the database before the engine's own text ("File exists", "Permission
// denied", ...), keeping the codes.
EFirebird ErroCriacao(const QString& local, const EFirebird& erro) {
    return EFirebird(
        QStringLiteral("Não foi possível criar o banco de dados %1:\n%2").arg(local, erro.Message()),
        erro.Codigos(), erro.SqlState(), erro.Classe());
}

} // namespace

TAnexo::TAnexo(TParametrosConexao parametros) : TAnexo(std::move(parametros), TCriacao{}, 0) {}

TAnexo::TAnexo(TParametrosConexao parametros, TCriacao, int tamanhoPagina)
    : m_parametros(std::move(parametros)) {
    const TCharset charset = CharsetConexao(m_parametros.charset);
    const QByteArray local = m_parametros.local.toUtf8();
    TStatus status;
    DpbPtr dpb = MontaDpb(status, m_parametros, charset, tamanhoPagina);
    TRef<Firebird::IProvider> provedor(Master()->getDispatcher());
    const unsigned tamanho = dpb->getBufferLength(&status);
    const unsigned char* bloco = dpb->getBuffer(&status);
    status.Verifica();
    if (tamanhoPagina > 0) {
        if (m_parametros.Embutido() && QFileInfo::exists(m_parametros.local))
            throw EFirebird(QStringLiteral("O banco de dados já existe: %1").arg(m_parametros.local));
        m_att = provedor->createDatabase(&status, local.constData(), tamanho, bloco);
        if (status.Falhou())
            throw ErroCriacao(m_parametros.local, status.Erro(true));
    } else {
        m_att = provedor->attachDatabase(&status, local.constData(), tamanho, bloco);
    }
    status.Verifica(true);
}

std::unique_ptr<TAnexo> TAnexo::Cria(TParametrosConexao parametros, int tamanhoPagina) {
    return std::unique_ptr<TAnexo>(
        new TAnexo(std::move(parametros), TCriacao{}, tamanhoPagina > 0 ? tamanhoPagina : 8192));
}

void CriaBanco(const TParametrosConexao& parametros, int tamanhoPagina) {
    TAnexo::Cria(parametros, tamanhoPagina)->Desconecta();
}

TAnexo::~TAnexo() {
    try {
        Desconecta();
    } catch (...) {
        Solta();
    }
    for (TTransacao* t : m_transacoes)
        t->m_anexo = nullptr;
}

void TAnexo::Solta() {
    if (m_att)
        m_att->release();
    m_att = nullptr;
}

void TAnexo::Desconecta() {
    if (!m_att)
        return;
    DesfazTransacoes();
    if (m_perdido) {
        Solta();
        return;
    }
    TStatus status;
    m_att->detach(&status);
    if (!status.Falhou()) {
        m_att = nullptr; // detach() released it
        return;
    }
    const EFirebird erro = status.Erro();
    Solta();
    if (erro.Classe() != ClasseErroFirebird::Perdida)
        throw erro;
}

void TAnexo::ExcluiBanco() {
    if (!Conectado())
        throw EFirebird(QStringLiteral("Sem conexão com o banco de dados a excluir."));
    DesfazTransacoes();
    TStatus status;
    m_att->dropDatabase(&status);
    Verifica(status);
    m_att = nullptr; // dropDatabase() released it
}

bool TAnexo::Conectado() const {
    return m_att && !m_perdido;
}

bool TAnexo::Ping() {
    if (!Conectado())
        return false;
    TStatus status;
    m_att->ping(&status);
    if (status.Falhou()) {
        m_perdido = true;
        return false;
    }
    return true;
}

void TAnexo::Verifica(TStatus& status) {
    if (!status.Falhou())
        return;
    const EFirebird erro = status.Erro();
    Falhou(erro);
    throw erro;
}

void TAnexo::Falhou(const EFirebird& erro) {
    if (erro.Classe() == ClasseErroFirebird::Perdida)
        m_perdido = true;
}

qint64 TAnexo::Executa(const QString& sql, const QVariantList& parametros) {
    TTransacao transacao(*this);
    const qint64 linhas = transacao.Executa(sql, parametros);
    transacao.Commit();
    return linhas;
}

namespace {
constexpr long kAtualizacaoEmLeitura = 335544361; // attempted update during read-only transaction
}

TDataSet TAnexo::Consulta(const QString& sql, const QVariantList& parametros) {
    // Most queries only read: a read-only transaction spares the commit its disk flush. A
    // selectable procedure that writes rows is refused there, and runs again read-write.
    try {
        TTransacao leitura(*this, TAcessoTransacao::SomenteLeitura);
        TDataSet dados = leitura.Consulta(sql, parametros);
        leitura.Commit();
        return dados;
    } catch (const EFirebird& e) {
        if (!e.TemCodigo(kAtualizacaoEmLeitura))
            throw;
    }
    TTransacao transacao(*this);
    TDataSet dados = transacao.Consulta(sql, parametros);
    transacao.Commit();
    return dados;
}

bool TAnexo::TemTransacaoAtiva() const {
    return std::any_of(m_transacoes.begin(), m_transacoes.end(),
                       [](const TTransacao* t) { return t->Ativa(); });
}

bool TAnexo::DesfazTransacoes() {
    bool ok = true;
    for (TTransacao* t : std::vector<TTransacao*>(m_transacoes)) {
        if (!t->Ativa())
            continue;
        try {
            t->Rollback();
        } catch (const std::exception&) {
            ok = false;
        }
    }
    return ok;
}
