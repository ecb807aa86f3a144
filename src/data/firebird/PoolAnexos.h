#pragma once

#include "data/firebird/Anexo.h"

#include <QElapsedTimer>
#include <chrono>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <tuple>
#include <vector>

class TPoolAnexos;

// An attachment lent by the pool (move-only). Going out of scope gives it back: whatever
// transaction is still open is rolled back, and a broken attachment is detached instead of kept.
class TAnexoDoPool final {
public:
    TAnexoDoPool() = default;
    ~TAnexoDoPool();
    TAnexoDoPool(TAnexoDoPool&& outro) noexcept;
    TAnexoDoPool& operator=(TAnexoDoPool&& outro) noexcept;
    TAnexoDoPool(const TAnexoDoPool&) = delete;
    TAnexoDoPool& operator=(const TAnexoDoPool&) = delete;

    TAnexo& operator*() const { return *m_anexo; }
    TAnexo* operator->() const { return m_anexo.get(); }
    TAnexo* get() const { return m_anexo.get(); }
    explicit operator bool() const { return m_anexo != nullptr; }

    // Gives the attachment back now.
    void Devolve();
    // Detaches it instead of giving it back (e.g. after the caller saw it fail).
    void Descarta();

private:
    friend class TPoolAnexos;
    TAnexoDoPool(TPoolAnexos* pool, std::unique_ptr<TAnexo> anexo)
        : m_pool(pool), m_anexo(std::move(anexo)) {}

    TPoolAnexos* m_pool = nullptr;
    std::unique_ptr<TAnexo> m_anexo;
};

// Warm attachments kept per (location, user, password, role, character set, bound), so a short
// call costs no attach. An attachment that has been idle for longer than `confianca` is pinged
// before it is lent and replaced when dead (after a server restart or a killed attachment); one
// handed back moments ago is lent without that round trip, and a link that died meanwhile shows
// at its first call, where the connection component attaches anew (TSQLConnection). Safe to use
// from several threads; each lent attachment belongs to one thread at a time.
class TPoolAnexos final {
public:
    explicit TPoolAnexos(int maximoOciososPorBanco = 4,
                         std::chrono::milliseconds confianca = std::chrono::milliseconds(1000));
    ~TPoolAnexos();
    TPoolAnexos(const TPoolAnexos&) = delete;
    TPoolAnexos& operator=(const TPoolAnexos&) = delete;

    // The process-wide pool.
    static TPoolAnexos& Global();

    // A live attachment for these parameters: an idle one, or a new one (EFirebird when the
    // attach fails).
    TAnexoDoPool Obtem(const TParametrosConexao& parametros);
    // Attaches on a thread of its own and keeps the attachment idle, so that a program's own
    // start-up work overlaps the engine's loading and the attach. The first Obtem for these
    // parameters waits for it instead of attaching a second time, and raises its failure, if it
    // failed, rather than waiting for a second one.
    void Prepara(const TParametrosConexao& parametros);
    // Detaches every idle attachment (tests, shutdown). Lent ones come back as usual.
    void Esvazia();
    // Detaches the idle attachments to one database (its server went away: they are dead too).
    void Esvazia(const TParametrosConexao& parametros);
    int Ociosos() const;

private:
    friend class TAnexoDoPool;
    using TChave = std::tuple<QString, QString, QString, QString, QString, int>;
    struct TOcioso {
        std::unique_ptr<TAnexo> anexo;
        QElapsedTimer desde;
    };
    static TChave Chave(const TParametrosConexao& p);
    // The most recently returned idle attachment and whether it needs a ping.
    std::pair<std::unique_ptr<TAnexo>, bool> RetiraOcioso(const TChave& chave);
    std::exception_ptr AguardaPreparo(const TChave& chave);
    void AguardaPreparos();
    void Recebe(std::unique_ptr<TAnexo> anexo);

    const size_t m_maximo;
    const std::chrono::milliseconds m_confianca;
    mutable std::mutex m_mutex;
    std::map<TChave, std::vector<TOcioso>> m_ociosos;
    std::map<TChave, std::shared_future<std::exception_ptr>> m_preparos;
};
