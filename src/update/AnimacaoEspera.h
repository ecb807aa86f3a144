#pragma once

#include <QWidget>

class QTimer;

// The update window's busy picture: a ring of dots whose bright head turns while it is animated
// (the platform's animated GIF). Stopped, it shows the ring at rest.
class TAnimacaoEspera final : public QWidget {
    Q_OBJECT
public:
    explicit TAnimacaoEspera(QWidget* pai = nullptr);
    ~TAnimacaoEspera() override;
    Q_DISABLE_COPY_MOVE(TAnimacaoEspera)

    void DefineAnimado(bool animado);
    bool Animado() const;

protected:
    void paintEvent(QPaintEvent* evento) override;

private:
    QTimer* m_relogio;
    int m_passo = 0;
};
