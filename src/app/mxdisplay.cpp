/*
 * Finds the X display the framework's windows are on, opens a connection of the caller's own to
 * it, and, before the framework exists, checks whether the display it would take can be reached.
 * name reads the framework's own Display only under the xcb platform, and open connects by that
 * name, so both agree on one server. refusal reads the platform and display as the framework
 * would, then tries a connection on a detached thread for at most AnswerMs. Built without X11,
 * each method gives an empty or null result.
 */
#include "mxdisplay.h"

#include <QCoreApplication>
#include <QGuiApplication>

#include <chrono>
#include <future>
#include <memory>
#include <thread>

#ifdef KALMI_HAVE_X11
#include <QX11Info>

#include <X11/Xlib.h>
#endif

QByteArray MXDisplay::name()
{
#ifdef KALMI_HAVE_X11
    // Only the xcb platform puts the windows on an X display; any other platform gives an empty
    // name.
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
    // An empty name is never handed to XOpenDisplay, which would take DISPLAY's server instead of
    // the windows'.
    return display.isEmpty() ? nullptr : XOpenDisplay(display.constData());
#else
    return nullptr;
#endif
}

namespace {
// The value of the framework's option (-name value, --name value or
// -name=value); null when not given.
QString optionValue(const QStringList &arguments, const QString &name)
{
    // Starts at 1, past the program's own name. The first match wins: {"kalmidraw",
    // "--display=:1"} gives ":1", while a "-display" given as the last argument has no value and
    // is passed over.
    for (int i = 1; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        for (const QString &dashes : {QStringLiteral("-"), QStringLiteral("--")}) {
            const QString option = dashes + name;
            if (argument == option && i + 1 < arguments.size())
                return arguments.at(i + 1);
            if (argument.startsWith(option + QLatin1Char('=')))
                return argument.mid(option.size() + 1);
        }
    }
    return QString();
}

// The context "MXDisplay" keeps these texts with the class's for translation.
QString tr(const char *text)
{
    return QCoreApplication::translate("MXDisplay", text);
}
} // namespace

QString MXDisplay::refusal(const QStringList &arguments)
{
#ifdef KALMI_HAVE_X11
    // Only an option not given at all (null) falls back to the environment.
    QString platform = optionValue(arguments, QStringLiteral("platform"));
    if (platform.isNull())
        platform = QString::fromLocal8Bit(qgetenv("QT_QPA_PLATFORM"));
    // X is the framework's choice here when nothing else is named.
    if (!platform.isEmpty() && platform != QLatin1String("xcb"))
        return QString();
    QString display = optionValue(arguments, QStringLiteral("display"));
    if (display.isNull())
        display = QString::fromLocal8Bit(qgetenv("DISPLAY"));
    if (display.isEmpty())
        return tr("no display is named: DISPLAY is not set. Start KalmiDraw in a desktop session, or name the X "
                  "display to show it on, for example DISPLAY=:0 kalmidraw");
    // Asked on a thread of its own: a server that takes the connection but
    // never answers must not hold the start for ever.
    auto answered = std::make_shared<std::promise<bool>>();
    std::future<bool> answer = answered->get_future();
    // The promise is shared and the name captured by value, so the detached thread can still set
    // its answer after refusal has returned on a timeout.
    std::thread([answered, name = display.toLocal8Bit()] {
        Display *connection = XOpenDisplay(name.constData());
        if (connection)
            XCloseDisplay(connection);
        answered->set_value(connection != nullptr);
    }).detach();
    // A thread still held in XOpenDisplay is left running; with AnswerMs at 20000 the start waits
    // at most 20 seconds.
    const bool waited = answer.wait_for(std::chrono::milliseconds(AnswerMs)) == std::future_status::ready;
    if (waited && answer.get())
        return QString();
    const QString remedy =
        tr("Start KalmiDraw where that display runs, or set DISPLAY to a display that runs and lets you in");
    // An answer that came but was no connection means a refusal; no answer in time means a server
    // that does not answer.
    return (waited ? tr("the display %1 cannot be opened: no X server runs there, or it refuses this user. %2")
                   : tr("the display %1 does not answer. %2"))
        .arg(display, remedy);
#else
    Q_UNUSED(arguments);
    return QString();
#endif
}
