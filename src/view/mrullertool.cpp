/*
 * A ruler made of two points: a start and an end that can be dragged. Dragging the end snaps its
 * angle down to a multiple of the stored step and shows that angle with the length in the chosen
 * unit. It paints as a line through both points across the whole view, with ticks one unit apart
 * along the segment and square handles unless locked. The angle step and the unit are read from
 * settings in the constructor and written back in the destructor. alignToRuler turns any other
 * line onto the ruler's direction.
 */
#include "mrullertool.h"

#include "mevent.h"
#include "msettings.h"
#include "mstrokestyle.h"
#include "mtools.h"
#include "mtoolvalues.h"
#include "mtransform.h"
#include "mviewport.h"

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QVector2D>

#include <cmath>

namespace {
// The settings group and the keys under which the step and the unit persist between runs.
const QString group = QStringLiteral("RullerTool");
const QString angleStepKey = QStringLiteral("angleStep");
const QString unitKey = QStringLiteral("unit");
} // namespace

MRullerTool::MRullerTool(ToolId toolId, QObject *parent)
    : MTool(toolId, parent)
{
    set_pointId(MToolValues::RullerPoints);
    MSettings *settings = MSettings::instance();
    settings->beginGroup(group);
    // The snapping divides by the step: a stored step below 1 becomes 1.
    m_angleStep = std::max(1, settings->value(angleStepKey, 5).toInt());
    m_unit = settings->value(unitKey, int(Inch)).toInt();
    settings->endGroup();
    // Canvas pixels per unit, derived from the primary screen's physical resolution.
    m_unitLength = unitLengthFor(m_unit, screenDpi());
    // Starts as a horizontal ruler 400 pixels long from the origin.
    clearPoints();
    addPoint(QPointF(0, 0));
    addPoint(QPointF(400, 0));
}

MRullerTool::~MRullerTool()
{
    MSettings *settings = MSettings::instance();
    settings->beginGroup(group);
    settings->setValue(angleStepKey, m_angleStep);
    settings->setValue(unitKey, m_unit);
    settings->endGroup();
}

double MRullerTool::screenDpi()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    // Returns 0 without a screen; unitLengthFor then falls back.
    return screen ? screen->physicalDotsPerInch() : 0.0;
}

// Returns pixels per unit: the dpi for inches, dpi/2.54 for centimetres (96 dpi gives about 37.8),
// and 1 for any other unit.
double MRullerTool::unitLengthFor(int unit, double dotsPerInch)
{
    // Without a resolution the ticks would never advance.
    const double dpi = dotsPerInch > 0.0 && std::isfinite(dotsPerInch) ? dotsPerInch : fallbackDpi;
    switch (unit) {
    case Inch:
        return dpi;
    case Centimeter:
        return dpi / 2.54;
    default:
        return 1.0;
    }
}

void MRullerTool::set_angleStep(int value)
{
    // Same floor of 1 as the constructor. The signal fires only on a real change.
    value = std::max(1, value);
    if (value == m_angleStep)
        return;
    m_angleStep = value;
    emit angleStepChanged(value);
}

void MRullerTool::set_unit(int value)
{
    // The value is not checked against the known units: any other number is measured in pixels.
    if (value == m_unit)
        return;
    m_unit = value;
    m_unitLength = unitLengthFor(value, screenDpi());
    emit unitChanged(value);
}

QLineF MRullerTool::alignToRuler(const QLineF &l) const
{
    const QVector2D u(point(1) - point(0));
    const QVector2D v(l.p2() - l.p1());
    // A ruler folded onto its origin has no direction to offer.
    if (u.isNull())
        return l;
    // Keeps l's start and length but takes the ruler's direction. The sign of the dot product
    // picks whichever way along the ruler is nearer l. For a ruler from (0,0) to (10,0) and l from
    // (5,5) to (2,9), v is (-3,4) with length 5 and the dot product is -30, so the result ends at
    // (0,5).
    const QVector2D direction = u.normalized() * v.length();
    const QPointF end = QVector2D::dotProduct(u, v) > 0.0f ? l.p1() + direction.toPointF()
                                                           : l.p1() - direction.toPointF();
    return QLineF(l.p1(), end);
}

void MRullerTool::dragEnd(const QPointF &p)
{
    const QPointF end = point(1);
    // A pointer already on the end changes nothing and shows no text.
    if (qAbs(end.x() - p.x()) <= 1e-12 && qAbs(end.y() - p.y()) <= 1e-12)
        return;
    const QPointF a = point(0);
    // Anticlockwise angle from 0 to 360 of the pointer around the start, measured from horizontal.
    const double theta = QLineF(a, a + QPointF(200, 0)).angleTo(QLineF(a, p));
    // Integer division snaps down: with a step of 5, 47.9 becomes 47 and then 45.
    const int k = int(theta) / m_angleStep * m_angleStep;
    const double length = QLineF(a, p).length();
    setPoint(1, a + QLineF::fromPolar(length, k).p2());
    QString format;
    switch (m_unit) {
    case Inch:
        format = tr("%1° - %2 (inch)");
        break;
    case Centimeter:
        format = tr("%1° - %2 (cm)");
        break;
    default:
        format = tr("%1° - %2 (px)");
        break;
    }
    // The snapped length in units. For example, 192 pixels at 96 dpi shows 2.00 inches.
    const double shown = QLineF(a, point(1)).length() / m_unitLength;
    showText(format.arg(k).arg(QString::asprintf("%-5.2f", shown)));
    emit toolChanged(this);
}

void MRullerTool::paint(QPainter *painter)
{
    MViewPort *view = this->view();
    if (!visible() || !view)
        return;
    const MTransform *transform = view->transform();
    const QPointF p0 = point(0);
    const QPointF p1 = point(1);
    painter->resetTransform();
    painter->setRenderHint(QPainter::Antialiasing, true);
    QPen pen = lineStyle()->pen();
    pen.setStyle(Qt::SolidLine);
    pen.setCosmetic(true);
    // Horizontal and vertical rulers show in green.
    pen.setColor(int(QLineF(p0, p1).angle()) % 90 == 0 ? Qt::darkGreen : Qt::red);
    painter->setPen(pen);
    // Drawn in view coordinates across the whole view rect, beyond both points.
    drawInfiniteLine(painter, transform->map(p0), transform->map(p1), QRectF(view->viewRect()));

    // Ticks are drawn in canvas coordinates. Dividing by the scale keeps each tick 5 view pixels
    // either side of the line at any zoom.
    painter->setTransform(transform->matrix());
    const QLineF ruler(p0, p1);
    const double length = ruler.length();
    // A zero-length ruler has no direction, so only the tick at its start is drawn.
    const QPointF d = length > 0.0 ? (p1 - p0) / length : QPointF();
    const QPointF n = QPointF(d.y(), -d.x()) * (5.0 / transform->scale());
    // In pixels, ticks fall every 20 canvas pixels.
    const double step = m_unit == Inch || m_unit == Centimeter ? m_unitLength : 20.0;
    QVector<QLineF> ticks;
    for (double f = 0.0; f <= length; f += step)
        ticks << QLineF(p0 + d * f - n, p0 + d * f + n);
    painter->drawLines(ticks);

    // A locked ruler shows no handles.
    if (locked())
        return;
    painter->resetTransform();
    painter->setPen(defaultPen());
    const QSizeF handle(6, 6);
    // The start and end handles differ in colour.
    painter->setBrush(handleColor);
    painter->drawRect(centeredRect(transform->map(p0), handle));
    painter->setBrush(selectedHandleColor);
    painter->drawRect(centeredRect(transform->map(p1), handle));
}

bool MRullerTool::mousePressEvent(MEvent *event)
{
    if (!grabHandleAt(event))
        return false;
    // A ruler folded onto its start would only ever move whole: its end is
    // taken first, so that it can be drawn out again.
    if (selectedPoint() == 0 && pointRect(view()->transform()->map(point(1))).contains(event->viewPosition))
        setSelectedPoint(1);
    return true;
}

void MRullerTool::mouseMoveEvent(MEvent *event)
{
    MViewPort *view = this->view();
    if (!view || locked())
        return;
    // The position is snapped to the grid before either move, so angle snapping starts from the
    // grid point.
    const QPointF p = view->snapToGrid(QPointF(event->inputs[MEnum::biPositionX], event->inputs[MEnum::biPositionY]));
    if (selectedPoint() == 0)
        moveTo(p);
    else if (selectedPoint() == 1)
        dragEnd(p);
}

bool MRullerTool::keyPressEvent(QKeyEvent *)
{
    // Keys are never taken by the ruler.
    return false;
}

bool MRullerTool::updateCursor(const QPointF &viewPosition, double)
{
    // Only the handles set the cursor; the scale is not used.
    return updateHandleCursor(viewPosition);
}
