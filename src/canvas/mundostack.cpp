#include "mundostack.h"

#include "mfreedmemory.h"
#include "mmemoryshortage.h"
#include "mundocommand.h"

#include <QtDebug>

MUndoStack::MUndoStack(QObject *parent)
    : QObject(parent)
{
}

MUndoStack::~MUndoStack()
{
    qDeleteAll(m_commands);
    qDeleteAll(m_parkedRedo);
}

void MUndoStack::beforeChange()
{
    if (m_changing || !m_beforeChange)
        return;
    m_changing = true;
    m_beforeChange();
    m_changing = false;
}

void MUndoStack::push(MUndoCommand *command)
{
    if (!command)
        return;
    beforeChange();
    command->redo();
    if (!m_macros.isEmpty()) {
        m_macros.last()->m_children.append(command);
        return;
    }
    dropRedoSteps();
    m_commands.append(command);
    ++m_index;
    trimToLimit();
    tell(true);
}

void MUndoStack::beginMacro(const QString &text)
{
    beforeChange();
    if (!m_macros.isEmpty()) {
        m_macros.append(new MUndoCommand(text, m_macros.last()));
        return;
    }
    // Set aside, not dropped: a macro abandoned or making nothing is no step.
    m_parkedRedo = m_commands.mid(m_index);
    m_commands.erase(m_commands.begin() + m_index, m_commands.end());
    m_commands.append(new MUndoCommand(text));
    m_macros.append(m_commands.last());
    // Nothing can be undone or redone until the macro ends.
    tell(false);
}

void MUndoStack::endMacro(const std::function<bool(MUndoCommand *)> &madeNothing, const Between &between)
{
    if (m_macros.isEmpty()) {
        qWarning("MUndoStack::endMacro(): no matching beginMacro()");
        return;
    }
    MUndoCommand *macro = m_macros.takeLast();
    if (!m_macros.isEmpty())
        return;
    // Its parts look for their step on the stack as they are judged.
    const bool nothing = madeNothing && madeNothing(macro);
    m_commands.removeOne(macro);
    unparkRedoSteps();
    if (nothing) {
        delete macro;
        // Told as a drop: the list shows the steps as they stand.
        tell(true);
        return;
    }
    const QList<MUndoCommand *> dropped = takeRedoSteps();
    m_commands.append(macro);
    ++m_index;
    trimToLimit();
    tell(true);
    letGo(dropped, between);
}

void MUndoStack::dropParts(MUndoCommand *macro, const std::function<bool(MUndoCommand *)> &drop)
{
    QList<MUndoCommand *> &parts = macro->m_children;
    for (int i = 0; i < parts.size();) {
        if (drop(parts.at(i)))
            delete parts.takeAt(i);
        else
            ++i;
    }
}

void MUndoStack::abandonMacro(const Between &between)
{
    if (m_macros.isEmpty()) {
        qWarning("MUndoStack::abandonMacro(): no matching beginMacro()");
        return;
    }
    MUndoCommand *macro = m_macros.last();
    // Its parts look for their step on the stack as they are undone.
    if (between) {
        for (int i = macro->m_children.count() - 1; i >= 0; --i) {
            macro->m_children.at(i)->undo();
            between(macro->m_children.at(i));
        }
    } else {
        macro->undo();
    }
    m_macros.removeLast();
    if (m_macros.isEmpty()) {
        m_commands.removeOne(macro);
        unparkRedoSteps();
    } else {
        m_macros.last()->m_children.removeOne(macro);
    }
    delete macro;
    tell(false);
}

void MUndoStack::dropNewest()
{
    if (m_commands.isEmpty() || m_index != m_commands.count() || !m_macros.isEmpty())
        return;
    delete m_commands.takeLast();
    --m_index;
    tell(true);
}

void MUndoStack::undo()
{
    beforeChange();
    if (m_index == 0 || !m_macros.isEmpty())
        return;
    step(true);
    tell(true);
}

void MUndoStack::redo()
{
    beforeChange();
    if (m_index == m_commands.count() || !m_macros.isEmpty())
        return;
    step(false);
    tell(true);
}

void MUndoStack::setIndex(int index)
{
    beforeChange();
    if (!m_macros.isEmpty()) {
        qWarning("MUndoStack::setIndex(): cannot set index in the middle of a macro");
        return;
    }
    index = qBound(0, index, m_commands.count());
    if (index == m_index)
        return;
    // Short of memory, the steps stop where they are.
    bool going = true;
    while (going && m_index > index)
        going = step(true);
    // A step dropped on the way moves the target down with the rest.
    for (int left = index - m_index; going && left > 0 && m_index < m_commands.count(); --left)
        going = step(false);
    tell(true);
}

void MUndoStack::clear()
{
    beforeChange();
    m_macros.clear();
    const QList<MUndoCommand *> commands = m_commands + m_parkedRedo;
    m_commands.clear();
    m_parkedRedo.clear();
    qDeleteAll(commands);
    // An emptied history gives its backups' memory back at once, not only
    // once the event loop runs again, unless strokes go on.
    MFreedMemory::giveBackWhenQuiet();
    m_index = 0;
    m_cleanIndex = 0;
    tell(true);
}

const MUndoCommand *MUndoStack::command(int index) const
{
    return index >= 0 && index < m_commands.count() ? m_commands.at(index) : nullptr;
}

QString MUndoStack::text(int index) const
{
    const MUndoCommand *at = command(index);
    return at ? at->text() : QString();
}

bool MUndoStack::canUndo() const
{
    return m_macros.isEmpty() && m_index > 0;
}

bool MUndoStack::canRedo() const
{
    return m_macros.isEmpty() && m_index < m_commands.count();
}

QString MUndoStack::undoText() const
{
    return canUndo() ? text(m_index - 1) : QString();
}

QString MUndoStack::redoText() const
{
    return canRedo() ? text(m_index) : QString();
}

void MUndoStack::setClean()
{
    if (!m_macros.isEmpty()) {
        qWarning("MUndoStack::setClean(): cannot set clean in the middle of a macro");
        return;
    }
    m_cleanIndex = m_index;
    tell(false);
}

bool MUndoStack::isClean() const
{
    return m_macros.isEmpty() && m_cleanIndex == m_index;
}

void MUndoStack::setUndoLimit(int limit)
{
    if (limit == m_undoLimit)
        return;
    m_undoLimit = limit;
    // An open macro's step is trimmed with the others when it ends.
    if (!m_macros.isEmpty() || m_undoLimit <= 0 || m_commands.count() <= m_undoLimit)
        return;
    trimToLimit();
    tell(true);
}

void MUndoStack::dropRedoSteps()
{
    letGo(takeRedoSteps(), {});
}

QList<MUndoCommand *> MUndoStack::takeRedoSteps()
{
    QList<MUndoCommand *> steps;
    while (m_commands.count() > m_index)
        steps.append(m_commands.takeLast());
    if (m_cleanIndex > m_index)
        m_cleanIndex = -1;
    return steps;
}

void MUndoStack::letGo(const QList<MUndoCommand *> &steps, const Between &between)
{
    for (MUndoCommand *step : steps) {
        // A step of a whole layer's tiles holds as many backups: each part
        // goes on its own, the window answering between them.
        while (between && !step->m_children.isEmpty()) {
            delete step->m_children.takeLast();
            between(nullptr);
        }
        delete step;
        if (between)
            between(nullptr);
    }
}

void MUndoStack::unparkRedoSteps()
{
    m_commands.append(m_parkedRedo);
    m_parkedRedo.clear();
}

bool MUndoStack::step(bool undoing)
{
    const int at = undoing ? m_index - 1 : m_index;
    MUndoCommand *command = m_commands.at(at);
    const int shortages = MMemoryShortage::count();
    // The index moves only after the command ran: it may look for itself next to it.
    if (!command->isObsolete()) {
        if (undoing)
            command->undo();
        else
            command->redo();
    }
    if (!command->isObsolete() && MMemoryShortage::count() != shortages) {
        // The parts that changed go back; the others were left as they were.
        if (undoing)
            command->redo();
        else
            command->undo();
        emit shortOfMemory(command->text(), undoing);
        return false;
    }
    if (command->isObsolete()) {
        delete m_commands.takeAt(at);
        // The picture stays as it is: passed going back, the states before
        // the dropped step cannot be reached again and those after it move
        // down with it; passed going forward, those after it are gone.
        if (undoing) {
            m_cleanIndex = m_cleanIndex > at ? m_cleanIndex - 1 : -1;
            --m_index;
        } else if (m_cleanIndex > at) {
            m_cleanIndex = -1;
        }
        return true;
    }
    m_index += undoing ? -1 : 1;
    return true;
}

void MUndoStack::trimToLimit()
{
    if (m_undoLimit <= 0 || m_commands.count() <= m_undoLimit)
        return;
    // The oldest steps done go first; a limit lowered below the steps that
    // can be redone then drops the farthest of them.
    const int dropped = qMin(m_commands.count() - m_undoLimit, m_index);
    for (int i = 0; i < dropped; ++i)
        delete m_commands.takeFirst();
    m_index -= dropped;
    if (m_cleanIndex != -1)
        m_cleanIndex = m_cleanIndex < dropped ? -1 : m_cleanIndex - dropped;
    while (m_commands.count() > m_undoLimit)
        delete m_commands.takeLast();
    if (m_cleanIndex > m_commands.count())
        m_cleanIndex = -1;
}

void MUndoStack::tell(bool indexMoved)
{
    if (indexMoved && m_macros.isEmpty())
        emit indexChanged(m_index);
    // The clean state is told only outside macros, as the index is.
    if (m_macros.isEmpty() && isClean() != m_toldClean) {
        m_toldClean = isClean();
        emit cleanChanged(m_toldClean);
    }
    if (canUndo() != m_toldCanUndo) {
        m_toldCanUndo = canUndo();
        emit canUndoChanged(m_toldCanUndo);
    }
    if (undoText() != m_toldUndoText) {
        m_toldUndoText = undoText();
        emit undoTextChanged(m_toldUndoText);
    }
    if (canRedo() != m_toldCanRedo) {
        m_toldCanRedo = canRedo();
        emit canRedoChanged(m_toldCanRedo);
    }
    if (redoText() != m_toldRedoText) {
        m_toldRedoText = redoText();
        emit redoTextChanged(m_toldRedoText);
    }
}
