#pragma once

#include "mdocumentparts.h"
#include "mfileresult.h"

#include <QImage>
#include <QList>
#include <QPainterPath>
#include <QRectF>
#include <QString>

#include <functional>

class MDocumentEvents;
class MPaintParams;
class MTextureLayer;

// What the document looks like: drawn for a view's frame, or rendered
// offscreen into an image (the flattened picture, one layer, the current
// layer for copying). The offscreen renders wait for a load in progress and
// refuse (null image, logged) a size the driver cannot render. Owned by its
// document.
class MDocumentRenderer
{
public:
    explicit MDocumentRenderer(const MDocumentParts &parts);

    // The queued stamps drawn first, then the paper, the layers and the
    // selection's overlay, into the frame buffer bound in the params' context.
    void draw(MPaintParams *params);
    // A clip path limits the render to the whole pixels its bounds hold at
    // least half of, drawn one for one as the full render draws them; pixels
    // outside a clip that is no rectangle are left out,
    // paper and layers alike. A refusal's logged line goes to why, when given.
    // The effects drawn pass their door (MEffectRun): one refused there is
    // told the painter, and told set, when given.
    QImage renderToImage(const QString &programName, int width, int height, const QPainterPath &clipPath,
                         bool drawBackground, bool drawAllLayers, const QList<MTextureLayer *> &layers,
                         QString *why = nullptr, bool *told = nullptr);
    QImage flattenedImage(const QString &programName);
    // The pixels a render limited to the path covers, in canvas coordinates.
    static QRect clipPixels(const QPainterPath &clipPath);
    // Whether the path is one rectangle along the axes, which a render
    // limited to it needs no clipping for.
    static bool isRectangle(const QPainterPath &path);
    // The document's events, for a step that goes on past a render to hold
    // the document (MDocumentHold) for its whole length.
    MDocumentEvents *events() const { return m_parts.events; }
    // The largest side the driver renders, 0 without a context.
    int maximumRenderSize();
    QImage grabLayer(MTextureLayer *layer, const QString &programName);
    QImage grabLayerSized(MTextureLayer *layer, const QString &programName, int width, int height);
    QRectF layerBoundingRect(MTextureLayer *layer);
    // The current layer, within the selection's bounds or the painted
    // rectangle, for the clipboard; null when there is nothing to copy.
    QImage copyImage(bool selectionOnly, QString *why = nullptr);
    // The time line's frame of that row at the size of the painted rectangle,
    // drawn as the time line plays it: the layer with its live effect, over
    // row 0 with background, without the paper.
    // Its effects pass their door as renderToImage's do.
    QImage frameImage(int row, bool background, QString *why = nullptr, bool *told = nullptr);
    // Saves the frame of every row as <folder>/<baseName><number>.png, the
    // number padded to four digits, in the folder frameFolder names.
    // Without reverse the last row is 1 and row 0 the layer count; with it
    // row 0 is 1. With background row 0 is under every frame and no frame of
    // its own.
    // Every frame is checked before the first file is written, and the
    // frames take their names only once all are written: a refusal, a
    // failure or a Cancel leaves the folder as it was (save a failure to
    // rename past the first frame).
    // Refused (WriteNotOpened) when there is nothing to export, the folder
    // or the prefix's folder is missing or out of the folder, a frame's
    // size cannot be rendered or its name not written, an effect is refused
    // at its door or the painter cancelled (told set: nothing more to tell);
    // WriteIncomplete when a frame could not be saved.
    MFileResult exportLayersAsPng(const QString &folder, const QString &baseName, bool reverse, bool background,
                                  bool *told = nullptr);
    // How many images exportLayersAsPng writes: numbers 1 to that count.
    int exportedFrameCount(bool background) const;
    static QString frameFileName(const QString &baseName, int number);
    // The folder the frames of that name land in: the name may lead into
    // folders under the export folder ("sub/img-"), never out of it, whether
    // by ".." or through a link. Empty for a name that leads out.
    static QString frameFolder(const QString &folder, const QString &baseName);
    // The frames' names in that folder: what follows the name's last "/".
    static QString frameNamePrefix(const QString &baseName);

private:
    // What the offscreen renders are called in their progress and refusals.
    static QString renderStep();
    // The offscreen render, its layers drawn by drawLayers into the params
    // set up for the image.
    // effectRows: the rows whose effects the render runs, which pass their door.
    QImage renderToImage(int width, int height, const QPainterPath &clipPath, bool drawBackground,
                         const QList<int> &effectRows, const std::function<void(MPaintParams *)> &drawLayers,
                         QString *why = nullptr, bool *told = nullptr);

    // About the pixels of a tile: a band of the render is a part as large
    // as a tile an Apply bakes.
    static constexpr int bandPixels = 512 * 512;

    MDocumentParts m_parts;
};
