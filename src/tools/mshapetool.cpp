/*
 * Places one shape from the library as a floating item that a press puts down and the frame's
 * handles move, resize and rotate, until apply pastes its rendered image into the layer or
 * applyAsSelection turns its outline into a selection. The outline lives in m_path, centred on the
 * origin, and m_position is its centre on the canvas. Width, height and angle each rebuild the
 * outline from the library's current shape. An empty m_path means nothing is placed, and most
 * handlers branch on it. Stroke and brush settings are read when the tool starts and written when
 * it is destroyed.
 */
#include "mshapetool.h"

#include "manimframe.h"
#include "mbrushstyle.h"
#include "mevent.h"
#include "mgeometry.h"
#include "mlayeredits.h"
#include "msettings.h"
#include "mshape.h"
#include "mselection.h"
#include "mselectiontool.h"
#include "mshapelist.h"
#include "mstrokestyle.h"
#include "mtools.h"
#include "mtoolvalues.h"
#include "mtransform.h"
#include "mutility.h"
#include "mviewport.h"

#include <QKeyEvent>
#include <QLineF>
#include <QPainter>
#include <QtMath>

namespace {
const QString group = QStringLiteral("ShapeTool");
} // namespace

// The result is in canvas coordinates: hitTest maps it through the view transform.
QPointF MShapeTool::eventPosition(const MEvent *event)
{
    return QPointF(event->inputs[MEnum::biPositionX], event->inputs[MEnum::biPositionY]);
}

MShapeTool::MShapeTool(ToolId toolId, QObject *parent)
    : MPlacingTool(toolId, parent)
    , m_brushStyle(new MBrushStyle(this))
    , m_strokeStyle(new MStrokeStyle(this))
{
    set_pointId(MToolValues::ShapePoints);
    init();
    followColors();
}

MShapeList *MShapeTool::shapes() const
{
    return m_shapes;
}

// The old library is disconnected from every slot of this tool; after that, each change of the new
// library's current row calls setShape. Passing the same library again emits nothing.
void MShapeTool::setShapes(MShapeList *shapes)
{
    if (shapes == m_shapes)
        return;
    if (m_shapes)
        disconnect(m_shapes, nullptr, this, nullptr);
    m_shapes = shapes;
    if (shapes)
        connect(shapes, &MTableModel::currentRowChanged, this, &MShapeTool::setShape);
    emit shapesChanged(shapes);
}

// Settings are saved here, so changes made during the session persist only when the tool is
// destroyed.
MShapeTool::~MShapeTool()
{
    writeSettings();
}

void MShapeTool::init()
{
    m_rotationCursor = QCursor(QPixmap(QStringLiteral(":/icons/rotation.ico")), 8, 8);
    // The grab mode is reset before the size setters run, so their computeBuildPath calls do
    // nothing while no item is placed.
    m_grabMode = NoGrab;
    m_strokeStyle->set_dashLength(0);
    m_strokeStyle->set_strokeSize(3);
    m_strokeStyle->set_strokeColor(Qt::darkGray);
    m_strokeStyle->set_strokeStyle(MStrokeStyle::SolidLine);
    setFirstPoint(QPointF(0, 0));
    setWidth(100);
    setHeight(100);
    setAngle(0);
    m_initialSize = QSizeF(100, 100);
    // The icon order, top-left, top-right, bottom-left, bottom-right, matches the corner order
    // paintFrame draws them in.
    const char *icons[] = {":/icons/rotate-topleft.ico", ":/icons/rotate-topright.ico", ":/icons/rotate-bottomleft.ico",
                           ":/icons/rotate-bottomright.ico"};
    for (int i = 0; i < 4; ++i)
        m_rotationIcons[i] = QIcon(QString::fromLatin1(icons[i]));
    m_path = QPainterPath();
    set_selectionMode(0);
    // Runs last so saved values override the stroke size, colour and style set above; dash length
    // is not saved and stays 0.
    readSettings();
}

void MShapeTool::readSettings()
{
    MSettings *settings = MSettings::instance();
    settings->beginGroup(group);
    m_strokeStyle->set_strokeSize(settings->value(QStringLiteral("strokeSize"), 3).toDouble());
    m_strokeStyle->set_strokeColor(settings->value(QStringLiteral("strokeColor"), QColor(Qt::darkGray)).value<QColor>());
    m_strokeStyle->set_strokeStyle(settings->value(QStringLiteral("strokeStyle"), int(MStrokeStyle::SolidLine)).toInt());
    m_brushStyle->set_gradientColor(settings->value(QStringLiteral("gradientColor"), QColor(Qt::white)).value<QColor>());
    m_brushStyle->set_gradientStyle(settings->value(QStringLiteral("gradientStyle"), int(MBrushStyle::SolidGradient)).toInt());
    settings->endGroup();
}

void MShapeTool::writeSettings() const
{
    MSettings *settings = MSettings::instance();
    settings->beginGroup(group);
    settings->setValue(QStringLiteral("strokeSize"), m_strokeStyle->strokeSize());
    settings->setValue(QStringLiteral("strokeColor"), m_strokeStyle->strokeColor());
    settings->setValue(QStringLiteral("strokeStyle"), m_strokeStyle->strokeStyle());
    settings->setValue(QStringLiteral("gradientColor"), m_brushStyle->gradientColor());
    settings->setValue(QStringLiteral("gradientStyle"), m_brushStyle->gradientStyle());
    settings->endGroup();
}

// The three setters do nothing for an equal value; otherwise they rebuild the outline before
// emitting, so listeners already see the new path.
void MShapeTool::setWidth(double width)
{
    if (m_width == width)
        return;
    m_width = width;
    computeBuildPath();
    emit widthChanged(width);
    emit toolChanged(this);
}

void MShapeTool::setHeight(double height)
{
    if (m_height == height)
        return;
    m_height = height;
    computeBuildPath();
    emit heightChanged(height);
    emit toolChanged(this);
}

void MShapeTool::setAngle(double angle)
{
    if (m_angle == angle)
        return;
    m_angle = angle;
    computeBuildPath();
    emit angleChanged(angle);
    emit toolChanged(this);
}

void MShapeTool::setFirstPoint(const QPointF &point)
{
    // Changes of at most 1e-12 on both axes count as the same point and emit nothing.
    if (qAbs(point.x() - m_position.x()) <= 1e-12 && qAbs(point.y() - m_position.y()) <= 1e-12)
        return;
    m_position = point;
    emit imagePointChanged(point);
    emit toolChanged(this);
}

// Only while nothing is placed does the tool take the shape's own size; a placed item keeps its
// size and takes the new shape's outline.
void MShapeTool::setShape()
{
    if (!m_shapes)
        return;
    if (m_path.isEmpty()) {
        MShape *shape = m_shapes->currentShape();
        setWidth(shape->width());
        setHeight(shape->height());
    }
    computeBuildPath();
}

// Returns to the size recorded at the press that placed the item, with no rotation.
void MShapeTool::resetTransfo()
{
    setAngle(0);
    setWidth(m_initialSize.width());
    setHeight(m_initialSize.height());
}

void MShapeTool::computeBuildPath()
{
    // Only a placed item has an outline; the size alone waits for the press.
    if (!m_shapes || (m_path.isEmpty() && m_grabMode != MoveGrab)) {
        emit toolChanged(this);
        return;
    }
    MShape *shape = m_shapes->currentShape();
    // The box's position does not matter because rotatedAndCentred recentres the result: for 100
    // by 60 the box is (50, -30, 100, 60), and the outline returned has its bounds centred on (0,
    // 0).
    m_path = rotatedAndCentred(shape->buildPath(QRectF(m_width / 2, -m_height / 2, m_width, m_height)), m_angle);
    emit toolChanged(this);
}

void MShapeTool::setColor(const QColor &color, Qt::KeyboardModifiers modifiers)
{
    applyColor(m_strokeStyle, m_brushStyle, color, modifiers);
}

// Control sets the stroke colour and wins over Shift, which sets the gradient colour; without
// either the brush colour changes.
void MShapeTool::applyColor(MStrokeStyle *stroke, MBrushStyle *brush, const QColor &color,
                            Qt::KeyboardModifiers modifiers)
{
    if (modifiers.testFlag(Qt::ControlModifier))
        stroke->set_strokeColor(color);
    else if (modifiers.testFlag(Qt::ShiftModifier))
        brush->set_gradientColor(color);
    else
        brush->set_brushColor(color);
}

// Rotates about the outline's bounding centre, then shifts so that the rotated bounds are centred
// on the origin, which keeps m_position as the item's centre at any angle.
QPainterPath MShapeTool::rotatedAndCentred(const QPainterPath &path, double angle)
{
    const QPointF centre = path.boundingRect().center();
    QTransform transform;
    transform.translate(centre.x(), centre.y());
    transform.rotate(angle);
    transform.translate(-centre.x(), -centre.y());
    QPainterPath turned = transform.map(path);
    turned.translate(-turned.boundingRect().center());
    return turned;
}

// Grown by half the stroke so that the frame and the rendered image include the whole stroke: a
// stroke of 3 adds 1.5 on each side.
QRectF MShapeTool::itemRect() const
{
    const double grow = m_strokeStyle->strokeSize() / 2;
    return m_path.boundingRect().adjusted(-grow, -grow, grow, grow).translated(m_position);
}

// Works in view pixels, so the zones keep their size at any zoom: one 10 by 10 square around a
// point 10 pixels out diagonally from each corner, where paintFrame draws the rotation icons.
bool MShapeTool::inRotationZone(const QRectF &frame, const QPointF &viewPoint)
{
    const QPointF zones[] = {frame.topLeft() + QPointF(-10, -10), frame.topRight() + QPointF(10, -10),
                             frame.bottomLeft() + QPointF(-10, 10), frame.bottomRight() + QPointF(10, 10)};
    for (const QPointF &zone : zones) {
        if (MTool::centeredRect(zone, QSizeF(10, 10)).contains(viewPoint))
            return true;
    }
    return false;
}

// The angle turned between the current direction and the press direction, in degrees, is added to
// the angle at press, snapped down to the step and wrapped at 360. With 30 at press and a turn of
// 47.8 the sum is 77, and a step of 5 gives 75.
int MShapeTool::draggedAngle(const QPointF &centre, const QPointF &press, const QPointF &p, int angleAtPress, int step)
{
    const double a = QLineF(centre, p).angleTo(QLineF(centre, press));
    int n = int(a + angleAtPress);
    n -= n % step;
    return n % 360;
}

// The dashes follow the animation's pattern and offset, so the frame's ants move as the animation
// steps. Icons sit 10 pixels outside each corner, in the order of rotationIcons.
void MShapeTool::paintFrame(QPainter *painter, const QRectF &frame, const MAnimFrame *animation,
                            const QVector<QPointF> &handles, const QIcon *rotationIcons)
{
    QPen dashed(Qt::darkGreen, 1);
    dashed.setDashPattern(animation->dashPattern);
    dashed.setDashOffset(animation->dashOffset);
    painter->setPen(dashed);
    painter->setBrush(Qt::NoBrush);
    painter->drawRect(frame);
    painter->setPen(QPen(Qt::darkGreen, 1));
    painter->setBrush(Qt::green);
    for (const QPointF &handle : handles)
        MTool::drawHandle(painter, handle, 10);
    const QRectF outer = frame.adjusted(-10, -10, 10, 10);
    const QPointF corners[] = {outer.topLeft(), outer.topRight(), outer.bottomLeft(), outer.bottomRight()};
    for (int i = 0; i < 4; ++i)
        MTool::drawIcon(painter, corners[i], rotationIcons[i], 16);
}

// The origin is moved to the image's centre because the outline is centred on the origin; the
// image size is the rectangle's, cut to whole pixels.
QImage MShapeTool::renderPath(const QPainterPath &path, const QRectF &rect, const QBrush &brush, const QPen &pen)
{
    QImage image;
    MUtility::newImage(image, int(rect.width()), int(rect.height()), true);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.translate(image.width() / 2.0, image.height() / 2.0);
    painter.setBrush(brush);
    painter.setPen(pen);
    painter.drawPath(path);
    return image;
}

// How far past the outline the pen can paint. A pen of width 4 with miter joins and limit 2
// reaches 2 × 2 = 4; with square caps and round joins it reaches 2 × 1.414 ≈ 2.83.
double MShapeTool::penReach(const QPen &pen)
{
    if (pen.style() == Qt::NoPen)
        return 0.0;
    // A cosmetic pen paints at least one pixel.
    const double half = (pen.isCosmetic() ? qMax(1.0, pen.widthF()) : pen.widthF()) / 2;
    const double join = pen.joinStyle() == Qt::MiterJoin ? qMax(1.0, pen.miterLimit()) : 1.0;
    const double cap = pen.capStyle() == Qt::SquareCap ? M_SQRT2 : 1.0;
    return half * qMax(join, cap);
}

// Draws only the pixels of the rectangle piece of a path placed at origin. Each subpath is kept
// when its control points come near the piece. With piece (100, 100, 50, 50), origin (80, 80) and
// a pen reach of 1.5, the area tested in path coordinates is (20, 20, 50, 50) grown by 2.5, which
// is (17.5, 17.5, 55, 55). Returns a null image when no subpath comes near the piece.
QImage MShapeTool::renderPathPiece(const QPainterPath &path, const QPointF &origin, const QRect &piece,
                                   const QBrush &brush, const QPen &pen)
{
    // A pixel more, for the antialiased edge.
    const double reach = penReach(pen) + 1.0;
    const QRectF wanted = QRectF(piece).translated(-origin).adjusted(-reach, -reach, reach, reach);
    // A closed outline that lies wholly outside the piece adds nothing inside
    // it, whatever the fill rule: the others are left out, so that the
    // drawing stays small in both time and coordinates.
    QPainterPath part;
    part.setFillRule(path.fillRule());
    QPainterPath outline;
    const auto keep = [&]() {
        if (!outline.isEmpty() && outline.controlPointRect().intersects(wanted))
            part.addPath(outline);
        outline = QPainterPath();
    };
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element element = path.elementAt(i);
        if (element.isMoveTo()) {
            keep();
            outline.moveTo(element);
        } else if (element.isLineTo()) {
            outline.lineTo(element);
        } else if (element.isCurveTo() && i + 2 < path.elementCount()) {
            outline.cubicTo(element, path.elementAt(i + 1), path.elementAt(i + 2));
            i += 2;
        }
    }
    keep();
    if (part.isEmpty())
        return QImage();
    QImage image;
    MUtility::newImage(image, piece.width(), piece.height(), true);
    if (image.isNull())
        return image;
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, true);
    // Places the path's origin at origin, measured from the piece's top-left pixel.
    painter.translate(origin - QPointF(piece.topLeft()));
    painter.setBrush(brush);
    painter.setPen(pen);
    painter.drawPath(part);
    return image;
}

// Tested in view coordinates so that grab distances stay the same at every zoom. The order decides
// ties: rotation zones first, then the eight handles within 10 pixels, corners before edges, then
// the inside of the outline for a move.
int MShapeTool::hitTest(const QPointF &canvasPoint) const
{
    MViewPort *view = this->view();
    if (!view)
        return NoGrab;
    const QRectF frame = view->transform()->mapRect(itemRect());
    const QPointF v = view->transform()->map(canvasPoint);
    if (inRotationZone(frame, v))
        return RotateGrab;
    const struct { QPointF point; int mode; } handles[] = {
        {frame.topLeft(), TopLeftGrab}, {frame.topRight(), TopRightGrab},
        {frame.bottomLeft(), BottomLeftGrab}, {frame.bottomRight(), BottomRightGrab},
        {QPointF(frame.left(), frame.center().y()), LeftGrab}, {QPointF(frame.right(), frame.center().y()), RightGrab},
        {QPointF(frame.center().x(), frame.top()), TopGrab}, {QPointF(frame.center().x(), frame.bottom()), BottomGrab}};
    for (const auto &handle : handles) {
        if (QLineF(handle.point, v).length() <= 10)
            return handle.mode;
    }
    if (m_path.translated(m_position).contains(canvasPoint))
        return MoveGrab;
    return NoGrab;
}

bool MShapeTool::mousePressEvent(MEvent *event)
{
    if (!view() || event->button == Qt::RightButton)
        return false;
    const QPointF p = eventPosition(event);
    // Every field recorded here is recorded again below when the press places a new item, because
    // placing changes the position.
    m_grabMode = m_path.isEmpty() ? NoGrab : hitTest(p);
    m_pressPoint = p;
    m_positionAtPress = m_position;
    m_rectAtPress = MTool::centeredRect(m_position, QSizeF(m_width, m_height));
    m_angleAtPress = int(m_angle);
    // A press with nothing placed puts the item at the grid-snapped point, remembers its size for
    // resetTransfo, and starts the ants every 100 ms; MoveGrab lets the same drag carry the item.
    if (m_path.isEmpty()) {
        m_initialSize = QSizeF(m_width, m_height);
        setFirstPoint(onGrid(p));
        m_positionAtPress = m_position;
        m_rectAtPress = MTool::centeredRect(m_position, QSizeF(m_width, m_height));
        m_grabMode = MoveGrab;
        computeBuildPath();
        m_animation->start(100);
        showText(tr("Press enter key or apply button to include the item in the current layer."));
    }
    return true;
}

void MShapeTool::mouseMoveEvent(MEvent *event)
{
    if (!view() || event->button == Qt::RightButton)
        return;
    const QPointF p = eventPosition(event);
    // The offset from the press is snapped to the grid, so each move goes by whole grid steps from
    // where the press found the item.
    const QPointF d = onGrid(p - m_pressPoint);
    if (m_grabMode == MoveGrab) {
        setFirstPoint(onGrid(m_positionAtPress + d));
    } else if (m_grabMode == RotateGrab) {
        // Rotation turns about the item's centre in steps of 5 degrees, or 1 degree while Alt is
        // held.
        setAngle(draggedAngle(m_position, m_pressPoint, p, m_angleAtPress, event->hasAltModifier() ? 1 : 5));
    } else if (m_grabMode >= TopGrab && m_grabMode <= BottomRightGrab) {
        const QRectF r = MTool::resizeRect(m_grabMode, d, m_rectAtPress, !event->hasControlModifier());
        setWidth(r.width());
        setHeight(r.height());
        setFirstPoint(r.center());
    }
    if (!m_path.isEmpty())
        computeBuildPath();
}

// Without a placed item the cursor is a cross, inviting a press to place; over nothing it is an
// arrow.
void MShapeTool::cursorFor(int mode)
{
    switch (mode) {
    case MoveGrab: setCursor(Qt::SizeAllCursor); break;
    case TopGrab: case BottomGrab: setCursor(Qt::SizeVerCursor); break;
    case LeftGrab: case RightGrab: setCursor(Qt::SizeHorCursor); break;
    case TopLeftGrab: case BottomRightGrab: setCursor(Qt::SizeFDiagCursor); break;
    case TopRightGrab: case BottomLeftGrab: setCursor(Qt::SizeBDiagCursor); break;
    case RotateGrab: setCursor(m_rotationCursor); break;
    default: setCursor(m_path.isEmpty() ? Qt::CrossCursor : Qt::ArrowCursor); break;
    }
}

void MShapeTool::mouseHoverEvent(MEvent *event)
{
    cursorFor(m_path.isEmpty() ? NoGrab : hitTest(eventPosition(event)));
}

bool MShapeTool::updateCursor(const QPointF &viewPosition, double)
{
    MViewPort *view = this->view();
    if (!view)
        return false;
    // The view position is mapped back to the canvas before hit testing, as hitTest expects.
    cursorFor(m_path.isEmpty() ? NoGrab : hitTest(view->transform()->mapFromView(viewPosition)));
    return true;
}

// The item is dropped without being pasted.
bool MShapeTool::dropForEscape()
{
    m_path = QPainterPath();
    emit toolChanged(this);
    return true;
}

void MShapeTool::paint(QPainter *painter)
{
    MViewPort *view = this->view();
    if (!visible() || !view || m_path.isEmpty())
        return;
    const QTransform matrix = view->transform()->matrix();
    painter->setRenderHint(QPainter::Antialiasing, true);
    // The brush is sized to the outline's bounds, so gradients span the item as drawn.
    painter->setBrush(m_brushStyle->brush(m_path.boundingRect()));
    painter->setPen(m_strokeStyle->pen());
    QTransform item;
    item.translate(m_position.x(), m_position.y());
    // The item's translation is applied before the view matrix, so the outline is drawn at its
    // canvas position and then shown through the view.
    painter->setTransform(item * matrix);
    painter->drawPath(m_path);

    // The frame and handles are drawn in view coordinates, and the view matrix is put back
    // afterwards for the painting that follows.
    painter->resetTransform();
    const QRectF frame = view->transform()->mapRect(itemRect());
    paintFrame(painter, frame, m_animation,
               {frame.topLeft(), frame.topRight(), frame.bottomLeft(), frame.bottomRight(),
                QPointF(frame.left(), frame.center().y()), QPointF(frame.right(), frame.center().y()),
                QPointF(frame.center().x(), frame.top()), QPointF(frame.center().x(), frame.bottom())},
               m_rotationIcons);
    painter->setTransform(matrix);
}

QImage MShapeTool::renderImage() const
{
    if (!view() || m_path.isEmpty())
        return QImage();
    // The gradient follows the item's own axes, not its rotated bounds.
    return renderPath(m_path, itemRect(), m_brushStyle->brush(QRectF(-m_width / 2, -m_height / 2, m_width, m_height)),
                      m_strokeStyle->pen());
}

void MShapeTool::apply(Qt::KeyboardModifiers modifiers)
{
    MViewPort *view = this->view();
    // Nothing happens without a view or when canDraw refuses; the item then stays placed.
    if (!view || !canDraw(true))
        return;
    m_animation->stop();
    const QImage image = renderImage();
    if (!image.isNull())
        edits()->pasteImage(m_position, image, false, tr("Add a shape"), -1, QRectF(), 0);
    // With Control held the item stays, moved 10 pixels right and down, ready for another paste;
    // otherwise it is dropped.
    if (modifiers.testFlag(Qt::ControlModifier)) {
        setFirstPoint(m_position + QPointF(10, 10));
        m_animation->start(100);
    } else {
        m_path = QPainterPath();
    }
    setCursor(m_path.isEmpty() ? Qt::CrossCursor : Qt::ArrowCursor);
    emit toolChanged(this);
}

void MShapeTool::apply()
{
    apply(Qt::NoModifier);
}

void MShapeTool::applyAsSelection()
{
    if (!view() || m_path.isEmpty())
        return;
    // The outline is moved from its origin-centred form to its canvas position before being handed
    // to selectPath with the tool's selection mode.
    selectPath(m_path.translated(m_position), m_selectionMode);
    emit toolChanged(this);
}

