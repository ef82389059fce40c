/*
 * Records a change of the paper's look as one undo step. The first run passes each wanted field to
 * the paper's own setters. It then keeps the look the paper really ended with as the redo state.
 * Undo and redo each set a whole saved look at once.
 */
#include "mcommandsetpaper.h"

#include "mdocumentparts.h"

#include <QCoreApplication>

MCommandSetPaper::MCommandSetPaper(const MDocumentParts &parts, const MPaper::Look &wanted, MUndoCommand *parent)
    : MCommand(parts.history, parent)
    , m_paper(parts.paper)
    , m_before(parts.paper->look())
    , m_after(wanted)
{
    setText(QCoreApplication::translate("QApplication", "Change paper"));
}

bool MCommandSetPaper::firstStep()
{
    m_paper->setPaperType(m_after.type);
    m_paper->setPaperColor(m_after.color);
    // A name whose image cannot be read is told, and the paper keeps its own.
    m_paper->setPaperName(m_after.name);
    m_paper->setAutoExtent(m_after.autoExtent);
    m_paper->setPaintMargin(m_after.margin);
    // The look is read back rather than kept as wanted, so redo gives the result the setters
    // produced, such as a name the paper kept.
    m_after = m_paper->look();
    return !m_after.sameChoice(m_before);
}

void MCommandSetPaper::undoStep()
{
    m_paper->setLook(m_before);
}

void MCommandSetPaper::redoStep()
{
    m_paper->setLook(m_after);
}
