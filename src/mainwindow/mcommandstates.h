#pragma once

#include <QAction>
#include <QObject>
#include <QPointer>

#include <functional>

class MLayerListModel;
class QKeyEvent;
class MLayerStack;
class MUndoStack;
struct MDocumentParts;

// Keeps the commands that can only do nothing where the document stands
// disabled: Undo and Redo at either end of its history, moving or merging
// the current layer up from the top of the stack, or down from its bottom.
// The key of a command kept disabled does nothing else in the view watched
// meanwhile (Ctrl+Up on the top layer is no step of the view), and the key
// of an enabled command that reaches the view before its window is the
// active one acts as the command's shortcut would, unless the view's tool
// takes that key.
class MCommandStates : public QObject
{
    Q_OBJECT
public:
    struct Commands
    {
        QAction *undo = nullptr;
        QAction *redo = nullptr;
        QAction *moveUp = nullptr;
        QAction *moveDown = nullptr;
        QAction *mergeWithUpper = nullptr;
        QAction *mergeWithLower = nullptr;
    };

    MCommandStates(const MDocumentParts &document, MLayerListModel *layerModel, const Commands &commands,
                   QObject *parent = nullptr);

    void update();
    void watchKeys(QWidget *view, std::function<bool(QKeyEvent *)> toolTakes);

    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The window's teardown takes its commands before its document, which
    // still signals while it goes.
    QPointer<MLayerStack> m_layers;
    QPointer<MUndoStack> m_stack;
    QPointer<QAction> m_undo;
    QPointer<QAction> m_redo;
    QPointer<QAction> m_moveUp;
    QPointer<QAction> m_moveDown;
    QPointer<QAction> m_mergeWithUpper;
    QPointer<QAction> m_mergeWithLower;
    QPointer<QWidget> m_view;
    std::function<bool(QKeyEvent *)> m_toolTakes;
};
