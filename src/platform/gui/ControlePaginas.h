#pragma once

#include <QList>
#include <QWidget>

class QTabBar;

// The page control: pages that all share the control's client area (hidden ones included, so
// code can lay out a page before showing it), one visible at a time, with tab headers that can be
// hidden so that pages change only by code. A page's children whose "Align" property is "Client"
// fill their page.
class TPageControl final : public QWidget {
    Q_OBJECT
public:
    explicit TPageControl(QWidget* pai = nullptr);
    Q_DISABLE_COPY_MOVE(TPageControl)

    void AddPage(QWidget* pagina, const QString& legenda);
    int PageCount() const { return static_cast<int>(m_paginas.size()); }
    QWidget* Pages(int indice) const { return m_paginas.at(indice); }
    QWidget* ActivePage() const { return m_ativa; }
    void SetActivePage(QWidget* pagina);
    // The tab header of a page; all hidden means no header strip at all.
    void SetTabVisible(int indice, bool visivel);
    bool TabVisible(int indice) const;
    QTabBar* TabBar() const { return m_abas; }

    // Gives every page (and its client-aligned children) the current client area now.
    void AjustaPaginas();

protected:
    void resizeEvent(QResizeEvent* evento) override;

private:
    QRect AreaDasPaginas() const;

    QTabBar* m_abas;
    QList<QWidget*> m_paginas;
    QWidget* m_ativa = nullptr;
};
