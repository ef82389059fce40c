#include "mwindowsystemclose.h"

#ifdef KALMI_HAVE_X11
#include <QGuiApplication>
#include <QX11Info>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#endif

namespace {
#ifdef KALMI_HAVE_X11
// The atom of that name on the windows' server, asked over the framework's
// own connection; 0 while it cannot be asked. Atoms live as long as the
// server, so one found is kept; one not found is asked again next time.
xcb_atom_t atom(xcb_atom_t &kept, const char *name)
{
    if (kept != XCB_ATOM_NONE || QGuiApplication::platformName() != QLatin1String("xcb"))
        return kept;
    xcb_connection_t *connection = QX11Info::connection();
    if (!connection)
        return XCB_ATOM_NONE;
    const xcb_intern_atom_cookie_t cookie = xcb_intern_atom(connection, 0, uint16_t(strlen(name)), name);
    if (xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(connection, cookie, nullptr)) {
        kept = reply->atom;
        free(reply);
    }
    return kept;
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
    if (client->format != 32)
        return false;
    static xcb_atom_t protocols = XCB_ATOM_NONE;
    static xcb_atom_t deleteWindow = XCB_ATOM_NONE;
    // Any other message may carry the same first value.
    return atom(protocols, "WM_PROTOCOLS") != XCB_ATOM_NONE && client->type == protocols
        && atom(deleteWindow, "WM_DELETE_WINDOW") != XCB_ATOM_NONE && client->data.data32[0] == deleteWindow;
#else
    Q_UNUSED(eventType)
    Q_UNUSED(message)
    return false;
#endif
}
