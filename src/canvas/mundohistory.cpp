#include "mundohistory.h"

#include "mcommand.h"
#include "mlogger.h"
#include "mmemoryshortage.h"
#include "mundostack.h"
#include "mundostream.h"

#include <QCoreApplication>

#include <new>

MUndoHistory::MUndoHistory(QObject *parent)
    : QObject(parent)
    , m_stack(new MUndoStack(this))
    , m_stream(new MUndoStream(nullptr, this))
{
    connect(m_stream, &MUndoStream::messageForPainter, this, &MUndoHistory::messageForPainter);
    connect(m_stream, &MUndoStream::noticeForPainter, this, &MUndoHistory::noticeForPainter);
    connect(m_stack, &MUndoStack::shortOfMemory, this, &MUndoHistory::tellRestoreShortage);
}

MUndoHistory::~MUndoHistory()
{
    // Whatever the hook reaches may be going too.
    m_stack->setBeforeChange({});
    qDeleteAll(m_disposed);
    m_disposed.clear();
    m_stack->clear();
    delete m_stack;
    m_stack = nullptr;
    delete m_stream;
    m_stream = nullptr;
}

bool MUndoHistory::prepareRun()
{
    return !m_beforeRun || m_beforeRun();
}

void MUndoHistory::setBeforeChange(const std::function<void()> &hook)
{
    m_stack->setBeforeChange(hook);
}

bool MUndoHistory::push(MCommand *command)
{
    if (!command)
        return false;
    // Its parent owns it and runs it.
    if (command->m_hasParent)
        return command->isRecorded();
    // A macro that met a shortage goes as it ends: its later parts need not run.
    if (m_macroShort && !m_macroTexts.isEmpty()) {
        dispose(command);
        return false;
    }
    // Through the door before the change is made, not once it is on the stack.
    m_stack->beforeChange();
    prepareRun();
    // Not on the stack before it is known to be recorded: taking a command
    // drops the redo steps and may drop the clean state.
    const int shortages = MMemoryShortage::count();
    // In a macro the step is judged whole as it ends: the parts' read-backs
    // are then waited for together.
    if (!keptAfterShortage(command, command->runFirst(), shortages)
        || (m_macroTexts.isEmpty() && madeNothing(command))) {
        dispose(command);
        return false;
    }
    command->m_taken = true;
    m_stack->push(command);
    command->m_taken = false;
    return true;
}

void MUndoHistory::pushRecorded(MCommand *command)
{
    // With no redo step to drop (or a macro open) the stack only appends,
    // trimming to the limit afterwards: an ordinary push.
    if (!command || command->m_hasParent || !m_stack->canRedo()) {
        push(command);
        return;
    }
    // The step goes on the stack before it runs: the redo steps go then.
    // The stack held no more than its limit with them, so none is trimmed.
    prepareRun();
    command->m_taken = true;
    m_stack->push(command);
    command->m_taken = false;
    const int shortages = MMemoryShortage::count();
    if (!keptAfterShortage(command, command->runFirst(), shortages) || madeNothing(command))
        m_stack->dropNewest();
}

bool MUndoHistory::madeNothing(MUndoCommand *step)
{
    if (auto *command = dynamic_cast<MCommand *>(step))
        return command->letGoIfUnchanged();
    // A macro: made of its parts.
    MUndoStack::dropParts(step, [this](MUndoCommand *part) { return madeNothing(part); });
    return step->childCount() == 0;
}

bool MUndoHistory::keptAfterShortage(MCommand *command, bool recorded, int shortages)
{
    if (MMemoryShortage::count() == shortages)
        return recorded;
    if (recorded) {
        // Done without all the memory it needed: a backup may be missing or
        // a part left out, so none of it stays.
        try {
            command->undoStep();
        } catch (const std::bad_alloc &) {
            MLogger::systemError(QStringLiteral("Not enough memory to take back \"%1\"").arg(command->text()));
        }
        command->m_discarded = true;
    }
    MLogger::systemError(QStringLiteral("Not enough memory for \"%1\": it is not done").arg(command->text()));
    if (m_macroTexts.isEmpty())
        tellShortage(command->text());
    else
        m_macroShort = true;
    return false;
}

bool MUndoHistory::roomFor(const QString &step, qint64 bytes)
{
    if (MMemoryShortage::hasRoomFor(bytes))
        return true;
    MLogger::systemError(QStringLiteral("Not enough memory for \"%1\": it needs about %2 MB and %3 MB are left")
                             .arg(step)
                             .arg((bytes + MMemoryShortage::margin) >> 20)
                             .arg(qMax(qint64(0), MMemoryShortage::room()) >> 20));
    tellShortage(step);
    return false;
}

void MUndoHistory::tellShortage(const QString &step)
{
    m_stream->tellPainter(QCoreApplication::translate("QApplication", "Not enough memory"),
                          QCoreApplication::translate("QApplication",
                                                      "There is not enough memory for \"%1\". It was not done: "
                                                      "the picture is as it was before it. Closing other programs "
                                                      "or a smaller step may help.")
                              .arg(step));
}

void MUndoHistory::tellRestoreShortage(const QString &step, bool undoing)
{
    MLogger::systemError(QStringLiteral("Not enough memory to %1 \"%2\": it is put back, the history is whole")
                             .arg(undoing ? QStringLiteral("undo") : QStringLiteral("redo"), step));
    const QString text = undoing ? QCoreApplication::translate("QApplication",
                                                               "There is not enough memory to undo \"%1\". The "
                                                               "picture is as it was, and the history is whole: "
                                                               "closing other programs may let it be undone.")
                                 : QCoreApplication::translate("QApplication",
                                                               "There is not enough memory to redo \"%1\". The "
                                                               "picture is as it was, and the history is whole: "
                                                               "closing other programs may let it be redone.");
    m_stream->tellPainter(QCoreApplication::translate("QApplication", "Not enough memory"), text.arg(step));
}

void MUndoHistory::beginMacro(const QString &text)
{
    m_stack->beginMacro(text);
    m_macroTexts.append(text);
}

void MUndoHistory::endMacro(const Between &between)
{
    if (!m_macroShort) {
        m_stack->endMacro([this](MUndoCommand *step) { return madeNothing(step); }, between);
        if (!m_macroTexts.isEmpty())
            m_macroTexts.removeLast();
        return;
    }
    // Each macro the shortage was met in goes whole, the outermost last.
    abandonMacro(between);
}

void MUndoHistory::abandonMacro(const Between &between, bool tell)
{
    prepareRun();
    m_stack->abandonMacro(between);
    const QString step = m_macroTexts.value(0);
    if (!m_macroTexts.isEmpty())
        m_macroTexts.removeLast();
    if (m_macroTexts.isEmpty() && m_macroShort) {
        m_macroShort = false;
        if (tell)
            tellShortage(step);
    }
}

void MUndoHistory::undo()
{
    prepareRun();
    m_stack->undo();
}

void MUndoHistory::redo()
{
    prepareRun();
    m_stack->redo();
}

void MUndoHistory::clear()
{
    m_stack->clear();
}

bool MUndoHistory::isClean() const
{
    return m_stack->isClean();
}

void MUndoHistory::setClean()
{
    m_stack->setClean();
}

void MUndoHistory::dispose(MUndoCommand *command)
{
    if (!command || m_disposed.contains(command))
        return;
    m_disposed.append(command);
    QMetaObject::invokeMethod(
        this,
        [this, command] {
            if (m_disposed.removeOne(command))
                delete command;
        },
        Qt::QueuedConnection);
}
