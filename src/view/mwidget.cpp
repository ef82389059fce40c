/*
 * Implements the canvas view as an OpenGL widget. It draws the document through a composer into a
 * frame target and turns mouse, tablet, wheel, key and drop input into tool samples and view
 * moves. The constructor wires the helpers: the sampler turns input into samples that route()
 * hands to the sample router; the navigator owns scale, rotation and translation; the pacer
 * decides which area a frame must draw; overlay steps redraw only what lies over the document.
 * paintGL tries an overlay-only frame first, otherwise draws a partial or whole frame, then the
 * overlay, then resolves the target into the widget's buffer. A brush rehearsal runs once the view
 * is idle, under a whole frame.
 */
#include "mwidget.h"

#include "mbrush.h"
#include "mbrushlist.h"
#include "mcanvas.h"
#include "mdocumentcomposer.h"
#include "mfreedmemory.h"
#include "mdocumentevents.h"
#include "meffectdrop.h"
#include "mframepacer.h"
#include "mframetarget.h"
#include "mmemoryshortage.h"
#include "mgeometry.h"
#include "mlayerlistcontrol.h"
#include "mlogger.h"
#include "minputsampler.h"
#include "mmouseinput.h"
#include "mmousefunctions.h"
#include "moverlaysteps.h"
#include "msettings.h"
#include "mshader.h"
#include "msamplerouter.h"
#include "mshaderlist.h"
#include "mtablet.h"
#include "mtexturelayer.h"
#include "mtools.h"
#include "mtoolvalues.h"
#include "mtransform.h"
#include "mvertexbuffer.h"
#include "mviewcaption.h"
#include "mviewnavigator.h"
#include "mwheelandkeys.h"

#include <QCoreApplication>
#include <QCursor>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QOpenGLPaintDevice>
#include <QOpenGLFunctions>
#include <QOpenGLVertexArrayObject>
#include <QPainter>
#include <QPainterPath>
#include <QPropertyAnimation>

#include <cmath>
#include <memory>
#include <utility>

namespace {
// Takes the value; false when the member had it already.
template <class T>
bool assign(T &member, const T &value)
{
    if (member == value)
        return false;
    member = value;
    return true;
}

} // namespace

MTools *MWidget::tools() const
{
    return m_router->tools();
}

void MWidget::setTools(MTools *tools)
{
    // Setting the same registry again leaves its connections as they are.
    if (tools == this->tools())
        return;
    // The old registry's signals to this view are cut first, so two registries never drive it at
    // once.
    if (this->tools())
        disconnect(this->tools(), nullptr, this, nullptr);
    m_router->setTools(tools);
    if (tools) {
        connect(tools, &MTools::showText, this, &MWidget::setText);
        connect(tools, &MTools::told, this, &MWidget::tell);
        // A change of tool ends the held gesture first.
        connect(tools, &MTools::currentToolAboutToChange, this, &MWidget::finishHeld);
    }
}

MTablet *MWidget::tablet() const
{
    // A handed tablet wins while one is set; otherwise the view's own tablet is used.
    return m_handedTablet ? m_handedTablet.data() : m_ownTablet.get();
}

void MWidget::setTablet(MTablet *tablet)
{
    // The filter comes off the tablet in use before the handed one changes, and goes onto
    // whichever tablet() gives afterwards.
    removeEventFilter(this->tablet());
    m_handedTablet = tablet;
    installEventFilter(this->tablet());
    m_sampler->setTablet(this->tablet());
}

MWidget::MWidget(MCanvas *document, QWidget *parent)
    : QOpenGLWidget(parent)
    , m_transform(new MTransform(this))
    , m_pacer(new MFramePacer([this](const QRect &area) { askFrame(area); }, this))
    , m_canvas(document)
    , m_router(new MSampleRouter(m_controls, [this] { repaintAll(); }))
    , m_sampler(new MInputSampler([this](MEvent *sample) { route(sample); }))
    , m_vao(nullptr)
{
    // The navigator counts a held button or a stroke under way as held, so its own fits wait for
    // both to end.
    m_navigator = new MViewNavigator(
        m_transform, this, [this] { return m_canvas->paper()->paintedRect(); },
        [this] { return m_sampler->buttonDown() || m_canvas->strokeInProgress(); });
    // readyToRehearse refuses while a zoom is under way, so the end of a zoom asks for the frame
    // that a waiting rehearsal needs.
    connect(m_navigator, &MViewNavigator::settled, this, [this] {
        if (m_rehearsalPending)
            askFrame();
    });
    m_sampler->setPositionSmoothing(m_alphaFilter);
    m_toolValues = new MToolValues(this);
    m_vao = new QOpenGLVertexArrayObject(this);
    m_frameTarget.reset(new MFrameTarget(4));
    m_overlaySteps = std::make_unique<MOverlaySteps>(m_frameTarget.get());
    m_composer = std::make_unique<MDocumentComposer>(m_canvas, m_transform, m_frameTarget.get(), m_vao,
                                                     [this] { makeFrameCurrent(); });
    // The four samples are the frame target's: the widget's own frame buffer
    // takes only the areas a frame drew.
    QSurfaceFormat surface = format();
    surface.setSamples(0);
    setFormat(surface);
    // The first swapped frame sets m_targetsWanted, once, and asks for a whole frame; every later
    // swap returns at the check.
    connect(this, &QOpenGLWidget::frameSwapped, this, [this]() {
        if (m_targetsWanted)
            return;
        m_targetsWanted = true;
        repaintAll();
    });
    // Both flags are read only here, so the layer-list control exists only for a view built
    // editable and interactive; the setters later neither add it nor remove it.
    if (!m_readOnly && m_interactive) {
        auto *layerList = new MLayerListControl(this);
        connect(layerList, &MLayerListControl::editShaderParams, this, &MWidget::editShaderParams);
        connect(layerList, &MLayerListControl::editLayer, this, &MWidget::editLayer);
        m_controls.append(layerList);
    }
    // The view's own tablet exists before setTablet(nullptr), so tablet() has one to filter.
    m_ownTablet = std::make_unique<MTablet>();
    setTablet(nullptr);
    m_mouseFunctions = std::make_unique<MMouseFunctions>();
    MWheelAndKeys::View view;
    view.updateCursor = [this](const QPointF &position) { updateCursor(position); };
    view.repaint = [this] { updateNow(); };
    view.canDraw = [this] { return canDraw(true); };
    view.erase = [this] { m_canvas->layerEdits()->erase(); };
    view.buttonHeld = [this] { return m_sampler->buttonDown(); };
    m_keys = std::make_unique<MWheelAndKeys>(m_controls, m_router.get(), m_mouseFunctions.get(), m_navigator,
                                             std::move(view));
    MMouseInput::Parts parts;
    parts.transform = m_transform;
    parts.sampler = m_sampler.get();
    parts.router = m_router.get();
    parts.pacer = m_pacer;
    parts.functions = m_mouseFunctions.get();
    parts.keys = m_keys.get();
    parts.controls = &m_controls;
    MMouseInput::View mouseView;
    mouseView.focus = [this] { setFocus(Qt::OtherFocusReason); };
    mouseView.stroking = [this] { return m_canvas->strokeInProgress(); };
    mouseView.paintedRect = [this] { return m_canvas->paper()->paintedRect(); };
    mouseView.repaint = [this] { updateNow(); };
    mouseView.route = [this](MEvent *sample) { route(sample); };
    mouseView.contextPanel = [this](const QPointF &position) { emit contextPanelRequested(position); };
    mouseView.shownArea = [this] { return isVisible() ? rect() : QRect(); };
    // A synchronous repaint with m_penLifted set, so this one frame paints the controls even while
    // a stroke is under way. m_frameAsked keeps the frame off the overlay-only path.
    mouseView.paintPenLifted = [this](const QRect &frame) {
        m_frameAsked = true;
        m_penLifted = true;
        repaint(frame);
        m_penLifted = false;
    };
    // The repaint interval is rounded up to whole milliseconds.
    m_mouse = std::make_unique<MMouseInput>(parts, std::move(mouseView), int(std::ceil(repaintInterval)));
    // A stroke goes through every sample the pointer gave: the samples that
    // queue up while the program is busy must not be merged into the last.
    QCoreApplication::setAttribute(Qt::AA_CompressHighFrequencyEvents, false);
    QCoreApplication::setAttribute(Qt::AA_CompressTabletEvents, false);
    setMouseTracking(true);
    setAcceptDrops(true);
    setFocusPolicy(Qt::StrongFocus);
    // The frame buffer keeps the last frame, so that a stroke's frame can
    // redraw only what the stroke changed.
    setUpdateBehavior(QOpenGLWidget::PartialUpdate);
    connect(m_canvas, &MCanvas::refreshNow, this, &MWidget::repaintAll);
    connect(m_canvas, QOverload<bool, const QRectF &>::of(&MCanvas::refresh), this, &MWidget::refresh);
    connect(m_canvas, &MCanvas::paintedRectChanged, this, &MWidget::onPaintedRectChanged);
    connect(m_canvas, &MCanvas::brushPrepared, this, &MWidget::rehearseStroke);
    // A closed document's textures that this view's context still holds go
    // only with its next frame: the heap can give them back after it.
    connect(m_canvas, &MCanvas::layerListReset, this, [this] {
        // The connection is shared with its own slot so that it can cut itself: the memory is
        // given back once per reset, after the first frame swapped since then.
        auto once = std::make_shared<QMetaObject::Connection>();
        *once = connect(this, &QOpenGLWidget::frameSwapped, this, [once] {
            QObject::disconnect(*once);
            MFreedMemory::giveBackWhenQuiet();
        });
    });
    // Every change of the document comes through this door first.
    connect(m_canvas->parts().events, &MDocumentEvents::heldGestureMustEnd, this,
            [this] { m_mouse->finishHeld(); });
    // A drag on the current layer ends before the current row changes.
    connect(m_canvas->layers(), &MLayerStack::currentRowAboutToChange, this,
            [this] { m_mouse->finishDragBeforeLayerChange(); });
    connect(MSettings::instance(), &MSettings::showGridChanged, this, &MWidget::repaintAll);
}

MWidget::~MWidget()
{
    delete m_vertexBuffer;
}

QPointF MWidget::cursorCanvasPosition() const
{
    return m_router->lastPosition();
}

MLayerStack *MWidget::layers() const
{
    return m_canvas->layers();
}

const MDocumentParts &MWidget::parts() const
{
    return m_canvas->parts();
}

MLayerEdits *MWidget::layerEdits() const
{
    return m_canvas->layerEdits();
}

MLayerCache *MWidget::layerCache() const
{
    return m_composer->layerCache();
}

bool MWidget::currentLayerEditable() const
{
    return m_canvas->layers()->currentLayerEditable();
}

QPointF MWidget::translation() const
{
    return m_transform->translation();
}

double MWidget::scale() const
{
    return m_transform->scale();
}

double MWidget::rotation() const
{
    return m_transform->rotation();
}

// ---------------------------------------------------------------- rendering

void MWidget::initializeGL()
{
    makeCurrent();
    // Any buffer from an earlier initialisation is deleted before the new one is made. A failed
    // create is only logged, and the view still counts as ready.
    delete m_vertexBuffer;
    m_vertexBuffer = new MVertexBuffer(30);
    if (!m_vertexBuffer->create())
        MLogger::log(QStringLiteral("System error: %1").arg(QStringLiteral("Can't create vertex buffer")));
    m_canvas->initializeGL();
    m_glReady = true;
    if (!m_vao->isCreated())
        m_vao->create();
}

bool MWidget::prepareFirstFrames()
{
    // Fails when the canvas cannot make its context current.
    if (!m_canvas->makeCurrent())
        return false;
    if (const MBrushList *brushes = tools() ? tools()->brushes() : nullptr)
        m_canvas->prepareBrush(brushes->currentBrush());
    // The same share group as the view's context: the painter's programs and
    // the pictures' textures made here serve the view's frames.
    QOpenGLFramebufferObject target(QSize(64, 64), QOpenGLFramebufferObject::CombinedDepthStencil);
    // A target that cannot be made or bound ends the preparation with false.
    if (!target.isValid() || !target.bind())
        return false;
    {
        // The painter draws pictures, text, a translucent fill and a path into the throwaway
        // target, so the paint engine creates its programs and textures before the first real
        // frame; nothing drawn here is kept.
        QOpenGLPaintDevice device(target.size());
        QPainter painter(&device);
        const QRectF area(0, 0, 32, 32);
        MLayerListControl::drawPictures(&painter, area);
        painter.setPen(Qt::black);
        painter.drawText(area, QStringLiteral("KalmiDraw"));
        painter.fillRect(area, QColor(0, 128, 255, 128));
        QPainterPath path;
        path.addEllipse(area);
        painter.drawPath(path);
    }
    target.release();
    // The canvas's context is made current again for whatever the caller draws next.
    return m_canvas->makeCurrent();
}

void MWidget::resizeGL(int, int)
{
    // A resized view needs a whole frame, and the navigator's own fit, which waits while the pen
    // is held.
    m_frameAsked = true;
    m_pacer->wantWhole();
    m_navigator->settle();
}

// The framework calls this for every frame and for grabs of the frame.
void MWidget::paintGL()
{
    // Before initializeGL there is nothing to draw with.
    if (!m_glReady)
        return;
    makeCurrent();
    const double ratio = devicePixelRatioF();
    // Device pixels are rounded up: for example, a width of 801 at a ratio of 1.25 gives 1001.25,
    // so 1002.
    const QSize deviceSize(int(std::ceil(width() * ratio)), int(std::ceil(height() * ratio)));
    const QRegion overlay = m_overlaySteps->take(rect());
    // std::exchange clears m_frameAsked on every frame. Only a frame nobody asked for through
    // askFrame, with overlay areas waiting (a marching-ants step), tries the overlay-only path; if
    // that path declines, a normal frame is drawn.
    if (!std::exchange(m_frameAsked, false) && !overlay.isEmpty() && paintOverlayAlone(overlay, deviceSize, ratio))
        return;
    // An empty dirty area from the pacer means the whole view is drawn.
    const QRect dirty = m_pacer->beginFrame(rect(), m_canvas->strokeInProgress(), MSettings::instance()->showTiling(),
                                            m_transform->matrix());
    bool partial = !dirty.isEmpty();
    // A new target holds nothing of the frames before: all of it is drawn.
    bool fresh = false;
    // fresh is set by ensure() when the target is new; the frame is drawn through the target only
    // when one is in use and could be made.
    const bool sampled = usesTargets() && m_frameTarget->ensure(deviceSize, ratio, &fresh);
    partial = partial && !fresh;
    makeFrameCurrent();
    QPainter painter;
    if (sampled)
        painter.begin(m_frameTarget->paintDevice());
    else
        painter.begin(this);
    painter.beginNativePainting();
    // Under the state the painter sets, as a press's frame is drawn, and
    // in a frame that then draws the whole view over it.
    if (!partial && m_rehearsalPending && readyToRehearse())
        paintRehearsal();
    QOpenGLFunctions *f = context()->functions();
    // The dirty area is converted to device pixels using the view's height and ratio, because the
    // scissor works in device pixels.
    const QRect drawn =
        partial ? MFrameTarget::deviceArea(dirty, height(), ratio) : QRect(QPoint(0, 0), deviceSize);
    if (partial) {
        f->glEnable(GL_SCISSOR_TEST);
        f->glScissor(drawn.x(), drawn.y(), drawn.width(), drawn.height());
    }
    paintCanvasGL();
    if (partial)
        f->glDisable(GL_SCISSOR_TEST);
    // The overlay steps record what this frame drew, and under which matrix, for the overlay-only
    // steps that follow.
    m_overlaySteps->frameDrawn(sampled, partial, drawn, m_transform->matrix());
    painter.endNativePainting();
    if (partial)
        painter.setClipRect(dirty);
    paintOverlay(&painter);
    painter.end();
    if (sampled)
        m_frameTarget->resolve(drawn, defaultFramebufferObject());
    if (m_rehearsalPending && readyToRehearse())
        askFrame();
}

int MWidget::overlayFrameCount() const
{
    return m_overlaySteps->count();
}

unsigned int MWidget::frameTargetObject() const
{
    return m_frameTarget->handle();
}

bool MWidget::paintOverlayAlone(const QRegion &area, const QSize &deviceSize, double ratio)
{
    bool fresh = false;
    // Each of these conditions needs a frame of the document too, so the whole path declines: no
    // target in use, time-line mode, a stroke, a whole frame wanted, a rehearsal ready, a matrix
    // the steps cannot reuse, or a target that failed or is new.
    if (!usesTargets() || m_timeLineMode || m_canvas->strokeInProgress() || m_pacer->wholeWanted()
        || (m_rehearsalPending && readyToRehearse()) || !m_overlaySteps->canStep(m_transform->matrix())
        || !m_frameTarget->ensure(deviceSize, ratio, &fresh) || fresh)
        return false;
    makeFrameCurrent();
    m_overlaySteps->paint(area, height(), ratio, [this](QPainter *painter) { paintOverlay(painter); },
                          defaultFramebufferObject());
    return true;
}

void MWidget::askFrame(const QRect &area)
{
    m_frameAsked = true;
    if (area.isEmpty())
        update();
    else
        update(area);
}

void MWidget::repaintView()
{
    askFrame();
}

void MWidget::repaintOverlay(const QRegion &area)
{
    // Nothing of a hidden or minimised window is seen.
    if (!isVisible() || window()->isMinimized())
        return;
    // The areas gather in the overlay steps until the next paintGL takes them; update() asks for
    // that frame without setting m_frameAsked.
    m_overlaySteps->ask(area);
    update();
}


void MWidget::shutDown()
{
    if (!m_glReady)
        return;
    // The view's own GL objects are released while its context is current, and glFinish waits for
    // the work still queued, before the canvas shuts down.
    makeCurrent();
    if (m_vertexBuffer && m_vertexBuffer->buffer().isCreated())
        m_vertexBuffer->buffer().destroy();
    m_frameTarget->release();
    m_composer->release();
    for (MControl *control : qAsConst(m_controls))
        control->releaseGL();
    if (QOpenGLContext *c = context())
        c->functions()->glFinish();
    m_canvas->shutDown();
    // The view's context is made current again after the canvas's shutdown, so the VAO is
    // destroyed with it current.
    makeCurrent();
    m_vao->destroy();
    m_glReady = false;
}

// Making the context current binds the widget's own frame buffer; a frame
// draws into its target.
void MWidget::makeFrameCurrent()
{
    makeCurrent();
    m_frameTarget->bind();
}

void MWidget::paintCanvasGL()
{
    makeFrameCurrent();
    // The first visible frame starts at half scale and then asks for the navigator's fit; every
    // later frame only lets a waiting fit run.
    if (m_firstShow && isVisible()) {
        setScale(0.5);
        m_navigator->settle();
        m_firstShow = false;
    } else {
        m_navigator->settleWaiting();
    }
    MDocumentComposer::Frame frame;
    frame.context = context();
    frame.size = size();
    frame.ratio = devicePixelRatioF();
    frame.throughTarget = usesTargets();
    frame.edgeFrame = m_pacer->paintingEdgeFrame();
    frame.timeLineMode = m_timeLineMode;
    frame.showPreviousFrame = m_showPreviousFrame;
    frame.firstLayerAsBackground = m_firstLayerAsBackground;
    m_composer->compose(frame);
    // While a stroke is under way, the controls' GL drawing is left out, except in the frame drawn
    // as the pen lifts.
    if (!m_canvas->strokeInProgress() || m_penLifted) {
        for (MControl *control : qAsConst(m_controls))
            control->paintGL();
    }
    // The target is bound again, so that what the caller draws next lands in it whatever the
    // composer and controls left bound.
    makeFrameCurrent();
}

void MWidget::paintOverlay(QPainter *p)
{
    p->setRenderHint(QPainter::Antialiasing, true);
    p->setOpacity(1.0);
    p->setCompositionMode(QPainter::CompositionMode_SourceOver);
    // The pixel grid is drawn only while the composer does not smooth the zoomed view.
    if (!m_composer->smoothing()) {
        const QRectF viewRect(rect());
        const QRectF painted = m_transform->mapRect(m_canvas->paper()->paintedRect());
        // v is the visible part of the page, mapped back to document coordinates, so the lines
        // stop at the view's edges.
        const QRectF v = m_transform->mapRectFromView(painted.intersected(viewRect));
        p->save();
        p->setTransform(m_transform->matrix());
        QPen pen(QColor(200, 200, 200));
        pen.setCosmetic(true);
        pen.setWidth(1);
        p->setPen(pen);
        // The pixels' edges within the page's part in the view, the page's
        // own edges among them, and not a pixel beyond.
        const double e = 1e-6;
        // e absorbs rounding: for a left edge of 2.9999999 and a right edge of 5.0000001, the
        // lines fall on x = 3, 4 and 5.
        const int left = int(std::ceil(v.left() - e)), right = int(std::floor(v.right() + e));
        const int top = int(std::ceil(v.top() - e)), bottom = int(std::floor(v.bottom() + e));
        for (int x = left; x <= right; ++x)
            p->drawLine(QLineF(x, v.top(), x, v.bottom()));
        for (int y = top; y <= bottom; ++y)
            p->drawLine(QLineF(v.left(), y, v.right(), y));
        p->restore();
    }
    // The frame's clip holds for every tool and control: what one of them
    // clips or transforms is put back before the next paints.
    if (tools())
        tools()->paint(p);
    if (!m_canvas->strokeInProgress() || m_penLifted) {
        // A control may remove itself while painting.
        const QList<MControl *> controls = m_controls;
        for (MControl *control : controls) {
            p->save();
            control->paint(p);
            p->restore();
        }
    }
    paintStatusText(p);
}

QString MWidget::drawingRefusal() const
{
    // The reasons are checked in order: hidden, then empty canvas, then locked; a hidden layer is
    // reported even when it is also locked.
    const MTextureLayer *layer = m_canvas->layers()->current();
    if (layer && !layer->visible())
        return tr("the current layer is hidden");
    if (m_canvas->layers()->count() == 0)
        return tr("the canvas is empty");
    if (!m_canvas->layers()->currentLayerEditable())
        return tr("the current layer is locked");
    return QString();
}

bool MWidget::canDraw(bool showMessage) const
{
    // An empty reason means the current layer takes paint.
    const QString why = drawingRefusal();
    if (why.isEmpty())
        return true;
    if (showMessage)
        refuseDrawing(why);
    return false;
}

QString MWidget::statusLine() const
{
    MViewCaption::State state;
    state.refusal = drawingRefusal();
    state.selection = m_canvas->selection()->hasSelection();
    // Without a current brush there is no eraser to speak of.
    const MBrushList *brushes = tools() ? tools()->brushes() : nullptr;
    MBrush *brush = brushes ? brushes->currentBrush() : nullptr;
    state.eraser = brush && brush->eraser();
    return MViewCaption::statusLine(state);
}

void MWidget::paintStatusText(QPainter *p)
{
    p->resetTransform();
    MViewCaption::draw(p, QRectF(rect()), statusLine(), MGeometry::TopCenter, 0.5);
    // The fading text is drawn only while it is visible and not empty; the status line is drawn at
    // half opacity on every overlay.
    if (m_textOpacity != 0.0 && !m_text.isEmpty())
        MViewCaption::draw(p, QRectF(rect()), m_text, MGeometry::BottomCenter, m_textOpacity);
}

void MWidget::repaintAll()
{
    m_pacer->wantWhole();
    m_pacer->request(QRect());
}

void MWidget::updateNow()
{
    // Every updateNow asks for a whole frame through the pacer.
    repaintAll();
}

bool MWidget::refresh(bool throttle, const QRectF &r)
{
    // A pixel more on each side for the smoothing of the zoomed view.
    const QRect area = r.isEmpty() ? QRect() : m_transform->mapRect(r).toAlignedRect().adjusted(-2, -2, 2, 2);
    m_pacer->changed(area, m_canvas->strokeInProgress());
    // What a waiting request asked for is kept for the next frame: a dropped
    // area would leave its stamps off the screen until something repaints them.
    if (throttle)
        return m_pacer->throttle(area);
    m_pacer->request(area);
    return true;
}

void MWidget::onPaintedRectChanged(const QRectF &r)
{
    setText(QStringLiteral("%1 - %2").arg(r.width(), 0, 'g').arg(r.height(), 0, 'g'));
}

void MWidget::setText(const QString &text)
{
    m_text = text;
    // A fade still running is stopped before the new one replaces it.
    if (m_textFade)
        m_textFade->stop();
    auto *animation = new QPropertyAnimation(this, "textOpacity", this);
    m_textFade = animation;
    animation->setStartValue(1.0);
    animation->setEndValue(0.0);
    // The duration depends on the text and on the text-duration setting; the InQuint curve keeps
    // the text near full opacity for most of that time, then fades it quickly.
    animation->setDuration(MViewCaption::showMilliseconds(text, MSettings::instance()->textDuration()));
    animation->setEasingCurve(QEasingCurve::InQuint);
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void MWidget::tell(const QString &text)
{
    setText(text);
    MLogger::log(text);
    emit told(text);
}

void MWidget::setTextOpacity(double opacity)
{
    // Each step of the fade comes through here and asks for a whole frame.
    if (!assign(m_textOpacity, opacity))
        return;
    emit textOpacityChanged(opacity);
    updateNow();
}

void MWidget::setScale(double s)
{
    // The navigator makes the change; the signal and the frame follow only when a value really
    // changed.
    if (!m_navigator->setScale(s))
        return;
    emit scaleChanged(s);
    updateNow();
}

void MWidget::setRotation(double r)
{
    if (!m_navigator->setRotation(r))
        return;
    emit rotationChanged(r);
    updateNow();
}

void MWidget::setTranslation(const QPointF &p)
{
    if (!m_navigator->setTranslation(p))
        return;
    emit translationChanged(p);
    updateNow();
}

void MWidget::setFilterMode(GLuint mode)
{
    if (!assign(m_filterMode, mode))
        return;
    emit filterModeChanged(mode);
    updateNow();
}

void MWidget::setReadOnly(bool value)
{
    if (assign(m_readOnly, value))
        emit readOnlyChanged(value);
}

void MWidget::setInteractive(bool value)
{
    if (assign(m_interactive, value))
        emit interactiveChanged(value);
}

void MWidget::set_firstLayerAsBackground(bool value)
{
    if (assign(m_firstLayerAsBackground, value))
        emit firstLayerAsBackgroundChanged(value);
}

void MWidget::setTimeLineMode(bool value)
{
    if (!assign(m_timeLineMode, value))
        return;
    emit timeLineModeChanged(value);
    askFrame();
}

void MWidget::setShowPreviousFrame(bool value)
{
    if (!assign(m_showPreviousFrame, value))
        return;
    emit showPreviousFrameChanged(value);
    askFrame();
}

void MWidget::setAlphaFilter(double alpha)
{
    if (!assign(m_alphaFilter, alpha))
        return;
    m_sampler->setPositionSmoothing(alpha);
    emit alphaFilterChanged(alpha);
}

void MWidget::resetCanvas()
{
    // Animates to scale 1 without fitting the page to the view.
    animateView(false, 1.0);
}

void MWidget::fitToView()
{
    // Fits the page to the view with a margin.
    animateView(true, 1.0);
}

void MWidget::settleView()
{
    m_navigator->settle();
}

void MWidget::resetView(bool fit)
{
    animateView(fit, 1.0);
}

void MWidget::adjustToWidth()
{
    m_navigator->adjustToWidth();
}

void MWidget::adjustToHeight()
{
    m_navigator->adjustToHeight();
}

void MWidget::flip(Qt::Orientation orientation)
{
    m_navigator->flip(orientation);
}

void MWidget::animateView(bool fit, double target)
{
    m_navigator->animate(fit, target);
}

bool MWidget::readyToRehearse() const
{
    // A rehearsal waits until GL is ready, the first frame is past, the view is visible, no zoom
    // is running, no button is down and no stroke is under way.
    return m_glReady && !m_firstShow && isVisible() && !m_navigator->animating() && !m_sampler->buttonDown() && !m_canvas->strokeInProgress();
}

void MWidget::rehearseStroke()
{
    // The flag stays set until paintRehearsal runs, so a brush prepared while the view is busy is
    // rehearsed later, from paintGL or from the end of a zoom.
    m_rehearsalPending = true;
    if (readyToRehearse())
        askFrame();
}

void MWidget::paintRehearsal()
{
    // The flag is cleared first, so a brush that cannot be rehearsed is not tried again on every
    // frame.
    m_rehearsalPending = false;
    const MBrushList *brushes = tools() ? tools()->brushes() : nullptr;
    const QRectF painted = m_canvas->paper()->paintedRect();
    // Short of memory, the driver's code it would make waits for the stroke itself.
    if (!brushes || painted.isEmpty() || MMemoryShortage::isShort())
        return;
    // Where the view shows the document, or its middle.
    QPointF point = m_transform->mapFromView(QRectF(rect()).center());
    if (!painted.contains(point))
        point = painted.center();
    if (!m_canvas->beginRehearsal(brushes->currentBrush(), point))
        return;
    makeFrameCurrent();
    // A press's frame, drawn only around the stamp: the frame drawn over it
    // next hides it.
    const QPointF shown = m_transform->map(point);
    const double ratio = devicePixelRatioF();
    QOpenGLFunctions *f = context()->functions();
    f->glEnable(GL_SCISSOR_TEST);
    // GL counts y from the bottom: with a height of 600, shown.y at 100 and a ratio of 2, the 2×2
    // box starts at y = (600 − 100) × 2 = 1000.
    f->glScissor(int(std::floor(shown.x() * ratio)), int(std::floor((height() - shown.y()) * ratio)), 2, 2);
    paintCanvasGL();
    f->glDisable(GL_SCISSOR_TEST);
    m_canvas->endRehearsal();
    ++m_rehearsalCount;
}

void MWidget::setFrameRate(double rate)
{
    m_pacer->setFrameRate(rate);
}

bool MWidget::isPartlyVisible(const QRectF &r) const
{
    const QRect area = r.toRect();
    // An area covering the whole view is not partly visible. In an 800×600 view, (0, 0, 1000×700)
    // gives false, (700, 500, 200×200) gives true, and an area apart from the view gives false.
    if (area.contains(rect()))
        return false;
    return area.intersects(rect());
}

// ---------------------------------------------------------------- input

void MWidget::mousePressEvent(QMouseEvent *e)
{
    m_mouse->press(e);
}

void MWidget::mouseMoveEvent(QMouseEvent *e)
{
    m_mouseInside = true;
    // The cursor and the Alt state for grid alignment are set before the move reaches the tools.
    updateCursor(e->localPos());
    m_altDown = e->modifiers().testFlag(Qt::AltModifier);
    m_mouse->move(e);
}

void MWidget::mouseReleaseEvent(QMouseEvent *e)
{
    m_mouse->release(e);
    // A fit that waited for the button runs once it is released.
    m_navigator->settleWaiting();
}

void MWidget::mouseDoubleClickEvent(QMouseEvent *e)
{
    m_mouse->doubleClick(e);
}

void MWidget::route(MEvent *e)
{
    // Samples carry their own Alt state, so grid alignment follows the tablet's events too.
    m_altDown = e->hasAltModifier();
    m_router->route(e);
}

void MWidget::wheelEvent(QWheelEvent *e)
{
    m_keys->wheel(e);
}

void MWidget::finishHeld()
{
    m_mouse->finishHeld();
}

bool MWidget::settleForDocument()
{
    // The held gesture ends before a pending item is placed; false without a registry or without
    // an item placed.
    finishHeld();
    MTools *registry = tools();
    return registry && registry->placePendingItem();
}

bool MWidget::showsPendingItem() const
{
    const MTools *registry = tools();
    return registry && registry->hasPendingItem();
}

bool MWidget::toolTakesKey(QKeyEvent *e) const
{
    return m_keys->takesShortcut(e);
}

bool MWidget::event(QEvent *e)
{
    if (e->type() == QEvent::WindowBlocked)
        finishHeld();
    // The framework paints a view shown again on its own.
    if (e->type() == QEvent::Show)
        m_frameAsked = true;
    // Accepting the override sends the key to keyPressEvent instead of to a window shortcut.
    if (e->type() == QEvent::ShortcutOverride && m_keys->takesShortcut(static_cast<QKeyEvent *>(e))) {
        e->accept();
        return true;
    }
    return QOpenGLWidget::event(e);
}

void MWidget::keyPressEvent(QKeyEvent *e)
{
    // A key reaching the view without focus is ignored.
    if (!hasFocus())
        return;
    if (e->key() == Qt::Key_F12) {
        showNormal();
        QOpenGLWidget::keyPressEvent(e);
        return;
    }
    m_keys->keyPress(e);
    // Every key that reaches the handler asks for a whole frame.
    updateNow();
    QOpenGLWidget::keyPressEvent(e);
}

void MWidget::keyReleaseEvent(QKeyEvent *e)
{
    m_keys->keyRelease(e);
}

void MWidget::enterEvent(QEvent *e)
{
    updateCursor(mapFromGlobal(QCursor::pos()));
    m_mouseInside = true;
    askFrame();
    QOpenGLWidget::enterEvent(e);
}

void MWidget::leaveEvent(QEvent *e)
{
    m_mouseInside = false;
    // The sampler's button is released as the pointer leaves, because the real release may happen
    // outside the view.
    m_sampler->releaseButton();
    askFrame();
    QOpenGLWidget::leaveEvent(e);
}

void MWidget::focusOutEvent(QFocusEvent *e)
{
    // The window gone to the back takes the release elsewhere: the held
    // gesture ends here as its release would.
    finishHeld();
    QOpenGLWidget::focusOutEvent(e);
}

void MWidget::updateCursor(const QPointF &viewPosition)
{
    for (MControl *control : qAsConst(m_controls)) {
        if (control->updateCursor(viewPosition))
            return;
    }
    MTextureLayer *layer = m_canvas->layers()->current();
    // With no current layer, or a layer that is visible and unlocked, the tool's cursor is shown;
    // otherwise the forbidden cursor.
    if (!layer || (layer->visible() && !layer->locked())) {
        // Without a tool (or a brush) that sets one, the arrow.
        if (!tools() || !tools()->updateCursor(viewPosition, m_transform->scale()))
            setCursor(Qt::ArrowCursor);
        return;
    }
    // The pixmap is loaded once. If loading fails it stays null, so it is tried again on the next
    // call, and the standard forbidden cursor is used meanwhile.
    if (m_forbiddenCursor.isNull())
        m_forbiddenCursor = QPixmap(QStringLiteral(":/icons/forbidden-cursor.ico"));
    if (m_forbiddenCursor.isNull())
        setCursor(Qt::ForbiddenCursor);
    else
        setCursor(QCursor(m_forbiddenCursor));
}

void MWidget::updateCursor()
{
    updateCursor(mapFromGlobal(QCursor::pos()));
}

bool MWidget::isGridAlignmentActive() const
{
    // Alt inverts the setting: with alignment on, Alt turns it off, and with alignment off, Alt
    // turns it on.
    return MSettings::instance()->alignToGrid() != m_altDown;
}

double MWidget::snapCoordinate(double value) const
{
    if (!isGridAlignmentActive())
        return value;
    const double g = MSettings::instance()->alignToGridSize();
    // Rounds to the nearest grid line, halves upward: with g = 10, 14.9 gives 10, 15 gives 20, and
    // −15 gives −10.
    return std::floor(value / g + 0.5) * g;
}

QPointF MWidget::snapToGrid(const QPointF &point) const
{
    return QPointF(snapCoordinate(point.x()), snapCoordinate(point.y()));
}

void MWidget::dragEnterEvent(QDragEnterEvent *e)
{
    // Whether the drag is accepted is decided once, on entry, for the current layer; each move
    // then repeats that answer.
    if (m_drop.enter(m_canvas->layers()->current(), e->mimeData()))
        e->acceptProposedAction();
    else
        e->ignore();
}

void MWidget::dragMoveEvent(QDragMoveEvent *e)
{
    if (m_drop.accepted())
        e->acceptProposedAction();
    else
        e->ignore();
}

void MWidget::dropEvent(QDropEvent *e)
{
    MShader *shader = m_drop.drop(e->mimeData());
    // No current layer or no shader from the drop ends it without a word; canDraw and canUseEffect
    // tell the painter why they refuse.
    if (!m_canvas->layers()->current() || !shader || !canDraw(true) || !canUseEffect(shader))
        return;
    changeLayerEffect([&](MShaderObject *layer) {
        // The dropped effect becomes the layer's, switched on, and is recorded as one edit by
        // changeLayerEffect.
        layer->set_shaderId(shader->id(), m_drop.effects());
        layer->set_isShaderActive(true);
    });
}
