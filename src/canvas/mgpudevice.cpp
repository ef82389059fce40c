/*
 * Runs a document's tile work on its own OpenGL context and offscreen surface. createContext makes
 * or borrows the context, and init then makes the shared textures and vertex buffer under it; both
 * must succeed before any pass draws. Scope lends the context for one call and makes current again
 * the context that was before. Each pass binds a tile texture as the frame buffer's target, fills
 * the vertex buffer with one quad, binds source and selection textures and draws. Fills and
 * effects draw into the work texture first and are copied back into the tile. Every draw sets
 * m_drawn, which finishForReaders clears after a glFinish.
 */
#include "mgpudevice.h"

#include "mdocumentdescription.h"
#include "menum.h"
#include "mframebuffer.h"
#include "mglstateguard.h"
#include "mimagefile.h"
#include "mlogger.h"
#include "mopengl.h"
#include "mpaper.h"
#include "mpathvarlist.h"
#include "msamplers.h"
#include "mselection.h"
#include "mshader.h"
#include "mshaderprogramlist.h"
#include "mtexture.h"
#include "mtexturepool.h"
#include "mtexturetransfert.h"
#include "mtextureunitbinder.h"
#include "mtextureutility.h"
#include "mvertexbuffer.h"

#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLPixelTransferOptions>
#include <QOpenGLShaderProgram>
#include <QOpenGLTexture>
#include <QOpenGLVertexArrayObject>

#include <cstring>

namespace {
void systemError(const QString &message)
{
    MLogger::systemError(message);
}

// Premultiplied, as every colour the tile passes blend.
QColor premultiplied(const QColor &color)
{
    // Scales each channel by alpha: red 1, green 0.5, alpha 0.5 gives red 0.5, green 0.25, alpha
    // 0.5.
    const double alpha = color.alphaF();
    return QColor::fromRgbF(color.redF() * alpha, color.greenF() * alpha, color.blueF() * alpha, alpha);
}
} // namespace

// The vertex array and frame buffer are QObject children, made here without GL; their GL objects
// come later, in createContext and the passes.
MGpuDevice::MGpuDevice(const Sources &sources, QObject *parent)
    : QObject(parent)
    , m_sources(sources)
    , m_vertexArray(new QOpenGLVertexArrayObject(this))
    , m_frameBuffer(new MFrameBuffer(this))
{
    // nextGlobalTime counts from here.
    m_clock.start();
}

// GL objects were released by shutDown and destroyContext under the right context.
MGpuDevice::~MGpuDevice()
{
    // Only the effect texture wrappers are deleted by hand; the other textures are held in
    // unique_ptr, and the vertex array and frame buffer are deleted as children.
    for (const QVector<QOpenGLTexture *> &textures : qAsConst(m_effectTextures))
        qDeleteAll(textures);
}

// ---------------------------------------------------------------- context

bool MGpuDevice::createContext()
{
    // A second call does nothing and leaves whichever context is current as it is.
    if (m_glReady)
        return true;
    QOpenGLContext *global = QOpenGLContext::globalShareContext();
    if (global && global->surface())
        global->makeCurrent(global->surface());
    // A spare context is taken only when an MOpenGL instance already exists; otherwise a new
    // context shared with the global one gets a fresh offscreen surface.
    if (!MOpenGL::existingInstance() || !MOpenGL::instance()->takeSpareContext(m_context, m_surface)) {
        m_context = MOpenGL::createSharedContext(global);
        if (!m_context) {
            MLogger::systemError(QStringLiteral("Unable to create shared context"));
            return false;
        }
        m_surface = MOpenGL::createOffscreenSurface(m_context);
    }
    // Also reached when a spare was taken without a surface; the context is then deleted and the
    // device stays unready.
    if (!m_surface) {
        MLogger::systemError(QStringLiteral("Unable to create surface"));
        delete m_context;
        m_context = nullptr;
        return false;
    }
    // Set before switchTo, so that makeCurrent and Scope, which check this flag, work from here
    // on.
    m_glReady = true;
    if (MTexturePool *pool = MTexturePool::of(m_context))
        pool->setMipmaps(m_mipmaps);
    // The function tables below resolve against the current context, so the switch must come
    // first.
    switchTo(m_context, m_surface);
    m_context->functions()->initializeOpenGLFunctions();
    initializeOpenGLFunctions();
    // The vertex array object is created in the now current context.
    m_vertexArray->create();
    return true;
}

void MGpuDevice::setMipmaps(bool on)
{
    m_mipmaps = on;
    // Before createContext there is no context to look up a pool for; createContext hands the
    // stored value on later.
    if (MTexturePool *pool = MTexturePool::of(m_context))
        pool->setMipmaps(on);
}

void MGpuDevice::destroyContext()
{
    if (!m_glReady)
        return;
    // The releases below must run with this context current, and all of them before the context
    // itself is destroyed.
    makeCurrent();
    if (m_transfers)
        m_transfers->release(m_context);
    m_frameBuffer->release();
    m_frameBuffer->deleteFramebuffer();
    m_vertexArray->destroy();
    MOpenGL::destroyContext(m_context, m_surface);
    // From here makeCurrent returns false and Scope makes nothing current.
    m_glReady = false;
}

MTextureTransfert *MGpuDevice::transfers()
{
    // Made on first use.
    if (!m_transfers)
        m_transfers = std::make_unique<MTextureTransfert>();
    return m_transfers.get();
}

bool MGpuDevice::switchTo(QOpenGLContext *context, QSurface *surface)
{
    // Counts every attempt, failed ones too; makeCurrent's cheap path, when the context is already
    // current, does not count.
    ++m_counts.switches;
    return context->makeCurrent(surface);
}

bool MGpuDevice::makeCurrent()
{
    if (!m_glReady)
        return false;
    if (QOpenGLContext::currentContext() == m_context)
        return true;
    return switchTo(m_context, m_surface);
}

void MGpuDevice::finishForReaders()
{
    // Nothing drawn since the last wait: no glFinish.
    if (!m_drawn)
        return;
    const Scope scope(this);
    // When the context cannot be made current, m_drawn stays set and the next call tries again.
    if (!scope.isCurrent())
        return;
    glFinish();
    ++m_counts.finishes;
    m_drawn = false;
}

int MGpuDevice::maximumRenderSize()
{
    if (!makeCurrent())
        return 0;
    GLint textureSize = 0;
    GLint viewport[2] = {0, 0};
    QOpenGLFunctions *f = m_context->functions();
    f->glGetIntegerv(GL_MAX_TEXTURE_SIZE, &textureSize);
    f->glGetIntegerv(GL_MAX_VIEWPORT_DIMS, viewport);
    // The smaller of the texture limit and both viewport limits: a texture limit of 16384 with
    // viewport limits 16384 by 8192 gives 8192.
    return qMin(int(textureSize), qMin(int(viewport[0]), int(viewport[1])));
}

MGpuDevice::Scope::Scope(MGpuDevice *device)
    : m_device(device)
{
    // Null device or no context yet: m_current stays false and the destructor restores nothing.
    if (!device || !device->m_glReady)
        return;
    QOpenGLContext *current = QOpenGLContext::currentContext();
    // Already current: m_previous stays null, so leaving changes nothing, which is what makes
    // nested scopes free.
    if (current == device->m_context) {
        m_current = true;
        return;
    }
    m_previous = current;
    m_previousSurface = current ? current->surface() : nullptr;
    // A failed switch leaves m_current false; callers check isCurrent before drawing.
    m_current = device->switchTo(device->m_context, device->m_surface);
}

MGpuDevice::Scope::~Scope()
{
    // Restores only a context that had a surface, and only when the current one changed; with no
    // context current before, the device's stays current.
    if (m_previous && m_previousSurface && QOpenGLContext::currentContext() != m_previous)
        m_device->switchTo(m_previous, m_previousSurface);
}

// ---------------------------------------------------------------- resources

bool MGpuDevice::init()
{
    // Each creator below returns at once for an object already made, so a call after a failure
    // redoes only what is missing; m_ready stays false until all four exist.
    if (m_ready)
        return true;
    // The vertex buffer is made in whatever context is current, hence the check.
    if (!QOpenGLContext::currentContext()) {
        systemError(QStringLiteral("Need a current context"));
        return false;
    }
    if (!m_vertexBuffer)
        m_vertexBuffer.reset(new MVertexBuffer(30));
    if (!m_vertexBuffer->buffer().isCreated() && !m_vertexBuffer->create()) {
        systemError(QStringLiteral("Can't create vertex buffer"));
        return false;
    }
    if (!createEmptyTexture()) {
        systemError(QStringLiteral("Can't create empty texture"));
        return false;
    }
    if (!createAlphaBackTexture()) {
        systemError(QStringLiteral("Can't create empty paper texture"));
        return false;
    }
    if (!createWorkTexture()) {
        systemError(QStringLiteral("Can't create work texture"));
        return false;
    }
    m_ready = true;
    return true;
}

bool MGpuDevice::createInContext(const std::function<bool()> &make)
{
    // The scope makes the device's context current for make and restores the previous one
    // afterwards.
    const Scope scope(this);
    if (!scope.isCurrent()) {
        systemError(QStringLiteral("Unable to make canvas current context"));
        return false;
    }
    return make();
}

bool MGpuDevice::createEmptyTexture()
{
    if (m_emptyTexture && m_emptyTexture->isCreated())
        return true;
    return createInContext([this] {
        // A transparent texture the size of a stroke layer tile; passes bind it wherever a layer
        // or selection has no tile.
        m_emptyTexture.reset(MTextureTile::createTransparentTexture(m_sources.strokeLayer->tileSize()));
        if (!m_emptyTexture) {
            systemError(QStringLiteral("Unable to create texture"));
            return false;
        }
        return true;
    });
}

bool MGpuDevice::createAlphaBackTexture()
{
    if (m_alphaBackTexture && m_alphaBackTexture->isCreated())
        return true;
    return createInContext([this] {
        QImage image(QStringLiteral(":/icons/alphaback.png"));
        // Converted so the texture holds premultiplied colour like every other the passes blend.
        if (image.format() != QImage::Format_ARGB32_Premultiplied)
            image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        // Drawn one texel to a screen pixel or larger: no smaller level is
        // ever sampled, and making them would cost the context's first draw.
        m_alphaBackTexture.reset(createTexture(image));
        if (!m_alphaBackTexture)
            return false;
        m_alphaBackTexture->setMinificationFilter(QOpenGLTexture::NearestMipMapNearest);
        return true;
    });
}

bool MGpuDevice::createWorkTexture()
{
    if (m_workTexture && m_workTexture->isCreated())
        return true;
    return createInContext([this] {
        // Scratch target for fills and effects, which draw here first and are then copied into the
        // tile.
        m_workTexture.reset(::createEmptyTexture(512, 512));
        if (!m_workTexture)
            return false;
        m_workTexture->setMinificationFilter(QOpenGLTexture::LinearMipMapLinear);
        return true;
    });
}

void MGpuDevice::shutDown()
{
    // Destroys the GL objects but keeps their wrappers; the creators check isCreated, so init
    // makes them again.
    if (m_vertexBuffer)
        m_vertexBuffer->buffer().destroy();
    for (QOpenGLTexture *texture : {m_emptyTexture.get(), m_alphaBackTexture.get(), m_workTexture.get()}) {
        if (texture && texture->isCreated())
            texture->destroy();
    }
    // Also marks each affected effect to load its images again.
    clearEffectTextures();
    m_ready = false;
}

void MGpuDevice::loadEffectTexture(MShader *effect)
{
    // Only effects whose textures changed reload; the flag is cleared before reading, so an image
    // that fails to read is not tried again until the flag is set again.
    if (!effect || !effect->texturesModified())
        return;
    const Scope scope(this);
    effect->setTexturesModified(false);
    // Each effect keeps its own textures: another effect reloading must not
    // free the textures this one's ids point at.
    clearEffectTextures(effect);
    // An effect's key stays in the hash after its textures are cleared, so this connection is made
    // once per effect.
    if (!m_effectTextures.contains(effect)) {
        connect(effect, &QObject::destroyed, this, [this, effect] {
            const Scope scope(this);
            const QVector<QOpenGLTexture *> textures = m_effectTextures.take(effect);
            qDeleteAll(textures);
        });
    }
    // Creates the effect's empty entry when absent.
    QVector<QOpenGLTexture *> &loaded = m_effectTextures[effect];
    for (int i = 0; i < effect->textureCount(); ++i) {
        MTexture *parameter = effect->texture(i);
        if (!parameter)
            continue;
        const QString path = MPathVarList::expand(parameter->fileName());
        QString reason;
        const QImage image = MImageFile::read(path, &reason, MDocumentDescription::imageCheck());
        if (image.isNull()) {
            systemError(QStringLiteral("Unable to read the texture %1: %2").arg(path, reason));
            continue;
        }
        if (QOpenGLTexture *texture = createMipmappedTexture(image)) {
            // renderEffectToTexture binds each parameter by this id.
            parameter->setTextureId(texture->textureId());
            loaded.append(texture);
        } else {
            systemError(QStringLiteral("Error during texture creation") + path);
        }
    }
}

void MGpuDevice::clearEffectTextures(MShader *effect)
{
    auto found = m_effectTextures.find(effect);
    // A missing or empty entry returns before any context switch.
    if (found == m_effectTextures.end() || found.value().isEmpty())
        return;
    const Scope scope(this);
    // Release and destroy need the context current, which the scope provides.
    for (QOpenGLTexture *texture : qAsConst(found.value())) {
        texture->release();
        texture->destroy();
        delete texture;
    }
    found.value().clear();
}

void MGpuDevice::clearEffectTextures()
{
    // Clearing only empties the vector of each entry and never removes one, so the iterator stays
    // valid.
    for (auto it = m_effectTextures.begin(); it != m_effectTextures.end(); ++it) {
        if (it.value().isEmpty())
            continue;
        clearEffectTextures(it.key());
        // The effect's texture ids named what was just freed: whoever draws
        // it next loads its images again.
        it.key()->setTexturesModified(true);
    }
}

unsigned int MGpuDevice::layerTextureAt(MTextureLayer *layer, const QPointF &point, int lastLevel)
{
    if (layer) {
        if (auto *tile = layer->tileAt(point)) {
            // A tile without a texture falls back to the empty texture below.
            if (tile->ensureTexture()) {
                // Also when another context, a view's, draws the document.
                if (m_mipmaps)
                    tile->updateMipmaps(lastLevel);
                return tile->textureId();
            }
        }
    }
    // 0 before init has made the empty texture.
    return m_emptyTexture ? m_emptyTexture->textureId() : 0;
}

void MGpuDevice::setTileUniforms(QOpenGLShaderProgram *program, const QRect &area, int size, int border,
                                 const QRectF &painted)
{
    // The uniforms hold where the tile lies in canvas coordinates, its size and border in texels,
    // and the painted rectangle.
    program->setUniformValue("f_texturePos", QPointF(area.topLeft()));
    program->setUniformValue("f_textureSize", GLfloat(size));
    program->setUniformValue("f_textureBorder", GLfloat(border));
    program->setUniformValue("f_paintedRectPos", painted.topLeft());
    program->setUniformValue("f_paintedRectWidth", GLfloat(painted.width()));
    program->setUniformValue("f_paintedRectHeight", GLfloat(painted.height()));
}

float MGpuDevice::nextGlobalTime()
{
    // Nanoseconds to seconds: 2,500,000,000 elapsed gives 2.5.
    return float(double(m_clock.nsecsElapsed()) / 1000000000.0);
}

// ---------------------------------------------------------------- tile primitives

void MGpuDevice::clearTile(MTextureTile *tile)
{
    // Before createContext there is nothing to make current; the tile's clear then runs in
    // whatever context is current.
    if (m_glReady)
        makeCurrent();
    if (tile) {
        tile->clear();
        // Only a real tile marks the device as having drawn.
        m_drawn = true;
    }
}

void MGpuDevice::clearLayer(MTextureLayer *layer)
{
    if (!layer)
        return;
    for (int i = 0; i < layer->tileCount(); ++i)
        clearTile(layer->tile(i));
}

void MGpuDevice::fillTile(MTextureTile *tile, const QColor &color)
{
    if (m_glReady)
        makeCurrent();
    if (!tile)
        return;
    // The centre of the bordered rectangle picks the selection tile at the same place.
    const QPointF centre = QRectF(tile->rectWithBorder()).center();
    auto *selection = m_sources.selection->layer()->tileAt(centre);
    // Clipping applies only when the selection holds something.
    fillTile(tile, selection, color, QStringLiteral("fill"), m_sources.selection->hasSelection());
}

void MGpuDevice::blendStrokeTile(MTextureTile *tile, MTextureLayer *layer, MTextureLayer *below)
{
    if (m_glReady)
        makeCurrent();
    // Replaces the work texture's pixels with the stroke program's output (GL_ONE, GL_ZERO); the
    // stroke layer's opacity reaches the program as its stroke opacity.
    renderEffectToTile(tile, layer, below, GL_ONE, GL_ZERO, QStringLiteral("stroke"), 1.0,
                       m_sources.strokeLayer->opacity());
}

bool MGpuDevice::blitImage(const QPointF &centre, const QImage &image, MTextureLayer *layer, bool clearFirst)
{
    if (image.isNull() || !layer)
        return false;
    // Integer halves of the size: centre x 100.4 with a 31 wide image gives 100.4 − 15 = 85.4,
    // rounded to 85.
    const QRect target(qRound(centre.x() - image.width() / 2), qRound(centre.y() - image.height() / 2),
                       image.width(), image.height());
    makeCurrent();
    if (clearFirst)
        clearLayer(layer);
    const int size = layer->tileSize();
    // One scratch texture of tile size serves every piece, its level 0 uploaded again for each
    // tile.
    std::unique_ptr<QOpenGLTexture> scratch(new QOpenGLTexture(QOpenGLTexture::Target2D));
    scratch->setFormat(QOpenGLTexture::RGBA8_UNorm);
    scratch->setSize(size, size);
    // The blit samples the nearest texel of the first level only: smaller
    // levels, rebuilt at every piece, would cost a whole chain per tile.
    scratch->setMipLevels(1);
    scratch->setAutoMipMapGenerationEnabled(false);
    scratch->allocateStorage(QOpenGLTexture::RGBA, QOpenGLTexture::UInt8);
    QOpenGLPixelTransferOptions options;
    // Rows are packed without padding, so the upload reads them byte by byte.
    options.setAlignment(1);
    // The area is the target itself, so only tiles the image covers are visited.
    forEachTileUnder(layer, image, target, QRectF(target), [&](MTextureTile *texture, const QImage &piece) {
        if (texture->ensureTexture()) {
            scratch->setData(0, QOpenGLTexture::RGBA, QOpenGLTexture::UInt8, piece.constBits(), &options);
            // Premultiplied source-over: the piece lands on top of what the tile already holds.
            blitTile(texture, scratch->textureId(), GL_ONE, GL_ONE_MINUS_SRC_ALPHA, QStringLiteral("basic"), 1.0);
        }
        // Always true: every tile under the image is visited.
        return true;
    });
    scratch->destroy();
    return true;
}

bool MGpuDevice::isTransparent(const QImage &piece, const QRect &area)
{
    // An area outside the picture gives no rows and the result is true.
    const QRect rows = area.intersected(piece.rect());
    // Whole scan lines are compared, so columns outside the area must also be zero.
    const size_t bytes = size_t(piece.width()) * 4;
    for (int y = rows.top(); y <= rows.bottom() && !rows.isEmpty(); ++y) {
        // Every byte zero: the first, and each the same as the one before it.
        const uchar *line = piece.constScanLine(y);
        if (line[0] != 0 || std::memcmp(line, line + 1, bytes - 1) != 0)
            return false;
    }
    return true;
}

// ---------------------------------------------------------------- tile passes

void MGpuDevice::bindTileTarget(unsigned int texture, int width, int height, QMatrix4x4 &mvp)
{
    glViewport(0, 0, width, height);
    mvp.setToIdentity();
    // Maps texel 0 to width and 0 to height onto the full viewport, so the quad from addTileQuad
    // covers the target exactly.
    mvp.ortho(0.0f, float(width), 0.0f, float(height), -1.0f, 1.0f);
    glActiveTexture(GL_TEXTURE0);
    MFrameBuffer *frameBuffer = m_frameBuffer;
    // Rendering goes into the texture through the frame buffer until releaseTileTarget detaches
    // it.
    frameBuffer->attachTexture(texture);
    frameBuffer->bind();
}

void MGpuDevice::releaseTileTarget()
{
    MFrameBuffer *frameBuffer = m_frameBuffer;
    frameBuffer->detachTexture();
    frameBuffer->release();
}

// One white quad over the whole target: texture coordinates equal positions
// within the tile texture, border included.
void MGpuDevice::addTileQuad(int width, int height)
{
    m_vertexBuffer->bind();
    // Cleared before adding so that count() covers this one quad only.
    m_vertexBuffer->clear();
    m_vertexBuffer->addQuad(0, QRectF(0, 0, width, height), QRectF(0, 0, 1, 1), Qt::white);
}

void MGpuDevice::beginTilePass(unsigned int target, int size, int srcFactor, int dstFactor, QMatrix4x4 &mvp)
{
    glEnable(GL_BLEND);
    glBlendEquation(GL_FUNC_ADD);
    // Callers hold an MGlStateGuard around the pass.
    glBlendFunc(GLenum(srcFactor), GLenum(dstFactor));
    bindTileTarget(target, size, size, mvp);
    addTileQuad(size, size);
}

void MGpuDevice::bindNearest(unsigned int unit, unsigned int texture)
{
    glActiveTexture(unit);
    glBindTexture(GL_TEXTURE_2D, texture);
    // The unit enum minus GL_TEXTURE0 is the sampler index: GL_TEXTURE2 gives 2.
    MSamplers::bind(unit - GL_TEXTURE0, GL_NEAREST, GL_NEAREST, GL_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE);
}

// The layer tile on unit 1, the selection tile on unit 2.
void MGpuDevice::drawTilePass(QOpenGLShaderProgram *program, const QMatrix4x4 &mvp, bool clipToSelection)
{
    program->setUniformValue("mvp", mvp);
    program->setUniformValue("f_clipToSelection", clipToSelection);
    program->setUniformValue("f_currentLayerTexture", 1);
    program->setUniformValue("f_selectionLayerTexture", 2);
    // Draws the single quad added by addTileQuad.
    glDrawArrays(GL_TRIANGLES, 0, m_vertexBuffer->count());
    m_drawn = true;
    MShaderProgramList::release(program, m_vertexArray);
}

void MGpuDevice::endTilePass()
{
    m_vertexBuffer->release();
    releaseTileTarget();
    // Unit 0 is unbound last, so it is left active.
    for (GLenum unit : {GL_TEXTURE2, GL_TEXTURE1, GL_TEXTURE0}) {
        glActiveTexture(unit);
        glBindTexture(GL_TEXTURE_2D, 0);
        MSamplers::unbind(unit - GL_TEXTURE0);
    }
}

void MGpuDevice::blitTile(MTextureTile *destination, MTextureTile *sourceTile, int srcFactor, int dstFactor,
                          const QString &programName, double opacity, const QRect &area)
{
    if (!m_ready)
        return;
    // Needs init's empty texture, hence the m_ready check; a null tile or one without a texture
    // reads as transparent.
    unsigned int source = m_emptyTexture->textureId();
    if (sourceTile && sourceTile->ensureTexture())
        source = sourceTile->textureId();
    blitTile(destination, source, srcFactor, dstFactor, programName, opacity, area);
}

void MGpuDevice::blitTile(MTextureTile *destination, unsigned int sourceTexture, int srcFactor, int dstFactor,
                          const QString &programName, double opacity, const QRect &area)
{
    MShaderProgramList *programList = programsFor(destination);
    // init returns at once when ready; programsFor has already made the context current.
    if (!programList || !init())
        return;
    destination->ensureTexture();
    const MGlStateGuard state;
    QMatrix4x4 mvp;
    beginTilePass(destination->textureId(), destination->tileSize(), srcFactor, dstFactor, mvp);
    bindNearest(GL_TEXTURE1, sourceTexture);
    // Without clipping the empty texture stands in for the selection.
    const bool clip = m_sources.selection->clipToSelection();
    unsigned int selection = m_emptyTexture->textureId();
    if (clip) {
        const QPointF centre = QRectF(destination->rectWithBorder()).center();
        auto *tile = m_sources.selection->layer()->tileAt(centre);
        if (tile && tile->ensureTexture())
            selection = tile->textureId();
    }
    bindNearest(GL_TEXTURE2, selection);
    const bool scissor = !area.isEmpty();
    // The rectangle is in the tile's texture pixels, the same units as the viewport set by
    // beginTilePass.
    if (scissor) {
        glEnable(GL_SCISSOR_TEST);
        glScissor(area.x(), area.y(), area.width(), area.height());
    }
    if (QOpenGLShaderProgram *program = programList->bindForVao(programName, m_vertexArray)) {
        program->setUniformValue("f_opacity", GLfloat(opacity));
        program->setUniformValue("f_clipToPaintedRect", false);
        drawTilePass(program, mvp, clip);
    }
    endTilePass();
    // The tile's smaller levels covering the area go stale and are rebuilt when next sampled.
    destination->markMipmapsDirty(area);
    glBindTexture(GL_TEXTURE_2D, 0);
}

MShaderProgramList *MGpuDevice::programsFor(const MTextureTile *destination)
{
    if (!destination) {
        systemError(QStringLiteral("try to blit on a null destination tile"));
        return nullptr;
    }
    if (!makeCurrent()) {
        systemError(QStringLiteral("Unable to make current context"));
        return nullptr;
    }
    return m_sources.programs;
}

void MGpuDevice::fillTile(MTextureTile *tile, MTextureTile *selectionTile, const QColor &color,
                          const QString &programName, bool clipToSelection)
{
    if (!m_ready)
        return;
    MShaderProgramList *programList = programsFor(tile);
    if (!programList)
        return;
    tile->ensureTexture();
    const MGlStateGuard state;
    QMatrix4x4 mvp;
    // Draws into the work texture at its own size, reading the tile on unit 1; the result replaces
    // the work texture's pixels.
    beginTilePass(m_workTexture->textureId(), m_workTexture->width(), GL_ONE, GL_ZERO, mvp);
    bindNearest(GL_TEXTURE1, tile->textureId());
    // The selection unit is bound only when clipping; otherwise the program is told not to read
    // it.
    if (clipToSelection) {
        unsigned int selection = m_emptyTexture->textureId();
        if (selectionTile && selectionTile->ensureTexture())
            selection = selectionTile->textureId();
        bindNearest(GL_TEXTURE2, selection);
    }
    if (QOpenGLShaderProgram *program = programList->bindForVao(programName, m_vertexArray)) {
        program->setUniformValue("f_fillColor", premultiplied(color));
        drawTilePass(program, mvp, clipToSelection);
    }
    endTilePass();
    // Copies the whole work texture over the tile, replacing its pixels.
    blitTile(tile, m_workTexture->textureId(), GL_ONE, GL_ZERO, QStringLiteral("basic"), 1.0);
}

void MGpuDevice::renderEffectToTexture(MTextureTile *tile, MTextureLayer *layer, MTextureLayer *under,
                                       QOpenGLTexture *output, int srcFactor, int dstFactor,
                                       const QString &programName, double opacity, double strokeOpacity,
                                       bool withinSelection)
{
    if (!m_ready)
        return;
    QString failure;
    // The first failing check gives the logged reason.
    if (!tile || !output)
        failure = QStringLiteral("try to blit on a null destination tile");
    else if (!output->isCreated())
        failure = QStringLiteral("output texture is not created");
    else if (!makeCurrent())
        failure = QStringLiteral("Unable to make current context");
    else if (!layer)
        failure = QStringLiteral("no current layer");
    if (!failure.isEmpty()) {
        systemError(failure);
        return;
    }
    MShaderProgramList *programList = m_sources.programs;
    if (!programList)
        return;
    tile->ensureTexture();
    const MGlStateGuard state;
    // A scissor left by another pass would crop the effect.
    glDisable(GL_STENCIL_TEST);
    glDisable(GL_SCISSOR_TEST);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glBlendEquation(GL_FUNC_ADD);
    glBlendFunc(GLenum(srcFactor), GLenum(dstFactor));
    const int size = tile->tileSize();
    QMatrix4x4 mvp;
    bindTileTarget(output->textureId(), size, size, mvp);
    m_vertexBuffer->bind();

    MShader *effect = programList->effect(programName);
    QOpenGLShaderProgram *program = programList->bindForVao(programName, m_vertexArray);
    if (!program) {
        systemError(QStringLiteral("Unable to find a shader program"));
        m_vertexBuffer->release();
        releaseTileTarget();
        return;
    }
    // Layer shader values are set only for programs that belong to an effect.
    if (effect)
        layer->shaderValues()->setUniforms(program);
    const QRect area = tile->rectWithBorder();
    const QRectF painted = m_sources.paper->paintedRect();
    MTextureLayer *stroke = m_sources.strokeLayer;
    program->setUniformValue("mvp", mvp);
    program->setUniformValue("f_clipToPaintedRect", false);
    program->setUniformValue("f_globalTime", nextGlobalTime());
    setTileUniforms(program, area, size, tile->border(), painted);
    program->setUniformValue("f_opacity", GLfloat(opacity));
    program->setUniformValue("f_eraserMode", stroke->eraserMode());
    program->setUniformValue("f_strokeOpacity", GLfloat(strokeOpacity));
    addTileQuad(size, size);

    // Tiles of other layers are looked up at this tile's centre, border included.
    const QPointF centre = QRectF(area).center();
    MTextureUnitBinder binder(this, m_mipmaps);
    auto bindStandard = [&](unsigned int id, const char *name) {
        binder.bind(id, program, name, GL_LINEAR_MIPMAP_LINEAR, GL_LINEAR, GL_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE);
    };
    bindStandard(tile->textureId(), "f_currentLayerTexture");
    bindStandard(layerTextureAt(under, centre), "f_underLayerTexture");
    // The paper texture is bound only for paper of type Paper when a provider was given.
    if (m_sources.paper->paperType() == MEnum::Paper && m_sources.paperTexture) {
        if (QOpenGLTexture *paper = m_sources.paperTexture())
            bindStandard(paper->textureId(), "f_paperTexture");
    }
    bindStandard(layerTextureAt(stroke, centre), "f_strokeLayerTexture");
    // Clipping needs both the caller's request and a non-empty selection.
    program->setUniformValue("f_clipToSelection", withinSelection && m_sources.selection->hasSelection());
    bindStandard(layerTextureAt(m_sources.selection->layer(), centre), "f_selectionLayerTexture");
    if (effect) {
        for (int i = 0; i < effect->textureCount(); ++i) {
            const MTexture *parameter = effect->texture(i);
            if (parameter)
                binder.bind(parameter->textureId(), program, parameter->name(), filterToGl(parameter->magFilter()),
                            GL_LINEAR, wrapModeToGl(parameter->wrapS()), wrapModeToGl(parameter->wrapT()));
        }
    }
    glDrawArrays(GL_TRIANGLES, 0, m_vertexBuffer->count());
    m_drawn = true;
    MShaderProgramList::release(program, m_vertexArray);
    m_vertexBuffer->release();
    releaseTileTarget();
    // Unbinding follows the frame buffer's release, leaving unit 0 active after.
    binder.unbindAll();
    glActiveTexture(GL_TEXTURE0);
}

void MGpuDevice::renderEffectToTile(MTextureTile *tile, MTextureLayer *layer, MTextureLayer *under, int srcFactor,
                                    int dstFactor, const QString &programName, double opacity, double strokeOpacity)
{
    // makeCurrent here keeps the clear below under the device's context.
    if (!m_ready || !makeCurrent())
        return;
    // The work texture holds the previous operation's pixels: a program that
    // discards fragments, or a blend that reads the target, must not carry
    // them into this tile.
    MFrameBuffer *frameBuffer = m_frameBuffer;
    frameBuffer->attachTexture(m_workTexture->textureId());
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    releaseTileTarget();
    // The effect goes into the cleared work texture, then replaces the tile wholly through the
    // basic program.
    renderEffectToTexture(tile, layer, under, m_workTexture.get(), srcFactor, dstFactor, programName, opacity,
                          strokeOpacity);
    blitTile(tile, m_workTexture->textureId(), GL_ONE, GL_ZERO, QStringLiteral("basic"), 1.0);
}
