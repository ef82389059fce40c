/*
 * Records one tile's pixel change as an undo step built from two stored backups. On the first run
 * a subclass's change() makes the before backup, alters the tile and makes the after backup. If
 * that fails, abandon() writes the before pixels back and drops both ids. Undo and redo find the
 * tile again by layer row and tile centre, then read a backup into it, or clear it when it was
 * blank before. Each id that is held is registered with the history's stream and unregistered
 * through release(), which empties the id so a second call does nothing.
 */
#include "mcommandtile.h"

#include "mdocumentparts.h"
#include "mlayerstack.h"
#include "mlogger.h"
#include "mtexturelayer.h"
#include "mtexturetile.h"
#include "mundohistory.h"
#include "mundostream.h"

MCommandTile::MCommandTile(const MDocumentParts &parts, int row, MTextureTile *tile, MUndoCommand *parent)
    : MCommand(parts.history, parent)
    , m_layers(parts.layers)
    , m_device(parts.device)
    , m_row(row)
    , m_tileRect(tile ? QRectF(tile->rect()) : QRectF())
    , m_tile(tile)
{
}

MCommandTile::~MCommandTile()
{
    release(m_beforeId);
    release(m_afterId);
}

bool MCommandTile::firstStep()
{
    MTextureTile *tile = m_tile;
    // Cleared first, so the pointer given at construction serves this first run only; later runs
    // find the tile again through the layer.
    m_tile = nullptr;
    makeCurrent();
    if (tile)
        tile->ensureTexture();
    // Held for the length of the run so that abandonFirst can put this tile back if the run is cut
    // off partway.
    m_running = tile;
    const bool recorded = change(tile);
    m_running = nullptr;
    // On failure the tile is put back and both ids are dropped; on success, a change that may
    // empty the tile marks it so a save checks it.
    if (!recorded)
        abandon(tile);
    else if (tile && mayEmpty())
        tile->setMaybeEmpty(true);
    return recorded;
}

void MCommandTile::abandonFirst()
{
    MTextureTile *tile = m_running;
    m_running = nullptr;
    abandon(tile);
}

bool MCommandTile::letGoIfUnchanged()
{
    MUndoStream *stream = m_history->stream();
    // Unchanged means an after backup exists and either the tile was blank and that backup holds
    // nothing, or a before backup exists and the stream finds the two the same.
    if (m_afterId.isEmpty()
        || !(m_blankBefore ? stream->holdsNothing(m_afterId, m_tileSize, m_bytesPerPixel)
                           : !m_beforeId.isEmpty() && stream->sameBackups(m_beforeId, m_afterId)))
        return false;
    MTextureLayer *layer = m_layers->at(m_row);
    if (MTextureTile *tile = layer ? layer->tileAt(m_tileRect.center()) : nullptr) {
        // Not changed since: a tile that was blank holds nothing still.
        const bool asLeft = tile->backupId() == m_afterId;
        // The tile still names the after id only when no later change replaced it; that id is
        // cleared here because the backup is released below.
        if (asLeft)
            tile->setBackupId(QString());
        // One made for the change holds nothing: it goes back to no texture,
        // and a save looks before it writes it should a view make one again.
        if ((asLeft && m_blankBefore) || tile->isTransparent())
            tile->releaseTexture();
        tile->setMaybeEmpty(true);
    }
    // Both ids are released only after the tile no longer names the after one.
    release(m_beforeId);
    release(m_afterId);
    return true;
}

void MCommandTile::undoStep()
{
    // A tile with a before backup is restored from it; a blank tile has none, so it is cleared
    // instead.
    if (!m_blankBefore) {
        restoreBackup(m_beforeId, true);
        return;
    }
    makeCurrent();
    MTextureLayer *layer = m_layers->at(m_row);
    // addTile gives back the tile at the saved centre, recreating it when the layer lost it.
    auto *tile = layer ? layer->addTile(m_tileRect.center()) : nullptr;
    if (!tile || !tile->clear()) {
        MLogger::systemError(QStringLiteral("Unable to clear the tile at %1, %2")
                                 .arg(m_tileRect.x())
                                 .arg(m_tileRect.y()));
        restoreFailed(true);
        return;
    }
    tile->setBackupId(QString());
    tile->setMaybeEmpty(true);
    emit m_layers->pixelsChanged();
}

void MCommandTile::redoStep()
{
    restoreBackup(m_afterId, false);
}

bool MCommandTile::canRestore(bool undoing) const
{
    // There is nothing to check when discarded, for a redo before the first run, or for an undo of
    // a blank tile, which only clears.
    if (m_discarded || (!undoing && !hasRun()) || (undoing && m_blankBefore))
        return true;
    const QString &id = undoing ? m_beforeId : m_afterId;
    // The saved tile size and bytes per pixel let the stream check the backup before the layer
    // exists again.
    if (m_history->stream()->canRead(id, m_tileSize, m_bytesPerPixel))
        return true;
    MLogger::systemError(QStringLiteral("Unable to restore backup %1").arg(id));
    return false;
}

bool MCommandTile::backup(MTextureTile *tile, const QSet<MTile *> &blocks, QString &id, bool queued)
{
    MUndoStream *stream = m_history->stream();
    // Queued saves go through saveTilesLater, the others through saveTiles; either way the id is
    // held only on success.
    if (!(queued ? stream->saveTilesLater(tile, blocks) : stream->saveTiles(tile, blocks)))
        return false;
    hold(tile, id);
    return true;
}

bool MCommandTile::backupBefore(MTextureTile *tile, const QSet<MTile *> &blocks, bool queued)
{
    // A blank tile needs no before backup, so this succeeds without touching the stream.
    return m_blankBefore || backup(tile, blocks, m_beforeId, queued);
}

void MCommandTile::hold(MTextureTile *tile, QString &id)
{
    // The id is the one the stream just left on the tile; it stays registered with the stream
    // until release().
    id = tile->backupId();
    m_tileSize = tile->tileSize();
    m_bytesPerPixel = tile->bytesPerPixel();
    m_history->stream()->registerId(id);
}

void MCommandTile::abandon(MTextureTile *tile)
{
    const QPointF cell = m_tileRect.topLeft();
    MLogger::systemError(QStringLiteral("Unable to back up the tile at %1, %2: \"%3\" is not recorded")
                             .arg(cell.x())
                             .arg(cell.y())
                             .arg(text()));
    // Once the first backup exists the tile may have changed.
    if (!m_beforeId.isEmpty()) {
        if (m_history->stream()->readBuffer(tile, m_beforeId))
            emit m_layers->pixelsChanged();
        else
            MLogger::systemError(QStringLiteral("Unable to restore backup %1").arg(m_beforeId));
    } else if (m_blankBefore && tile && tile->clear()) {
        // With no before backup, a tile that was blank goes back to empty by clearing it.
        emit m_layers->pixelsChanged();
    }
    release(m_beforeId);
    release(m_afterId);
}

void MCommandTile::restoreBackup(const QString &id, bool undoing)
{
    makeCurrent();
    MTextureLayer *layer = m_layers->at(m_row);
    auto *tile = layer ? layer->addTile(m_tileRect.center()) : nullptr;
    if (!tile || !tile->ensureTexture() || !m_history->stream()->readBuffer(tile, id)) {
        MLogger::systemError(QStringLiteral("Unable to restore backup %1").arg(id));
        // Short of memory the upload may have left the tile half written:
        // it is given back the pixels it had, the other backup.
        if (tile && ranShort()) {
            // The other backup: after a failed undo the after pixels, after a failed redo the
            // before pixels, or a clear when redoing a tile that was blank.
            const bool back = !undoing && m_blankBefore ? tile->clear()
                                                        : m_history->stream()->readBuffer(tile, undoing ? m_afterId : m_beforeId);
            if (!back)
                MLogger::systemError(QStringLiteral("Unable to put back the tile at %1, %2")
                                         .arg(m_tileRect.x())
                                         .arg(m_tileRect.y()));
            // The signal is sent even when putting the pixels back failed, since the tile may have
            // been partly written.
            emit m_layers->pixelsChanged();
        }
        restoreFailed(undoing);
        return;
    }
    // After an undo, or a change that may empty the tile, it is marked as maybe empty.
    if (undoing || mayEmpty())
        tile->setMaybeEmpty(true);
    emit m_layers->pixelsChanged();
}

void MCommandTile::release(QString &id)
{
    // An empty id was never held or was already released.
    if (id.isEmpty())
        return;
    m_history->stream()->unregisterId(id);
    id.clear();
}
