/*
 * Loads the XTest library at run time and fetches its three fake-input functions, then opens its
 * own X display connection. Every input call goes through that connection and is flushed at once.
 * Callers must check usable() first: the input methods call the fetched pointers and the display
 * without checking them. The destructor closes the display and unloads the library in that order.
 */
#include "mtestxinput.h"

#include <dlfcn.h>

// Last: the X headers define names the framework's headers use.
#include <X11/Xlib.h>

MTestXInput::MTestXInput(const QByteArray &display)
{
    // RTLD_NOW resolves every symbol at load, so a broken library fails here rather than on a
    // later call.
    m_library = dlopen("libXtst.so.6", RTLD_NOW);
    if (m_library) {
        // When the library cannot be loaded, the pointers stay null and usable() returns false.
        m_key = reinterpret_cast<FakeKey>(dlsym(m_library, "XTestFakeKeyEvent"));
        m_motion = reinterpret_cast<FakeMotion>(dlsym(m_library, "XTestFakeMotionEvent"));
        m_button = reinterpret_cast<FakeButton>(dlsym(m_library, "XTestFakeButtonEvent"));
    }
    // A null display name makes Xlib use the DISPLAY environment variable.
    m_display = XOpenDisplay(display.isEmpty() ? nullptr : display.constData());
}

MTestXInput::~MTestXInput()
{
    // The connection is closed before the library is unloaded, and each only when it was opened.
    if (m_display)
        XCloseDisplay(m_display);
    if (m_library)
        dlclose(m_library);
}

bool MTestXInput::usable() const
{
    return m_key && m_motion && m_button && m_display;
}

void MTestXInput::chord(const QList<unsigned long> &symbols)
{
    for (unsigned long symbol : symbols)
        m_key(m_display, XKeysymToKeycode(m_display, symbol), True, 0);
    // The keys are released in reverse order. For {Control, s}: Control down, s down, s up,
    // Control up, as a person types a shortcut.
    for (int i = symbols.size() - 1; i >= 0; --i)
        m_key(m_display, XKeysymToKeycode(m_display, symbols.at(i)), False, 0);
    // XFlush sends the buffered requests without waiting for the server; sync() is the call that
    // waits.
    XFlush(m_display);
}

void MTestXInput::moveTo(const QPoint &screen)
{
    // A screen number of -1 moves the pointer on the screen it is already on.
    m_motion(m_display, -1, screen.x(), screen.y(), 0);
    XFlush(m_display);
}

void MTestXInput::button(unsigned int number, bool down)
{
    m_button(m_display, number, down ? True : False, 0);
    XFlush(m_display);
}

void MTestXInput::closeWindow(unsigned long window)
{
    clientMessage(window, "WM_PROTOCOLS", "WM_DELETE_WINDOW");
}

void MTestXInput::clientMessage(unsigned long window, const char *type, const char *first)
{
    // The event is zero-filled, so every unused data slot goes out as 0.
    XEvent event = {};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(m_display, type, False);
    // Format 32 makes the data an array of longs, so the atom and the timestamp each take one
    // slot.
    event.xclient.format = 32;
    event.xclient.data.l[0] = long(XInternAtom(m_display, first, False));
    event.xclient.data.l[1] = CurrentTime;
    // No propagation and no event mask: the server delivers the message to the client that owns
    // the window.
    XSendEvent(m_display, window, False, NoEventMask, &event);
    XFlush(m_display);
}

void MTestXInput::sync()
{
    // XSync waits for the server to process everything sent so far, unlike the XFlush that each
    // input method uses.
    XSync(m_display, False);
}
