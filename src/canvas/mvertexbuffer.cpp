/*
 * Fills a fixed-size OpenGL vertex buffer with MQuadTransform vertices, appended from m_count
 * onward until the capacity is reached. Every add path ends in addVertices, which uploads in one
 * write and stops at capacity. Quads become two triangles through addCorners. create() must run,
 * with a context current, before any add, and clear() only resets the count, so the next draw
 * overwrites from the front.
 */
#include "mvertexbuffer.h"

#include <QColor>
#include <QRectF>

#include <algorithm>

namespace {
// The byte stride of one vertex; offsets and sizes are vertex counts times this.
constexpr int vertexBytes = int(sizeof(MQuadTransform));
}

// A negative capacity becomes 0, and a buffer of 0 refuses every vertex.
MVertexBuffer::MVertexBuffer(int capacity)
    : m_buffer(QOpenGLBuffer::VertexBuffer)
    , m_capacity(std::max(0, capacity))
{
}

bool MVertexBuffer::create()
{
    if (!m_buffer.create())
        return false;
    m_buffer.setUsagePattern(QOpenGLBuffer::DynamicDraw);
    m_buffer.bind();
    // Storage is reserved without data; create() binds and releases by itself, but the adds do
    // not.
    m_buffer.allocate(m_capacity * vertexBytes);
    m_buffer.release();
    return true;
}

bool MVertexBuffer::addVertices(const MQuadTransform *vertices, int count)
{
    // Zero or negative counts write nothing and still report success.
    if (count <= 0)
        return true;
    // With capacity 10 and 8 held, adding 3 writes 2, leaves the count at 10 and returns false;
    // the vertices that fit stay in the buffer.
    const int written = std::min(count, m_capacity - m_count);
    if (written > 0) {
        m_buffer.write(m_count * vertexBytes, vertices, written * vertexBytes);
        m_count += written;
    }
    return written == count;
}

bool MVertexBuffer::addVertex(const MQuadTransform &vertex)
{
    return addVertices(&vertex, 1);
}

bool MVertexBuffer::addTriangle(const MQuadTransform &a, const MQuadTransform &b, const MQuadTransform &c)
{
    const MQuadTransform triangle[3] = {a, b, c};
    return addVertices(triangle, 3);
}

MQuadTransform MVertexBuffer::corner(const QPointF &position, const QColor &color)
{
    // Coordinates and colour become floats, the colour as four 0-1 components.
    MQuadTransform vertex;
    vertex.position[0] = float(position.x());
    vertex.position[1] = float(position.y());
    vertex.color[0] = float(color.redF());
    vertex.color[1] = float(color.greenF());
    vertex.color[2] = float(color.blueF());
    vertex.color[3] = float(color.alphaF());
    return vertex;
}

bool MVertexBuffer::addCorners(const MQuadTransform (&c)[4])
{
    // Six vertices per quad, sharing the B-C diagonal from top-left to bottom-right.
    const MQuadTransform vertices[6] = {c[0], c[1], c[2], c[1], c[3], c[2]};
    return addVertices(vertices, 6);
}

bool MVertexBuffer::addQuad(const QRectF &rect, const QColor &color, const QRectF *textureRects, int n)
{
    // Corners A bottom-left, B top-left, C bottom-right, D top-right.
    MQuadTransform corners[4];
    const QPointF positions[4] = {rect.bottomLeft(), rect.topLeft(), rect.bottomRight(), rect.topRight()};
    // At most three texture sets are filled; the rest stay as the default vertex has them.
    const int sets = textureRects ? std::clamp(n, 0, 3) : 0;
    for (int i = 0; i < 4; ++i) {
        corners[i] = corner(positions[i], color);
        for (int set = 0; set < sets; ++set) {
            const QRectF &t = textureRects[set];
            // Corner i of the quad takes corner i of each texture rectangle, in the same
            // bottom-left, top-left, bottom-right, top-right order.
            const QPointF coordinates[4] = {t.bottomLeft(), t.topLeft(), t.bottomRight(), t.topRight()};
            corners[i].textureCoordinates[set] = QVector2D(coordinates[i]);
        }
    }
    return addCorners(corners);
}

bool MVertexBuffer::addQuad(const QPointF (&positions)[4], const QPointF (&texels)[4], const QColor &color)
{
    MQuadTransform corners[4];
    for (int i = 0; i < 4; ++i) {
        corners[i] = corner(positions[i], color);
        // Only set 0 gets coordinates here.
        corners[i].textureCoordinates[0] = QVector2D(texels[i]);
    }
    return addCorners(corners);
}

bool MVertexBuffer::addQuad(int set, const QRectF &rect, const QRectF &textureRect, const QColor &color)
{
    // A set outside 0-2 gives an untextured quad.
    if (set < 0 || set > 2)
        return addQuad(rect, color, nullptr, 0);
    QRectF textureRects[3];
    textureRects[set] = textureRect;
    // Sets before the chosen one stay 0: an empty QRectF has all-zero corners.
    return addQuad(rect, color, textureRects, set + 1);
}
