/*
 * Throws away waiting keyboard events, or waiting mouse and touch events. It installs a filter on
 * the application, lets Qt deliver what is queued, then removes the filter.
 */
#include "FilaEntrada.h"

#include <QCoreApplication>
#include <QEvent>

#include <functional>

namespace {

class FiltroDescarte final : public QObject {
public:
    explicit FiltroDescarte(std::function<bool(QEvent::Type)> descarta) : m_descarta(std::move(descarta)) {}

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override {
        // Returning true swallows the event. Events of other kinds pass through and are handled
        // normally during the flush.
        if (m_descarta(evento->type()))
            return true;
        return QObject::eventFilter(objeto, evento);
    }

private:
    std::function<bool(QEvent::Type)> m_descarta;
};

void Descarta(std::function<bool(QEvent::Type)> descarta) {
    auto* app = QCoreApplication::instance();
    // Without an application object there is no queue to empty.
    if (app == nullptr)
        return;
    // The filter lives on the stack, so it must be removed before this function returns.
    FiltroDescarte filtro(std::move(descarta));
    app->installEventFilter(&filtro);
    // Repeat until nothing is left, as input may keep arriving from the window system.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    app->removeEventFilter(&filtro);
}

bool EhTeclado(QEvent::Type t) {
    return t == QEvent::KeyPress || t == QEvent::KeyRelease || t == QEvent::ShortcutOverride ||
           t == QEvent::Shortcut;
}

bool EhMouse(QEvent::Type t) {
    switch (t) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
        return true;
    default:
        return false;
    }
}

} // namespace

void DescartaTecladoPendente() { Descarta(EhTeclado); }

void DescartaMousePendente() { Descarta(EhMouse); }
