#pragma once

#include <QObject>

class QSocketNotifier;

// SIGTERM and SIGINT as a Qt signal on the main thread, so that a service manager or Ctrl+C ends a
// program through its normal closing path. The handlers are installed when the object is created
// and replace any earlier ones; the earlier ones come back at destruction. One object at a time.
// The embedded database engine installs handlers of its own when it loads (they shut the engine
// down under the program's feet and end nothing): install ours again once it has loaded.
class TSinalEncerramento final : public QObject {
    Q_OBJECT
public:
    explicit TSinalEncerramento(QObject* pai = nullptr);
    ~TSinalEncerramento() override;
    Q_DISABLE_COPY_MOVE(TSinalEncerramento)

    // Takes the signals back from whoever installed a handler since.
    void Reinstala();
    // The last signal received since creation; 0 when none arrived.
    static int Recebido();
    // "SIGTERM", "SIGINT".
    static QString Nome(int sinal);

signals:
    void Encerrar(int sinal);

private:
    void Le();

    QSocketNotifier* m_notificador = nullptr;
};
