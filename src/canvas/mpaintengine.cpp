/*
 * Draws a document's layers, paper, selection and colour rectangles through OpenGL shader
 * programs, one quad per tile cell. Each pass checks its MPaintParams and makes the context
 * current. It then blends premultiplied colour, builds the projection from the viewport and the
 * view transform, and binds tiles, paper and effect textures through a texture-unit binder before
 * drawing. Tiles come from the GPU device, which brings their reduced mipmap levels up to date on
 * request, and applyProgram makes these requests for every cell before its first draw. In a view,
 * an effect pass may be split into scissored parts by MSlowEffects, and parts left undrawn are
 * drawn again with the basic program. init must succeed with a context current, and shutDown frees
 * the GL objects under that context.
 */
#include "mpaintengine.h"

#include "mdocumentdescription.h"
#include "mdocumentevents.h"
#include "menum.h"
#include "mglstateguard.h"
#include "mgpudevice.h"
#include "mlayerstack.h"
#include "mlogger.h"
#include "mpaintparams.h"
#include "mpaper.h"
#include "mpathvarlist.h"
#include "msamplers.h"
#include "mselection.h"
#include "mshader.h"
#include "mshaderprogramlist.h"
#include "msloweffects.h"
#include "mtexture.h"
#include "mtexturelayer.h"
#include "mtexturetile.h"
#include "mtextureunitbinder.h"
#include "mtextureutility.h"
#include "mtilegeometry.h"
#include "mtransform.h"
#include "mvertexbuffer.h"

#include <QGuiApplication>
#include <QTransform>
#include <QOpenGLContext>
#include <QOpenGLShaderProgram>
#include <QOpenGLTexture>
#include <QOpenGLVertexArrayObject>
#include <QPolygonF>

#include <cmath>

namespace {
void systemError(const QString &message)
{
    MLogger::systemError(message);
}

double desktopPixelRatio()
{
    // Uses 1 when there is no application object.
    return qApp ? qApp->devicePixelRatio() : 1.0;
}

// Premultiplied, as every colour the compositing blends.
QColor premultiplied(const QColor &color, double opacity = 1.0)
{
    // Each colour channel is scaled by alpha times opacity. For example, opaque red at opacity 0.5
    // gives (0.5, 0, 0, 0.5).
    const double alpha = color.alphaF() * opacity;
    return QColor::fromRgbF(color.redF() * alpha, color.greenF() * alpha, color.blueF() * alpha, alpha);
}

// The mipmap levels a pass reads from tiles. Its samplers are clamped to
// first..last, so that only levels 1 to last need to be up to date. A pass
// without a transform may read any.
struct Levels
{
    // The defaults clamp nothing: first lies below zero and last sits at the samplers' all-levels
    // value.
    int first = -MSamplers::allLevels;
    int last = MSamplers::allLevels;
    // Whether one level alone is read.
    bool single() const { return first == last; }
    // The levels to bring up to date.
    int rebuilt() const { return qMin(last, int(MTextureTile::maximumLevels)); }
};

Levels sampledLevels(const MPaintParams *params)
{
    Levels levels;
    if (!params->transform)
        return levels;
    const double ratio = params->useDevicePixelRatio ? desktopPixelRatio() : 1.0;
    // The larger of the view's scale and the pass's levelScale, multiplied by the device pixel
    // ratio. A scale of zero, below zero or NaN keeps the default levels.
    const double scale = qMax(params->transform->scale(), params->levelScale) * ratio;
    if (!(scale > 0.0))
        return levels;
    // log2 of the canvas pixels per view pixel.
    const double lod = std::log2(1.0 / scale);
    // With matchLevel a single level is read. Otherwise levels up to floor(lod) + 1 are read: zoom
    // 0.3 gives lod about 1.74 and reads up to level 2, and zoom 1 or above reads level 0 only.
    if (params->matchLevel) {
        // The level nearest the view's scale, as a nearest-level filter picks
        // it; 0 from zoom 1 up, where tiles are magnified as before.
        const int nearest = lod <= 0.5 ? 0 : int(std::ceil(lod + 0.5)) - 1;
        // For example, zoom 0.5 gives lod 1 and ceil(1.5) - 1 = 1, and zoom 0.3 gives ceil(2.24) -
        // 1 = 2. The result is capped at the tile's maximum level.
        levels.first = levels.last = qMin(int(MTextureTile::maximumLevels), nearest);
    } else {
        // Smoothing between levels reads the two around the scale.
        levels.last = lod <= 0.0 ? 0 : qMin(int(MTextureTile::maximumLevels), int(std::floor(lod)) + 1);
    }
    return levels;
}

// The same filter reading one level: with the level clamped, blending two
// would only read the same one twice.
int singleLevelFilter(int filter)
{
    switch (filter) {
    case GL_LINEAR_MIPMAP_LINEAR:
        return GL_LINEAR_MIPMAP_NEAREST;
    case GL_NEAREST_MIPMAP_LINEAR:
        return GL_NEAREST_MIPMAP_NEAREST;
    default:
        return filter;
    }
}

// One canvas pixel on one view pixel, unrotated: nearest sampling shows
// exactly what linear sampling does, for less.
bool isPixelAligned(const MPaintParams *params)
{
    // A pass without a transform is never treated as aligned.
    if (!params->transform)
        return false;
    const double ratio = params->useDevicePixelRatio ? desktopPixelRatio() : 1.0;
    const QTransform m = params->transform->matrix();
    auto whole = [](double v) { return v == std::floor(v); };
    // Needs a ratio of exactly 1, no scaling or rotation, and whole-pixel offsets for both the
    // transform and the viewport.
    return ratio == 1.0 && m.type() <= QTransform::TxTranslate && whole(m.dx()) && whole(m.dy())
        && whole(params->viewport.x()) && whole(params->viewport.y());
}

// The bounding box, in window pixels, of a canvas rectangle drawn through
// the matrix under the current viewport and scissor.
QRect windowArea(QOpenGLFunctions *f, const QMatrix4x4 &mvp, const QRectF &rect)
{
    GLint viewport[4] = {0, 0, 0, 0};
    // Reads the viewport from live GL state, so it must be called after computeMvp has set it.
    f->glGetIntegerv(GL_VIEWPORT, viewport);
    QPolygonF corners;
    for (const QPointF &corner : {rect.topLeft(), rect.topRight(), rect.bottomLeft(), rect.bottomRight()}) {
        const QPointF ndc = mvp.map(corner);
        // Maps normalized coordinates in -1..1 to window pixels; on a viewport 800 wide starting
        // at 0, an x of 0 lands at 400.
        corners << QPointF(viewport[0] + (ndc.x() + 1.0) * 0.5 * viewport[2],
                           viewport[1] + (ndc.y() + 1.0) * 0.5 * viewport[3]);
    }
    // Widened by one pixel each way to cover rounding, then kept inside the viewport.
    QRect area = corners.boundingRect().toAlignedRect().adjusted(-1, -1, 1, 1)
        & QRect(viewport[0], viewport[1], viewport[2], viewport[3]);
    // Under an active scissor, only the scissored part can be drawn.
    if (f->glIsEnabled(GL_SCISSOR_TEST)) {
        GLint box[4] = {0, 0, 0, 0};
        f->glGetIntegerv(GL_SCISSOR_BOX, box);
        area &= QRect(box[0], box[1], box[2], box[3]);
    }
    return area;
}

struct Sampling
{
    // The sampling a tile gets when no effect sets its own: trilinear minification, linear
    // magnification, and clamping at the edges.
    int minFilter = GL_LINEAR_MIPMAP_LINEAR;
    int magFilter = GL_LINEAR;
    int wrapS = GL_CLAMP_TO_EDGE;
    int wrapT = GL_CLAMP_TO_EDGE;
};
} // namespace

MPaintEngine::MPaintEngine(MPaper *paper, MGpuDevice *device, QObject *parent)
    : QObject(parent)
    , m_paper(paper)
    , m_device(device)
    , m_slowEffects(new MSlowEffects(this))
{
    // The clock supplies f_globalTime as seconds since the engine was made.
    m_clock.start();
    // Told after the frame that switched it off.
    connect(m_slowEffects, &MSlowEffects::switchedOff, this, &MPaintEngine::effectSwitchedOff, Qt::QueuedConnection);
}

// GL objects were released by shutDown under the right context.
MPaintEngine::~MPaintEngine() = default;

// ---------------------------------------------------------------- resources

bool MPaintEngine::init()
{
    // Returns at once once ready; shutDown clears m_ready, so the next pass recreates the GL
    // buffer.
    if (m_ready)
        return true;
    if (!QOpenGLContext::currentContext()) {
        systemError(QStringLiteral("Need a current context"));
        return false;
    }
    initializeOpenGLFunctions();
    // The buffer object outlives shutDown; only its GL buffer is destroyed, and it is recreated
    // below.
    if (!m_vertexBuffer)
        m_vertexBuffer.reset(new MVertexBuffer(30));
    if (!m_vertexBuffer->buffer().isCreated() && !m_vertexBuffer->create()) {
        systemError(QStringLiteral("Can't create vertex buffer"));
        return false;
    }
    m_ready = true;
    return true;
}

void MPaintEngine::createPaperTexture()
{
    // Nothing to do when the texture already matches the paper, when there is no paper, or when
    // the paper has no tile image.
    if (m_paperUpToDate || !m_paper || m_paper->paperTile().isNull())
        return;
    // A view pass goes on in its own context afterwards.
    const MGpuDevice::Scope scope(m_device);
    if (!scope.isCurrent()) {
        systemError(QStringLiteral("Unable to make canvas current context"));
        return;
    }
    // Mipmaps are built here, once per paper change, never per pass.
    m_paperTexture.reset(createMipmappedTexture(m_paper->paperTile()));
    if (m_paperTexture) {
        m_paperTexture->setMinMagFilters(QOpenGLTexture::LinearMipMapLinear, QOpenGLTexture::Linear);
        m_paperUpToDate = true;
        // m_paperRevision increases with every new texture and every reset.
        ++m_paperRevision;
    }
}

void MPaintEngine::resetPaper()
{
    // The old texture stays in place until the next createPaperTexture replaces it.
    m_paperUpToDate = false;
    ++m_paperRevision;
}

void MPaintEngine::loadEffectTexture(MShader *effect)
{
    m_device->loadEffectTexture(effect);
}

void MPaintEngine::shutDown()
{
    // Needs the context that made the objects to be current. The C++ objects stay, so init can
    // make the GL ones again.
    if (m_vertexBuffer)
        m_vertexBuffer->buffer().destroy();
    if (m_paperTexture && m_paperTexture->isCreated())
        m_paperTexture->destroy();
    m_paperUpToDate = false;
    m_ready = false;
}

// ---------------------------------------------------------------- shared operations

void MPaintEngine::enableBlending(QOpenGLContext *context)
{
    // With no context given, the engine's own resolved functions are used. The blend adds the
    // source whole and keeps the destination in proportion to what the source leaves uncovered,
    // which is how premultiplied colour composes.
    QOpenGLFunctions *f = context ? context->functions() : this;
    f->glEnable(GL_BLEND);
    f->glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
}

void MPaintEngine::computeMvp(MPaintParams *params, QMatrix4x4 &matrix)
{
    QRectF r = params->viewport;
    const double ratio = params->useDevicePixelRatio ? desktopPixelRatio() : 1.0;
    // The viewport is scaled to device pixels: a 100 by 50 viewport at ratio 2 becomes 200 by 100.
    r = QRectF(r.x() * ratio, r.y() * ratio, r.width() * ratio, r.height() * ratio);
    glViewport(int(r.x()), int(r.y()), int(r.width()), int(r.height()));
    matrix.setToIdentity();
    // Bottom and top are passed swapped, so y grows downwards as it does in the view.
    matrix.ortho(float(r.left()), float(r.right()), float(r.bottom()), float(r.top()), -1.0f, 1.0f);
    if (params->transform) {
        QMatrix4x4 scale;
        scale.scale(float(ratio), float(ratio));
        // Canvas points go through the view transform, then the ratio, then the projection.
        matrix = matrix * scale * params->transform->matrix4x4();
    }
}

void MPaintEngine::setTileUniforms(QOpenGLShaderProgram *program, const QRect &area, int size, int border,
                                   const QRectF &painted)
{
    MGpuDevice::setTileUniforms(program, area, size, border, painted);
}

unsigned int MPaintEngine::layerTextureAt(MTextureLayer *layer, const QPointF &point, int lastLevel)
{
    return m_device->layerTextureAt(layer, point, lastLevel);
}

QOpenGLTexture *MPaintEngine::emptyTexture() const
{
    return m_device->emptyTexture();
}

QOpenGLTexture *MPaintEngine::alphaBackTexture() const
{
    return m_device->alphaBackTexture();
}

float MPaintEngine::nextGlobalTime()
{
    // Seconds, kept in m_globalTime and returned as a float for the shader.
    m_globalTime = double(m_clock.nsecsElapsed()) / 1000000000.0;
    return float(m_globalTime);
}

bool MPaintEngine::checkParams(MPaintParams *params, bool needCanvas, bool needLayer)
{
    // Only the first missing piece is logged. Making the context current is tried last, and only
    // when everything else is present.
    QString failure;
    if (!params)
        failure = QStringLiteral("No params");
    else if (!params->context)
        failure = QStringLiteral("No context");
    else if (needCanvas && !params->parts.isValid())
        failure = QStringLiteral("No canvas");
    else if (!params->programList)
        failure = QStringLiteral("No shader program list");
    else if (needLayer && !params->layer)
        failure = QStringLiteral("No layer");
    else if (!params->makeCurrent())
        failure = QStringLiteral("Unable to make current context");
    if (failure.isEmpty())
        return true;
    systemError(failure);
    return false;
}

// ---------------------------------------------------------------- passes

void MPaintEngine::applyProgram(MPaintParams *params)
{
    if (!init() || !checkParams(params, true, true))
        return;
    MTextureLayer *layer = params->layer;
    // Layers of other types are skipped without drawing anything.
    if (layer->type() != MLayer::OpenGLLayer)
        return;
    const MDocumentParts &parts = params->parts;
    const MGlStateGuard state;
    enableBlending(params->context);
    // A mask keeps of what is drawn already only its share of each pixel.
    if (params->programName() == QLatin1String("mask"))
        glBlendFunc(GL_ZERO, GL_SRC_ALPHA);
    // The paper texture is made or refreshed only for a textured paper.
    const bool paper = parts.paper->paperType() == MEnum::Paper;
    if (paper)
        createPaperTexture();
    // effect is null for a program with no effect entry, such as basic; loadEffectTexture gets it
    // either way.
    MShader *effect = params->programList->effect(params->programName());
    loadEffectTexture(effect);

    const QRectF painted = parts.paper->paintedRect();
    // A plain layer at full opacity over whole pixels: the tiles are copied
    // as stored, the quads clipped to the painted rectangle instead of the
    // fragments.
    const bool copy = params->programName() == QLatin1String("basic") && params->opacity == 1.0
        && drawsWholePixels(params);
    m_vertexBuffer->bind();
    // The copy program takes basic's place only when the copy conditions above hold.
    QOpenGLShaderProgram *program = params->programList->bindForVao(copy ? QStringLiteral("copy")
                                                                         : params->programName(),
                                                                    params->vertexArray);
    if (!program) {
        systemError(QStringLiteral("Unable to find a shader program"));
        return;
    }
    // standard starts from the default Sampling and takes the effect's filters and wrapping when
    // there is an effect. The selection always starts from the default.
    Sampling standard;
    const Sampling selection;
    if (effect) {
        layer->shaderValues()->setUniforms(program);
        standard = {effect->minFilter(), effect->magFilter(), effect->wrapS(), effect->wrapT()};
    }
    Sampling selectionSampling = selection;
    // Without smoothing, magnified texels show as hard squares.
    if (!params->smoothPixels) {
        standard.magFilter = GL_NEAREST;
        selectionSampling.magFilter = GL_NEAREST;
    }
    const QString programName = params->programName();
    const bool plain = programName == QLatin1String("basic") || programName == QLatin1String("stroke");
    // An aligned basic or stroke pass samples one texel per pixel, so nearest filtering gives the
    // same image for less.
    if (plain && isPixelAligned(params))
        standard.minFilter = standard.magFilter = selectionSampling.minFilter = selectionSampling.magFilter =
            GL_NEAREST;
    const Levels levels = sampledLevels(params);
    const int lastLevel = levels.rebuilt();
    // With only one level readable, filters that blend two levels are reduced to one.
    if (levels.single()) {
        standard.minFilter = singleLevelFilter(standard.minFilter);
        selectionSampling.minFilter = singleLevelFilter(selectionSampling.minFilter);
    }
    QMatrix4x4 mvp;
    computeMvp(params, mvp);
    program->setUniformValue("mvp", mvp);
    program->setUniformValue("f_opacity", GLfloat(params->opacity));
    program->setUniformValue("f_globalTime", nextGlobalTime());

    const int size = layer->tileSize();
    const int border = layer->border();
    const int step = tileStep(size, border);
    const QRect topLeft = tileRect(painted.topLeft(), size, border);
    const QRect bottomRight = tileRect(painted.bottomRight(), size, border);
    // inner is the texture square without its border. With size 256 and border 2 the inset is
    // 2/256, so inner runs from about 0.0078 to 0.9922.
    const double inset = double(border) / size;
    const QRectF inner(inset, inset, 1.0 - 2.0 * inset, 1.0 - 2.0 * inset);
    // A layer is shown whole, its effect with it: the selection limits what
    // a step changes, never what is drawn.
    const bool clipToSelection = params->clipToSelection;
    MTextureLayer *stroke = parts.strokeLayer;
    // 0 means no paper texture is bound.
    const unsigned int paperId = paper && m_paperUpToDate ? m_paperTexture->textureId() : 0;
    // The canvas area the viewport shows (a bounding box when rotated): a
    // cell outside it gives no fragment, so it is not drawn at all.
    const double ratio = params->useDevicePixelRatio ? desktopPixelRatio() : 1.0;
    const QRectF &v = params->viewport;
    // Without a transform, the viewport scaled by the ratio is taken as the canvas area. Either
    // way it gets a margin of one pixel.
    const QRectF shown = (params->transform ? params->transform->mapRectFromView(v)
                                            : QRectF(v.x() * ratio, v.y() * ratio, v.width() * ratio,
                                                     v.height() * ratio))
                             .adjusted(-1, -1, 1, 1);

    struct Cell
    {
        QRect cell;
        QRect area;
        QPointF centre;
    };
    QVector<Cell> cells;
    // The loops run one step past the bottom-right cell so that no edge cell is missed; the tests
    // below drop the cells that fall outside.
    for (int x = topLeft.x(); x <= bottomRight.x() + bottomRight.width() + step; x += step) {
        for (int y = topLeft.y(); y <= bottomRight.y() + bottomRight.height() + step; y += step) {
            const QRect cell = tileRect(QPointF(x, y), size, border);
            const QRect area = tileTextureRect(QPointF(x, y), size, border);
            // With clipping on, a cell whose texture area misses params->rect is skipped.
            if (params->clipToPaintedRect && !params->rect.intersects(QRectF(area)))
                continue;
            if (!shown.intersects(QRectF(cell)))
                continue;
            const QPointF centre = QRectF(cell).center();
            // A plain layer shows nothing where it has no tile, nor does the
            // stroke there.
            if (plain && !layer->tileAt(centre) && (programName != QLatin1String("stroke") || !stroke->tileAt(centre)))
                continue;
            // Cells are gathered first so that mipmap rebuilds can all happen before the first
            // draw.
            cells.append({cell, area, centre});
        }
    }
    // Reduced levels are rebuilt before the first quad: each rebuild renders
    // into a tile, and between quads it would make a software driver draw
    // the frame so far first.
    if (lastLevel > 0) {
        // Every layer a quad samples is requested for each cell, the selection included.
        for (const Cell &c : qAsConst(cells)) {
            for (MTextureLayer *sampled : {layer, params->underLayer, stroke, parts.selection->layer()})
                layerTextureAt(sampled, c.centre, lastLevel);
        }
    }
    // Draws each kept cell as its own quad with its own textures. It runs once, or once per
    // scissored part.
    const auto drawCells = [&]() {
        for (const Cell &c : qAsConst(cells)) {
            const QRect &cell = c.cell;
            const QRect &area = c.area;
            const QPointF &centre = c.centre;
            setTileUniforms(program, area, size, border, painted);
            program->setUniformValue("f_clipToPaintedRect", params->clipToPaintedRect);
            program->setUniformValue("f_opacity", GLfloat(params->opacity));
            program->setUniformValue("f_eraserMode", stroke->eraserMode());
            program->setUniformValue("f_strokeOpacity", GLfloat(stroke->opacity()));

            QRectF quad(cell);
            QRectF texels = inner;
            // For the copy program, the quad and its texture coordinates are both cut to the
            // painted rectangle, keeping the texel-per-pixel mapping. A cell 256 wide with 100
            // pixels inside keeps a quad 100 wide and 100/256 of inner's width.
            if (copy && params->clipToPaintedRect) {
                const QRectF kept = quad.intersected(painted);
                if (kept.isEmpty())
                    continue;
                const double sx = inner.width() / quad.width();
                const double sy = inner.height() / quad.height();
                texels = QRectF(inner.x() + (kept.x() - quad.x()) * sx, inner.y() + (kept.y() - quad.y()) * sy,
                                kept.width() * sx, kept.height() * sy);
                quad = kept;
            }
            m_vertexBuffer->clear();
            m_vertexBuffer->addQuad(0, quad, texels, Qt::white);

            // A new binder for each cell; unbindAll frees its units before the next cell.
            MTextureUnitBinder binder(this, m_device->mipmaps());
            // Tiles are read no further than the levels brought up to date;
            // the paper keeps all of its own.
            auto bindStandard = [&](unsigned int id, const char *name, const Sampling &s, bool tile = true) {
                if (tile)
                    binder.bind(id, program, name, s.minFilter, s.magFilter, s.wrapS, s.wrapT, levels.last,
                                levels.first);
                else
                    binder.bind(id, program, name, s.minFilter, s.magFilter, s.wrapS, s.wrapT);
            };
            bindStandard(layerTextureAt(layer, centre, lastLevel), "f_currentLayerTexture", standard);
            bindStandard(layerTextureAt(params->underLayer, centre, lastLevel), "f_underLayerTexture", standard);
            // The paper is bound only when it has an up-to-date texture.
            if (paperId)
                bindStandard(paperId, "f_paperTexture", standard, false);
            bindStandard(layerTextureAt(stroke, centre, lastLevel), "f_strokeLayerTexture", standard);
            program->setUniformValue("f_clipToSelection", clipToSelection);
            bindStandard(layerTextureAt(parts.selection->layer(), centre, lastLevel), "f_selectionLayerTexture",
                         selectionSampling);
            if (effect) {
                for (int i = 0; i < effect->textureCount(); ++i) {
                    const MTexture *parameter = effect->texture(i);
                    if (!parameter)
                        continue;
                    // Effect textures use their own filters and wrapping. The magnification filter
                    // also serves as the minification filter, and smoothing switches magnification
                    // to linear.
                    const int magnification = filterToGl(parameter->magFilter());
                    binder.bind(parameter->textureId(), program, parameter->name(), magnification,
                                params->smoothPixels ? GL_LINEAR : magnification, wrapModeToGl(parameter->wrapS()),
                                wrapModeToGl(parameter->wrapT()));
                }
            }
            glDrawArrays(GL_TRIANGLES, 0, m_vertexBuffer->count());
            binder.unbindAll();
        }
    };
    // A view draws an effect in parts, each waited for, and stops one that
    // would hold it too long: a draw call cannot be taken back once sent.
    QVector<QRect> undrawn;
    // Splitting applies only to views that limit effect time, when there is an effect and at least
    // one cell.
    if (effect && params->limitEffectTime && !cells.isEmpty()) {
        QRectF covered;
        for (const Cell &c : qAsConst(cells))
            covered |= QRectF(c.cell);
        // The parts divide the window box that covers every cell.
        const QRect area = windowArea(this, mvp, covered);
        glEnable(GL_SCISSOR_TEST);
        // Each part is scissored and draws every cell again, and glFinish waits for it to finish.
        // Parts that are not reached go into undrawn.
        m_slowEffects->drawInParts(area, layer->shaderState(), [&](const QRect &part) {
            glScissor(part.x(), part.y(), part.width(), part.height());
            drawCells();
        }, [this]() { glFinish(); }, &undrawn);
    } else {
        drawCells();
    }
    // Texture unit 0 is left active for the code that runs afterwards.
    glActiveTexture(GL_TEXTURE0);
    MShaderProgramList::release(program, params->vertexArray);
    m_vertexBuffer->release();
    // The parts the effect never reached are filled in without it.
    if (!undrawn.isEmpty())
        drawWithoutEffect(params, undrawn);
}

void MPaintEngine::drawWithoutEffect(MPaintParams *params, const QVector<QRect> &parts)
{
    const QString effectId = params->programName();
    // basic has no effect, so the nested applyProgram draws at once and never comes back here.
    params->setProgramName(QStringLiteral("basic"));
    {
        const MGlStateGuard state;
        // Each part's scissor keeps its redraw inside that part.
        glEnable(GL_SCISSOR_TEST);
        for (const QRect &part : parts) {
            glScissor(part.x(), part.y(), part.width(), part.height());
            applyProgram(params);
        }
    }
    params->setProgramName(effectId);
    // The next frame draws the layer without the effect throughout.
    if (MDocumentEvents *events = params->parts.events)
        QMetaObject::invokeMethod(events, [events]() { emit events->refresh(false, QRectF()); }, Qt::QueuedConnection);
}

void MPaintEngine::renderLayers(MPaintParams *params)
{
    if (!canRenderLayers(params))
        return;
    MLayerStack *layers = params->parts.layers;
    // Outside time-line mode, every row is drawn, starting from row 0.
    if (!params->timeLineMode) {
        renderLayerRange(params, 0, layers->count() - 1);
        return;
    }
    // In time-line mode, only the current row's frame is drawn.
    renderFrame(params, layers->currentRow());
}

void MPaintEngine::renderFrame(MPaintParams *params, int row)
{
    if (!canRenderLayers(params))
        return;
    const int count = params->parts.layers->count();
    // With the previous frame shown, row + 1 is drawn as well, faded: for row 3, rows 3 and 4 are
    // drawn, with row 4 at opacity 0.4.
    const int last = params->showPreviousFrame ? row + 1 : row;
    // The background row is drawn without an under layer and unfaded.
    if (params->firstLayerAsBackground)
        drawLayer(params, 0, false, false);
    for (int shown = row; shown <= last && shown < count; ++shown)
        drawLayer(params, shown, true, params->showPreviousFrame && shown == last);
}

void MPaintEngine::renderLayerRange(MPaintParams *params, int first, int last)
{
    if (!canRenderLayers(params))
        return;
    // A first row below zero starts at 0, and a last row past the end stops at the final row.
    for (int row = qMax(0, first); row <= last && row < params->parts.layers->count(); ++row)
        drawLayer(params, row, true, false);
}

void MPaintEngine::renderSelection(MPaintParams *params)
{
    const MSelection *selection = params ? params->parts.selection : nullptr;
    // Only a selection without a path is drawn through its layer here.
    if (selection && selection->hasSelection() && selection->path().isEmpty()) {
        params->layer = selection->layer();
        params->underLayer = nullptr;
        params->setProgramName(QStringLiteral("selection"));
        applyProgram(params);
    }
}

void MPaintEngine::renderSelectionMask(MPaintParams *params)
{
    if (!params || !params->parts.selection)
        return;
    params->layer = params->parts.selection->layer();
    params->underLayer = nullptr;
    // The mask is always drawn at full opacity, whatever the previous pass set.
    params->opacity = 1.0;
    params->setProgramName(QStringLiteral("mask"));
    applyProgram(params);
}

bool MPaintEngine::canRenderLayers(MPaintParams *params)
{
    if (!params) {
        systemError(QStringLiteral("No params"));
        return false;
    }
    const MDocumentParts &parts = params->parts;
    if (!parts.isValid()) {
        systemError(QStringLiteral("No canvas"));
        return false;
    }
    // No device, a device that is not ready, or no layers gives false without logging anything.
    return parts.device && parts.device->isGlReady() && parts.layers->count() > 0;
}

QString MPaintEngine::layerProgram(const MDocumentParts &parts, int row, bool inView)
{
    MTextureLayer *layer = parts.layers->at(row);
    // The stroke row takes the stroke program even over a layer effect.
    if (parts.strokeRow && row == parts.strokeRow() && row >= 0)
        return QStringLiteral("stroke");
    // Uses the layer's effect when it is active. In a view, an effect that MSlowEffects has
    // switched off for being slow falls back to basic; outside a view it always applies.
    if (layer && layer->isShaderActive() && layer->hasShader()
        && !(inView && parts.paintEngine && parts.paintEngine->slowEffects()->isSwitchedOff(layer->shaderState())))
        return layer->shaderId();
    return QStringLiteral("basic");
}

void MPaintEngine::beginViewFrame(const MDocumentParts &parts)
{
    QList<MShaderObject::ShaderState> carried;
    // Collects the effect states of all layers that have a shader; MSlowEffects keeps only these.
    for (int row = 0; parts.layers && row < parts.layers->count(); ++row) {
        const MTextureLayer *layer = parts.layers->at(row);
        if (layer && layer->hasShader())
            carried << layer->shaderState();
    }
    m_slowEffects->keepOnly(carried);
}

void MPaintEngine::drawLayer(MPaintParams *params, int row, bool withUnderLayer, bool faded)
{
    MLayerStack *layers = params->parts.layers;
    MTextureLayer *layer = layers->at(row);
    if (!layer || !layer->visible())
        return;
    // A faded layer is drawn at 0.4 whatever its own opacity.
    const double opacity = faded ? 0.4 : layer->opacity();
    const QString program = layerProgram(params->parts, row, params->limitEffectTime);
    // A plain layer at no opacity leaves every pixel under it as it was.
    if (opacity <= 0.0 && program == QLatin1String("basic"))
        return;
    params->layer = layer;
    params->opacity = opacity;
    // The under layer is the row at index row - 1.
    params->underLayer = withUnderLayer ? layers->at(row - 1) : nullptr;
    params->setProgramName(program);
    applyProgram(params);
}

void MPaintEngine::renderPaper(MPaintParams *params)
{
    // Blending is the premultiplied blend set by enableBlending.
    if (!checkParams(params, true) || !init())
        return;
    enableBlending(params->context);
    const MPaper *paper = params->parts.paper;
    switch (paper->paperType()) {
    case MEnum::Colored:
        drawColorQuad(params, paper->paintedRect(), paper->paperColor(), 1.0);
        break;
    case MEnum::Paper:
        createPaperTexture();
        // A paper whose texture could not be made draws nothing.
        if (m_paperUpToDate)
            renderPaperTexture(params, m_paperTexture.get());
        break;
    case MEnum::Transparent:
        // Transparent paper shows its checkerboard only when asked to.
        if (params->showEmptyPaper)
            renderTransparentPaper(params);
        break;
    default:
        break;
    }
}

void MPaintEngine::renderPaperTexture(MPaintParams *params, QOpenGLTexture *texture)
{
    if (!texture || !texture->isCreated() || !checkParams(params, true) || !init())
        return;
    // One texel per canvas pixel.
    drawPaperQuad(params, params->parts.paper->paintedRect(), texture, false);
}

void MPaintEngine::renderTransparentPaper(MPaintParams *params)
{
    QOpenGLTexture *texture = alphaBackTexture();
    // A transform is required, since the checkerboard is placed in screen space.
    if (!texture || !texture->isCreated() || !checkParams(params, true) || !init() || !params->transform)
        return;
    drawPaperQuad(params, params->parts.paper->paintedRect(), texture, true);
}

void MPaintEngine::drawPaperQuad(MPaintParams *params, const QRectF &page, QOpenGLTexture *texture, bool screenSized)
{
    // The page's own corners, so that a rotated view shows the page and not
    // the box around it. A screen-sized pattern (the checkerboard) keeps its
    // size and stays upright on screen at every zoom and angle, from the
    // corner of the page's box; the paper image has one texel per canvas pixel.
    const QPointF corners[4] = {page.bottomLeft(), page.topLeft(), page.bottomRight(), page.topRight()};
    const QSizeF texel(texture->width(), texture->height());
    // For example, with a paper texture 512 wide and a page starting at x 100, the corner at x 612
    // gets s = 1, so the image repeats every 512 canvas pixels.
    const QPointF origin = screenSized ? params->transform->mapRect(page).topLeft() : page.topLeft();
    QPointF texels[4];
    for (int i = 0; i < 4; ++i) {
        const QPointF p = (screenSized ? params->transform->map(corners[i]) : corners[i]) - origin;
        texels[i] = QPointF(p.x() / texel.width(), p.y() / texel.height());
    }
    m_vertexBuffer->bind();
    m_vertexBuffer->clear();
    m_vertexBuffer->addQuad(corners, texels, Qt::white);
    QOpenGLShaderProgram *program = params->programList->bindForVao(QStringLiteral("paper"), params->vertexArray);
    if (program) {
        QMatrix4x4 mvp;
        computeMvp(params, mvp);
        program->setUniformValue("mvp", mvp);
        program->setUniformValue("f_clipToPaintedRect", false);
        program->setUniformValue("f_opacity", GLfloat(1.0));
        MTextureUnitBinder binder(this, m_device->mipmaps());
        // One paper texel per canvas pixel: read as the tiles over it are.
        const Levels levels = screenSized ? Levels() : sampledLevels(params);
        // The level range is clamped only when a single level is read. Magnification follows
        // smoothPixels, and GL_REPEAT tiles the image across the page.
        binder.bind(texture->textureId(), program, "f_paperTexture",
                    levels.single() ? GL_LINEAR_MIPMAP_NEAREST : GL_LINEAR_MIPMAP_LINEAR,
                    params->smoothPixels ? GL_LINEAR : GL_NEAREST, GL_REPEAT, GL_REPEAT,
                    levels.single() ? levels.last : MSamplers::allLevels, levels.first);
        glDrawArrays(GL_TRIANGLES, 0, m_vertexBuffer->count());
        binder.unbindAll();
        glActiveTexture(GL_TEXTURE0);
        MShaderProgramList::release(program, params->vertexArray);
    }
    m_vertexBuffer->release();
}

bool MPaintEngine::drawsWholePixels(const MPaintParams *params)
{
    if (!params || !params->parts.paper || !isPixelAligned(params))
        return false;
    const QRectF painted = params->parts.paper->paintedRect();
    // The painted rectangle must have whole-number edges: an x of 10.5 rounds to a different
    // rectangle and fails.
    return QRectF(painted.toRect()) == painted;
}

void MPaintEngine::renderViewTexture(MPaintParams *params, unsigned int texture, bool over)
{
    if (!texture || !checkParams(params, false) || !init())
        return;
    const MGlStateGuard state;
    // over blends onto what is already there; otherwise the texture replaces it, alpha included.
    if (over)
        enableBlending(params->context);
    else
        glDisable(GL_BLEND);
    const double ratio = params->useDevicePixelRatio ? desktopPixelRatio() : 1.0;
    const QRectF &v = params->viewport;
    const QRectF r(v.x() * ratio, v.y() * ratio, v.width() * ratio, v.height() * ratio);
    m_vertexBuffer->bind();
    m_vertexBuffer->clear();
    // Texture rows run bottom-up, view rows top-down.
    m_vertexBuffer->addQuad(0, r, QRectF(0, 1, 1, -1), Qt::white);
    QOpenGLShaderProgram *program = params->programList->bindForVao(QStringLiteral("copy"), params->vertexArray);
    if (program) {
        glViewport(int(r.x()), int(r.y()), int(r.width()), int(r.height()));
        QMatrix4x4 mvp;
        // No view transform applies: the texture fills the viewport one to one.
        mvp.ortho(float(r.left()), float(r.right()), float(r.bottom()), float(r.top()), -1.0f, 1.0f);
        program->setUniformValue("mvp", mvp);
        MTextureUnitBinder binder(this, m_device->mipmaps());
        // Nearest filtering copies texels exactly.
        binder.bind(texture, program, "f_currentLayerTexture", GL_NEAREST, GL_NEAREST, GL_CLAMP_TO_EDGE,
                    GL_CLAMP_TO_EDGE);
        glDrawArrays(GL_TRIANGLES, 0, m_vertexBuffer->count());
        binder.unbindAll();
        glActiveTexture(GL_TEXTURE0);
        MShaderProgramList::release(program, params->vertexArray);
    }
    m_vertexBuffer->release();
}

void MPaintEngine::renderColorRect(MPaintParams *params, const QRectF &rect, const QColor &color, double opacity)
{
    if (!checkParams(params, false) || !init())
        return;
    enableBlending(params->context);
    // The rectangle arrives in view coordinates and is mapped back to the canvas, because
    // computeMvp applies the transform again.
    drawColorQuad(params, params->transform ? params->transform->mapRectFromView(rect) : rect, color, opacity);
}

void MPaintEngine::drawColorQuad(MPaintParams *params, const QRectF &rect, const QColor &color, double opacity)
{
    m_vertexBuffer->bind();
    m_vertexBuffer->clear();
    // The colour is premultiplied at full opacity; the opacity goes to the program as f_opacity.
    m_vertexBuffer->addQuad(rect, premultiplied(color), nullptr, 0);
    QOpenGLShaderProgram *program = params->programList->bindForVao(QStringLiteral("color"), params->vertexArray);
    if (program) {
        QMatrix4x4 mvp;
        computeMvp(params, mvp);
        program->setUniformValue("mvp", mvp);
        program->setUniformValue("f_opacity", GLfloat(opacity));
        // The quad is the whole area drawn.
        program->setUniformValue("f_clipToPaintedRect", false);
        glDrawArrays(GL_TRIANGLES, 0, m_vertexBuffer->count());
        MShaderProgramList::release(program, params->vertexArray);
    }
    m_vertexBuffer->release();
}
