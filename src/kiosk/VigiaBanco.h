#pragma once

#include <QObject>
#include <QString>
#include <QTimer>
#include <functional>

// Watches the database for the kiosk once a touch found it away: an attachment is tried on a short
// timer until one answers, so that the kiosk goes back to service by itself. Both changes are logged,
// the details of the failure with them.
class TVigiaBanco final : public QObject {
    Q_OBJECT
public:
    static constexpr int kIntervaloMs = 1500;

    // `sonda` reads something trivial from the database and raises when it cannot be reached.
    explicit TVigiaBanco(std::function<void()> sonda, QObject* pai = nullptr);
    Q_DISABLE_COPY_MOVE(TVigiaBanco)

    // The database could not be reached; `detalhes` go to the log. Nothing new while it is away.
    void Perdeu(const QString& detalhes);
    bool Disponivel() const { return !m_timer.isActive(); }

signals:
    void EstadoMudou(bool disponivel);

private:
    void Tenta();

    std::function<void()> m_sonda;
    QTimer m_timer;
};
