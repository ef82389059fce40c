/*
 * Slots that edit the model's tree from the view, each in two forms: one for the current index,
 * which forwards to one for a given index. Inserts go through insertSibling() or insertChild();
 * removal and moves call the model's removeRows() and moveRows(). On success the new or moved row
 * becomes current, and the move forms for the current index also scroll to it. When the model
 * refuses an operation it returns false and the current index stays as it was.
 */
#include "mtreeview.h"

MTreeView::MTreeView(QWidget *parent) : QTreeView(parent)
{
}

void MTreeView::scrollToCurrent()
{
    scrollTo(currentIndex());
}

// offset 0 places the new row at the index's own row, above it; 1 places it just below. For a row
// at 3 with offset 1, a row is inserted at 4 and made current.
void MTreeView::insertSibling(const QModelIndex &index, int offset)
{
    QAbstractItemModel *m = model();
    if (!m)
        return;
    // With no index, as when nothing is current, a row is appended at the top level.
    if (!index.isValid()) {
        appendChildToIndex(index);
        return;
    }
    const QModelIndex parent = index.parent();
    const int row = index.row() + offset;
    if (m->insertRows(row, 1, parent))
        setCurrentIndex(m->index(row, 0, parent));
}

void MTreeView::insertChild(const QModelIndex &index, bool atEnd)
{
    QAbstractItemModel *m = model();
    if (!m)
        return;
    // An item with no columns gets one first, so that rows under it have a column 0 to be indexed
    // by; if the model refuses, nothing is inserted.
    if (m->columnCount(index) == 0 && !m->insertColumns(0, 1, index))
        return;
    // Prepending inserts at row 0, appending at the parent's row count.
    const int row = atEnd ? m->rowCount(index) : 0;
    if (!m->insertRows(row, 1, index))
        return;
    // Expanded so that the new child can be seen.
    expand(index);
    setCurrentIndex(m->index(row, 0, index));
}

void MTreeView::insertAboveCurrent()
{
    insertAboveIndex(currentIndex());
}

void MTreeView::insertAboveIndex(const QModelIndex &index)
{
    insertSibling(index, 0);
}

void MTreeView::insertUnderCurrent()
{
    insertUnderIndex(currentIndex());
}

void MTreeView::insertUnderIndex(const QModelIndex &index)
{
    insertSibling(index, 1);
}

void MTreeView::prependChildToCurrent()
{
    prependChildToIndex(currentIndex());
}

void MTreeView::prependChildToIndex(const QModelIndex &index)
{
    insertChild(index, false);
}

void MTreeView::appendChildToCurrent()
{
    appendChildToIndex(currentIndex());
}

void MTreeView::appendChildToIndex(const QModelIndex &index)
{
    insertChild(index, true);
}

void MTreeView::removeCurrent()
{
    removeIndex(currentIndex());
}

void MTreeView::removeIndex(const QModelIndex &index)
{
    QAbstractItemModel *m = model();
    if (!m || !index.isValid())
        return;
    // Persistent, so that it still points at the parent after the model has changed.
    const QPersistentModelIndex parent = index.parent();
    const int row = index.row();
    if (!m->removeRows(row, 1, parent))
        return;
    // The row now at the same position becomes current, or the last row if the removed one was
    // last: removing row 4 of 5 leaves 4 rows and makes row 3 current. With no rows left, the
    // parent becomes current.
    const int left = m->rowCount(parent);
    if (left > 0)
        setCurrentIndex(m->index(qMin(row, left - 1), 0, parent));
    else
        setCurrentIndex(parent);
}

void MTreeView::moveUpCurrent()
{
    moveUpIndex(currentIndex());
    scrollToCurrent();
}

void MTreeView::moveUpIndex(const QModelIndex &index)
{
    QAbstractItemModel *m = model();
    // The first row has nothing above it to pass.
    if (!m || !index.isValid() || index.row() == 0)
        return;
    const QModelIndex parent = index.parent();
    const int row = index.row();
    // Moving to row - 1 places the row before the one above it, so row 3 ends up at 2.
    if (m->moveRows(parent, row, 1, parent, row - 1))
        setCurrentIndex(m->index(row - 1, 0, parent));
}

void MTreeView::moveDownCurrent()
{
    moveDownIndex(currentIndex());
    scrollToCurrent();
}

void MTreeView::moveDownIndex(const QModelIndex &index)
{
    QAbstractItemModel *m = model();
    if (!m || !index.isValid())
        return;
    const QModelIndex parent = index.parent();
    const int row = index.row();
    // The last row has nothing below it.
    if (row + 1 >= m->rowCount(parent))
        return;
    // The row below moves above it.
    if (m->moveRows(parent, row + 1, 1, parent, row))
        setCurrentIndex(m->index(row + 1, 0, parent));
}

void MTreeView::moveRightCurrent()
{
    moveRightIndex(currentIndex());
    scrollToCurrent();
}

void MTreeView::moveRightIndex(const QModelIndex &index)
{
    QAbstractItemModel *m = model();
    // The first row has no sibling above it that could take it as a child.
    if (!m || !index.isValid() || index.row() == 0)
        return;
    const QModelIndex parent = index.parent();
    const int row = index.row();
    // Persistent, so that it stays valid through the column insert and the move.
    const QPersistentModelIndex above = m->index(row - 1, 0, parent);
    if (m->columnCount(above) == 0 && !m->insertColumns(0, 1, above))
        return;
    // The row becomes the last child of the row above: if that row has 2 children, the moved row
    // becomes child 2.
    const int last = m->rowCount(above);
    if (!m->moveRows(parent, row, 1, above, last))
        return;
    expand(above);
    setCurrentIndex(m->index(last, 0, above));
}

void MTreeView::moveLeftCurrent()
{
    moveLeftIndex(currentIndex());
    scrollToCurrent();
}

void MTreeView::moveLeftIndex(const QModelIndex &index)
{
    QAbstractItemModel *m = model();
    // A top-level row has no parent to step out of.
    if (!m || !index.isValid() || !index.parent().isValid())
        return;
    const QPersistentModelIndex parent = index.parent();
    const QPersistentModelIndex grandParent = parent.parent();
    // The row lands just after its former parent: with the parent at row 1, it goes to row 2 under
    // the grandparent.
    const int target = parent.row() + 1;
    if (!m->moveRows(parent, index.row(), 1, grandParent, target))
        return;
    expand(grandParent);
    setCurrentIndex(m->index(target, 0, grandParent));
}
