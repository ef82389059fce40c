/*
 * Routes the view's wheel and key events. A wheel turn goes to each on-canvas control in order and
 * stops at the first that takes it. If none takes it, the mouse functions, chosen by the
 * modifiers, decide whether the navigator turns, zooms or moves the view, or the current tools get
 * the event. Keys go first to the navigator's steps; Delete alone erases through the view's
 * callbacks; the rest go to the tools. The Space flag is only kept here, for spaceDown.
 */
#include "mwheelandkeys.h"

#include "mcontrol.h"
#include "mmousefunctions.h"
#include "msamplerouter.h"
#include "mtool.h"
#include "mtools.h"
#include "mutility.h"
#include "mviewnavigator.h"

#include <QKeyEvent>
#include <QWheelEvent>

MWheelAndKeys::MWheelAndKeys(const QList<MControl *> &controls, const MSampleRouter *router,
                             const MMouseFunctions *functions, MViewNavigator *navigator, View view)
    : m_controls(controls)
    , m_router(router)
    , m_functions(functions)
    , m_navigator(navigator)
    , m_view(std::move(view))
{
}

void MWheelAndKeys::wheel(QWheelEvent *e)
{
    // Vertical motion wins; a wheel that moves only sideways gives its x instead.
    const int delta = e->angleDelta().y() != 0 ? e->angleDelta().y() : e->angleDelta().x();
    if (delta == 0) {
        // A turn with no motion is ignored, so Qt passes it on to the parent widget.
        e->ignore();
        return;
    }
    // A control that takes the wheel ends the event here, with no frame asked.
    for (MControl *control : m_controls) {
        if (control->wheelEvent(e))
            return;
    }
    MTools *tools = m_router->tools();
    const Qt::KeyboardModifiers modifiers = e->modifiers();
    const QPointF position = e->position();
    switch (m_functions->function(-1, -1, int(modifiers))) {
    case MMouseFunctions::NoFunction:
        if (tools)
            tools->wheelEvent(e);
        m_view.updateCursor(position);
        break;
    // Turning changes the whole picture, so a frame is asked at once.
    case MMouseFunctions::CanvasRotate:
        m_navigator->wheelRotate(delta);
        m_view.repaint();
        break;
    case MMouseFunctions::CanvasScale:
        m_navigator->wheelZoom(delta, position);
        m_view.updateCursor(position);
        break;
    case MMouseFunctions::CanvasTranslateVertical:
        m_navigator->wheelTranslateVertical(delta);
        break;
    case MMouseFunctions::CanvasTranslateHorizontal:
        m_navigator->wheelTranslateHorizontal(delta);
        break;
    // For any other function, only Alt without Shift or Control sends the wheel to the tools. For
    // example, Alt+Shift reaches no one and only asks for the frame below.
    default:
        if (modifiers.testFlag(Qt::AltModifier) && !modifiers.testFlag(Qt::ShiftModifier)
            && !modifiers.testFlag(Qt::ControlModifier)) {
            if (tools)
                tools->wheelEvent(e);
            m_view.updateCursor(position);
        }
        break;
    }
    // Every path that gets past the controls asks for a frame.
    m_view.repaint();
}

bool MWheelAndKeys::takesShortcut(QKeyEvent *e) const
{
    MTools *tools = m_router->tools();
    // With no registry or no current tool, the key stays with the window shortcut.
    MTool *tool = tools ? tools->currentTool() : nullptr;
    return tool && tool->takesKey(e);
}

void MWheelAndKeys::keyPress(QKeyEvent *e)
{
    if (e->key() == Qt::Key_Space) {
        m_spaceDown = true;
        // Space is marked down even when a button is held, but the key then stops here: the tools
        // never see it, so it cannot end a gesture the tool is building.
        if (m_view.buttonHeld && m_view.buttonHeld())
            return;
    }
    MTools *tools = m_router->tools();
    // Arrow and page keys are taken by the navigator, with Control passed along for its own steps.
    if (m_navigator->keyStep(e->key(), e->modifiers().testFlag(Qt::ControlModifier))) {
        // The arrows and page keys moved the view.
    } else if (e->key() == Qt::Key_Delete && e->modifiers() == Qt::NoModifier) {
        if (!m_view.canDraw())
            return;
        // The busy cursor shows for the length of the erase and is put back after it.
        MUtility::setBusyCursor();
        m_view.erase();
        MUtility::restoreCursor();
    } else if (tools) {
        tools->keyPressEvent(e);
    }
}

void MWheelAndKeys::keyRelease(QKeyEvent *e)
{
    // Auto-repeated releases arrive while Space is still held; only the real release clears the
    // flag.
    if (e->key() == Qt::Key_Space && !e->isAutoRepeat())
        m_spaceDown = false;
}
