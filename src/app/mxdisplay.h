#pragma once

#include <QByteArray>

// The X display the application's windows live on, as the framework
// connected to it: the one named on the command line (-display), or else by
// DISPLAY. A connection of a part's own (the clipboard's reader) must reach
// that server, never another that DISPLAY names.
class MXDisplay
{
public:
    // Its name as the framework opened it; empty where the windows are on
    // no X display.
    static QByteArray name();
    // A connection of the caller's own to it (an Xlib Display), which the
    // caller closes (XCloseDisplay); null where there is none to reach.
    static void *open();
};
