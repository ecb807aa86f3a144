#include "OuvinteEventos.h"

#include "Anexo.h"
#include "Interno.h"

#include <QTimer>
#include <QtEndian>
#include <atomic>
#include <mutex>

using namespace FbInterno;

namespace {

constexpr char kVersaoBloco = 1; // the event block's format version

} // namespace

// What the engine calls, on a thread of its own, when a registration is answered: the answer is
// kept and the owner is woken on its thread. Counted references: the engine may still hold it
// after the owner has gone, so the owner only lets go of it.
class TOuvinteEventos::TRetorno final
    : public Firebird::IEventCallbackImpl<TRetorno, Firebird::CheckStatusWrapper> {
public:
    explicit TRetorno(TOuvinteEventos* dono) : m_dono(dono) {}

    void addRef() override { m_referencias.fetch_add(1); }
    int release() override {
        if (m_referencias.fetch_sub(1) == 1) {
            delete this;
            return 0;
        }
        return 1;
    }

    void eventCallbackFunction(unsigned length, const unsigned char* events) override {
        const std::lock_guard trava(m_mutex);
        m_resposta = events ? QByteArray(reinterpret_cast<const char*>(events), length) : QByteArray();
        m_respondeu = true;
        if (m_dono)
            QMetaObject::invokeMethod(m_dono, &TOuvinteEventos::Entrega, Qt::QueuedConnection);
    }

    // The latest answer, once; false when there is none since the last call.
    bool Resposta(QByteArray& resposta) {
        const std::lock_guard trava(m_mutex);
        if (!m_respondeu)
            return false;
        resposta = m_resposta;
        m_respondeu = false;
        return true;
    }

    void Solta() {
        const std::lock_guard trava(m_mutex);
        m_dono = nullptr;
    }

private:
    std::atomic<int> m_referencias{1};
    std::mutex m_mutex;
    TOuvinteEventos* m_dono;
    QByteArray m_resposta;
    bool m_respondeu = false;
};

TOuvinteEventos::TOuvinteEventos(TParametrosConexao parametros, QStringList eventos, QObject* dono)
    : QObject(dono), m_parametros(std::move(parametros)), m_eventos(std::move(eventos)),
      m_contagens(static_cast<size_t>(m_eventos.size()), 0), m_retorno(new TRetorno(this)),
      m_verificacao(new QTimer(this)), m_reconexao(new QTimer(this)) {
    m_verificacao->setInterval(kVerificacaoMs);
    m_reconexao->setInterval(kReconexaoMs);
    connect(m_verificacao, &QTimer::timeout, this, &TOuvinteEventos::Verifica);
    connect(m_reconexao, &QTimer::timeout, this, &TOuvinteEventos::Conecta);
}

TOuvinteEventos::~TOuvinteEventos() {
    Encerra();
    m_retorno->Solta();
    m_retorno->release();
}

void TOuvinteEventos::DefineIntervalos(int verificacaoMs, int reconexaoMs) {
    m_verificacao->setInterval(verificacaoMs);
    m_reconexao->setInterval(reconexaoMs);
}

void TOuvinteEventos::Inicia() {
    m_ativo = true;
    Conecta();
}

void TOuvinteEventos::Encerra() {
    m_ativo = false;
    m_verificacao->stop();
    m_reconexao->stop();
    SoltaRegistro(true);
    m_anexo.reset(); // detaches; a link already lost is no error here
}

void TOuvinteEventos::Conecta() {
    if (!m_ativo)
        return;
    try {
        m_anexo = std::make_unique<TAnexo>(m_parametros);
        // From zero: the first answer reports every event, and the listener reads everything.
        std::fill(m_contagens.begin(), m_contagens.end(), 0);
        Registra();
    } catch (const EFirebird& e) {
        Perde(e.Message());
        return;
    }
    m_reconexao->stop();
    m_verificacao->start();
    m_perdaAvisada = false;
    emit Estado(true, QString());
}

QByteArray TOuvinteEventos::Bloco() const {
    QByteArray bloco(1, kVersaoBloco);
    for (qsizetype i = 0; i < m_eventos.size(); ++i) {
        const QByteArray nome = m_eventos[i].toLatin1();
        bloco.append(static_cast<char>(nome.size()));
        bloco.append(nome);
        char contagem[4];
        qToLittleEndian(m_contagens[static_cast<size_t>(i)], contagem);
        bloco.append(contagem, 4);
    }
    return bloco;
}

void TOuvinteEventos::Registra() {
    const QByteArray bloco = Bloco();
    TStatus status;
    m_registro = m_anexo->Interface()->queEvents(&status, m_retorno, static_cast<unsigned>(bloco.size()),
                                                 reinterpret_cast<const unsigned char*>(bloco.constData()));
    if (status.Falhou()) {
        m_registro = nullptr;
        throw status.Erro();
    }
}

void TOuvinteEventos::Entrega() {
    QByteArray resposta;
    if (!m_retorno->Resposta(resposta) || !m_registro)
        return;
    if (resposta.isEmpty()) { // a cancelled registration or a broken link
        Verifica();
        return;
    }
    // Same layout as the block sent: version, then per event its name's length, name and count.
    QStringList recebidos;
    for (qsizetype p = 1; p < resposta.size();) {
        const auto tamanho = static_cast<unsigned char>(resposta[p]);
        if (p + 1 + tamanho + 4 > resposta.size())
            break;
        const QString nome = QString::fromLatin1(resposta.mid(p + 1, tamanho));
        const auto contagem = qFromLittleEndian<quint32>(resposta.constData() + p + 1 + tamanho);
        const qsizetype i = m_eventos.indexOf(nome);
        if (i >= 0 && m_contagens[static_cast<size_t>(i)] != contagem) {
            m_contagens[static_cast<size_t>(i)] = contagem;
            recebidos << nome;
        }
        p += 1 + tamanho + 4;
    }
    SoltaRegistro(false); // an answered registration is spent
    try {
        Registra();
    } catch (const EFirebird& e) {
        Perde(e.Message());
    }
    if (!recebidos.isEmpty())
        emit Recebidos(recebidos);
}

void TOuvinteEventos::Verifica() {
    if (m_anexo && !m_anexo->Ping())
        Perde(QStringLiteral("O servidor do banco de dados não respondeu."));
}

void TOuvinteEventos::Perde(const QString& motivo) {
    SoltaRegistro(true);
    m_anexo.reset();
    m_verificacao->stop();
    if (m_ativo)
        m_reconexao->start();
    if (m_perdaAvisada)
        return; // said once per loss, not at every attempt that fails again
    m_perdaAvisada = true;
    emit Estado(false, motivo);
}

void TOuvinteEventos::SoltaRegistro(bool cancelar) {
    if (!m_registro)
        return;
    if (cancelar) {
        TStatus status;
        m_registro->cancel(&status); // a link already gone has nothing left to cancel
    }
    m_registro->release();
    m_registro = nullptr;
}
