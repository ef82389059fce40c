#include "mwindowsystemclose.h"

#include "mxdisplay.h"

#ifdef KALMI_HAVE_X11
#include <X11/Xlib.h>
#include <xcb/xcb.h>
#endif

namespace {
#ifdef KALMI_HAVE_X11
// Atoms are the server's: any connection to the windows' server names them
// alike.
unsigned long deleteWindowAtom()
{
    static const unsigned long atom = [] {
        auto *display = static_cast<Display *>(MXDisplay::open());
        if (!display)
            return 0ul;
        const unsigned long found = XInternAtom(display, "WM_DELETE_WINDOW", True);
        XCloseDisplay(display);
        return found;
    }();
    return atom;
}
#endif
} // namespace

bool MWindowSystemClose::isRequest(const QByteArray &eventType, void *message)
{
#ifdef KALMI_HAVE_X11
    if (eventType != "xcb_generic_event_t" || !message)
        return false;
    const auto *event = static_cast<const xcb_generic_event_t *>(message);
    if ((event->response_type & 0x7f) != XCB_CLIENT_MESSAGE)
        return false;
    const auto *client = static_cast<const xcb_client_message_event_t *>(message);
    return client->format == 32 && deleteWindowAtom() != 0 && client->data.data32[0] == deleteWindowAtom();
#else
    Q_UNUSED(eventType)
    Q_UNUSED(message)
    return false;
#endif
}
