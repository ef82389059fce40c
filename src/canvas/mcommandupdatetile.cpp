/*
 * Merges, copies or lays a source tile onto a layer tile as an undoable change, made between a
 * before backup and an after backup of the blocks the source touched.
 */
#include "mcommandupdatetile.h"

#include "mgpudevice.h"
#include "mlayerstack.h"
#include "mtexturetile.h"
#include "mundohistory.h"

#include <QCoreApplication>

namespace {
// The part of the texture the touched blocks cover; none means all of it.
QRect blockArea(const QSet<MTile *> &blocks, int tileSize)
{
    QRect area;
    // Null blocks are skipped, and the union is clipped to the tile's own square; with no blocks
    // the area is empty.
    for (MTile *block : blocks) {
        if (block)
            area |= block->rectWithBorder();
    }
    return area & QRect(0, 0, tileSize, tileSize);
}
} // namespace

MCommandUpdateTile::MCommandUpdateTile(const MDocumentParts &parts, int row, MTextureTile *target,
                                       MTextureTile *source, double opacity, bool strokeBlend, bool copyOnly,
                                       MUndoCommand *parent)
    : MCommandTile(parts, row, target, parent)
    , m_source(source)
    , m_opacity(opacity)
    , m_strokeBlend(strokeBlend)
    , m_copyOnly(copyOnly)
{
    setText(QCoreApplication::translate("QApplication", "Update tile"));
}

bool MCommandUpdateTile::change(MTextureTile *target)
{
    MTextureTile *source = m_source;
    // The source is taken once, so later runs never read it.
    m_source = nullptr;
    const QSet<MTile *> blocks = source ? source->touchedBlocks() : QSet<MTile *>();
    // Neither backup is needed before an undo: their read-backs are queued
    // behind the merge instead of waited for one by one.
    bool recorded = target && backupBefore(target, blocks, true);
    // With no target, or no before backup, nothing is drawn and the base class puts the tile back.
    if (recorded) {
        const QString program = QStringLiteral("blit");
        m_history->prepareRun();
        // strokeBlend merges using the layers at row and row - 1. copyOnly overwrites with GL_ONE,
        // GL_ZERO. Otherwise the source is laid over with GL_ONE, GL_ONE_MINUS_SRC_ALPHA, limited
        // to the touched blocks' area.
        if (m_strokeBlend)
            m_device->blendStrokeTile(target, m_layers->at(row()), m_layers->at(row() - 1));
        else if (m_copyOnly)
            m_device->blitTile(target, source, GL_ONE, GL_ZERO, program, m_opacity);
        else
            m_device->blitTile(target, source, GL_ONE, GL_ONE_MINUS_SRC_ALPHA, program, m_opacity,
                               blockArea(blocks, target->tileSize()));
        // The step is recorded only when the after backup is made too.
        recorded = backup(target, blocks, m_afterId, true);
    }
    // The source's touched record is reset whether or not the change was recorded.
    if (source)
        source->resetUndoLayer();
    return recorded;
}
