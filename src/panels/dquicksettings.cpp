/*
 * A dialog splits the brush setting ids into a chosen list, whose order is kept, and a list of the
 * others. Each item carries its id under a custom role, and settings() reads the chosen list from
 * top to bottom. Add and remove, by button or double-click, move the current item of one list to
 * the end of the other. The move buttons reorder only the chosen list; Add all, Remove all and
 * Default rebuild both lists.
 */
#include "dquicksettings.h"
#include "ui_dquicksettings.h"

#include "mbrush.h"
#include "mbrushsettinginfolist.h"
#include "mfield.h"
#include "mwidgetutility.h"

#include <QListWidget>
#include <QMessageBox>

namespace {
// Equal to Qt::UserRole, the first role Qt leaves free for application data.
constexpr int kSettingRole = 256;
}

DQuickSettings::DQuickSettings(QWidget *parent)
    : QDialog(parent), ui(new Ui_DQuickSettings)
{
    ui->setupUi(this);
    // The slots take no item: a double-click moves whatever item is current in that list.
    connect(ui->list, &QListWidget::itemDoubleClicked, this, &DQuickSettings::on_btnRemove_clicked);
    connect(ui->toAddList, &QListWidget::itemDoubleClicked, this, &DQuickSettings::on_btnAdd_clicked);
}

DQuickSettings::~DQuickSettings()
{
    delete ui;
}

QListWidget *DQuickSettings::chosenList() const
{
    return ui->list;
}

QListWidget *DQuickSettings::otherList() const
{
    return ui->toAddList;
}

void DQuickSettings::appendSetting(QListWidget *target, int id)
{
    const MField *field = MBrushSettingInfoList::info(id);
    // A setting without info is labelled by its id.
    auto *item = new QListWidgetItem(field ? field->label() : QString::number(id), target);
    item->setData(kSettingRole, id);
}

// Ids out of range and repeats are dropped: with 5 settings, ids {3, 3, -1, 1} give the chosen
// list 3, 1 and the other list 0, 2, 4.
void DQuickSettings::setSettings(const QVector<int> &ids)
{
    ui->list->clear();
    ui->toAddList->clear();
    const int count = MBrushSettingInfoList::count();
    // The chosen ones in the brush's own order, the others by id.
    QVector<int> chosen;
    for (int id : ids) {
        if (id >= 0 && id < count && !chosen.contains(id)) {
            chosen.append(id);
            appendSetting(ui->list, id);
        }
    }
    for (int id = 0; id < count; ++id) {
        if (!chosen.contains(id))
            appendSetting(ui->toAddList, id);
    }
}

// The ids come back in the row order of the chosen list.
QVector<int> DQuickSettings::settings() const
{
    QVector<int> ids;
    for (int row = 0; row < ui->list->count(); ++row)
        ids.append(ui->list->item(row)->data(kSettingRole).toInt());
    return ids;
}

// Both lists are emptied and every id goes to the target in id order, so any chosen order is lost.
void DQuickSettings::fillAll(QListWidget *target)
{
    ui->list->clear();
    ui->toAddList->clear();
    const int count = MBrushSettingInfoList::count();
    for (int id = 0; id < count; ++id)
        appendSetting(target, id);
}

// The empty list is told apart from a missing selection, each with its own message.
void DQuickSettings::transfer(QListWidget *from, QListWidget *to, const QString &emptyText,
                              const QString &noCurrentText)
{
    if (from->count() == 0) {
        MWidgetUtility::showMessage(QMessageBox::Critical, tr("Quick settings"), emptyText);
        return;
    }
    QListWidgetItem *current = from->currentItem();
    if (!current) {
        MWidgetUtility::showMessage(QMessageBox::Critical, tr("Quick settings"), noCurrentText);
        return;
    }
    // The item leaves its list and is appended to the end of the other, so the other list's id
    // order is not kept.
    to->addItem(from->takeItem(from->row(current)));
}

void DQuickSettings::on_btnAdd_clicked()
{
    transfer(ui->toAddList, ui->list, tr("There is no more setting to add."), tr("Please select an item to add."));
}

void DQuickSettings::on_btnRemove_clicked()
{
    transfer(ui->list, ui->toAddList, tr("There is no more setting to remove."),
             tr("Please select an item to remove."));
}

void DQuickSettings::on_btnAddAll_clicked()
{
    fillAll(ui->list);
}

void DQuickSettings::on_btnRemoveAll_clicked()
{
    fillAll(ui->toAddList);
}

// Both lists are rebuilt from the brush defaults, as setSettings does.
void DQuickSettings::on_btnDefault_clicked()
{
    setSettings(MBrush::defaultQuickSettings());
}

void DQuickSettings::on_btnOk_clicked()
{
    accept();
}

void DQuickSettings::on_btnCancel_clicked()
{
    reject();
}

void DQuickSettings::on_btnMoveDown_clicked()
{
    MWidgetUtility::moveCurrentItemDown(ui->list);
}

void DQuickSettings::on_btnMoveAtTop_clicked()
{
    MWidgetUtility::moveCurrentItemToTop(ui->list);
}

void DQuickSettings::on_btnMoveAtBottom_clicked()
{
    MWidgetUtility::moveCurrentItemToBottom(ui->list);
}

void DQuickSettings::on_btnMoveUp_clicked()
{
    MWidgetUtility::moveCurrentItemUp(ui->list);
}
