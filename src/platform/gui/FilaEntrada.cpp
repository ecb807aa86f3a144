/*
 * Drops keyboard or mouse/touch input waiting in the application's queue. An application-wide
 * event filter swallows one kind and holds back the other while the queue is drained. Descarta
 * installs the filter on a stack object, flushes posted events, processes events twice, removes
 * the filter and then reposts the held events. Removing the filter must come before reposting, or
 * the reposted events would be caught again. Removal must also come before the filter object
 * leaves scope.
 */
#include "FilaEntrada.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <functional>
#include <memory>
#include <vector>

namespace {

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

// While the queue is drained: input of the discarded kind is dropped; input of the other kind is
// held back and queued again afterwards, so it is neither lost nor handled out of turn.
class FiltroDescarte final : public QObject {
public:
    // Both predicates are taken from EhTeclado and EhMouse, swapped depending on which kind is
    // discarded. Event types matched by neither pass through normally.
    explicit FiltroDescarte(bool (*descarta)(QEvent::Type), bool (*guarda)(QEvent::Type))
        : m_descarta(descarta), m_guarda(guarda) {}

    // A target destroyed while events were held turns its QPointer null; its event is then not
    // posted, and the unique_ptr frees it.
    void Repoe() {
        for (auto& [alvo, evento] : m_guardados)
            if (alvo)
                QCoreApplication::postEvent(alvo, evento.release());
        m_guardados.clear();
    }

protected:
    // Returning true stops delivery. A clone is kept because Qt deletes the original after
    // filtering.
    bool eventFilter(QObject* objeto, QEvent* evento) override {
        if (m_descarta(evento->type()))
            return true;
        if (m_guarda(evento->type())) {
            m_guardados.emplace_back(objeto, std::unique_ptr<QEvent>(evento->clone()));
            return true;
        }
        return QObject::eventFilter(objeto, evento);
    }

private:
    bool (*m_descarta)(QEvent::Type);
    bool (*m_guarda)(QEvent::Type);
    std::vector<std::pair<QPointer<QObject>, std::unique_ptr<QEvent>>> m_guardados;
};

void Descarta(bool (*descarta)(QEvent::Type), bool (*guarda)(QEvent::Type)) {
    auto* app = QCoreApplication::instance();
    // Without an application object there is no queue, so nothing happens.
    if (app == nullptr)
        return;
    FiltroDescarte filtro(descarta, guarda);
    app->installEventFilter(&filtro);
    // Posted events are flushed first so they also pass through the filter. The second
    // processEvents pass covers events that arrived or were posted during the first pass.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    app->removeEventFilter(&filtro);
    filtro.Repoe();
}

} // namespace

void DescartaTecladoPendente() {
    Descarta(EhTeclado, EhMouse);
}

void DescartaMousePendente() {
    Descarta(EhMouse, EhTeclado);
}
