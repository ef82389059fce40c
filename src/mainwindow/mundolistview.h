#pragma once

#include <QListView>

class MUndoListModel;
class MUndoStack;

// The document's history as a list: the current step is selected, and
// choosing another one takes the document there.
class MUndoListView : public QListView
{
    Q_OBJECT
public:
    explicit MUndoListView(MUndoStack *stack, QWidget *parent = nullptr);

    MUndoStack *stack() const;

private:
    void showCurrentRow(int row);

    MUndoListModel *m_model;
};
