#pragma once

#include <QList>
#include <QPointF>

#include <functional>

class MControl;
class MMouseFunctions;
class MSampleRouter;
class MViewNavigator;
class QKeyEvent;
class QWheelEvent;

// The view's wheel and keys. The wheel goes to the on-canvas controls first,
// then zooms, turns or moves the view as the mouse functions say, or goes to
// the current tool; the arrow and page keys move the view, Delete alone
// erases a layer that takes paint, Space held makes the left button pan, and every other key goes to
// the tools; Space pressed with a button held only pans, and ends nothing the tool builds.
class MWheelAndKeys
{
public:
    struct View
    {
        std::function<void(const QPointF &viewPosition)> updateCursor;
        std::function<void()> repaint;
        // False, having told the painter, when the current layer takes no paint.
        std::function<bool()> canDraw;
        std::function<void()> erase;
        // A mouse button is held over the view.
        std::function<bool()> buttonHeld;
    };

    // The controls, router, functions and navigator are the view's own.
    MWheelAndKeys(const QList<MControl *> &controls, const MSampleRouter *router, const MMouseFunctions *functions,
                  MViewNavigator *navigator, View view);

    void wheel(QWheelEvent *e);
    // A key the current tool needs even where a window shortcut has it.
    bool takesShortcut(QKeyEvent *e) const;
    void keyPress(QKeyEvent *e);
    void keyRelease(QKeyEvent *e);
    bool spaceDown() const { return m_spaceDown; }

private:
    const QList<MControl *> &m_controls;
    const MSampleRouter *m_router;
    const MMouseFunctions *m_functions;
    MViewNavigator *m_navigator;
    View m_view;
    bool m_spaceDown = false;
};
