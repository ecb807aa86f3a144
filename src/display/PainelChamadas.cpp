/*
 * Turns database readings into the display's state. The timer and the queue notifications call
 * Atualiza, which runs LePainel on a worker thread through QtConcurrent; when that future
 * finishes, Termina applies the result or records the failure on the object's own thread. Aplica
 * compares call keys against the previous reading to find new calls, queues their announcements,
 * rebuilds the screen and emits Mudou. Falha emits Conexao only when the connection state changes.
 * m_repetir folds any requests made during a reading into one more reading.
 */
#include "PainelChamadas.h"

#include "display/FilaAnuncios.h"
#include "platform/Excecoes.h"
#include "services/untLib_Funcoes.h"

#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>

// Walks the rows newest first: the first distinct ticket becomes the current call and the next
// distinct ones fill the history up to tamanhoHistorico. For example, rows for tickets 5, 3, 5, 2
// give current 5 and history 3, 2.
TTelaPainel TTelaPainel::DaLeitura(const TLeituraPainel& leitura, int tamanhoHistorico) {
    TTelaPainel tela;
    tela.aguardando = leitura.aguardando;
    tela.empresa = leitura.empresa;
    tela.esperas = leitura.esperas;
    std::set<int> senhas;
    for (const TChamadaPainel& chamada : leitura.chamadas) {
        if (!senhas.insert(chamada.senha).second)
            continue; // a ticket called again shows once, where it was called last
        if (!tela.atual)
            tela.atual = chamada;
        else if (static_cast<int>(tela.historico.size()) < tamanhoHistorico)
            tela.historico.push_back(chamada);
    }
    return tela;
}

TPainelChamadas::TPainelChamadas(const TParametrosConexao& p_Dados, const TParametrosConexao& p_Eventos,
                                 TFilaAnuncios* p_Anuncios, QObject* dono)
    : QObject(dono), TmrConsulta(new QTimer(this)), m_dados(p_Dados), m_avisos(p_Eventos),
      m_anuncios(p_Anuncios) {
    TmrConsulta->setObjectName(QStringLiteral("TmrConsulta"));
    TmrConsulta->setInterval(kConsultaSemAvisosMs);
    connect(TmrConsulta, &QTimer::timeout, this, &TPainelChamadas::Atualiza);
    connect(&m_avisos, &TNotificacoesFila::SenhaChamada, this, &TPainelChamadas::Atualiza);
    connect(&m_avisos, &TNotificacoesFila::FilaMudou, this, &TPainelChamadas::Atualiza);
    // The services' titles and letters of the waiting lines are read with every refresh.
    connect(&m_avisos, &TNotificacoesFila::ConfiguracaoMudou, this, &TPainelChamadas::Atualiza);
    connect(&m_avisos, &TNotificacoesFila::Estado, this, &TPainelChamadas::AjustaConsulta);
    connect(&m_leitura, &QFutureWatcher<TResultado>::finished, this, &TPainelChamadas::Termina);
}

TPainelChamadas::~TPainelChamadas() {
    // Waits for a reading in progress, so the watcher is not destroyed while its future still
    // runs.
    m_leitura.waitForFinished();
}

void TPainelChamadas::Inicia() {
    m_avisos.Inicia();
    TmrConsulta->start();
    Atualiza();
}

void TPainelChamadas::Atualiza() {
    if (m_leitura.isRunning()) {
        m_repetir = true;
        return;
    }
    m_repetir = false;
    // The connection parameters and the wait flag are captured by value, so the worker touches no
    // member of this object, and a DefineEspera call takes effect from the next reading.
    m_leitura.setFuture(QtConcurrent::run([dados = m_dados, espera = m_espera] {
        TResultado resultado;
        try {
            resultado.leitura = LePainel(dados, espera);
        } catch (const Exception& e) {
            resultado.erro = e.Message();
            resultado.semConexao = e.Falha() != FalhaConexao::Nenhuma;
        }
        return resultado;
    }));
}

void TPainelChamadas::Termina() {
    const TResultado resultado = m_leitura.result();
    if (resultado.leitura)
        Aplica(*resultado.leitura);
    else
        Falha(resultado);
    // Runs after every reading, because a failure or a recovery changes m_conectado, which picks
    // the interval.
    AjustaConsulta();
    emit Lido();
    // A request that arrived during the reading gets exactly one more reading, however many
    // requests there were.
    if (m_repetir)
        Atualiza();
}

void TPainelChamadas::Aplica(const TLeituraPainel& leitura) {
    if (!m_conectado) {
        if (m_lidoAlgumaVez)
            GravaLog(QStringLiteral("Painel: leitura do banco de dados restabelecida"), QStringLiteral("S"));
        m_conectado = true;
        m_conexaoDita = true;
        m_ultimoErro.clear();
        emit Conexao(true, QString());
    }
    // Novas runs before m_lidoAlgumaVez is set, so the first reading after a start only fills
    // m_vistas and announces nothing.
    const std::vector<TChamadaPainel> novas = Novas(leitura);
    m_lidoAlgumaVez = true;
    m_tela = TTelaPainel::DaLeitura(leitura, kHistorico);
    for (const TChamadaPainel& chamada : novas) {
        // New calls are announced in key order, but those older than kIdadeMaximaAnuncioS (120 s)
        // by the server clock are skipped: a call made 5 minutes ago that only appears now is
        // shown but not spoken.
        if (m_anuncios && chamada.idadeSegundos <= kIdadeMaximaAnuncioS)
            m_anuncios->Enfileira(
                TextoAnuncio(chamada.sigla, chamada.numero, chamada.preferencial, chamada.terminal));
    }
    emit Mudou(m_tela, !novas.empty());
}

std::vector<TChamadaPainel> TPainelChamadas::Novas(const TLeituraPainel& leitura) {
    // Rows are compared by key, not by "newer than the last one": a call whose transaction
    // committed after a later one has a smaller key and is still new.
    std::vector<TChamadaPainel> novas;
    std::set<int> vistas;
    for (const TChamadaPainel& chamada : leitura.chamadas) {
        vistas.insert(chamada.id);
        if (m_lidoAlgumaVez && !m_vistas.contains(chamada.id))
            novas.push_back(chamada);
    }
    // Only the keys of this reading are kept, so the set never grows beyond one reading's rows.
    m_vistas = std::move(vistas);
    std::sort(novas.begin(), novas.end(), [](const auto& a, const auto& b) { return a.id < b.id; });
    return novas;
}

void TPainelChamadas::Falha(const TResultado& resultado) {
    // Only the first line of the error goes on the screen; the full text goes to the log, once for
    // each distinct error.
    const QString motivo = resultado.semConexao ? QStringLiteral("Sem conexão com o banco de dados")
                                                : QStringLiteral("Erro ao ler o banco de dados: ") +
                                                      resultado.erro.section(u'\n', 0, 0);
    if (resultado.erro != m_ultimoErro)
        GravaLog(QStringLiteral("Painel: %1").arg(resultado.erro), QStringLiteral("S"));
    m_ultimoErro = resultado.erro;
    // m_conexaoDita makes the very first failure emit, even though m_conectado starts false; after
    // that, only a change away from connected emits.
    if (m_conectado || !m_conexaoDita) {
        m_conectado = false;
        m_conexaoDita = true;
        emit Conexao(false, motivo);
    }
}

void TPainelChamadas::AjustaConsulta() {
    // Polls every 60 s while notifications are being heard and the database is readable, and every
    // 5 s otherwise.
    const int intervalo = m_avisos.Ouvindo() && m_conectado ? kConsultaComAvisosMs : kConsultaSemAvisosMs;
    if (TmrConsulta->interval() != intervalo)
        TmrConsulta->setInterval(intervalo);
}
