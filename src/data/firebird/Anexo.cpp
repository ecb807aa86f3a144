/*
 * Manages one attachment to a Firebird database through the engine's object interface. The
 * constructors build a parameter block and then attach or create; Desconecta and the destructor
 * roll back and detach. ComPrazo wraps engine calls in a watchdog, so a server that stops
 * answering marks the attachment lost (m_perdido) and is recorded as silent, which makes later
 * attempts fail at once. Queries share a read-only transaction kept in m_leitura and renewed after
 * kVidaLeituraMs, with its prepared statements in m_preparados. Statements, and queries that must
 * write, use short transactions of their own.
 */
#include "Anexo.h"

#include "Interno.h"
#include "Transacao.h"
#include "Vigia.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <algorithm>
#include <ibase.h>

using namespace FbInterno;

namespace {

using DpbPtr = std::unique_ptr<Firebird::IXpbBuilder, void (*)(Firebird::IXpbBuilder*)>;

// The engine counts its connect timeout in whole seconds.
int SegundosDoPrazo(int prazoMs) {
    // Rounds up, so the bound is never shorter than asked: 1500 ms gives 2 s and 1 ms gives 1 s.
    return (prazoMs + 999) / 1000;
}

QString TextoDoPrazo(int prazoMs) {
    return QStringLiteral("O servidor de banco de dados não respondeu em %1 s.")
        .arg(SegundosDoPrazo(prazoMs));
}

// The same error, saying first that the server did not answer in time.
EFirebird ErroDePrazo(const EFirebird& erro, int prazoMs, ClasseErroFirebird classe) {
    // The codes, the SQL state and the mark set by MarcaSemEfeito are carried over, so callers
    // that look at them still see the original error's values.
    EFirebird estouro(TextoDoPrazo(prazoMs) + QStringLiteral(" A conexão foi encerrada.\n") + erro.Message(),
                      erro.Codigos(), erro.SqlState(), classe);
    if (erro.SemEfeito())
        estouro.MarcaSemEfeito();
    return estouro;
}

void DescartaXpb(Firebird::IXpbBuilder* x) {
    x->dispose();
}

// The attachment's parameter block. An embedded location is restricted to the in-process engine:
// otherwise the client library may quietly reach the file through a local server.
DpbPtr MontaDpb(TStatus& status, const TParametrosConexao& p, const TCharset& charset, int tamanhoPagina) {
    // DpbPtr disposes of the builder on every exit, including when a Verifica below throws.
    DpbPtr dpb(Util()->getXpbBuilder(&status, Firebird::IXpbBuilder::DPB, nullptr, 0), DescartaXpb);
    status.Verifica();
    dpb->insertString(&status, isc_dpb_user_name, p.usuario.toUtf8().constData());
    dpb->insertString(&status, isc_dpb_password, p.senha.toUtf8().constData());
    if (!p.papel.isEmpty())
        dpb->insertString(&status, isc_dpb_sql_role_name, p.papel.toUtf8().constData());
    dpb->insertString(&status, isc_dpb_lc_ctype, charset.nome.toLatin1().constData());
    // Dialect 3 matches the dialect passed to prepare and execute in the statement code.
    dpb->insertInt(&status, isc_dpb_sql_dialect, 3);
    dpb->insertString(&status, isc_dpb_config, p.Embutido() ? "Providers=Engine12" : "Providers=Remote");
    // The timeout is set only for a server, and only when a bound was asked for.
    if (p.prazoMs > 0 && !p.Embutido())
        dpb->insertInt(&status, isc_dpb_connect_timeout, SegundosDoPrazo(p.prazoMs));
    // A positive page size means the database is being created; page size and default character
    // set only apply to a new database.
    if (tamanhoPagina > 0) {
        dpb->insertInt(&status, isc_dpb_page_size, tamanhoPagina);
        if (charset.id != 0)
            dpb->insertString(&status, isc_dpb_set_db_charset, charset.nome.toLatin1().constData());
    }
    // The errors of all the insert calls are checked here at once.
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

// A page size of 0 selects attaching to an existing database instead of creating one.
TAnexo::TAnexo(TParametrosConexao parametros) : TAnexo(std::move(parametros), TCriacao{}, 0) {}

TAnexo::TAnexo(TParametrosConexao parametros, TCriacao, int tamanhoPagina)
    : m_parametros(std::move(parametros)), m_preparados(std::make_unique<TComandosPreparados>()) {
    const TCharset charset = CharsetConexao(m_parametros.charset);
    const QByteArray local = m_parametros.local.toUtf8();
    TStatus status;
    DpbPtr dpb = MontaDpb(status, m_parametros, charset, tamanhoPagina);
    TRef<Firebird::IProvider> provedor(Master()->getDispatcher());
    const unsigned tamanho = dpb->getBufferLength(&status);
    const unsigned char* bloco = dpb->getBuffer(&status);
    status.Verifica();
    if (tamanhoPagina > 0) {
        // Only an embedded location names a file this process can check before the engine is
        // asked.
        if (m_parametros.Embutido() && QFileInfo::exists(m_parametros.local))
            throw EFirebird(QStringLiteral("O banco de dados já existe: %1").arg(m_parametros.local));
        m_att = provedor->createDatabase(&status, local.constData(), tamanho, bloco);
        if (status.Falhou())
            throw ErroCriacao(m_parametros.local, status.Erro(true));
    } else {
        const bool comPrazo = m_parametros.prazoMs > 0 && !Embutido();
        // A server already recorded as silent is refused at once, without waiting out the bound
        // again.
        if (comPrazo && ServidorCalado(m_parametros.local))
            throw EFirebird(TextoDoPrazo(m_parametros.prazoMs), {}, {}, ClasseErroFirebird::Recusada);
        QElapsedTimer relogio;
        relogio.start();
        m_att = provedor->attachDatabase(&status, local.constData(), tamanho, bloco);
        // The engine's answer to a server that accepted the link but never answered is a refusal
        // of another kind: say what happened.
        if (status.Falhou() && comPrazo &&
            relogio.elapsed() >= SegundosDoPrazo(m_parametros.prazoMs) * 1000 - 50) {
            // Recorded so that the next attach or call to this location fails fast.
            RegistraServidorCalado(m_parametros.local, m_parametros.prazoMs);
            throw ErroDePrazo(status.Erro(true), m_parametros.prazoMs, ClasseErroFirebird::Recusada);
        }
    }
    // Raises any other failure of the attach or the create.
    status.Verifica(true);
}

std::unique_ptr<TAnexo> TAnexo::Cria(TParametrosConexao parametros, int tamanhoPagina) {
    // A page size of zero or less falls back to 8192.
    return std::unique_ptr<TAnexo>(
        new TAnexo(std::move(parametros), TCriacao{}, tamanhoPagina > 0 ? tamanhoPagina : 8192));
}

void CriaBanco(const TParametrosConexao& parametros, int tamanhoPagina) {
    // If Desconecta throws, the unique_ptr still destroys the attachment, whose destructor
    // releases the handle.
    TAnexo::Cria(parametros, tamanhoPagina)->Desconecta();
}

TAnexo::~TAnexo() {
    // Desconecta may throw; then Solta releases the interface without a detach, so no exception
    // leaves the destructor.
    try {
        Desconecta();
    } catch (...) {
        Solta();
    }
    // Transaction objects that outlive the attachment are left with no pointer to it.
    for (TTransacao* t : m_transacoes)
        t->m_anexo = nullptr;
}

// Releases the interface without a detach; used when the link is lost or the detach failed. m_att
// is null afterwards either way.
void TAnexo::Solta() {
    if (m_att)
        m_att->release();
    m_att = nullptr;
}

void TAnexo::Desconecta() {
    if (!m_att)
        return;
    // Teardown order: the queries' read-only transaction and the prepared statements first, then
    // the other transactions are rolled back, and only then the detach.
    m_leitura.reset();
    m_preparados->Libera(m_perdido);
    DesfazTransacoes();
    // With the link lost, no detach is attempted; the handle is only released.
    if (m_perdido) {
        Solta();
        return;
    }
    try {
        ComPrazo([this] {
            TStatus status;
            m_att->detach(&status);
            if (status.Falhou())
                throw status.Erro();
        });
        m_att = nullptr; // detach() released it
    } catch (const EFirebird& erro) {
        Solta();
        // After either branch m_att is null; only a lost-connection error is swallowed, every
        // other one is rethrown.
        if (erro.Classe() != ClasseErroFirebird::Perdida)
            throw;
    }
}

void TAnexo::ExcluiBanco() {
    if (!Conectado())
        throw EFirebird(QStringLiteral("Sem conexão com o banco de dados a excluir."));
    // Same teardown order as Desconecta. If the drop fails, Verifica throws before m_att is
    // cleared, so the attachment can still be detached.
    m_leitura.reset();
    m_preparados->Libera();
    DesfazTransacoes();
    TStatus status;
    ComPrazo([&] {
        m_att->dropDatabase(&status);
        Verifica(status);
    });
    m_att = nullptr; // dropDatabase() released it
}

bool TAnexo::Conectado() const {
    // Both conditions are needed: a handle that is still held may belong to a lost link.
    return m_att && !m_perdido;
}

bool TAnexo::Ping() {
    if (!Conectado())
        return false;
    try {
        ComPrazo([this] {
            TStatus status;
            m_att->ping(&status);
            if (status.Falhou())
                throw status.Erro();
        });
    } catch (const EFirebird&) {
        // Any engine error, a timeout included, marks the attachment lost; no exception escapes
        // Ping.
        m_perdido = true;
    }
    return !m_perdido;
}

void TAnexo::ComPrazo(const std::function<void()>& chamada) {
    // Without a bound, for an embedded location or with no attachment, the call runs directly,
    // unwatched.
    if (m_parametros.prazoMs <= 0 || Embutido() || !m_att) {
        chamada();
        return;
    }
    if (ServidorCalado(m_parametros.local)) {
        // The call is refused before anything is sent, and the attachment is marked lost.
        m_perdido = true;
        EFirebird calado(TextoDoPrazo(m_parametros.prazoMs), {}, {}, ClasseErroFirebird::Perdida);
        calado.MarcaSemEfeito(); // nothing was sent
        throw calado;
    }
    // prazo watches this call for prazoMs; Estourou() tells afterwards whether the bound ran out.
    const TPrazoChamada prazo(m_att, m_parametros.prazoMs);
    try {
        chamada();
        if (prazo.Estourou())
            m_perdido = true; // answered just as the link was cut
    } catch (const EFirebird& erro) {
        // Errors that came before the bound ran out are rethrown unchanged.
        if (!prazo.Estourou())
            throw;
        m_perdido = true;
        RegistraServidorCalado(m_parametros.local, m_parametros.prazoMs);
        throw ErroDePrazo(erro, m_parametros.prazoMs, ClasseErroFirebird::Perdida);
    }
}

void TAnexo::Verifica(TStatus& status) {
    if (!status.Falhou())
        return;
    const EFirebird erro = status.Erro();
    // The lost mark is set before the throw, so it holds even when the caller catches the error.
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
    // Commit is reached only when Executa returned normally.
    transacao.Commit();
    return linhas;
}

namespace {
constexpr long kAtualizacaoEmLeitura = 335544361; // attempted update during read-only transaction

// How long the queries' read-only transaction serves before the next query ends it and starts
// another: long enough for the queries of one ticket, short enough that objects it used (which no
// one may drop while it lasts) are let go soon.
constexpr qint64 kVidaLeituraMs = 2000;

} // namespace

TTransacao& TAnexo::TransacaoDeLeitura() {
    // Renewed when it is no longer active or when it is older than kVidaLeituraMs counted from its
    // start, not from its last use. Example: queries at 0, 1.5 and 2.1 s; the third one commits
    // the old transaction and starts a new one.
    if (m_leitura && (!m_leitura->Ativa() || m_idadeLeitura.hasExpired(kVidaLeituraMs)))
        EncerraLeitura();
    if (!m_leitura) {
        m_leitura = std::make_unique<TTransacao>(*this, TAcessoTransacao::SomenteLeitura);
        // Lets this transaction's statements stay prepared in m_preparados between queries.
        m_leitura->m_reusaComandos = true;
        m_idadeLeitura.start();
    }
    return *m_leitura;
}

void TAnexo::EncerraLeitura() {
    // Prepared statements, like the transaction, keep what they read from being dropped.
    m_preparados->Libera(!Conectado());
    // Moved out before the commit, so m_leitura is empty even if Commit throws.
    std::unique_ptr<TTransacao> leitura = std::move(m_leitura);
    if (leitura && leitura->Ativa())
        leitura->Commit();
}

TDataSet TAnexo::Consulta(const QString& sql, const QVariantList& parametros) {
    try {
        return TransacaoDeLeitura().Consulta(sql, parametros);
    } catch (const EFirebird& e) {
        // Only the read-only refusal is retried, in a read-write transaction; every other error
        // reaches the caller.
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
                       [this](const TTransacao* t) { return t != m_leitura.get() && t->Ativa(); });
}

bool TAnexo::DesfazTransacoes() {
    bool ok = true;
    // Loops over a copy, so the loop does not depend on m_transacoes staying unchanged while
    // transactions roll back; one failure does not stop the others.
    for (TTransacao* t : std::vector<TTransacao*>(m_transacoes)) {
        if (!t->Ativa() || t == m_leitura.get())
            continue;
        try {
            t->Rollback();
        } catch (const std::exception&) {
            ok = false;
        }
    }
    return ok;
}
