/*
 * Commands form a tree: a child joins its parent when built, and the parent deletes its children.
 */
#include "mundocommand.h"

MUndoCommand::MUndoCommand(MUndoCommand *parent)
    : MUndoCommand(QString(), parent)
{
}

MUndoCommand::MUndoCommand(const QString &text, MUndoCommand *parent)
    : m_text(text)
{
    if (parent)
        parent->m_children.append(this);
}

MUndoCommand::~MUndoCommand()
{
    qDeleteAll(m_children);
}

void MUndoCommand::undo()
{
    // Last to first, so each child undoes against the state its later siblings left.
    for (int i = m_children.count() - 1; i >= 0; --i)
        m_children.at(i)->undo();
}

void MUndoCommand::redo()
{
    for (MUndoCommand *child : qAsConst(m_children))
        child->redo();
}

const MUndoCommand *MUndoCommand::child(int index) const
{
    return index >= 0 && index < m_children.count() ? m_children.at(index) : nullptr;
}
