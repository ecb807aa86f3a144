// qir_teste_substituto: stands in for a new version of the kiosk in the update tests. Started
// without arguments in the program's folder, it takes the kiosk's single-instance lock as the kiosk
// does, writes SUBSTITUTO.TXT (its process id, its folder, whether it got the lock) and, holding the
// lock, stays up until a file PARAR appears in its folder (at most 60 s).
#include "platform/Processo.h"
#include "platform/gui/InstanciaUnica.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QSaveFile>
#include <QThread>

int main(int argc, char** argv) {
    GarantePastaRuntime();
    QGuiApplication app(argc, argv); // the desktop's name, as the kiosk sees it
    TInstanciaUnica instancia(QStringLiteral("korva-qir-senhas"));
    const bool trava = instancia.Adquire();
    // Whole or not there: the tests read it as soon as it exists.
    QSaveFile marca(QStringLiteral("SUBSTITUTO.TXT"));
    if (!marca.open(QIODevice::WriteOnly))
        return 3;
    marca.write(QStringLiteral("%1\n%2\n%3\n")
                    .arg(QCoreApplication::applicationPid())
                    .arg(QDir::currentPath(), trava ? QStringLiteral("trava") : QStringLiteral("sem trava"))
                    .toUtf8());
    if (!marca.commit())
        return 3;
    if (!trava)
        return 0;
    QElapsedTimer relogio;
    relogio.start();
    while (!QFile::exists(QStringLiteral("PARAR")) && relogio.elapsed() < 60000)
        QThread::msleep(50);
    return 0;
}
