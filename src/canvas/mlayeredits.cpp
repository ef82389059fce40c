#include "mlayeredits.h"

#include "mmemoryshortage.h"

#include "mtilegeometry.h"

#include "mbufferlayer.h"
#include "mcanvasfill.h"
#include "mcommandfilltile.h"
#include "mcommandinsertlayer.h"
#include "mcommandlayershader.h"
#include "mcommandmovelayer.h"
#include "mcommandquickfilltile.h"
#include "mcommandremovelayer.h"
#include "mcommandupdatelayerproperties.h"
#include "mcommandupdatetile.h"
#include "mdocumentevents.h"
#include "meffectrun.h"
#include "mgpudevice.h"
#include "mlayerstack.h"
#include "mlogger.h"
#include "mpaper.h"
#include "mselection.h"
#include "mshader.h"
#include "mshaderprogramlist.h"
#include "mtexturetile.h"
#include "mtilegeometry.h"
#include "mundohistory.h"

#include <QCoreApplication>
#include <QPainterPath>
#include <QSet>
#include <QSignalBlocker>

#include <cmath>

#ifdef Q_OS_LINUX
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace {
// Gives the memory of an image's first rows back to the system, for a holder
// that reads them no more and drops the image once done: a large picture
// lets go of what has landed instead of being held whole to the end. Only an
// image held by nobody else (and owning its pixels, as a decoded or pasted
// one does); the rows given back read as transparent from then on.
void releaseRows(QImage &image, int rows)
{
#ifdef Q_OS_LINUX
    rows = qMin(rows, image.height());
    if (rows <= 0 || !image.isDetached())
        return;
    static const quintptr page = quintptr(sysconf(_SC_PAGESIZE));
    // Whole pages inside the rows only: the page the pixels start in may
    // hold the allocator's own words.
    const auto begin = reinterpret_cast<quintptr>(image.constBits());
    const quintptr end = begin + quintptr(image.bytesPerLine()) * quintptr(rows);
    const quintptr from = (begin + page - 1) / page * page;
    const quintptr to = end / page * page;
    if (to > from)
        madvise(reinterpret_cast<void *>(from), to - from, MADV_DONTNEED);
#else
    Q_UNUSED(image)
    Q_UNUSED(rows)
#endif
}
} // namespace

// The undo steps keep the document's names, which translations know them by.

MLayerEdits::MLayerEdits(const MDocumentParts &parts)
    : m_parts(parts)
{
}

bool MLayerEdits::flushStrokesAndMakeCurrent()
{
    // Current first: the flush then draws without switching there and back.
    const bool current = m_parts.device->makeCurrent();
    m_parts.flushStrokes();
    return current;
}

int MLayerEdits::count() const
{
    return m_parts.layers->count();
}

MTextureLayer *MLayerEdits::at(int row) const
{
    return m_parts.layers->at(row);
}

qint64 MLayerEdits::tilesBytes(const MTextureLayer *layer)
{
    return layer ? qint64(layer->tileCount()) * MTextureTile::levelsBytes(layer->tileSize(), 4) : 0;
}

void MLayerEdits::refresh()
{
    emit m_parts.events->refresh(false, QRectF());
}

MTextureLayer *MLayerEdits::strokeLayer() const
{
    return m_parts.strokeLayer;
}

void MLayerEdits::clearStrokeLayer()
{
    // Stamps still queued would land in it afterwards.
    if (m_parts.strokeLayer->tileCount() > 0)
        flushStrokesAndMakeCurrent();
    // A paste or a merge over a large area leaves a tile for each tile it
    // covered: kept cleared, they held as much as a layer of that size.
    m_parts.strokeLayer->releaseTilesPast(MTextureLayer::ScratchTilesKept);
    m_parts.device->clearLayer(m_parts.strokeLayer);
}

void MLayerEdits::updateThumbnail(int row)
{
    emit m_parts.events->thumbnailWanted(row);
}

bool MLayerEdits::appendLayer()
{
    if (!m_parts.finishLoading() || !m_parts.layers->roomForLayer())
        return false;
    m_parts.history->push(MCommandInsertLayer::append(m_parts));
    return true;
}

void MLayerEdits::updateLayerProperties(int row, const QHash<QByteArray, QVariant> &before,
                                        const QHash<QByteArray, QVariant> &after)
{
    if (!m_parts.finishLoading())
        return;
    if (at(row))
        m_parts.history->push(new MCommandUpdateLayerProperties(m_parts, row, before, after));
}

void MLayerEdits::updateLayerShader(int row, const MShaderObject::ShaderState &before,
                                    const MShaderObject::ShaderState &after)
{
    if (!m_parts.finishLoading())
        return;
    if (at(row) && before != after)
        m_parts.history->push(new MCommandLayerShader(m_parts, row, before, after));
}

bool MLayerEdits::prependLayer()
{
    if (!m_parts.finishLoading() || !m_parts.layers->roomForLayer())
        return false;
    m_parts.history->push(MCommandInsertLayer::prepend(m_parts));
    return true;
}

void MLayerEdits::removeLayer(int row)
{
    if (!m_parts.finishLoading())
        return;
    if (!at(row))
        return;
    m_parts.history->push(new MCommandRemoveLayer(m_parts, row));
    refresh();
}

void MLayerEdits::removeLayers()
{
    if (!m_parts.finishLoading())
        return;
    if (count() == 0)
        return;
    m_parts.history->beginMacro(QCoreApplication::translate("MCanvas", "Remove layers"));
    // Views are told once, by a reset, rather than row by row.
    m_parts.layers->beginReset();
    {
        const QSignalBlocker blocker(m_parts.events);
        while (count() > 0)
            m_parts.history->push(new MCommandRemoveLayer(m_parts, 0));
    }
    m_parts.layers->endReset();
    m_parts.history->endMacro();
    emit m_parts.events->layerListReset();
    refresh();
}

void MLayerEdits::removeEmptyLayers()
{
    if (!m_parts.finishLoading())
        return;
    QList<int> empty;
    for (int row = count() - 1; row >= 0; --row)
        if (at(row)->tileCount() == 0)
            empty.append(row);
    if (empty.isEmpty())
        return;
    m_parts.history->beginMacro(QCoreApplication::translate("MCanvas", "Remove layers"));
    for (int row : qAsConst(empty))
        m_parts.history->push(new MCommandRemoveLayer(m_parts, row));
    m_parts.history->endMacro();
    refresh();
}

void MLayerEdits::setLayerFlags(const char *property, const std::function<bool(int, const MTextureLayer *)> &value)
{
    if (!m_parts.finishLoading())
        return;
    QList<int> changed;
    for (int row = 0; row < count(); ++row)
        if (at(row)->property(property).toBool() != value(row, at(row)))
            changed.append(row);
    if (changed.isEmpty())
        return;
    const QByteArray name(property);
    if (changed.size() > 1)
        m_parts.history->beginMacro(QCoreApplication::translate("MCanvas", "Layer property change"));
    for (int row : qAsConst(changed)) {
        const bool before = at(row)->property(property).toBool();
        updateLayerProperties(row, {{name, before}}, {{name, !before}});
    }
    if (changed.size() > 1)
        m_parts.history->endMacro();
    refresh();
}

void MLayerEdits::showLayer(int row)
{
    setLayerFlags("visible", [row](int r, const MTextureLayer *layer) { return (r == row) != layer->visible(); });
}

void MLayerEdits::lockLayer(int row)
{
    setLayerFlags("locked", [row](int r, const MTextureLayer *layer) { return (r == row) != layer->locked(); });
}

void MLayerEdits::showAllLayers()
{
    setLayerFlags("visible", [](int, const MTextureLayer *) { return true; });
}

void MLayerEdits::hideAllLayers()
{
    setLayerFlags("visible", [](int, const MTextureLayer *) { return false; });
}

void MLayerEdits::hideAllLayersExcept(int row)
{
    setLayerFlags("visible", [row](int r, const MTextureLayer *layer) { return r == row && layer->visible(); });
}

void MLayerEdits::lockAllLayers()
{
    setLayerFlags("locked", [](int, const MTextureLayer *) { return true; });
}

void MLayerEdits::unlockAllLayers()
{
    setLayerFlags("locked", [](int, const MTextureLayer *) { return false; });
}

// Up is toward the last row, the layer drawn over the others; a move past
// either end of the stack changes nothing and records nothing.
void MLayerEdits::moveUpLayer(int row)
{
    if (!m_parts.finishLoading())
        return;
    if (count() > 1 && row >= 0 && row + 1 < count())
        m_parts.history->push(MCommandMoveLayer::up(m_parts, row));
}

void MLayerEdits::moveDownLayer(int row)
{
    if (!m_parts.finishLoading())
        return;
    if (count() > 1 && row > 0 && row < count())
        m_parts.history->push(MCommandMoveLayer::down(m_parts, row));
}

void MLayerEdits::blitLayer(MTextureLayer *destination, int destinationRow, MTextureLayer *source, bool copyOnly)
{
    if (!m_parts.finishLoading())
        return;
    if (!destination || !source)
        return;
    flushStrokesAndMakeCurrent();
    for (int i = 0; i < source->tileCount(); ++i) {
        MTextureTile *from = source->tile(i);
        if (!from || !from->ensureTexture())
            continue;
        auto *to = destination->addTile(QRectF(from->rectWithBorder()).center());
        if (!to || !to->ensureTexture())
            continue;
        // The whole tile changes, so the whole tile is backed up.
        from->resetUndoLayer();
        m_parts.history->push(new MCommandUpdateTile(m_parts, destinationRow, to, from, 1.0, false, copyOnly));
    }
}

bool MLayerEdits::duplicateLayer(int row)
{
    if (!m_parts.finishLoading())
        return false;
    MTextureLayer *source = at(row);
    if (!source || !m_parts.layers->roomForLayer())
        return false;
    m_parts.history->beginMacro(QCoreApplication::translate("MCanvas", "Duplicate layer"));
    m_parts.history->push(MCommandInsertLayer::append(m_parts));
    if (m_parts.layers->current() && m_parts.layers->current() != source)
        blitLayer(m_parts.layers->current(), m_parts.layers->currentRow(), source, true);
    m_parts.history->endMacro();
    updateThumbnail(m_parts.layers->currentRow());
    refresh();
    return true;
}

void MLayerEdits::mergeLayers(int lower, int upper)
{
    if (!m_parts.finishLoading())
        return;
    MTextureLayer *below = at(lower);
    MTextureLayer *above = at(upper);
    if (!below || !above || below == above)
        return;
    // The merged layer shows what both showed: each one's opacity is baked
    // into the pixels and the result is drawn at full opacity. A hidden layer
    // showed nothing, so it adds nothing, unless both are hidden.
    const bool bothHidden = !below->visible() && !above->visible();
    const double lowerOpacity = below->visible() || bothHidden ? below->opacity() : 0.0;
    const double upperOpacity = above->visible() || bothHidden ? above->opacity() : 0.0;
    const QString step = QCoreApplication::translate("MCanvas", "Merge layer");
    MEffectRun run(m_parts, step);
    if (!run.admit({upper, lower}))
        return;
    // A merged tile and a backup for each tile of either layer, at most.
    if (!m_parts.history->roomFor(step, 2 * (tilesBytes(below) + tilesBytes(above))))
        return;
    flushStrokesAndMakeCurrent();
    // The layers are merged whole, as they are shown: the selection keeps
    // no tile pass of the merge to itself, the effects' among them.
    const bool clipStroke = m_parts.selection->clipStroke();
    m_parts.selection->setClipStrokeSilently(false);
    m_parts.history->beginMacro(step);
    // The merged pixels show what the effects showed. The upper one first:
    // its effect may read the lower layer as it is shown under it, raw.
    // An effect that cannot be drawn is dropped, and the painter told.
    QStringList dropped;
    QList<int> baked;
    for (const int row : {upper, lower}) {
        const MTextureLayer *layer = at(row);
        if (!layer->hasShader() || !layer->isShaderActive())
            continue;
        const QString unusable = m_parts.programs->unusableLayerEffect(layer);
        if (!unusable.isEmpty())
            dropped << unusable;
        else
            baked << row;
    }
    for (int stage = 0; stage < baked.size(); ++stage) {
        run.setStage(stage, baked.size() + 1);
        if (!bakeEffect(baked.at(stage), false, run) && run.cancelled())
            break;
    }
    run.setStage(baked.size(), baked.size() + 1);
    // Cancelled: what was done goes back as it was, and no step is left.
    const auto cancel = [&]() {
        m_parts.history->abandonMacro(endInParts(run));
        clearStrokeLayer();
        m_parts.selection->setClipStrokeSilently(clipStroke);
        refresh();
    };
    if (run.cancelled())
        return cancel();
    if (!dropped.isEmpty())
        emit m_parts.events->messageForPainter(
            QCoreApplication::translate("MCanvas", "Merge layer"),
            QCoreApplication::translate("MCanvas", "The layers were merged without the effects that could not be "
                                                   "drawn:\n%1")
                .arg(dropped.join(QLatin1Char('\n'))));
    clearStrokeLayer();
    QList<QPointF> cells;
    for (const MTextureLayer *layer : {below, above})
        for (int i = 0; i < layer->tileCount(); ++i)
            if (const MTextureTile *tile = layer->tile(i))
                cells.append(QRectF(tile->rectWithBorder()).center());
    QSet<MTextureTile *> done;
    for (int i = 0; i < cells.size(); ++i) {
        // Each cell is a part: the window answers between them, and the
        // progress counts from before the first.
        if (!run.advance(i, cells.size()))
            return cancel();
        m_parts.device->makeCurrent();
        if (strokeLayer()->tileCount() > MTextureLayer::ScratchTilesKept)
            clearStrokeLayer();
        const QPointF &cell = cells.at(i);
        auto *from = above->tileAt(cell);
        // A cell the upper layer leaves alone keeps the lower one's pixels.
        if (lowerOpacity == 1.0 && (!from || upperOpacity <= 0.0))
            continue;
        auto *to = below->addTile(cell);
        if (!to || done.contains(to) || !to->ensureTexture())
            continue;
        done.insert(to);
        if (lowerOpacity == 1.0) {
            // The lower pixels stay as they are: the upper tile is drawn over
            // them at its opacity, in one pass. The whole tile is backed up.
            from->resetUndoLayer();
            m_parts.history->push(new MCommandUpdateTile(m_parts, lower, to, from, upperOpacity, false, false));
            // Its smaller levels in its part, as Apply does them.
            to->updateMipmaps();
            continue;
        }
        auto *merged = strokeLayer()->addTile(cell);
        if (!merged || !merged->ensureTexture())
            continue;
        // The stamps were drawn as the merge began: the context alone.
        m_parts.device->makeCurrent();
        m_parts.device->blitTile(merged, to, GL_ONE, GL_ZERO, QStringLiteral("blit"), lowerOpacity);
        if (from && from->ensureTexture() && upperOpacity > 0.0) {
            m_parts.device->makeCurrent();
            m_parts.device->blitTile(merged, from, GL_ONE, GL_ONE_MINUS_SRC_ALPHA, QStringLiteral("blit"),
                                     upperOpacity, QRect());
        }
        // The whole tile changes, so the whole tile is backed up.
        merged->resetUndoLayer();
        m_parts.history->push(new MCommandUpdateTile(m_parts, lower, to, merged, 1.0, false, true));
        to->updateMipmaps();
    }
    clearStrokeLayer();
    const QHash<QByteArray, QVariant> before{{"opacity", below->opacity()}, {"visible", below->visible()}};
    const QHash<QByteArray, QVariant> after{{"opacity", 1.0}, {"visible", !bothHidden}};
    if (before != after)
        updateLayerProperties(lower, before, after);
    if (at(upper))
        m_parts.history->push(new MCommandRemoveLayer(m_parts, upper));
    m_parts.history->endMacro(endInParts(run));
    m_parts.selection->setClipStrokeSilently(clipStroke);
    updateThumbnail(m_parts.layers->indexOf(below));
    refresh();
}

void MLayerEdits::nextLayer()
{
    if (count() == 0)
        return;
    const int row = m_parts.layers->currentRow();
    m_parts.layers->setCurrentRow(row + 1 < count() ? row + 1 : 0);
}

void MLayerEdits::previousLayer()
{
    if (count() == 0)
        return;
    const int row = m_parts.layers->currentRow();
    m_parts.layers->setCurrentRow(row > 0 ? row - 1 : count() - 1);
}

bool MLayerEdits::bakeEffect(int row, bool withinSelection, MEffectRun &run)
{
    MTextureLayer *layer = at(row);
    clearStrokeLayer();
    int recorded = 0;
    // The list is taken first: the window's events between tiles must not
    // see the loop's index move.
    QList<MTextureTile *> tiles;
    for (int i = 0; i < layer->tileCount(); ++i)
        tiles.append(layer->tile(i));
    for (int i = 0; i < tiles.size(); ++i) {
        // Each tile is a part: the window answers between them, and the
        // progress counts from before the first.
        if (!run.advance(i, tiles.size()))
            return false;
        // The window's frames drew in contexts of their own meanwhile.
        m_parts.device->makeCurrent();
        // The scratch tiles already recorded go, so that a large layer is
        // not held twice.
        if (strokeLayer()->tileCount() > MTextureLayer::ScratchTilesKept)
            clearStrokeLayer();
        MTextureTile *tile = tiles.at(i);
        if (!tile || !tile->ensureTexture())
            continue;
        const QRect textureRect = tile->rectWithBorder();
        auto *strokeTile = strokeLayer()->addTile(QRectF(textureRect).center());
        if (!strokeTile || !strokeTile->ensureTexture())
            continue;
        strokeTile->markSubTiles(QRectF(textureRect));
        // The first tile pays for the driver's first use of the effect, of
        // the backup's read and of the smaller levels, each as long as many
        // tiles: the window answers between them too.
        const auto firstUseEnded = [&]() {
            if (i > 0)
                return true;
            const bool going = run.advance(i, tiles.size());
            m_parts.device->makeCurrent();
            return going;
        };
        m_parts.device->renderEffectToTexture(tile, layer, at(row - 1), strokeTile->texture(), GL_ONE, GL_ZERO,
                                              layer->shaderId(), 1.0, 1.0, withinSelection);
        if (!firstUseEnded())
            return false;
        if (m_parts.history->push(new MCommandUpdateTile(m_parts, row, tile, strokeTile, 1.0, false, true)))
            ++recorded;
        strokeTile->resetUndoLayer();
        if (!firstUseEnded())
            return false;
        // The view's next frame would rebuild every tile's smaller levels in
        // one go, holding the window as long again: each is rebuilt in its part.
        tile->updateMipmaps();
    }
    if (!tiles.isEmpty() && !run.advance(tiles.size(), tiles.size()))
        return false;
    m_parts.device->makeCurrent();
    updateThumbnail(row);
    // The effect is in the pixels now; undo brings it back with them, and
    // with the values it was applied with.
    const MShaderObject::ShaderState before = layer->shaderState();
    updateLayerShader(row, before, {QString(), {}, before.active});
    clearStrokeLayer();
    return recorded > 0;
}

std::function<void(const MUndoCommand *)> MLayerEdits::endInParts(MEffectRun &run)
{
    return [this, &run](const MUndoCommand *undone) {
        if (const auto *tileStep = dynamic_cast<const MCommandTile *>(undone)) {
            MTextureLayer *layer = at(tileStep->row());
            if (MTextureTile *tile = layer ? layer->tileAt(tileStep->tileRect().center()) : nullptr)
                tile->updateMipmaps();
        }
        run.pass();
        // The window's frames drew in contexts of their own meanwhile.
        m_parts.device->makeCurrent();
    };
}

bool MLayerEdits::pasteImage(const QPointF &centre, QImage image, bool clip, const QString &text, int row,
                             const QRectF &sourceRect, int mode, QString *untold)
{
    if (!m_parts.finishLoading())
        return false;
    if (count() == 0)
        return false;
    if (row == -1)
        row = m_parts.layers->currentRow();
    if (!m_parts.layers->layerEditable(row) || image.isNull())
        return false;
    const QRect target(qRound(centre.x() - image.width() / 2), qRound(centre.y() - image.height() / 2),
                       image.width(), image.height());
    flushStrokesAndMakeCurrent();
    m_parts.selection->setClipStrokeSilently(clip);
    const QString step = text.isEmpty() ? QCoreApplication::translate("MCanvas", "Paste an image") : text;
    m_parts.history->beginMacro(step);
    const QRectF area = sourceRect.isEmpty() ? QRectF(target) : sourceRect.translated(target.topLeft());
    clearStrokeLayer();
    const QString failure = pasteTiles(row, image, target, area, mode);
    if (failure.isEmpty()) {
        updateThumbnail(row);
        m_parts.history->endMacro();
    } else if (untold) {
        m_parts.history->abandonMacro({}, false);
        *untold = failure;
    } else {
        refusePaste(step, failure);
    }
    m_parts.selection->setClipStrokeSilently(false);
    clearStrokeLayer();
    refresh();
    return failure.isEmpty();
}

void MLayerEdits::refusePaste(const QString &step, const QString &failure)
{
    // What landed is taken back: no step is left of a paste that is not whole.
    m_parts.history->abandonMacro();
    emit m_parts.events->messageForPainter(
        step, QCoreApplication::translate("MCanvas", "\"%1\" was not done: %2. The layer is left as it was.")
                  .arg(step, failure));
}

QString MLayerEdits::pasteTiles(int row, QImage &image, const QRect &target, const QRectF &area, int mode)
{
    const bool copyOnly = mode != 0;
    QString failure;
    MGpuDevice::forEachTileUnder(at(row), image, target, area, [&](MTextureTile *layerTile, const QImage &piece) {
        // Tiles come by rows: no later one reads above this one's texture.
        releaseRows(image, layerTile->rectWithBorder().top() - target.top());
        const bool blank = layerTile->isBlank();
        // Laid over a tile, nothing transparent changes it; a copy of
        // nothing onto a tile holding nothing neither.
        if ((!copyOnly || blank) && MGpuDevice::isTransparent(piece, piece.rect()))
            return true;
        const int shortages = MMemoryShortage::count();
        auto *strokeTile = strokeLayer()->addTile(QRectF(layerTile->rect()).center());
        if (!strokeTile || !layerTile->ensureTexture() || !strokeTile->setImage(piece)) {
            // The tile said why in the log; the painter hears of memory as memory.
            failure = MMemoryShortage::count() != shortages
                          ? QCoreApplication::translate("MCanvas", "there was not enough memory for one of its tiles")
                          : QCoreApplication::translate("MCanvas",
                                                        "the graphics card could not make room for one of its tiles");
            // A tile made for the paste holds nothing: it goes back to no
            // texture, and a save looks before it writes it.
            if (blank) {
                layerTile->releaseTexture();
                layerTile->setMaybeEmpty(true);
            }
            return false;
        }
        // A copy replaces the whole tile, so the whole tile is backed up;
        // laid over it, only the blocks under the image change.
        if (!copyOnly)
            strokeTile->markSubTiles(QRectF(target));
        auto *command = new MCommandUpdateTile(m_parts, row, layerTile, strokeTile, 1.0, false, copyOnly);
        // A tile the picture is the first to reach needs no pixels kept to go back to.
        if (blank)
            command->setBlankBefore();
        if (!m_parts.history->push(command)) {
            failure = QCoreApplication::translate("MCanvas", "the pixels of one of its tiles could not be kept for undo");
            if (blank)
                layerTile->setMaybeEmpty(true);
        }
        strokeTile->resetUndoLayer();
        // Landed: its texture goes to the next piece instead of a large
        // picture's worth of them being held until the last one.
        strokeTile->releaseTexture();
        return failure.isEmpty();
    });
    return failure;
}

bool MLayerEdits::pasteRendered(const QPointF &centre, const QSize &size,
                                const std::function<QImage(const QRect &)> &render, const QString &text)
{
    if (!m_parts.finishLoading() || count() == 0 || size.isEmpty())
        return false;
    const int row = m_parts.layers->currentRow();
    MTextureLayer *layer = at(row);
    if (!m_parts.layers->layerEditable(row))
        return false;
    const QRect target(qRound(centre.x() - size.width() / 2), qRound(centre.y() - size.height() / 2), size.width(),
                       size.height());
    // Pieces of whole cells, each drawn with the border its tiles reach
    // beyond them, so that every tile is made from one piece.
    const int step = tileStep(layer->tileSize(), layer->border());
    const int side = step * qMax(1, 4096 / step);
    const int border = layer->border();
    flushStrokesAndMakeCurrent();
    m_parts.selection->setClipStrokeSilently(false);
    m_parts.history->beginMacro(text);
    clearStrokeLayer();
    const auto first = [side](int from) { return int(std::floor(double(from) / side)) * side; };
    QString failure;
    for (int y = first(target.top()); y <= target.bottom() && failure.isEmpty(); y += side) {
        for (int x = first(target.left()); x <= target.right() && failure.isEmpty(); x += side) {
            const QRect piece = QRect(x, y, side, side).intersected(target);
            const QRect drawn = piece.adjusted(-border, -border, border, border).intersected(target);
            QImage image = render(drawn.translated(-target.topLeft()));
            if (image.isNull())
                continue;
            failure = pasteTiles(row, image, drawn, QRectF(piece), 0);
        }
    }
    if (failure.isEmpty()) {
        updateThumbnail(row);
        m_parts.history->endMacro();
    } else {
        refusePaste(text, failure);
    }
    clearStrokeLayer();
    refresh();
    return failure.isEmpty();
}

bool MLayerEdits::appendImage(const QPointF &centre, const QImage &image)
{
    if (!m_parts.finishLoading() || !m_parts.layers->roomForLayer())
        return false;
    const QString step = QCoreApplication::translate("MCanvas", "Append an image");
    // The tiles with their levels, the pixels on their way up, and the backups.
    if (!m_parts.history->roomFor(step, 4 * qint64(image.width()) * image.height() * 4))
        return false;
    m_parts.history->beginMacro(step);
    m_parts.history->push(MCommandInsertLayer::append(m_parts));
    const bool pasted = pasteImage(centre, image, false, QCoreApplication::translate("MCanvas", "Paste an image"),
                                   m_parts.layers->currentRow(), QRectF(), 0);
    // A new layer without its picture is no step either.
    if (pasted)
        m_parts.history->endMacro();
    else
        m_parts.history->abandonMacro();
    refresh();
    return pasted;
}

bool MLayerEdits::pasteBuffer(MBufferLayer *buffer, int row, const QString &text)
{
    if (!m_parts.finishLoading())
        return false;
    MTextureLayer *layer = at(row);
    if (!buffer || !m_parts.layers->layerEditable(row))
        return false;
    if (!flushStrokesAndMakeCurrent()) {
        MLogger::systemError(QStringLiteral("Unable to make current context"));
        return false;
    }
    m_parts.history->beginMacro(text);
    const QList<MBufferTile *> tiles = buffer->tiles();
    for (MBufferTile *bufferTile : tiles) {
        auto *tile = layer->addTile(QRectF(bufferTile->rect()).center());
        if (!tile || !tile->ensureTexture()) {
            m_parts.history->endMacro();
            return false;
        }
        m_parts.history->push(new MCommandQuickFillTile(m_parts, row, tile, bufferTile));
        // The history holds the pixels now: a fill over a whole layer would
        // otherwise keep its copy beside them until the end.
        buffer->removeTile(bufferTile);
    }
    m_parts.history->endMacro();
    return true;
}

MShader *MLayerEdits::findEffect(const QString &id) const
{
    return m_parts.device && m_parts.device->programs() ? m_parts.device->programs()->effect(id) : nullptr;
}

bool MLayerEdits::applyEffect(const MShaderObject::ShaderState *since)
{
    if (!m_parts.finishLoading())
        return false;
    MTextureLayer *layer = m_parts.layers->current();
    if (!layer || !layer->hasShader() || !m_parts.layers->currentLayerEditable())
        return false;
    const int row = m_parts.layers->currentRow();
    MShader *effect = findEffect(layer->shaderId());
    if (!effect)
        return false;
    const QString step = QCoreApplication::translate("MCanvas", "Apply effect %1").arg(effect->description());
    MEffectRun run(m_parts, step);
    if (!run.admit({row}, row))
        return false;
    // The baked tiles and their backups.
    if (!m_parts.history->roomFor(step, 2 * tilesBytes(layer)))
        return false;
    flushStrokesAndMakeCurrent();
    m_parts.history->beginMacro(step);
    if (since)
        updateLayerShader(row, *since, layer->shaderState());
    const bool recorded = bakeEffect(row, true, run);
    // Cancelled: the tiles done go back as they were, and no step is left.
    if (run.cancelled()) {
        m_parts.history->abandonMacro(endInParts(run));
        clearStrokeLayer();
    } else {
        m_parts.history->endMacro(endInParts(run));
    }
    refresh();
    return recorded && !run.cancelled();
}

namespace {
// Where a fill can change pixels: the selection's bounds, or the painted
// rectangle without a selection.
QRectF fillBounds(const MDocumentParts &parts)
{
    if (!parts.selection->hasSelection())
        return parts.paper->paintedRect();
    if (!parts.selection->path().isEmpty())
        return parts.selection->path().boundingRect();
    // A pixel selection (the magic wand) lives only in the selection layer.
    QRectF bounds;
    MTextureLayer *selection = parts.selection->layer();
    for (int i = 0; i < selection->tileCount(); ++i)
        bounds |= QRectF(selection->tile(i)->rect());
    return bounds;
}
} // namespace

void MLayerEdits::erase()
{
    fill(Qt::transparent);
}

void MLayerEdits::fill(const QColor &color)
{
    if (!m_parts.finishLoading())
        return;
    if (!m_parts.device->isGlReady())
        return;
    fillLayer(m_parts.layers->currentRow(), color);
}

void MLayerEdits::fillLayer(int row, const QColor &color)
{
    // The fill's passes are the device's: the stroke engine need not be up.
    if (!m_parts.device->isReady())
        return;
    MTextureLayer *layer = at(row);
    if (!m_parts.layers->layerEditable(row))
        return;
    if (color.alpha() > 0) {
        flushStrokesAndMakeCurrent();
        QSet<MTextureTile *> created;
        layer->tilesInRect(fillBounds(m_parts), created);
    }
    if (layer->tileCount() == 0)
        return;
    m_parts.history->beginMacro(QStringLiteral("Clear"));
    // The list is taken first: the commands must not see tiles come and go.
    QList<MTextureTile *> tiles;
    for (int i = 0; i < layer->tileCount(); ++i)
        tiles.append(layer->tile(i));
    for (MTextureTile *tile : qAsConst(tiles))
        m_parts.history->push(new MCommandFillTile(m_parts, row, tile, color));
    updateThumbnail(row);
    m_parts.history->endMacro();
    refresh();
}

bool MLayerEdits::fillPath(const QPainterPath &path, const QColor &color, int row)
{
    if (!m_parts.finishLoading())
        return false;
    QPainterPath filled = path;
    // Without an outline a selection is the magic wand's pixels: the fill keeps to them.
    const bool clip = filled.isEmpty() && m_parts.selection->hasSelection();
    if (filled.isEmpty())
        filled.addRect(m_parts.paper->paintedRect());
    return pasteImage(filled.boundingRect().center(), MCanvasFill::renderPath(filled, color), clip,
                      QCoreApplication::translate("MCanvas", "Fill path"), row, QRectF(), 0);
}
