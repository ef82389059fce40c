/*
 * Turns clicks into a straight segment, a polyline or a spline, previews it, and strokes it onto
 * the document with the current paint. Presses add grid-snapped points. Hover and move update
 * m_cursorPoint. Both end in computeBuildPath, which rebuilds m_buildPath from the stored points,
 * with the cursor as a trailing point. apply recomputes that path once more, strokes it when
 * drawing is allowed, and then empties the points and the path; Escape empties them without
 * painting.
 */
#include "mlinetool.h"

#include "mevent.h"
#include "mperspectivetool.h"
#include "mrandom.h"
#include "mrullertool.h"
#include "msplinepath.h"
#include "mstrokestyle.h"
#include "mtools.h"
#include "mtoolvalues.h"
#include "mtransform.h"
#include "mviewport.h"

#include <QKeyEvent>
#include <QPainter>
#include <QVector2D>

#include <algorithm>
#include <cmath>

namespace {
QPointF position(const MEvent *event)
{
    return QPointF(event->inputs[MEnum::biPositionX], event->inputs[MEnum::biPositionY]);
}

// A guide while it is shown.
template <class T>
T *shown(T *guide)
{
    // Null for a missing guide as well as a hidden one, so callers can test a single pointer in an
    // if-initializer.
    return guide && guide->visible() ? guide : nullptr;
}

// In [-4, 4] canvas pixels.
double wobble()
{
    // A unit value of 0.25 gives 0.25 * 8 - 4 = -2.
    return MRandom::unit() * 8.0 - 4.0;
}
} // namespace

MLineTool::MLineTool(ToolId toolId, QObject *parent)
    : MTool(toolId, parent)
{
    clearPoints();
    set_pointId(MToolValues::LinePoints);
    // A type change drops the points, since each line type reads them differently; closing and
    // hand-drawing only reshape the same points, so the path is just recomputed.
    connect(this, &MLineTool::lineTypeChanged, this, &MLineTool::resetBuildPath);
    connect(this, &MLineTool::closeFigureChanged, this, &MLineTool::computeBuildPath);
    connect(this, &MLineTool::handDrawChanged, this, &MLineTool::computeBuildPath);
}

void MLineTool::set_lineType(int value)
{
    // Returning early on an equal value keeps resetBuildPath from dropping the points when the
    // same type is set again.
    if (value == m_lineType)
        return;
    m_lineType = value;
    emit lineTypeChanged(value);
    emit toolChanged(this);
}

void MLineTool::set_closeFigure(bool value)
{
    if (value == m_closeFigure)
        return;
    m_closeFigure = value;
    emit closeFigureChanged(value);
    emit toolChanged(this);
}

void MLineTool::set_handDraw(bool value)
{
    if (value == m_handDraw)
        return;
    m_handDraw = value;
    emit handDrawChanged(value);
    emit toolChanged(this);
}

void MLineTool::set_angleStep(int value)
{
    if (value == m_angleStep)
        return;
    m_angleStep = value;
    emit angleStepChanged(value);
    emit toolChanged(this);
}

void MLineTool::activate(bool on)
{
    set_visible(on);
}

void MLineTool::init()
{
    m_lineType = SingleLineType;
    m_closeFigure = false;
    m_handDraw = false;
    m_buildPath = QPainterPath();
    m_angleStep = 5;
    clearPoints();
}

void MLineTool::resetBuildPath()
{
    m_buildPath = QPainterPath();
    clearPoints();
    emit toolChanged(this);
}

QPointF MLineTool::alignedEnd(const QPointF &a, const QPointF &b, bool useRuler) const
{
    // A shown perspective guide wins over the ruler; the ruler is consulted only when useRuler is
    // set, which computeBuildPath does for single lines alone.
    if (auto *perspective = shown(peer<MPerspectiveTool>(PerspectiveTool)))
        return perspective->alignToPerspective(QLineF(a, b)).p2();
    if (useRuler) {
        if (auto *ruler = shown(peer<MRullerTool>(RullerTool)))
            return ruler->alignToRuler(QLineF(a, b)).p2();
    }
    return b;
}

void MLineTool::computeBuildPath()
{
    const QVector<QPointF> p = points();
    const int n = p.size();
    m_buildPath = QPainterPath();
    if (n == 0)
        return;
    switch (m_lineType) {
    case SingleLineType:
        m_buildPath.moveTo(p.at(0));
        // The end is the second stored point once it is placed, otherwise the cursor, so the first
        // click already gives a rubber-band segment.
        m_buildPath.lineTo(alignedEnd(p.at(0), n == 2 ? p.at(1) : m_cursorPoint, true));
        break;
    case PolyLineType:
        // Each segment is aligned from the stored previous point.
        m_buildPath.moveTo(p.at(0));
        // Alignment never moves a stored point: the aligned end only draws this segment, and the
        // next segment starts again from the raw point.
        for (int i = 1; i < n; ++i)
            m_buildPath.lineTo(alignedEnd(p.at(i - 1), p.at(i), false));
        // The rubber-band segment to the cursor is part of what apply strokes, so a polyline ends
        // at the last hover position.
        m_buildPath.lineTo(alignedEnd(p.at(n - 1), m_cursorPoint, false));
        if (m_closeFigure)
            m_buildPath.closeSubpath();
        break;
    case CurvedLineType: {
        MSplinePath spline;
        spline.setClosed(m_closeFigure);
        spline.setPoints(QVector<QPointF>(p) << m_cursorPoint);
        m_buildPath = spline.path;
        break;
    }
    default:
        break;
    }
    if (m_handDraw && m_lineType != CurvedLineType)
        m_buildPath = handDrawn(m_buildPath);
    emit toolChanged(this);
}

QPainterPath MLineTool::handDrawn(const QPainterPath &path)
{
    QPainterPath result;
    const QList<QPolygonF> polygons = path.toSubpathPolygons(QTransform());
    for (const QPolygonF &polygon : polygons) {
        for (int i = 1; i < polygon.size(); ++i) {
            const QPointF A = polygon.at(i - 1);
            const QPointF B = polygon.at(i);
            result.moveTo(A);
            const double length = double(QVector2D(B - A).length());
            // Each segment gets at least four pieces, and one per 25 pixels beyond 100 pixels; a
            // 100-pixel segment gets m = 4, with pieces at u = 0, 0.25, 0.5, 0.75 and 1.
            const double m = std::max(4.0, length / 25.0);
            auto at = [&A, &B](double u) {
                // Smootherstep 6u^5 - 15u^4 + 10u^3 gives 0 at u = 0, 0.5 at u = 0.5 and 1 at u =
                // 1, with zero slope at both ends, so pieces bunch up near a segment's ends.
                const double ease = ((6.0 * u - 15.0) * u + 10.0) * u * u * u;
                return A + (B - A) * ease;
            };
            for (int k = 1; k <= m; ++k) {
                const QPointF from = at((k - 1) / m);
                const QPointF to = at(k / m);
                // Fresh random offsets come on each call, so the preview shifts with every
                // recompute, and apply strokes a new roughening rather than the one last shown.
                const double dy = wobble();
                const double dx = wobble();
                // The control point is the piece's start pushed by up to 4 pixels on each axis;
                // moveTo(to) makes the next piece its own subpath.
                result.quadTo(from + QPointF(dx, dy), to);
                result.moveTo(to);
            }
        }
    }
    return result;
}

QPointF MLineTool::constrainAngle(const QPointF &q)
{
    if (pointCount() == 0)
        return q;
    const QPointF origin = point(0);
    const QLineF line(origin, q);
    const int step = int(std::max(1.0, std::min(double(m_angleStep), 360.0)));
    // QLineF angles run counterclockwise in [0, 360); truncating and then subtracting the
    // remainder rounds down, so 47.8 degrees with step 5 gives 47 and then 45.
    int k = int(line.angle());
    k -= k % step;
    k %= 360;
    showText(tr("Angle: %1°").arg(k));
    return origin + QLineF::fromPolar(line.length(), k).p2();
}

void MLineTool::apply(Qt::KeyboardModifiers)
{
    apply();
}

void MLineTool::apply()
{
    MViewPort *view = this->view();
    if (!view)
        return;
    computeBuildPath();
    // A line of no length paints nothing; its points go all the same, or the
    // tool would wait for them to be applied and take no other click.
    if (!m_buildPath.isEmpty() && canDraw(true) && canUseBrushEngine())
        strokePath(m_buildPath, true, currentPaint());
    m_buildPath = QPainterPath();
    clearPoints();
    emit toolChanged(this);
}

bool MLineTool::mousePressEvent(MEvent *event)
{
    if (!view())
        return false;
    const bool single = m_lineType == SingleLineType;
    if (!single && pointCount() == 0)
        showText(tr("Press control and click or double-click to add the last point and draw figure"));
    if (single && pointCount() == 2)
        return true;
    if (single || !event->hasControlModifier()) {
        if (event->button != Qt::LeftButton)
            return false;
        m_cursorPoint = onGrid(position(event));
        addPoint(m_cursorPoint);
        if (!single || pointCount() != 2) {
            computeBuildPath();
            return true;
        }
        if (event->hasControlModifier())
            setPoint(1, constrainAngle(point(1)));
        apply();
        return true;
    }
    // Control-click ends a polyline or curve at the last hover position.
    apply();
    return true;
}

void MLineTool::mouseHoverEvent(MEvent *event)
{
    if (!view())
        return;
    m_cursorPoint = onGrid(position(event));
    if (event->hasControlModifier())
        m_cursorPoint = constrainAngle(m_cursorPoint);
    computeBuildPath();
    emit toolChanged(this);
}

void MLineTool::mouseMoveEvent(MEvent *event)
{
    mouseHoverEvent(event);
}

void MLineTool::mouseDoubleClickEvent(MEvent *)
{
    apply();
}

bool MLineTool::keyPressEvent(QKeyEvent *event)
{
    const int key = event->key();
    if (key == Qt::Key_Backspace || (key == Qt::Key_Delete && event->modifiers().testFlag(Qt::ControlModifier))) {
        removePoint();
        computeBuildPath();
        emit toolChanged(this);
        return true;
    }
    if (key == Qt::Key_Escape) {
        m_buildPath = QPainterPath();
        clearPoints();
        emit toolChanged(this);
        return true;
    }
    // The keypad's Enter confirms like Return.
    if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) {
        apply();
        return true;
    }
    return false;
}

void MLineTool::paint(QPainter *painter)
{
    MViewPort *view = this->view();
    if (!view || !visible() || m_buildPath.isEmpty())
        return;
    painter->resetTransform();
    painter->setClipRect(view->viewRect(), Qt::IntersectClip);
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setPen(lineStyle()->pen());
    painter->setBrush(Qt::NoBrush);
    painter->drawPath(view->transform()->mapPath(m_buildPath));
}
