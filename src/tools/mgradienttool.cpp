/*
 * Implements the gradient tool, which owns a list of MGradientItem stops. Stops 0 and 1 are the
 * gradient's start and end, and every further stop lies on the segment between them with a ratio
 * from 0 to 1. addPoint, setPoint and removePoint keep points and ratios in step through
 * updateStops and updateStopPoints. paint draws the live gradient in view coordinates over the
 * page, clipped to the selection, with the segment and handles on top. apply renders the same
 * gradient into an image over the target rectangle, pastes it into the current layer and switches
 * to the brush tool.
 */
#include "mgradienttool.h"

#include "mlayeredits.h"
#include "mpaper.h"
#include "mselection.h"
#include "mcolorlist.h"
#include "mevent.h"
#include "mgeometry.h"
#include "mgradientitem.h"
#include "mshapetool.h"
#include "mstrokestyle.h"
#include "mtools.h"
#include "mtoolvalues.h"
#include "mtransform.h"
#include "mutility.h"
#include "mviewport.h"

#include <QLineF>
#include <QPainterPath>
#include <QPainter>
#include <QtMath>

MGradientTool::MGradientTool(ToolId toolId, QObject *parent)
    : MTool(toolId, parent)
{
    set_pointId(MToolValues::GradientPoints);
    // A colour picked under any tool recolours the selected stop.
    if (MColorList *list = colors())
        connect(list, &MColorList::colorChanged, this, &MGradientTool::setColor);
    connect(this, &MGradientTool::typeChanged, this, &MTool::refresh);
    connect(this, &MGradientTool::spreadChanged, this, &MTool::refresh);
}

MGradientTool::~MGradientTool()
{
    // The tool owns its stops and deletes them here.
    qDeleteAll(m_stops);
}

void MGradientTool::set_type(int value)
{
    if (value == m_type)
        return;
    m_type = value;
    emit typeChanged(value);
}

void MGradientTool::set_spread(int value)
{
    if (value == m_spread)
        return;
    m_spread = value;
    emit spreadChanged(value);
}

QGradient MGradientTool::makeGradient(const QVector<QPointF> &points, const QVector<QColor> &colors) const
{
    QGradient gradient;
    // Mismatched or short lists give a default gradient of the chosen type with no spread and no
    // colours set.
    const bool usable = points.size() == colors.size() && points.size() >= 2;
    const QPointF p0 = usable ? points.at(0) : QPointF();
    const QPointF p1 = usable ? points.at(1) : QPointF();
    const double d = QLineF(p0, p1).length();
    switch (m_type) {
    case Radial:
        // Radial: centred on the start, with the start-to-end distance as radius and the focal
        // point at the centre. Conical: centred on the start, at the segment's angle in degrees.
        gradient = usable ? QRadialGradient(p0, d, p0) : QRadialGradient();
        break;
    case Conical:
        gradient = usable ? QConicalGradient(p0, QLineF(p0, p1).angle()) : QConicalGradient();
        break;
    default:
        gradient = usable ? QLinearGradient(p0, p1) : QLinearGradient();
        break;
    }
    if (!usable)
        return gradient;
    switch (m_spread) {
    case RepeatSpread: gradient.setSpread(QGradient::RepeatSpread); break;
    case ReflectSpread: gradient.setSpread(QGradient::ReflectSpread); break;
    default: gradient.setSpread(QGradient::PadSpread); break;
    }
    gradient.setColorAt(0.0, colors.at(0));
    gradient.setColorAt(1.0, colors.at(1));
    // When start and end sit on one spot no ratio can be computed, so only the two end colours are
    // set.
    if (d == 0.0)
        return gradient;
    // A stop on an already used position replaces its colour.
    for (int i = 2; i < points.size(); ++i) {
        // The ratio is the distance from the start over the segment length. With start (0,0) and
        // end (100,0), a stop at (25,0) gives 0.25; a stop past the end, with a ratio over 1, is
        // skipped.
        const double t = QLineF(p0, points.at(i)).length() / d;
        if (t >= 0.0 && t <= 1.0)
            gradient.setColorAt(t, colors.at(i));
    }
    return gradient;
}

QGradient MGradientTool::relativeGradient(const QPointF &origin) const
{
    QVector<QPointF> points;
    QVector<QColor> colors;
    for (const MGradientItem *stop : m_stops) {
        // Each point is shifted so that origin becomes (0,0), matching an image whose top-left
        // corner is that origin.
        points << stop->point() - origin;
        colors << stop->color();
    }
    return makeGradient(points, colors);
}

QRectF MGradientTool::targetRect(const MSelection *selection, const MPaper *paper)
{
    // The selection is dereferenced, so it must not be null. An empty selection path means the
    // whole painted area.
    const QPainterPath path = selection->path();
    return path.isEmpty() ? paper->paintedRect() : path.boundingRect();
}

QGradient MGradientTool::gradient() const
{
    MPaper *documentPaper = paper();
    // Without paper the stops are used unshifted.
    return relativeGradient(documentPaper ? targetRect(selection(), documentPaper).topLeft() : QPointF());
}

QImage MGradientTool::renderImage() const
{
    MSelection *documentSelection = selection();
    if (!documentSelection)
        return QImage();
    const QRectF rect = targetRect(documentSelection, paper());
    // toAlignedRect rounds outward to whole pixels. An empty rectangle gives a null image, which
    // is returned as it is.
    QImage image(rect.toAlignedRect().size(), QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return image;
    image.fill(Qt::transparent);
    QPainter painter(&image);
    const QPainterPath outline = documentSelection->path();
    if (!outline.isEmpty())
        painter.setClipPath(outline.translated(-outline.boundingRect().topLeft()), Qt::ReplaceClip);
    painter.setRenderHint(QPainter::Antialiasing, true);
    // The gradient is shifted by the same unrounded corner that was used for the clip.
    painter.fillRect(image.rect(), QBrush(relativeGradient(rect.topLeft())));
    return image;
}

bool MGradientTool::projectOnSegment(const QPointF &p, QPointF &q) const
{
    if (m_stops.size() < 2)
        return false;
    const QPointF p0 = m_stops.at(0)->point();
    const QPointF p1 = m_stops.at(1)->point();
    if (!MGeometry::projectOnLine(QLineF(p0, p1), p, q))
        return false;
    const QPointF d = p1 - p0;
    const QPointF v = q - p0;
    const double dot = QPointF::dotProduct(d, v);
    // dot is the projected length times the segment length. With start (0,0), end (10,0) and p
    // (5,3), q is (5,0) and dot is 50, under 100, so the result is true. With p (10,2), dot is
    // 100, at the end, so the result is false.
    return dot >= 0.0 && dot < QPointF::dotProduct(d, d);
}

void MGradientTool::addPoint(const QPointF &point)
{
    auto *stop = new MGradientItem;
    // The first point becomes a red start with ratio 0 and the second a blue end with ratio 1.
    // Later points are moved onto the segment and take the current colour.
    if (m_stops.isEmpty()) {
        stop->set_stop(0.0);
        stop->set_color(Qt::red);
        stop->set_point(point);
    } else if (m_stops.size() == 1) {
        stop->set_stop(1.0);
        stop->set_color(Qt::blue);
        stop->set_point(point);
    } else {
        QPointF q;
        if (!projectOnSegment(point, q)) {
            // A point off the segment is dropped, but listeners still receive toolChanged.
            delete stop;
            emit toolChanged(this);
            return;
        }
        stop->set_point(q);
        stop->set_color(currentColor());
    }
    m_stops.append(stop);
    // The new stop becomes the selected one, so a following drag or colour pick acts on it.
    m_selectedPoint = m_stops.size() - 1;
    // With only a start and an end there is no inner ratio to compute; the third and later stops
    // get theirs from updateStops.
    if (m_stops.size() > 2)
        updateStops();
    emit toolChanged(this);
}

void MGradientTool::setPoint(int index, const QPointF &point)
{
    if (index < 0 || index >= m_stops.size())
        return;
    // Moving the start or the end carries the inner stops along. An inner stop only slides along
    // the segment and takes a new ratio.
    if (index < 2) {
        m_stops.at(index)->set_point(point);
        updateStopPoints();
        return;
    }
    QPointF q;
    // An inner stop dragged off the segment stays where it was.
    if (!projectOnSegment(point, q))
        return;
    m_stops.at(index)->set_point(q);
    updateStops();
}

void MGradientTool::updateStopPoints()
{
    if (m_stops.size() < 2)
        return;
    const QPointF p0 = m_stops.at(0)->point();
    const QPointF p1 = m_stops.at(1)->point();
    const double length = QLineF(p0, p1).length();
    // A zero-length segment has no direction, so the inner stops keep their points.
    if (length == 0.0)
        return;
    // Inner stops keep their ratio when the gradient is stretched or turned.
    const QPointF unit = (p1 - p0) / length;
    for (int i = 2; i < m_stops.size(); ++i)
        m_stops.at(i)->set_point(p0 + unit * (m_stops.at(i)->stop() * length));
    emit toolChanged(this);
}

void MGradientTool::updateStops()
{
    if (m_stops.size() < 2)
        return;
    // The two ratios are reset every time, because after a removal a different stop may sit at
    // index 1.
    m_stops.at(0)->set_stop(0.0);
    m_stops.at(1)->set_stop(1.0);
    const QPointF p0 = m_stops.at(0)->point();
    const double length = QLineF(p0, m_stops.at(1)->point()).length();
    if (length == 0.0)
        return;
    for (int i = 2; i < m_stops.size(); ++i)
        m_stops.at(i)->set_stop(QLineF(p0, m_stops.at(i)->point()).length() / length);
    emit toolChanged(this);
}

void MGradientTool::removePoint(int index)
{
    // The start never goes, and the gradient needs its start and its end.
    if (index < 1 || index >= m_stops.size() || m_stops.size() <= 2)
        return;
    // Removing index 1 while more stops remain makes the next stop the end, and updateStops gives
    // it ratio 1.
    delete m_stops.takeAt(index);
    updateStops();
    emit toolChanged(this);
}

void MGradientTool::removePoint()
{
    removePoint(m_selectedPoint);
}

void MGradientTool::resetPoints()
{
    qDeleteAll(m_stops);
    m_stops.clear();
    if (MPaper *documentPaper = paper()) {
        const QRectF r = documentPaper->paintedRect();
        // The two stops go on the horizontal middle line, a quarter of the width in from each
        // side. A painted rectangle at (0,0) sized 400 by 200 gives (100,100) and (300,100).
        const double y = (r.top() + r.bottom()) * 0.5;
        const double dx = r.width() * 0.25;
        addPoint(QPointF(r.left() + dx, y));
        addPoint(QPointF(r.right() - dx, y));
    } else {
        addPoint(QPointF(0, 0));
        addPoint(QPointF(300, 300));
    }
}

void MGradientTool::setColor(const QColor &color, Qt::KeyboardModifiers)
{
    // With no stop selected, the colour is ignored; the modifiers play no part either way.
    if (m_selectedPoint < 0 || m_selectedPoint >= m_stops.size())
        return;
    m_stops.at(m_selectedPoint)->set_color(color);
    emit toolChanged(this);
}

void MGradientTool::resetColor()
{
    setColor(Qt::transparent, Qt::NoModifier);
}

int MGradientTool::pointIndex(const QPointF &viewPosition)
{
    MViewPort *view = this->view();
    if (locked() || !visible() || !view)
        return -1;
    // Stops are tested in order, so the first hit wins where handles overlap.
    for (int i = 0; i < m_stops.size(); ++i) {
        if (pointRect(view->transform()->map(m_stops.at(i)->point())).contains(viewPosition))
            return i;
    }
    return -1;
}

bool MGradientTool::updateCursor(const QPointF &viewPosition, double)
{
    if (pointIndex(viewPosition) == -1) {
        setCursor(Qt::ArrowCursor);
        return false;
    }
    setCursor(Qt::SizeAllCursor);
    return true;
}

void MGradientTool::activate(bool on)
{
    set_visible(on);
    if (on)
        showText(tr("Press enter key or apply button to include the gradient in the current layer."));
    emit toolChanged(this);
}

bool MGradientTool::mousePressEvent(MEvent *event)
{
    if (locked() || !visible() || !view())
        return false;
    // Every press reselects, so a press away from all handles leaves no stop selected, and a drag
    // then moves nothing.
    m_selectedPoint = pointIndex(event->viewPosition);
    // Without Ctrl the press is not consumed.
    if (!event->hasControlModifier())
        return false;
    addPoint(MShapeTool::eventPosition(event));
    emit toolChanged(this);
    return true;
}

void MGradientTool::mouseMoveEvent(MEvent *event)
{
    if (!view())
        return;
    // The dragged point is snapped to the grid. setPoint ignores an index of -1.
    setPoint(m_selectedPoint, onGrid(MShapeTool::eventPosition(event)));
    emit toolChanged(this);
}

bool MGradientTool::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return) {
        // The key's modifiers are passed on, so Ctrl with Return sets pasteImage's Ctrl flag.
        apply(event->modifiers());
        return true;
    }
    if (event->key() == Qt::Key_Delete && event->modifiers().testFlag(Qt::ControlModifier)) {
        removePoint();
        return true;
    }
    return false;
}

void MGradientTool::drawPoints(QPainter *painter, bool mapped)
{
    for (int i = 0; i < m_stops.size(); ++i) {
        const QBrush brush(i == m_selectedPoint ? selectedHandleColor : handleColor);
        drawPoint(painter, m_stops.at(i)->point(), defaultPen(), brush, mapped);
    }
}

void MGradientTool::paint(QPainter *painter)
{
    MViewPort *view = this->view();
    if (!visible() || !view)
        return;
    // The stops are made lazily on the first paint, which also guarantees that points.at(1) below
    // exists.
    if (m_stops.size() < 2)
        resetPoints();
    const MTransform *transform = view->transform();
    painter->save();
    // Drawing happens in view coordinates: the points are mapped through the view transform rather
    // than drawn under it.
    painter->resetTransform();
    const QPainterPath outline = selection()->path();
    if (!outline.isEmpty())
        painter->setClipPath(transform->mapPath(outline), Qt::IntersectClip);
    else
        painter->setClipRect(view->viewRect(), Qt::IntersectClip);
    painter->setRenderHint(QPainter::Antialiasing, true);
    QVector<QPointF> points;
    QVector<QColor> colors;
    for (const MGradientItem *stop : qAsConst(m_stops)) {
        points << transform->map(stop->point());
        colors << stop->color();
    }
    const QRectF painted = paper()->paintedRect();
    // The page itself, not its box: a rotated view shows nothing of the
    // gradient outside the page, where the rasterization lands nothing.
    QPainterPath page;
    page.addRect(painted);
    painter->setPen(Qt::NoPen);
    painter->fillPath(transform->mapPath(page), QBrush(makeGradient(points, colors)));
    // Back to the frame's own clip: the handles show outside the selection.
    painter->restore();
    painter->save();
    painter->resetTransform();
    painter->setRenderHint(QPainter::Antialiasing, true);
    QPen pen = lineStyle()->pen();
    pen.setCosmetic(true);
    pen.setWidthF(1.0);
    painter->setPen(pen);
    painter->setBrush(Qt::NoBrush);
    // The segment is clipped to the view, so a far-off end point still gives a drawable line;
    // nothing is drawn when the segment lies wholly outside.
    const QLineF segment = MGeometry::clipLine(points.at(0).x(), points.at(0).y(), points.at(1).x(), points.at(1).y(),
                                               QRectF(view->viewRect()));
    if (!segment.isNull())
        painter->drawLine(segment);
    // The page outline is drawn under the view transform with a cosmetic pen, so it stays one
    // pixel wide at any zoom.
    painter->setTransform(transform->matrix());
    painter->drawRect(painted);
    painter->resetTransform();
    // The transform is reset again before drawPoints, which is told that the points still need
    // mapping.
    drawPoints(painter, true);
    painter->restore();
}

void MGradientTool::apply(Qt::KeyboardModifiers modifiers)
{
    // Refused, the tool still hands over: its stops stay for its next use.
    const bool refused = view() && !canDraw(true);
    MUtility::setBusyCursor();
    MLayerEdits *documentEdits = edits();
    // Without a view the draw check is skipped. Without layer edits nothing is pasted, but the
    // tool still switches.
    if (documentEdits && !refused) {
        // Before the first overlay there are no stops yet: rasterize what it would show.
        if (m_stops.size() < 2)
            resetPoints();
        // The image is pasted centred on the target rectangle, which puts it back over the area it
        // was rendered for.
        documentEdits->pasteImage(targetRect(selection(), paper()).center(), renderImage(), modifiers.testFlag(Qt::ControlModifier),
                                  tr("Rasterize gradient"), -1, QRectF(), 0);
    }
    if (MTools *registry = tools())
        registry->activate(MTool::BrushTool, true);
    MUtility::restoreCursor();
    emit toolChanged(this);
}

void MGradientTool::apply()
{
    apply(Qt::NoModifier);
}
