// The real program's main window destroyed on the X server by another
// program: the program does not go on without a window, holding the lock
// that makes later starts hand their files to it. It ends as when its display
// is lost, says so in its log, and the next start is the program itself.

#include "mcachefolder.h"
#include "msingleinstance.h"
#include "mtestlogwatch.h"
#include "mtestprogram.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <csignal>

#include <X11/Xlib.h>
#include <X11/Xatom.h>

namespace {
// The splash screen's picture is 640 x 360; the main window opens larger.
constexpr int kSplashArea = 640 * 360;

// The top-level windows of the X server whose _NET_WM_PID is the process.
QList<Window> windowsOf(Display *display, qint64 pid)
{
    QList<Window> found;
    QList<int> areas;
    const Atom pidAtom = XInternAtom(display, "_NET_WM_PID", True);
    if (pidAtom == None)
        return found;
    Window root = 0, parent = 0;
    Window *children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count))
        return found;
    for (unsigned int i = 0; i < count; ++i) {
        Atom type = None;
        int format = 0;
        unsigned long items = 0, after = 0;
        unsigned char *data = nullptr;
        XWindowAttributes attributes;
        if (XGetWindowProperty(display, children[i], pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &items, &after,
                               &data) == Success
            && data && items == 1 && format == 32 && qint64(*reinterpret_cast<unsigned long *>(data)) == pid
            && XGetWindowAttributes(display, children[i], &attributes) && attributes.map_state == IsViewable
            && attributes.width > 300) {
            // The largest first: the main window, not the splash screen.
            const int area = attributes.width * attributes.height;
            int at = 0;
            while (at < found.size() && areas.at(at) >= area)
                ++at;
            found.insert(at, children[i]);
            areas.insert(at, area);
        }
        if (data)
            XFree(data);
    }
    if (children)
        XFree(children);
    return found;
}
} // namespace

class TestLostWindowEndToEnd : public QObject
{
    Q_OBJECT

private slots:
    void windowDestroyedFromOutside()
    {
        Display *display = XOpenDisplay(nullptr);
        if (!display)
            QSKIP("No X display.");
        MTestProgram first;
        QList<Window> windows;
        QVERIFY2(QTest::qWaitFor([&] {
                     windows = windowsOf(display, first.process().processId());
                     return !windows.isEmpty();
                 }, 60000),
                 "the main window never showed");
        // As a window tool closes it, once the splash screen has gone: then the
        // program's one window, larger than the splash, is the main window. A
        // loaded machine may take seconds over it.
        const auto mainWindowOnly = [&] {
            windows = windowsOf(display, first.process().processId());
            XWindowAttributes attributes;
            return windows.size() == 1 && XGetWindowAttributes(display, windows.first(), &attributes)
                && attributes.width * attributes.height > kSplashArea;
        };
        QVERIFY2(QTest::qWaitFor(mainWindowOnly, 60000), "the splash screen never gave way to the main window");
        XDestroyWindow(display, windows.first());
        XFlush(display);
        QVERIFY2(first.endsWith(1, 30000), "the program went on without its window");
        QVERIFY(!MTestLogWatch::fileMessages()
                     .filter(QStringLiteral("The main window was destroyed by another program: this start ends"))
                     .isEmpty());

        // The next start takes the lock and shows its own window.
        MTestProgram second;
        QVERIFY2(QTest::qWaitFor([&] { return !windowsOf(display, second.process().processId()).isEmpty(); }, 60000),
                 "the next start showed no window");
        QVERIFY(second.isRunning());
        second.kill();
        XCloseDisplay(display);
    }

    // A logout, a shutdown or a closed terminal ends the program as a lost
    // window does: no question (nobody may be there to answer it), a line
    // in the log, its undo cache and its socket gone.
    void endedBySignal_data()
    {
        QTest::addColumn<int>("signal");
        QTest::addColumn<QString>("name");
        QTest::newRow("SIGTERM") << int(SIGTERM) << "SIGTERM";
        QTest::newRow("SIGINT") << int(SIGINT) << "SIGINT";
        QTest::newRow("SIGHUP") << int(SIGHUP) << "SIGHUP";
    }

    void endedBySignal()
    {
        QFETCH(int, signal);
        QFETCH(QString, name);
        Display *display = XOpenDisplay(nullptr);
        if (!display)
            QSKIP("No X display.");
        // The program's names place its socket.
        QCoreApplication::setOrganizationName(QStringLiteral("Vantorel"));
        QCoreApplication::setApplicationName(QStringLiteral("KalmiDraw"));
        const QString socket = MSingleInstance::serverPath(QStringLiteral("com.vantorel.kalmidraw"));
        MTestProgram program;
        const qint64 pid = program.process().processId();
        // Its socket is there once it listens, before its window shows.
        QVERIFY2(QTest::qWaitFor([&] { return !windowsOf(display, pid).isEmpty() && QFileInfo::exists(socket); }, 60000),
                 "the program never showed its window and listened");
        XCloseDisplay(display);
        // What the history spilled to the disk, in the program's own folder.
        const QString cache = MCacheFolder::root() + MCacheFolder::folderName(pid);
        QVERIFY(QDir().mkpath(cache));
        QFile spilled(cache + QStringLiteral("/undo-1"));
        QVERIFY(spilled.open(QIODevice::WriteOnly) && spilled.write("step") == 4);
        spilled.close();

        QVERIFY(::kill(pid_t(pid), signal) == 0);
        QVERIFY2(program.endsWith(1, 30000), "the program did not end as a lost window does");
        QVERIFY(!MTestLogWatch::fileMessages().filter(QStringLiteral("Ended by %1: this start ends").arg(name)).isEmpty());
        QVERIFY2(!QFileInfo::exists(cache), qPrintable(cache));
        QVERIFY2(!QFileInfo::exists(socket), qPrintable(socket));
    }
};

QTEST_MAIN(TestLostWindowEndToEnd)
#include "tst_lostwindowendtoend.moc"
