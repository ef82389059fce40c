/*
 * Implements the base tool through three pointers set by setContext: the registry, its view and
 * the view's document. Almost every member delegates to one of them, or to the view's tool values
 * under m_pointId, and falls back to a neutral result (null, 0, false, an empty list, or the point
 * unchanged) when the pointer it needs is null. Point and value edits emit toolChanged so the view
 * repaints. The file also holds static geometry helpers for guides and handles, resizeRect among
 * them, and the painting of control points in view coordinates.
 */
#include "mtool.h"

#include "mbrush.h"
#include "mbrushlist.h"
#include "mcanvas.h"
#include "mcolorlist.h"
#include "mevent.h"
#include "mgeometry.h"
#include "msettings.h"
#include "mstrokestyle.h"
#include "mtools.h"
#include "mtoolvalues.h"
#include "mtransform.h"
#include "mwidgetutility.h"
#include "mviewport.h"

#include <QKeyEvent>
#include <QPainter>
#include <QVector2D>

#include <algorithm>
#include <cmath>

// Built once from hex strings during static initialisation and shared by every tool.
const QColor MTool::handleColor(QStringLiteral("#3399FF"));
const QColor MTool::selectedHandleColor(QStringLiteral("#FF3399"));
const QColor MTool::guideLineColor(QStringLiteral("#FF6666"));

MTool::MTool(ToolId toolId, QObject *parent)
    : QObject(parent)
    , m_toolId(toolId)
    , m_cursor(Qt::ArrowCursor)
{
    // A tool its registry builds acts on the registry's view from the start.
    if (auto *registry = qobject_cast<MTools *>(parent))
        setContext(registry, registry->view());
    // The style is created after setContext has run; contextChanged called from the constructor
    // reaches only MTool's empty version, so a subclass's override never sees this first context.
    m_lineStyle = new MStrokeStyle(this);
    m_lineStyle->set_strokeColor(guideLineColor);
    m_lineStyle->set_strokeStyle(MStrokeStyle::DashLine);
    m_defaultPen = QPen(QBrush(Qt::darkGray), 1.0, Qt::SolidLine);
    m_defaultBrush = QBrush(handleColor, Qt::SolidPattern);
    MSettings *settings = MSettings::instance();
    m_pointSize = settings->pointSize();
    // Keeps every tool's handle size in step with the setting; set_pointSize ignores a value equal
    // to the current one.
    connect(settings, &MSettings::pointSizeChanged, this, &MTool::set_pointSize);
}

// The document always follows the view, so it cannot outlive a view change; contextChanged fires
// on every call, even when nothing changed.
void MTool::setContext(MTools *tools, MViewPort *view)
{
    m_tools = tools;
    m_view = view;
    m_document = view ? view->canvas() : nullptr;
    contextChanged();
}

MTool *MTool::peer(int toolId) const
{
    return m_tools ? m_tools->tool(toolId) : nullptr;
}

QPointF MTool::onGrid(const QPointF &point) const
{
    return m_view ? m_view->snapToGrid(point) : point;
}

MToolValues *MTool::toolValues() const
{
    return m_view ? m_view->toolValues() : nullptr;
}

namespace {
// The part of the document the getter returns, null without one.
template <class Part>
Part *partOf(MCanvas *document, Part *(MCanvas::*get)() const)
{
    // Calls the getter through a member-function pointer, so the six part accessors below share
    // one null check on the document.
    return document ? (document->*get)() : nullptr;
}
} // namespace

MLayerStack *MTool::layers() const
{
    return partOf(m_document, &MCanvas::layers);
}

MLayerEdits *MTool::edits() const
{
    return partOf(m_document, &MCanvas::layerEdits);
}

MSelection *MTool::selection() const
{
    return partOf(m_document, &MCanvas::selection);
}

MPaper *MTool::paper() const
{
    return partOf(m_document, &MCanvas::paper);
}

MUndoHistory *MTool::history() const
{
    return partOf(m_document, &MCanvas::history);
}

MDocumentRenderer *MTool::renderer() const
{
    return partOf(m_document, &MCanvas::renderer);
}

// With no document, this and the document actions below do nothing, or return false or 0.
void MTool::setDocumentSelection(const QPainterPath &outline) const
{
    if (MCanvas *canvas = document())
        canvas->setClipPath(outline);
}

bool MTool::selectPixels(const QPoint &point, bool replace, uchar threshold, int row) const
{
    MCanvas *canvas = document();
    return canvas && canvas->fillSelection(point, replace, threshold, row);
}

void MTool::dropSelectionOutline() const
{
    if (MCanvas *canvas = document())
        canvas->resetSelectionPath();
}

int MTool::strokePath(const QPainterPath &path, bool clip, const MStrokePaint &paint) const
{
    MCanvas *canvas = document();
    return canvas ? canvas->brushStroke(path, clip, paint) : 0;
}

void MTool::strokeLine(const QPointF &from, const QPointF &to, const MStrokePaint &paint) const
{
    if (MCanvas *canvas = document())
        canvas->drawLine(from, to, paint);
}

bool MTool::canStroke() const
{
    MCanvas *canvas = document();
    return canvas && canvas->isStrokeAllowed();
}

// Two bitmap cursors share the shape Qt::BitmapCursor yet can differ in image, so a bitmap cursor
// is always stored and announced; any other shape is skipped when it repeats.
void MTool::setCursor(const QCursor &cursor)
{
    if (cursor.shape() == m_cursor.shape() && cursor.shape() != Qt::BitmapCursor)
        return;
    m_cursor = cursor;
    emit cursorChanged(cursor);
}

bool MTool::grabHandleAt(MEvent *event)
{
    if (locked() || !visible() || !m_view)
        return false;
    // Overwritten on every call, so a press off every handle resets the selection to -1.
    setSelectedPoint(pointIndexAt(event));
    return selectedPoint() != -1;
}

bool MTool::updateHandleCursor(const QPointF &viewPosition)
{
    // pointIndex already returns -1 when the tool is hidden or has no view, so those cases show
    // the arrow as well.
    if (locked() || pointIndex(viewPosition) == -1) {
        setCursor(Qt::ArrowCursor);
        return false;
    }
    setCursor(Qt::SizeAllCursor);
    return true;
}

QPointF MTool::point(int index) const
{
    MToolValues *values = toolValues();
    return values ? values->point(m_pointId, index) : QPointF();
}

int MTool::pointCount() const
{
    MToolValues *values = toolValues();
    return values ? values->pointCount(m_pointId) : 0;
}

QVector<QPointF> MTool::points() const
{
    MToolValues *values = toolValues();
    return values ? values->points(m_pointId) : QVector<QPointF>();
}

QPolygonF MTool::polygon() const
{
    MToolValues *values = toolValues();
    return values ? values->polygon(m_pointId) : QPolygonF();
}

QVariant MTool::value(int valueId) const
{
    MToolValues *values = toolValues();
    return values ? values->value(valueId) : QVariant();
}

int MTool::intValue(int valueId) const
{
    MToolValues *values = toolValues();
    return values ? values->intValue(valueId) : 0;
}

double MTool::doubleValue(int valueId) const
{
    MToolValues *values = toolValues();
    return values ? values->doubleValue(valueId) : 0.0;
}

QRectF MTool::pointRect(const QPointF &p) const
{
    // A square m_pointSize wide, centred on p; with size 12 at (50,50) it spans (44,44) to
    // (56,56).
    return centeredRect(p, QSizeF(m_pointSize, m_pointSize));
}

void MTool::moveTo(const QPointF &p)
{
    if (!toolValues())
        return;
    const QPointF first = point(0);
    // The tolerance skips a move of no distance, so no toolChanged is emitted for it.
    if (std::abs(first.x() - p.x()) <= 1e-12 && std::abs(first.y() - p.y()) <= 1e-12)
        return;
    const QPointF d = p - first;
    const QVector<QPointF> list = points();
    // Every point moves by the same offset d; with points (0,0) and (10,5), moveTo(3,3) gives
    // (3,3) and (13,8). Each setPoint may emit toolChanged, so n points can emit up to n+1
    // signals.
    for (int i = 0; i < list.size(); ++i)
        setPoint(i, list.at(i) + d);
    emit toolChanged(this);
}

void MTool::drawInfiniteLine(QPainter *painter, const QPointF &a, const QPointF &b, const QRectF &clip)
{
    // The direction runs from b to a in float precision; when a equals b it normalises to a zero
    // vector and the line drawn has zero length.
    const QVector2D d = QVector2D(a - b).normalized();
    // Extends 100000 units both ways from a, far enough that clipping to the clip rectangle leaves
    // a line that reads as infinite.
    const QPointF far = QPointF(double(d.x()), double(d.y())) * 100000.0;
    const QPointF p1 = a + far, p2 = a - far;
    const QLineF line = MGeometry::clipLine(p1.x(), p1.y(), p2.x(), p2.y(), clip);
    painter->drawLines(&line, 1);
}

void MTool::drawHandle(QPainter *painter, const QPointF &centre, int size)
{
    // size / 2 is integer division: a size of 7 offsets the corner by 3, leaving the square half a
    // pixel off centre.
    const QRectF rect(centre.x() - size / 2, centre.y() - size / 2, size, size);
    painter->drawRects(&rect, 1);
}

void MTool::drawIcon(QPainter *painter, const QPointF &centre, const QIcon &icon, int size)
{
    // The corner is truncated to int, because QIcon::paint takes an integer rectangle.
    const QRect rect(int(centre.x() - size / 2), int(centre.y() - size / 2), size, size);
    icon.paint(painter, rect, Qt::AlignCenter, QIcon::Normal, QIcon::Off);
}

QRectF MTool::centeredRect(const QPointF &centre, const QSizeF &size)
{
    return QRectF(centre.x() - size.width() / 2.0, centre.y() - size.height() / 2.0, size.width(), size.height());
}

QRectF MTool::resizeRect(int handle, const QPointF &delta, const QRectF &rect, bool free)
{
    // The ratio r is height over width; a 100x50 rectangle has r = 0.5.
    const double W = rect.width(), H = rect.height();
    const double dx = delta.x(), dy = delta.y();
    const double r = H / W;
    // An empty rectangle has no ratio to keep.
    if (!std::isfinite(r) || r == 0.0)
        free = true;
    // No dragged width or height goes below 10 units, though a corner height derived from the
    // ratio is not clamped.
    auto clamp = [](double v) { return std::max(v, 10.0); };
    auto recentred = [&rect](double w, double h) { return centeredRect(rect.center(), QSizeF(w, h)); };
    QRectF result = rect;
    double w = W, h = H;
    switch (handle) {
    case 2:
        if (!free) {
            // Kept-ratio edges move both opposite sides, hence twice the delta, and the result is
            // recentred. On a 100x50 rectangle, dragging the right handle by dx = 10 gives width
            // 120 and height 60 around the old centre.
            h = clamp(H - 2 * dy);
            return recentred(h / r, h);
        }
        // A free edge drag moves only the dragged side, and the opposite side stays where it was.
        h = clamp(H - dy);
        result.setTop(result.bottom() - h);
        break;
    case 3:
        if (!free) {
            h = clamp(H + 2 * dy);
            return recentred(h / r, h);
        }
        h = clamp(H + dy);
        result.setBottom(result.top() + h);
        break;
    case 4:
        if (!free) {
            w = clamp(W - 2 * dx);
            return recentred(w, w * r);
        }
        w = clamp(W - dx);
        result.setLeft(result.right() - w);
        break;
    case 5:
        if (!free) {
            w = clamp(W + 2 * dx);
            return recentred(w, w * r);
        }
        w = clamp(W + dx);
        result.setRight(result.left() + w);
        break;
    case 6:
        // Corners keep the opposite corner fixed even when the ratio is kept; the height is then
        // the new width times r and is not recentred.
        w = clamp(W - dx);
        h = free ? clamp(H - dy) : w * r;
        result.setLeft(result.right() - w);
        result.setTop(result.bottom() - h);
        break;
    case 7:
        w = clamp(W + dx);
        h = free ? clamp(H - dy) : w * r;
        result.setRight(result.left() + w);
        result.setTop(result.bottom() - h);
        break;
    case 8:
        w = clamp(W - dx);
        h = free ? clamp(H + dy) : w * r;
        result.setLeft(result.right() - w);
        result.setBottom(result.top() + h);
        break;
    case 9:
        w = clamp(W + dx);
        h = free ? clamp(H + dy) : w * r;
        // setSize keeps the top-left corner, which is the corner opposite the bottom-right handle.
        result.setSize(QSizeF(w, h));
        break;
    default:
        break;
    }
    return result;
}

void MTool::drawPoints(QPainter *painter, bool mapped)
{
    if (!m_visible || !m_view)
        return;
    const QVector<QPointF> list = points();
    for (const QPointF &p : list)
        drawPoint(painter, p, m_defaultPen, m_defaultBrush, mapped);
}

void MTool::drawPoint(QPainter *painter, const QPointF &point, const QPen &pen, const QBrush &brush, bool mapped)
{
    if (!m_view)
        return;
    // Unmapped points must already be in view coordinates, because the painter's transform is
    // reset next.
    const QPointF p = mapped ? m_view->transform()->map(point) : point;
    painter->resetTransform();
    // The reset transform, the narrowed clip, the pen and the brush all remain on the painter
    // after the call returns.
    painter->setClipRect(m_view->viewRect(), Qt::IntersectClip);
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setPen(pen);
    painter->setBrush(brush);
    painter->drawEllipse(pointRect(p));
}

void MTool::drawPointDefault(QPainter *painter, const QPointF &point, bool mapped)
{
    drawPoint(painter, point, m_defaultPen, m_defaultBrush, mapped);
}

void MTool::paint(QPainter *)
{
}

bool MTool::mousePressEvent(MEvent *)
{
    return false;
}

void MTool::mouseMoveEvent(MEvent *)
{
}

void MTool::mouseReleaseEvent(MEvent *)
{
}

void MTool::mouseHoverEvent(MEvent *)
{
}

bool MTool::keyPressEvent(QKeyEvent *)
{
    return false;
}

void MTool::wheelEvent(QWheelEvent *)
{
}

void MTool::mouseDoubleClickEvent(MEvent *)
{
}

// Without a view, the user is told through refuseDrawing with an empty message, and only when
// showMessage is set.
bool MTool::canDraw(bool showMessage)
{
    if (m_view)
        return m_view->canDraw(showMessage);
    if (showMessage)
        MViewPort::refuseDrawing(QString());
    return false;
}

bool MTool::canUseBrushEngine() const
{
    // With no view there is nothing to refuse, so the brush is allowed.
    return !m_view || m_view->canUseBrush(currentPaint().brush);
}

int MTool::pointIndexAt(MEvent *event)
{
    return pointIndex(event->viewPosition);
}

int MTool::pointIndex(const QPointF &viewPosition)
{
    if (m_locked || !m_visible || !m_view)
        return -1;
    const QVector<QPointF> list = points();
    for (int i = 0; i < list.size(); ++i) {
        // Each point is mapped into view coordinates before the hit test, and the first index that
        // matches wins where handles overlap.
        if (pointRect(m_view->transform()->map(list.at(i))).contains(viewPosition))
            return i;
    }
    return -1;
}

void MTool::setFirstPoint(const QPointF &point)
{
    setPoint(0, point);
}

void MTool::set_pointId(int value)
{
    if (value == m_pointId)
        return;
    m_pointId = value;
    emit pointIdChanged(value);
}

void MTool::set_visible(bool value)
{
    if (value == m_visible)
        return;
    m_visible = value;
    emit visibleChanged(value);
    // Visibility and locking change what is drawn, so each also emits toolChanged for a repaint.
    emit toolChanged(this);
}

void MTool::set_locked(bool value)
{
    if (value == m_locked)
        return;
    m_locked = value;
    emit lockedChanged(value);
    emit toolChanged(this);
}

void MTool::set_applyOnDeactivate(bool value)
{
    if (value == m_applyOnDeactivate)
        return;
    m_applyOnDeactivate = value;
    emit applyOnDeactivateChanged(value);
}

void MTool::set_pointSize(int value)
{
    if (value == m_pointSize)
        return;
    m_pointSize = value;
    emit pointSizeChanged(value);
}

// When the state changes, toolChanged is emitted twice: once inside the block and once after it.
void MTool::activate(bool on)
{
    if (m_visible != on) {
        m_visible = on;
        emit visibleChanged(on);
        emit toolChanged(this);
    }
    // An unchanged call still repaints.
    emit toolChanged(this);
}

bool MTool::updateCursor(const QPointF &, double)
{
    // By default the tool claims the cursor, which is the arrow it starts with.
    return true;
}

void MTool::setValue(int valueId, const QVariant &value)
{
    MToolValues *values = toolValues();
    if (!values)
        return;
    values->setValue(valueId, value);
    // Emitted unconditionally, unlike the point edits below, which emit only when the tool values
    // report a change.
    emit toolChanged(this);
}

void MTool::addPoint(const QPointF &point)
{
    MToolValues *values = toolValues();
    if (values && values->addPoint(m_pointId, point))
        emit toolChanged(this);
}

void MTool::setPoint(int index, const QPointF &point)
{
    MToolValues *values = toolValues();
    if (values && values->setPoint(m_pointId, index, point))
        emit toolChanged(this);
}

void MTool::removePoint(int index)
{
    MToolValues *values = toolValues();
    if (values && values->removePoint(m_pointId, index))
        emit toolChanged(this);
}

void MTool::setPoints(const QVector<QPointF> &points)
{
    MToolValues *values = toolValues();
    if (values && values->setPoints(m_pointId, points))
        emit toolChanged(this);
}

void MTool::removePoint()
{
    MToolValues *values = toolValues();
    if (values && values->removePoint(m_pointId))
        emit toolChanged(this);
}

void MTool::clearPoints()
{
    MToolValues *values = toolValues();
    if (values && values->clearPoint(m_pointId))
        emit toolChanged(this);
}

void MTool::setColor(const QColor &, Qt::KeyboardModifiers)
{
}

void MTool::showText(const QString &text)
{
    // Instructions reach the registry only when the setting to show them is on.
    if (m_tools && MSettings::instance()->showInstructions())
        emit m_tools->showText(text);
}

void MTool::tell(const QString &text)
{
    if (m_tools)
        emit m_tools->told(text);
}

void MTool::refresh()
{
    if (m_view)
        m_view->repaintView();
}

bool MTool::isConfirmKey(const QKeyEvent *event)
{
    return event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
}

MColorList *MTool::colors() const
{
    return m_tools ? m_tools->colors() : nullptr;
}

void MTool::followColors()
{
    MColorList *list = colors();
    if (!list)
        return;
    // Each call adds another connection, so calling it again makes setColor run one more time per
    // pick.
    connect(list, &MColorList::colorChanged, this, &MTool::setColor);
    setColor(list->currentColor(), Qt::NoModifier);
}

QColor MTool::currentColor() const
{
    const MColorList *list = colors();
    return list ? list->currentColor() : QColor(Qt::black);
}

MStrokePaint MTool::currentPaint() const
{
    const MColorList *list = colors();
    const MBrushList *brushes = m_tools ? m_tools->brushes() : nullptr;
    // The brush is null without a registry or its library, and the second colour defaults to white
    // without the registry's colour list.
    return MStrokePaint{brushes ? brushes->currentBrush() : nullptr, currentColor(),
                        list ? list->secondColor() : QColor(Qt::white)};
}
