#pragma once

#include "meffectdrop.h"
#include "mevent.h"
#include "mviewport.h"

#include <QHash>
#include <QOpenGLWidget>
#include <QPixmap>
#include <QPointer>
#include <QRegion>
#include <QVector>
#include <qopengl.h>

#include <memory>

class MCanvas;
class MDocumentComposer;
struct MDocumentParts;
class MControl;
class MFramePacer;
class MFrameTarget;
class MOverlaySteps;
class MInputSampler;
class MLayerCache;
class MLayerStack;
class MMouseFunctions;
class MMouseInput;
class MSampleRouter;
class MShaderList;
class MTablet;
class MTools;
class MToolValues;
class MTransform;
class MVertexBuffer;
class MViewNavigator;
class MWheelAndKeys;
class QOpenGLVertexArrayObject;
class QPainter;
class QPropertyAnimation;

// The canvas view: shows the document it is handed, which its owner keeps
// until the view is gone (the view's teardown still reaches the document's
// context), turns pointer, wheel and key input into samples in canvas
// coordinates, pans, zooms and rotates itself, and hands every other gesture
// to the on-canvas controls and the tools.
class MWidget : public QOpenGLWidget, public MViewPort
{
    Q_OBJECT
    Q_PROPERTY(bool firstLayerAsBackground READ firstLayerAsBackground WRITE set_firstLayerAsBackground NOTIFY firstLayerAsBackgroundChanged)
    Q_PROPERTY(QPointF translation READ translation WRITE setTranslation NOTIFY translationChanged)
    Q_PROPERTY(double scale READ scale WRITE setScale NOTIFY scaleChanged)
    Q_PROPERTY(double rotation READ rotation WRITE setRotation NOTIFY rotationChanged)
    Q_PROPERTY(double textOpacity READ textOpacity WRITE setTextOpacity NOTIFY textOpacityChanged)
    Q_PROPERTY(bool readOnly READ readOnly WRITE setReadOnly NOTIFY readOnlyChanged)
    Q_PROPERTY(bool interactive READ interactive WRITE setInteractive NOTIFY interactiveChanged)
    Q_PROPERTY(bool timeLineMode READ timeLineMode WRITE setTimeLineMode NOTIFY timeLineModeChanged)
    Q_PROPERTY(bool showPreviousFrame READ showPreviousFrame WRITE setShowPreviousFrame NOTIFY showPreviousFrameChanged)
public:
    static constexpr double repaintInterval = 1000.0 / 50.0; // ms between throttled repaints

    explicit MWidget(MCanvas *document, QWidget *parent = nullptr);
    ~MWidget() override;

    MCanvas *canvas() const override { return m_canvas; }
    // The registry whose tools take this view's input; none leaves the input
    // to the view and its controls alone. The registry sets itself here when
    // it is given the view.
    MTools *tools() const;
    void setTools(MTools *tools) override;
    // The library whose effects can be dropped onto the view; without one the
    // view takes no drop.
    void setEffects(MShaderList *effects) { m_drop.setEffects(effects); }
    // The pen's state, read into every sample. A view keeps its own until it
    // is handed the one its window shares with the application.
    MTablet *tablet() const;
    void setTablet(MTablet *tablet);
    // Which button, wheel and modifiers do what, read from the settings
    // when the view is made.
    const MMouseFunctions *mouseFunctions() const override { return m_mouseFunctions.get(); }
    // The document's layers and parts, for whatever reads or steps through
    // them and needs nothing of the document itself.
    MLayerStack *layers() const;
    const MDocumentParts &parts() const override;
    MLayerEdits *layerEdits() const override;
    MTransform *transform() const override { return m_transform; }
    MToolValues *toolValues() const override { return m_toolValues; }
    QList<MControl *> controls() const { return m_controls; }
    // The images of the layers under and over a stroke's (null before the first frame).
    MLayerCache *layerCache() const;
    bool mouseInside() const override { return m_mouseInside; }
    QPointF cursorCanvasPosition() const override;
    bool currentLayerEditable() const override;
    QString drawingRefusal() const override;
    bool canDraw(bool showMessage) const override;
    bool isGlReady() const { return m_glReady; }

    bool firstLayerAsBackground() const { return m_firstLayerAsBackground; }
    QPointF translation() const;
    double scale() const;
    double rotation() const;
    double textOpacity() const { return m_textOpacity; }
    QString text() const { return m_text; }
    bool readOnly() const { return m_readOnly; }
    bool interactive() const { return m_interactive; }
    bool timeLineMode() const { return m_timeLineMode; }
    bool showPreviousFrame() const { return m_showPreviousFrame; }
    GLuint filterMode() const { return m_filterMode; }
    double alphaFilter() const { return m_alphaFilter; }

    // What keeps the brush from painting as the frame's top line says it;
    // empty when there is nothing to say.
    QString statusLine() const;
    bool isPartlyVisible(const QRectF &rect) const;
    bool isGridAlignmentActive() const;
    double snapCoordinate(double value) const;
    QPointF snapToGrid(const QPointF &point) const override;
    QRect viewRect() const override { return rect(); }
    void setViewCursor(const QCursor &cursor) override { setCursor(cursor); }
    void focusView() override { setFocus(Qt::OtherFocusReason); }
    void repaintView() override;
    void repaintOverlay(const QRegion &area) override;
    QOpenGLContext *viewContext() const override { return context(); }
    QObject *viewObject() override { return this; }
    void shutDown();
    // Makes, in the document's context, what the first frames would make as
    // they are drawn: the current brush's programs, and the pictures and
    // letters the frames draw over the document. False when the document
    // has no context.
    bool prepareFirstFrames();
    void updateNow();
    // Ends the stroke or drag still held as its release would, a drag placing
    // its item (MMouseInput::finishHeld): before a save, a replace or a close,
    // when a dialog blocks the window, which would take the release itself,
    // at every change of the document (MDocumentEvents::heldGestureMustEnd)
    // and of the current tool (MTools::currentToolAboutToChange).
    void finishHeld();
    // The door of every command that takes the document as a whole (save,
    // export, print, and the question before a close or a replace):
    // finishHeld, then the item the current tool still shows lands as its
    // own step (MTools::placePendingItem). True when an item still shows,
    // its placing refused.
    bool settleForDocument();
    bool showsPendingItem() const;
    // The current tool takes the key before the window's commands do.
    bool toolTakesKey(QKeyEvent *e) const;

public slots:
    // False when a throttled request waits for the next frame.
    bool refresh(bool throttle, const QRectF &rect);
    void onPaintedRectChanged(const QRectF &rect);
    // A passing message over the document.
    void setText(const QString &text);
    // A notice: the passing message, also logged and announced (told()) for
    // whoever shows the window's status.
    void tell(const QString &text);
    void setTextOpacity(double opacity);
    void setScale(double scale);
    void setRotation(double rotation);
    void setTranslation(const QPointF &translation);
    void setFilterMode(GLuint mode);
    void setReadOnly(bool value);
    void setInteractive(bool value);
    void set_firstLayerAsBackground(bool value);
    void setTimeLineMode(bool value);
    void setShowPreviousFrame(bool value);
    void setAlphaFilter(double alpha);
    void resetCanvas();
    void fitToView();
    // The fit the view makes on its own as its window settles: it waits
    // while the pen is held.
    void settleView();
    void adjustToWidth();
    void adjustToHeight();
    // Mirrors the page about the view's middle.
    void flip(Qt::Orientation orientation);
    void resetView(bool fit);
    void animateView(bool fit, double scale);
    void updateCursor(const QPointF &viewPosition);
    void updateCursor();

signals:
    void firstLayerAsBackgroundChanged(bool value);
    void translationChanged(const QPointF &value);
    void scaleChanged(double value);
    void rotationChanged(double value);
    void textOpacityChanged(double value);
    void readOnlyChanged(bool value);
    void interactiveChanged(bool value);
    void timeLineModeChanged(bool value);
    void showPreviousFrameChanged(bool value);
    void alphaFilterChanged(double value);
    void filterModeChanged(GLuint value);
    void editShaderParams();
    // The layer list's edit icon or double click asks for the layer's dialog.
    void editLayer(int row);
    // Ctrl and the right button ask for the context panel; it belongs to
    // whoever shows the view.
    void contextPanelRequested(const QPointF &viewPosition);
    // A notice was shown over the document (tell()).
    void told(const QString &text);

protected:
    void initializeGL() override;
    void resizeGL(int width, int height) override;
    void paintGL() override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

public:
    // Frames drawn with a rehearsed stroke so far.
    int rehearsalCount() const { return m_rehearsalCount; }
    // Frames that drew the overlay alone over the kept picture so far.
    int overlayFrameCount() const;
    // The frame buffer the frames are drawn into before they reach the
    // widget's own; 0 when they go straight there.
    unsigned int frameTargetObject() const;
    // Frames a second that throttled requests may bring.
    void setFrameRate(double rate);

private:
    // Draws, unseen, the frame a press of the tools' current brush would bring, so
    // that the press finds the driver's code for it built; again once the
    // view has settled when it is not ready yet.
    void rehearseStroke();
    void paintRehearsal();
    bool readyToRehearse() const;
    // Hands a sample on to the controls and the tools.
    void route(MEvent *e);
    void paintCanvasGL();
    void makeFrameCurrent();
    // Hidden views (grabbed) draw through them at once.
    bool usesTargets() const { return m_targetsWanted || !window()->isVisible(); }
    void paintOverlay(QPainter *p);
    void paintStatusText(QPainter *p);
    void repaintAll();
    // Every frame but an overlay step's is asked for through here: it draws the document again.
    void askFrame(const QRect &area = QRect());
    // The area of the view in device pixels, rows from the bottom.
    // An overlay step's frame over the kept picture; false, with nothing
    // drawn, when that picture is not the one to show.
    bool paintOverlayAlone(const QRegion &area, const QSize &deviceSize, double ratio);

    bool m_firstLayerAsBackground = true;
    MTransform *m_transform;
    MViewNavigator *m_navigator;
    MFramePacer *m_pacer;
    // The multisampled frame, resolved into the widget's only where a frame drew.
    std::unique_ptr<MFrameTarget> m_frameTarget;
    std::unique_ptr<MOverlaySteps> m_overlaySteps;
    std::unique_ptr<MDocumentComposer> m_composer;
    // Until its first frame is on the screen, a shown view draws straight
    // into the widget's own frame buffer: the targets cost a software driver
    // hundreds of milliseconds to make, which the window's first showing
    // need not wait for. The frame after it is drawn whole with them.
    bool m_targetsWanted = false;
    // While the frame of a lifted pen is painted, before its stroke is merged.
    bool m_penLifted = false;
    MCanvas *const m_canvas;
    QList<MControl *> m_controls;
    std::unique_ptr<MSampleRouter> m_router;
    std::unique_ptr<MInputSampler> m_sampler;
    bool m_altDown = false;
    double m_alphaFilter = 0.5;
    GLuint m_filterMode = 0x2600;
    MEffectDrop m_drop;
    std::unique_ptr<MTablet> m_ownTablet;
    QPointer<MTablet> m_handedTablet;
    std::unique_ptr<MMouseFunctions> m_mouseFunctions;
    MToolValues *m_toolValues = nullptr;
    bool m_mouseInside = false;
    bool m_readOnly = false;
    bool m_interactive = true;
    std::unique_ptr<MWheelAndKeys> m_keys;
    std::unique_ptr<MMouseInput> m_mouse;
    QPixmap m_forbiddenCursor;

    bool m_firstShow = true;
    bool m_rehearsalPending = false;
    int m_rehearsalCount = 0;
    MVertexBuffer *m_vertexBuffer = nullptr;
    QOpenGLVertexArrayObject *m_vao;
    bool m_glReady = true;
    QString m_text;
    double m_textOpacity = 0.0;
    // The fade of the message shown; a new message ends it, or its end would
    // hide the new one early.
    QPointer<QPropertyAnimation> m_textFade;
    bool m_timeLineMode = false;
    bool m_showPreviousFrame = false;
    // Whether anything but an overlay step asked for a frame.
    bool m_frameAsked = true;
};
