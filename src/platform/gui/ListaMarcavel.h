/*
 * Declares a widget that pairs a combo box of checkable, integer-tagged items with optional text
 * buttons.
 */
#pragma once

#include <QWidget>

class QComboBox;
class QHBoxLayout;
class QStandardItemModel;
class QToolButton;

// A drop-down list of check boxes whose items carry an integer each, with optional text buttons
// beside it.
class TCheckComboBox final : public QWidget {
    Q_OBJECT
public:
    explicit TCheckComboBox(QWidget* pai = nullptr);
    Q_DISABLE_COPY_MOVE(TCheckComboBox)

    void Clear();
    // Items start unchecked unless marcado is given.
    void AddItem(const QString& texto, int dado, bool marcado = false);
    int Count() const;
    QString Text(int indice) const;
    // The integer stored with the item at that row.
    int Data(int indice) const;
    bool Checked(int indice) const;
    void SetChecked(int indice, bool marcado);
    void SetAllChecked(bool marcado);
    // The combo's current row, -1 when the list is empty.
    int ItemIndex() const;
    void SetItemIndex(int indice);

    QToolButton* AddTextButton(const QString& legenda, const QString& dica);
    QList<QToolButton*> TextButtons() const { return m_botoes; }

private:
    // Created in the constructor as children of this widget.
    QComboBox* m_combo;
    QStandardItemModel* m_modelo;
    QHBoxLayout* m_layout;
    QList<QToolButton*> m_botoes;
};
