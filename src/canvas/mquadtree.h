#pragma once

#include "mtilegeometry.h"

#include <QPointF>
#include <QRect>
#include <QRectF>
#include <QtGlobal>

#include <cmath>

class MQuadNode;

// The cells of a tiled layer's grid, indexed by a quad tree that grows
// outward as cells are added, so the canvas has no fixed size. Each cell
// holds the index of its tile; the tiles themselves are the layer's, kept in
// creation order, so a cell's index never changes.
class MQuadTree
{
public:
    // Cells exist only this far from the origin (both ways on both axes): the
    // root, doubling toward a point, must stay within integer range.
    static constexpr double maximumCoordinate = 1.0e8;

    MQuadTree() = default;
    MQuadTree(const MQuadTree &) = delete;
    MQuadTree &operator=(const MQuadTree &) = delete;
    virtual ~MQuadTree();

    // The index of the cell that contains p, or -1; never adds one.
    int indexAt(const QPointF &p) const;
    // The index of the cell that contains p on the grid of the tile
    // geometry, the next free index when the cell is new (its rectangle in
    // *cell then); -1 for a point beyond maximumCoordinate.
    int addCell(const QPointF &p, int tileSize, int border, QRect *cell);
    // Calls visit with the centre of every cell of the grid that meets r,
    // within the limit (none for a rectangle that is not finite).
    template <class Visit>
    static void forEachCellIn(const QRectF &r, int tileSize, int border, Visit visit);
    void clear();

    int cellCount() const { return m_count; }
    QRect extent() const { return m_extent; }
    MQuadNode *root() const { return m_root; }

private:
    void growToward(const QPointF &c);
    MQuadNode *descendToward(MQuadNode *node, const QPointF &c, int step) const;

    MQuadNode *m_root = nullptr;
    int m_count = 0;
    QRect m_extent;
};

template <class Visit>
void MQuadTree::forEachCellIn(const QRectF &r, int tileSize, int border, Visit visit)
{
    const double limit = maximumCoordinate;
    const QRectF rect = r.normalized().intersected(QRectF(-limit, -limit, 2 * limit, 2 * limit));
    if (!qIsFinite(rect.x()) || !qIsFinite(rect.y()) || !qIsFinite(rect.width()) || !qIsFinite(rect.height()))
        return;
    const int s = tileStep(tileSize, border);
    const int firstColumn = int(std::floor(rect.left() / s));
    const int lastColumn = int(std::floor((rect.left() + rect.width() - 1) / s));
    const int firstRow = int(std::floor(rect.top() / s));
    const int lastRow = int(std::floor((rect.top() + rect.height() - 1) / s));
    for (int row = firstRow; row <= lastRow; ++row)
        for (int column = firstColumn; column <= lastColumn; ++column)
            visit(QPointF(int(column * s + s / 2.0), int(row * s + s / 2.0)));
}
