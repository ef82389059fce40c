#include "mxdisplay.h"

#include <QGuiApplication>

#ifdef KALMI_HAVE_X11
#include <QX11Info>

#include <X11/Xlib.h>
#endif

QByteArray MXDisplay::name()
{
#ifdef KALMI_HAVE_X11
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return QByteArray();
    Display *framework = QX11Info::display();
    return framework ? QByteArray(DisplayString(framework)) : QByteArray();
#else
    return QByteArray();
#endif
}

void *MXDisplay::open()
{
#ifdef KALMI_HAVE_X11
    const QByteArray display = name();
    return display.isEmpty() ? nullptr : XOpenDisplay(display.constData());
#else
    return nullptr;
#endif
}
