#pragma once

#include <QList>
#include <QPointF>
#include <QRect>
#include <QTimer>

#include <functional>

class MControl;
class MEvent;
class MFramePacer;
class MInputSampler;
class MMouseFunctions;
class MSampleRouter;
class MTransform;
class MWheelAndKeys;
class QMouseEvent;

// The view's mouse buttons and moves. A press, drag and release become
// samples for the controls and tools, a drag with the pan function or Space
// held moves the view, Ctrl and the right button ask for the context panel,
// and a pointer that rests with the button down brings the stroke up to it.
// The press that starts a stroke and the release that ends it ask for a
// stroke's edge frame, and a lifted pen's last segment is shown at once.
class MMouseInput
{
public:
    // The view's own parts.
    struct Parts
    {
        MTransform *transform = nullptr;
        MInputSampler *sampler = nullptr;
        MSampleRouter *router = nullptr;
        MFramePacer *pacer = nullptr;
        const MMouseFunctions *functions = nullptr;
        const MWheelAndKeys *keys = nullptr;
        const QList<MControl *> *controls = nullptr;
    };
    struct View
    {
        std::function<void()> focus;
        // A stroke of the document is in progress.
        std::function<bool()> stroking;
        // The document's painted area, which a stroke may grow.
        std::function<QRectF()> paintedRect;
        std::function<void()> repaint;
        // Hands a sample on to the controls and the tools.
        std::function<void(MEvent *sample)> route;
        std::function<void(const QPointF &viewPosition)> contextPanel;
        // The view's area while it is shown; empty when it is not.
        std::function<QRect()> shownArea;
        // Draws the frame of a lifted pen over that area at once.
        std::function<void(const QRect &frame)> paintPenLifted;
    };

    MMouseInput(const Parts &parts, View view, int restInterval);

    void press(QMouseEvent *e);
    void move(QMouseEvent *e);
    void release(QMouseEvent *e);
    void doubleClick(QMouseEvent *e);
    // Ends the gesture whose button is still down as its release would, where
    // the pointer was last seen, and a tool's drag places the item it leaves
    // (MTool::finishDrag) on the layer it began on, as its own step;
    // the painter's own release then ends nothing more. Whatever cuts a held
    // gesture short (a change of the document, a command, a dialog, a focus
    // loss, another button, another tool) ends it here, before it acts. What
    // the gesture's own press, move or release sets off is the gesture's:
    // nothing is ended for it, and a dialog it opened takes its release.
    void finishHeld();
    // Another layer is about to become current: a tool's drag ends as
    // finishHeld ends it, on the layer it began on; a held stroke goes on,
    // on its own layer.
    void finishDragBeforeLayerChange();

private:
    // Forgets the press, the resting pointer and the held button.
    void clearGesture();
    void requestStrokeEdgeFrame(const QRect &area, bool fullBefore, const QRectF &paintedBefore);
    void presentStrokeEnd();
    QRect controlsArea() const;

    Parts m_parts;
    View m_view;
    // Fires when the pointer held still for a frame with the button down.
    QTimer m_restTimer;
    QPointF m_lastViewPosition;
    // The gesture whose button is down, from its press to its release.
    bool m_held = false;
    // Where the pointer was last seen, and with which modifiers.
    QPointF m_pointer;
    Qt::KeyboardModifiers m_modifiers;
    // A gesture was ended before the painter's release came.
    bool m_releaseDone = false;
    // An event of the gesture is being handed on.
    bool m_handling = false;
};
