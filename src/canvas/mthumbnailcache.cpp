/*
 * Keeps one framebuffer image per layer thumbnail, stored under the layer's address and checked
 * against a Key of revision, tile count, pixel size, fit matrix and level scale. draw builds an
 * image only when that layer's previous draw had the same key, renders the layer into it once
 * through the paint engine, and then draws its texture in place of the layer. endFrame drops
 * images whose layers are gone and trims the rest by the last frame each was drawn in.
 */
#include "mthumbnailcache.h"

#include "mglstateguard.h"
#include "mmemoryshortage.h"
#include "mpaintengine.h"
#include "mpaintparams.h"
#include "mtexturelayer.h"
#include "mtransform.h"

#include <QOpenGLContext>
#include <QOpenGLExtraFunctions>
#include <QOpenGLFramebufferObject>

#include <algorithm>
#include <iterator>
#include <vector>

bool MThumbnailCache::Key::operator==(const Key &other) const
{
    return revision == other.revision && tiles == other.tiles && size == other.size && matrix == other.matrix
        && levelScale == other.levelScale;
}

MThumbnailCache::MThumbnailCache() = default;

MThumbnailCache::~MThumbnailCache() = default;

void MThumbnailCache::release()
{
    m_images.clear();
}

bool MThumbnailCache::draw(MPaintParams *params, MTransform *fit, const QRect &pixels, int viewHeight)
{
    if (!params || !params->layer || !fit || !params->context || !params->parts.isValid() || pixels.isEmpty())
        return false;
    const double ratio = params->pixelRatio();
    MTransform imageFit;
    imageFit.assign(*fit);
    // Shifts the fit so the thumbnail's top-left device pixel, in device-independent units,
    // becomes the image's origin.
    imageFit.translate(-QPointF(pixels.topLeft()) / ratio);
    Key key;
    key.revision = params->layer->contentRevision();
    key.tiles = params->layer->tileCount();
    key.size = pixels.size();
    key.matrix = imageFit.matrix();
    key.levelScale = params->levelScale;

    Image &image = m_images[params->layer];
    // A null QPointer under a reused address means another layer, so the entry starts over.
    if (image.layer != params->layer) {
        image = Image();
        image.layer = params->layer;
    }
    image.frame = m_frame;
    if (!image.valid || !image.target || !(image.key == key)) {
        // Built only on the second same key in a row: a first call with key K records it and
        // returns false, and the next call with K builds.
        const bool steady = image.seen == key;
        image.seen = key;
        // Short of memory, no image is made for ease: the layer is drawn as it is.
        if (!steady || MMemoryShortage::isShort() || !build(image, params, &imageFit, pixels))
            return false;
    }
    // Texel for pixel where the thumbnail would have been drawn; rows of the
    // frame buffer run bottom-up.
    const QRectF viewport = params->viewport;
    // Flips to bottom-up rows: with viewHeight 600, pixels at y 10 and height 100, bottom is 109,
    // so y = 600 − 109 − 1 = 490.
    params->viewport = QRectF(pixels.x() / ratio, (viewHeight - pixels.bottom() - 1) / ratio,
                              pixels.width() / ratio, pixels.height() / ratio);
    params->parts.paintEngine->renderViewTexture(params, image.target->texture(), true);
    params->viewport = viewport;
    return true;
}

bool MThumbnailCache::build(Image &image, MPaintParams *params, MTransform *imageFit, const QRect &pixels)
{
    image.valid = false;
    // Making a frame buffer object binds another: the frame's is put back.
    const MGlStateGuard frame;
    // The framebuffer is kept across builds and remade only when the pixel size changes.
    if (!image.target || image.target->size() != pixels.size()) {
        image.target.reset(new QOpenGLFramebufferObject(pixels.size(), QOpenGLFramebufferObject::NoAttachment,
                                                        GL_TEXTURE_2D, GL_RGBA8));
        if (!image.target->isValid()) {
            image.target.reset();
            return false;
        }
    }
    QOpenGLExtraFunctions *f = params->context->extraFunctions();
    f->glBindFramebuffer(GL_FRAMEBUFFER, image.target->handle());
    // Scissor is switched off so the clear covers the whole image.
    f->glDisable(GL_SCISSOR_TEST);
    f->glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    f->glClear(GL_COLOR_BUFFER_BIT);
    const double ratio = params->pixelRatio();
    const QRectF viewport = params->viewport;
    MTransform *transform = params->transform;
    params->viewport = QRectF(0, 0, pixels.width() / ratio, pixels.height() / ratio);
    // params is borrowed: its viewport and transform are swapped for the image's and put back
    // after rendering.
    params->transform = imageFit;
    params->parts.paintEngine->applyProgram(params);
    params->viewport = viewport;
    params->transform = transform;
    // seen equals the current key here, because draw sets it just before calling build.
    image.key = image.seen;
    image.valid = true;
    ++m_builds;
    return true;
}

void MThumbnailCache::endFrame()
{
    // A layer removed, or its document closed, takes its image along.
    for (auto i = m_images.begin(); i != m_images.end();)
        i = i->second.layer ? std::next(i) : m_images.erase(i);
    if (m_images.size() > size_t(kept)) {
        std::vector<quint64> frames;
        frames.reserve(m_images.size());
        for (const auto &entry : m_images)
            frames.push_back(entry.second.frame);
        // Puts the kept-th most recent frame at end() − kept: with 66 images last shown in frames
        // 1 to 66, oldestKept is 3, so the images from frames 1 and 2 go.
        std::nth_element(frames.begin(), frames.end() - kept, frames.end());
        const quint64 oldestKept = *(frames.end() - kept);
        for (auto i = m_images.begin(); i != m_images.end();) {
            // Images shown this frame stay even past the limit, and so do any that tie with
            // oldestKept.
            if (i->second.frame < oldestKept && i->second.frame != m_frame)
                i = m_images.erase(i);
            else
                ++i;
        }
    }
    ++m_frame;
}
