#pragma once

#include <QList>
#include <QStringList>
#include <QObject>
#include <QString>

#include <functional>

class MCommand;
class MUndoStream;
class MUndoCommand;
class MUndoStack;

// A document's undo history: the stack of steps and the stream holding the
// pixels they refer to. A command is built (recording only what it needs),
// then pushed: the history runs it once and keeps it when the change could
// be recorded; a command that could not changes nothing and leaves the
// history as it was, its redo steps and clean state included.
//
// The history is the door where every change of the document meets memory
// running short (MMemoryShortage): a command that met a shortage as it first
// ran is taken back whole and not kept, a macro in which one did is
// abandoned as it ends, and the painter is told that there was not enough
// memory for the step.
class MUndoHistory : public QObject
{
    Q_OBJECT
public:
    explicit MUndoHistory(QObject *parent = nullptr);
    // The commands go before the stream: they release the ids it holds.
    ~MUndoHistory() override;

    MUndoStack *stack() const { return m_stack; }
    MUndoStream *stream() const { return m_stream; }

    // What must hold before any command runs, undoes or redoes (the
    // document's context current, its queued stamps drawn); false when it
    // cannot.
    void setBeforeRun(const std::function<bool()> &hook) { m_beforeRun = hook; }
    bool prepareRun();
    // What runs before any change of the history, the stack's door (see
    // MUndoStack::setBeforeChange); a command pushed passes it before it
    // first runs.
    void setBeforeChange(const std::function<void()> &hook);

    // Runs the command and keeps it as a step (or as part of the open
    // macro); true when it was recorded. One that was not is disposed of,
    // and so is one that changed nothing (in a macro, as the macro ends).
    // A child command runs with its parent instead.
    bool push(MCommand *command);
    // Keeps a command that is recorded whatever its parts do, in the order
    // a macro of its parts kept: the redo steps, and the records they hold,
    // go before it runs; a step past the undo limit goes after.
    void pushRecorded(MCommand *command);
    // The door of a step whose need is known before it starts: false, with
    // the painter told in the words of a shortage, when `bytes` do not fit
    // in the memory left (MMemoryShortage::hasRoomFor). Nothing is changed.
    bool roomFor(const QString &step, qint64 bytes);
    void beginMacro(const QString &text);
    // between: called between the parts of a long end, with the part just
    // undone or null (MUndoStack::endMacro, abandonMacro).
    using Between = std::function<void(const MUndoCommand *undone)>;
    void endMacro(const Between &between = {});
    // The open macro undone and dropped: no step is left of it. A memory
    // shortage met in it is told unless the caller tells it (tell false).
    void abandonMacro(const Between &between = {}, bool tell = true);
    // Whether a part of the open macro met a memory shortage: the macro is
    // abandoned as it ends.
    bool isMacroShort() const { return m_macroShort; }
    void undo();
    void redo();
    void clear();
    bool isClean() const;
    void setClean();

    // Takes a command that is on no stack: it goes once control is back in
    // the event loop, or with the history if that is first.
    void dispose(MUndoCommand *command);

signals:
    // A failure of the history the painter must hear of (see MUndoStream::tellPainter).
    void messageForPainter(const QString &title, const QString &text);
    // A notice of the history the painter should see (see MUndoStream::noticeForPainter).
    void noticeForPainter(const QString &text);

private:
    // The door where a step is taken, whole (a command run, a macro ended):
    // its parts that changed no pixel go, and true when nothing is left of it.
    bool madeNothing(MUndoCommand *step);
    // After a command's first run: false, with the command taken back and
    // the painter told, when memory ran short since `shortages`.
    bool keptAfterShortage(MCommand *command, bool recorded, int shortages);
    void tellShortage(const QString &step);
    // An undo or redo put back for lack of memory (MUndoStack::shortOfMemory).
    void tellRestoreShortage(const QString &step, bool undoing);

    MUndoStack *m_stack;
    QStringList m_macroTexts;   // the open macros, outermost first
    bool m_macroShort = false;
    MUndoStream *m_stream;
    QList<MUndoCommand *> m_disposed;
    std::function<bool()> m_beforeRun;
};
