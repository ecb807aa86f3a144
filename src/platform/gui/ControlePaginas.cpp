/*
 * Keeps a list of page widgets in step with a tab bar, so one page is visible at a time. The tab
 * bar drives SetActivePage, and SetActivePage moves the bar without re-entering itself.
 * AjustaPaginas places the bar at the top and each page below it, using the whole area when the
 * bar is hidden, and stretches page children whose Align property is Client. It runs on each add,
 * each change of tab visibility and each resize.
 */
#include "ControlePaginas.h"

#include <QResizeEvent>
#include <QTabBar>

TPageControl::TPageControl(QWidget* pai) : QWidget(pai), m_abas(new QTabBar(this)) {
    connect(m_abas, &QTabBar::currentChanged, this, [this](int indice) {
        // An index of -1, when no tab is left, or out of range is ignored.
        if (indice >= 0 && indice < m_paginas.size())
            SetActivePage(m_paginas[indice]);
    });
}

void TPageControl::AddPage(QWidget* pagina, const QString& legenda) {
    pagina->setParent(this);
    m_paginas << pagina;
    m_abas->addTab(legenda);
    // The first page added becomes active; later ones stay hidden until chosen.
    if (m_ativa == nullptr)
        SetActivePage(pagina);
    else
        pagina->hide();
    AjustaPaginas();
}

void TPageControl::SetActivePage(QWidget* pagina) {
    const auto indice = m_paginas.indexOf(pagina);
    // A page that was never added here is ignored.
    if (indice < 0)
        return;
    m_ativa = pagina;
    for (QWidget* p : m_paginas)
        p->setVisible(p == pagina);
    // Blocking currentChanged stops the tab lambda from calling back in here.
    const QSignalBlocker bloqueio(m_abas);
    m_abas->setCurrentIndex(static_cast<int>(indice));
}

void TPageControl::SetTabVisible(int indice, bool visivel) {
    m_abas->setTabVisible(indice, visivel);
    bool alguma = false;
    for (int i = 0; i < m_abas->count(); ++i)
        alguma = alguma || m_abas->isTabVisible(i);
    // The bar hides once every tab is hidden, which gives the pages the whole area.
    m_abas->setVisible(alguma);
    AjustaPaginas();
}

bool TPageControl::TabVisible(int indice) const {
    return m_abas->isTabVisible(indice);
}

QRect TPageControl::AreaDasPaginas() const {
    if (m_abas->isHidden())
        return rect();
    const int alturaAbas = m_abas->sizeHint().height();
    return rect().adjusted(0, alturaAbas, 0, 0);
}

void TPageControl::AjustaPaginas() {
    const QRect area = AreaDasPaginas();
    m_abas->setGeometry(0, 0, width(), m_abas->sizeHint().height());
    for (QWidget* pagina : m_paginas) {
        pagina->setGeometry(area);
        for (QObject* filho : pagina->children()) {
            auto* w = qobject_cast<QWidget*>(filho);
            if (w != nullptr && w->property("Align").toString() == QLatin1String("Client"))
                w->setGeometry(pagina->rect());
        }
    }
}

void TPageControl::resizeEvent(QResizeEvent* evento) {
    QWidget::resizeEvent(evento);
    AjustaPaginas();
}
