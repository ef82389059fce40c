#pragma once

#include "mundocommand.h"

#include <QList>
#include <QObject>
#include <QString>

#include <functional>

// The steps of a document's history, owned from the moment they are pushed.
// The index is the number of steps done: undo goes below it, redo at it.
// Pushing drops the steps that could be redone; past the undo limit the
// oldest steps go. While a macro is open the stack stands still: pushed
// commands become its parts, nothing can be undone or redone, and the
// index and clean state are told only when the outermost macro ends.
// A step found obsolete as it is undone or redone (or marked so before)
// leaves the stack instead, unplayed once marked. A step that runs short of
// memory (MMemoryShortage) as it is undone or redone is put back and stays
// where it was: the history is whole, and the painter can try again.
//
// Every change of the steps (a push, a macro begun, an undo, a redo, a new
// index, the stack emptied) first passes one door, the hook given: whatever
// holds a change not made yet (a stroke whose pen is still down) makes it
// there, as a step of its own, before the change asked for. What the hook
// itself pushes goes through without it.
class MUndoStack : public QObject
{
    Q_OBJECT
public:
    explicit MUndoStack(QObject *parent = nullptr);
    ~MUndoStack() override;

    // Runs the command's redo, then keeps it as the newest step (or as the
    // newest part of the open macro).
    void push(MUndoCommand *command);
    void beginMacro(const QString &text);
    // Ends the innermost macro. As the outermost ends, a step complete,
    // madeNothing (when given) is asked of it: true makes no step of it, the
    // stack left as though it had never begun, its redo steps included;
    // otherwise they go now.
    // A long end goes in parts, between called after each with the part
    // just undone (a take-back) or null (a part of a dropped step let go);
    // the stack is whole and the step told before the dropped ones go.
    using Between = std::function<void(const MUndoCommand *undone)>;
    void endMacro(const std::function<bool(MUndoCommand *)> &madeNothing = {}, const Between &between = {});
    // Deletes the parts of a macro the test finds.
    static void dropParts(MUndoCommand *macro, const std::function<bool(MUndoCommand *)> &drop);
    // Undoes the parts of the innermost open macro, last first, and drops it:
    // the stack is left as though it had never begun, its redo steps
    // included.
    void abandonMacro(const Between &between = {});

    void undo();
    void redo();
    // Drops the newest step, done and at the index, without running it: for
    // one that turned out to change nothing. Index and clean state are as
    // before it was pushed.
    void dropNewest();
    // Undoes or redoes until the index is the one given; tells it once.
    void setIndex(int index);
    // Drops every step without running it, clean at the empty stack.
    void clear();

    void setBeforeChange(std::function<void()> hook) { m_beforeChange = std::move(hook); }
    // Runs the hook, unless it is running already.
    void beforeChange();

    int index() const { return m_index; }
    int count() const { return m_commands.count(); }
    const MUndoCommand *command(int index) const;
    QString text(int index) const;
    bool canUndo() const;
    bool canRedo() const;
    QString undoText() const;
    QString redoText() const;

    // The document as it is now is the saved one.
    void setClean();
    bool isClean() const;

    // At most this many steps (0: no limit); a lower limit drops the oldest
    // steps at once.
    void setUndoLimit(int limit);
    int undoLimit() const { return m_undoLimit; }

signals:
    // An undo or redo of the step ran short of memory: it was put back as it
    // was, and the index stays.
    void shortOfMemory(const QString &step, bool undoing);
    void indexChanged(int index);
    void cleanChanged(bool clean);
    void canUndoChanged(bool canUndo);
    void canRedoChanged(bool canRedo);
    void undoTextChanged(const QString &text);
    void redoTextChanged(const QString &text);

private:
    // Deletes the steps from the index up; the clean state goes with them.
    void dropRedoSteps();
    // The steps after the index, taken off the stack for the caller to let go.
    QList<MUndoCommand *> takeRedoSteps();
    static void letGo(const QList<MUndoCommand *> &steps, const Between &between);
    // Puts back the redo steps the outermost macro set aside as it began.
    void unparkRedoSteps();
    // Undoes (or redoes) the step next to the index; an obsolete one is
    // dropped instead of moving past it. False when memory ran short on the
    // way: the step is put back and the index stays.
    bool step(bool undoing);
    void trimToLimit();
    // Emits what changed since it was last told; the index whenever asked.
    void tell(bool indexMoved);

    std::function<void()> m_beforeChange;
    bool m_changing = false;
    QList<MUndoCommand *> m_commands;
    QList<MUndoCommand *> m_macros;
    // The steps that could be redone as the outermost open macro began: they
    // go only once it is kept as a step.
    QList<MUndoCommand *> m_parkedRedo;
    int m_index = 0;
    // -1 once the clean state cannot be reached again.
    int m_cleanIndex = 0;
    int m_undoLimit = 0;

    bool m_toldClean = true;
    bool m_toldCanUndo = false;
    bool m_toldCanRedo = false;
    QString m_toldUndoText;
    QString m_toldRedoText;
};
