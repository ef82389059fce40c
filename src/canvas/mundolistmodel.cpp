/*
 * Mirrors an undo stack as a list whose row n is the document after n steps, so the current row
 * equals the stack's index. The row count is cached and rebuilt by a full model reset on each
 * index report, after which the current row is announced again.
 */
#include "mundolistmodel.h"

#include "mundostack.h"

MUndoListModel::MUndoListModel(MUndoStack *stack, QObject *parent)
    : QAbstractListModel(parent)
    , m_stack(stack)
{
    if (m_stack) {
        // One row per step plus the leading row before any step.
        m_rows = m_stack->count() + 1;
        // Every push, undo, redo, clear and drop of a step tells the index.
        connect(m_stack, &MUndoStack::indexChanged, this, &MUndoListModel::reset);
    }
}

MUndoStack *MUndoListModel::stack() const
{
    return m_stack;
}

int MUndoListModel::currentRow() const
{
    return m_stack ? m_stack->index() : 0;
}

void MUndoListModel::chooseRow(int row)
{
    if (m_stack && row >= 0 && row < m_rows && row != m_stack->index())
        m_stack->setIndex(row);
}

int MUndoListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rows;
}

QVariant MUndoListModel::data(const QModelIndex &index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= m_rows)
        return QVariant();
    if (index.row() == 0)
        return tr("<empty>");
    return m_stack ? m_stack->text(index.row() - 1) : QString();
}

void MUndoListModel::reset()
{
    beginResetModel();
    m_rows = m_stack ? m_stack->count() + 1 : 1;
    endResetModel();
    emit currentRowChanged(currentRow());
}
