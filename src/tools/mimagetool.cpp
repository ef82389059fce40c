/*
 * Holds a picture floating over the canvas until it is pasted into a layer. The picture read from
 * a file or handed over is kept as m_source; rebuildDisplayed derives m_displayed from it, keyed
 * out when asked, and previewImage makes a copy small enough for the view. The geometry in
 * m_imagePoint, m_width, m_height and m_angle becomes m_outline through computeBuildPath, and a
 * non-empty outline is what counts as placed. A press records the state at press and a hit code,
 * which mouseMoveEvent uses to move, turn or resize. apply renders the picture and pastes it
 * through edits(), in one undo macro with a new layer when the document has none.
 */
#include "mimagetool.h"

#include "manimframe.h"
#include "mcanvas.h"
#include "mlayeredits.h"
#include "mlayerstack.h"
#include "mdocumentdescription.h"
#include "mevent.h"
#include "mlogger.h"
#include "mopengl.h"
#include "msettings.h"
#include "mshapetool.h"
#include "mtexturelayer.h"
#include "mtextureutility.h"
#include "mtools.h"
#include "mtransform.h"
#include "mundohistory.h"
#include "mutility.h"
#include "mwidgetutility.h"
#include "mviewport.h"

#include <QFileInfo>
#include <QKeyEvent>
#include <QLineF>
#include <QMessageBox>
#include <QPainter>

#include <cmath>
#include <limits>

MImageTool::MImageTool(ToolId toolId, QObject *parent)
    : MPlacingTool(toolId, parent)
{
    set_pointId(22);
    connect(this, &MImageTool::pinnedChanged, this, &MTool::refresh);
    // Any keying change rebuilds the displayed picture. The animation's ticks go to moveAnts
    // instead of a plain refresh, so a tick redraws only when part of the frame can be seen.
    connect(this, &MImageTool::transparentBackgroundChanged, this, &MImageTool::resetImage);
    connect(this, &MImageTool::keyColorChanged, this, &MImageTool::resetImage);
    connect(this, &MImageTool::useTopLeftPixelAsKeyColorChanged, this, &MImageTool::resetImage);
    disconnect(m_animation, &MAnimFrame::refresh, this, &MTool::refresh);
    connect(m_animation, &MAnimFrame::refresh, this, &MImageTool::moveAnts);
    init();
}

MImageTool::~MImageTool() = default;

// Generates the property setters: an equal value returns early, so no signal is sent and, for the
// keying values, resetImage does not run.
#define M_SETTER(name, member, type)                                                                                   \
    void MImageTool::set_##name(type value)                                                                            \
    {                                                                                                                  \
        if (member == value)                                                                                           \
            return;                                                                                                    \
        member = value;                                                                                                \
        emit name##Changed(value);                                                                                     \
    }
M_SETTER(pinned, m_pinned, bool)
M_SETTER(transparentBackground, m_transparentBackground, bool)
M_SETTER(useTopLeftPixelAsKeyColor, m_useTopLeftPixelAsKeyColor, bool)
M_SETTER(keyColor, m_keyColor, const QColor &)
M_SETTER(clipToSelection, m_clipToSelection, bool)
M_SETTER(opacity, m_opacity, double)
#undef M_SETTER

void MImageTool::init()
{
    m_hitCode = 0;
    m_rotationCursor = QCursor(QPixmap(QStringLiteral(":/icons/rotation.ico")), 8, 8);
    // Geometry goes through the setters so its signals reach listeners; the flags below are
    // assigned directly and send nothing.
    setImagePoint(QPointF(0, 0));
    setWidth(100);
    setHeight(100);
    setAngle(0);
    m_naturalWidth = 100;
    m_naturalHeight = 100;
    m_pinned = false;
    m_transparentBackground = false;
    m_clipToSelection = true;
    m_keyColor = Qt::white;
    m_opacity = 1.0;
    const char *icons[] = {":/icons/rotate-topleft.ico", ":/icons/rotate-topright.ico", ":/icons/rotate-bottomleft.ico",
                           ":/icons/rotate-bottomright.ico"};
    for (int i = 0; i < 4; ++i)
        m_cornerIcons[i] = QIcon(QString::fromLatin1(icons[i]));
    // The setters above built a 100 by 100 outline through computeBuildPath; it is cleared here so
    // init leaves nothing placed.
    m_outline = QPainterPath();
}

void MImageTool::computeBuildPath()
{
    // The outline is the picture's rectangle centred on the origin and turned by m_angle; it stays
    // relative to m_imagePoint and is translated wherever canvas coordinates are needed.
    QPainterPath rect;
    rect.addRect(QRectF(-m_width / 2, -m_height / 2, m_width, m_height));
    m_outline = MShapeTool::rotatedAndCentred(rect, m_angle);
    emit toolChanged(this);
}

void MImageTool::setAngle(double angle)
{
    if (m_angle == angle)
        return;
    m_angle = angle;
    emit angleChanged(angle);
    computeBuildPath();
}

void MImageTool::setWidth(double width)
{
    if (m_width == width)
        return;
    m_width = width;
    emit widthChanged(width);
    computeBuildPath();
}

void MImageTool::setHeight(double height)
{
    if (m_height == height)
        return;
    m_height = height;
    emit heightChanged(height);
    computeBuildPath();
}

void MImageTool::setImagePoint(const QPointF &point)
{
    // Both axes within 1e-12 count as the same point, so rounding noise sends no signal.
    if (qAbs(point.x() - m_imagePoint.x()) <= 1e-12 && qAbs(point.y() - m_imagePoint.y()) <= 1e-12)
        return;
    m_imagePoint = point;
    emit imagePointChanged(point);
    emit toolChanged(this);
}

void MImageTool::resetTransfo()
{
    setAngle(0);
    setWidth(m_naturalWidth);
    setHeight(m_naturalHeight);
}

void MImageTool::showApplyHint()
{
    showText(tr("Press enter key to apply the image in the current layer or click on the apply button in the toolbar."));
}

void MImageTool::setImage(const QImage &image)
{
    // The image is shown as given and marked up to date so rebuildDisplayed keeps it; m_source is
    // left as it was, so a later keying change rebuilds from that source and replaces this image.
    m_displayed = image;
    m_displayedUpToDate = true;
    m_rectAtPress = MTool::centeredRect(m_imagePoint, QSizeF(m_width, m_height));
    m_angleAtPress = int(m_angle);
    computeBuildPath();
    showApplyHint();
    emit toolChanged(this);
}

bool MImageTool::loadFromFile()
{
    MSettings *settings = MSettings::instance();
    const QString path = MWidgetUtility::askOpenFileName(tr("Images"), settings->lastFilesDir(),
                                                   MUtility::imageFileFilter(false).join(QStringLiteral(";;")));
    // A cancelled dialog also forgets any picture held, so the next press finds nothing to place.
    if (path.isEmpty()) {
        forgetImage();
        return false;
    }
    settings->set_lastFilesDir(QFileInfo(path).absolutePath());
    QString reason;
    QImage image = MImageFile::read(path, &reason, MDocumentDescription::imageCheck());
    if (image.isNull()) {
        // The painter asked for this file: say why nothing appears.
        forgetImage();
        // The reason is logged in full and also passed to the message box.
        MLogger::systemError(QStringLiteral("Unable to read %1: %2").arg(path, reason));
        MWidgetUtility::showMessage(QMessageBox::Warning, tr("Images"),
                              tr("The image file \"%1\" cannot be read.").arg(QFileInfo(path).fileName()),
                              QMessageBox::Ok, QMessageBox::NoButton, reason);
        return false;
    }
    loadFromImage(std::move(image), QPointF(0, 0));
    return true;
}

void MImageTool::forgetImage()
{
    // What is shown comes from the source: a forgotten source leaves nothing to place.
    m_source = QImage();
    m_displayed = QImage();
    m_displayedUpToDate = false;
    m_outline = QPainterPath();
    emit toolChanged(this);
}

void MImageTool::loadFromImage(QImage image)
{
    loadFromImage(std::move(image), QPointF(0, 0));
}

void MImageTool::loadFromImage(QImage image, const QPointF &point)
{
    // A null image leaves the current picture and its placement untouched.
    if (image.isNull())
        return;
    // The old picture goes before the new one is converted: a large one
    // would otherwise be held twice.
    m_source = m_displayed = m_preview = QImage();
    // Zero resets the preview key, so the next previewImage computes its copy afresh.
    m_previewKey = 0;
    // convertTo() detaches even when the format is already right: a picture
    // shared with the clipboard would be copied whole.
    if (image.format() != QImage::Format_ARGB32_Premultiplied)
        image.convertTo(QImage::Format_ARGB32_Premultiplied);
    m_source = std::move(image);
    m_displayedUpToDate = false;
    rebuildDisplayed();
    refresh();
    // The natural size is read from the converted picture; resetTransfo returns to it.
    m_naturalWidth = m_source.width();
    m_naturalHeight = m_source.height();
    // Through the setters: the bar's boxes show the picture now held.
    setWidth(m_naturalWidth);
    setHeight(m_naturalHeight);
    setAngle(0);
    setImagePoint(point);
    // When the new picture has the size, angle and point of the old one, every setter above
    // returns early; this call still builds the outline and announces the change, for example
    // after forgetImage had emptied it.
    computeBuildPath();
}

void MImageTool::rebuildDisplayed()
{
    if (m_displayedUpToDate)
        return;
    m_displayedUpToDate = true;
    m_displayed = m_source;
    // Without keying, or with no source, the displayed image shares the source's data.
    if (!m_transparentBackground || m_source.isNull())
        return;
    // The top-left pixel, when chosen, overrides the key colour; a key that is itself fully
    // transparent leaves the picture as it is.
    const QColor key = m_useTopLeftPixelAsKeyColor ? m_source.pixelColor(0, 0) : m_keyColor;
    if (key.alpha() != 0)
        m_displayed = colorToAlpha(m_source, key);
}

QImage MImageTool::displayedImage()
{
    rebuildDisplayed();
    return m_displayed;
}

int MImageTool::previewBound()
{
    // Example: a driver that reports 2048 as its largest texture gives 2048; with no instance, no
    // reported size, or one above 4096, the bound stays 4096.
    int bound = 4096;
    if (const MOpenGL *opengl = MOpenGL::existingInstance(); opengl && opengl->maxTextureSize() > 0)
        bound = qMin(bound, opengl->maxTextureSize());
    return bound;
}

QImage MImageTool::previewImage()
{
    const QImage shown = displayedImage();
    // The preview is cached by the displayed image's cache key, so it is rebuilt only when the
    // displayed image itself changed.
    if (shown.cacheKey() == m_previewKey)
        return m_preview;
    m_previewKey = shown.cacheKey();
    // A picture the driver cannot take as one texture would be sent whole at
    // every frame and show as black; a smaller one is sent once and kept.
    const int bound = previewBound();
    if (shown.width() <= bound && shown.height() <= bound) {
        m_preview = shown;
    } else {
        // Example: with a bound of 4096, an 8000 by 2000 picture is scaled to 4096 by 1024;
        // expandedTo keeps a very thin picture from ending with a zero side.
        const QSize size = shown.size().scaled(bound, bound, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
        m_preview = shown.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    return m_preview;
}

void MImageTool::resetImage()
{
    // Called for each keying change; the rebuild always starts again from m_source.
    m_displayedUpToDate = false;
    rebuildDisplayed();
    refresh();
}

void MImageTool::flipHorizontal()
{
    // The flip works on the displayed image only and keeps it marked up to date, so the next
    // rebuild from m_source undoes it.
    m_displayed = displayedImage().mirrored(true, false);
    emit toolChanged(this);
}

void MImageTool::flipVertical()
{
    m_displayed = displayedImage().mirrored(false, true);
    emit toolChanged(this);
}

QRectF MImageTool::frame() const
{
    // The frame is in view coordinates: the bounding box of the turned outline, moved to the image
    // point and mapped through the view. A view must exist, since it is not checked here.
    MViewPort *view = this->view();
    return view->transform()->mapRect(m_outline.boundingRect().translated(m_imagePoint));
}

namespace {
// The handles' codes in the order they are hit and drawn: corners first.
constexpr int kHandleCodes[] = {6, 7, 8, 9, 4, 5, 2, 3};

QPointF handlePoint(int code, const QRectF &r)
{
    // Codes 2 to 5 are the middles of the top, bottom, left and right sides and 6 to 9 the
    // corners; any other code falls to the bottom-right corner.
    switch (code) {
    case 2: return QPointF(r.center().x(), r.top());
    case 3: return QPointF(r.center().x(), r.bottom());
    case 4: return QPointF(r.left(), r.center().y());
    case 5: return QPointF(r.right(), r.center().y());
    case 6: return r.topLeft();
    case 7: return r.topRight();
    case 8: return r.bottomLeft();
    default: return r.bottomRight();
    }
}

QVector<QPointF> handlePoints(const QRectF &r)
{
    // The points come in kHandleCodes order, corners first, which is the order the frame painting
    // receives them in.
    QVector<QPointF> points;
    for (int code : kHandleCodes)
        points << handlePoint(code, r);
    return points;
}
} // namespace

int MImageTool::hitTest(const QPointF &canvasPoint) const
{
    // Nothing placed, or no view to measure handles in, means nothing is hit.
    if (!view() || m_outline.isEmpty())
        return 0;
    // Tested in order: the rotation zone around the frame gives 10, a handle within 10 view pixels
    // gives its code (corners before sides, so on a small frame a corner wins), the turned outline
    // in canvas coordinates gives 1, and anything else gives 0.
    const QRectF f = frame();
    const QPointF v = view()->transform()->map(canvasPoint);
    if (MShapeTool::inRotationZone(f, v))
        return 10;
    for (int code : kHandleCodes) {
        if (QLineF(handlePoint(code, f), v).length() <= 10)
            return code;
    }
    return m_outline.translated(m_imagePoint).contains(canvasPoint) ? 1 : 0;
}

void MImageTool::resizeByHandle(const QPointF &offset, bool free)
{
    // The handles sit on the frame around the turned picture. Keeping the
    // ratio, the picture scales with its frame, whose dragged side follows
    // the pointer at any angle.
    if (!free) {
        // Example: a frame 200 wide at press dragged to 300 gives a scale of 1.5, so a picture 120
        // by 80 at press becomes 180 by 120, centred on the new frame.
        const QRectF r = MTool::resizeRect(m_hitCode, offset, m_frameAtPress, false);
        const double scale = r.width() / m_frameAtPress.width();
        setWidth(m_rectAtPress.width() * scale);
        setHeight(m_rectAtPress.height() * scale);
        setImagePoint(r.center());
        return;
    }
    // Freed, the drag moves the picture's own side (or corner) nearest the
    // handle by the pointer's way across it; the opposite one stays.
    QTransform turn;
    turn.rotate(m_angle);
    const QTransform back = turn.inverted();
    const QRectF own(-m_rectAtPress.width() / 2, -m_rectAtPress.height() / 2, m_rectAtPress.width(),
                     m_rectAtPress.height());
    // The picture's own handle of the same kind (side or corner) whose turned direction from the
    // centre lies most along the pressed frame handle's direction is chosen. Example: at 90
    // degrees the frame's right handle (5) picks the picture's top side (2), which the turn
    // carries to the right.
    const QPointF towards = handlePoint(m_hitCode, m_frameAtPress) - m_frameAtPress.center();
    const bool corner = m_hitCode >= 6;
    int code = m_hitCode;
    double best = -std::numeric_limits<double>::infinity();
    for (int candidate : kHandleCodes) {
        if ((candidate >= 6) != corner)
            continue;
        const QPointF p = turn.map(handlePoint(candidate, own));
        const double reach = QPointF::dotProduct(p, towards) / qMax(1e-12, std::hypot(p.x(), p.y()));
        // The 1e-9 margin keeps the earlier candidate on a tie, so the choice does not flip on
        // rounding.
        if (reach > best + 1e-9) {
            best = reach;
            code = candidate;
        }
    }
    // The offset is taken back into the picture's own axes; the new rectangle's centre is then
    // turned again and added to the point at press.
    const QRectF r = MTool::resizeRect(code, back.map(offset), own, true);
    setWidth(r.width());
    setHeight(r.height());
    setImagePoint(m_imagePointAtPress + turn.map(r.center()));
}

void MImageTool::cursorFor(int code)
{
    switch (code) {
    case 1: setCursor(Qt::SizeAllCursor); break;
    case 2: case 3: setCursor(Qt::SizeVerCursor); break;
    case 4: case 5: setCursor(Qt::SizeHorCursor); break;
    case 6: case 9: setCursor(Qt::SizeFDiagCursor); break;
    case 7: case 8: setCursor(Qt::SizeBDiagCursor); break;
    case 10: setCursor(m_rotationCursor); break;
    // No hit gives a cross while nothing is placed and an arrow beside a placed picture.
    default: setCursor(m_outline.isEmpty() ? Qt::CrossCursor : Qt::ArrowCursor); break;
    }
}

bool MImageTool::updateCursor(const QPointF &viewPosition, double)
{
    MViewPort *view = this->view();
    if (!view)
        return false;
    // The view position is mapped to canvas coordinates, which hitTest expects.
    cursorFor(hitTest(view->transform()->mapFromView(viewPosition)));
    return true;
}

void MImageTool::mouseHoverEvent(MEvent *event)
{
    cursorFor(hitTest(MShapeTool::eventPosition(event)));
}

bool MImageTool::mousePressEvent(MEvent *event)
{
    // The right button is left to other handlers.
    if (!view() || event->button == Qt::RightButton)
        return false;
    const QPointF p = MShapeTool::eventPosition(event);
    m_hitCode = 0;
    // With nothing placed, a press places the picture, asking for a file only when no displayed
    // image is held; after Escape the image is still held and is placed again directly.
    if (m_outline.isEmpty()) {
        // The grid point is taken before any file dialog opens.
        const QPointF aligned = onGrid(p);
        if (displayedImage().isNull())
            loadFromFile();
        if (displayedImage().isNull()) {
            m_outline = QPainterPath();
            return false;
        }
        m_rectAtPress = MTool::centeredRect(m_imagePoint, QSizeF(m_width, m_height));
        m_angleAtPress = int(m_angle);
        computeBuildPath();
        showApplyHint();
        setImagePoint(aligned);
        m_pressPoint = p;
        m_imagePointAtPress = m_imagePoint;
        // Taken again now that the picture has moved to the pressed point, so the drag starts from
        // where it lies.
        m_rectAtPress = MTool::centeredRect(m_imagePoint, QSizeF(m_width, m_height));
        m_frameAtPress = m_outline.boundingRect().translated(m_imagePoint);
        // The hit code from this same press lets the drag that follows move or resize the freshly
        // placed picture at once.
        m_hitCode = hitTest(p);
        emit toolChanged(this);
        return true;
    }
    m_hitCode = hitTest(p);
    // A press on a placed picture starts the ants and records the state every drag step computes
    // from.
    m_animation->start(100);
    m_pressPoint = p;
    m_imagePointAtPress = m_imagePoint;
    m_rectAtPress = MTool::centeredRect(m_imagePoint, QSizeF(m_width, m_height));
    m_frameAtPress = m_outline.boundingRect().translated(m_imagePoint);
    // The angle at press is kept as a whole number of degrees.
    m_angleAtPress = int(m_angle);
    return true;
}

void MImageTool::mouseMoveEvent(MEvent *event)
{
    if (!view() || event->button == Qt::RightButton)
        return;
    const QPointF p = MShapeTool::eventPosition(event);
    // The offset from the press is snapped to the grid, and a move snaps the resulting point
    // again.
    const QPointF offset = onGrid(p - m_pressPoint);
    if (m_hitCode == 1) {
        setImagePoint(onGrid(m_imagePointAtPress + offset));
    } else if (m_hitCode == 10) {
        // The turn is measured around the image point, from the press point to the pointer,
        // starting at the angle at press with 5 as its step.
        setAngle(MShapeTool::draggedAngle(m_imagePoint, m_pressPoint, p, m_angleAtPress, 5));
    } else if (m_hitCode >= 2 && m_hitCode <= 9) {
        // The ratio holds unless Ctrl frees it.
        resizeByHandle(offset, event->hasControlModifier());
    }
    // Rebuilt and announced even after a plain move, whose setter leaves the outline as it was.
    if (!m_outline.isEmpty())
        computeBuildPath();
}

bool MImageTool::dropForEscape()
{
    // A drag under way moves, turns or resizes nothing any more: a resize
    // would place the picture again.
    m_hitCode = 0;
    // The image itself is kept, so the next press places it again without a file dialog.
    m_animation->stop();
    m_outline = QPainterPath();
    emit toolChanged(this);
    return true;
}

void MImageTool::paint(QPainter *painter)
{
    MViewPort *view = this->view();
    // A pinned picture is drawn even while the tool is not visible, but never without an outline.
    if ((!m_pinned && !visible()) || !view || m_outline.isEmpty())
        return;
    const QTransform matrix = view->transform()->matrix();
    painter->save();
    // The picture shows as much of itself as the paste will keep.
    QPainterPath kept;
    // The clip path is in canvas coordinates, so it is set under the view matrix alone, before the
    // picture's own turn is added.
    const bool clipped = keptInside(kept);
    if (clipped) {
        painter->setTransform(matrix);
        painter->setClipPath(kept, Qt::IntersectClip);
    }
    // A clip to an empty selection outline would hide everything, so drawing is skipped.
    if (!clipped || !kept.isEmpty()) {
        QTransform item;
        item.translate(m_imagePoint.x(), m_imagePoint.y());
        item.rotate(m_angle);
        // The picture is drawn centred on the origin in its own turned axes: translated to the
        // image point, rotated, then mapped by the view matrix.
        painter->setTransform(item * matrix);
        painter->setOpacity(m_opacity);
        painter->setRenderHint(QPainter::SmoothPixmapTransform, true);
        painter->drawImage(QRectF(-m_width / 2, -m_height / 2, m_width, m_height), previewImage());
    }
    painter->restore();
    // A pinned picture shows without its frame and handles.
    if (m_pinned)
        return;
    painter->save();
    // The frame is drawn in view pixels, since frame() already maps it through the view.
    painter->resetTransform();
    const QRectF f = frame();
    MShapeTool::paintFrame(painter, f, m_animation, handlePoints(f), m_cornerIcons);
    painter->restore();
}

void MImageTool::moveAnts()
{
    MViewPort *view = this->view();
    if (!view || m_outline.isEmpty() || m_pinned)
        return;
    // Each step draws the whole view again: a frame, its handles and icons
    // that lie wholly outside it (a picture larger than the view) have no
    // ants to show moving.
    const QRectF f = frame();
    // The frame is skipped when, grown by 20 on every side, it still misses the view, or when,
    // shrunk by 20, it still covers the whole view.
    const double reach = 20;
    const QRectF shown(view->viewRect());
    if (!f.adjusted(-reach, -reach, reach, reach).intersects(shown)
        || f.adjusted(reach, reach, -reach, -reach).contains(shown))
        return;
    refresh();
}

bool MImageTool::keptInside(QPainterPath &outline)
{
    MCanvas *canvas = document();
    // Nothing is clipped when the option is off, there is no canvas, or nothing is selected.
    if (!m_clipToSelection || !canvas || !canvas->selection()->hasSelection())
        return false;
    // The selection outline is read again only when the selection layer's content revision
    // changes; the initial all-ones revision makes the first call read it.
    const quint64 revision = canvas->selection()->layer()->contentRevision();
    if (revision != m_keptRevision) {
        m_keptOutline = canvas->selectionOutline();
        m_keptRevision = revision;
    }
    outline = m_keptOutline;
    return true;
}

QImage MImageTool::renderImage()
{
    const QImage picture = displayedImage();
    if (picture.isNull())
        return QImage();
    // Neither turned, resized nor faded: the picture lands as it is, without
    // a copy of what may be a large image.
    if (m_angle == 0 && m_opacity == 1.0 && m_width == picture.width() && m_height == picture.height())
        return picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // Otherwise the result is sized to the bounding box of the turned rectangle: 100 by 50 at 90
    // degrees needs 50 by 100, and at 45 degrees about 106 by 106; each side is at least one
    // pixel.
    QPainterPath rect;
    rect.addRect(QRectF(-m_width / 2, -m_height / 2, m_width, m_height));
    const QSizeF size = MShapeTool::rotatedAndCentred(rect, m_angle).boundingRect().size();
    QImage image;
    MUtility::newImage(image, qMax(1, qRound(size.width())), qMax(1, qRound(size.height())), true);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setOpacity(m_opacity);
    // Drawn from the result's centre, so the turned picture fills its bounding box.
    painter.translate(image.width() / 2.0, image.height() / 2.0);
    painter.rotate(m_angle);
    painter.drawImage(QRectF(-m_width / 2, -m_height / 2, m_width, m_height), picture);
    return image;
}

void MImageTool::apply(Qt::KeyboardModifiers modifiers)
{
    MViewPort *view = this->view();
    // A picture Escape took off the canvas is not pasted where it no longer shows.
    if (!view || !isPlaced() || displayedImage().isNull())
        return;
    // A document without layers gets one for the picture, which would
    // otherwise be lost; a refusal keeps it on the tool.
    const bool newLayer = layers()->count() == 0;
    // A refusal from canDraw returns before anything changes, keeping the picture placed.
    if (!newLayer && !canDraw(true))
        return;
    m_animation->stop();
    // Shift clips this paste to the selection even when the option is off.
    const bool clip = m_clipToSelection || modifiers.testFlag(Qt::ShiftModifier);
    // Wholly outside the selection it clips to, the picture would land
    // nothing: said, instead of a step that silently does nothing.
    QPainterPath kept;
    // keptInside answers only while the option is on, so a clip asked for by Shift alone skips
    // this check.
    if (!newLayer && keptInside(kept) && !kept.intersects(m_outline.translated(m_imagePoint))) {
        m_outline = QPainterPath();
        emit toolChanged(this);
        tell(tr("Nothing was pasted: the picture lay outside the selection, and \"Clip to selection\" keeps only "
                "what falls inside it. Paste it over the selection, or untick \"Clip to selection\"."));
        return;
    }
    MUtility::setBusyCursor();
    // The new layer and the paste share one macro, so a single undo takes both away.
    if (newLayer) {
        history()->beginMacro(tr("Paste an image"));
        edits()->appendLayer();
    }
    QImage picture = renderImage();
    // A picture too big to show unscaled that lands as it is, not kept
    // placed, is handed over to the paste, which lets go of its rows as
    // their tiles land: the tool would otherwise hold it whole beside them.
    const bool keptPlaced = modifiers.testFlag(Qt::ControlModifier);
    const int bound = previewBound();
    // The cache keys match only when renderImage returned the displayed image itself, through its
    // untouched fast path; the tool then drops all its references so the paste holds the only one.
    // Example: with a bound of 4096, a 6000 by 4000 picture pasted as it is leaves the tool empty,
    // and the next press asks for a file.
    if (!keptPlaced && picture.cacheKey() == m_displayed.cacheKey()
        && (picture.width() > bound || picture.height() > bound)) {
        m_source = m_displayed = m_preview = QImage();
        m_previewKey = 0;
        m_displayedUpToDate = false;
    }
    edits()->pasteImage(m_imagePoint, std::move(picture), clip, tr("Paste an image"), -1, QRectF(), 0);
    if (newLayer)
        history()->endMacro();
    // Ctrl keeps the picture placed, moved 10 units right and down, with its ants running again;
    // otherwise the outline goes and only the image stays held.
    if (keptPlaced) {
        setImagePoint(m_imagePoint + QPointF(10, 10));
        m_animation->start(100);
    } else {
        m_outline = QPainterPath();
    }
    emit toolChanged(this);
    MUtility::restoreCursor();
}

void MImageTool::apply()
{
    // No modifiers: clipping follows the option alone and the picture is not kept placed.
    apply(Qt::NoModifier);
}

