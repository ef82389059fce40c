/*
 * Shows an undo stack through MUndoListModel and keeps the list's current row and the stack's step
 * in step both ways.
 */
#include "mundolistview.h"

#include "mundolistmodel.h"

#include <QItemSelectionModel>

MUndoListView::MUndoListView(MUndoStack *stack, QWidget *parent)
    : QListView(parent)
    , m_model(new MUndoListModel(stack, this))
{
    setModel(m_model);
    setSelectionMode(QAbstractItemView::SingleSelection);
    connect(m_model, &MUndoListModel::currentRowChanged, this, &MUndoListView::showCurrentRow);
    // Moving the current row asks the model to take the stack there; the model's own change comes
    // back through showCurrentRow.
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex &current) { m_model->chooseRow(current.row()); });
    showCurrentRow(m_model->currentRow());
}

MUndoStack *MUndoListView::stack() const
{
    return m_model->stack();
}

void MUndoListView::showCurrentRow(int row)
{
    const QModelIndex index = m_model->index(row);
    // Selecting the stack's own row chooses nothing: the model ignores it.
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    scrollTo(index);
}
