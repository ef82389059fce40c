/*
 * Applies a fixed setup to a table view: whole rows picked one at a time, no in-place editing,
 * sortable and movable columns. Only the named columns are shown, placed in the order named.
 */
#include "mtableviewsetup.h"

#include "mfield.h"
#include "mtablemodel.h"

#include <QHeaderView>
#include <QTableView>

void MTableViewSetup::setup(QTableView *view, const MTableModel *model, const QList<QByteArray> &names)
{
    if (!view || !model)
        return;
    view->resizeColumnsToContents();
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setSortingEnabled(true);
    view->setAlternatingRowColors(true);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setContextMenuPolicy(Qt::CustomContextMenu);
    QHeaderView *header = view->horizontalHeader();
    header->setSectionsMovable(true);
    const QMetaObject &itemMetaObject = model->itemMetaObject();
    // Columns are taken to follow the item type's properties one to one, so a property index is
    // also a column index.
    for (int column = 0; column < itemMetaObject.propertyCount(); ++column)
        view->setColumnHidden(column, true);
    int position = 0;
    for (const QByteArray &name : names) {
        const int column = itemMetaObject.indexOfProperty(name.constData());
        if (column < 0)
            continue;
        view->setColumnHidden(column, false);
        // Each swap moves a named column into the next slot. For example, names b then a put b's
        // section at 0 and then a's at 1.
        header->swapSections(header->visualIndex(column), position++);
    }
}

void MTableViewSetup::setColumnWidth(QTableView *view, const MTableModel *model, const QByteArray &name, int width)
{
    if (!view || !model)
        return;
    if (const MField *field = model->column(name))
        view->setColumnWidth(field->index(), width);
}

void MTableViewSetup::setRowHeight(QTableView *view, int height)
{
    if (!view)
        return;
    // Fixed mode keeps every row at the default size instead of fitting its contents.
    view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    view->verticalHeader()->setDefaultSectionSize(height);
}
