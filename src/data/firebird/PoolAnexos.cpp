/*
 * Pairs a lending handle with a keyed pool of idle attachments. Obtem first waits for any
 * background attach that Prepara started for the same key, then lends an idle attachment, pinging
 * it if it sat too long, or attaches anew. The handle's Devolve passes it to Recebe, which rolls
 * back, drops broken ones and keeps at most m_maximo per key. One mutex guards both maps, and
 * waits on preparations and the detaching of dropped attachments are done with it released.
 */
#include "PoolAnexos.h"

// --- TAnexoDoPool ----------------------------------------------------------------------------

TAnexoDoPool::~TAnexoDoPool() {
    Devolve();
}

TAnexoDoPool::TAnexoDoPool(TAnexoDoPool&& outro) noexcept
    : m_pool(outro.m_pool), m_anexo(std::move(outro.m_anexo)) {}

TAnexoDoPool& TAnexoDoPool::operator=(TAnexoDoPool&& outro) noexcept {
    if (this != &outro) {
        // The attachment held so far goes back to its own pool before the other one is taken over.
        Devolve();
        m_pool = outro.m_pool;
        m_anexo = std::move(outro.m_anexo);
    }
    return *this;
}

void TAnexoDoPool::Devolve() {
    // Without a pool the attachment is only detached; after the move into Recebe the reset finds
    // nothing left.
    if (m_anexo && m_pool)
        m_pool->Recebe(std::move(m_anexo));
    m_anexo.reset();
}

void TAnexoDoPool::Descarta() {
    m_anexo.reset();
}

// --- TPoolAnexos -----------------------------------------------------------------------------

TPoolAnexos::TPoolAnexos(int maximoOciososPorBanco, std::chrono::milliseconds confianca)
    : m_maximo(static_cast<size_t>(std::max(0, maximoOciososPorBanco))), m_confianca(confianca) {}

// Preparation threads call Recebe on this pool, so they are waited for before the idle lists go.
TPoolAnexos::~TPoolAnexos() {
    AguardaPreparos();
    Esvazia();
}

TPoolAnexos& TPoolAnexos::Global() {
    static TPoolAnexos pool;
    return pool;
}

// User, role and character set compare without case, and the character set also without
// surrounding blanks; location and password compare exactly, so sysdba and SYSDBA share idle
// attachments.
TPoolAnexos::TChave TPoolAnexos::Chave(const TParametrosConexao& p) {
    return {p.local,           p.usuario.toUpper(),           p.senha,
            p.papel.toUpper(), p.charset.trimmed().toUpper(), p.prazoMs};
}

std::pair<std::unique_ptr<TAnexo>, bool> TPoolAnexos::RetiraOcioso(const TChave& chave) {
    const std::lock_guard<std::mutex> trava(m_mutex);
    const auto it = m_ociosos.find(chave);
    if (it == m_ociosos.end() || it->second.empty())
        return {nullptr, false};
    TOcioso ocioso = std::move(it->second.back());
    it->second.pop_back();
    // With the default 1000 ms, an attachment idle for 1500 ms comes back marked for a ping, and
    // one returned 200 ms ago does not.
    return {std::move(ocioso.anexo), ocioso.desde.elapsed() >= m_confianca.count()};
}

void TPoolAnexos::Prepara(const TParametrosConexao& parametros) {
    const TChave chave = Chave(parametros);
    const std::lock_guard<std::mutex> trava(m_mutex);
    // A preparation still on record for this key, running or finished, makes a second call do
    // nothing.
    if (m_preparos.count(chave) != 0)
        return;
    m_preparos[chave] = std::async(std::launch::async, [this, parametros]() -> std::exception_ptr {
                            try {
                                Recebe(std::make_unique<TAnexo>(parametros));
                                return nullptr;
                            } catch (...) {
                                return std::current_exception();
                            }
                        }).share();
}

// Waits for the preparation of these parameters, if one was started, and forgets it: its failure,
// or none.
std::exception_ptr TPoolAnexos::AguardaPreparo(const TChave& chave) {
    std::shared_future<std::exception_ptr> preparo;
    {
        const std::lock_guard<std::mutex> trava(m_mutex);
        const auto it = m_preparos.find(chave);
        if (it == m_preparos.end())
            return nullptr;
        preparo = it->second;
    }
    // The wait happens without the lock because the preparing thread ends in Recebe, which takes
    // the same mutex.
    const std::exception_ptr erro = preparo.get();
    const std::lock_guard<std::mutex> trava(m_mutex);
    const auto it = m_preparos.find(chave);
    // The entry is erased only if it has finished, so a preparation started again after another
    // waiter erased this one stays on record.
    if (it != m_preparos.end() && it->second.wait_for(std::chrono::seconds(0)) == std::future_status::ready)
        m_preparos.erase(it);
    return erro;
}

void TPoolAnexos::AguardaPreparos() {
    std::map<TChave, std::shared_future<std::exception_ptr>> preparos;
    {
        const std::lock_guard<std::mutex> trava(m_mutex);
        preparos = m_preparos;
    }
    for (const auto& [chave, preparo] : preparos)
        AguardaPreparo(chave);
}

TAnexoDoPool TPoolAnexos::Obtem(const TParametrosConexao& parametros) {
    const TChave chave = Chave(parametros);
    // A failed preparation is raised here once and then forgotten, so the next call attaches by
    // itself.
    if (const std::exception_ptr erro = AguardaPreparo(chave))
        std::rethrow_exception(erro);
    for (;;) {
        auto [anexo, testar] = RetiraOcioso(chave);
        if (!anexo)
            break;
        if (!testar || anexo->Ping())
            return TAnexoDoPool(this, std::move(anexo));
    } // a dead one is detached as it goes out of scope
    return TAnexoDoPool(this, std::make_unique<TAnexo>(parametros));
}

void TPoolAnexos::Recebe(std::unique_ptr<TAnexo> anexo) {
    // A failed rollback or a lost link leaves `anexo` to detach when it goes at return.
    if (!anexo->DesfazTransacoes() || !anexo->Conectado())
        return; // detached here
    const std::lock_guard<std::mutex> trava(m_mutex);
    auto& lista = m_ociosos[Chave(anexo->Parametros())];
    // With m_maximo at 0, which a negative constructor argument is clamped to, nothing is kept.
    if (lista.size() < m_maximo) {
        lista.push_back({std::move(anexo), QElapsedTimer()});
        lista.back().desde.start();
    }
    // One too many is detached when `anexo` goes, after the lock is released.
}

void TPoolAnexos::Esvazia() {
    AguardaPreparos();
    std::map<TChave, std::vector<TOcioso>> ociosos;
    {
        const std::lock_guard<std::mutex> trava(m_mutex);
        // The lists are swapped out under the lock so their attachments detach when the local map
        // goes, after the lock is released.
        ociosos.swap(m_ociosos);
    }
}

void TPoolAnexos::Esvazia(const TParametrosConexao& parametros) {
    std::vector<TOcioso> ociosos;
    {
        const std::lock_guard<std::mutex> trava(m_mutex);
        const auto it = m_ociosos.find(Chave(parametros));
        if (it != m_ociosos.end())
            ociosos.swap(it->second);
    }
}

int TPoolAnexos::Ociosos() const {
    const std::lock_guard<std::mutex> trava(m_mutex);
    size_t n = 0;
    for (const auto& [chave, lista] : m_ociosos)
        n += lista.size();
    return static_cast<int>(n);
}
