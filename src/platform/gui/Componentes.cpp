/*
 * Keeps the Tag in a dynamic property, tracks the screen cursor in a global and maps it onto Qt's
 * override cursor, and rounds layout values.
 */
#include "Componentes.h"

#include <QCursor>
#include <QGuiApplication>
#include <QObject>
#include <QVariant>
#include <cfenv>
#include <cmath>

int Tag(const QObject* componente) {
    // A component that has no Tag yet reads 0.
    return componente->property("Tag").toInt();
}

void DefineTag(QObject* componente, int tag) {
    componente->setProperty("Tag", tag);
}

namespace {
CursorTela gCursor = CursorTela::Padrao;
}

void DefineCursorTela(CursorTela cursor) {
    // Repeated calls are skipped, so at most one override is pushed, and it is popped before the
    // next one.
    if (cursor == gCursor)
        return;
    // Without a GUI application, only the state is recorded.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr) {
        if (gCursor != CursorTela::Padrao)
            QGuiApplication::restoreOverrideCursor();
        if (cursor == CursorTela::Ampulheta)
            QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
        else if (cursor == CursorTela::EsperaBanco)
            QGuiApplication::setOverrideCursor(QCursor(Qt::BusyCursor));
    }
    gCursor = cursor;
}

CursorTela CursorTelaAtual() {
    return gCursor;
}

int ArredondaPar(double valor) {
    // nearbyint follows the current rounding mode, which by default is to nearest with ties to
    // even.
    return static_cast<int>(std::nearbyint(valor));
}
