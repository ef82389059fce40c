#pragma once

#include <QCursor>
#include <QPointF>
#include <QRect>
#include <QString>

#include <functional>

class MBrush;
class MCanvas;
class MLayerEdits;
struct MDocumentParts;
class MMouseFunctions;
class MShader;
class MShaderObject;
class MToolValues;
class MTools;
class MTransform;
class QObject;
class QOpenGLContext;
class QRegion;

// What the tools, their registry and the on-canvas controls see of the
// canvas view they act on: its document and transform, the pointer, and
// the few things they ask of the view itself.
class MViewPort
{
public:
    virtual ~MViewPort();

    virtual MCanvas *canvas() const = 0;
    // The document's parts, and its layer edits, for what needs no more of it.
    virtual const MDocumentParts &parts() const = 0;
    virtual MLayerEdits *layerEdits() const = 0;
    virtual MTransform *transform() const = 0;
    // Where tools keep their control points and values for this view.
    virtual MToolValues *toolValues() const = 0;
    virtual const MMouseFunctions *mouseFunctions() const = 0;
    virtual bool currentLayerEditable() const = 0;
    // Why the current layer takes no paint, in the words of the status line;
    // empty when it does.
    virtual QString drawingRefusal() const = 0;
    // True when the current layer takes paint; otherwise, when showMessage,
    // the painter is told in a box.
    virtual bool canDraw(bool showMessage) const = 0;
    // The box that tells the painter nothing was drawn, and why.
    static void refuseDrawing(const QString &why);
    // Whether the effect or brush engine compiles in the document's programs;
    // when not, the painter is told its name and its first error, and the
    // log keeps the others.
    bool canUseEffect(MShader *effect) const;
    // The same for the document's effect of that id (an id the library
    // lacks is told, and refused); no id asks for none.
    bool canUseEffect(const QString &id) const;
    // Whether the brush strokes with its own engine: none, or one that is in
    // the effect library and compiles. A brush whose engine the library
    // lacks is refused in the same box, naming the brush and the engine's id.
    bool canUseBrush(const MBrush *brush) const;
    // The current layer's effect changed by the function, as one undo step.
    // A layer that takes no paint keeps its effect as it keeps its pixels:
    // the painter is told as canDraw tells, and false.
    bool changeLayerEffect(const std::function<void(MShaderObject *)> &change) const;
    // On the grid when the view aligns to it.
    virtual QPointF snapToGrid(const QPointF &point) const = 0;
    virtual bool mouseInside() const = 0;
    virtual QPointF cursorCanvasPosition() const = 0;

    // The view's area in its own coordinates.
    virtual QRect viewRect() const = 0;
    virtual void setViewCursor(const QCursor &cursor) = 0;
    virtual void focusView() = 0;
    // Asks for a frame of the whole view.
    virtual void repaintView() = 0;
    // Asks for a frame that draws again only what is drawn over the document
    // (tools, controls, captions) within the area, in view coordinates: a
    // step of marching ants. A view that keeps no picture of the document
    // draws a whole frame.
    virtual void repaintOverlay(const QRegion &area);
    // The rectangles of such an area a step draws one by one; past that,
    // their bounds.
    static constexpr int mostOverlayParts = 12;
    // The view's context, null before it has one.
    virtual QOpenGLContext *viewContext() const = 0;

    // The registry whose tools take the view's input.
    virtual void setTools(MTools *tools) = 0;
    // The view as an object, whose destruction ends it.
    virtual QObject *viewObject() = 0;
};
