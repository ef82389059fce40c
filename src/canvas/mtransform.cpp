/*
 * Keeps the view's translation, rotation, centre, scale and flips, and rebuilds one QTransform
 * from them after each change that affects it, emitting update(); canvas-to-view mapping uses that
 * matrix, view-to-canvas its inverse.
 */
#include "mtransform.h"

#include <QtMath>

MTransform::MTransform(QObject *parent)
    : QObject(parent)
{
    reset();
}

void MTransform::updateMatrix()
{
    QTransform rotation;
    rotation.translate(m_centre.x(), m_centre.y());
    rotation.rotate(m_rotation);
    rotation.translate(-m_centre.x(), -m_centre.y());
    const QTransform scaling = QTransform::fromScale(m_scale * (m_flipHorizontal ? -1.0 : 1.0),
                                                     m_scale * (m_flipVertical ? -1.0 : 1.0));
    const QTransform translation = QTransform::fromTranslate(m_translation.x(), m_translation.y());
    // QTransform applies the left factor first: a point is rotated about m_centre, then scaled and
    // mirrored about the origin, then translated.
    m_matrix = rotation * scaling * translation;
    emit update();
}

void MTransform::reset()
{
    m_flipHorizontal = false;
    m_flipVertical = false;
    m_translation = QPointF();
    m_rotation = 0.0;
    m_scale = 1.0;
    m_centre = QPointF();
    m_pivot = QPointF();
    updateMatrix();
}

void MTransform::setTranslation(const QPointF &translation)
{
    m_translation = translation;
    updateMatrix();
}

void MTransform::translate(const QPointF &delta)
{
    m_translation += delta;
    updateMatrix();
}

void MTransform::setRotation(double degrees)
{
    // A NaN angle is ignored, so the matrix stays finite.
    if (qIsNaN(degrees))
        return;
    m_rotation = degrees;
    updateMatrix();
}

void MTransform::setCentre(const QPointF &centre)
{
    m_centre = centre;
}

void MTransform::setScale(double scale, const QPointF &viewPoint)
{
    // Compared before clamping: asking for 50 at scale 40 still runs, with ratio 1, and emits 40.
    if (scale == m_scale)
        return;
    const double clamped = qBound(minimumScale, scale, maximumScale);
    const double ratio = clamped / m_scale;
    // Keeps the canvas point under viewPoint in place: at scale 1 and translation (0,0), zooming
    // to 2 about (100,100) first moves it to (200,200), so the translation becomes (-100,-100).
    const QPointF moved = (viewPoint - m_translation) * ratio + m_translation;
    m_translation += viewPoint - moved;
    m_scale = clamped;
    m_pivot = viewPoint;
    updateMatrix();
    emit scaleChanged(clamped);
}

void MTransform::fit(const QRectF &content, double scale, const QPointF &viewCentre)
{
    // Clears rotation and flips; a scale that is not positive and finite leaves it at 1.
    reset();
    // The zoom's bounds are the painter's: a fit shows the whole content
    // however far it must shrink or grow it.
    if (scale > 0.0 && qIsFinite(scale))
        m_scale = scale;
    // Puts the content's centre on viewCentre: content (0,0,200,100) at scale 0.5 with viewCentre
    // (400,300) gives translation (350,275).
    m_translation = viewCentre - content.center() * m_scale;
    m_pivot = viewCentre;
    updateMatrix();
    // reset() left the scale at 1, so only a different scale needs the signal.
    if (m_scale != 1.0)
        emit scaleChanged(m_scale);
}

void MTransform::flipHorizontal()
{
    m_flipHorizontal = !m_flipHorizontal;
    updateMatrix();
}

void MTransform::flipVertical()
{
    m_flipVertical = !m_flipVertical;
    updateMatrix();
}

QPointF MTransform::map(const QPointF &p) const
{
    return m_matrix.map(p);
}

QRectF MTransform::mapRect(const QRectF &r) const
{
    return m_matrix.mapRect(r);
}

QPainterPath MTransform::mapPath(const QPainterPath &path) const
{
    return m_matrix.map(path);
}

QPointF MTransform::mapFromView(const QPointF &p) const
{
    return m_matrix.inverted().map(p);
}

QRectF MTransform::mapRectFromView(const QRectF &r) const
{
    return m_matrix.inverted().mapRect(r);
}

QMatrix4x4 MTransform::matrix4x4() const
{
    return QMatrix4x4(m_matrix);
}

void MTransform::assign(const MTransform &other)
{
    m_translation = other.m_translation;
    m_rotation = other.m_rotation;
    m_scale = other.m_scale;
    m_centre = other.m_centre;
    m_pivot = other.m_pivot;
    m_matrix = other.m_matrix;
    m_flipHorizontal = other.m_flipHorizontal;
    m_flipVertical = other.m_flipVertical;
}
