#include "SessoesWeb.h"

#include <sodium.h>

QByteArray IdAleatorio() {
    if (sodium_init() < 0)
        qFatal("libsodium could not start");
    QByteArray bytes(16, Qt::Uninitialized);
    randombytes_buf(bytes.data(), static_cast<size_t>(bytes.size()));
    return bytes.toHex();
}

QByteArray TSessoesWeb::Abre(const QHash<QString, int>& usuarios, const QString& nome, const QDateTime& agora,
                             const QHash<QString, QString>& nomes, const QSet<QString>& administrador) {
    Limpa(agora);
    const QByteArray id = IdAleatorio();
    m_sessoes.insert(id, {usuarios, nome, IdAleatorio(), agora.addSecs(kDuracaoS), nomes, administrador});
    return id;
}

std::optional<TSessoesWeb::TSessao> TSessoesWeb::Sessao(const QByteArray& id, const QDateTime& agora) {
    const auto it = m_sessoes.find(id);
    if (it == m_sessoes.end())
        return std::nullopt;
    if (it->expira <= agora) {
        m_sessoes.erase(it);
        return std::nullopt;
    }
    return *it;
}

void TSessoesWeb::Encerra(const QByteArray& id) {
    m_sessoes.remove(id);
}

void TSessoesWeb::Limpa(const QDateTime& agora) {
    for (auto it = m_sessoes.begin(); it != m_sessoes.end();)
        it = it->expira <= agora ? m_sessoes.erase(it) : std::next(it);
}

bool TLimiteTentativas::Bloqueado(std::deque<qint64>& falhas, qint64 agoraMs) const {
    while (!falhas.empty() && agoraMs - falhas.front() >= kJanelaMs)
        falhas.pop_front();
    return static_cast<int>(falhas.size()) >= kMaximo;
}

bool TLimiteTentativas::Permite(const QString& login, const QString& endereco, qint64 agoraMs) {
    // Names nobody failed with lately are forgotten, so that guessed names do not pile up.
    auto bloqueado = [&](QHash<QString, std::deque<qint64>>& falhas, const QString& chave) {
        const auto it = falhas.find(chave);
        if (it == falhas.end())
            return false;
        const bool sim = Bloqueado(*it, agoraMs);
        if (it->empty())
            falhas.erase(it);
        return sim;
    };
    const bool porLogin = bloqueado(m_porLogin, login.toLower());
    const bool porEndereco = bloqueado(m_porEndereco, endereco);
    return !porLogin && !porEndereco;
}

void TLimiteTentativas::Falhou(const QString& login, const QString& endereco, qint64 agoraMs) {
    m_porLogin[login.toLower()].push_back(agoraMs);
    m_porEndereco[endereco].push_back(agoraMs);
}
