#pragma once

#include "data/firebird/ParametrosConexao.h"
#include "web/EscritorioWeb.h"
#include "web/FigurasAtendimento.h"
#include "web/PedidoWeb.h"
#include "web/SessoesWeb.h"

#include <QAbstractHttpServer>
#include <QPointer>
#include <QSslConfiguration>
#include <QThreadPool>
#include <QTimer>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class QHttpServerResponder;
class QWebSocket;
class TPaginasAdmin;
class TPaginasSenha;
class TPorteiroWeb;
struct TContextoPagina;

// qir-web's server: the manager's pages behind a login, and the live state pushed on WebSockets
// to every open page. It serves one office at its root, or several (a network), each under
// "/e/NOME/" with "/rede" showing them side by side; an office whose database cannot be read is
// shown as such while the others go on.
class TServidorWeb final : public QAbstractHttpServer {
    Q_OBJECT
public:
    static constexpr int kMaximoDiasRelatorio = 366;
    static constexpr qint64 kCorpoFormulario = 16 * 1024;
    static constexpr qint64 kCorpoEnvioAdmin = 2 * 1024 * 1024; // a picture of about a megabyte
    static constexpr int kVerificacoesEsperando = 4; // password checks queued behind the running one

    struct TEscritorio {
        QString nome; // letters, digits, "-" and "_"; empty for the single office at the root
        TParametrosConexao parametros;
    };

    // One office at the root.
    TServidorWeb(const TParametrosConexao& p_Parametros, bool p_Https, QObject* dono = nullptr);
    // A network of offices, each named.
    TServidorWeb(const std::vector<TEscritorio>& p_Escritorios, bool p_Https, QObject* dono = nullptr);
    ~TServidorWeb() override;
    Q_DISABLE_COPY_MOVE(TServidorWeb)

    // Serves HTTPS with this configuration (before `Escuta`).
    void DefineTls(const QSslConfiguration& tls);
    // Listens there; the port, 0 when it cannot.
    quint16 Escuta(const QHostAddress& endereco, quint16 porta);
    // The largest body a request may carry: a few kilobytes of form, more only for a logged-in
    // session's uploads under "/admin/" (the update archive's limit is a setting).
    qint64 LimiteCorpo(const TCabecalhoPedido& cabecalho);

    // Starts listening to the databases and reading the offices.
    void Inicia();
    // Closes every live page's connection (the end of the program).
    void Encerra();

    // A valid office name for "--escritorio NOME=LOCAL".
    static bool NomeValido(const QString& nome);

protected:
    bool handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) override;
    void missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) override;

private:
    using TResponder = std::shared_ptr<QHttpServerResponder>;

    bool Rede() const { return !m_escritorios.front()->Nome().isEmpty(); }
    TEscritorioWeb* EscritorioDoCaminho(const QString& caminho, QString& resto) const;
    // The ticket pages of the office whose path this is ("/s/..." or "/e/NOME/s/..."), or none.
    TPaginasSenha* PaginasSenhaDoCaminho(const QString& caminho) const;
    void NovaConexaoAoVivo();
    // A live page of this session: closed when the session ends.
    void SegueSessao(const QByteArray& id, QWebSocket* s);
    void FechaPaginasDaSessao(const QByteArray& id);
    void Varre();
    void TransmiteRede();
    // The network's figures as this session may see them: offices where it is not a supervisor's
    // show their name only.
    QString FragmentoRedeAtual(const QHash<QString, int>& acesso) const;

    std::optional<TSessoesWeb::TSessao> SessaoDe(const QHttpServerRequest& request);
    TContextoPagina Contexto(const TEscritorioWeb* escritorio, const TSessoesWeb::TSessao& sessao,
                             const char* atual) const;
    void Login(const QHttpServerRequest& request, TResponder responder);
    void Sair(const QHttpServerRequest& request, TResponder responder);
    void PaginaDoEscritorio(TEscritorioWeb& escritorio, const QString& caminho,
                            const QHttpServerRequest& request, const TSessoesWeb::TSessao& sessao,
                            QTcpSocket* socket, TResponder responder);
    void Dia(TEscritorioWeb& escritorio, const QHttpServerRequest& request,
             const TSessoesWeb::TSessao& sessao, QTcpSocket* socket, TResponder responder);
    void Relatorio(TEscritorioWeb& escritorio, const QHttpServerRequest& request,
                   const TSessoesWeb::TSessao& sessao, QTcpSocket* socket, TResponder responder, bool csv);
    void Fila(TEscritorioWeb& escritorio, const QHttpServerRequest& request,
              const TSessoesWeb::TSessao& sessao, QTcpSocket* socket, TResponder responder);
    void AcaoNaFila(TEscritorioWeb& escritorio, const QHttpServerRequest& request,
                    const TSessoesWeb::TSessao& sessao, QTcpSocket* socket, TResponder responder, bool mover);
    // What a day's or a period's page shows.
    struct TFiguras {
        TCadastroEscritorio cadastro;
        TRelatorioPeriodo relatorio;
    };
    // Reads and computes the days from..to (each day apart too when `porDia`) in a worker thread,
    // then calls `pronto` on this thread (when the page's connection is still there).
    void LePeriodo(const TEscritorioWeb& escritorio, const QDate& de, const QDate& ate, bool porDia,
                   QTcpSocket* socket, std::function<void(const TFiguras*, const QString& erro)> pronto);
    QByteArray CookieSessao(const QByteArray& id, qint64 maxAge) const;

    bool m_https;
    std::optional<QSslConfiguration> m_tls;
    TPorteiroWeb* m_porteiro;
    QThreadPool m_verificacoes; // password checks only: readings never wait behind them
    int m_verificacoesAbertas = 0;
    TResumoRecusas m_recusas;
    QTimer m_varredura;
    QHash<QByteArray, QList<QPointer<QWebSocket>>> m_paginasDaSessao;
    std::vector<std::unique_ptr<TEscritorioWeb>> m_escritorios;
    TSessoesWeb m_sessoes;
    TLimiteTentativas m_tentativas;
    struct TPaginaRede {
        QWebSocket* socket;
        QHash<QString, int> acesso;
        QByteArray mensagem; // the last state pushed to it
    };
    qint64 m_versaoRede = 0;
    std::vector<TPaginaRede> m_aoVivoRede;
    std::map<const TEscritorioWeb*, std::unique_ptr<TPaginasSenha>> m_paginasSenha; // the customers' pages
    TPaginasAdmin* m_admin; // the office's set-up pages
};

// "ADDR:PORT" or "[IPv6]:PORT"; false when it is not one.
bool LeEnderecoEscuta(const QString& texto, QHostAddress& endereco, quint16& porta);
