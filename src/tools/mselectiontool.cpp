/*
 * Builds selection outlines from pointer input in several shapes, applies them to the document's
 * selection combined by a mode, keeps a bounded history of applied outlines, and animates marching
 * ants along them. Each pointer event records its kind in m_lastEvent and hands the canvas
 * position to handleShape. The matching shape handler then adds or moves points and calls rebuild,
 * which turns the points into m_buildPath. apply closes that outline and drops it if it encloses
 * no area; otherwise it combines the outline with the selection and passes it to changeSelection,
 * which starts the ants and remembers it. m_animFrame ticks stepAnts, which repaints only the grid
 * cells the outlines cross.
 */
#include "mselectiontool.h"

#include "manimframe.h"
#include "mbrushstyle.h"
#include "mcanvas.h"
#include "mcolorlist.h"
#include "mevent.h"
#include "mgeometry.h"
#include "mlayeredits.h"
#include "mpaper.h"
#include "mselection.h"
#include "msplinepath.h"
#include "mstrokestyle.h"
#include "mtools.h"
#include "mtoolvalues.h"
#include "mtransform.h"
#include "mviewport.h"

#include <QKeyEvent>
#include <QLineF>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {
QPainterPath closedSpline(const QVector<QPointF> &points)
{
    MSplinePath spline;
    spline.closed = true;
    spline.setPoints(points);
    return spline.path;
}

// Whether the outline holds at least half a pixel: clicks on one spot, or
// on a line, enclose nothing.
bool enclosesArea(const QPainterPath &outline)
{
    double area = 0.0;
    // simplified merges intersecting subpaths and removes crossing edges, so overlapping loops are
    // not counted twice.
    const QList<QPolygonF> polygons = outline.simplified().toFillPolygons();
    for (const QPolygonF &polygon : polygons) {
        double twice = 0.0;
        for (int i = 0; i < polygon.size(); ++i) {
            const QPointF &a = polygon.at(i);
            const QPointF &b = polygon.at((i + 1) % polygon.size());
            // This is the shoelace term: the unit square (0,0), (1,0), (1,1), (0,1) sums to 0 + 1
            // + 1 + 0 = 2, an area of 1.
            twice += a.x() * b.y() - b.x() * a.y();
        }
        // The absolute value makes clockwise and counterclockwise polygons count alike.
        area += std::abs(twice) / 2.0;
    }
    return area >= 0.5;
}

// The squares of a grid, within the bounds, that a line along the path
// passes within a few pixels of: what a dashed pen of a pixel covers.
QRegion cellsAlong(const QPainterPath &path, const QRect &bounds, int cell)
{
    constexpr double reach = 3.0;
    QRegion area;
    // Growing the bounds by the reach lets pieces just outside them still mark the cells their pen
    // touches.
    const QRectF within = QRectF(bounds).adjusted(-reach, -reach, reach, reach);
    const QList<QPolygonF> polygons = path.toSubpathPolygons();
    for (const QPolygonF &polygon : polygons) {
        for (int i = 0; i + 1 < polygon.size(); ++i) {
            const QPointF a = polygon.at(i);
            const QPointF b = polygon.at(i + 1);
            // Each segment is cut into pieces no longer than a cell; a 40-pixel segment with
            // 16-pixel cells gives ceil(2.5) = 3 pieces.
            const int pieces = qMax(1, int(std::ceil(QLineF(a, b).length() / cell)));
            for (int k = 0; k < pieces; ++k) {
                const QRectF piece = QRectF(a + (b - a) * (double(k) / pieces), a + (b - a) * (double(k + 1) / pieces))
                                         .normalized()
                                         .adjusted(-reach, -reach, reach, reach);
                if (!piece.intersects(within))
                    continue;
                // floor, rather than truncation, keeps negative coordinates in the cell to their
                // left or above.
                const QPoint first(int(std::floor(piece.left() / cell)), int(std::floor(piece.top() / cell)));
                const QPoint last(int(std::floor(piece.right() / cell)), int(std::floor(piece.bottom() / cell)));
                // QRect's bottom-right corner is inclusive, hence the minus one: cells (0,0) to
                // (1,0) at size 16 give QRect((0,0),(31,15)), which is 32 by 16 pixels.
                area += QRect(first * cell, (last + QPoint(1, 1)) * cell - QPoint(1, 1));
            }
        }
    }
    return area & bounds;
}

// The same in a few rectangles, which the view draws one by one: the finest
// grid that gives no more than that.
QRegion cellsAlong(const QVector<QPainterPath> &paths, const QRect &bounds)
{
    QRegion area;
    // Cells double from 16 up to 1024; if even 1024 gives too many rectangles, that last region is
    // returned anyway.
    for (int cell = 16; cell <= 1024; cell *= 2) {
        area = QRegion();
        for (const QPainterPath &path : paths)
            area += cellsAlong(path, bounds, cell);
        if (area.rectCount() <= MViewPort::mostOverlayParts)
            break;
    }
    return area;
}
} // namespace

MSelectionTool::MSelectionTool(ToolId toolId, QObject *parent)
    : MTool(toolId, parent)
    , m_brushStyle(new MBrushStyle(this))
    , m_strokeStyle(new MStrokeStyle(this))
    , m_animFrame(new MAnimFrame(this))
{
    set_pointId(MToolValues::SelectionPoints);
    m_strokeStyle->set_strokeSize(3.0);
    m_strokeStyle->set_strokeColor(Qt::darkGray);
    m_strokeStyle->set_strokeStyle(MStrokeStyle::SolidLine);
    m_strokeStyle->set_dashLength(0.0);
    // Each tick of the frame lands in stepAnts, which repaints the cells under the dashes.
    connect(m_animFrame, &MAnimFrame::refresh, this, &MSelectionTool::stepAnts);
    if (MColorList *list = colors())
        connect(list, &MColorList::colorChanged, this,
                qOverload<const QColor &, Qt::KeyboardModifiers>(&MSelectionTool::setColor));
    // The base was given its registry's context before this tool was whole.
    contextChanged();
}

// ---------------------------------------------------------------- slots

void MSelectionTool::activate(bool on)
{
    set_visible(on);
    // The ants run only while the tool is active and a non-empty selection exists.
    m_animFrame->set_isStarted(on && selection() && !selection()->path().isEmpty());
    emit toolChanged(this);
}

void MSelectionTool::contextChanged()
{
    // However the selection goes (a menu, an undo, another tool), the ants
    // stop with it.
    disconnect(m_selectionFollowed);
    if (MCanvas *canvas = document())
        m_selectionFollowed = connect(canvas, &MCanvas::selectionChanged, this, [this] {
            // The link only stops the ants; starting them is left to activate and followSelection.
            if (!selection()->path().isEmpty())
                return;
            m_animFrame->set_isStarted(false);
        });
    if (!selection() || selection()->path().isEmpty())
        m_animFrame->set_isStarted(false);
}

void MSelectionTool::resetBuild()
{
    if (!view())
        return;
    clearBuild();
    emit toolChanged(this);
}

void MSelectionTool::clearBuild()
{
    m_buildPath = QPainterPath();
    m_buildStep = 0;
    m_selectedPoint = -1;
    clearPoints();
}

void MSelectionTool::apply(Qt::KeyboardModifiers)
{
    apply();
}

void MSelectionTool::apply()
{
    MCanvas *canvas = document();
    if (!canvas)
        return;
    // Polygon and curve outlines stay open while built, with the cursor as their last vertex;
    // rebuild closes the other shapes itself.
    if (m_selectionShape == PolygonSelection || m_selectionShape == CurveSelection)
        m_buildPath.closeSubpath();
    // An outline of no area selects nothing; its points go all the same, or
    // the next outline would be built on them.
    if (!enclosesArea(m_buildPath)) {
        // Clearing and signalling only when something was built avoids a needless repaint on a
        // confirm with nothing built.
        if (pointCount() > 0 || !m_buildPath.isEmpty()) {
            clearBuild();
            emit toolChanged(this);
        }
        return;
    }
    const MSelection *documentSelection = selection();
    // The magic wand's pixels join in by their edge.
    const QPainterPath result = documentSelection->hasSelection() && m_selectionMode != ReplaceSelectionMode
                                    ? combined(canvas->selectionOutline(), m_buildPath, m_selectionMode)
                                    : m_buildPath;
    changeSelection(result, true);
    clearBuild();
    emit toolChanged(this);
}

QPainterPath MSelectionTool::combined(const QPainterPath &selection, const QPainterPath &path, int mode)
{
    // With nothing selected, the new path is returned in every mode, so subtracting or
    // intersecting with no selection still selects the path.
    if (selection.isEmpty())
        return path;
    switch (mode) {
    case AddSelectionMode:
        return selection.united(path);
    case SubtractSelectionMode:
        return selection.subtracted(path);
    case IntersectionSelectionMode:
        return selection.intersected(path);
    // Replace mode and any unknown mode land here.
    default:
        return path;
    }
}

void MSelectionTool::setColor(const QColor &color, Qt::KeyboardModifiers modifiers)
{
    // Control is tested first, so Control with Shift sets the stroke colour.
    if (modifiers.testFlag(Qt::ControlModifier))
        m_strokeStyle->set_strokeColor(color);
    else if (modifiers.testFlag(Qt::ShiftModifier))
        m_brushStyle->set_gradientColor(color);
    else
        m_brushStyle->set_brushColor(color);
}

void MSelectionTool::selectAll()
{
    if (MPaper *documentPaper = paper())
        select(documentPaper->paintedRect());
}

void MSelectionTool::setSelection(const QPainterPath &path)
{
    const MCanvas *canvas = document();
    if (!canvas)
        return;
    // Unlike changeSelection, this does not add the path to the history.
    clearBuild();
    setDocumentSelection(path);
    followSelection();
    emit toolChanged(this);
}

void MSelectionTool::select(const QRectF &rect)
{
    const MCanvas *canvas = document();
    if (!canvas)
        return;
    QPainterPath path;
    path.addRect(rect);
    changeSelection(path, true);
    emit toolChanged(this);
}

void MSelectionTool::invertSelection()
{
    if (MPaper *documentPaper = paper())
        invertSelection(documentPaper->paintedRect());
}

void MSelectionTool::invertSelection(const QRectF &rect)
{
    MCanvas *canvas = document();
    if (!canvas)
        return;
    const MSelection *documentSelection = selection();
    // With nothing selected, inverting selects the whole rectangle.
    if (!documentSelection->hasSelection()) {
        select(rect);
        return;
    }
    // The magic wand's pixels have no outline to subtract: they are turned over.
    if (documentSelection->isPixelSelection()) {
        clearBuild();
        canvas->invertClipPath();
        emit toolChanged(this);
        return;
    }
    QPainterPath whole;
    whole.addRect(rect);
    changeSelection(whole.subtracted(documentSelection->path()), true);
    emit toolChanged(this);
}

void MSelectionTool::nextSelection()
{
    stepHistory(1);
}

void MSelectionTool::previousSelection()
{
    stepHistory(-1);
}

void MSelectionTool::stepHistory(int delta)
{
    if (m_history.isEmpty())
        return;
    // The index wraps: with three entries, 2 + 1 gives 0 and 0 - 1 gives 2.
    m_historyIndex += delta;
    if (m_historyIndex >= m_history.size())
        m_historyIndex = 0;
    else if (m_historyIndex < 0)
        m_historyIndex = m_history.size() - 1;
    const MCanvas *canvas = document();
    if (!canvas)
        return;
    // Stepping does not remember the path again, so browsing leaves the history as it is.
    changeSelection(m_history.at(m_historyIndex), false);
    emit toolChanged(this);
}

void MSelectionTool::setSelectionMode(int mode)
{
    if (mode == m_selectionMode)
        return;
    m_selectionMode = mode;
    m_buildStep = 0;
    m_selectedPoint = -1;
    clearPoints();
    emit toolChanged(this);
}

void MSelectionTool::setSelectionShape(int shape)
{
    if (shape == m_selectionShape)
        return;
    m_selectionShape = shape;
    clearBuild();
    emit toolChanged(this);
}

void MSelectionTool::setStarCount(int count)
{
    // A count of no tips would divide the full turn by zero.
    m_starCount = std::min(std::max(count, minimumStarCount), maximumStarCount);
    if (view())
        rebuild();
}

void MSelectionTool::setSelectionPath(const QPainterPath &path)
{
    m_buildPath = path;
    // Setting the rectangle shape keeps apply from closing the path, and the tool stays in
    // rectangle shape afterwards.
    m_selectionShape = RectangleSelection;
    apply();
}

void MSelectionTool::fillSelection()
{
    MLayerEdits *documentEdits = edits();
    if (!documentEdits || !canDraw(true))
        return;
    // Applying first turns an outline still being built into the selection before it is filled.
    apply();
    // An empty outline with a selection fills the magic wand's pixels.
    documentEdits->fillPath(selection()->path(), currentColor(), -1);
}

void MSelectionTool::strokeSelection()
{
    MCanvas *canvas = document();
    if (!canvas || !canDraw(true) || !canUseBrushEngine())
        return;
    apply();
    // Nothing to stroke would still leave an empty undo step.
    const QPainterPath outline = canvas->selectionOutline();
    if (outline.isEmpty())
        return;
    strokePath(outline, false, currentPaint());
}

void MSelectionTool::resetSelection()
{
    const MCanvas *canvas = document();
    if (!canvas)
        return;
    clearBuild();
    changeSelection(QPainterPath(), false);
    emit toolChanged(this);
}

void MSelectionTool::storeClip(const QPainterPath &path)
{
    if (!path.isEmpty())
        remember(path);
}

// ---------------------------------------------------------------- selection state

void MSelectionTool::changeSelection(const QPainterPath &path, bool rememberIt)
{
    setDocumentSelection(path);
    followSelection();
    // An empty path is not remembered.
    if (rememberIt && !path.isEmpty())
        remember(path);
}

void MSelectionTool::followSelection()
{
    m_animFrame->set_isStarted(selection() && !selection()->path().isEmpty());
}

void MSelectionTool::remember(const QPainterPath &path)
{
    m_history.append(path);
    // The oldest entries go first once historyLimit is passed; the index then points at the
    // newest.
    while (m_history.size() > historyLimit)
        m_history.removeFirst();
    m_historyIndex = m_history.size() - 1;
}

// ---------------------------------------------------------------- events

bool MSelectionTool::mousePressEvent(MEvent *event)
{
    // Presses of other buttons are not taken and are left to the view.
    if (event->button != Qt::LeftButton || !view())
        return false;
    // -1 means no handle is under the pointer, which makes this a press on the canvas.
    m_selectedPoint = pointIndexAt(event);
    m_lastEvent = m_selectedPoint == -1 ? CanvasPress : PointPress;
    handleShape(event->canvasPosition());
    return true;
}

void MSelectionTool::mouseMoveEvent(MEvent *event)
{
    if (event->button != Qt::LeftButton || !view())
        return;
    m_lastEvent = Drag;
    handleShape(event->canvasPosition());
}

void MSelectionTool::mouseReleaseEvent(MEvent *event)
{
    if (event->button != Qt::LeftButton || !view())
        return;
    // Kept so that a star handle moves on a release that ends a drag, but not on a plain click.
    m_releaseAfterDrag = m_lastEvent == Drag;
    m_lastEvent = Release;
    handleShape(event->canvasPosition());
}

void MSelectionTool::mouseHoverEvent(MEvent *event)
{
    if (!view())
        return;
    m_lastEvent = Hover;
    handleShape(event->canvasPosition());
}

bool MSelectionTool::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
        // Backspace alone removes a point, while Delete needs Control.
        if (event->key() == Qt::Key_Delete && !event->modifiers().testFlag(Qt::ControlModifier))
            return false;
        // Only polygon and curve outlines are built point by point.
        if (m_selectionShape != PolygonSelection && m_selectionShape != CurveSelection)
            return false;
        if (pointCount() > 0)
            removePoint(pointCount() - 1);
        rebuild();
        return true;
    case Qt::Key_Escape:
        // Escape drops the outline in progress and leaves the selection as it is.
        resetBuild();
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        apply();
        return true;
    default:
        return false;
    }
}

void MSelectionTool::finishDrag()
{
    // Polygon and curve outlines are built by clicks, so a cut-short drag leaves them open.
    if (m_selectionShape != PolygonSelection && m_selectionShape != CurveSelection)
        apply();
}

void MSelectionTool::handleShape(const QPointF &position)
{
    switch (m_selectionShape) {
    case RectangleSelection:
    case EllipseSelection:
        rectangleHandler(position);
        break;
    case PolygonSelection:
    case CurveSelection:
        polygonHandler(position);
        break;
    case StarSelection:
    case RoundedStarSelection:
        starHandler(position);
        break;
    case FreeSelection:
        freeHandler(position);
        break;
    default:
        break;
    }
}

void MSelectionTool::startOutline(const QPointF &position)
{
    // Applying first commits any outline still waiting, such as a finished star, before a new one
    // starts.
    apply();
    // Both points start at the press: the first stays as the corner or centre, and the second
    // follows the drag.
    addPoint(position);
    addPoint(position);
    m_buildStep = 1;
    rebuild();
}

void MSelectionTool::moveLastPoint(const QPointF &position)
{
    setPoint(pointCount() - 1, position);
    rebuild();
}

void MSelectionTool::rectangleHandler(const QPointF &position)
{
    if (m_buildStep == 0) {
        if (m_lastEvent == CanvasPress)
            startOutline(position);
    } else if (m_buildStep == 1 && m_lastEvent == Drag) {
        moveLastPoint(position);
    } else if (m_buildStep == 1 && m_lastEvent == Release) {
        // The view's drag samples trail the pointer; the release is where it stopped.
        moveLastPoint(position);
        apply();
        clearBuild();
        emit toolChanged(this);
    } else {
        // Any other event during the drag step, such as a hover, resets the step to 0 and keeps
        // the points.
        m_buildStep = 0;
    }
}

void MSelectionTool::polygonHandler(const QPointF &position)
{
    // Polygon and curve outlines never leave step 0.
    if (m_buildStep != 0)
        return;
    switch (m_lastEvent) {
    case CanvasPress:
        if (pointCount() == 0)
            showText(tr("Click on the first point or press enter to close the selection."));
        addPoint(position);
        m_cursorPoint = position;
        rebuild();
        break;
    case PointPress:
        // A press on the first point closes the outline once at least three points are placed; a
        // press on any other point does nothing.
        if (pointCount() >= 3 && m_selectedPoint == 0)
            apply();
        break;
    case Hover:
        // Hover moves only the trailing cursor vertex.
        m_cursorPoint = position;
        rebuild();
        break;
    default:
        break;
    }
}

void MSelectionTool::starHandler(const QPointF &position)
{
    if (m_buildStep == 0) {
        if (m_lastEvent == CanvasPress) {
            showText(tr("Drag to create the star. Drag the control points to modify the star. "));
            startOutline(position);
        } else if (m_lastEvent == PointPress) {
            // A press on a handle enters step 2, where drags edit the finished star.
            m_buildStep = 2;
        }
    } else if (m_lastEvent != Drag && m_lastEvent != Release) {
        // A press or hover during a drag step ends that step.
        m_buildStep = 0;
    } else if (m_buildStep == 1) {
        moveLastPoint(position);
        if (m_lastEvent == Release) {
            // On release, the two points become the three handles that starPolygon stored during
            // the last rebuild: centre, tip and inner corner.
            setPoints(m_starHandles);
            m_buildStep = 0;
            if (!m_buildPath.isEmpty())
                showText(tr("Click or press enter to create the selection."));
        }
    } else {
        // A click on a handle leaves the star where it is.
        if (m_lastEvent == Drag || m_releaseAfterDrag) {
            if (m_selectedPoint == 0) {
                // Moving the centre handle shifts every point by the same delta, so the star
                // follows with its centre under the pointer.
                const QPointF delta = position - point(0);
                const QVector<QPointF> list = points();
                for (int i = 0; i < list.size(); ++i)
                    setPoint(i, list.at(i) + delta);
            } else if (m_selectedPoint >= 1) {
                // Moving the tip or inner handle reshapes every tip or every inner corner, since
                // all of them are rotations of that handle.
                setPoint(m_selectedPoint, position);
            }
        }
        rebuild();
        if (m_lastEvent == Release)
            m_buildStep = 0;
    }
}

void MSelectionTool::freeHandler(const QPointF &position)
{
    if (m_buildStep != 0)
        return;
    switch (m_lastEvent) {
    case CanvasPress:
        // Each new press commits any outline left over before a fresh trace starts.
        apply();
        addPoint(position);
        rebuild();
        break;
    case Drag:
        // Every drag sample becomes a vertex of the trace.
        addPoint(position);
        rebuild();
        break;
    case Release:
        addPoint(position);
        rebuild();
        // The trace is selected on release.
        apply();
        break;
    default:
        break;
    }
}

// ---------------------------------------------------------------- outline

QPolygonF MSelectionTool::starPolygon()
{
    QPolygonF polygon;
    const QVector<QPointF> list = points();
    // A star needs a centre and a tip.
    if (m_starCount <= 0 || list.size() < 2)
        return polygon;
    const double step = 360.0 / m_starCount;
    const QPointF c = list.at(0);
    const QPointF t = list.at(1);
    // With two points, the inner corner is the midpoint of centre and tip turned by half a step,
    // so it falls between two tips; with five tips, the step is 72 degrees and the turn is 36.
    QPointF q = (c + t) / 2.0;
    if (list.size() == 3)
        q = list.at(2);
    else if (list.size() == 2)
        q = MGeometry::rotated(q, c, step / 2.0);
    // Stored so that a finished drag can switch the star over to these three handles.
    m_starHandles = {c, t, q};
    // Tips and inner corners alternate, so five tips give ten vertices.
    for (int i = 0; i < m_starCount; ++i) {
        polygon.append(MGeometry::rotated(t, c, i * step));
        polygon.append(MGeometry::rotated(q, c, i * step));
    }
    return polygon;
}

void MSelectionTool::rebuild()
{
    m_buildPath = QPainterPath();
    const QVector<QPointF> list = points();
    switch (m_selectionShape) {
    case RectangleSelection:
    case EllipseSelection:
        if (list.size() >= 2) {
            // normalized lets the drag run in any direction.
            const QRectF rect = QRectF(list.at(0), list.at(1)).normalized();
            if (m_selectionShape == RectangleSelection)
                m_buildPath.addRect(rect);
            else
                m_buildPath.addEllipse(rect);
        }
        break;
    case PolygonSelection:
        if (!list.isEmpty())
            m_buildPath.addPolygon(QPolygonF(list) << m_cursorPoint);
        break;
    case CurveSelection:
        m_buildPath = closedSpline(QVector<QPointF>(list) << m_cursorPoint);
        break;
    case StarSelection: {
        const QPolygonF star = starPolygon();
        if (!star.isEmpty()) {
            m_buildPath.addPolygon(star);
            m_buildPath.closeSubpath();
        }
        break;
    }
    case RoundedStarSelection: {
        const QPolygonF star = starPolygon();
        if (!star.isEmpty()) {
            m_buildPath = closedSpline(star);
            m_buildPath.closeSubpath();
        }
        break;
    }
    case FreeSelection:
        if (!list.isEmpty()) {
            m_buildPath.addPolygon(QPolygonF(list));
            m_buildPath.closeSubpath();
        }
        break;
    default:
        break;
    }
    emit toolChanged(this);
}

void MSelectionTool::paint(QPainter *painter)
{
    MViewPort *view = this->view();
    if (!view)
        return;
    MTransform *transform = view->transform();
    // The dash pattern and offset come from the animation frame, whose ticks shift the offset to
    // make the ants march.
    QPen pen(Qt::darkGreen, 1, Qt::DashLine);
    pen.setDashPattern(m_animFrame->dashPattern);
    pen.setDashOffset(m_animFrame->dashOffset);
    painter->save();
    // Paths are mapped into view coordinates by the view transform, so the painter's own transform
    // is cleared.
    painter->resetTransform();
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setBrush(Qt::NoBrush);
    painter->setPen(pen);
    if (!m_buildPath.isEmpty()) {
        painter->drawPath(transform->mapPath(m_buildPath));
        if (m_selectionShape == StarSelection || m_selectionShape == RoundedStarSelection) {
            // drawPoints may change the pen and brush, so both are set back for the outline drawn
            // below.
            drawPoints(painter, true);
            painter->setPen(pen);
            painter->setBrush(Qt::NoBrush);
        } else {
            painter->drawPath(firstPointRing(view));
        }
    }
    // The document's selection is drawn whatever shape is being built.
    painter->drawPath(shownOutline(view));
    painter->restore();
}

QPainterPath MSelectionTool::shownOutline(const MViewPort *view) const
{
    const MSelection *documentSelection = selection();
    const QPainterPath outline = documentSelection ? documentSelection->path() : QPainterPath();
    if (outline.isEmpty())
        return QPainterPath();
    const MTransform *transform = view->transform();
    // The bounds are in view coordinates; an outline lying wholly off the view is not shown
    // either.
    const QRect bounds = transform->mapRect(outline.boundingRect()).toRect();
    // A selection around the whole view has no edge to show.
    if (!bounds.intersects(view->viewRect()) || bounds.contains(view->viewRect()))
        return QPainterPath();
    return transform->mapPath(outline);
}

QPainterPath MSelectionTool::firstPointRing(const MViewPort *view) const
{
    QPainterPath ring;
    if (!m_buildPath.isEmpty() && (m_selectionShape == PolygonSelection || m_selectionShape == CurveSelection)
        && pointCount() > 0)
        ring.addEllipse(view->transform()->map(point(0)), 10.0, 10.0);
    return ring;
}

void MSelectionTool::stepAnts()
{
    MViewPort *view = this->view();
    if (!view)
        return;
    // The area of the step before too, should the outline have moved since
    // without a frame of its own.
    const QRegion area = cellsAlong(
        {shownOutline(view), view->transform()->mapPath(m_buildPath), firstPointRing(view)}, view->viewRect());
    const QRegion asked = area | m_antsArea;
    // This tick's area is kept so the next tick repaints it once more.
    m_antsArea = area;
    // Nothing is repainted when no outline is shown, now or on the previous tick.
    if (!asked.isEmpty())
        view->repaintOverlay(asked);
}
