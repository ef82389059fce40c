/*
 * Texture helpers for the current context: images uploaded as RGBA8 textures with or without a
 * full mipmap chain, and an empty texture whose every level is sent as zeros. They also re-specify
 * the colour texture of the bound draw framebuffer and remove a colour from an image into alpha.
 * The texture creators return an owned QOpenGLTexture or null; allocateTexture serves all three,
 * and a negative level count means the full chain.
 */
#include "mtextureutility.h"

#include "mlogger.h"

#include <QOpenGLExtraFunctions>
#include <QOpenGLPixelTransferOptions>
#include <QOpenGLTexture>

#include <algorithm>
#include <memory>
#include <vector>

namespace {
// RGBA8 storage of `levels` levels, or null.
std::unique_ptr<QOpenGLTexture> allocateTexture(int width, int height, int levels)
{
    // A failed create or storage allocation returns null, and the unique_ptr frees the object.
    std::unique_ptr<QOpenGLTexture> texture(new QOpenGLTexture(QOpenGLTexture::Target2D));
    if (!texture->create())
        return nullptr;
    texture->setFormat(QOpenGLTexture::RGBA8_UNorm);
    texture->setSize(width, height, 1);
    // A negative count asks for every level down to 1×1; for example, 256×256 gives 9 levels.
    texture->setMipLevels(levels < 0 ? texture->maximumMipLevels() : levels);
    texture->allocateStorage(QOpenGLTexture::RGBA, QOpenGLTexture::UInt8);
    if (!texture->isStorageAllocated())
        return nullptr;
    return texture;
}

// Level 0 from the image, and the smaller levels made from it when wanted.
QOpenGLTexture *textureFromImage(const QImage &image, bool mipmapped)
{
    if (image.isNull()) {
        MLogger::systemError(QStringLiteral("Unable to create texture from an empty image"));
        return nullptr;
    }
    std::unique_ptr<QOpenGLTexture> texture = allocateTexture(image.width(), image.height(), mipmapped ? -1 : 1);
    if (!texture)
        return nullptr;
    // Converted only when not already premultiplied RGBA8888, whose byte order matches the
    // RGBA/UInt8 upload below.
    const QImage pixels = image.format() == QImage::Format_RGBA8888_Premultiplied
                              ? image
                              : image.convertToFormat(QImage::Format_RGBA8888_Premultiplied);
    QOpenGLPixelTransferOptions options;
    // With alignment 1, each row is read as exactly width × 4 bytes.
    options.setAlignment(1);
    texture->setData(0, QOpenGLTexture::RGBA, QOpenGLTexture::UInt8, pixels.constBits(), &options);
    if (mipmapped)
        texture->generateMipMaps();
    // Ownership passes to the caller.
    return texture.release();
}
} // namespace

QOpenGLTexture *createMipmappedTexture(const QImage &image)
{
    return textureFromImage(image, true);
}

QOpenGLTexture *createTexture(const QImage &image)
{
    return textureFromImage(image, false);
}

QOpenGLTexture *createEmptyTexture(int width, int height)
{
    if (width <= 0 || height <= 0) {
        MLogger::systemError(QStringLiteral("Unable to create texture of size %1 x %2").arg(width).arg(height));
        return nullptr;
    }
    std::unique_ptr<QOpenGLTexture> texture = allocateTexture(width, height, -1);
    if (!texture)
        return nullptr;
    // Every level is sent as zeros rather than generated: generating runs a
    // draw, and a context's first draw builds the driver's own programs,
    // which costs tens of milliseconds on a software driver.
    const std::vector<uchar> zeros(size_t(width) * size_t(height) * 4, 0);
    QOpenGLPixelTransferOptions options;
    options.setAlignment(1);
    // Off during the uploads so the setData calls start no generation of their own; switched back
    // on for the texture's later use.
    texture->setAutoMipMapGenerationEnabled(false);
    for (int level = 0; level < texture->mipLevels(); ++level)
        texture->setData(level, QOpenGLTexture::RGBA, QOpenGLTexture::UInt8, zeros.data(), &options);
    texture->setAutoMipMapGenerationEnabled(true);
    return texture.release();
}

bool matchTileStorage(QOpenGLExtraFunctions *f)
{
    if (!f)
        return false;
    // Returns false, changing nothing, unless colour attachment 0 of the draw framebuffer is level
    // 0 of a texture.
    GLint type = GL_NONE, texture = 0, level = 0;
    f->glGetFramebufferAttachmentParameteriv(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0,
                                             GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE, &type);
    if (type != GL_TEXTURE)
        return false;
    f->glGetFramebufferAttachmentParameteriv(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0,
                                             GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME, &texture);
    f->glGetFramebufferAttachmentParameteriv(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0,
                                             GL_FRAMEBUFFER_ATTACHMENT_TEXTURE_LEVEL, &level);
    if (level != 0)
        return false;
    GLint bound = 0;
    f->glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    // The 2D binding is saved and put back at the end, because the size queries and the
    // re-specification need this texture bound.
    f->glBindTexture(GL_TEXTURE_2D, GLuint(texture));
    GLint format = GL_NONE, width = 0, height = 0;
    f->glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &format);
    f->glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
    f->glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
    // Only an 8-bit RGBA target is given another order: a target of another
    // depth keeps what it was made with.
    const bool change = format == GL_RGBA8 && width > 0 && height > 0;
    if (change) {
        GLint unpackBuffer = 0;
        f->glGetIntegerv(GL_PIXEL_UNPACK_BUFFER_BINDING, &unpackBuffer);
        // Unbound so the null data pointer means no upload rather than an offset into an unpack
        // buffer; the caller's binding is restored right after.
        f->glBindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);
        // Re-specifies the level at its own size with BGRA client data and no pixels, so its
        // former contents are no longer defined.
        f->glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
        f->glBindBuffer(GL_PIXEL_UNPACK_BUFFER, GLuint(unpackBuffer));
    }
    f->glBindTexture(GL_TEXTURE_2D, GLuint(bound));
    return change;
}

QImage colorToAlpha(const QImage &image, const QColor &color)
{
    const QImage source = image.format() == QImage::Format_ARGB32_Premultiplied
                              ? image
                              : image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QImage result(source.size(), QImage::Format_ARGB32_Premultiplied);
    result.fill(Qt::transparent);
    const int c[3] = {color.red(), color.green(), color.blue()};

    for (int y = 0; y < source.height(); ++y) {
        const QRgb *in = reinterpret_cast<const QRgb *>(source.constScanLine(y));
        QRgb *out = reinterpret_cast<QRgb *>(result.scanLine(y));
        for (int x = 0; x < source.width(); ++x) {
            // Transparent pixels count as black; the others are unpremultiplied so that distances
            // work on straight colour.
            const QRgb pixel = qAlpha(in[x]) == 0 ? 0 : qUnpremultiply(in[x]);
            const int p[3] = {qRed(pixel), qGreen(pixel), qBlue(pixel)};
            // How far each channel is from the colour, toward 0 or 255.
            float distance = 0.0f;
            for (int k = 0; k < 3; ++k) {
                float a = 0.0f;
                // Each channel's gap is scaled by the room on its side of the colour; the divisor
                // is never zero when used, since p[k] cannot exceed 255 or fall below 0.
                if (p[k] > c[k])
                    a = float(double(p[k] - c[k]) / double(255 - c[k]));
                else if (p[k] < c[k])
                    a = float(double(c[k] - p[k]) / double(c[k]));
                distance = std::max(distance, a);
            }
            // Example with white as the colour and the pixel (255, 191, 191, 255): the distances
            // are 0, 64/255 and 64/255, so v is 64.
            const float v = distance * 255.0f;
            if (v < 1.0f)
                continue;   // stays fully transparent
            int channel[3];
            for (int k = 0; k < 3; ++k)
                channel[k] = int(float(p[k] - c[k]) * 255.0f / v + float(c[k])) & 0xff;
            // Alpha scales by the distance; in the example, 255 / 255 × 64 = 64.
            const int alpha = int(float(qAlpha(pixel)) / 255.0f * v) & 0xff;
            for (int k = 0; k < 3; ++k) {
                const int t = channel[k] * alpha;
                // Premultiplies, rounding by 255: red gives 255 × 64 = 16320, then (16320 + 63 +
                // 128) / 256 = 64, for (64, 0, 0, 64).
                channel[k] = (t + t / 256 + 128) / 256;
            }
            out[x] = qRgba(channel[0], channel[1], channel[2], alpha);
        }
    }
    return result;
}
