#include "PoolAnexos.h"

// --- TAnexoDoPool ----------------------------------------------------------------------------

TAnexoDoPool::~TAnexoDoPool() {
    Devolve();
}

TAnexoDoPool::TAnexoDoPool(TAnexoDoPool&& outro) noexcept
    : m_pool(outro.m_pool), m_anexo(std::move(outro.m_anexo)) {}

TAnexoDoPool& TAnexoDoPool::operator=(TAnexoDoPool&& outro) noexcept {
    if (this != &outro) {
        Devolve();
        m_pool = outro.m_pool;
        m_anexo = std::move(outro.m_anexo);
    }
    return *this;
}

void TAnexoDoPool::Devolve() {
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

TPoolAnexos::~TPoolAnexos() {
    Esvazia();
}

TPoolAnexos& TPoolAnexos::Global() {
    static TPoolAnexos pool;
    return pool;
}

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
    return {std::move(ocioso.anexo), ocioso.desde.elapsed() >= m_confianca.count()};
}

TAnexoDoPool TPoolAnexos::Obtem(const TParametrosConexao& parametros) {
    const TChave chave = Chave(parametros);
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
    if (!anexo->DesfazTransacoes() || !anexo->Conectado())
        return; // detached here
    const std::lock_guard<std::mutex> trava(m_mutex);
    auto& lista = m_ociosos[Chave(anexo->Parametros())];
    if (lista.size() < m_maximo) {
        lista.push_back({std::move(anexo), QElapsedTimer()});
        lista.back().desde.start();
    }
    // One too many is detached when `anexo` goes, after the lock is released.
}

void TPoolAnexos::Esvazia() {
    std::map<TChave, std::vector<TOcioso>> ociosos;
    {
        const std::lock_guard<std::mutex> trava(m_mutex);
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
