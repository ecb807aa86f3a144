/*
 * Tests the two input drains. Each one takes only pending events of its own kind off Qt's
 * posted-event queue. The drained kind never reaches the widget. The other kind stays queued and
 * is delivered by the next processEvents, not during the drain.
 */
#include "platform/gui/FilaEntrada.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

class Registrador final : public QWidget {
public:
    QList<QEvent::Type> recebidos;

protected:
    // Records only key and mouse presses, so events Qt posts on its own do not disturb the
    // compared lists.
    bool event(QEvent* e) override {
        if (e->type() == QEvent::KeyPress || e->type() == QEvent::MouseButtonPress)
            recebidos << e->type();
        return QWidget::event(e);
    }
};

// Posts one key press then one mouse press; neither is delivered until the event loop runs.
void Posta(Registrador& w) {
    QCoreApplication::postEvent(&w, new QKeyEvent(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier));
    QCoreApplication::postEvent(&w, new QMouseEvent(QEvent::MouseButtonPress, QPointF(1, 1), QPointF(1, 1),
                                                    Qt::LeftButton, Qt::LeftButton, Qt::NoModifier));
}

TEST(FilaEntrada, CadaDescarteRetiraSoOSeuTipoSemDespacharOOutro) {
    Registrador w;
    Posta(w);
    DescartaTecladoPendente();
    EXPECT_TRUE(w.recebidos.isEmpty()); // the touch waits, it is not handled inside the drain
    QCoreApplication::processEvents();
    EXPECT_EQ(w.recebidos, QList<QEvent::Type>({QEvent::MouseButtonPress}));

    w.recebidos.clear();
    Posta(w);
    DescartaMousePendente();
    QCoreApplication::processEvents();
    EXPECT_EQ(w.recebidos, QList<QEvent::Type>({QEvent::KeyPress}));

    w.recebidos.clear();
    Posta(w);
    DescartaTecladoPendente();
    DescartaMousePendente();
    QCoreApplication::processEvents();
    EXPECT_TRUE(w.recebidos.isEmpty());
}

} // namespace
