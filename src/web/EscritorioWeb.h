#pragma once

#include "data/firebird/ParametrosConexao.h"
#include "queue/MedicaoEstimativa.h"
#include "queue/NotificacoesFila.h"
#include "web/FigurasAtendimento.h"
#include "web/MovimentoGuardado.h"

#include <QFutureWatcher>
#include <QObject>
#include <QPointer>
#include <QTcpSocket>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>
#include <functional>
#include <optional>
#include <vector>

class QWebSocket;

// Runs `leitura` on an attachment of the pool; the error's text, empty when it worked. An
// attachment that failed is detached, not lent again.
QString NoAnexoDoPool(const TParametrosConexao& parametros, const std::function<void(TAnexo&)>& leitura);

// Runs `trabalho` on an attachment of the pool in a worker thread, then `pronto` on `dono`'s thread
// with its result, or none and the error; nothing when the page's connection is gone by then.
template <typename T>
void NoPool(QObject* dono, const TParametrosConexao& parametros, QTcpSocket* socket,
            std::function<T(TAnexo&)> trabalho, std::function<void(const T*, const QString& erro)> pronto) {
    struct TResultado {
        std::optional<T> valor;
        QString erro;
    };
    QPointer<QTcpSocket> conexao(socket);
    auto* execucao = new QFutureWatcher<TResultado>(dono);
    QObject::connect(execucao, &QFutureWatcherBase::finished, dono, [=] {
        execucao->deleteLater();
        if (!conexao)
            return; // the page was closed meanwhile
        const TResultado r = execucao->result();
        pronto(r.valor ? &*r.valor : nullptr, r.erro);
    });
    execucao->setFuture(QtConcurrent::run([parametros, trabalho] {
        TResultado r;
        r.erro = NoAnexoDoPool(parametros, [&](TAnexo& anexo) { r.valor = trabalho(anexo); });
        return r;
    }));
}

// One office that qir-web serves: its database, what it looks like now and the live pages open on
// it. The office is read away from the server's thread (a database that does not answer never
// holds a page or a push); it is read again when the database announces a call or a change of the
// queue, and on a timer. While the database cannot be read its pages say so, and the reading goes
// on until it can.
class TEscritorioWeb final : public QObject {
    Q_OBJECT
public:
    static constexpr int kLeituraSemAvisosMs = 5000;
    static constexpr int kLeituraComAvisosMs = 30000; // the longest wait grows with no event

    // `nome`: how the network page names it ("" when the server serves one office); `base`: the
    // start of its pages' paths ("" or "/e/NOME").
    TEscritorioWeb(const QString& nome, const QString& base, const TParametrosConexao& parametros,
                   QObject* dono = nullptr);
    ~TEscritorioWeb() override;
    Q_DISABLE_COPY_MOVE(TEscritorioWeb)

    void Inicia();
    // Closes every live page's connection.
    void Encerra();
    // A live page of this office (already checked): it gets the last state now and every change.
    void AdicionaPagina(QWebSocket* pagina);

    const QString& Nome() const { return m_nome; }
    const QString& Base() const { return m_base; }
    const TParametrosConexao& Parametros() const { return m_parametros; }
    // The closed days its reports have read (shared with the readings in flight).
    const std::shared_ptr<TMovimentoGuardado>& Movimento() const { return m_movimento; }
    TNotificacoesFila& Avisos() { return m_avisos; }
    const std::optional<TAgora>& Agora() const { return m_agora; }
    // The office's name from its database (empty before the first reading).
    const QString& Empresa() const { return m_empresa; }
    bool BancoOk() const { return m_bancoOk; }
    bool Lido() const { return m_lidoAlgumaVez; }
    const QString& UltimoErro() const { return m_ultimoErro; }
    int PaginasAoVivo() const { return static_cast<int>(m_aoVivo.size()); }

signals:
    // After each reading of the office, good or not.
    void Leu();

private:
    struct TLeituraAgora {
        std::optional<TAgora> agora;
        QString erro;
    };

    void Atualiza();
    void MedeEstimativa();
    void TerminaMedicao();
    void TerminaLeitura();
    void Transmite();

    QString m_nome;
    QString m_base;
    TParametrosConexao m_parametros;
    std::shared_ptr<TMovimentoGuardado> m_movimento = std::make_shared<TMovimentoGuardado>();
    TNotificacoesFila m_avisos;
    QTimer m_timer;
    QFutureWatcher<TLeituraAgora> m_leitura;
    QFuture<void> m_diasFechados; // the last month's closed days, read once at start
    // The estimate measured on the closed days not measured yet: at start, then every hour (a day
    // closes at midnight whenever the server started).
    struct TMedicoes {
        std::vector<TMedicaoDia> dias;
        QString erro;
    };
    QTimer m_medicao;
    QFutureWatcher<TMedicoes> m_medindo;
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
};

// The live message every page's script reads: {"banco", "motivo", "agora", "versao"}. Compact
// JSON without "versao" is what tells whether anything shown changed.
QByteArray MensagemAoVivo(bool bancoOk, const QString& fragmento);
QString ComVersao(const QByteArray& mensagem, qint64 versao);
