#include "mwidget.h"

#include "mbrush.h"
#include "mbrushlist.h"
#include "mcanvas.h"
#include "meffectdrop.h"
#include "mframepacer.h"
#include "mframetarget.h"
#include "mgeometry.h"
#include "mlayercache.h"
#include "mlayerlistcontrol.h"
#include "mlogger.h"
#include "minputsampler.h"
#include "mmousefunctions.h"
#include "mpaintengine.h"
#include "mpaintparams.h"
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
#include <QOpenGLFunctions>
#include <QOpenGLVertexArrayObject>
#include <QPainter>
#include <QPropertyAnimation>
#include <QTimer>

#include <cmath>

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

// Halves go up, as for pixel steps of a pan.
double roundHalfUp(double v)
{
    return std::floor(v + 0.5);
}

} // namespace

MTools *MWidget::tools() const
{
    return m_router->tools();
}

void MWidget::setTools(MTools *tools)
{
    if (tools == this->tools())
        return;
    if (this->tools())
        disconnect(this->tools(), nullptr, this, nullptr);
    m_router->setTools(tools);
    if (tools)
        connect(tools, &MTools::showText, this, &MWidget::setText);
}

MTablet *MWidget::tablet() const
{
    return m_handedTablet ? m_handedTablet.data() : m_ownTablet.get();
}

void MWidget::setTablet(MTablet *tablet)
{
    removeEventFilter(this->tablet());
    m_handedTablet = tablet;
    installEventFilter(this->tablet());
    m_sampler->setTablet(this->tablet());
}

MWidget::MWidget(MCanvas *document, QWidget *parent)
    : QOpenGLWidget(parent)
    , m_transform(new MTransform(this))
    , m_pacer(new MFramePacer(
          [this](const QRect &area) {
              if (area.isEmpty())
                  update();
              else
                  update(area);
          },
          this))
    , m_restTimer(new QTimer(this))
    , m_canvas(document)
    , m_router(new MSampleRouter(m_controls, [this] { repaintAll(); }))
    , m_sampler(new MInputSampler([this](MEvent *sample) { route(sample); }))
    , m_vao(nullptr)
{
    m_navigator = new MViewNavigator(m_transform, this, [this] { return m_canvas->paintedRect(); });
    connect(m_navigator, &MViewNavigator::settled, this, [this] {
        if (m_rehearsalPending)
            update();
    });
    m_sampler->setPositionSmoothing(m_alphaFilter);
    m_toolValues = new MToolValues(this);
    m_vao = new QOpenGLVertexArrayObject(this);
    m_frameTarget.reset(new MFrameTarget(4));
    // The four samples are the frame target's: the widget's own frame buffer
    // takes only the areas a frame drew.
    QSurfaceFormat surface = format();
    surface.setSamples(0);
    setFormat(surface);
    connect(this, &QOpenGLWidget::frameSwapped, this, [this]() {
        if (m_targetsWanted)
            return;
        m_targetsWanted = true;
        repaintAll();
    });
    if (!m_readOnly && m_interactive) {
        auto *layerList = new MLayerListControl(this);
        connect(layerList, &MLayerListControl::editShaderParams, this, &MWidget::editShaderParams);
        connect(layerList, &MLayerListControl::editLayer, this, &MWidget::editLayer);
        m_controls.append(layerList);
    }
    m_ownTablet = std::make_unique<MTablet>();
    setTablet(nullptr);
    m_mouseFunctions = std::make_unique<MMouseFunctions>();
    MWheelAndKeys::View view;
    view.updateCursor = [this](const QPointF &position) { updateCursor(position); };
    view.repaint = [this] { updateNow(); };
    view.canDraw = [this] { return canDraw(true); };
    view.erase = [this] { m_canvas->erase(); };
    m_keys = std::make_unique<MWheelAndKeys>(m_controls, m_router.get(), m_mouseFunctions.get(), m_navigator,
                                             std::move(view));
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
    m_restTimer->setSingleShot(true);
    m_restTimer->setTimerType(Qt::PreciseTimer);
    m_restTimer->setInterval(int(std::ceil(repaintInterval)));
    connect(m_restTimer, &QTimer::timeout, this, [this] { m_sampler->reachRestingPointer(); });
    connect(m_canvas, &MCanvas::refreshNow, this, &MWidget::repaintAll);
    connect(m_canvas, QOverload<bool, const QRectF &>::of(&MCanvas::refresh), this, &MWidget::refresh);
    connect(m_canvas, &MCanvas::paintedRectChanged, this, &MWidget::onPaintedRectChanged);
    connect(m_canvas, &MCanvas::brushPrepared, this, &MWidget::rehearseStroke);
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

bool MWidget::currentLayerEditable() const
{
    return m_canvas->currentLayerEditable();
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
    delete m_vertexBuffer;
    m_vertexBuffer = new MVertexBuffer(30);
    if (!m_vertexBuffer->create())
        MLogger::log(QStringLiteral("System error: %1").arg(QStringLiteral("Can't create vertex buffer")));
    m_canvas->initializeGL();
    m_glReady = true;
    if (!m_vao->isCreated())
        m_vao->create();
}

void MWidget::resizeGL(int, int)
{
    m_pacer->wantWhole();
    animateView(true, 1.0);
}

// The framework calls this for every frame and for grabs of the frame.
void MWidget::paintGL()
{
    if (!m_glReady)
        return;
    makeCurrent();
    const QRect dirty = m_pacer->beginFrame(rect(), m_canvas->strokeInProgress(), MSettings::instance()->showTiling(),
                                            m_transform->matrix());
    bool partial = !dirty.isEmpty();
    const double ratio = devicePixelRatioF();
    const QSize deviceSize(int(std::ceil(width() * ratio)), int(std::ceil(height() * ratio)));
    // A new target holds nothing of the frames before: all of it is drawn.
    bool fresh = false;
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
    // In device pixels, rows from the bottom.
    const QRect drawn = partial ? QRect(int(std::floor(dirty.x() * ratio)),
                                        int(std::floor((height() - dirty.bottom() - 1) * ratio)),
                                        int(std::ceil(dirty.width() * ratio)), int(std::ceil(dirty.height() * ratio)))
                                : QRect(QPoint(0, 0), deviceSize);
    if (partial) {
        f->glEnable(GL_SCISSOR_TEST);
        f->glScissor(drawn.x(), drawn.y(), drawn.width(), drawn.height());
    }
    paintCanvasGL();
    if (partial)
        f->glDisable(GL_SCISSOR_TEST);
    painter.endNativePainting();
    if (partial)
        painter.setClipRect(dirty);
    paintOverlay(&painter);
    painter.end();
    if (sampled)
        m_frameTarget->resolve(drawn, defaultFramebufferObject());
    if (m_rehearsalPending && readyToRehearse())
        update();
}

void MWidget::shutDown()
{
    if (!m_glReady)
        return;
    makeCurrent();
    if (m_vertexBuffer && m_vertexBuffer->buffer().isCreated())
        m_vertexBuffer->buffer().destroy();
    m_frameTarget->release();
    if (m_layerCache)
        m_layerCache->release();
    if (QOpenGLContext *c = context())
        c->functions()->glFinish();
    m_canvas->shutDown();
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

bool MWidget::smoothing() const
{
    MSettings *settings = MSettings::instance();
    return settings->smoothPixels() && m_transform->scale() < float(settings->smoothMaxScale());
}

void MWidget::paintCanvasGL()
{
    makeFrameCurrent();
    if (m_firstShow && isVisible()) {
        setScale(0.5);
        animateView(true, 1.0);
        m_firstShow = false;
    }
    // The stamps queued since the last frame are drawn once, before anything
    // of the frame samples the stroke layer. The document draws in a context
    // of its own: a flush alone lets a software driver still be rasterizing
    // the tiles while this context samples them, and a frame that shows a
    // tile half drawn keeps the missing part, as later frames recomposite
    // only what changed since. The frame waits for the document's work.
    if (m_canvas->makeCurrent()) {
        m_canvas->flushStrokes();
        m_canvas->context()->functions()->glFinish();
    }
    makeFrameCurrent();
    QOpenGLFunctions *f = context()->functions();
    MPaintParams params;
    params.context = context();
    params.parts = m_canvas->parts();
    params.rect = m_canvas->paintedRect();
    params.clipToPaintedRect = true;
    params.programList = m_canvas->shaderProgramList();
    params.smoothPixels = smoothing();
    params.viewport = QRectF(rect());
    params.transform = m_transform;
    params.timeLineMode = m_timeLineMode;
    params.showPreviousFrame = m_showPreviousFrame;
    params.firstLayerAsBackground = m_firstLayerAsBackground;
    params.vertexArray = m_vao;
    params.matchLevel = true;
    params.showEmptyPaper = MSettings::instance()->showEmptyPaper();
    params.showTiling = MSettings::instance()->showTiling();
    // Over whole pixels every sample of a pixel gets the same colour, so a
    // single-sampled target gives the same frame, and there a software
    // driver draws a plain layer as a blended copy, several times faster.
    QOpenGLFramebufferObject *composite =
        usesTargets() && MPaintEngine::drawsWholePixels(&params) ? m_frameTarget->composite(size(), devicePixelRatioF()) : nullptr;
    if (composite)
        composite->bind();
    const QColor background = MSettings::instance()->widgetBackgroundColor();
    f->glClearColor(float(background.redF()), float(background.greenF()), float(background.blueF()), 1.0f);
    f->glClear(GL_COLOR_BUFFER_BIT);
    f->glClear(GL_DEPTH_BUFFER_BIT);
    f->glDisable(GL_DEPTH_TEST);
    f->glDisable(GL_CULL_FACE);
    // The images of the layers under and over a stroke's are not made for
    // the press's frame, kept small for the first stamp's sake, but for the
    // frames after it.
    if (!m_layerCache)
        m_layerCache.reset(new MLayerCache());
    if (!m_layerCache->draw(&params, background, !m_pacer->paintingEdgeFrame()))
        m_canvas->draw(&params);
    makeFrameCurrent();
    if (composite)
        composite->bind();
    paintTilingCopies(&params);
    makeFrameCurrent();
    if (composite)
        m_canvas->paintEngine()->renderViewTexture(&params, composite->texture());
    if (!m_canvas->strokeInProgress() || m_penLifted) {
        for (MControl *control : qAsConst(m_controls))
            control->paintGL();
    }
    makeFrameCurrent();
}

void MWidget::paintTilingCopies(MPaintParams *params)
{
    if (!MSettings::instance()->showTiling())
        return;
    const QRectF r = m_transform->mapRect(m_canvas->paintedRect());
    const QPointF steps[] = {QPointF(r.width(), 0), QPointF(-r.width(), 0), QPointF(0, r.height()),
                             QPointF(0, -r.height())};
    MTransform shifted;
    for (const QPointF &step : steps) {
        shifted.assign(*m_transform);
        shifted.translate(step);
        params->transform = &shifted;
        m_canvas->draw(params);
        makeFrameCurrent();
    }
    params->transform = m_transform;
}

void MWidget::paintOverlay(QPainter *p)
{
    p->setRenderHint(QPainter::Antialiasing, true);
    p->setOpacity(1.0);
    p->setCompositionMode(QPainter::CompositionMode_SourceOver);
    if (!smoothing()) {
        const QRectF viewRect(rect());
        const QRectF v = m_transform->mapRectFromView(m_transform->mapRect(m_canvas->paintedRect()).intersected(viewRect));
        p->save();
        p->setTransform(m_transform->matrix());
        QPen pen(QColor(200, 200, 200));
        pen.setCosmetic(true);
        pen.setWidth(1);
        p->setPen(pen);
        const int left = int(v.left()), right = int(v.right()), top = int(v.top()), bottom = int(v.bottom());
        for (int x = left; x <= right; ++x)
            p->drawLine(QLine(x, top, x, bottom + 1));
        for (int y = top; y <= bottom; ++y)
            p->drawLine(QLine(left, y, right + 1, y));
        p->restore();
    }
    if (tools())
        tools()->paint(p);
    if (!m_canvas->strokeInProgress() || m_penLifted) {
        // A control may remove itself while painting.
        const QList<MControl *> controls = m_controls;
        for (MControl *control : controls)
            control->paint(p);
    }
    paintStatusText(p);
}

QString MWidget::drawingRefusal() const
{
    const MTextureLayer *layer = m_canvas->current();
    if (layer && !layer->visible())
        return tr("the current layer is hidden");
    if (m_canvas->count() == 0)
        return tr("the canvas is empty");
    if (!m_canvas->currentLayerEditable())
        return tr("the current layer is locked");
    return QString();
}

bool MWidget::canDraw(bool showMessage) const
{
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
    state.selection = m_canvas->hasSelection();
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

// The press that starts a stroke and the release that ends it change the
// view only where the stroke drew and where the controls that hide during a
// stroke are: that frame is composited over those areas alone, unless
// something asked for the whole view or the document grew. A whole frame of
// a large view costs a software driver several times more.
void MWidget::requestStrokeEdgeFrame(const QRect &area, bool fullBefore, const QRectF &paintedBefore)
{
    if (fullBefore || area.isEmpty() || m_canvas->paintedRect() != paintedBefore) {
        repaintAll();
        return;
    }
    m_pacer->requestEdgeFrame(area | controlsArea());
}

// Where the controls that hide during a stroke are.
QRect MWidget::controlsArea() const
{
    QRect area;
    for (MControl *control : qAsConst(m_controls)) {
        if (control->visible())
            area |= control->rect().toAlignedRect().adjusted(-2, -2, 2, 2);
    }
    return area;
}

// The pen lifted: its last segment is shown at once, the stroke still drawn
// over its layer as while the pen was down. Merging it into the layer, with
// its undo records, costs a software driver a pass per tile; the frame after
// the merge (the stroke's edge frame) shows the merged layer.
void MWidget::presentStrokeEnd()
{
    if (m_pacer->wholeWanted() || m_pacer->waitingWhole() || !m_canvas->strokeInProgress() || !isVisible())
        return;
    // The controls a stroke hides come back with it.
    const QRect frame = (m_pacer->dirtyArea() | controlsArea()) & rect();
    if (frame.isEmpty())
        return;
    m_pacer->setDirtyArea(frame);
    m_penLifted = true;
    repaint(frame);
    m_penLifted = false;
}

void MWidget::onPaintedRectChanged(const QRectF &r)
{
    setText(QStringLiteral("%1 - %2").arg(r.width(), 0, 'g').arg(r.height(), 0, 'g'));
}

void MWidget::setText(const QString &text)
{
    m_text = text;
    auto *animation = new QPropertyAnimation(this, "textOpacity", this);
    animation->setStartValue(1.0);
    animation->setEndValue(0.0);
    animation->setDuration(MSettings::instance()->textDuration() * 1000);
    animation->setEasingCurve(QEasingCurve::InQuint);
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void MWidget::setTextOpacity(double opacity)
{
    if (!assign(m_textOpacity, opacity))
        return;
    emit textOpacityChanged(opacity);
    updateNow();
}

void MWidget::setScale(double s)
{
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
    update();
}

void MWidget::setShowPreviousFrame(bool value)
{
    if (!assign(m_showPreviousFrame, value))
        return;
    emit showPreviousFrameChanged(value);
    update();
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
    animateView(false, 1.0);
}

void MWidget::fitToView()
{
    animateView(true, 1.0);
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

void MWidget::animateView(bool fit, double target)
{
    m_navigator->animate(fit, target);
}

bool MWidget::readyToRehearse() const
{
    return m_glReady && !m_firstShow && isVisible() && !m_navigator->animating() && !m_sampler->buttonDown() && !m_canvas->strokeInProgress();
}

void MWidget::rehearseStroke()
{
    m_rehearsalPending = true;
    if (readyToRehearse())
        update();
}

void MWidget::paintRehearsal()
{
    m_rehearsalPending = false;
    const MBrushList *brushes = tools() ? tools()->brushes() : nullptr;
    const QRectF painted = m_canvas->paintedRect();
    if (!brushes || painted.isEmpty())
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
    if (area.contains(rect()))
        return false;
    return area.intersects(rect());
}

// ---------------------------------------------------------------- input

void MWidget::mousePressEvent(QMouseEvent *e)
{
    setFocus(Qt::OtherFocusReason);
    m_pacer->restartClock();
    m_sampler->pressButton(int(e->button()));
    m_lastViewPosition = m_pressViewPosition = e->localPos();
    m_router->expectPress();
    m_panDelta = QPointF();
    if (e->button() == Qt::RightButton && e->modifiers().testFlag(Qt::ControlModifier)) {
        emit contextPanelRequested(e->localPos());
        // The panel swallowed the release: no button is held and no gesture runs.
        clearGesture();
        return;
    }
    if (m_keys->spaceDown() && e->button() == Qt::LeftButton)
        return;
    MEvent *press = m_sampler->press(e, m_transform->mapFromView(e->localPos()));
    const bool stroking = m_canvas->strokeInProgress();
    const bool fullBefore = m_pacer->wholeWanted();
    const QRectF paintedBefore = m_canvas->paintedRect();
    m_pacer->beginStroke();
    route(press);
    if (!stroking && m_canvas->strokeInProgress())
        requestStrokeEdgeFrame(m_pacer->dirtyArea(), fullBefore, paintedBefore);
    else
        updateNow();
}

void MWidget::clearGesture()
{
    m_restTimer->stop();
    m_router->forgetPress();
    m_sampler->clear();
}

void MWidget::mouseMoveEvent(QMouseEvent *e)
{
    m_mouseInside = true;
    updateCursor(e->localPos());
    m_altDown = e->modifiers().testFlag(Qt::AltModifier);
    const QPointF canvasPosition = m_transform->mapFromView(e->localPos());
    if (!m_sampler->buttonDown()) {
        if (m_sampler->fill(e, canvasPosition, m_router->toolSize()))
            m_router->deliver(&m_sampler->sample());
        return;
    }
    const QPointF step = e->localPos() - m_lastViewPosition;
    m_panDelta = QPointF(roundHalfUp(step.x()), roundHalfUp(step.y()));
    if (m_panDelta.x() != 0.0 || m_panDelta.y() != 0.0)
        m_lastViewPosition = e->localPos();
    const int button = m_sampler->pressedButton();
    const int function = m_mouseFunctions->function(-1, button, int(e->modifiers()));
    if (function == MMouseFunctions::CanvasDrag || (m_keys->spaceDown() && button == Qt::LeftButton)) {
        m_transform->translate(m_panDelta);
        updateNow();
        return;
    }
    if (m_sampler->drag(e, canvasPosition, m_router->toolSize()))
        m_restTimer->start();
}

void MWidget::mouseReleaseEvent(QMouseEvent *e)
{
    m_restTimer->stop();
    if (!(m_keys->spaceDown() && m_sampler->pressedButton() == Qt::LeftButton)) {
        const bool stroking = m_canvas->strokeInProgress();
        const bool fullBefore = m_pacer->wholeWanted();
        const QRectF paintedBefore = m_canvas->paintedRect();
        MEvent *release = m_sampler->release(e, m_transform->mapFromView(e->localPos()), m_router->toolSize());
        // The stroke ends with the last button up.
        if (stroking && e->buttons() == Qt::NoButton)
            presentStrokeEnd();
        route(release);
        if (stroking && !m_canvas->strokeInProgress())
            requestStrokeEdgeFrame(m_pacer->strokeArea() | m_pacer->dirtyArea(), fullBefore, paintedBefore);
        else
            updateNow();
    }
    m_sampler->releaseButton();
}

void MWidget::mouseDoubleClickEvent(QMouseEvent *e)
{
    if (!m_sampler->fill(e, m_transform->mapFromView(e->localPos()), m_router->toolSize()))
        return;
    MEvent *event = &m_sampler->sample();
    for (MControl *control : qAsConst(m_controls)) {
        if (control->mouseDoubleClickEvent(event)) {
            updateNow();
            return;
        }
    }
    if (tools())
        tools()->mouseDoubleClickEvent(event);
    repaintAll();
}

void MWidget::route(MEvent *e)
{
    m_altDown = e->hasAltModifier();
    m_router->route(e);
}

void MWidget::wheelEvent(QWheelEvent *e)
{
    m_keys->wheel(e);
}

bool MWidget::event(QEvent *e)
{
    if (e->type() == QEvent::ShortcutOverride && m_keys->takesShortcut(static_cast<QKeyEvent *>(e))) {
        e->accept();
        return true;
    }
    return QOpenGLWidget::event(e);
}

void MWidget::keyPressEvent(QKeyEvent *e)
{
    if (!hasFocus())
        return;
    if (e->key() == Qt::Key_F12) {
        showNormal();
        QOpenGLWidget::keyPressEvent(e);
        return;
    }
    m_keys->keyPress(e);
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
    update();
    QOpenGLWidget::enterEvent(e);
}

void MWidget::leaveEvent(QEvent *e)
{
    m_mouseInside = false;
    m_sampler->releaseButton();
    update();
    QOpenGLWidget::leaveEvent(e);
}

void MWidget::updateCursor(const QPointF &viewPosition)
{
    for (MControl *control : qAsConst(m_controls)) {
        if (control->updateCursor(viewPosition))
            return;
    }
    MTextureLayer *layer = m_canvas->current();
    if (!layer || (layer->visible() && !layer->locked())) {
        // Without a tool (or a brush) that sets one, the arrow.
        if (!tools() || !tools()->updateCursor(viewPosition, m_transform->scale()))
            setCursor(Qt::ArrowCursor);
        return;
    }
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
    return MSettings::instance()->alignToGrid() != m_altDown;
}

double MWidget::snapCoordinate(double value) const
{
    if (!isGridAlignmentActive())
        return value;
    const double g = MSettings::instance()->alignToGridSize();
    return std::floor(value / g + 0.5) * g;
}

QPointF MWidget::snapToGrid(const QPointF &point) const
{
    return QPointF(snapCoordinate(point.x()), snapCoordinate(point.y()));
}

void MWidget::dragEnterEvent(QDragEnterEvent *e)
{
    if (m_drop.enter(m_canvas->current(), e->mimeData()))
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
    MTextureLayer *layer = m_canvas->current();
    MShader *shader = m_drop.drop(e->mimeData());
    if (!layer || !shader)
        return;
    const MShaderObject::ShaderState before = layer->shaderState();
    layer->set_shaderId(shader->id(), m_drop.effects());
    layer->set_isShaderActive(true);
    // Putting an effect on a layer is undone like any layer change.
    m_canvas->updateLayerShader(m_canvas->currentRow(), before, layer->shaderState());
    m_canvas->refresh();
}
