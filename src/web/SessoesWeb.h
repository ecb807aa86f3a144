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

// Login failures per login name and per address: five within a minute make either wait until the
// oldest of them is a minute old.
class TLimiteTentativas final {
public:
    static constexpr int kMaximo = 5;
    static constexpr qint64 kJanelaMs = 60 * 1000;

    // Whether a login with this name from this address may be tried now.
    bool Permite(const QString& login, const QString& endereco, qint64 agoraMs);
    void Falhou(const QString& login, const QString& endereco, qint64 agoraMs);

private:
    bool Bloqueado(std::deque<qint64>& falhas, qint64 agoraMs) const;

    QHash<QString, std::deque<qint64>> m_porLogin;
    QHash<QString, std::deque<qint64>> m_porEndereco;
};

// 16 random bytes as 32 hexadecimal digits.
QByteArray IdAleatorio();
