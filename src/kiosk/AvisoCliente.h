#pragma once

#include <QTimer>
#include <QWidget>

class QLabel;

// The kiosk's word to the customer, in large type over the whole page area: a notice for a few
// seconds (take your ticket, the ticket did not print) or the out-of-service state, which stays
// until it is lifted. While it shows, no page button can be touched.
class TAvisoCliente final : public QWidget {
    Q_OBJECT
public:
    enum class Tipo { Confirmacao, Falha };

    // Covers `paginas` and follows its size.
    explicit TAvisoCliente(QWidget* paginas);
    Q_DISABLE_COPY_MOVE(TAvisoCliente)

    // A notice that goes away after `ms`, or earlier at a touch; it shows over the out-of-service state.
    void MostraPorTempo(const QString& texto, int ms, Tipo tipo);
    // The out-of-service text; an empty text lifts the state.
    void DefineForaDeServico(const QString& texto);

    bool ForaDeServico() const { return !m_foraDeServico.isEmpty(); }
    // What the customer reads now; empty when nothing shows.
    QString Texto() const;

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override;
    void mousePressEvent(QMouseEvent* evento) override;

private:
    void Atualiza();
    void Cobre();

    QLabel* m_rotulo;
    QTimer m_tempo;
    QString m_temporario;
    Tipo m_tipoTemporario = Tipo::Confirmacao;
    QString m_foraDeServico;
};
