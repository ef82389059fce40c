/*
 * Owns the GL objects a document's strokes share and routes stroke events to per-slot sessions,
 * which draw through one stamp queue that uses this object as its surface. begin flushes the
 * queue, then copies the paint into the shared stroke state and the brush's colour base values
 * before the session places the first stamp. GL setup is lazy: initializeGL runs once, until
 * shutDown resets its flags. A new stroke, a brush texture going and shutdown each flush the
 * queued stamps first.
 */
#include "mstrokes.h"

#include "mbrush.h"
#include "mevent.h"
#include "mframebuffer.h"
#include "mfreedmemory.h"
#include "mgpudevice.h"
#include "mlayerstack.h"
#include "mlogger.h"
#include "mpaper.h"
#include "mselection.h"
#include "mshaderprogramlist.h"
#include "mstampqueue.h"
#include "mstrokepaint.h"
#include "mstrokesession.h"
#include "mtexturelayer.h"
#include "mtexturetile.h"
#include "mtextureutility.h"
#include "mvertexbuffer.h"

#include <QOpenGLContext>
#include <QOpenGLTexture>
#include <QOpenGLVertexArrayObject>

// m_ownsProgramContext is true when the list is made here or not shared; then initializeGL and
// shutDown make and end its shared context.
MStrokes::MStrokes(const MDocumentParts &parts, MShaderProgramList *programs, bool sharedPrograms,
                   std::function<void(MShader *)> loadEngineTextures, QObject *parent)
    : QObject(parent)
    , m_parts(parts)
    , m_loadEngineTextures(std::move(loadEngineTextures))
    , m_stampQueue(new MStampQueue(this))
    , m_programList(programs ? programs : new MShaderProgramList(this))
    , m_ownsProgramContext(!programs || !sharedPrograms)
{
    // Every slot gets its session up front, all sharing m_state and the one stamp queue.
    for (auto &session : m_sessions)
        session.reset(new MStrokeSession(m_parts, &m_state, this, m_stampQueue.get()));
}

MStrokes::~MStrokes() = default;

MStrokeSession *MStrokes::session(int slot) const
{
    // Out-of-range slots are clamped: -1 gives slot 0 and 40 gives slot 29.
    return m_sessions[size_t(qBound(0, slot, slotCount - 1))].get();
}

void MStrokes::begin(int slot, MTextureLayer *layer, const MEvent &event, const MStrokePaint &paint)
{
    // Queued stamps are drawn with the brush, layer and colours they were placed with.
    flush();
    m_state.layer = layer;
    if (paint.brush)
        m_state.setBrush(paint.brush);
    m_state.foregroundColor = paint.color;
    m_state.backgroundColor = paint.secondColor;
    // The background colour becomes the stroke's border colour.
    MBrush *stroke = m_state.brush();
    const QColor &foreground = paint.color;
    const QColor &background = paint.secondColor;
    // The F getters give 0..1, but an achromatic colour gives hue -1; for the border,
    // MStampState::hsvColor later clamps that to 0.
    stroke->setBaseValue(MEnum::bsBrushColorHue, foreground.hueF());
    stroke->setBaseValue(MEnum::bsBrushColorSaturation, foreground.saturationF());
    stroke->setBaseValue(MEnum::bsBrushColorValue, foreground.valueF());
    stroke->setBaseValue(MEnum::bsBorderColorHue, background.hueF());
    stroke->setBaseValue(MEnum::bsBorderColorSaturation, background.saturationF());
    stroke->setBaseValue(MEnum::bsBorderColorValue, background.valueF());
    MFreedMemory::strokeRan();
    // The session's begin is followed at once by a segment on the same event, so the press itself
    // places the first stamp.
    MStrokeSession *first = session(slot);
    first->begin(event);
    first->segment(event);
}

void MStrokes::segment(int slot, const MEvent &event)
{
    MFreedMemory::strokeRan();
    session(slot)->segment(event);
}

void MStrokes::end(int slot)
{
    session(slot)->end();
    MFreedMemory::strokeRan();
}

void MStrokes::cancel()
{
    // Slot 0's session is the one cancelled, whatever slot the stroke began in.
    session(0)->cancel();
}

void MStrokes::flush()
{
    if (m_stampQueue->isEmpty())
        return;
    // Without a device the stamps can never be drawn, so they are dropped.
    if (!m_parts.device) {
        m_stampQueue->clear();
        return;
    }
    // The queue draws only while the scope reports the device's context current.
    const MGpuDevice::Scope scope(m_parts.device);
    if (!scope.isCurrent()) {
        // Nothing can draw them any more: dropped rather than tried at every tile operation.
        MLogger::systemError(QStringLiteral("Unable to make current context"));
        m_stampQueue->clear();
        return;
    }
    m_stampQueue->flush();
    // Reached only after a real draw, not when the queue was empty or dropped.
    m_parts.device->markDrawn();
}

void MStrokes::prepareBrush(const MBrush *brush)
{
    m_stampQueue->prepare(brush);
}

void MStrokes::rehearse(const MBrush *brush, MTextureTile *tile, MTextureTile *target)
{
    m_stampQueue->rehearse(brush, tile, target);
}

bool MStrokes::prepare()
{
    initializeGL();
    return isValid();
}

bool MStrokes::mipmaps() const
{
    // Without a device, mipmaps are taken as kept.
    return !m_parts.device || m_parts.device->mipmaps();
}

QOpenGLVertexArrayObject *MStrokes::vertexArrayObject() const
{
    return m_parts.device ? m_parts.device->vertexArrayObject() : nullptr;
}

bool MStrokes::makeDeviceCurrent() const
{
    return m_parts.device && m_parts.device->makeCurrent();
}

MTextureLayer *MStrokes::currentLayer() const
{
    // Null once the layer has left the document, even though m_state may still hold it.
    return m_parts.layers && m_parts.layers->indexOf(m_state.layer) >= 0 ? m_state.layer.data() : nullptr;
}

MTextureLayer *MStrokes::layerBelow() const
{
    if (!m_parts.layers)
        return nullptr;
    const int row = m_parts.layers->indexOf(m_state.layer);
    // A layer not in the stack (row -1) or at row 0 has none below.
    return row > 0 ? m_parts.layers->at(row - 1) : nullptr;
}

MTextureLayer *MStrokes::layerBelowCurrentRow() const
{
    return m_parts.layers ? m_parts.layers->at(m_parts.layers->currentRow() - 1) : nullptr;
}

MTextureLayer *MStrokes::selectionLayer() const
{
    return m_parts.selection ? m_parts.selection->layer() : nullptr;
}

bool MStrokes::clipToSelection() const
{
    return m_parts.selection && m_parts.selection->clipToSelection();
}

MStampState MStrokes::stampState(const double *values, const QPointF &offset) const
{
    MTextureLayer *below = layerBelow();
    const QRectF painted = m_parts.paper ? m_parts.paper->paintedRect() : QRectF();
    // The below layer's mask becomes the alpha equation, and the stamp counter is captured as it
    // is at this pass.
    return MStampState::of(values, offset, below != nullptr, below ? below->mask() : 0, brushTexture() != nullptr,
                           clipToSelection(), m_state.stampCounter, painted, m_state.hasStampEngine());
}

void MStrokes::loadEngineTextures(MShader *engine)
{
    if (m_loadEngineTextures)
        m_loadEngineTextures(engine);
}

void MStrokes::setColorTextureSize(double radius)
{
    // Half the radius is truncated, then multiplied by 4, giving a multiple of 4 clamped to the
    // limits (4..100 by default). Radius 13 gives 4*6 = 24; radius 1 gives 0, raised to 4.
    const int size = 4 * int(radius * 0.5);
    m_colorTextureSize = qMax(qMin(size, m_maxColorTextureSize), m_minColorTextureSize);
}

QOpenGLTexture *MStrokes::colorSampleTexture(int size) const
{
    // Both getters create the size's pair on demand; an odd or out-of-range size, or one asked for
    // before initialization, gives null.
    return ensureColorTextures(size) ? m_colorSampleTextures.value(size) : nullptr;
}

QOpenGLTexture *MStrokes::colorTargetTexture(int size) const
{
    return ensureColorTextures(size) ? m_colorTargetTextures.value(size) : nullptr;
}

void MStrokes::swapColorTextures(int size)
{
    if (!ensureColorTextures(size))
        return;
    // Exchanges the size's two textures: the last target is sampled next and the old sample is
    // drawn into.
    QOpenGLTexture *sample = m_colorSampleTextures.value(size);
    m_colorSampleTextures.insert(size, m_colorTargetTextures.value(size));
    m_colorTargetTextures.insert(size, sample);
}

void MStrokes::createBrushTexture(const QImage &image)
{
    // The old texture is deleted and the new one created under the document's context. On failure
    // m_brushTexture stays null.
    makeDeviceCurrent();
    destroyBrushTexture();
    m_brushTexture = createMipmappedTexture(image);
    if (!m_brushTexture)
        MLogger::systemError(QStringLiteral("error during brush texture creation"));
}

void MStrokes::destroyBrushTexture()
{
    // Queued stamps may still sample it: they are drawn first.
    if (m_brushTexture && !m_stampQueue->isEmpty()) {
        makeDeviceCurrent();
        flush();
    }
    // destroy frees the GL texture while a context is current, then the object is deleted. With no
    // texture, nothing happens.
    if (m_brushTexture)
        m_brushTexture->destroy();
    delete m_brushTexture;
    m_brushTexture = nullptr;
}

void MStrokes::initializeGL()
{
    // A failure stays in force until shutDown clears m_failed, so later calls return at once.
    if (m_initialized || m_failed)
        return;
    makeDeviceCurrent();
    // Functions are resolved only when some context is current; without one, setup fails at the
    // stamp buffer check below.
    if (QOpenGLContext::currentContext())
        initializeOpenGLFunctions();

    if (!m_frameBuffer)
        m_frameBuffer = new MFrameBuffer(this);
    if (!m_stampBuffer)
        m_stampBuffer.reset(new MVertexBuffer(stampBufferVertices));
    // The buffer holds stampBufferVertices (60000) vertices, so 10000 stamps of 6.
    if (!QOpenGLContext::currentContext() || !m_stampBuffer->create()) {
        MLogger::systemError(QStringLiteral("Unable to create stamp buffer"));
        m_failed = true;
        return;
    }
    if (!createEmptyTexture()) {
        MLogger::systemError(QStringLiteral("Unable to create empty texture"));
        m_failed = true;
        return;
    }
    // A borrowed list still gets a shared context when it is not ready.
    if (m_ownsProgramContext || !m_programList->isReady())
        m_programList->createSharedContext();
    // Programs are compiled when first drawn with, so that a document is
    // shown without waiting for the ones it does not draw with yet.
    m_initialized = true;
}

bool MStrokes::createEmptyTexture()
{
    // Where a layer has no tile, stamps read this as they would a tile.
    const int size = m_parts.strokeLayer ? m_parts.strokeLayer->tileSize() : MTiledLayer::defaultTileSize;
    // Sized like the stroke layer's tiles so it can stand in for one, or the default tile size
    // without a stroke layer.
    m_emptyTexture = MTextureTile::createTransparentTexture(size);
    if (!m_emptyTexture) {
        MLogger::systemError(QStringLiteral("Unable to create texture"));
        return false;
    }
    return true;
}

bool MStrokes::ensureColorTextures(int size) const
{
    // A size already made is returned without checking initialization again.
    if (m_colorSampleTextures.contains(size))
        return true;
    // Sizes from setColorTextureSize are multiples of 4 within the limits, so they pass this
    // check.
    if (!m_initialized || size % 2 != 0 || size < m_minColorTextureSize || size > m_maxColorTextureSize)
        return false;
    // Textures are shared: any context of the group will do, the document's if none.
    if (!QOpenGLContext::currentContext())
        makeDeviceCurrent();
    QOpenGLTexture *sample = ::createEmptyTexture(size, size);
    QOpenGLTexture *target = ::createEmptyTexture(size, size);
    // If either texture fails, both are deleted and nothing is stored, so the next call tries
    // again.
    if (!sample || !target) {
        MLogger::systemError(QStringLiteral("error during color textures creation"));
        delete sample;
        delete target;
        return false;
    }
    m_colorSampleTextures.insert(size, sample);
    m_colorTargetTextures.insert(size, target);
    return true;
}

void MStrokes::destroyColorTextures()
{
    for (QOpenGLTexture *texture : qAsConst(m_colorSampleTextures))
        delete texture;
    for (QOpenGLTexture *texture : qAsConst(m_colorTargetTextures))
        delete texture;
    m_colorSampleTextures.clear();
    m_colorTargetTextures.clear();
}

void MStrokes::shutDown()
{
    // Shutdown goes on even without a context; the failure is logged only when a device exists.
    const bool current = makeDeviceCurrent();
    if (!current && m_parts.device)
        MLogger::systemError(QStringLiteral("Unable to make current context"));
    // Drawn when the context could be made current; their tiles go now.
    if (current)
        flush();
    // Cleared unconditionally, since the tiles the queued runs point at are going even when the
    // flush was skipped.
    m_stampQueue->clear();
    if (m_stampBuffer)
        m_stampBuffer->buffer().destroy();
    m_stampBuffer.reset();
    if (m_frameBuffer) {
        m_frameBuffer->release();
        m_frameBuffer->deleteFramebuffer();
        delete m_frameBuffer;
        m_frameBuffer = nullptr;
    }
    if (m_emptyTexture)
        m_emptyTexture->destroy();
    delete m_emptyTexture;
    m_emptyTexture = nullptr;
    // The queue is empty by now, so destroyBrushTexture does not flush a second time.
    destroyBrushTexture();
    destroyColorTextures();
    if (m_ownsProgramContext)
        m_programList->destroySharedContext();
    // Both flags are reset, so a later initializeGL sets everything up again, even after a
    // failure.
    m_initialized = false;
    m_failed = false;
}
