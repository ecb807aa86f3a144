#pragma once

#include "data/firebird/ParametrosConexao.h"

#include <QObject>
#include <QStringList>
#include <memory>
#include <vector>

namespace Firebird {
class IEvents;
}
class QTimer;
class TAnexo;

// Listens to database events (POST_EVENT, delivered when the posting transaction commits) on an
// attachment of its own. The engine answers a registration once, on its own thread, and the
// registration is made again after each answer with the counts seen so far. The first answer of
// every registration reports the events as posted: a listener that has just (re)connected reads
// everything once anyway.
// A lost attachment is noticed by a ping every few seconds (the engine says nothing when the
// server goes away); then the object detaches, says so and attaches again every few seconds until
// the server answers. Everything runs on the thread the object lives in (a worker thread keeps a
// window responsive while the server does not answer).
class TOuvinteEventos final : public QObject {
    Q_OBJECT
public:
    static constexpr int kVerificacaoMs = 5000; // ping interval while registered
    static constexpr int kReconexaoMs = 5000;   // attach interval while lost

    TOuvinteEventos(TParametrosConexao parametros, QStringList eventos, QObject* dono = nullptr);
    ~TOuvinteEventos() override;
    Q_DISABLE_COPY_MOVE(TOuvinteEventos)

    // Both before Inicia().
    void DefineIntervalos(int verificacaoMs, int reconexaoMs);

    // Attaches and registers; a failure is retried by the object itself.
    Q_INVOKABLE void Inicia();
    // Cancels the registration and detaches; nothing more is signalled.
    Q_INVOKABLE void Encerra();
    bool Ouvindo() const { return m_registro != nullptr; }

signals:
    // The events posted since the last answer, each named once.
    void Recebidos(const QStringList& eventos);
    // Registered (true), or without a registration and trying again (false, with the engine's
    // reason).
    void Estado(bool ouvindo, const QString& motivo);

private:
    class TRetorno;

    void Conecta();
    void Registra();
    void Entrega();
    void Verifica();
    void Perde(const QString& motivo);
    void SoltaRegistro(bool cancelar);
    QByteArray Bloco() const;

    TParametrosConexao m_parametros;
    QStringList m_eventos;
    std::vector<quint32> m_contagens; // per event, the count the current registration was made with
    std::unique_ptr<TAnexo> m_anexo;
    Firebird::IEvents* m_registro = nullptr;
    TRetorno* m_retorno = nullptr;
    QTimer* m_verificacao;
    QTimer* m_reconexao;
    bool m_ativo = false;
    bool m_perdaAvisada = false;
};
