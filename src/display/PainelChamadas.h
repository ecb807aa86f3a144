#pragma once

#include "display/LeituraPainel.h"
#include "queue/NotificacoesFila.h"

#include <QFutureWatcher>
#include <QObject>
#include <optional>
#include <set>

class QTimer;
class TFilaAnuncios;

// What the display shows: the ticket just called, the tickets called before it (each once, newest
// first) and how many tickets wait.
struct TTelaPainel {
    std::optional<TChamadaPainel> atual;
    std::vector<TChamadaPainel> historico;
    int aguardando = 0;
    QString empresa;
    std::vector<TEsperaServico> esperas;

    static TTelaPainel DaLeitura(const TLeituraPainel& leitura, int tamanhoHistorico);
};

// The call display's work: reads the database when the database says a ticket was called or the
// queue changed (and on a slow timer, faster while the database says nothing), finds the calls
// that are new since the last reading and has them announced. The reading runs away from the
// window's thread: a server that does not answer leaves the screen as it was, with a notice.
// The first reading after a start rebuilds the screen from the call log and announces nothing.
class TPainelChamadas final : public QObject {
    Q_OBJECT
public:
    static constexpr int kHistorico = 7;
    static constexpr int kConsultaSemAvisosMs = 5000;
    static constexpr int kConsultaComAvisosMs = 60000;
    // Calls older than this when first read (a backlog after the server came back) are shown, not
    // announced.
    static constexpr int kIdadeMaximaAnuncioS = 120;

    // Reads the database of p_Dados and listens to the events of p_Eventos (the same database, or
    // another route to it); announces new calls through p_Anuncios when there is one.
    TPainelChamadas(const TParametrosConexao& p_Dados, const TParametrosConexao& p_Eventos,
                    TFilaAnuncios* p_Anuncios, QObject* dono = nullptr);
    ~TPainelChamadas() override;
    Q_DISABLE_COPY_MOVE(TPainelChamadas)

    void Inicia();
    // Reads the wait per service too (the office's [PAINEL] ESPERA=S).
    void DefineEspera(bool p_Espera) { m_espera = p_Espera; }
    // A reading now; asked again while one runs, it reads once more after it.
    void Atualiza();

    const TTelaPainel& Tela() const { return m_tela; }
    bool Conectado() const { return m_conectado; }
    TNotificacoesFila& Avisos() { return m_avisos; }

    QTimer* TmrConsulta;

signals:
    // After each good reading; novaChamada: a call came since the reading before.
    void Mudou(const TTelaPainel& tela, bool novaChamada);
    // The database could (again) be read, or could not (with the reason shown on the screen).
    void Conexao(bool conectado, const QString& motivo);
    // The end of every reading, good or not.
    void Lido();

private:
    struct TResultado {
        std::optional<TLeituraPainel> leitura;
        QString erro;
        bool semConexao = false;
    };

    void Termina();
    void Aplica(const TLeituraPainel& leitura);
    void Falha(const TResultado& resultado);
    std::vector<TChamadaPainel> Novas(const TLeituraPainel& leitura);
    void AjustaConsulta();

    TParametrosConexao m_dados;
    TNotificacoesFila m_avisos;
    TFilaAnuncios* m_anuncios;
    QFutureWatcher<TResultado> m_leitura;
    bool m_repetir = false;
    bool m_espera = false;
    bool m_conectado = false;
    bool m_conexaoDita = false;
    bool m_lidoAlgumaVez = false;
    QString m_ultimoErro;
    std::set<int> m_vistas;
    TTelaPainel m_tela;
};
