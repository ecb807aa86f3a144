#pragma once

#include "Cores.h"

#include <QAbstractButton>
#include <QColor>
#include <QFont>
#include <QString>

// The component pack's navigation-panel button, as the kiosk uses it: a large touch button
// painted as a vertical two-colour gradient with rounded corners. The "From" colour is the top,
// the "To" colour the bottom; the hot colours and hot-track font apply while the pointer (or a
// finger) is over it, the selected colours while it is held down. It takes no keyboard focus,
// so it never shows a focus mark. Tag lives in the platform's Tag property (Componentes.h).
class TJvNavPanelButton : public QAbstractButton {
    Q_OBJECT

public:
    explicit TJvNavPanelButton(QWidget* parent = nullptr);
    ~TJvNavPanelButton() override;
    Q_DISABLE_COPY_MOVE(TJvNavPanelButton)

    QString Caption() const { return text(); }
    void SetCaption(const QString& caption) { setText(caption); }

    // Data carried by the button; never shown (not a tooltip).
    const QString& Hint() const { return m_hint; }
    void SetHint(const QString& hint) { m_hint = hint; }

    int HelpContext() const { return m_helpContext; }
    void SetHelpContext(int helpContext) { m_helpContext = helpContext; }

    // The normal font is the widget's font(). The hot-track font follows it until it is set.
    QFont HotTrackFont() const { return m_hotTrackFont; }
    void SetHotTrackFont(const QFont& fonte);

    QColor FontColor() const { return m_corFonte; }
    void SetFontColor(const QColor& cor);
    void SetFontColor(TColor cor) { SetFontColor(ColorToQColor(cor)); }
    QColor HotTrackFontColor() const { return m_corFonteHot; }
    void SetHotTrackFontColor(const QColor& cor);
    void SetHotTrackFontColor(TColor cor) { SetHotTrackFontColor(ColorToQColor(cor)); }

    QColor ButtonColorFrom() const { return m_normal.de; }
    QColor ButtonColorTo() const { return m_normal.ate; }
    QColor HotColorFrom() const { return m_hot.de; }
    QColor HotColorTo() const { return m_hot.ate; }
    QColor SelectedColorFrom() const { return m_selecionado.de; }
    QColor SelectedColorTo() const { return m_selecionado.ate; }
    void SetButtonColorFrom(const QColor& cor) { DefineCor(m_normal.de, cor); }
    void SetButtonColorTo(const QColor& cor) { DefineCor(m_normal.ate, cor); }
    void SetHotColorFrom(const QColor& cor) { DefineCor(m_hot.de, cor); }
    void SetHotColorTo(const QColor& cor) { DefineCor(m_hot.ate, cor); }
    void SetSelectedColorFrom(const QColor& cor) { DefineCor(m_selecionado.de, cor); }
    void SetSelectedColorTo(const QColor& cor) { DefineCor(m_selecionado.ate, cor); }
    void SetButtonColorFrom(TColor cor) { SetButtonColorFrom(ColorToQColor(cor)); }
    void SetButtonColorTo(TColor cor) { SetButtonColorTo(ColorToQColor(cor)); }
    void SetHotColorFrom(TColor cor) { SetHotColorFrom(ColorToQColor(cor)); }
    void SetHotColorTo(TColor cor) { SetHotColorTo(ColorToQColor(cor)); }
    void SetSelectedColorFrom(TColor cor) { SetSelectedColorFrom(ColorToQColor(cor)); }
    void SetSelectedColorTo(TColor cor) { SetSelectedColorTo(ColorToQColor(cor)); }

    Qt::Alignment Alignment() const { return m_alinhamento; }
    void SetAlignment(Qt::Alignment alinhamento);

    // True while the pointer or a finger is over the enabled button.
    bool IsHot() const { return m_quente; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* evento) override;
    void enterEvent(QEnterEvent* evento) override;
    void leaveEvent(QEvent* evento) override;
    void hideEvent(QHideEvent* evento) override;
    void changeEvent(QEvent* evento) override;

private:
    struct Gradiente {
        QColor de;
        QColor ate;
    };
    struct Aparencia;

    void DefineCor(QColor& campo, const QColor& cor);
    Aparencia AparenciaAtual() const;
    void PintaFundo(QPainter& pintor, const QRectF& area, const Aparencia& aparencia) const;
    void PintaTexto(QPainter& pintor, const QRect& area, const Aparencia& aparencia) const;

    QString m_hint;
    int m_helpContext = 0;
    QFont m_hotTrackFont;
    bool m_hotTrackSegueFonte = true;
    QColor m_corFonte;
    QColor m_corFonteHot;
    Gradiente m_normal;
    Gradiente m_hot;
    Gradiente m_selecionado;
    Qt::Alignment m_alinhamento = Qt::AlignCenter;
    bool m_quente = false;
};
