#include "mdocumentcomposer.h"

#include "mcanvas.h"
#include "mframetarget.h"
#include "mlayercache.h"
#include "mpaintengine.h"
#include "mpaintparams.h"
#include "msettings.h"
#include "mtransform.h"

#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QOpenGLFunctions>

MDocumentComposer::MDocumentComposer(MCanvas *document, MTransform *transform, MFrameTarget *target,
                                     QOpenGLVertexArrayObject *vertexArray, std::function<void()> makeFrameCurrent)
    : m_document(document)
    , m_transform(transform)
    , m_target(target)
    , m_vertexArray(vertexArray)
    , m_makeFrameCurrent(std::move(makeFrameCurrent))
{
}

MDocumentComposer::~MDocumentComposer() = default;

bool MDocumentComposer::smoothing() const
{
    MSettings *settings = MSettings::instance();
    return settings->smoothPixels() && m_transform->scale() < float(settings->smoothMaxScale());
}

void MDocumentComposer::release()
{
    if (m_layerCache)
        m_layerCache->release();
}

void MDocumentComposer::compose(const Frame &frame)
{
    // The stamps queued since the last frame are drawn once, before anything
    // of the frame samples the stroke layer. The document draws in a context
    // of its own: a flush alone lets a software driver still be rasterizing
    // the tiles while this context samples them, and a frame that shows a
    // tile half drawn keeps the missing part, as later frames recomposite
    // only what changed since. The frame waits for the document's work.
    if (m_document->makeCurrent()) {
        m_document->flushStrokes();
        m_document->context()->functions()->glFinish();
    }
    m_makeFrameCurrent();
    QOpenGLFunctions *f = frame.context->functions();
    MPaintParams params;
    params.context = frame.context;
    params.parts = m_document->parts();
    params.rect = m_document->paper()->paintedRect();
    params.clipToPaintedRect = true;
    params.programList = m_document->shaderProgramList();
    params.smoothPixels = smoothing();
    params.viewport = QRectF(QPointF(0, 0), QSizeF(frame.size));
    params.transform = m_transform;
    params.timeLineMode = frame.timeLineMode;
    params.showPreviousFrame = frame.showPreviousFrame;
    params.firstLayerAsBackground = frame.firstLayerAsBackground;
    params.vertexArray = m_vertexArray;
    params.matchLevel = true;
    params.limitEffectTime = true;
    m_document->paintEngine()->beginViewFrame(params.parts);
    params.showEmptyPaper = MSettings::instance()->showEmptyPaper();
    params.showTiling = MSettings::instance()->showTiling();
    // Over whole pixels every sample of a pixel gets the same colour, so a
    // single-sampled target gives the same frame, and there a software
    // driver draws a plain layer as a blended copy, several times faster.
    QOpenGLFramebufferObject *composite = frame.throughTarget && MPaintEngine::drawsWholePixels(&params)
                                              ? m_target->composite(frame.size, frame.ratio)
                                              : nullptr;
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
    if (!m_layerCache->draw(&params, background, !frame.edgeFrame))
        m_document->renderer()->draw(&params);
    m_makeFrameCurrent();
    if (composite)
        composite->bind();
    paintTilingCopies(&params);
    m_makeFrameCurrent();
    if (composite)
        m_document->paintEngine()->renderViewTexture(&params, composite->texture());
}

void MDocumentComposer::paintTilingCopies(MPaintParams *params)
{
    if (!MSettings::instance()->showTiling())
        return;
    const QRectF r = m_transform->mapRect(m_document->paper()->paintedRect());
    const QPointF steps[] = {QPointF(r.width(), 0), QPointF(-r.width(), 0), QPointF(0, r.height()),
                             QPointF(0, -r.height())};
    MTransform shifted;
    for (const QPointF &step : steps) {
        shifted.assign(*m_transform);
        shifted.translate(step);
        params->transform = &shifted;
        m_document->renderer()->draw(params);
        m_makeFrameCurrent();
    }
    params->transform = m_transform;
}
