#pragma once

#include "data/firebird/ParametrosConexao.h"
#include "queue/SituacaoFila.h"
#include "web/SessoesWeb.h"

#include <QFutureWatcher>
#include <QObject>
#include <QSet>
#include <QTimer>
#include <memory>
#include <optional>
#include <vector>

class QHttpServerRequest;
class QHttpServerResponder;
class QTcpSocket;
class QWebSocket;
class TNotificacoesFila;

// The customer's page of one ticket, /s/TOKEN: public (the token is the only key), for a phone.
// It shows the ticket, its state, the tickets ahead and the estimated wait, and the counter once
// it is called; it follows the ticket live on a WebSocket (/s/TOKEN/ao-vivo). Unknown or malformed
// tokens answer 404 with no detail, and an address that asks for too many of them, by either path,
// is slowed down (429) and logged, except for the tickets it is known to hold. Nothing else of the office's
// queue is shown.
class TPaginasSenha final : public QObject {
    Q_OBJECT
public:
    static constexpr int kLeituraMs = 30000; // the estimate moves with the clock too
    static constexpr int kMaximoPaginas = 5000;
    // Live pages of one ticket (a family's phones), and of one address (an office's Wi-Fi is one).
    static constexpr int kPaginasPorToken = 8;
    static constexpr int kPaginasPorEndereco = 1000;
    static constexpr int kConhecidosMaximo = 50000;
    // The close code of a page refused for lack of room (of the range left to applications; Qt
    // refuses 1013): its script tries again later.
    static constexpr int kCodigoCheio = 4013;

    TPaginasSenha(const TParametrosConexao& p_Parametros, TNotificacoesFila& p_Avisos,
                  QObject* dono = nullptr);
    ~TPaginasSenha() override;
    Q_DISABLE_COPY_MOVE(TPaginasSenha)

    static bool EhCaminho(const QString& caminho);
    void Responde(const QHttpServerRequest& request, QTcpSocket* socket,
                  std::shared_ptr<QHttpServerResponder> responder);
    // A WebSocket upgraded on one of our paths; this object takes it.
    void NovaConexao(QWebSocket* s);
    void Encerra();
    int PaginasAbertas() const { return static_cast<int>(m_abertas.size()); }

signals:
    // After each reading for the open pages, good or not.
    void Lido();

private:
    struct TAberta {
        QWebSocket* socket = nullptr;
        QString token;
        QString endereco;
        QByteArray ultima; // the last message sent
    };
    struct TLeitura {
        std::optional<TFotoFila> foto;
        QString erro;
    };

    // A token this server has shown or holds in its last reading: never refused for its address.
    bool Conhecido(const QString& token) const;
    bool Cheio(const QString& token, const QString& endereco) const;
    void NaoEncontrada(const QString& endereco, std::shared_ptr<QHttpServerResponder> responder);
    void Atualiza();
    void TerminaLeitura();
    // `feitas`: the messages already written in this round, by token.
    void Envia(TAberta& aberta, QHash<QString, QByteArray>* feitas = nullptr);

    TParametrosConexao m_parametros;
    TLimiteTentativas m_limite; // unknown tokens per address
    QTimer m_timer;
    QFutureWatcher<TLeitura> m_leitura;
    bool m_repetir = false;
    std::optional<TFotoFila> m_foto;
    bool m_bancoOk = true;
    std::vector<TAberta> m_abertas;
    QSet<QString> m_conhecidos;
};

// The page and its live part (exposed for the tests).
QString PaginaDaSenha(const TSituacaoSenha& situacao, const QString& token);
QString FragmentoSenha(const TSituacaoSenha& situacao);
