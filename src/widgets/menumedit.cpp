/*
 * Wraps a QComboBox whose items carry integer data, the value taken from the chosen item. The
 * combo's index signal goes through an MConnector so the fill methods can cut it while they refill
 * the combo and then leave no item chosen; only later choices reach onCurrentIndexChanged and
 * valueChanged.
 */
#include "menumedit.h"

#include "mconnector.h"
#include "mwidgetutility.h"

#include <QComboBox>
#include <QHBoxLayout>

MEnumEdit::MEnumEdit(QWidget *parent)
    : QWidget(parent), m_combo(new QComboBox(this)), m_comboConnection(new MConnector(this))
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_combo);
    connectCombo();
}

void MEnumEdit::connectCombo()
{
    m_comboConnection->add(connect(m_combo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
                                   &MEnumEdit::onCurrentIndexChanged));
}

void MEnumEdit::setEnumName(const QMetaObject &metaObject, const QByteArray &enumName, const QList<QIcon> &icons)
{
    // The combo selects its first item by itself while it fills: that is no
    // choice of the user and must not reach the owner.
    m_comboConnection->disconnectAll();
    MWidgetUtility::fillEnumCombo(metaObject, enumName, m_combo, -1, icons);
    // No item is chosen after filling, while m_value keeps whatever it held before.
    m_combo->setCurrentIndex(-1);
    connectCombo();
}

void MEnumEdit::setEnumName(const QMetaObject &metaObject, const QByteArray &enumName)
{
    setEnumName(metaObject, enumName, QList<QIcon>());
}

void MEnumEdit::setItems(const std::function<void(QComboBox *)> &fill)
{
    m_comboConnection->disconnectAll();
    m_combo->clear();
    fill(m_combo);
    m_combo->setCurrentIndex(-1);
    connectCombo();
}

void MEnumEdit::onCurrentIndexChanged(int index)
{
    // Index -1 comes from clearing or unselecting, never from a choice; m_value keeps its last
    // value.
    if (index == -1)
        return;
    m_value = m_combo->itemData(index).toInt();
    emit valueChanged(m_value);
}

void MEnumEdit::setValue(int value)
{
    // findData gives -1 for a value no item carries, so such a value clears the choice yet is
    // still stored and emitted.
    const int index = m_combo->findData(value);
    if (index == m_combo->currentIndex())
        return;
    m_combo->setCurrentIndex(index);
    m_value = value;
    emit valueChanged(value);
}
