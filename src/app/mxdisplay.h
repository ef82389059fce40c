#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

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

    // Before the framework is made: why the start's windows cannot be shown
    // on the X display the framework would take (the platform of -platform,
    // or else QT_QPA_PLATFORM; the display of -display, or else DISPLAY),
    // in words that name the cause and what to do. Empty when that display
    // answers, or the windows go to no X display. The framework would end
    // the process on a signal there instead.
    static QString refusal(const QStringList &arguments);
    // How long a display may take to answer.
    static constexpr int AnswerMs = 20000;
};
