/*
 * Writes and reads layer texels by canvas position, bypassing painting, and gives reference pixel
 * maths for expected values. Tiles keep RGBA bytes while tests compare ARGB32 values, so fromBytes
 * and toBytes convert between the two. paintPixels and pixelAt locate a texel by its offset from
 * the tile's bordered rectangle, with rows tileSize texels apart. The premultiplied, over and
 * scaled functions round through channel, so expected values match 8-bit storage. The GL calls
 * need the document's context to be current.
 */
#include "mtestcanvas.h"

#include "mcanvas.h"
#include "mlogger.h"
#include "mopengl.h"
#include "mtexturelayer.h"
#include "mtexturetile.h"
#include "mundostack.h"

#include <QSet>

#include <cmath>

namespace MTestCanvas {

namespace {
// Texture bytes are RGBA; images here are ARGB32 premultiplied.
QRgb fromBytes(const uchar *p)
{
    return qRgba(p[0], p[1], p[2], p[3]);
}

void toBytes(QRgb pixel, uchar *p)
{
    p[0] = uchar(qRed(pixel));
    p[1] = uchar(qGreen(pixel));
    p[2] = uchar(qBlue(pixel));
    p[3] = uchar(qAlpha(pixel));
}

int channel(double value)
{
    // Rounds to the nearest value and clamps to 0..255, so 255.6 gives 255 rather than wrapping.
    return qBound(0, int(std::lround(value)), 255);
}
} // namespace

std::unique_ptr<MCanvas> createDocument(const QSize &size)
{
    // A null result lets a test skip on machines without OpenGL instead of failing.
    if (!MOpenGL::instance()->initialize())
        return nullptr;
    MDocumentSettings settings;
    settings.size = size;
    std::unique_ptr<MCanvas> canvas(new MCanvas(nullptr, MCanvas::UserDocument, settings));
    if (!canvas->isGlReady())
        return nullptr;
    return canvas;
}

void paintRect(MTextureLayer *layer, const QRect &rect, QRgb pixel)
{
    paintPixels(layer, rect, [pixel](const QPoint &) { return pixel; });
}

void paintPixels(MTextureLayer *layer, const QRect &rect, const std::function<QRgb(const QPoint &)> &pixel)
{
    QSet<MTextureTile *> tiles;
    layer->tilesInRect(QRectF(rect), tiles);
    for (MTextureTile *tile : qAsConst(tiles)) {
        // The whole tile is read before writing, so texels outside rect keep their values when
        // setData writes the buffer back.
        tile->ensureTexture();
        QByteArray bytes(tile->byteSize(), '\0');
        tile->readPixels(bytes.data());
        const QRect area = tile->rectWithBorder();
        // The rectangle is intersected with the bordered area, so border texels that lie inside
        // rect are painted too.
        const QRect covered = area.intersected(rect);
        for (int y = covered.top(); y <= covered.bottom(); ++y) {
            for (int x = covered.left(); x <= covered.right(); ++x) {
                // For example, the texel one row down and three columns in from the bordered
                // corner is at byte (tileSize + 3) * 4.
                const int index = ((y - area.top()) * tile->tileSize() + (x - area.left())) * 4;
                toBytes(pixel(QPoint(x, y)), reinterpret_cast<uchar *>(bytes.data()) + index);
            }
        }
        tile->setData(bytes.constData());
    }
}

QRgb pixelAt(MTextureLayer *layer, const QPoint &canvas)
{
    // Looking up the pixel's centre rather than its corner puts the point inside the intended
    // pixel, not on an edge it shares with a neighbouring tile.
    auto *tile = layer->tileAt(QPointF(canvas) + QPointF(0.5, 0.5));
    if (!tile || !tile->isValid())
        return 0;
    QByteArray bytes(tile->byteSize(), '\0');
    tile->readPixels(bytes.data());
    const QRect area = tile->rectWithBorder();
    const int index = ((canvas.y() - area.top()) * tile->tileSize() + (canvas.x() - area.left())) * 4;
    return fromBytes(reinterpret_cast<const uchar *>(bytes.constData()) + index);
}

QImage layerImage(MTextureLayer *layer, const QRect &rect)
{
    QImage image(rect.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    for (int i = 0; i < layer->tileCount(); ++i) {
        MTextureTile *tile = layer->tile(i);
        // Only the tile's own rectangle is used, not its border, so each canvas pixel comes from
        // the tile that owns it.
        const QRect cell = tile->rect().intersected(rect);
        if (cell.isEmpty() || !tile->isValid())
            continue;
        const QImage texture = tileImage(tile);
        const QRect area = tile->rectWithBorder();
        for (int y = cell.top(); y <= cell.bottom(); ++y)
            for (int x = cell.left(); x <= cell.right(); ++x)
                image.setPixel(x - rect.left(), y - rect.top(), texture.pixel(x - area.left(), y - area.top()));
    }
    return image;
}

QImage tileImage(MTextureTile *tile)
{
    // Reading as RGBA8888 matches the texture's byte order. The conversion then gives ARGB32
    // values comparable with QRgb.
    QImage image(tile->tileSize(), tile->tileSize(), QImage::Format_RGBA8888_Premultiplied);
    tile->readPixels(image.bits());
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

QRgb premultiplied(const QColor &color)
{
    const double a = color.alphaF();
    // For (255, 0, 0, 128), red is 1 × 0.502 × 255 = 128, so the result is (128, 0, 0, 128). Alpha
    // is kept as given.
    return qRgba(channel(color.redF() * a * 255), channel(color.greenF() * a * 255), channel(color.blueF() * a * 255),
                 color.alpha());
}

QRgb over(QRgb a, QRgb b)
{
    // k is the part of a that shows through b. An opaque b gives k = 0 and returns b, and a fully
    // transparent b returns a.
    const double k = 1.0 - qAlpha(b) / 255.0;
    return qRgba(channel(qRed(b) + qRed(a) * k), channel(qGreen(b) + qGreen(a) * k), channel(qBlue(b) + qBlue(a) * k),
                 channel(qAlpha(b) + qAlpha(a) * k));
}

QRgb scaled(QRgb pixel, double opacity)
{
    // Opacity 0.5 turns 255 into 127.5, and lround gives 128.
    return qRgba(channel(qRed(pixel) * opacity), channel(qGreen(pixel) * opacity), channel(qBlue(pixel) * opacity),
                 channel(qAlpha(pixel) * opacity));
}

QStringList transparentTiles(MCanvas *canvas)
{
    QStringList found;
    // Tile queries read texture data, so the document's context is made current first.
    canvas->makeCurrent();
    for (int row = 0; row < canvas->layers()->count(); ++row) {
        MTextureLayer *layer = canvas->layers()->at(row);
        for (int i = 0; i < layer->tileCount(); ++i) {
            MTextureTile *tile = layer->tile(i);
            if (tile && tile->isTransparent())
                found << QStringLiteral("layer %1, tile at %2, %3").arg(row).arg(tile->rect().x()).arg(tile->rect().y());
        }
    }
    return found;
}

bool macroOpen(const MCanvas *canvas)
{
    const MUndoStack *stack = canvas->undoStack();
    // A stack that holds commands yet can neither undo nor redo is treated as being inside an
    // unfinished macro.
    return stack->count() > 0 && !stack->canUndo() && !stack->canRedo();
}

} // namespace MTestCanvas
