/*
 * Keeps a CPU-side copy of a tiled GPU layer for pixel-by-pixel work such as scans and fills.
 * Tiles sit in a hash keyed by cell and are made on first use, optionally filled by reading back
 * the layer's texture for the same cell. writeBack uploads them to the layer's textures
 * afterwards. A one-entry cache of the last tile looked up serves repeated access to one cell, and
 * the layer owns its tiles and deletes them in removeTile and clear.
 */
#include "mbufferlayer.h"

#include "mgpudevice.h"
#include "mlogger.h"
#include "mtexturelayer.h"
#include "mtexturetile.h"
#include "mtexturetransfert.h"

#include <cmath>
#include <cstring>

namespace {
// floor, not truncation: -0.5 with a step of 100 gives cell -1, where int() would give 0 and merge
// two cells.
int cellOf(double coordinate, int step)
{
    return int(std::floor(coordinate / step));
}

// The layer's texture at a cell, read back into the tile (a cell the layer
// has no texture for stays transparent black).
void download(MGpuDevice *device, MTextureLayer *layer, const QRect &cell, MBufferTile *tile)
{
    // The layer's texture is found by the centre of the cell.
    auto *texture = layer->tileAt(QRectF(cell).center());
    if (!texture || !texture->isValid())
        return;
    device->makeCurrent();
    device->transfers()->downloadTile(device->context(), texture, tile);
}
} // namespace

MBufferLayer::MBufferLayer(int tileSize, int border, int bytesPerPixel, QObject *parent)
    : QObject(parent)
    , m_tileSize(tileSize)
    , m_border(border)
    , m_bytesPerPixel(bytesPerPixel)
{
}

MBufferLayer::~MBufferLayer()
{
    clear();
}

// Tiles already made keep the sizes they were built with, so this belongs before any tile exists.
void MBufferLayer::configure(const MTiledLayer *layer)
{
    m_tileSize = layer->tileSize();
    m_border = layer->border();
    m_bytesPerPixel = layer->bytesPerPixel();
}

MBufferTile *MBufferLayer::cellTile(int column, int row, MGpuDevice *device, MTextureLayer *layer)
{
    const qint64 key = tileCellKey(column, row);
    // Walks and fills come back to the same cell pixel after pixel.
    if (m_lastTile && key == m_lastKey)
        return m_lastTile;
    if (MBufferTile *existing = m_tiles.value(key)) {
        m_lastKey = key;
        m_lastTile = existing;
        return existing;
    }
    // If allocation fails, the tile is deleted and nothing is stored or cached, so a later call
    // tries again.
    auto *tile = new MBufferTile(m_tileSize, m_border, m_bytesPerPixel);
    if (!tile->allocate()) {
        delete tile;
        return nullptr;
    }
    const int s = step();
    // Cell (column, row) covers s × s pixels from column*s: with s = 100, column -2 spans x = -200
    // to -101.
    tile->setRect(QRect(column * s, row * s, s, s));
    if (device && layer)
        download(device, layer, tile->rect(), tile);
    // The bounds only grow: removeTile and clear leave them as they are.
    m_bounds = m_bounds.isEmpty() ? tile->rect() : m_bounds.united(tile->rect());
    m_tiles.insert(key, tile);
    m_lastKey = key;
    m_lastTile = tile;
    return tile;
}

MBufferTile *MBufferLayer::tile(const QPointF &p, MGpuDevice *device, MTextureLayer *layer)
{
    const int s = step();
    return cellTile(cellOf(p.x(), s), cellOf(p.y(), s), device, layer);
}

// Takes row before column, unlike cellTile, and goes through the cell's centre point.
MBufferTile *MBufferLayer::tileAt(int row, int column, MGpuDevice *device, MTextureLayer *layer)
{
    const double s = step();
    return tile(QPointF(column * s + s / 2, row * s + s / 2), device, layer);
}

// Only looks up; it never creates a tile or reads back from the GPU.
MBufferTile *MBufferLayer::findTile(const QPointF &p) const
{
    const int s = step();
    return m_tiles.value(tileCellKey(cellOf(p.x(), s), cellOf(p.y(), s)));
}

// True when the cell is buffered or the layer has a texture tile there, so a cell can count as
// held before any readback.
bool MBufferLayer::holds(int column, int row, const MTextureLayer *layer) const
{
    if (m_tiles.contains(tileCellKey(column, row)))
        return true;
    const int s = step();
    return layer && layer->tileAt(QRectF(column * s, row * s, s, s).center());
}

// Each texture tile of the layer gets a buffer tile at its centre. The first allocation failure
// returns false and keeps the tiles made before it.
bool MBufferLayer::copyLayer(MGpuDevice *device, MTextureLayer *layer)
{
    if (!device || !layer)
        return false;
    device->makeCurrent();
    for (int i = 0; i < layer->tileCount(); ++i) {
        MTextureTile *texture = layer->tile(i);
        MBufferTile *tile = this->tile(QRectF(texture->rect()).center());
        if (!tile || !tile->allocate())
            return false;
        if (texture->isValid())
            device->transfers()->downloadTile(device->context(), texture, tile);
    }
    return true;
}

// Four bytes are read per pixel; a missing tile reads as zeros, and an existing tile without data
// leaves out unchanged.
void MBufferLayer::pixelAt(int x, int y, uchar *out) const
{
    MBufferTile *tile = findTile(QPointF(x, y));
    if (!tile) {
        std::memset(out, 0, 4);
        return;
    }
    if (tile->isAllocated())
        std::memcpy(out, tile->pixel(x, y), 4);
}

int MBufferLayer::scanLeftWhileEqual(int x, int y, int limit, const uchar *reference, int threshold,
                                     MGpuDevice *device, MTextureLayer *layer)
{
    return walk(x, y, limit, -1, device, layer,
                [&](MBufferTile *, const uchar *pixel, qint64) { return colorMatches(reference, pixel, threshold); });
}

int MBufferLayer::scanRightWhileEqual(int x, int y, int limit, const uchar *reference, int threshold,
                                      MGpuDevice *device, MTextureLayer *layer)
{
    return walk(x, y, limit, 1, device, layer,
                [&](MBufferTile *, const uchar *pixel, qint64) { return colorMatches(reference, pixel, threshold); });
}

// The predicate is inverted to stop at the first matching pixel. When walk reports it stopped,
// limit + 1 is returned instead of a position.
int MBufferLayer::scanRightUntilEqual(int x, int y, int limit, const uchar *reference, int threshold,
                                      MGpuDevice *device, MTextureLayer *layer)
{
    bool stopped = false;
    const int found = walk(
        x, y, limit, 1, device, layer,
        [&](MBufferTile *, const uchar *pixel, qint64) { return !colorMatches(reference, pixel, threshold); }, &stopped);
    return stopped ? limit + 1 : found;
}

// With create, a texture tile is added for every buffered cell; without it, only cells the layer
// already has are written, and others are skipped.
bool MBufferLayer::writeBack(MGpuDevice *device, MTextureLayer *layer, bool create)
{
    if (!device || !layer)
        return false;
    if (!device->makeCurrent()) {
        MLogger::systemError(QStringLiteral("Unable to make current context"));
        return false;
    }
    for (MBufferTile *tile : qAsConst(m_tiles)) {
        const QPointF centre = QRectF(tile->rect()).center();
        auto *texture = create ? layer->addTile(centre) : layer->tileAt(centre);
        if (!texture)
            continue;
        // Returns at the first texture that fails, so tiles handled before it are already written.
        if (!texture->ensureTexture() || !texture->setData(tile->data()))
            return false;
    }
    return true;
}

void MBufferLayer::removeTile(MBufferTile *tile)
{
    if (!tile)
        return;
    const int s = step();
    const qint64 key = tileCellKey(tileCell(tile->rect().x(), s), tileCell(tile->rect().y(), s));
    // A tile not stored under the key of its own corner is left alone, neither removed nor
    // deleted.
    if (m_tiles.value(key) != tile)
        return;
    m_tiles.remove(key);
    // Cleared so that the cache never hands out the tile about to be deleted.
    if (m_lastTile == tile)
        m_lastTile = nullptr;
    delete tile;
}

void MBufferLayer::clear()
{
    // The cache is reset first; otherwise it would keep pointing at a deleted tile.
    m_lastTile = nullptr;
    qDeleteAll(m_tiles);
    m_tiles.clear();
}
