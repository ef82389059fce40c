#pragma once

#include "mquadtree.h"
#include "mtiledlayer.h"

#include <QPointF>
#include <QRect>
#include <QRectF>
#include <QSet>
#include <QVector>

// A tiled layer holding tiles of one kind, created where paint lands, owned
// by the layer in creation order and found through a quad tree of cells:
// whoever reaches a tile gets it with its kind.
template <class Tile>
class MTiledLayerOf : public MTiledLayer
{
public:
    explicit MTiledLayerOf(QObject *parent = nullptr)
        : MTiledLayer(parent)
    {
    }
    ~MTiledLayerOf() override { qDeleteAll(m_tiles); }

    // The tile whose cell contains p, created when missing (null beyond
    // MQuadTree::maximumCoordinate).
    Tile *addTile(const QPointF &p)
    {
        QRect cell;
        const int index = m_cells.addCell(p, tileSize(), border(), &cell);
        if (index < 0)
            return nullptr;
        if (index == m_tiles.size()) {
            auto *tile = new Tile(this);
            tile->setRect(cell);
            m_tiles.append(tile);
        }
        return m_tiles.at(index);
    }
    // The tile whose cell contains p, or null; never creates.
    Tile *tileAt(const QPointF &p) const { return m_tiles.value(m_cells.indexAt(p)); }
    // Adds every tile whose cell meets r to out, creating missing ones.
    void tilesInRect(const QRectF &r, QSet<Tile *> &out)
    {
        MQuadTree::forEachCellIn(r, tileSize(), border(), [&](const QPointF &centre) {
            if (Tile *tile = addTile(centre))
                out.insert(tile);
        });
    }
    // Tiles in creation order.
    Tile *tile(int i) const { return m_tiles.value(i); }
    int tileCount() const { return m_tiles.size(); }
    const MQuadTree *quadTree() const { return &m_cells; }

    bool isEmpty() const override { return m_tiles.isEmpty(); }
    void clear() override { clearTiles(); }
    void clearTiles()
    {
        m_cells.clear();
        qDeleteAll(m_tiles);
        m_tiles.clear();
        markContentChanged();
    }

private:
    MQuadTree m_cells;
    QVector<Tile *> m_tiles;
};
