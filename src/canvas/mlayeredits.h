#pragma once

#include "mdocumentparts.h"
#include "mshaderobject.h"

#include <QByteArray>
#include <QHash>
#include <QVariant>

#include <functional>

class MBufferLayer;
class MEffectRun;
class MShader;
class MTextureLayer;
class MUndoCommand;
class QColor;
class QImage;
class QPainterPath;
class QPointF;
class QRectF;
class QString;

// The edits of a document's layers, each one undo step on the document's
// history: adding, removing, showing, locking, moving, duplicating and
// merging layers, their properties and effects, images and buffers pasted
// into them, and fills. Each waits for a load in progress first and does
// nothing when it failed. Whatever writes pixels refuses a layer that is
// hidden or locked (MLayerStack::layerEditable) and records nothing.
class MLayerEdits
{
public:
    explicit MLayerEdits(const MDocumentParts &parts);

    const MDocumentParts &parts() const { return m_parts; }
    // The document's context made current, then its queued stamps drawn:
    // before the layers' or the selection's tiles are read or changed, or
    // the stroke layer is used as scratch; false before set-up.
    bool flushStrokesAndMakeCurrent();

    // Sets properties of the layer at row by name.
    void updateLayerProperties(int row, const QHash<QByteArray, QVariant> &before,
                               const QHash<QByteArray, QVariant> &after);
    // The effect of the layer at row, with its values.
    void updateLayerShader(int row, const MShaderObject::ShaderState &before, const MShaderObject::ShaderState &after);
    // Adding a layer to a document that holds as many as a document file
    // can is refused (layerLimitReached); false then.
    bool appendLayer();
    bool prependLayer();
    void removeLayer(int row);
    void removeLayers();
    void removeEmptyLayers();
    void showLayer(int row);
    void lockLayer(int row);
    void showAllLayers();
    void hideAllLayers();
    void hideAllLayersExcept(int row);
    void lockAllLayers();
    void unlockAllLayers();
    void moveUpLayer(int row);
    void moveDownLayer(int row);
    // Every tile of source drawn over (or copied onto) the tile of
    // destination at the same place, one tile command each.
    void blitLayer(MTextureLayer *destination, int destinationRow, MTextureLayer *source, bool copyOnly);
    bool duplicateLayer(int row);
    // Refused, told, when an effect shown on either layer is too slow for
    // the view; cancelled, nothing changes.
    void mergeLayers(int lower, int upper);
    void nextLayer();
    void previousLayer();
    // Hidden and locked layers, null images and missing layers are refused
    // with false.
    // An image handed over whole (held by no one else) lets go of its rows
    // as their tiles land, so that a large picture and its tiles are never
    // both held whole. A paste that fails is told, and leaves no step;
    // given untold, it is not told but said there, for a caller whose own
    // step it is part of to tell in that step's words.
    bool pasteImage(const QPointF &centre, QImage image, bool clip, const QString &text, int row,
                    const QRectF &sourceRect, int mode, QString *untold = nullptr);
    // An image of the given size centred there, drawn over the current layer
    // as one undo step, made a piece at a time: render() gives the image's
    // pixels in the rectangle asked (image coordinates), or a null image
    // where nothing lies, so that no picture of the whole is ever held.
    bool pasteRendered(const QPointF &centre, const QSize &size, const std::function<QImage(const QRect &)> &render,
                       const QString &text);
    // In a new layer; false when the document holds as many layers as it can.
    bool appendImage(const QPointF &centre, const QImage &image);
    // The buffer's tiles are freed as they are pasted.
    bool pasteBuffer(MBufferLayer *buffer, int row, const QString &text);
    // Bakes the current layer's effect into its pixels and takes the effect
    // off; true when the change was recorded. Refused, told, for an effect
    // hidden or too slow for the view; cancelled, nothing changes.
    // since: the layer's effect before a preview of it that goes into the
    // pixels with it, so that one undo takes back both.
    bool applyEffect(const MShaderObject::ShaderState *since = nullptr);

    // The current layer filled with the colour (transparent erases), where
    // painting is allowed.
    void fill(const QColor &color);
    void erase();
    // The tiles of the layer at row filled with the colour, kept inside the
    // selection when there is one, as the undo step "Clear". A visible colour
    // first gets tiles over the selection's bounds (the painted rectangle
    // without a selection), so that an empty layer is filled too; erasing
    // touches the existing tiles only.
    void fillLayer(int row, const QColor &color);
    // The path (the whole painted rectangle when empty, kept inside a
    // selection there is) filled with the colour in the layer at row (-1:
    // the current one), as "Fill path".
    bool fillPath(const QPainterPath &path, const QColor &color, int row);

private:
    int count() const;
    MTextureLayer *at(int row) const;
    // What a layer's textures hold, levels included.
    static qint64 tilesBytes(const MTextureLayer *layer);
    MTextureLayer *strokeLayer() const;
    // Empties the stroke layer, the queued stamps drawn first when it holds tiles.
    void clearStrokeLayer();
    void refresh();
    void updateThumbnail(int row);
    // The image placed at target drawn over (or, with a mode, copied onto)
    // the tiles of the layer at row under area, in the open macro; only the
    // tiles it changes are touched, and none is made for transparent parts.
    // The tiles go row by row; the image's rows above the tiles still to
    // come are given back as they go (MUtility::releaseRows). Stops at the
    // first tile that cannot be made or recorded: why, in words (empty when
    // the whole image landed).
    QString pasteTiles(int row, QImage &image, const QRect &target, const QRectF &area, int mode);
    // A paste that did not land whole: the open macro is undone and
    // dropped, and the painter told why.
    void refusePaste(const QString &step, const QString &failure);
    // The effect of the layer at row drawn into its pixels and taken off,
    // recorded in the open macro, a tile a part of the run; true when a
    // tile changed. Within the selection, the pixels outside it stay as they
    // were. Cancelled, it stops at once and takes nothing off.
    bool bakeEffect(int row, bool withinSelection, MEffectRun &run);
    // The parts of a run's end, its take-back or the steps it drops, with
    // the window answering between them; a tile taken back gets its
    // smaller levels in its part, as the run's own parts did.
    std::function<void(const MUndoCommand *undone)> endInParts(MEffectRun &run);
    // The effect of that id in the library the document draws with.
    MShader *findEffect(const QString &id) const;
    // Sets a flag property on the layers that pass, as one undo step.
    void setLayerFlags(const char *property, const std::function<bool(int, const MTextureLayer *)> &value);

    MDocumentParts m_parts;
};
