#include "mlayercache.h"

#include "mglstateguard.h"
#include "menum.h"
#include "mgpudevice.h"
#include "mlayerstack.h"
#include "mpaintengine.h"
#include "mpaintparams.h"
#include "mpaper.h"
#include "mselection.h"
#include "mtexturelayer.h"
#include "mtransform.h"

#include <QOpenGLContext>
#include <QOpenGLExtraFunctions>
#include <QOpenGLFramebufferObject>

#include <algorithm>
#include <cmath>

bool MLayerCache::Layer::operator==(const Layer &other) const
{
    return layer == other.layer && revision == other.revision && visible == other.visible
        && opacity == other.opacity && program == other.program && tiles == other.tiles;
}

bool MLayerCache::Key::operator==(const Key &other) const
{
    return sameButLayers(other) && layers == other.layers;
}

bool MLayerCache::Key::sameButLayers(const Key &other) const
{
    return matrix == other.matrix && size == other.size && viewport == other.viewport && painted == other.painted
        && smooth == other.smooth && matchLevel == other.matchLevel && background == other.background
        && paperType == other.paperType && paperColor == other.paperColor && paperRevision == other.paperRevision
        && showEmptyPaper == other.showEmptyPaper && clipToSelection == other.clipToSelection
        && selectionRevision == other.selectionRevision;
}

MLayerCache::MLayerCache() = default;

MLayerCache::~MLayerCache() = default;

void MLayerCache::release()
{
    for (Image *image : {&m_below, &m_above}) {
        image->target.reset();
        image->valid = false;
        image->seen = Key();
    }
}

bool MLayerCache::Rows::plainRange(int first, int last) const
{
    for (int row = qMax(0, first); row <= last && row < plain.size(); ++row) {
        if (!plain.at(row))
            return false;
    }
    return first <= last;
}

void MLayerCache::viewKey(MPaintParams *params, const QColor &background, bool paper, Key &key)
{
    const MDocumentParts &parts = params->parts;
    const double ratio = params->pixelRatio();
    key.matrix = params->transform->matrix();
    key.viewport = params->viewport;
    key.size = QSize(int(std::ceil(params->viewport.width() * ratio)),
                     int(std::ceil(params->viewport.height() * ratio)));
    key.painted = parts.paper->paintedRect();
    key.smooth = params->smoothPixels;
    key.matchLevel = params->matchLevel;
    key.clipToSelection = params->clipToSelection || parts.selection->clipToSelection();
    if (key.clipToSelection && parts.selection->layer())
        key.selectionRevision = parts.selection->layer()->contentRevision();
    if (paper) {
        key.background = background;
        key.paperType = parts.paper->paperType();
        key.paperColor = parts.paper->paperColor();
        // Made now if due, so that the image is not made twice.
        if (parts.paper->paperType() == MEnum::Paper)
            parts.paintEngine->createPaperTexture();
        key.paperRevision = parts.paintEngine->paperRevision();
        key.showEmptyPaper = params->showEmptyPaper;
    }
}

MLayerCache::Rows MLayerCache::rows(MPaintParams *params)
{
    const MDocumentParts &parts = params->parts;
    Rows rows;
    const int count = parts.layers->count();
    rows.layers.resize(count);
    rows.plain.resize(count);
    for (int row = 0; row < count; ++row) {
        MTextureLayer *layer = parts.layers->at(row);
        if (!layer) {
            rows.plain[row] = false;
            continue;
        }
        const QString program = MPaintEngine::layerProgram(parts, row, params->limitEffectTime);
        rows.layers[row] = {layer, layer->contentRevision(), layer->visible(), layer->opacity(), program,
                            layer->tileCount()};
        // An effect may read the stroke, the time or the layer under it as
        // they change: such a layer is drawn as it always was.
        rows.plain[row] = program == QLatin1String("basic") && layer->type() == MLayer::OpenGLLayer;
    }
    return rows;
}

int MLayerCache::placeOf(const Image &image, const Key &view, const Rows &rows)
{
    const QVector<Layer> &layers = image.key.layers;
    if (!image.valid || !image.target || layers.isEmpty() || !image.key.sameButLayers(view))
        return -1;
    int first = -1;
    for (int row = 0; row < rows.layers.size() && first < 0; ++row) {
        if (rows.layers.at(row).layer == layers.first().layer)
            first = row;
    }
    if (first < 0 || first + layers.size() > rows.layers.size())
        return -1;
    for (int i = 0; i < layers.size(); ++i) {
        if (!rows.plain.at(first + i) || !(rows.layers.at(first + i) == layers.at(i)))
            return -1;
    }
    return first;
}

bool MLayerCache::makeImage(Image &image, MPaintParams *params, const Key &key, bool below, int first, int last,
                        const QColor &background)
{
    image.valid = false;
    if (key.size.isEmpty())
        return false;
    QOpenGLExtraFunctions *f = params->context->extraFunctions();
    MPaintEngine *engine = params->parts.paintEngine;
    // Making a frame buffer object binds another: the frame's is put back.
    const MGlStateGuard frame;
    if (!image.target || image.target->size() != key.size) {
        // The layers over the stroke are blended into more than 8 bits, so
        // that the image goes over the stroke much as they would one by one.
        image.target.reset(new QOpenGLFramebufferObject(key.size, QOpenGLFramebufferObject::NoAttachment,
                                                        GL_TEXTURE_2D, below ? GL_RGBA8 : GL_RGBA16));
        if (!image.target->isValid()) {
            image.target.reset();
            return false;
        }
    }
    f->glBindFramebuffer(GL_FRAMEBUFFER, image.target->handle());
    f->glDisable(GL_SCISSOR_TEST);
    if (below)
        f->glClearColor(GLfloat(background.redF()), GLfloat(background.greenF()), GLfloat(background.blueF()), 1.0f);
    else
        f->glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    f->glClear(GL_COLOR_BUFFER_BIT);
    if (below)
        engine->renderPaper(params);
    engine->renderLayerRange(params, first, last);
    params->makeCurrent();
    image.key = key;
    image.valid = true;
    ++image.builds;
    return true;
}

void MLayerCache::extend(Image &image, MPaintParams *params, const Rows &rows, int first, int last)
{
    QOpenGLExtraFunctions *f = params->context->extraFunctions();
    const MGlStateGuard frame;
    f->glBindFramebuffer(GL_FRAMEBUFFER, image.target->handle());
    f->glDisable(GL_SCISSOR_TEST);
    params->parts.paintEngine->renderLayerRange(params, first, last);
    params->makeCurrent();
    image.key.layers += rows.layers.mid(first, last - first + 1);
    ++image.extensions;
}

bool MLayerCache::draw(MPaintParams *params, const QColor &background, bool build)
{
    if (!params || !params->parts.isValid())
        return false;
    const MDocumentParts &parts = params->parts;
    if (!params->transform || !params->context || params->timeLineMode || params->showTiling || !parts.device
        || !parts.device->isGlReady() || params->viewport.topLeft() != QPointF())
        return false;
    // The layers below and above the stroke's own, or the current one's.
    const bool stroking = parts.strokeInProgress && parts.strokeInProgress();
    const int active = stroking ? (parts.strokeRow ? parts.strokeRow() : -1) : parts.layers->currentRow();
    const int last = parts.layers->count() - 1;
    if (active < 0 || active > last)
        return false;
    if (parts.flushStrokes)
        parts.flushStrokes();
    if (!params->makeCurrent())
        return false;
    // How many layers beside the one worked on are drawn on their own before
    // an image is made again to take them in; and how many the images leave
    // out, so that moving or choosing a layer a row away keeps them.
    constexpr int kLoose = 4;
    constexpr int spare = 1;
    const Rows all = rows(params);
    Key belowView;
    Key aboveView;
    viewKey(params, background, true, belowView);
    viewKey(params, background, false, aboveView);
    // What each image would show, made again now.
    const int belowEnd = active - 1 - spare;
    const int aboveStart = active + 1 + spare;
    Key belowWanted = belowView;
    Key aboveWanted = aboveView;
    const bool belowPlain = all.plainRange(0, belowEnd);
    const bool abovePlain = all.plainRange(aboveStart, last);
    if (belowPlain)
        belowWanted.layers = all.layers.mid(0, belowEnd + 1);
    if (abovePlain)
        aboveWanted.layers = all.layers.mid(aboveStart, last - aboveStart + 1);
    // Between strokes an image is made only for what the frame before
    // wanted too: a pan or a zoom, which changes every frame, would make
    // one per frame for nothing.
    const auto steady = [&](Image &image, const Key &wanted) {
        const bool same = stroking || image.seen == wanted;
        image.seen = wanted;
        return build && same;
    };
    const bool buildBelow = steady(m_below, belowWanted);
    const bool buildAbove = steady(m_above, aboveWanted);

    // The lower image: rows 0 to belowLast.
    int belowLast = placeOf(m_below, belowView, all) == 0 ? m_below.key.layers.size() - 1 : -1;
    // The layer worked on is always drawn on its own, as it changes.
    if (belowLast >= active)
        belowLast = -1;
    // The layers that came between it and the one worked on go onto it, at
    // once, since that costs no more than drawing them in the frame; all but
    // one more, which the layer worked on may come back to (a layer pasted
    // over it, then undone).
    const int extendTo = belowEnd - 1;
    if (build && belowLast >= 0 && belowLast < extendTo && all.plainRange(belowLast + 1, extendTo)) {
        extend(m_below, params, all, belowLast + 1, extendTo);
        belowLast = extendTo;
    }
    if ((belowLast < 0 || active - 1 - belowLast > kLoose) && buildBelow)
        belowLast = belowPlain && makeImage(m_below, params, belowWanted, true, 0, belowEnd, background) ? belowEnd : -1;
    if (belowLast < 0)
        m_below.valid = false;

    // The upper image: rows aboveFirst to aboveLast, over the lower one.
    int aboveFirst = placeOf(m_above, aboveView, all);
    if (aboveFirst >= 0 && aboveFirst <= active)
        aboveFirst = -1;
    if ((aboveFirst < 0 || aboveFirst - active - 1 > kLoose) && buildAbove)
        aboveFirst = abovePlain && makeImage(m_above, params, aboveWanted, false, aboveStart, last, background)
                         ? aboveStart
                         : -1;
    if (aboveFirst < 0)
        m_above.valid = false;
    int aboveLast = aboveFirst >= 0 ? aboveFirst + m_above.key.layers.size() - 1 : last;
    // Layers that came over it, a layer pasted on top, go onto it.
    if (build && aboveFirst >= 0 && aboveLast < last && all.plainRange(aboveLast + 1, last)) {
        extend(m_above, params, all, aboveLast + 1, last);
        aboveLast = last;
    }
    if (belowLast < 0 && aboveFirst < 0)
        return false;
    ++m_imageFrames;

    MPaintEngine *engine = parts.paintEngine;
    if (belowLast >= 0) {
        // A copy, texel for pixel, of what drawing them gives. Drawn, not
        // blitted: a software driver's blit strays a column past the scissor
        // of a partial frame.
        engine->renderViewTexture(params, m_below.target->texture());
    } else {
        engine->renderPaper(params);
    }
    engine->renderLayerRange(params, belowLast + 1, aboveFirst >= 0 ? aboveFirst - 1 : last);
    if (aboveFirst >= 0) {
        engine->renderViewTexture(params, m_above.target->texture(), true);
        engine->renderLayerRange(params, aboveLast + 1, last);
    }
    engine->renderSelection(params);
    return true;
}
