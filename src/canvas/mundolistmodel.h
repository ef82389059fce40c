#pragma once

#include <QAbstractListModel>
#include <QPointer>

class MUndoStack;

// The steps of an undo stack as rows for a view: "<empty>" (the document
// before any step) then each step's text. The current row is the stack's
// index; choosing a row undoes or redoes up to it.
class MUndoListModel : public QAbstractListModel
{
    Q_OBJECT
public:
    explicit MUndoListModel(MUndoStack *stack, QObject *parent = nullptr);

    MUndoStack *stack() const;
    // The row of the document as it is now.
    int currentRow() const;
    void chooseRow(int row);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

signals:
    // The rows were read again; the current row may have moved.
    void currentRowChanged(int row);

private:
    void reset();

    QPointer<MUndoStack> m_stack;
    // Counted as the rows were last read: a macro being built adds a step
    // the stack tells only once it ends.
    int m_rows = 1;
};
