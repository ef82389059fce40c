/*
 * Draws a scrolling strip of layer thumbnails along one edge of the view, with the top-most layer
 * first, and handles clicks, drags, the wheel and double-clicks on it. place gives each row's
 * distance along the strip. squareRect turns that distance into a square on the edge chosen by
 * m_position: left by default, then 1 top, 2 right and 3 bottom. m_offset scrolls the strip and is
 * held between 0 and maximumOffset. paintGL renders the thumbnail pictures through the paint
 * engine, the thumbnail cache and the strip image; paint draws the names, frames, icons, opacity
 * bars and badges with a QPainter. The edge follows the thumbnailPosition setting.
 */
#include "mlayerlistcontrol.h"

#include "mdocumentparts.h"
#include "mevent.h"
#include "mgeometry.h"
#include "mlayeredits.h"
#include "mlayerstack.h"
#include "mpaintengine.h"
#include "mpaintparams.h"
#include "mpaper.h"
#include "msettings.h"
#include "mtexturelayer.h"
#include "mstripimage.h"
#include "mthumbnailcache.h"
#include "mtransform.h"
#include "mviewport.h"

#include <QFontMetrics>
#include <QOpenGLContext>
#include <QOpenGLVertexArrayObject>
#include <QPainter>
#include <QPainterPath>
#include <QWheelEvent>
#include <QWidget>

#include <cmath>

namespace {
// The pixel centre nearest to a point, in device pixels when the view has
// a ratio: a page that comes out narrower than a pixel still covers one
// there, and so shows.
QPointF pixelCentre(const QPointF &point, double ratio)
{
    // With ratio 2, x = 10.3 becomes floor(20.6) + 0.5 = 20.5 device pixels, which is 10.25 in
    // view units.
    return QPointF((std::floor(point.x() * ratio) + 0.5) / ratio, (std::floor(point.y() * ratio) + 0.5) / ratio);
}

QFont nameFont()
{
    // A fixed pixel size keeps the name's height the same as measured by nameRect and drawn by
    // paint.
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(10);
    return font;
}
} // namespace

MLayerListControl::MLayerListControl(MViewPort *view)
    : MControl(view ? view->viewObject() : nullptr)
    , m_view(view)
    , m_viewObject(view ? view->viewObject() : nullptr)
    , m_position(MSettings::instance()->thumbnailPosition())
    , m_fit(new MTransform(this))
    , m_vao(new QOpenGLVertexArrayObject(this))
    , m_thumbnails(std::make_unique<MThumbnailCache>())
    , m_strip(std::make_unique<MStripImage>())
{
    // A layer made current from anywhere else is scrolled into the strip.
    if (MLayerStack *stack = layers())
        connect(stack, &MLayerStack::currentRowChanged, this, &MLayerListControl::ensureVisible);
    connect(MSettings::instance(), &MSettings::thumbnailPositionChanged, this, &MLayerListControl::setPosition);
}

MLayerListControl::~MLayerListControl() = default;

const MDocumentParts *MLayerListControl::parts() const
{
    return view() ? &view()->parts() : nullptr;
}

MLayerStack *MLayerListControl::layers() const
{
    return view() ? view()->parts().layers : nullptr;
}

int MLayerListControl::size() const
{
    return MSettings::instance()->thumbnailSize();
}

int MLayerListControl::place(int row) const
{
    const int n = layers() ? layers()->count() : 0;
    // The top-most layer comes first: with 3 layers and a size of 60, rows 2, 1 and 0 sit at 10,
    // 75 and 140.
    return (n - row - 1) * (size() + 5) + 10;
}

QRectF MLayerListControl::squareRect(int row) const
{
    const double s = size();
    const double d = place(row) - m_offset;
    const double width = view() ? view()->viewRect().width() : 0;
    const double height = view() ? view()->viewRect().height() : 0;
    switch (m_position) {
    case 1: return QRectF(d, 10, s, s);
    case 2: return QRectF(width - 10 - s, d, s, s);
    case 3: return QRectF(d, height - 10 - s, s, s);
    // Left is both the default and the edge for any value other than 1, 2 or 3.
    default: return QRectF(10, d, s, s);
    }
}

QRectF MLayerListControl::iconRect(const QRectF &square, int icon) const
{
    // The icons sit beside the square on the side away from the edge and step along the strip: on
    // the left edge, icon 2 is at square.top() + 2 * (iconSize + margin), to the right of the
    // square.
    const double step = (iconSize + margin) * icon;
    switch (m_position) {
    case 1: return QRectF(square.left() + step, square.bottom() + margin, iconSize, iconSize);
    case 2: return QRectF(square.left() - margin - iconSize, square.top() + step, iconSize, iconSize);
    case 3: return QRectF(square.left() + step, square.top() - margin - iconSize, iconSize, iconSize);
    default: return QRectF(square.right() + margin, square.top() + step, iconSize, iconSize);
    }
}

QRectF MLayerListControl::badgeRect(const QRectF &square) const
{
    // The badge sits inside the square's bottom-right corner.
    return QRectF(square.right() - iconSize - margin, square.bottom() - iconSize - margin, iconSize, iconSize);
}

QRectF MLayerListControl::nameRect(const QRectF &square) const
{
    return QRectF(square.left() + margin, square.top() + margin, square.width() - 2 * margin,
                  QFontMetrics(nameFont()).height());
}

QRectF MLayerListControl::opacityBarRect(const QRectF &square, double opacity) const
{
    // The bar's length scales with the layer's opacity: at 0.5 it covers half the square's width
    // inside the margins.
    const double bottom = square.bottom() - 1;
    return QRectF(square.left() + margin, bottom - opacityBarHeight, (square.width() - 2 * margin) * opacity,
                  opacityBarHeight);
}

bool MLayerListControl::isOnScreen(const QRectF &square) const
{
    if (!view())
        return false;
    const QRectF area(view()->viewRect());
    // A square that covers the whole view counts as off screen, just like one outside it.
    return square.intersects(area) && !square.contains(area);
}

int MLayerListControl::maximumOffset() const
{
    MLayerStack *stack = layers();
    if (!stack || !view() || stack->count() == 0)
        return 0;
    // The thumbnails follow each other a step apart along the strip.
    const double extent = (stack->count() - 1) * (size() + 5) + size();
    const bool horizontal = m_position == 1 || m_position == 3;
    const double viewExtent = horizontal ? view()->viewRect().width() : view()->viewRect().height();
    // A strip shorter than the view gives 0, so it cannot be scrolled.
    return qMax(0, int(extent + 10 - viewExtent + 10));
}

void MLayerListControl::visibleRows(int &first, int &last) const
{
    MLayerStack *stack = layers();
    const int n = stack ? stack->count() : 0;
    first = 0;
    last = n - 1;
    if (!view() || n == 0)
        return;
    // A thumbnail k steps from the top-most one starts at k * step + 10 - offset
    // along the strip; a row either side is kept for the rounding.
    const int step = size() + 5;
    const bool horizontal = m_position == 1 || m_position == 3;
    const int viewExtent = horizontal ? view()->viewRect().width() : view()->viewRect().height();
    // With 5 layers, size 60, offset 0 and a view 200 long: nearest is -70 / 65 - 1 = -2 and
    // farthest is 190 / 65 + 1 = 3, so rows 1 to 4 are kept. Row 1 starts at 205, beyond the view,
    // as the spare row.
    const int nearest = (m_offset - 10 - size()) / step - 1;
    const int farthest = (m_offset - 10 + viewExtent) / step + 1;
    first = qMax(0, n - 1 - farthest);
    last = qMin(n - 1, n - 1 - nearest);
}

void MLayerListControl::clampOffset()
{
    m_offset = qBound(0, m_offset, maximumOffset());
}

QColor MLayerListControl::squareColor(int row, double *opacity) const
{
    MSettings *settings = MSettings::instance();
    MLayerStack *stack = layers();
    QColor color = settings->thumbnailColor();
    *opacity = settings->thumbnailOpacity();
    if (stack && row == stack->currentRow()) {
        color = settings->thumbnailSelectionColor();
        *opacity = 1.0;
    }
    const MTextureLayer *layer = stack ? stack->at(row) : nullptr;
    // The pink of a locked or hidden layer wins even over the selection colour. The current row's
    // opacity stays at 1.0.
    if (layer && (layer->locked() || !layer->visible()))
        color = QColor(255, 200, 200);
    return color;
}

QRectF MLayerListControl::rect()
{
    // Only on-screen squares count. With none, the result is an empty rect, which wheelEvent's
    // contains test always fails.
    QRectF bounds;
    int first = 0;
    int last = -1;
    visibleRows(first, last);
    for (int i = first; i <= last; ++i) {
        const QRectF square = squareRect(i);
        if (isOnScreen(square))
            bounds = bounds.united(square);
    }
    return bounds;
}

void MLayerListControl::paintGL()
{
    MLayerStack *stack = layers();
    MSettings *settings = MSettings::instance();
    if (!stack || !view() || !settings->showThumbnails() || !view()->viewContext())
        return;
    // The offset is clamped again on each paint, because the layer count, the thumbnail size or
    // the view size can change after it was set.
    clampOffset();
    // The vertex array is created here, on first use, when paintGL runs.
    if (!m_vao->isCreated())
        m_vao->create();
    const MDocumentParts &documentParts = *parts();
    MPaintEngine *engine = documentParts.paintEngine;
    const QRectF painted = documentParts.paper->paintedRect();
    const auto *widget = qobject_cast<const QWidget *>(m_viewObject.data());
    const double ratio = widget ? widget->devicePixelRatioF() : 1.0;
    const int viewHeight = int(std::lround(view()->viewRect().height() * ratio));
    // The frame's own size, which the strip's image matches pixel for pixel.
    const QSize deviceSize(int(std::ceil(view()->viewRect().width() * ratio)),
                           int(std::ceil(view()->viewRect().height() * ratio)));
    int first = 0;
    int last = -1;
    visibleRows(first, last);
    QVector<int> rows;
    QVector<QRectF> rects;
    QVector<MStripImage::Square> squares;
    // The loop goes from the top-most row down, in the same order as paint. In names-only mode,
    // only the current square gets a GL picture.
    for (int i = last; i >= first; --i) {
        const QRectF square = squareRect(i);
        if (!isOnScreen(square))
            continue;
        if (settings->showThumbnailsNamesOnly() && i != stack->currentRow())
            continue;
        MStripImage::Square shown;
        shown.color = squareColor(i, &shown.opacity);
        // floor and ceil cover every device pixel the square touches: with ratio 1.5, a square
        // from 10 to 70 takes columns 15 to 104.
        shown.pixels = QRect(QPoint(int(std::floor(square.left() * ratio)), int(std::floor(square.top() * ratio))),
                             QPoint(int(std::ceil(square.right() * ratio)) - 1,
                                    int(std::ceil(square.bottom() * ratio)) - 1));
        shown.layer = stack->at(i);
        if (shown.layer) {
            shown.revision = shown.layer->contentRevision();
            shown.tiles = shown.layer->tileCount();
        }
        rows.append(i);
        rects.append(square);
        squares.append(shown);
    }
    // The view's, for a thumbnail or the strip's image.
    const auto setUp = [&](MPaintParams &params) {
        params.context = view()->viewContext();
        params.parts = documentParts;
        params.rect = painted;
        params.clipToPaintedRect = true;
        params.programList = documentParts.programs;
        params.viewport = QRectF(view()->viewRect());
        params.vertexArray = m_vao;
    };
    const auto drawSquare = [&](int k) {
        const int i = rows.at(k);
        const QRectF &square = rects.at(k);
        double scale = 1.0;
        MGeometry::fitRect(painted, square, scale);
        // The paper is scaled to fit the square and centred on a pixel centre, so even a page
        // smaller than a pixel still shows.
        m_fit->fit(painted, scale, pixelCentre(square.center(), ratio));
        MPaintParams thumbnail;
        setUp(thumbnail);
        thumbnail.transform = m_fit;
        // qMax keeps the divisor at least 1 for an empty painted rect.
        thumbnail.levelScale = 2.0 / qMax(1.0, qMin(painted.width(), painted.height()));
        // The square's background colour and opacity go down before the layer's picture.
        engine->renderColorRect(&thumbnail, square, squares.at(k).color, squares.at(k).opacity);
        thumbnail.layer = stack->at(i);
        thumbnail.underLayer = stack->at(i - 1);
        thumbnail.setProgramName(QStringLiteral("basic"));
        thumbnail.opacity = 1.0;
        // When the cache draws the thumbnail, the lambda returns true; otherwise the layer is
        // rendered directly through the engine and it returns false.
        if (m_thumbnails->draw(&thumbnail, m_fit, squares.at(k).pixels, viewHeight))
            return true;
        engine->applyProgram(&thumbnail);
        return false;
    };
    MPaintParams params;
    setUp(params);
    // When the strip image cannot draw this frame, each square is drawn on its own instead.
    if (!m_strip->draw(&params, deviceSize, painted, squares, drawSquare)) {
        for (int k = 0; k < squares.size(); ++k)
            drawSquare(k);
    }
    // endFrame runs on every frame that reaches this point, whichever path drew the squares.
    m_thumbnails->endFrame();
}

void MLayerListControl::releaseGL()
{
    m_thumbnails->release();
    m_strip->release();
}

void MLayerListControl::paint(QPainter *painter)
{
    MLayerStack *stack = layers();
    MSettings *settings = MSettings::instance();
    if (!stack || !settings->showThumbnails())
        return;
    painter->save();
    // The overlay is drawn in view coordinates, the same ones squareRect uses, not the document's.
    painter->resetTransform();
    painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
    const bool namesOnly = settings->showThumbnailsNamesOnly();
    const double frameOpacity = settings->thumbnailOpacity();
    const int currentRow = stack->currentRow();
    int first = 0;
    int last = -1;
    visibleRows(first, last);
    // The frames and bars of the thumbnails other than the current one go
    // each as one path: one at a time, every thumbnail in sight cost a
    // blended stroke of its own in every frame. No two thumbnails overlap,
    // so each still gets its name, frame, bar and badge in that order.
    QPainterPath frames;
    QPainterPath bars;
    QRectF currentSquare;
    QRectF currentBar;
    QVector<QRectF> badges;
    for (int i = last; i >= first; --i) {
        const QRectF square = squareRect(i);
        if (!isOnScreen(square))
            continue;
        const MTextureLayer *layer = stack->at(i);
        const bool current = i == currentRow;
        // Names are written only on squares at least 100 wide.
        if (square.width() >= 100) {
            painter->setOpacity(1.0);
            painter->setFont(nameFont());
            painter->setPen(Qt::black);
            painter->drawText(nameRect(square), Qt::AlignLeft | Qt::AlignVCenter, layer->name());
        }
        // Only the current square gets the three icons and a darker frame at full opacity, so it
        // stays apart from the batched paths.
        if (current) {
            painter->setOpacity(1.0);
            painter->setPen(Qt::NoPen);
            const QString icons[] = {
                layer->visible() ? QStringLiteral(":/icons/visible.ico") : QStringLiteral(":/icons/hide.ico"),
                layer->locked() ? QStringLiteral(":/icons/lock-on.ico") : QStringLiteral(":/icons/lock-off.ico"),
                QStringLiteral(":/icons/edit.ico")};
            for (int k = 0; k < 3; ++k)
                painter->drawPixmap(iconRect(square, k).toRect(), QPixmap(icons[k]));
            currentSquare = square;
        } else {
            frames.addRect(square);
        }
        if (layer->opacity() != 1.0) {
            const QRectF bar = opacityBarRect(square, layer->opacity());
            if (current)
                currentBar = bar;
            else
                bars.addRect(bar);
        }
        if (layer->hasShader())
            badges.append(badgeRect(square));
    }
    painter->setOpacity(frameOpacity);
    painter->setPen(Qt::lightGray);
    // In names-only mode, the frames are filled white behind the names.
    painter->setBrush(namesOnly ? QBrush(Qt::white) : QBrush(Qt::NoBrush));
    painter->drawPath(frames);
    if (!currentSquare.isNull()) {
        painter->setOpacity(1.0);
        painter->setPen(Qt::darkGray);
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(currentSquare);
    }
    const QColor barColor(QStringLiteral("#0080ff"));
    painter->setPen(Qt::NoPen);
    painter->setOpacity(frameOpacity);
    painter->fillPath(bars, barColor);
    if (!currentBar.isNull()) {
        painter->setOpacity(1.0);
        painter->fillRect(currentBar, barColor);
    }
    painter->setOpacity(1.0);
    const QPixmap badge(QStringLiteral(":/icons/show-fx.ico"));
    for (const QRectF &rect : qAsConst(badges))
        painter->drawPixmap(rect.toRect(), badge);
    painter->restore();
}

void MLayerListControl::drawPictures(QPainter *painter, const QRectF &area)
{
    // Each of the six icons is drawn into the same area, one over another.
    for (const char *name : {":/icons/visible.ico", ":/icons/hide.ico", ":/icons/lock-on.ico", ":/icons/lock-off.ico",
                             ":/icons/edit.ico", ":/icons/show-fx.ico"})
        painter->drawPixmap(area.toRect(), QPixmap(QString::fromLatin1(name)));
}

int MLayerListControl::layerAt(const QPointF &viewPosition) const
{
    MLayerStack *stack = layers();
    // The search runs from the top-most row down and returns the first square that holds the
    // point, or -1. It does not check whether the square is on screen.
    for (int i = stack ? stack->count() - 1 : -1; i >= 0; --i) {
        if (squareRect(i).contains(viewPosition))
            return i;
    }
    return -1;
}

bool MLayerListControl::updateCursor(const QPointF &viewPosition)
{
    MLayerStack *stack = layers();
    if (!view() || !stack || !enabled() || !visible() || !MSettings::instance()->showThumbnails())
        return false;
    // Over an icon of the current layer, the cursor is an arrow; over any square, a pointing hand.
    // Returning true means this control set the cursor.
    if (stack->current()) {
        const QRectF square = squareRect(stack->currentRow());
        for (int k = 0; k < 3; ++k) {
            if (iconRect(square, k).contains(viewPosition)) {
                view()->setViewCursor(Qt::ArrowCursor);
                return true;
            }
        }
    }
    if (layerAt(viewPosition) >= 0) {
        view()->setViewCursor(Qt::PointingHandCursor);
        return true;
    }
    return false;
}

double MLayerListControl::along(const QPointF &point) const
{
    // The coordinate along the strip: x for the top and bottom edges, y for the left and right.
    return m_position == 1 || m_position == 3 ? point.x() : point.y();
}

bool MLayerListControl::mousePressEvent(MEvent *e)
{
    MLayerStack *stack = layers();
    if (!enabled() || !visible() || !stack || !view() || !MSettings::instance()->showThumbnails())
        return false;
    const QPointF point = e->viewPosition;
    // The press position is kept as the start of a drag scroll.
    m_lastPosition = point;
    // Icons and the badge answer only on the current layer's square, and only while that square is
    // on screen.
    if (MTextureLayer *layer = stack->current()) {
        const int row = stack->currentRow();
        const QRectF square = squareRect(row);
        if (isOnScreen(square)) {
            if (iconRect(square, VisibilityIcon).contains(point)) {
                view()->layerEdits()->showLayer(row);
                view()->repaintView();
                return true;
            }
            if (iconRect(square, LockIcon).contains(point)) {
                view()->layerEdits()->lockLayer(row);
                view()->repaintView();
                return true;
            }
            if (iconRect(square, EditIcon).contains(point)) {
                emit editLayer(row);
                view()->repaintView();
                return true;
            }
            if (layer->hasShader() && badgeRect(square).contains(point)) {
                emit editShaderParams();
                view()->repaintView();
                return true;
            }
        }
    }
    const int row = layerAt(point);
    if (row < 0)
        return false;
    // A click on any other square selects its layer and starts scrolling the strip with the drag.
    emit layerSelected(row);
    stack->setCurrentRow(row);
    view()->repaintView();
    m_dragging = true;
    return true;
}

bool MLayerListControl::wheelEvent(QWheelEvent *e)
{
    MLayerStack *stack = layers();
    // With a modifier the wheel is the tools' and the view's (Alt for the
    // brush's radius), wherever the pointer is.
    if (!enabled() || !visible() || !stack || !view() || !MSettings::instance()->showThumbnails()
        || e->modifiers() != Qt::NoModifier || !rect().contains(e->position()))
        return false;
    const int delta = e->angleDelta().y() != 0 ? e->angleDelta().y() : e->angleDelta().x();
    // A notch moves the strip by a thumbnail, towards the lower layers when
    // the wheel turns towards the painter.
    m_offset -= delta * (size() + 5) / 120;
    clampOffset();
    view()->repaintView();
    e->accept();
    return true;
}

bool MLayerListControl::mouseMoveEvent(MEvent *e)
{
    if (!m_dragging)
        return false;
    // The strip follows the pointer: dragging up by 20 on a left strip adds 20 to the offset and
    // moves the squares up by 20. The offset is not clamped here; paintGL clamps it. Each event's
    // fraction of a unit is dropped.
    m_offset += int(along(m_lastPosition) - along(e->viewPosition));
    m_lastPosition = e->viewPosition;
    if (view())
        view()->repaintView();
    return true;
}

bool MLayerListControl::mouseReleaseEvent(MEvent *)
{
    m_dragging = false;
    // Returning false lets the release go on to the view while the drag ends.
    return false;
}

bool MLayerListControl::mouseDoubleClickEvent(MEvent *e)
{
    MLayerStack *stack = layers();
    if (!enabled() || !visible() || !stack)
        return false;
    const int row = layerAt(e->viewPosition);
    if (row < 0)
        return false;
    // A double-click on any square, even one that is not current, asks for that layer to be
    // edited.
    emit editLayer(row);
    return true;
}

void MLayerListControl::setPosition(int value)
{
    if (value == m_position)
        return;
    m_position = value;
    if (view())
        view()->repaintView();
}

void MLayerListControl::ensureVisible(int row)
{
    if (!layers() || !layers()->at(row) || isOnScreen(squareRect(row)))
        return;
    // An offset equal to the row's place puts its square at the very start of the strip, inside
    // the margin of 10, unless the clamp holds it back.
    m_offset = qBound(0, place(row), maximumOffset());
}
