/*
 * Keeps logins' sessions and throttles password tries. TSessoesWeb maps random ids to sessions,
 * each with its own CSRF token and a fixed expiry, and drops expired ones on lookup and whenever a
 * session opens. TLimiteTentativas keeps two tables of failures: one per lowercased login and
 * address, one per address alone. Tenta counts a try as a failure before its check runs, and
 * Terminou takes part of that back when the password was right, so each Tenta that returns
 * Permitida needs its Terminou to free the check slot. TResumoRecusas tallies refused logins until
 * Linha turns them into one log line and starts over.
 */
#include "SessoesWeb.h"

#include <QStringList>
#include <algorithm>
#include <sodium.h>
#include <vector>

QByteArray IdAleatorio() {
    // sodium_init returns a negative value only on failure and may be called again once started,
    // so each id checks it instead of relying on a start-up call.
    if (sodium_init() < 0)
        qFatal("libsodium could not start");
    QByteArray bytes(16, Qt::Uninitialized);
    randombytes_buf(bytes.data(), static_cast<size_t>(bytes.size()));
    return bytes.toHex();
}

QByteArray TSessoesWeb::Abre(const QHash<QString, int>& usuarios, const QString& nome, const QDateTime& agora,
                             const QHash<QString, QString>& nomes, const QSet<QString>& administrador) {
    // Sweeping here keeps sessions nobody comes back to from piling up.
    Limpa(agora);
    const QByteArray id = IdAleatorio();
    // The CSRF token is a second, separate random value; the expiry is 8 hours after login and
    // nothing here extends it.
    m_sessoes.insert(id, {usuarios, nome, IdAleatorio(), agora.addSecs(kDuracaoS), nomes, administrador});
    return id;
}

std::optional<TSessoesWeb::TSessao> TSessoesWeb::Sessao(const QByteArray& id, const QDateTime& agora) {
    const auto it = m_sessoes.find(id);
    if (it == m_sessoes.end())
        return std::nullopt;
    // A session is already dead at its exact expiry instant; dropping it makes the caller see the
    // same nothing as for an unknown id.
    if (it->expira <= agora) {
        m_sessoes.erase(it);
        return std::nullopt;
    }
    // The caller gets a copy, so changes to it do not reach the table.
    return *it;
}

void TSessoesWeb::Encerra(const QByteArray& id) {
    m_sessoes.remove(id);
}

void TSessoesWeb::Limpa(const QDateTime& agora) {
    for (auto it = m_sessoes.begin(); it != m_sessoes.end();)
        it = it->expira <= agora ? m_sessoes.erase(it) : std::next(it);
}

QString TLimiteTentativas::Par(const QString& login, const QString& endereco) {
    // Lowercasing and the 64-character cut make "Ana" and "ANA" one record, and names that differ
    // only past their 64th character share one, so long guessed names cannot each get fresh free
    // tries.
    return login.left(kTamanhoLogin).toLower() + u'\n' + endereco;
}

qint64 TLimiteTentativas::Espera(const TRegistro& r, int livres, qint64 agoraMs) {
    // Below the free count there is no wait; from there it doubles with each failure. With kLivres
    // 5: 5 failures wait 60 s, 6 wait 120 s, 7 wait 240 s, 8 wait 480 s, and 9 would give 960 s
    // but are capped at 900 s.
    if (r.falhas < livres)
        return 0;
    const int dobras = std::min(r.falhas - livres, 10);
    const qint64 espera = std::min(kEsperaMs << dobras, kEsperaMaximaMs);
    // The wait runs from the last failure, so what remains shrinks with time and is floored at 0.
    return std::max<qint64>(r.ultima + espera - agoraMs, 0);
}

TLimiteTentativas::TRegistro& TLimiteTentativas::Registro(TTabela& tabela, const QString& chave,
                                                          qint64 agoraMs) {
    // Only a new key in a full table evicts; records with a check in progress are never
    // candidates, so when all are busy nothing goes and the table still takes the new key.
    if (!tabela.contains(chave) && tabela.size() >= kMaximoRegistros) {
        // Full: the tenth that failed longest ago goes at once, so that guessed names cannot grow it.
        std::vector<std::pair<qint64, QString>> livres;
        for (auto it = tabela.cbegin(); it != tabela.cend(); ++it)
            if (it->emCurso == 0)
                livres.emplace_back(it->ultima, it.key());
        // At most a tenth of the limit, 2000 records, go; nth_element puts the oldest last
        // failures before corte without sorting the rest.
        const auto corte = livres.begin() + std::min<qsizetype>(livres.size(), kMaximoRegistros / 10);
        std::nth_element(livres.begin(), corte, livres.end());
        for (auto it = livres.begin(); it != corte; ++it)
            tabela.remove(it->second);
    }
    TRegistro& r = tabela[chave];
    // A record untouched for half an hour starts counting afresh even before Limpa removes it.
    if (r.falhas > 0 && agoraMs - r.ultima >= kEsquecimentoMs)
        r.falhas = 0;
    return r;
}

bool TLimiteTentativas::Permite(const QString& login, const QString& endereco, qint64 agoraMs) {
    // constFind never creates a record; both the pair and the address must be free of waiting.
    const auto par = m_pares.constFind(Par(login, endereco));
    const auto porEndereco = m_enderecos.constFind(endereco);
    return (par == m_pares.cend() || Espera(*par, kLivres, agoraMs) == 0) &&
           (porEndereco == m_enderecos.cend() || Espera(*porEndereco, kLivresPorEndereco, agoraMs) == 0);
}

void TLimiteTentativas::Falhou(const QString& login, const QString& endereco, qint64 agoraMs) {
    // Both records are fetched before either changes; they sit in different tables, so the pointer
    // into m_pares survives the insertion into m_enderecos.
    for (TRegistro* r :
         {&Registro(m_pares, Par(login, endereco), agoraMs), &Registro(m_enderecos, endereco, agoraMs)}) {
        ++r->falhas;
        r->ultima = agoraMs;
    }
}

TLimiteTentativas::EDecisao TLimiteTentativas::Tenta(const QString& login, const QString& endereco,
                                                     qint64 agoraMs, qint64* esperaMs) {
    const QString par = Par(login, endereco);
    if (!Permite(login, endereco, agoraMs)) {
        // value() of a missing key gives an empty record whose wait is 0, so the answer is the
        // longer of the two waits.
        if (esperaMs)
            *esperaMs = std::max(Espera(m_pares.value(par), kLivres, agoraMs),
                                 Espera(m_enderecos.value(endereco), kLivresPorEndereco, agoraMs));
        return EDecisao::Espera;
    }
    // The failure is counted before the password is checked, so a try refused as EmCurso or
    // abandoned midway still counts; only a right answer in Terminou takes it back.
    Falhou(login, endereco, agoraMs);
    TRegistro& deste = m_pares[par];
    TRegistro& doEndereco = m_enderecos[endereco];
    if (deste.emCurso >= kEmCurso || doEndereco.emCurso >= kEmCurso) {
        if (esperaMs)
            *esperaMs = 1000;
        // Two checks at once of one pair or from one address is the limit; the caller is told to
        // retry after a second.
        return EDecisao::EmCurso;
    }
    ++deste.emCurso;
    ++doEndereco.emCurso;
    return EDecisao::Permitida;
}

void TLimiteTentativas::Terminou(const QString& login, const QString& endereco, bool acertou) {
    const auto par = m_pares.find(Par(login, endereco));
    if (par != m_pares.end()) {
        // emCurso is floored at 0.
        par->emCurso = std::max(par->emCurso - 1, 0);
        // A right password clears every failure of this login from this address.
        if (acertou)
            par->falhas = 0;
    }
    const auto porEndereco = m_enderecos.find(endereco);
    if (porEndereco != m_enderecos.end()) {
        porEndereco->emCurso = std::max(porEndereco->emCurso - 1, 0);
        // The address loses only the one failure this try added, so its misses with other names
        // still count.
        if (acertou)
            porEndereco->falhas = std::max(porEndereco->falhas - 1, 0);
    }
}

void TLimiteTentativas::Limpa(qint64 agoraMs) {
    // Records with a check still running stay, so Terminou finds the record its Tenta counted.
    for (TTabela* tabela : {&m_pares, &m_enderecos})
        for (auto it = tabela->begin(); it != tabela->end();)
            it = it->emCurso == 0 && agoraMs - it->ultima >= kEsquecimentoMs ? tabela->erase(it)
                                                                             : std::next(it);
}

void TResumoRecusas::Conta(const QString& endereco) {
    ++m_recusas;
    // Past 1000 distinct addresses, new ones still add to the total but get no tally of their own,
    // which bounds memory between lines.
    if (m_porEndereco.size() < 1000 || m_porEndereco.contains(endereco))
        ++m_porEndereco[endereco];
}

QString TResumoRecusas::Linha() {
    if (m_recusas == 0)
        return QString();
    std::vector<std::pair<int, QString>> maiores;
    for (auto it = m_porEndereco.cbegin(); it != m_porEndereco.cend(); ++it)
        maiores.emplace_back(it.value(), it.key());
    // Highest counts first; the order among equal counts is not fixed.
    std::sort(maiores.begin(), maiores.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    QStringList lista;
    for (size_t i = 0; i < maiores.size() && i < kEnderecosNaLinha; ++i)
        lista << QStringLiteral("%1 (%2)").arg(maiores[i].second).arg(maiores[i].first);
    // The address count is of tallied addresses, so it stops at 1000; a trailing ", …" marks that
    // more than five were tallied.
    const QString linha =
        QStringLiteral("qir-web: %1 login(s) recusado(s) desde a última linha, de %2 endereço(s): %3%4")
            .arg(m_recusas)
            .arg(m_porEndereco.size())
            .arg(lista.join(QStringLiteral(", ")),
                 maiores.size() > kEnderecosNaLinha ? QStringLiteral(", …") : QString());
    // Both counters reset, so the next line covers only what follows.
    m_recusas = 0;
    m_porEndereco.clear();
    return linha;
}
