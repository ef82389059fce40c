#pragma once

#include "mquadtransform.h"

#include <QOpenGLBuffer>

class QColor;
class QPointF;
class QRectF;

// A GPU vertex buffer of fixed capacity, refilled from the front for every
// draw. Adding writes through QOpenGLBuffer::write, so the caller binds the
// buffer (with its context current) first; a full buffer refuses vertices
// instead of overwriting them.
class MVertexBuffer
{
public:
    explicit MVertexBuffer(int capacity);

    bool create();
    QOpenGLBuffer &buffer() { return m_buffer; }
    bool bind() { return m_buffer.bind(); }
    void release() { m_buffer.release(); }

    int capacity() const { return m_capacity; }
    int count() const { return m_count; }
    void clear() { m_count = 0; }

    bool addVertex(const MQuadTransform &vertex);
    bool addTriangle(const MQuadTransform &a, const MQuadTransform &b, const MQuadTransform &c);
    // Writes as many of the vertices as still fit, in one upload; true when all did.
    bool addVertices(const MQuadTransform *vertices, int count);

    bool addQuad(const QRectF &rect, const QColor &color, const QRectF *textureRects, int n);
    bool addQuad(int set, const QRectF &rect, const QRectF &textureRect, const QColor &color);
    // A quad of any four corners, in the order addQuad takes a rectangle's
    // (bottom-left, top-left, bottom-right, top-right), each with its texture
    // coordinates in set 0.
    bool addQuad(const QPointF (&corners)[4], const QPointF (&texels)[4], const QColor &color);

private:
    static MQuadTransform corner(const QPointF &position, const QColor &color);
    // The triangles A-B-C and B-D-C of the corners A, B, C, D.
    bool addCorners(const MQuadTransform (&corners)[4]);

    QOpenGLBuffer m_buffer;
    int m_capacity;
    int m_count = 0;
};
