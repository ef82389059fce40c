/*
 * Maps points to tile indices through a quad tree of square nodes whose leaves hold indices.
 * addCell returns the index already at a point, or gives a new cell the next count. The first cell
 * makes a root two steps wide. Later cells grow the root outward by doubling until it holds the
 * cell's centre, then subdivide down to a node one step wide.
 */
#include "mquadtree.h"

#include "mlogcategory.h"
#include "mlogger.h"
#include "mquadnode.h"
#include "mtilegeometry.h"

#include <QDebug>

#include <cmath>

namespace {
void trace(const QString &message)
{
    qCDebug(lcCanvas).noquote() << QStringLiteral("%1::%2").arg(QStringLiteral("mquadtree"), QStringLiteral("MQuadTree::addTile"))
                       << message;
}
} // namespace

MQuadTree::~MQuadTree()
{
    clear();
}

void MQuadTree::clear()
{
    delete m_root;
    m_root = nullptr;
    m_count = 0;
    m_extent = QRect();
}

int MQuadTree::indexAt(const QPointF &p) const
{
    if (!m_root)
        return -1;
    const MQuadNode *leaf = m_root->findLeaf(p);
    return leaf ? leaf->tileIndex : -1;
}

int MQuadTree::addCell(const QPointF &p, int tileSize, int border, QRect *cell)
{
    // Looked up first, so a point inside a known cell returns its index and leaves *cell
    // untouched.
    const int existing = indexAt(p);
    if (existing != -1)
        return existing;
    // Written so that NaN fails too.
    if (!(std::abs(p.x()) <= maximumCoordinate && std::abs(p.y()) <= maximumCoordinate)) {
        MLogger::systemError(QStringLiteral("Tile requested too far from the origin: (%1, %2)").arg(p.x()).arg(p.y()));
        // Points beyond the limit get -1, and neither the count nor the extent changes.
        return -1;
    }

    const int index = m_count++;
    *cell = tileRect(p, tileSize, border);
    m_extent = m_extent.isEmpty() ? *cell : m_extent.united(*cell);
    const int step = tileStep(tileSize, border);

    if (!m_root) {
        m_root = new MQuadNode(QRect(cell->x(), cell->y(), 2 * step, 2 * step), nullptr);
        m_root->subdivide();
        m_root->children[0]->tileIndex = index;
        return index;
    }

    const QPointF centre = QRectF(*cell).center();
    growToward(centre);
    MQuadNode *node = descendToward(m_root, centre, step);
    if (node->tileIndex != -1) {
        trace(QStringLiteral("Tile already created: (%1, %2, %3 x %4) index %5")
                  .arg(cell->x()).arg(cell->y()).arg(cell->width()).arg(cell->height()).arg(node->tileIndex));
        trace(QStringLiteral("Tested point: (%1, %2)").arg(p.x()).arg(p.y()));
    }
    node->tileIndex = index;
    return index;
}

void MQuadTree::growToward(const QPointF &c)
{
    // Doubles the root, keeping the old root as the child on the side away
    // from c, until the root contains c.
    while (!m_root->contains(c)) {
        // For example, with root (0, 0, 100, 100) and c at (-10, 50), c is neither below nor right
        // of the root, so it goes in slot 3 and the new root is (-100, -100, 200, 200). With c at
        // (150, 50), it goes in slot 2 and the new root is (0, -100, 200, 200).
        const QRect r = m_root->rect;
        const int w = r.width();
        int slot;
        QRect grown;
        if (c.y() <= r.bottom() && c.x() <= r.right()) {
            slot = 3;
            grown = QRect(r.left() - w, r.top() - w, 2 * w, 2 * w);
        } else if (c.y() <= r.bottom() && c.x() >= r.right()) {
            slot = 2;
            grown = QRect(r.left(), r.top() - w, 2 * w, 2 * w);
        } else if (c.y() >= r.bottom() && c.x() >= r.left()) {
            slot = 0;
            grown = QRect(r.left(), r.top(), 2 * w, 2 * w);
        } else {
            slot = 1;
            grown = QRect(r.left() - w, r.top(), 2 * w, 2 * w);
        }
        auto *root = new MQuadNode(grown, nullptr);
        root->children[slot] = m_root;
        m_root->parent = root;
        root->subdivide();
        m_root = root;
    }
}

MQuadNode *MQuadTree::descendToward(MQuadNode *node, const QPointF &c, int step) const
{
    // Subdivides and steps into the child holding c until the node is one step wide; if no child
    // holds c, the descent ends at the wider node.
    while (step < node->rect.width()) {
        node->subdivide();
        MQuadNode *next = nullptr;
        for (MQuadNode *child : node->children) {
            if (child->contains(c)) {
                next = child;
                break;
            }
        }
        if (!next)
            return node;
        node = next;
    }
    return node;
}
