/*
 * Runs a database event listener on a thread of its own and turns the event names it reports into
 * three signals of this object. The constructor moves the listener to that thread and connects it,
 * Inicia starts the thread and queues the listener's start, and the destructor ends both. The
 * listener lives on another thread, so its signals reach Recebe and MudaEstado as queued calls on
 * this object's thread.
 */
#include "NotificacoesFila.h"

#include "data/firebird/OuvinteEventos.h"
#include "services/untLib_Funcoes.h"

const QString TNotificacoesFila::kEventoChamada = QStringLiteral("QIR_CHAMADA");
const QString TNotificacoesFila::kEventoFila = QStringLiteral("QIR_FILA");
const QString TNotificacoesFila::kEventoConfiguracao = QStringLiteral("QIR_CONFIGURACAO");

TNotificacoesFila::TNotificacoesFila(const TParametrosConexao& p_Parametros, QObject* dono)
    : QObject(dono), m_parametros(p_Parametros),
      m_ouvinte(new TOuvinteEventos(p_Parametros, {kEventoChamada, kEventoFila, kEventoConfiguracao})) {
    m_linha.setObjectName(QStringLiteral("NotificacoesFila"));
    m_ouvinte->moveToThread(&m_linha);
    connect(m_ouvinte, &TOuvinteEventos::Recebidos, this, &TNotificacoesFila::Recebe);
    connect(m_ouvinte, &TOuvinteEventos::Estado, this, &TNotificacoesFila::MudaEstado);
}

// Encerra runs on the listener's thread and is waited for before that thread is told to quit. If
// Inicia was never called, the thread never ran and the listener is only deleted.
TNotificacoesFila::~TNotificacoesFila() {
    if (m_linha.isRunning()) {
        QMetaObject::invokeMethod(m_ouvinte, &TOuvinteEventos::Encerra, Qt::BlockingQueuedConnection);
        m_linha.quit();
        m_linha.wait();
    }
    delete m_ouvinte; // its thread has ended: nothing of it runs any more
}

// This is a direct call from the caller's thread, not a queued one, which is why it must come
// before Inicia starts the listener's thread.
void TNotificacoesFila::DefineIntervalos(int verificacaoMs, int reconexaoMs) {
    m_ouvinte->DefineIntervalos(verificacaoMs, reconexaoMs);
}

void TNotificacoesFila::Inicia() {
    m_linha.start();
    QMetaObject::invokeMethod(m_ouvinte, &TOuvinteEventos::Inicia, Qt::QueuedConnection);
}

// One batch can carry several event names. Each name present emits its signal once, in this fixed
// order.
void TNotificacoesFila::Recebe(const QStringList& eventos) {
    if (eventos.contains(kEventoChamada))
        emit SenhaChamada();
    if (eventos.contains(kEventoFila))
        emit FilaMudou();
    if (eventos.contains(kEventoConfiguracao))
        emit ConfiguracaoMudou();
}

// Only the first line of the reason is written to the log.
void TNotificacoesFila::MudaEstado(bool ouvindo, const QString& motivo) {
    m_ouvindo = ouvindo;
    GravaLog(ouvindo ? QStringLiteral("Avisos do banco de dados ativos em %1").arg(m_parametros.local)
                     : QStringLiteral("Avisos do banco de dados interrompidos (%1): consultas periódicas até "
                                      "o servidor voltar")
                           .arg(motivo.section(u'\n', 0, 0)),
             QStringLiteral("S"));
    emit Estado(ouvindo);
}
