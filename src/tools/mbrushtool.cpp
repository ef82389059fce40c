/*
 * Turns mouse events into brush strokes on the document. A press takes one of three paths. A
 * Ctrl+click starts a straight line, which stays in LineStarted until a second left click draws
 * it. A Shift+click is handed to the fill-selection peer. Any other left press starts a freehand
 * stroke, which stays in Stroking until release. Each freehand sample is first bent onto the
 * selection outline or the ruler by adjustPosition. drawSymmetryStroke then fans it out into one
 * stroke slot per symmetric point, all inside one undo macro. The last sample is kept so
 * finishStroke can end a stroke whose release was lost, and the cursor is redrawn only when the
 * brush's on-screen diameter changes.
 */
#include "mbrushtool.h"

#include "mbrush.h"
#include "mbrushlist.h"
#include "mbrushsettinginfolist.h"
#include "mcanvas.h"
#include "menum.h"
#include "mgeometry.h"
#include "mmousefunctions.h"
#include "mrullertool.h"
#include "mselection.h"
#include "msymmetrytool.h"
#include "mtools.h"
#include "mtransform.h"
#include "mviewport.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QWheelEvent>

#include <algorithm>

namespace {
QPointF positionOf(const MEvent *e)
{
    // The position travels in the event's inputs array; setPositionOf writes the same two slots,
    // so the stroke code downstream sees the adjusted point.
    return QPointF(e->inputs[MEnum::biPositionX], e->inputs[MEnum::biPositionY]);
}

void setPositionOf(MEvent *e, const QPointF &p)
{
    e->inputs[MEnum::biPositionX] = p.x();
    e->inputs[MEnum::biPositionY] = p.y();
}

bool isLeft(const MEvent *e)
{
    return e->button == Qt::LeftButton;
}

// A guide, when there is one and it is shown.
MTool *shown(MTool *guide)
{
    // A peer that exists but is hidden counts as no guide at all.
    return guide && guide->visible() ? guide : nullptr;
}
} // namespace

MBrushTool::MBrushTool(ToolId toolId, QObject *parent)
    : MTool(toolId, parent)
{
    // Scale 1 gives a brush-sized cursor, or the arrow without a brush, before any view reports
    // its zoom.
    updateCursor(QPointF(), 1.0);
}

MBrush *MBrushTool::brush() const
{
    // Null when the tool has no tools object, no brush list, or no current brush.
    const MBrushList *brushes = tools() ? tools()->brushes() : nullptr;
    return brushes ? brushes->currentBrush() : nullptr;
}

void MBrushTool::set_drawOnPath(bool value)
{
    if (value == m_drawOnPath)
        return;
    m_drawOnPath = value;
    emit drawOnPathChanged(value);
}

void MBrushTool::init()
{
    // -1 never equals a computed size, so the next updateCursor redraws the cursor.
    m_lastCursorSize = -1;
    m_drawOnPath = false;
    m_crossCursor = QCursor(Qt::ArrowCursor);
    // The cross pixmap is rebuilt the next time a small brush needs it.
    m_crossCursorBuilt = false;
    m_mode = Idle;
}

double MBrushTool::size() const
{
    const MBrush *current = brush();
    // Zero without a current brush.
    return current ? current->accumulatorDistance() : 0.0;
}

void MBrushTool::paint(QPainter *painter)
{
    MViewPort *view = this->view();
    // Only a pending Ctrl line has a preview, and only while the pointer is over the view.
    if (m_mode != LineStarted || !visible() || !view || !view->mouseInside())
        return;
    // With the transform reset, the canvas endpoints are mapped to view coordinates here, so the
    // dashed line is drawn in screen pixels.
    painter->resetTransform();
    painter->setRenderHint(QPainter::Antialiasing, true);
    QPen pen(Qt::black, 1, Qt::DashLine);
    pen.setCosmetic(true);
    painter->setPen(pen);
    painter->drawLine(view->transform()->map(m_lineStart), view->transform()->map(m_lineEnd));
}

bool MBrushTool::mousePressEvent(MEvent *event)
{
    MViewPort *view = this->view();
    // The press is consumed even with no view, so nothing else acts on it.
    if (!view)
        return true;
    MCanvas *canvas = view->canvas();
    // A stroke whose release never came is ended, macro and all, before
    // anything else starts.
    if (m_mode == Stroking)
        finishStroke();
    // Without a brush there is nothing to paint with; nor with an engine
    // that is missing or does not compile.
    if (!brush() || !canUseBrushEngine())
        return true;
    const bool left = isLeft(event);
    const QPointF position = positionOf(event);
    // Ctrl+left from Idle only records the start; the next left click draws the line.
    if (m_mode == Idle && left && event->hasControlModifier()) {
        m_lineStart = m_lineEnd = onGrid(position);
        m_mode = LineStarted;
        return true;
    }
    if (m_mode == LineStarted) {
        // A press with another button while a line is pending is swallowed and keeps the line
        // open; only Escape cancels it.
        if (left) {
            m_lineEnd = onGrid(position);
            constrainToGuides();
            QPainterPath path;
            path.moveTo(m_lineStart);
            path.lineTo(m_lineEnd);
            // The whole line goes to the canvas as one path in a single call; the symmetry peer is
            // not consulted for it.
            canvas->brushStroke(path, true, currentPaint());
            m_mode = Idle;
        }
        return true;
    }
    if (!left)
        return true;
    // Shift+left selects instead of painting; without a fill-selection peer the press is still
    // consumed.
    if (event->hasShiftModifier()) {
        if (MTool *wand = peer(FillSelectionTool))
            wand->mousePressEvent(event);
        return true;
    }
    // The snapped press point is the start from which the ruler constrains every later sample of
    // this stroke.
    m_lineStart = onGrid(position);
    m_mode = Stroking;
    // Clipping is switched on for each new stroke; adjustPosition may switch it off again on this
    // same press when drawing on the outline.
    selection()->setClipStroke(true);
    adjustPosition(event, true);
    drawSymmetryStroke(event);
    return true;
}

void MBrushTool::mouseMoveEvent(MEvent *event)
{
    // Moves with any other button are ignored in every mode.
    if (!isLeft(event) || !view())
        return;
    if (m_mode == Stroking) {
        adjustPosition(event, false);
        drawSymmetryStroke(event);
    } else if (m_mode == LineStarted) {
        // The pending line's end is re-snapped and re-constrained on each move, and the view is
        // refreshed so the preview follows.
        m_lineEnd = onGrid(positionOf(event));
        constrainToGuides();
        refresh();
    }
}

void MBrushTool::mouseReleaseEvent(MEvent *event)
{
    // A release ends only a freehand stroke; releases in line mode or Idle change nothing.
    if (m_mode != Stroking || !isLeft(event) || !view())
        return;
    adjustPosition(event, false);
    drawSymmetryStroke(event);
    m_mode = Idle;
}

void MBrushTool::mouseHoverEvent(MEvent *event)
{
    // toolChanged is emitted on each hover, so listeners redraw even when the line end did not
    // move.
    if (m_mode == LineStarted && isLeft(event)) {
        m_lineEnd = onGrid(positionOf(event));
        constrainToGuides();
    }
    emit toolChanged(this);
}

bool MBrushTool::keyPressEvent(QKeyEvent *event)
{
    // Escape is consumed only while a line is pending; returning false lets other handlers see
    // every other key.
    if (m_mode == LineStarted && event->key() == Qt::Key_Escape) {
        m_mode = Idle;
        refresh();
        return true;
    }
    return false;
}

void MBrushTool::wheelEvent(QWheelEvent *event)
{
    const MMouseFunctions *functions = view() ? view()->mouseFunctions() : nullptr;
    // The wheel changes the radius only when the mouse functions map the wheel, with these exact
    // modifiers, to the brush radius for this tool.
    if (!functions || functions->function(BrushTool, MMouseFunctions::Wheel, int(event->modifiers())) != MMouseFunctions::BrushRadius)
        return;
    const QPoint angle = event->angleDelta();
    // The vertical delta is used when present; a purely horizontal scroll uses x instead.
    changeRadius(angle.y() != 0 ? angle.y() : angle.x());
}

void MBrushTool::changeRadius(int delta)
{
    MBrush *current = brush();
    if (!current)
        return;
    const MField *info = MBrushSettingInfoList::info(MEnum::bsRadius);
    // Each step multiplies: radius 10 becomes 12 on a step up and 8 on a step down, and five steps
    // up give about 24.9.
    double radius = current->radius() * (delta < 0 ? 0.8 : 1.2);
    // The radius is clamped to the setting's range only when the setting's info is found.
    if (info)
        radius = std::min(std::max(radius, info->minimum()), info->maximum());
    current->setRadius(radius);
    // The format gives two decimals in a field of at least three characters, e.g. 12.00.
    showText(tr("Brush radius: %1 px.").arg(QString::asprintf("%3.2f", radius)));
}

void MBrushTool::adjustPosition(MEvent *event, bool press)
{
    MSelection *documentSelection = selection();
    const QPainterPath outline = documentSelection->path();
    // Draw-on-path applies only when there is a selection outline; with an empty one the ruler
    // check below is used instead.
    if (m_drawOnPath && !outline.isEmpty()) {
        // Clipping is switched off on the press only; it stays off until the next press switches
        // it on.
        if (press)
            documentSelection->setClipStroke(false);
        // toFillPolygon flattens the outline's curves, so the sample lands on the nearest point of
        // that polygon.
        setPositionOf(event, MGeometry::nearestPoint(outline.toFillPolygon(), positionOf(event)));
    } else if (shown(peer(RullerTool))) {
        m_lineEnd = positionOf(event);
        constrainToGuides();
        setPositionOf(event, m_lineEnd);
    }
}

void MBrushTool::constrainToGuides()
{
    const QLineF line(m_lineStart, m_lineEnd);
    if (auto *ruler = qobject_cast<MRullerTool *>(shown(peer(RullerTool)))) {
        // The ruler takes precedence when both guides are shown.
        m_lineEnd = ruler->alignToRuler(line).p2();
    } else if (MTool *perspective = shown(peer(PerspectiveTool))) {
        QLineF aligned = line;
        // The perspective guide is reached by method name; if the call fails, the line end stays
        // where it was.
        if (QMetaObject::invokeMethod(perspective, "alignToPerspective", Qt::DirectConnection,
                                      Q_RETURN_ARG(QLineF, aligned), Q_ARG(QLineF, line)))
            m_lineEnd = aligned.p2();
    }
}

void MBrushTool::drawSymmetryStroke(MEvent *event)
{
    MCanvas *canvas = document();
    const MStrokePaint paint = currentPaint();
    MBrush *current = paint.brush;
    // Without a brush a press stops here, so no macro is opened; later events of the same stroke
    // still reach the canvas.
    if (!current && event->type == MEvent::Press)
        return;
    const QPointF position = positionOf(event);
    auto *symmetry = qobject_cast<MSymmetryTool *>(peer(SymmetryTool));
    // Without a symmetry peer there is a single image at the sample itself.
    const QPolygonF points = symmetry ? symmetry->symmetricPoints(position) : QPolygonF(QVector<QPointF>{position});
    // A document that refuses the stroke gets no empty undo step either.
    if (points.size() > 1 && event->type == MEvent::Press && !m_macroCanvas && canvas->isStrokeAllowed()) {
        // The macro is named after the brush's description and the colour's name.
        canvas->beginMacro(tr("Symmetry brush stroke: %1, %2")
                               .arg(current->description(), paint.color.name()));
        // Remembering the canvas lets the release close this same macro, even if the document
        // changes in between.
        m_macroCanvas = canvas;
    }
    // Extra images are dropped: 36 symmetric points draw only the first 30.
    const int count = std::min(int(points.size()), maximumImages);
    for (int i = 0; i < count; ++i) {
        // Each image gets its own copy of the event with its own position, and slot i keeps the
        // images' strokes apart on the canvas.
        MEvent copy(*event);
        setPositionOf(&copy, points.at(i));
        canvas->stroke(&copy, i, paint);
    }
    // The macro closes with the stroke that opened it, even when the guide
    // was switched off in between.
    if (event->type == MEvent::Release && m_macroCanvas) {
        m_macroCanvas->endMacro();
        m_macroCanvas = nullptr;
    }
    // Kept so that finishStroke can replay a release at this position.
    m_lastSample = *event;
}

void MBrushTool::finishStroke()
{
    // The synthetic release sits at the last seen position, so the stroke ends where it was and
    // any open macro closes.
    MEvent end(m_lastSample);
    end.type = MEvent::Release;
    drawSymmetryStroke(&end);
    m_mode = Idle;
}

void MBrushTool::buildCrossCursor()
{
    // 17 by 17 pixels puts the centre on pixel 8, 8.
    QPixmap pixmap(17, 17);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    auto lines = [&painter](const QColor &color, const QVector<QLine> &segments) {
        painter.setPen(QPen(color, 1, Qt::SolidLine));
        painter.drawLines(segments);
    };
    // Each black arm has a white twin one pixel to its right or below, so the cross shows on both
    // dark and light paint; the arms stop four pixels short of the centre.
    lines(Qt::black, {QLine(0, 8, 4, 8), QLine(12, 8, 16, 8)});
    lines(Qt::white, {QLine(1, 9, 5, 9), QLine(13, 9, 17, 9)});
    lines(Qt::black, {QLine(8, 0, 8, 4), QLine(8, 12, 8, 16)});
    lines(Qt::white, {QLine(9, 1, 9, 5), QLine(9, 13, 9, 17)});
    painter.end();
    // The hotspot is the centre pixel, since 17 / 2 is 8.
    m_crossCursor = QCursor(pixmap, pixmap.width() / 2, pixmap.height() / 2);
    m_crossCursorBuilt = true;
}

bool MBrushTool::updateCursor(const QPointF &, double scale)
{
    const MBrush *current = brush();
    if (!current) {
        m_lastCursorSize = -1;
        setCursor(QCursor(Qt::ArrowCursor));
        return true;
    }
    // On-screen diameter: radius 10 at scale 1.5 gives 21 * 1.5 = 31.5, truncated to 31.
    const int size = int((current->radius() * 2 + 1) * scale);
    // False tells the caller the cursor is unchanged and no new one was set.
    if (size == m_lastCursorSize)
        return false;
    m_lastCursorSize = size;
    // The drawn size is kept between 1 and 400 pixels.
    const int w = std::max(1, std::min(size, 400));
    if (w > 5) {
        // The circle pixmap is at least 15 pixels: a size of 8 is drawn at 15.
        const int d = std::max(w, 15);
        QPixmap pixmap(d, d);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.setBrush(QBrush(Qt::transparent, Qt::SolidPattern));
        const QPointF centre(d / 2, d / 2);
        painter.setPen(QPen(Qt::black, 1));
        // A black ring with a white ring one pixel inside it keeps the outline visible on any
        // colour.
        painter.drawEllipse(centre, d / 2.0 - 1, d / 2.0 - 1);
        painter.setPen(QPen(Qt::white, 1));
        painter.drawEllipse(centre, d / 2.0 - 2, d / 2.0 - 2);
        // The centre cross appears only above 30 pixels, e.g. radius 15 at scale 1 gives 31.
        if (d > 30) {
            painter.setRenderHint(QPainter::Antialiasing, false);
            const QPoint c(d / 2, d / 2);
            auto cross = [&painter](const QPoint &from, const QColor &color) {
                painter.setPen(QPen(color, 1));
                painter.drawLines(QVector<QLine>{QLine(from, from + QPoint(0, -5)), QLine(from, from + QPoint(0, 5)),
                                                 QLine(from, from + QPoint(5, 0)), QLine(from, from + QPoint(-5, 0))});
            };
            // The white cross, offset by one pixel, lies under the black one as a shadow.
            cross(c + QPoint(1, 1), Qt::white);
            cross(c, Qt::black);
        }
        painter.end();
        setCursor(QCursor(pixmap, d / 2, d / 2));
    } else {
        // Brushes of 5 pixels or less all share the fixed cross, which is built once.
        if (!m_crossCursorBuilt)
            buildCrossCursor();
        setCursor(m_crossCursor);
    }
    return true;
}
