/*
 * Turns framework keys and modifiers into X11 key grabs on the root window, over a display
 * connection of its own, and turns that connection's key presses back into shortcut activations.
 * grab and ungrab both go through setGrabbed, which grabs the key in four lock variants and
 * records (key code, modifier mask) to shortcut in m_grabs. readEvents is woken by a socket
 * notifier on the connection and looks each press up in that table. Without X11, every grab fails
 * and no events are read.
 */
#include "mglobalshortcutgrabber.h"

#include "mglobalshortcut.h"
#include "mxdisplay.h"

#include <QSocketNotifier>

#ifdef KALMI_HAVE_X11
#include <X11/Xlib.h>
#include <X11/keysym.h>
#endif

namespace {
#ifdef KALMI_HAVE_X11
// Cleared before a grab is tried and read after the XSync that brings in the server's errors.
bool g_grabFailed = false;

// Only the errors a refused grab gives mark it failed; any other error passes unmarked.
int grabErrorHandler(Display *, XErrorEvent *event)
{
    if (event->error_code == BadAccess || event->error_code == BadValue || event->error_code == BadWindow)
        g_grabFailed = true;
    return 0;
}

// Alt goes out as Mod1 and Meta as Mod4; readEvents keeps exactly these four bits of a press's
// state.
unsigned int xModifiers(Qt::KeyboardModifiers modifiers)
{
    unsigned int mask = 0;
    if (modifiers & Qt::ShiftModifier)
        mask |= ShiftMask;
    if (modifiers & Qt::ControlModifier)
        mask |= ControlMask;
    if (modifiers & Qt::AltModifier)
        mask |= Mod1Mask;
    if (modifiers & Qt::MetaModifier)
        mask |= Mod4Mask;
    return mask;
}

// Caps Lock and Num Lock must not keep the hot key from firing.
const unsigned int kLockVariants[] = {0, LockMask, Mod2Mask, LockMask | Mod2Mask};
#endif

// Packs the key code into the high 32 bits and the mask into the low ones: key code 38 with
// ControlMask (4) gives 38 << 32 | 4. The mask carries no lock bits, so the four lock variants
// share one entry.
quint64 grabKey(unsigned int keycode, unsigned int mask)
{
    return (quint64(keycode) << 32) | mask;
}
} // namespace

MGlobalShortcutGrabber::MGlobalShortcutGrabber()
{
#ifdef KALMI_HAVE_X11
    // The windows' server, which the hot key is pressed on, not whichever DISPLAY names.
    m_display = MXDisplay::open();
    if (m_display) {
        // The notifier wakes readEvents when the connection has data; without a display there is
        // no notifier, and every grab fails.
        m_notifier = new QSocketNotifier(ConnectionNumber(static_cast<Display *>(m_display)), QSocketNotifier::Read, this);
        connect(m_notifier, &QSocketNotifier::activated, this, &MGlobalShortcutGrabber::readEvents);
    }
#endif
}

MGlobalShortcutGrabber::~MGlobalShortcutGrabber()
{
#ifdef KALMI_HAVE_X11
    if (m_display)
        XCloseDisplay(static_cast<Display *>(m_display));
#endif
}

unsigned long MGlobalShortcutGrabber::keySymbol(int key)
{
#ifdef KALMI_HAVE_X11
    // F1 to F35 run in the same order in both sets, so Key_F5 gives XK_F1 + 4.
    if (key >= Qt::Key_F1 && key <= Qt::Key_F35)
        return XK_F1 + (key - Qt::Key_F1);
    switch (key) {
    case Qt::Key_Escape: return XK_Escape;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return XK_Tab;
    case Qt::Key_Backspace: return XK_BackSpace;
    case Qt::Key_Return: return XK_Return;
    case Qt::Key_Enter: return XK_KP_Enter;
    case Qt::Key_Insert: return XK_Insert;
    case Qt::Key_Delete: return XK_Delete;
    case Qt::Key_Pause: return XK_Pause;
    case Qt::Key_Print: return XK_Print;
    case Qt::Key_Clear: return XK_Clear;
    case Qt::Key_Home: return XK_Home;
    case Qt::Key_End: return XK_End;
    case Qt::Key_Left: return XK_Left;
    case Qt::Key_Up: return XK_Up;
    case Qt::Key_Right: return XK_Right;
    case Qt::Key_Down: return XK_Down;
    case Qt::Key_PageUp: return XK_Page_Up;
    case Qt::Key_PageDown: return XK_Page_Down;
    default: break;
    }
    // Latin-1 characters are their own key symbols, in lower case.
    if (key >= 0x20 && key <= 0xff)
        return QChar(key).toLower().unicode();
#else
    Q_UNUSED(key)
#endif
    return 0;
}

bool MGlobalShortcutGrabber::grab(MGlobalShortcut *shortcut, int key, Qt::KeyboardModifiers modifiers)
{
    return setGrabbed(true, shortcut, key, modifiers);
}

bool MGlobalShortcutGrabber::ungrab(MGlobalShortcut *shortcut, int key, Qt::KeyboardModifiers modifiers)
{
    return setGrabbed(false, shortcut, key, modifiers);
}

bool MGlobalShortcutGrabber::setGrabbed(bool grabbed, MGlobalShortcut *shortcut, int key,
                                        Qt::KeyboardModifiers modifiers)
{
#ifdef KALMI_HAVE_X11
    auto *display = static_cast<Display *>(m_display);
    const unsigned long symbol = keySymbol(key);
    // A key without a symbol cannot be grabbed; an ungrab goes on and is refused below unless its
    // grab is found.
    if (!display || (grabbed && !symbol))
        return false;
    const KeyCode keycode = XKeysymToKeycode(display, symbol);
    const unsigned int mask = xModifiers(modifiers);
    const quint64 grabId = grabKey(keycode, mask);
    // A key without a key code cannot be grabbed; a grab another shortcut
    // holds is not this one's to let go.
    if (grabbed ? !keycode : m_grabs.value(grabId) != shortcut)
        return false;
    const Window root = DefaultRootWindow(display);
    bool refused = false;
    XErrorHandler previous = nullptr;
    if (grabbed) {
        // The server refuses a key another client holds only asynchronously,
        // through the error handler.
        XSync(display, False);
        g_grabFailed = false;
        // The handler is swapped in for the grabs only, and restored after the last sync, so that
        // errors from an undo also reach it.
        previous = XSetErrorHandler(grabErrorHandler);
        for (unsigned int lock : kLockVariants)
            XGrabKey(display, keycode, mask | lock, root, True, GrabModeAsync, GrabModeAsync);
        XSync(display, False);
        refused = g_grabFailed;
    }
    // A grab refused in one lock variant is undone in all of them.
    if (!grabbed || refused) {
        for (unsigned int lock : kLockVariants)
            XUngrabKey(display, keycode, mask | lock, root);
        XSync(display, False);
    }
    if (grabbed)
        XSetErrorHandler(previous);
    if (refused)
        return false;
    // Only a grab the server took in all four variants is recorded; a successful ungrab drops its
    // entry.
    if (grabbed)
        m_grabs.insert(grabId, shortcut);
    else
        m_grabs.remove(grabId);
    return true;
#else
    Q_UNUSED(grabbed)
    Q_UNUSED(shortcut)
    Q_UNUSED(key)
    Q_UNUSED(modifiers)
    return false;
#endif
}

void MGlobalShortcutGrabber::readEvents()
{
#ifdef KALMI_HAVE_X11
    auto *display = static_cast<Display *>(m_display);
    // Every queued event is drained each time the notifier fires, since events Xlib has already
    // read from the socket would not wake it again.
    while (XPending(display)) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type != KeyPress)
            continue;
        // Lock bits are masked off, so that a press made with Caps or Num Lock on finds the entry
        // that was grabbed without them.
        const unsigned int mask = event.xkey.state & (ShiftMask | ControlMask | Mod1Mask | Mod4Mask);
        MGlobalShortcut *shortcut = m_grabs.value(grabKey(event.xkey.keycode, mask));
        // A disabled shortcut keeps its grab, so the key still comes here, but the shortcut is not
        // activated.
        if (shortcut && shortcut->isEnabled())
            emit shortcut->activated(shortcut);
    }
#endif
}
