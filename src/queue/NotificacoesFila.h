#pragma once

#include "data/firebird/ParametrosConexao.h"

#include <QObject>
#include <QThread>

class TOuvinteEventos;

// What the database tells the programs as it happens: a ticket was called or called again, the
// waiting list or a ticket in hand changed, the office's configuration changed. The events are
// listened to on a thread of their own, so a server that does not answer never holds a window; the
// signals arrive on the thread that created this object. While there is no registration (the server
// is away) Ouvindo() is false and the windows fall back to reading the database on a timer.
class TNotificacoesFila final : public QObject {
    Q_OBJECT
public:
    static const QString kEventoChamada;
    static const QString kEventoFila;
    static const QString kEventoConfiguracao;

    explicit TNotificacoesFila(const TParametrosConexao& p_Parametros, QObject* dono = nullptr);
    ~TNotificacoesFila() override;
    Q_DISABLE_COPY_MOVE(TNotificacoesFila)

    // Before Inicia().
    void DefineIntervalos(int verificacaoMs, int reconexaoMs);
    void Inicia();
    bool Ouvindo() const { return m_ouvindo; }

signals:
    void SenhaChamada();
    void FilaMudou();
    // Company, groups, types, terminals or rules were changed (qir-admin, the administration pages).
    void ConfiguracaoMudou();
    // Listening (true) or not (false); the first registration's answer follows a true.
    void Estado(bool ouvindo);

private:
    void Recebe(const QStringList& eventos);
    void MudaEstado(bool ouvindo, const QString& motivo);

    TParametrosConexao m_parametros;
    QThread m_linha;
    TOuvinteEventos* m_ouvinte;
    bool m_ouvindo = false;
};
