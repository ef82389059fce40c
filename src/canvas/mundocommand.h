#pragma once

#include <QList>
#include <QString>

// One step of an MUndoStack, or a part of one: a command built with a parent
// becomes that parent's child, and by default a command redoes its children
// first to last and undoes them last to first. The stack owns the commands
// pushed on it; a command owns its children.
class MUndoCommand
{
public:
    explicit MUndoCommand(MUndoCommand *parent = nullptr);
    explicit MUndoCommand(const QString &text, MUndoCommand *parent = nullptr);
    virtual ~MUndoCommand();

    virtual void undo();
    virtual void redo();

    QString text() const { return m_text; }
    void setText(const QString &text) { m_text = text; }

    int childCount() const { return m_children.count(); }
    const MUndoCommand *child(int index) const;

    // An obsolete command has nothing left to do: the stack drops it, without
    // running it, as soon as undo or redo reaches it.
    bool isObsolete() const { return m_obsolete; }
    void setObsolete(bool obsolete) { m_obsolete = obsolete; }

private:
    Q_DISABLE_COPY(MUndoCommand)

    // A macro's parts are added by the stack as they are pushed.
    friend class MUndoStack;

    QString m_text;
    QList<MUndoCommand *> m_children;
    bool m_obsolete = false;
};
