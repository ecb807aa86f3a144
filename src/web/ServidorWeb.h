#pragma once

#include "data/firebird/ParametrosConexao.h"
#include "queue/NotificacoesFila.h"
#include "web/FigurasAtendimento.h"
#include "web/SessoesWeb.h"

#include <QAbstractHttpServer>
#include <QFutureWatcher>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QHttpServerResponder;
class QWebSocket;
class TPaginasSenha;
struct TContextoPagina;

// qir-web's server: the manager's pages behind a login, and the live state pushed on WebSockets
// to every open page. The office is read away from the server's thread (a database that does not
// answer never holds a page or a push); the state is read again when the database announces a
// call or a change of the queue, and on a timer. While the database cannot be read every page
// says so, and the reading goes on until it can.
class TServidorWeb final : public QAbstractHttpServer {
    Q_OBJECT
public:
    static constexpr int kLeituraSemAvisosMs = 5000;
    static constexpr int kLeituraComAvisosMs = 30000; // the longest wait grows with no event
    static constexpr int kMaximoDiasRelatorio = 366;

    TServidorWeb(const TParametrosConexao& p_Parametros, bool p_Https, QObject* dono = nullptr);
    ~TServidorWeb() override;
    Q_DISABLE_COPY_MOVE(TServidorWeb)

    // Starts listening to the database and reading the office.
    void Inicia();
    // Closes every live page's connection (the end of the program).
    void Encerra();

    TNotificacoesFila& Avisos() { return m_avisos; }
    TPaginasSenha& PaginasSenha() { return *m_paginasSenha; }
    int PaginasAoVivo() const { return static_cast<int>(m_aoVivo.size()); }
    bool BancoOk() const { return m_bancoOk; }

signals:
    // After each reading of the office, good or not.
    void Lido();

protected:
    bool handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) override;
    void missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) override;

private:
    struct TLeituraAgora {
        std::optional<TAgora> agora;
        QString erro;
    };
    using TResponder = std::shared_ptr<QHttpServerResponder>;

    void Atualiza();
    void TerminaLeitura();
    void Transmite();
    void NovaConexaoAoVivo();

    std::optional<TSessoesWeb::TSessao> SessaoDe(const QHttpServerRequest& request);
    TContextoPagina Contexto(const TSessoesWeb::TSessao& sessao, const char* atual) const;
    void Login(const QHttpServerRequest& request, TResponder responder);
    void Sair(const QHttpServerRequest& request, TResponder responder);
    void Dia(const QHttpServerRequest& request, const TSessoesWeb::TSessao& sessao, QTcpSocket* socket,
             TResponder responder);
    void Relatorio(const QHttpServerRequest& request, const TSessoesWeb::TSessao& sessao, QTcpSocket* socket,
                   TResponder responder, bool csv);
    // Reads the days from..to in a worker thread, then calls `pronto` on this thread (when the
    // page's connection is still there).
    void LePeriodo(const QDate& de, const QDate& ate, QTcpSocket* socket,
                   std::function<void(const TCadastroEscritorio*, const std::vector<TSenhaMovimento>*,
                                      const QString& erro)>
                       pronto);
    QByteArray CookieSessao(const QByteArray& id, qint64 maxAge) const;

    TParametrosConexao m_parametros;
    bool m_https;
    TSessoesWeb m_sessoes;
    TLimiteTentativas m_tentativas;
    TNotificacoesFila m_avisos;
    QTimer m_timer;
    QFutureWatcher<TLeituraAgora> m_leitura;
    bool m_repetir = false;
    std::optional<TAgora> m_agora;
    QString m_fragmentoAgora;
    bool m_bancoOk = true;
    bool m_lidoAlgumaVez = false;
    QString m_ultimoErro;
    QString m_empresa;
    qint64 m_versao = 0;
    QByteArray m_mensagem; // the last state pushed
    std::vector<QWebSocket*> m_aoVivo;
    std::unique_ptr<TPaginasSenha> m_paginasSenha;
};

// "ADDR:PORT" or "[IPv6]:PORT"; false when it is not one.
bool LeEnderecoEscuta(const QString& texto, QHostAddress& endereco, quint16& porta);
