/*
 * Fills a tile with one colour on the GPU device as a tile command's change. The tile is backed up
 * before and after the fill; the change fails when the tile is null or the first backup fails, and
 * otherwise returns the result of the backup taken after the fill.
 */
#include "mcommandfilltile.h"

#include "mgpudevice.h"
#include "mtexturetile.h"
#include "mundohistory.h"

#include <QCoreApplication>

MCommandFillTile::MCommandFillTile(const MDocumentParts &parts, int row, MTextureTile *tile, const QColor &color,
                                   MUndoCommand *parent)
    : MCommandTile(parts, row, tile, parent)
    , m_color(color)
{
    setText(QCoreApplication::translate("QApplication", "Fill tile with color"));
}

bool MCommandFillTile::change(MTextureTile *tile)
{
    // Both read-backs queued behind the fill, as for a tile update.
    if (!tile || !backup(tile, {}, m_beforeId, true))
        return false;
    m_history->prepareRun();
    m_device->fillTile(tile, m_color);
    return backup(tile, {}, m_afterId, true);
}

// Only a colour with alpha 0 reports that the fill may leave the tile empty.
bool MCommandFillTile::mayEmpty() const
{
    // An erase.
    return m_color.alpha() == 0;
}
