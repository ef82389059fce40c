#pragma once

#include "mdocumentfile.h"
#include "mdocumentparts.h"
#include "mdocumentsettings.h"
#include "mdocumentrenderer.h"
#include "mdocumentstorage.h"
#include "mlayeredits.h"
#include "mlayerstack.h"
#include "mpaper.h"
#include "mselection.h"
#include "mstrokepaint.h"
#include "mtexturelayer.h"

#include <QColor>
#include <QImage>
#include <QList>
#include <QPainterPath>
#include <QPointer>
#include <QRectF>
#include <QSize>
#include <QString>

#include <memory>

class MBrush;
class MBrushList;
class MEvent;
class MDocumentEvents;
class MGpuDevice;
class MLayerListModel;
class MPaintEngine;
class MShaderList;
class MShaderProgramList;
class MStrokes;
class MTextureTile;
class MUndoHistory;
class MUndoStream;
class QOpenGLContext;
class MUndoStack;

// The open document: its ordered texture layers, the paper, the painted
// rectangle that bounds the picture, the selection with its rasterised
// layer, a scratch stroke layer, the file name and state flags, the undo
// stack, the GPU state shared with the stroke runners, the paint engine and
// its own OpenGL context, under which all tile work runs.
class MCanvas : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int thumbnailSize READ thumbnailSize NOTIFY thumbnailSizeChanged)
public:
    // Scratch documents (brush previews) take no number from the counter of
    // new document names.
    enum Purpose { UserDocument, ScratchDocument };

    // A new document as the settings describe it.
    explicit MCanvas(QObject *parent = nullptr, Purpose purpose = UserDocument,
                     const MDocumentSettings &settings = MDocumentSettings());
    ~MCanvas() override;

    // The layers, which the stack owns, and the list model views read them through.
    MLayerStack *layers() const { return m_layers; }
    MLayerListModel *layerModel() const { return m_layerModel; }

    void initializeGL();
    void shutDown();
    // Makes the document's context current on its surface and leaves it so;
    // false before set-up. Queued stamps stay queued: whatever reads or
    // changes tiles calls flushStrokes.
    bool makeCurrent();
    // Compiles the programs the brush paints with in this document, ahead of
    // its first press; the current brush's, soon after it becomes current.
    void prepareBrush(const MBrush *brush);
    // The library whose current brush is prepared; null for none.
    void setBrushes(MBrushList *brushes);
    // A stroke that leaves nothing: one stamp of the brush into the stroke
    // layer's tile at the point, then the document is in a stroke until
    // endRehearsal, so that a view can draw a frame as it would during one.
    // The driver builds its code for what the press will draw here, not at
    // the press. False when no stroke could start now.
    bool beginRehearsal(const MBrush *brush, const QPointF &point);
    void endRehearsal();
    // Draws the stamps placed and not drawn yet into the stroke layer; the
    // context that was current stays current. Whatever reads or merges the
    // stroke layer, or changes what stamps read, calls it first.
    void flushStrokes();
    // The document's context and the tile work done under it.
    MGpuDevice *gpuDevice() const { return m_device; }
    bool isGlReady() const;
    QOpenGLContext *context() const;
    MPaintEngine *paintEngine() const { return m_paintEngine; }
    // The strokes: their GL objects, queued stamps and one session per slot.
    MStrokes *strokes() const { return m_strokes; }
    MShaderProgramList *shaderProgramList() const;
    // The effect library the layers' effects and the brushes' engines are
    // found in, handed by whoever makes the document (not owned); without
    // one no effect is found. A scratch document hands it to the programs
    // it shares with the others.
    void setEffects(const MShaderList *effects);
    const MShaderList *effects() const;
    // After the library changed: the layers' effect values follow their
    // effects' parameters by name, and the painter is told what that changed.
    void matchLayerEffects();
    // The undo history; the stack and the tile backups its commands refer
    // to by id are the history's.
    MUndoHistory *history() const { return m_history; }
    MUndoStack *undoStack() const;
    MUndoStream *undoStream() const;

    int thumbnailSize() const { return 60; }
    // The paper and painted rectangle, and the selection.
    MPaper *paper() const { return m_paper; }
    MSelection *selection() const { return m_selection; }
    // The selection's outline; for the magic wand's, which has none, the
    // edge of its pixels.
    QPainterPath selectionOutline();
    MTextureLayer *strokeLayer() const { return m_strokeLayer; }
    QString fileName() const { return m_fileName; }
    bool isNew() const { return m_isNew; }
    bool isReadOnly() const { return m_isReadOnly; }
    bool isModified() const;
    bool strokeInProgress() const { return m_strokeInProgress; }
    // A stroke in progress on the current layer, as its press makes one.
    void setStrokeInProgress(bool value);

    // The preferences the document works with, from its owner: the ones
    // followed as they change take effect at once, the new-document ones at
    // the next reset.
    const MDocumentSettings &settings() const { return m_settings; }
    void setSettings(const MDocumentSettings &settings);
    // New-document state from the settings, with one empty layer.
    void reset();
    void connectSignals();
    void disconnectSignals();

    MTextureLayer *createLayer();
    QString newLayerName() const;
    // The layer edits, each one undo step.
    MLayerEdits *layerEdits() const { return m_layerEdits.get(); }
    bool isStrokeAllowed() const;

    // One input event of a stroke in a slot (0 to 29; symmetric copies of a
    // stroke use one slot each); a press starts it with the paint given.
    void stroke(MEvent *event, int slot, const MStrokePaint &paint);
    void startStroke(MEvent *event, const MStrokePaint &paint, int slot);
    // Ends a stroke in progress: its stamps are merged into the layer it
    // began on, or thrown away when that layer can no longer be painted.
    void endStroke(MEvent *event, int slot);
    void drawLine(const QPointF &from, const QPointF &to, const MStrokePaint &paint);
    // Strokes every sub-path with the paint; 0 (and no undo step) where a
    // stroke is refused.
    int brushStroke(const QPainterPath &path, bool clip, const MStrokePaint &paint);
    void beginMacro(const QString &text);
    void endMacro();

    // Tile primitives, under the document's context, with the queued stamps drawn first.
    void clearTile(MTextureTile *tile);
    void clearLayer(MTextureLayer *layer);
    // The source drawn through the program and laid over the destination
    // with premultiplied source-over.
    void blitTile(MTextureTile *destination, MTextureTile *source, const QString &programName, double opacity,
                  const QRect &area = QRect());
    bool blitImage(const QPointF &centre, const QImage &image, MTextureLayer *layer, bool clearFirst);

    // The parts the document is made of, for whatever draws it, and the
    // renderer that draws them offscreen.
    const MDocumentParts &parts() const { return m_parts; }
    MDocumentRenderer *renderer() const { return m_renderer.get(); }
    // The largest width or height an offscreen render may have; 0 when the
    // context cannot be made current.
    int maximumRenderSize();

    // Selection.
    void selectLayerBoundingRect(MTextureLayer *layer);
    void adjustPaperToSelection();
    // The magic wand: the region around point in the layer at row marked in
    // the selection layer; false when nothing was marked.
    bool fillSelection(const QPoint &point, bool clearSelection, uchar threshold, int row);

    // The document file, read and written by the document's storage.
    MDocumentStorage *storage() const { return m_storage; }
    // A failed save or load changes nothing (the code is in the storage's
    // lastReadResult/lastWriteResult); a successful one sets the file name
    // and clears isNew; a save marks the undo history clean and keeps it, a
    // load empties it and makes the last layer current.
    bool saveToFile(const QString &path, const MFileStamp &expected = MFileStamp());
    bool loadFromFile(const QString &path);
    // Opens a document file as loadFromFile does, but returns once the file
    // was checked whole and the document took its header and layers: the
    // tiles come in from the event loop, the ones the view shows first, and
    // loadingFinished tells the end. A file that is not whole fails at once
    // and changes nothing; a read that fails later leaves a new document.
    bool startLoading(const QString &path);
    // A new document of one layer holding the image; false (the storage's
    // lastReadResult ReadNotOpened) with the document unchanged when the
    // file cannot be read. An image that does not land whole (no memory or
    // texture for a tile) fails too, untold, with a new blank page in the
    // document's place (replaced true) and the reason in lastReadResult.
    bool loadImage(const QString &path, bool *replaced = nullptr);

public slots:
    void clear();
    void refresh();
    void setPaperSize(const QSize &size, bool crop);
    void setPaperSize(const QSize &size);
    void setClipPath(const QPainterPath &path);
    void resetSelectionPath();
    void resetClipPath();
    // Within the painted rectangle; the magic wand's selection by its pixels.
    void invertClipPath();
    // Records a resize of the painted rectangle, kept within the document
    // limit; a resize that changes nothing records nothing.
    void updatePaintedRect(const QRectF &rect);
    // The paper's look and, unless rect is empty, its painted rectangle, as
    // one undo step; what changes nothing records nothing.
    void updatePaper(const MPaper::Look &look, const QRectF &rect);
    void setFileName(const QString &name);
    void setIsNew(bool value);
    void setIsReadOnly(bool value);
    void undo();
    void redo();

signals:
    void currentRowChanged(int row);
    void countChanged(int count);
    void clipStrokeChanged(bool value);
    void hasSelectionChanged(bool value);
    void refreshNow();
    void refresh(bool throttle, const QRectF &rect);
    void paintedRectChanged(const QRectF &rect);
    // The painted rectangle was asked to grow past the document limit.
    void paintedRectLimited();
    // A layer was to be added to a document that holds as many as it can.
    void layerLimitReached();
    void thumbnailSizeChanged(int size);
    void fileNameChanged(const QString &name);
    void isNewChanged(bool value);
    void isReadOnlyChanged(bool value);
    void modifiedChanged();
    void selectionChanged();
    void updateThumbnail(MCanvas *canvas, int row);
    void layerListReset();
    // The tiles of the document being opened are all in (or the load failed).
    void loadingFinished(bool loaded);
    // Something began to wait for the last tiles (finishLoading), or the
    // last such wait ended, the load whole (loaded) or not.
    void loadingWaitStarted();
    void loadingWaitEnded(bool loaded);
    // The programs of the brush are built: a view may rehearse a stroke.
    void brushPrepared();
    // A stroke began painting with color; whoever keeps the colour history
    // records it.
    void strokeStarted(const QColor &color);
    // A failure the painter must hear of (a step of the undo history that
    // cannot be undone or redone, memory past its limit, a paper image that
    // cannot be read), sent once control
    // is back in the event loop: whoever shows the document tells it, as a
    // warning.
    void messageForPainter(const QString &title, const QString &text);
    // What the painter should know without being stopped (the undo history
    // kept in memory for a cache folder that takes no file): whoever shows
    // the document shows it as a notice over it.
    void noticeForPainter(const QString &text);

private:
    // Hands the settings followed as they change to the parts.
    void applySettings();
    void discardStroke();
    // The layer the stroke in progress began on is still in the document,
    // shown and unlocked, whichever layer is current now.
    bool strokeLayerEditable() const;
    // What the document does as its storage replaces what it holds.
    void connectStorage();
    // The context made current, then the queued stamps drawn: for every
    // history step and tile primitive, which may read or replace tiles
    // the stamps draw into or read.
    bool flushStrokesAndMakeCurrent();
    // What the document does as its parts change.
    void connectParts();
    // The layers' effect values follow their effects' parameters by name;
    // the painter told, once, of what that changed and, when asked, of the
    // layers drawn without their effects.
    void tellLayerEffects(bool withUnusable);
    // A painted-rectangle command to rect, kept within the limit; false
    // (nothing recorded) when it would change nothing.
    bool pushPaintedRect(const QRectF &rect);

    MLayerStack *m_layers;
    MLayerListModel *m_layerModel;
    MShaderProgramList *m_programs;
    MPaintEngine *m_paintEngine = nullptr;
    MPaper *m_paper;
    MTextureLayer *m_strokeLayer;
    MSelection *m_selection;
    MGpuDevice *m_device = nullptr;
    MDocumentParts m_parts;
    MStrokes *m_strokes = nullptr;
    std::unique_ptr<MDocumentRenderer> m_renderer;
    std::unique_ptr<MLayerEdits> m_layerEdits;
    QString m_fileName;
    MDocumentSettings m_settings;
    bool m_isNew = true;
    bool m_isReadOnly = false;
    MUndoHistory *m_history;
    MDocumentEvents *m_events = nullptr;
    bool m_strokeInProgress = false;
    bool m_spareTexturesQueued = false; // the closed document's spare textures wait for strokes to pause
    MTextureTile *m_rehearsalTile = nullptr;
    // One bit per slot pressed in the stroke in progress.
    quint32 m_strokeSlots = 0;
    QList<QMetaObject::Connection> m_connections;
    QPointer<MBrushList> m_brushes;
    MDocumentStorage *m_storage = nullptr;
};
