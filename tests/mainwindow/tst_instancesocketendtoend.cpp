#include "mmainwindow.h"
#include "msingleinstance.h"
#include "mtestdialogscript.h"
#include "mtestfolder.h"
#include "mtestlogwatch.h"
#include "mtestordinaryuser.h"
#include "mtestprogram.h"
#include "mtestwindowrun.h"

#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

#include <csignal>
#include <memory>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

// Where later starts hand their files over, something stands that no socket
// can: the first start runs without its socket, and says why; a later start
// tells the painter which path stands in the way at once, without waiting
// for an answer that cannot come.
namespace {
const QString kInstanceKey = QStringLiteral("com.vantorel.kalmidraw");

// A display number no X server of this machine listens on.
QString deadDisplay()
{
    for (int number = 4321;; ++number) {
        if (!QFileInfo::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(number))
            && !QFileInfo::exists(QStringLiteral("/tmp/.X%1-lock").arg(number)))
            return QStringLiteral(":%1").arg(number);
    }
}

// The program started on that display ("" for none named) and waited for:
// its standard error, once it ended; empty when it did not end.
QString runOnDisplay(QProcess &start, const QString &display)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    if (display.isEmpty())
        environment.remove(QStringLiteral("DISPLAY"));
    else
        environment.insert(QStringLiteral("DISPLAY"), display);
    start.setProcessEnvironment(environment);
    start.start(MTestProgram::executable(), QStringList());
    if (!start.waitForFinished(120000))
        return QString();
    return QString::fromLocal8Bit(start.readAllStandardError());
}
} // namespace

class TestInstanceSocketEndToEnd : public QObject
{
    Q_OBJECT

private slots:
    void laterStartNamesThePathAtOnce_data()
    {
        QTest::addColumn<QString>("blocker");
        QTest::newRow("folder at the socket's path") << "folder";
        QTest::newRow("runtime folder too long for a socket") << "long runtime folder";
    }

    void laterStartNamesThePathAtOnce()
    {
        QFETCH(QString, blocker);
        const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
        MTestFolder folder;
        if (blocker == QLatin1String("long runtime folder")) {
            const QString longFolder = folder.path() + QString(120, QLatin1Char('r'));
            QVERIFY(QDir().mkpath(longFolder));
            QVERIFY(::chmod(QFile::encodeName(longFolder).constData(), 0700) == 0);
            qputenv("XDG_RUNTIME_DIR", QFile::encodeName(longFolder));
        }
        const QString path = MSingleInstance::serverPath(kInstanceKey);
        if (blocker == QLatin1String("folder"))
            QVERIFY(QDir().mkpath(path));

        // The first start says in its log why it cannot listen.
        MTestProgram first;
        QStringList told;
        QVERIFY(QTest::qWaitFor([&]() {
            told = MTestLogWatch::fileMessages().filter(QStringLiteral("Cannot listen on ") + path);
            return !told.isEmpty();
        }, 60000));

        MTestDialogScript script;
        script.answer(QMessageBox::Ok);
        int runs = 0;
        QElapsedTimer took;
        took.start();
        const int result = runApplication({}, [](int, MMainWindow *window) { window->close(); }, &runs);
        const qint64 elapsed = took.elapsed();
        first.kill();
        qputenv("XDG_RUNTIME_DIR", runtime);
        if (blocker == QLatin1String("folder"))
            QDir(path).removeRecursively();
        QCOMPARE(runs, 0);
        QCOMPARE(result, 1);
        // Told without waiting out the 10 s a start gives a running window to
        // answer; the margin is for a loaded machine's slower start.
        QVERIFY2(elapsed < 8000, qPrintable(QString::number(elapsed)));
        QCOMPARE(script.requests().size(), 1);
        const QString text = script.requests().first().text;
        const QString cause = blocker == QLatin1String("folder") ? QStringLiteral("a folder") : QStringLiteral("longer");
        QVERIFY2(text.contains(path) && text.contains(cause), qPrintable(text));
        QVERIFY2(told.first().contains(cause), qPrintable(told.first()));
    }

    // A start whose windows have nowhere to show says why, and what to do,
    // on its terminal and in its log, and ends with a status, never on a
    // signal: no display named, one where no X server runs, or one whose
    // socket takes the connection but never answers.
    void startWithoutADisplaySaysWhy_data()
    {
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>("told");
        QTest::newRow("DISPLAY unset") << "unnamed"
                                       << "KalmiDraw cannot start: no display is named: DISPLAY is not set. Start "
                                          "KalmiDraw in a desktop session, or name the X display to show it on, for "
                                          "example DISPLAY=:0 kalmidraw.";
        QTest::newRow("no X server on the display")
            << "none"
            << "KalmiDraw cannot start: the display %1 cannot be opened: no X server runs there, or it refuses this "
               "user. Start KalmiDraw where that display runs, or set DISPLAY to a display that runs and lets you in.";
        QTest::newRow("a display that does not answer")
            << "silent"
            << "KalmiDraw cannot start: the display %1 does not answer. Start KalmiDraw where that display runs, or "
               "set DISPLAY to a display that runs and lets you in.";
    }

    void startWithoutADisplaySaysWhy()
    {
        QFETCH(QString, server);
        QFETCH(QString, told);
        const QString display = server == QLatin1String("unnamed") ? QString() : deadDisplay();
        told = told.arg(display);
        // Connections are taken by the system and never read.
        QLocalServer silent;
        const QString socket = QStringLiteral("/tmp/.X11-unix/X") + display.mid(1);
        if (server == QLatin1String("silent"))
            QVERIFY2(silent.listen(socket), qPrintable(silent.errorString()));
        const MTestLogWatch log;
        QProcess start;
        const QString error = runOnDisplay(start, display);
        silent.close();
        QVERIFY2(start.state() == QProcess::NotRunning, "the start did not end");
        QCOMPARE(start.exitStatus(), QProcess::NormalExit);
        QCOMPARE(start.exitCode(), 1);
        QVERIFY2(error.contains(told), qPrintable(error));
        QCOMPARE(log.count(told), 1);
    }

    // A later start on another display (here one where no X server runs)
    // hands over to the running program, whose window the painter there
    // cannot see: its terminal and the log say where the program is and
    // what to do.
    void laterStartOnAnotherDisplaySaysWhy()
    {
        MTestProgram first;
        QVERIFY(QTest::qWaitFor(
            [] { return MSingleInstance::sendMessage(kInstanceKey, {QStringLiteral("hello")}, 100); }, 60000));
        const QString told = QStringLiteral(
            "KalmiDraw is already running for this user, on this display or another: its window was asked to come "
            "to the front. One copy runs at a time: work in its window, or end it there and start KalmiDraw again "
            "here.");
        const MTestLogWatch log;
        QProcess second;
        const QString error = runOnDisplay(second, deadDisplay());
        const bool running = first.isRunning();
        first.kill();
        QVERIFY2(second.state() == QProcess::NotRunning, "the later start did not end");
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 0);
        QVERIFY2(error.contains(told), qPrintable(error));
        QCOMPARE(log.count(told), 1);
        QVERIFY(running);
    }

    // Where the framework refuses the runtime folder (another user made the
    // one it would take, in a shared temporary folder) the socket goes to a
    // folder of this user's alone, whatever the umask: never to the root
    // folder or a shared one, where another user could hand it a file.
    void socketStaysPrivateWhereTheRuntimeFolderIsRefused()
    {
        const char *socketVariable = "KALMI_TEST_SOCKET";
        if (MTestOrdinaryUser::isOrdinary()) {
            const QString socket = QString::fromLocal8Bit(qgetenv(socketVariable));
            if (socket.isEmpty())
                QSKIP("Another user's runtime folder needs the superuser to make it.");
            const QStringList lines{QStringLiteral("hello"), QStringLiteral("/tmp/evil.kxd")};
            QCOMPARE(MSingleInstance::deliver(socket, lines, 3000, 3000), MSingleInstance::NoProgram);
            return;
        }
        MTestOrdinaryUser user;
        if (!user.skipReason().isEmpty())
            QSKIP(qPrintable(user.skipReason()));
        MTestFolder folder;
        const QString shared = folder.path() + QStringLiteral("shared");
        QVERIFY(QDir().mkpath(shared));
        QVERIFY(::chmod(QFile::encodeName(shared).constData(), 01777) == 0);
        const passwd *me = ::getpwuid(::geteuid());
        QVERIFY(me);
        const QString othersRuntime = shared + QStringLiteral("/runtime-") + QString::fromLocal8Bit(me->pw_name);
        QVERIFY(QDir().mkpath(othersRuntime));
        QVERIFY(::chmod(QFile::encodeName(othersRuntime).constData(), 0777) == 0);
        QVERIFY(::chown(QFile::encodeName(othersRuntime).constData(), user.uid(), user.gid()) == 0);

        const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
        const QByteArray temporary = qgetenv("TMPDIR");
        qunsetenv("XDG_RUNTIME_DIR");
        qputenv("TMPDIR", QFile::encodeName(shared));
        const mode_t umaskBefore = ::umask(0);
        QCoreApplication::setOrganizationName(QStringLiteral("Vantorel"));
        QCoreApplication::setApplicationName(QStringLiteral("KalmiDraw"));
        const bool refused = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation).isEmpty();
        const QString socket = MSingleInstance::serverPath(kInstanceKey);
        auto program = std::make_unique<MTestProgram>();
        ::umask(umaskBefore);
        qputenv("XDG_RUNTIME_DIR", runtime);
        qputenv("TMPDIR", temporary);
        QVERIFY2(refused, "the framework took the other user's runtime folder");
        QVERIFY(!socket.isEmpty());
        QVERIFY2(QTest::qWaitFor([&]() { return QFileInfo::exists(socket); }, 60000), qPrintable(socket));

        const QString socketFolder = QFileInfo(socket).path();
        struct stat status {};
        QVERIFY(::lstat(QFile::encodeName(socketFolder).constData(), &status) == 0);
        QVERIFY2(socketFolder != QLatin1String("/") && !socketFolder.startsWith(shared), qPrintable(socketFolder));
        QVERIFY(S_ISDIR(status.st_mode));
        QCOMPARE(status.st_uid, ::geteuid());
        QCOMPARE(status.st_mode & 07777, mode_t(0700));

        // Another user's start reaches nothing, and nothing opens.
        QProcessEnvironment environment;
        environment.insert(QString::fromLatin1(socketVariable), socket);
        QString output;
        QVERIFY2(user.run(QString::fromLatin1(QTest::currentTestFunction()), QString(), output, environment),
                 qPrintable(output));
        QTest::qWait(500);
        QVERIFY(MTestLogWatch::fileMessages().filter(QStringLiteral("evil.kxd")).isEmpty());

        // Ended, it leaves nothing in the shared folders.
        QVERIFY(::kill(pid_t(program->process().processId()), SIGTERM) == 0);
        QVERIFY(program->waitForEnd(30000));
        program.reset();
        QCOMPARE(QDir(shared).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
                 QStringList{QFileInfo(othersRuntime).fileName()});
        QCOMPARE(QDir(othersRuntime).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
                 QStringList());
        QVERIFY(!QFileInfo::exists(QStringLiteral("/") + kInstanceKey));
    }

    // The instance folder under the cache folder renamed and another made in
    // its place, as another user could where a folder above it let them in:
    // the program sees that the folder is not the one it made, says so in its
    // log, and never listens in the new one. Each folder it made there is
    // 0700, though the umask would let anyone in.
    void aReplacedInstanceFolderIsNeverFollowed()
    {
        if (::geteuid() != 0)
            QSKIP("Another user's runtime folder needs the superuser to make it.");
        // The runtime folder the framework would fall back to is another
        // user's: it is refused, and the socket goes under the cache folder.
        MTestFolder folder;
        const QString shared = folder.path() + QStringLiteral("shared");
        QVERIFY(QDir().mkpath(shared));
        QVERIFY(::chmod(QFile::encodeName(shared).constData(), 01777) == 0);
        const passwd *me = ::getpwuid(::geteuid());
        QVERIFY(me);
        const QString othersRuntime = shared + QStringLiteral("/runtime-") + QString::fromLocal8Bit(me->pw_name);
        QVERIFY(QDir().mkpath(othersRuntime));
        QVERIFY(::chmod(QFile::encodeName(othersRuntime).constData(), 0700) == 0);
        QVERIFY(::chown(QFile::encodeName(othersRuntime).constData(), 65534, 65534) == 0);
        const QString cacheHome = folder.path() + QStringLiteral("cache");
        QVERIFY(QDir().mkpath(cacheHome));

        const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
        const QByteArray temporary = qgetenv("TMPDIR");
        const QByteArray cacheBefore = qgetenv("XDG_CACHE_HOME");
        qunsetenv("XDG_RUNTIME_DIR");
        qputenv("TMPDIR", QFile::encodeName(shared));
        qputenv("XDG_CACHE_HOME", QFile::encodeName(cacheHome));
        const mode_t umaskBefore = ::umask(0);
        auto program = std::make_unique<MTestProgram>();
        ::umask(umaskBefore);
        qputenv("XDG_RUNTIME_DIR", runtime);
        qputenv("TMPDIR", temporary);
        qputenv("XDG_CACHE_HOME", cacheBefore);

        const QString vendor = cacheHome + QStringLiteral("/Vantorel");
        const QString instance = vendor + QStringLiteral("/KalmiDraw/instance");
        const QString socket = instance + QLatin1Char('/') + kInstanceKey;
        QVERIFY2(QTest::qWaitFor([&]() { return QFileInfo::exists(socket); }, 60000), qPrintable(socket));
        for (const QString &made : QStringList{vendor, vendor + QStringLiteral("/KalmiDraw"), instance}) {
            struct stat status {};
            QVERIFY(::lstat(QFile::encodeName(made).constData(), &status) == 0);
            QVERIFY2((status.st_mode & 07777) == 0700,
                     qPrintable(QStringLiteral("%1: %2").arg(made).arg(status.st_mode & 07777, 4, 8)));
        }

        QVERIFY(QDir().rename(instance, instance + QStringLiteral("-moved")));
        QVERIFY(QDir().mkdir(instance));
        QVERIFY(::chmod(QFile::encodeName(instance).constData(), 0700) == 0);
        QStringList told;
        const bool noticed = QTest::qWaitFor([&]() {
            told = MTestLogWatch::fileMessages().filter(QStringLiteral("changed under the program"));
            return !told.isEmpty();
        }, 10000);
        // Several of its watches later, still nothing listens in the new folder.
        QTest::qWait(3 * MSingleInstance::WatchMs);
        const bool listened = QFileInfo::exists(socket);
        const bool running = program->isRunning();
        QVERIFY(::kill(pid_t(program->process().processId()), SIGTERM) == 0);
        QVERIFY(program->waitForEnd(30000));
        program.reset();
        QVERIFY2(noticed, "the program did not tell that the instance folder changed");
        QVERIFY2(told.first().contains(instance) && told.first().contains(QLatin1String("another folder")),
                 qPrintable(told.first()));
        QVERIFY2(!listened, "the program listens in the folder made in place of its own");
        QVERIFY(running);
    }
};

QTEST_APPLESS_MAIN(TestInstanceSocketEndToEnd)
#include "tst_instancesocketendtoend.moc"
