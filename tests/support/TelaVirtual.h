#pragma once

#include <QProcess>
#include <QString>

// A virtual X display of the test's own (Xvfb, no window manager), of the given size.
class TelaVirtual {
public:
    explicit TelaVirtual(const QString& tamanho = QStringLiteral("1280x800"));
    ~TelaVirtual();
    QString Display() const { return m_display; }
    // What the X server holds: `xwininfo -root -tree`'s text (empty without xwininfo).
    QString Janelas() const;

private:
    QProcess m_xvfb;
    QString m_display;
};
