#include "mcommandstroke.h"

#include "mcommandsetpaintedrect.h"
#include "mcommandupdatetile.h"
#include "mmemoryshortage.h"
#include "mpaper.h"
#include "mselection.h"

#include <algorithm>

MCommandStroke::MCommandStroke(const MDocumentParts &parts, const QString &text, const QRectF &oldPaintedRect,
                               const QRectF &newPaintedRect)
    : MCommand(parts.history)
    , m_parts(parts)
    , m_oldPaintedRect(oldPaintedRect)
    , m_newPaintedRect(newPaintedRect)
{
    setText(text);
}

void MCommandStroke::addTile(int row, MTextureTile *target, MTextureTile *source, double opacity, bool strokeBlend)
{
    // An eraser, or no opacity, may leave every pixel as it was.
    m_mayLeaveAsItWas = m_mayLeaveAsItWas || strokeBlend || opacity <= 0.0;
    // A child: owned by this step, run by it.
    m_noted << new MCommandUpdateTile(m_parts, row, target, source, opacity, strokeBlend, false, this);
}

bool MCommandStroke::firstStep()
{
    const int shortages = MMemoryShortage::count();
    for (MCommandTile *tile : qAsConst(m_noted)) {
        // One not recorded stays a child, inert: its backups are already let go.
        if (tile->runFirst())
            m_tiles << tile;
        if (MMemoryShortage::count() != shortages)
            break;
    }
    m_noted.clear();
    if (MMemoryShortage::count() != shortages) {
        // Half a stroke is no step: the tiles merged go back, and the paper
        // the stroke grew with them.
        for (auto tile = m_tiles.crbegin(); tile != m_tiles.crend(); ++tile)
            (*tile)->undoStep();
        m_tiles.clear();
        m_parts.paper->setPaintedRect(m_oldPaintedRect);
        return false;
    }
    if (m_tiles.isEmpty()) {
        m_parts.paper->setPaintedRect(m_oldPaintedRect);
        return false;
    }
    m_paintedRect = new MCommandSetPaintedRect(m_parts, m_oldPaintedRect, m_newPaintedRect, this);
    m_paintedRect->runFirst();
    return true;
}

bool MCommandStroke::letGoIfUnchanged()
{
    // A tile the stroke left as it was (all of it outside the selection,
    // erased where nothing was, or over pixels the layer below keeps) is no
    // part of the step; with none left there is no step, and the paper grown
    // along the stroke goes back. Comparing waits for the tiles' read-backs
    // on this thread: only a stroke that can leave a tile as it was pays.
    if (!m_mayLeaveAsItWas && !(m_parts.selection && m_parts.selection->clipToSelection()))
        return false;
    m_tiles.erase(std::remove_if(m_tiles.begin(), m_tiles.end(),
                                 [](MCommandTile *tile) { return tile->letGoIfUnchanged(); }),
                  m_tiles.end());
    if (!m_tiles.isEmpty())
        return false;
    m_parts.paper->setPaintedRect(m_oldPaintedRect);
    return true;
}

void MCommandStroke::undoStep()
{
    // As it was made, backwards: the painted rectangle first.
    m_paintedRect->undo();
    for (auto tile = m_tiles.crbegin(); tile != m_tiles.crend(); ++tile)
        (*tile)->undo();
}

void MCommandStroke::redoStep()
{
    for (MCommandTile *tile : qAsConst(m_tiles))
        tile->redo();
    m_paintedRect->redo();
}

bool MCommandStroke::canRestore(bool undoing) const
{
    return std::all_of(m_tiles.cbegin(), m_tiles.cend(),
                       [undoing](const MCommandTile *tile) { return tile->canRestore(undoing); });
}
