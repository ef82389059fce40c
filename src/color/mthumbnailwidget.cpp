/*
 * Draws one layer of the document fitted into a small OpenGL widget, then outlines the paper and
 * the part of it the canvas view shows. setWidget binds the view and the document's parts and
 * repaints on the view's panning and zooming. Each paint recomputes the fit transform, has the
 * document's paint engine draw the layer through it, and then draws both outlines with QPainter
 * through the same transform.
 */
#include "mthumbnailwidget.h"

#include "mgeometry.h"
#include "mlayerstack.h"
#include "mpaintengine.h"
#include "mpaintparams.h"
#include "mpaper.h"
#include "msettings.h"
#include "mtexturelayer.h"
#include "mtransform.h"
#include "mwidget.h"

#include <QOpenGLFunctions>
#include <QOpenGLVertexArrayObject>
#include <QPainter>

MThumbnailWidget::MThumbnailWidget(QWidget *parent)
    : QOpenGLWidget(parent)
    , m_fit(new MTransform(this))
    , m_vao(new QOpenGLVertexArrayObject(this))
{
    QSurfaceFormat surface = QSurfaceFormat::defaultFormat();
    // Four samples a pixel for multisampling.
    surface.setSamples(4);
    setFormat(surface);
    setUpdateBehavior(QOpenGLWidget::PartialUpdate);
    setAutoFillBackground(false);
    setMinimumSize(50, 50);
}

MThumbnailWidget::~MThumbnailWidget()
{
    // The vertex array lives in this widget's own context.
    if (context()) {
        makeCurrent();
        m_vao->destroy();
        doneCurrent();
    }
}

void MThumbnailWidget::setWidget(MWidget *view, const MDocumentParts &document, MShaderProgramList *programs)
{
    // The same view again returns before connecting, so its signals are never connected twice.
    if (!view || view == m_view)
        return;
    m_view = view;
    m_document = document;
    m_programs = programs;
    // The frame of what the view shows follows its panning and zooming.
    connect(view, &MWidget::translationChanged, this, QOverload<>::of(&QWidget::update));
    connect(view, &MWidget::scaleChanged, this, QOverload<>::of(&QWidget::update));
    m_layerIndex = m_document.layers ? m_document.layers->currentRow() : -1;
    update();
}

void MThumbnailWidget::setLayerIndex(int row)
{
    // Without a view or a layer stack the index is -1, and paintGL draws no layer.
    m_layerIndex = m_view && m_document.layers ? row : -1;
    update();
}

void MThumbnailWidget::initializeGL()
{
    makeCurrent();
}

void MThumbnailWidget::resizeGL(int w, int h)
{
    const double ratio = devicePixelRatioF();
    // The viewport is in device pixels: a 100 pixel wide widget at ratio 2 gets 200.
    context()->functions()->glViewport(0, 0, int(w * ratio), int(h * ratio));
    update();
}

MTransform *MThumbnailWidget::fitTransform()
{
    // A 3 pixel margin on each side; an empty paper keeps scale 1. The centre uses integer halves,
    // so a 101 pixel width centres at 50.
    const QRectF target = QRectF(rect()).adjusted(3, 3, -3, -3);
    const QRectF document = m_view && m_document.paper ? m_document.paper->paintedRect() : QRectF();
    double scale = 1.0;
    if (!document.isEmpty())
        MGeometry::fitRect(document, target, scale);
    m_fit->fit(document, scale, QPointF((width() - 1) / 2, (height() - 1) / 2));
    return m_fit;
}

void MThumbnailWidget::paintGL()
{
    makeCurrent();
    MTransform *fit = fitTransform();
    QPainter painter(this);
    painter.beginNativePainting();
    QOpenGLFunctions *f = context()->functions();
    f->glEnable(GL_BLEND);
    // Adds the source in full over the destination scaled by one minus source alpha, the blend for
    // premultiplied colours.
    f->glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    f->glDisable(GL_STENCIL_TEST);
    f->glDisable(GL_SCISSOR_TEST);
    f->glDisable(GL_DEPTH_TEST);
    f->glDisable(GL_CULL_FACE);
    f->glClearColor(1, 1, 1, 1);
    f->glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    MLayerStack *layers = m_view ? m_document.layers : nullptr;
    MTextureLayer *layer = layers ? layers->at(m_layerIndex) : nullptr;
    if (layer) {
        // Created on the first paint that draws a layer, while this widget's context is current.
        if (!m_vao->isCreated())
            m_vao->create();
        MPaintParams params;
        params.context = context();
        params.parts = m_document;
        params.rect = m_document.paper->paintedRect();
        params.clipToPaintedRect = true;
        params.layer = layer;
        // For the bottom layer this asks the stack for row -1.
        params.underLayer = layers->at(m_layerIndex - 1);
        params.setProgramName(QStringLiteral("basic"));
        params.programList = m_programs;
        params.opacity = 1.0;
        params.smoothPixels = true;
        params.viewport = QRectF(rect());
        params.transform = fit;
        params.vertexArray = m_vao;
        params.showEmptyPaper = MSettings::instance()->showEmptyPaper();
        MPaintEngine *engine = m_document.paintEngine;
        // The paper belongs under the bottom layer alone; any other layer is
        // shown over the transparency pattern.
        if (m_layerIndex == 0)
            engine->renderPaper(&params);
        else
            engine->renderTransparentPaper(&params);
        engine->applyProgram(&params);
        // Makes this widget's context current again before the painter resumes.
        makeCurrent();
    }
    painter.endNativePainting();
    painter.setTransform(fit->matrix());
    QPen pen(Qt::darkGray);
    // A cosmetic pen stays one pixel wide however far the fit transform scales.
    pen.setCosmetic(true);
    pen.setWidth(1);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    if (layers) {
        painter.drawRect(m_document.paper->paintedRect());
        // The part of the document the canvas view shows.
        painter.drawRect(m_view->transform()->mapRectFromView(QRectF(m_view->rect())));
    }
    painter.end();
}

MWidget *MThumbnailWidget::widget() const
{
    return m_view;
}
