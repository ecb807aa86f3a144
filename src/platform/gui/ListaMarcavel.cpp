/*
 * Implements the checkable drop-down list. Items live in a QStandardItemModel that the combo box
 * shows, and an item's index is its model row. Each row stores its integer in Qt::UserRole and its
 * check state in the item. Text buttons are appended to the right of the combo in the order
 * AddTextButton is called.
 */
#include "ListaMarcavel.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QStandardItemModel>
#include <QToolButton>

TCheckComboBox::TCheckComboBox(QWidget* pai)
    : QWidget(pai), m_combo(new QComboBox(this)), m_modelo(new QStandardItemModel(this)),
      m_layout(new QHBoxLayout(this)) {
    m_combo->setModel(m_modelo);
    m_layout->setContentsMargins(0, 0, 0, 0);
    // Stretch 1 lets the combo take the spare width, leaving buttons at their natural size.
    m_layout->addWidget(m_combo, 1);
}

void TCheckComboBox::Clear() {
    // Only items are removed; the text buttons stay.
    m_modelo->clear();
}

void TCheckComboBox::AddItem(const QString& texto, int dado, bool marcado) {
    auto* item = new QStandardItem(texto);
    item->setData(dado, Qt::UserRole);
    // These flags leave the item checkable and enabled but not selectable.
    item->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
    item->setCheckState(marcado ? Qt::Checked : Qt::Unchecked);
    m_modelo->appendRow(item);
}

int TCheckComboBox::Count() const {
    return m_modelo->rowCount();
}

QString TCheckComboBox::Text(int indice) const {
    return m_modelo->item(indice)->text();
}

int TCheckComboBox::Data(int indice) const {
    return m_modelo->item(indice)->data(Qt::UserRole).toInt();
}

bool TCheckComboBox::Checked(int indice) const {
    return m_modelo->item(indice)->checkState() == Qt::Checked;
}

void TCheckComboBox::SetChecked(int indice, bool marcado) {
    m_modelo->item(indice)->setCheckState(marcado ? Qt::Checked : Qt::Unchecked);
}

void TCheckComboBox::SetAllChecked(bool marcado) {
    // Count() is re-read on each pass, and an empty list does nothing.
    for (int i = 0; i < Count(); ++i)
        SetChecked(i, marcado);
}

int TCheckComboBox::ItemIndex() const {
    return m_combo->currentIndex();
}

void TCheckComboBox::SetItemIndex(int indice) {
    m_combo->setCurrentIndex(indice);
}

QToolButton* TCheckComboBox::AddTextButton(const QString& legenda, const QString& dica) {
    auto* botao = new QToolButton(this);
    botao->setText(legenda);
    botao->setToolTip(dica);
    m_layout->addWidget(botao);
    // The list keeps the buttons for TextButtons(); the widget, as parent, owns them.
    m_botoes << botao;
    return botao;
}
