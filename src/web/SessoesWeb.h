#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QSet>
#include <QString>
#include <deque>
#include <optional>

// Who is logged in: random 128-bit session ids (libsodium's generator) that end 8 hours after the
// login, each with a CSRF token of its own for the forms that change something.
class TSessoesWeb final {
public:
    static constexpr qint64 kDuracaoS = 8 * 3600;

    struct TSessao {
        QHash<QString, int> usuarios; // office's name ("" for a single office) -> user's key there
        QString nome;
        QByteArray csrf;
        QDateTime expira;
        QHash<QString, QString> nomes; // office's name -> the user's name there
        // The name the office's pages show.
        QString NomeEm(const QString& escritorio) const { return nomes.value(escritorio, nome); }
        QSet<QString> administrador; // offices where the login is an administrator's (the menu only)
    };

    // A new session; returns its id (32 hexadecimal digits).
    QByteArray Abre(const QHash<QString, int>& usuarios, const QString& nome, const QDateTime& agora,
                    const QHash<QString, QString>& nomes = {}, const QSet<QString>& administrador = {});
    // The live session with that id; an expired one is dropped.
    std::optional<TSessao> Sessao(const QByteArray& id, const QDateTime& agora);
    void Encerra(const QByteArray& id);
    // Drops the expired sessions.
    void Limpa(const QDateTime& agora);
    int Quantidade() const { return static_cast<int>(m_sessoes.size()); }

private:
    QHash<QByteArray, TSessao> m_sessoes;
};

// Failures per login name and address, and per address alone: after a few, each further try of
// that pair waits, longer after every failure (a minute, then doubling up to a quarter of an
// hour); an address that fails with many names waits the same way for every name. A login from an
// address that has not failed is never held back by another address's failures. An attempt is
// counted before its password is checked, and only a couple of checks of one login or one address
// run at once, so that parallel guesses cannot slip past the count. Records are forgotten half an
// hour after their last failure and never exceed a fixed number.
class TLimiteTentativas final {
public:
    static constexpr int kLivres = 5;
    static constexpr int kLivresPorEndereco = 30;
    static constexpr qint64 kEsperaMs = 60 * 1000;
    static constexpr qint64 kEsperaMaximaMs = 15 * 60 * 1000;
    static constexpr qint64 kEsquecimentoMs = 30 * 60 * 1000;
    static constexpr int kEmCurso = 2; // checks at once of one login, or from one address
    static constexpr int kMaximoRegistros = 20000;
    static constexpr int kTamanhoLogin = 64; // longer names count as their first characters

    enum class EDecisao { Permitida, Espera, EmCurso };

    // Whether a try with this name from this address may be made now; when it may, it is counted
    // as a failure and as a check in progress until `Terminou`. `esperaMs`: how long to wait.
    EDecisao Tenta(const QString& login, const QString& endereco, qint64 agoraMs, qint64* esperaMs = nullptr);
    // The end of a check that `Tenta` allowed; a right password clears that pair's failures.
    void Terminou(const QString& login, const QString& endereco, bool acertou);

    // For counting misses that are not passwords (unknown ticket links): whether the pair may try,
    // and one more failure.
    bool Permite(const QString& login, const QString& endereco, qint64 agoraMs);
    void Falhou(const QString& login, const QString& endereco, qint64 agoraMs);
    // Drops the records that are forgotten.
    void Limpa(qint64 agoraMs);
    int Registros() const { return static_cast<int>(m_pares.size() + m_enderecos.size()); }

private:
    struct TRegistro {
        int falhas = 0;
        qint64 ultima = 0;
        int emCurso = 0;
    };
    using TTabela = QHash<QString, TRegistro>;

    static QString Par(const QString& login, const QString& endereco);
    static qint64 Espera(const TRegistro& r, int livres, qint64 agoraMs);
    static TRegistro& Registro(TTabela& tabela, const QString& chave, qint64 agoraMs);

    TTabela m_pares;
    TTabela m_enderecos;
};

// What the log says of refused logins: one line a minute with how many and from where, instead of
// a line for each.
class TResumoRecusas final {
public:
    static constexpr int kEnderecosNaLinha = 5;
    void Conta(const QString& endereco);
    // The line for the time since the last one, empty when nothing was refused; starts again.
    QString Linha();

private:
    int m_recusas = 0;
    QHash<QString, int> m_porEndereco;
};

// 16 random bytes as 32 hexadecimal digits.
QByteArray IdAleatorio();
