/*
 * Moves a layer by one row between from and to on redo, and back again on undo; the factories
 * build from row to row plus one or row minus one. Both directions go through move, which checks
 * both rows and maps a step of one onto the stack's moveDown or moveUp.
 */
#include "mcommandmovelayer.h"

#include "mdocumentparts.h"
#include "mlayerstack.h"

#include <QCoreApplication>

MCommandMoveLayer::MCommandMoveLayer(const MDocumentParts &parts, int from, int to, const QString &text,
                                     MUndoCommand *parent)
    : MCommand(parts.history, parent)
    , m_layers(parts.layers)
    , m_from(from)
    , m_to(to)
{
    setText(text);
}

MCommandMoveLayer *MCommandMoveLayer::up(const MDocumentParts &parts, int row, MUndoCommand *parent)
{
    return new MCommandMoveLayer(parts, row, row + 1, QCoreApplication::translate("QApplication", "Layer up"), parent);
}

MCommandMoveLayer *MCommandMoveLayer::down(const MDocumentParts &parts, int row, MUndoCommand *parent)
{
    return new MCommandMoveLayer(parts, row, row - 1, QCoreApplication::translate("QApplication", "Layer down"), parent);
}

void MCommandMoveLayer::redoStep()
{
    makeCurrent();
    move(m_from, m_to);
}

void MCommandMoveLayer::undoStep()
{
    makeCurrent();
    move(m_to, m_from);
}

// The stack's moves are in row order: the current row follows the layer.
void MCommandMoveLayer::move(int from, int to)
{
    if (!m_layers->isValidRow(from) || !m_layers->isValidRow(to))
        return;
    // For to equal to from plus one, as from up(2) going from 2 to 3, this calls moveDown(2); rows
    // that differ by any other amount move nothing.
    if (to == from + 1)
        m_layers->moveDown(from);
    else if (to == from - 1)
        m_layers->moveUp(from);
}
