#pragma once

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>
#include <optional>

// Watches the ticket printer for the kiosk: its state, asked before each ticket and polled while
// the kiosk serves, and the print jobs of the tickets, so that a job the print system accepted but
// never printed is logged. Every change of state is logged.
class TVigiaImpressora final : public QObject {
    Q_OBJECT
public:
    static constexpr int kIntervaloMs = 2000;

    explicit TVigiaImpressora(QObject* pai = nullptr);
    Q_DISABLE_COPY_MOVE(TVigiaImpressora)

    // Starts polling the printer the ticket template prints to ("Default": the default printer).
    void Inicia(const QString& impressoraDoModelo);
    // Asks the print system now. True when the printer can print.
    bool Confirma();
    // The queue the last answer was about (the default printer resolved); empty when none is.
    const QString& Impressora() const { return m_impressora; }
    // Remembers the job that a print started at `inicio` handed over, described for the log. The
    // print system is asked for it once the ticket is out of the way, not on the touch's path.
    void AcompanhaTrabalho(const QString& descricao, const QDateTime& inicio);

signals:
    void EstadoMudou(bool podeImprimir);

private:
    struct TAcompanhado {
        int Id;
        QString Impressora;
        QString Descricao;
        QDateTime Criado;
    };

    struct TPendente {
        QString Impressora;
        QString Descricao;
        QDateTime Inicio;
    };

    void Verifica();
    void VerificaTrabalhos();
    void IdentificaTrabalhos();

    QString m_impressoraDoModelo;
    QString m_impressora; // the queue it resolved to at the last check
    std::optional<bool> m_podeImprimir;
    QTimer m_timer;
    QList<TAcompanhado> m_trabalhos;
    QList<TPendente> m_pendentes; // prints whose job is still to be found
};
