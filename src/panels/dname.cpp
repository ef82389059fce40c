/*
 * A dialog asks for a group and a description, keeping both normalized (trimmed, lower case) at
 * construction, in the offered group list and at OK. OK checks, in order, an empty group, an empty
 * description, the length limit and a taken name; each failure shows a message and leaves the
 * dialog open. Subclasses feed it through setGroups, setMaximumLength and nameTaken.
 */
#include "dname.h"
#include "ui_dname.h"

#include "mwidgetutility.h"

#include <QSet>

namespace {
// For example "  Ink Brushes " becomes "ink brushes".
QString normalized(const QString &text)
{
    return text.trimmed().toLower();
}
} // namespace

DName::DName(const QString &group, const QString &description, QWidget *parent)
    : QDialog(parent)
    , ui(new Ui::DName)
    , m_group(normalized(group))
    , m_description(normalized(description))
{
    ui->setupUi(this);
    ui->editGroup->setCurrentText(m_group);
    ui->editDescription->setText(m_description);
}

DName::~DName()
{
    delete ui;
}

// Duplicates are judged after normalizing, so "Ink" and " ink" give one item "ink"; the items are
// then sorted. Earlier items are cleared first.
void DName::setGroups(const QStringList &groups)
{
    ui->editGroup->clear();
    QSet<QString> seen;
    QStringList items;
    for (const QString &group : groups) {
        const QString name = normalized(group);
        if (!seen.contains(name)) {
            seen.insert(name);
            items << name;
        }
    }
    items.sort();
    ui->editGroup->addItems(items);
    // The proposed group is put back over the list only when one was given.
    if (!m_group.isEmpty())
        ui->editGroup->setCurrentText(m_group);
}

void DName::on_btnOk_clicked()
{
    // The members are updated before the checks, so group() and description() give the last typed
    // text even when it is refused.
    m_group = normalized(ui->editGroup->currentText());
    m_description = normalized(ui->editDescription->text());
    if (m_group.isEmpty()) {
        MWidgetUtility::showMessage(QMessageBox::Information, windowTitle(), tr("Please, enter a group."));
        return;
    }
    if (m_description.isEmpty()) {
        MWidgetUtility::showMessage(QMessageBox::Information, windowTitle(), tr("Please, enter a description."));
        return;
    }
    // The limit applies only when positive and is counted in QString units.
    if (m_maximumLength > 0 && (m_group.size() > m_maximumLength || m_description.size() > m_maximumLength)) {
        MWidgetUtility::showMessage(QMessageBox::Information, windowTitle(),
                                    tr("The group and the description cannot be longer than %1 characters.")
                                        .arg(m_maximumLength));
        return;
    }
    if (nameTaken(m_group, m_description)) {
        MWidgetUtility::showMessage(QMessageBox::Information, windowTitle(),
                                    tr("The name %1/%2 is already taken.").arg(m_group, m_description));
        return;
    }
    accept();
}

// The base dialog refuses no name.
bool DName::nameTaken(const QString &, const QString &) const
{
    return false;
}

void DName::on_btnCancel_clicked()
{
    reject();
}
