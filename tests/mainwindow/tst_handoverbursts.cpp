#include "mcanvas.h"
#include "mlogger.h"
#include "mmainwindow.h"
#include "msingleinstance.h"
#include "mtestfolder.h"
#include "mtestlogwatch.h"
#include "mtestprogram.h"
#include "mtestrunningwindow.h"
#include "mtestscreenshot.h"
#include "mtestwindowrun.h"
#include "mundostack.h"
#include "mwidget.h"

#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QMessageBox>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>

#include <cerrno>
#include <functional>
#include <memory>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

// Bursts at the running window's socket: floods of idle connections, of
// messages no start sends, of refusals, of paths longer than any file's and
// of messages enough to pass the log's bound, before or while a start hands
// its file and the painter draws. The window must live through all of it,
// keep its bounds, open the file it can and save.
namespace {
const int kBound = MTestRunningWindow::Bound;

// Waits for the condition in an event loop that turns as the program's own
// does: QTest::qWaitFor sleeps between its turns, and the socket takes one
// connection a turn, so a burst would be paced by the test, not the window.
bool serveUntil(const std::function<bool()> &done, int timeout)
{
    if (done())
        return true;
    QEventLoop loop;
    QTimer look;
    look.setInterval(1);
    QObject::connect(&look, &QTimer::timeout, &loop, [&]() {
        if (done())
            loop.quit();
    });
    QTimer::singleShot(timeout, &loop, &QEventLoop::quit);
    look.start();
    loop.exec();
    return done();
}

// Idle connections to the socket at the path, held by a child process with
// room for them until the returned descriptor is closed; the number made is
// written to ready once all were tried. Only system calls run in the child.
struct Flood
{
    pid_t pid = -1;
    int ready = -1;
    int hold = -1;

    bool start(const QByteArray &path, int count)
    {
        int readyPipe[2], holdPipe[2];
        if (::pipe2(readyPipe, O_CLOEXEC) != 0 || ::pipe2(holdPipe, O_CLOEXEC) != 0)
            return false;
        pid = ::fork();
        if (pid < 0)
            return false;
        if (pid == 0) {
            rlimit limit{};
            ::getrlimit(RLIMIT_NOFILE, &limit);
            limit.rlim_cur = limit.rlim_max < rlim_t(count + 64) ? limit.rlim_max : rlim_t(count + 64);
            ::setrlimit(RLIMIT_NOFILE, &limit);
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            ::strncpy(address.sun_path, path.constData(), sizeof(address.sun_path) - 1);
            const timeval wait{10, 0};
            int made = 0;
            // A window slowed by a loaded machine may leave its backlog full
            // past the wait: such a connection is tried again, a refused one
            // is not.
            for (int i = 0, tries = 0; i < count; ++i) {
                const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
                if (fd < 0)
                    break;
                ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &wait, sizeof(wait));
                if (::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof(address)) == 0) {
                    ++made;
                    tries = 0;
                    continue;
                }
                const bool again = errno == EAGAIN || errno == EINTR || errno == EINPROGRESS;
                ::close(fd);
                if (again && ++tries < 4)
                    --i;
                else
                    tries = 0;
            }
            ::close(holdPipe[1]);
            (void)!::write(readyPipe[1], &made, sizeof(made));
            char byte;
            (void)!::read(holdPipe[0], &byte, 1);
            ::_exit(0);
        }
        ::close(readyPipe[1]);
        ::close(holdPipe[0]);
        ready = readyPipe[0];
        hold = holdPipe[1];
        return true;
    }

    // The number of connections made, once the child has tried them all; -1 before.
    int made() const
    {
        pollfd polled{ready, POLLIN, 0};
        int count = -1;
        if (::poll(&polled, 1, 0) == 1 && ::read(ready, &count, sizeof(count)) != sizeof(count))
            count = 0;
        return count;
    }

    ~Flood()
    {
        if (hold >= 0)
            ::close(hold);
        if (ready >= 0)
            ::close(ready);
        if (pid > 0) {
            // Whatever it waits for, its connections go with it.
            ::kill(pid, SIGKILL);
            int status = 0;
            ::waitpid(pid, &status, 0);
        }
    }
};

// The descriptor limit of this process, lowered while it lives.
class DescriptorLimit
{
public:
    explicit DescriptorLimit(rlim_t soft)
    {
        ::getrlimit(RLIMIT_NOFILE, &m_before);
        rlimit lowered = m_before;
        lowered.rlim_cur = qMin(soft, m_before.rlim_max);
        m_set = ::setrlimit(RLIMIT_NOFILE, &lowered) == 0;
    }
    ~DescriptorLimit() { ::setrlimit(RLIMIT_NOFILE, &m_before); }
    bool isSet() const { return m_set; }

private:
    rlimit m_before{};
    bool m_set = false;
};

// Messages sent to the socket at the path from a child process, each on a
// connection of its own that hangs up once it is written, as a start that
// does not wait for its receipt would: message i is the text with the last
// digits of i over its '#' characters. Only system calls run in the child.
struct Messages
{
    pid_t pid = -1;

    bool start(const QByteArray &path, QByteArray text, int count)
    {
        char *bytes = text.data();
        const int first = text.indexOf('#'), last = text.lastIndexOf('#');
        pid = ::fork();
        if (pid < 0)
            return false;
        if (pid == 0) {
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            ::strncpy(address.sun_path, path.constData(), sizeof(address.sun_path) - 1);
            int sent = 0;
            for (int i = 0; i < count; ++i) {
                for (int at = last, rest = i; first >= 0 && at >= first; --at, rest /= 10)
                    bytes[at] = char('0' + rest % 10);
                const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
                if (fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof(address)) == 0) {
                    size_t done = 0;
                    while (done < size_t(text.size())) {
                        const ssize_t written = ::write(fd, bytes + done, size_t(text.size()) - done);
                        if (written <= 0)
                            break;
                        done += size_t(written);
                    }
                    sent += done == size_t(text.size());
                }
                if (fd >= 0)
                    ::close(fd);
            }
            ::_exit(sent == count ? 0 : 1);
        }
        return true;
    }

    // Whether the child has sent every message and ended.
    bool allSent()
    {
        int status = 0;
        if (pid > 0 && ::waitpid(pid, &status, WNOHANG) == pid) {
            pid = -1;
            m_allSent = WIFEXITED(status) && WEXITSTATUS(status) == 0;
        }
        return m_allSent;
    }

    bool ended()
    {
        allSent();
        return pid < 0;
    }

    ~Messages()
    {
        if (pid > 0) {
            ::kill(pid, SIGKILL);
            int status = 0;
            ::waitpid(pid, &status, 0);
        }
    }

private:
    bool m_allSent = false;
};

const QString kInstanceKey = QStringLiteral("com.vantorel.kalmidraw");

QByteArray socketPath()
{
    return QFile::encodeName(MSingleInstance::serverPath(kInstanceKey));
}

// The document's steps: a stroke that lands adds one.
int steps(MMainWindow *window)
{
    return window->view()->canvas()->undoStack()->index();
}
} // namespace

class TestHandOverBursts : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(QFile::exists(MTestProgram::executable())); }

    // A child process holds two thousand idle connections to the running
    // window's socket, which may hold no more than a thousand descriptors;
    // then a start hands a document over: the window opens it, and a stroke
    // on it saves.
    void floodOfIdleConnections()
    {
        MTestFolder folder;
        const QString valid = folder.filePath(QStringLiteral("valid.kxd"));
        QVERIFY(QFile::copy(QStringLiteral(KALMI_TEST_DATA_DIR "/fuzz/document/seed-layers.kxd"), valid));
        QFile::setPermissions(valid, QFile::ReadOwner | QFile::WriteOwner);
        const QByteArray socketPath = QFile::encodeName(MSingleInstance::serverPath(QStringLiteral("com.vantorel.kalmidraw")));
        DescriptorLimit limit(1024);
        QVERIFY(limit.isSet());
        int made = -1, started = 0;
        bool opened = false, saved = false, listening = false;
        runMainWindowOnce([&](MMainWindow *window) {
            MCanvas *canvas = window->view()->canvas();
            Flood flood;
            if (!flood.start(socketPath, 2000))
                return;
            (void)serveUntil([&]() { return made >= 0 || (made = flood.made()) >= 0; }, kBound);
            MTestProgram start({valid});
            started = start.endsWith(0, kBound) ? 1 : 0;
            opened = QTest::qWaitFor([&]() { return canvas->fileName() == valid && !canvas->storage()->isLoading(); }, kBound);
            if (opened && MTestRunningWindow::stroke(window->view())) {
                const QImage pixels = canvas->renderer()->flattenedImage(QStringLiteral("basic"));
                saved = window->save() == QMessageBox::Ok && MTestRunningWindow::savedAs(window, valid, pixels);
            }
            // The socket is still there for the starts to come.
            listening = MSingleInstance::sendMessage(QStringLiteral("com.vantorel.kalmidraw"), {QStringLiteral("hello")}, 5000);
            canvas->undoStack()->setClean();
        });
        QCOMPARE(made, 2000);
        QVERIFY(started);
        QVERIFY(opened);
        QVERIFY(saved);
        QVERIFY(listening);
    }

    // Ten times as many messages of starts for files that are not there as
    // the socket keeps connections, from a new document, and no painter to
    // answer: one refusal shows, the rest wait behind it. Then a start hands
    // a valid document over, the refusals are answered with Return, and the
    // newest file waiting, the valid one, opens. Boxes opened inside each
    // other, or files queued instead of replaced, show in a burst of any
    // size past a few; passing the socket's bound takes more.
    void refusalsWaitTheirTurn()
    {
        MTestFolder folder;
        const QString valid = folder.filePath(QStringLiteral("valid.kxd"));
        QVERIFY(QFile::copy(QStringLiteral(KALMI_TEST_DATA_DIR "/fuzz/document/seed-layers.kxd"), valid));
        const QByteArray missing = QFile::encodeName(folder.filePath(QStringLiteral("missing-####.kxd")));
        constexpr int count = 10 * MSingleInstance::MaxConnections;
        MTestLogWatch log;
        int most = 0, answered = 0, handed = 0, ticks = 0;
        bool sent = false, started = false, opened = false, alive = false;
        runMainWindowOnce([&](MMainWindow *window) {
            MCanvas *canvas = window->view()->canvas();
            Messages messages;
            if (!messages.start(socketPath(), "hello\n" + missing + "\n\n", count))
                return;
            // Everything runs from a timer, which fires in whatever box's
            // loop the window is in: once all are taken, a start hands the
            // valid document, and once it ended, a painter answers.
            std::unique_ptr<MTestProgram> start;
            QTimer painter;
            painter.setInterval(20);
            connect(&painter, &QTimer::timeout, [&]() {
                const QList<QMessageBox *> boxes = MTestRunningWindow::shownBoxes();
                most = qMax(most, boxes.size());
                if (!start) {
                    // Each message taken is logged as it comes; under load the
                    // socket may drop some of a burst, as it bounds its
                    // connections. Once no more come, the start.
                    if (!messages.ended() || ++ticks % 25 != 0)
                        return;
                    const int before = handed;
                    handed = log.count(QStringLiteral("File handed over by another start: "));
                    if (handed > 0 && handed == before) {
                        sent = messages.allSent();
                        start = std::make_unique<MTestProgram>(QStringList{valid});
                    }
                    return;
                }
                if (start->isRunning() || boxes.isEmpty())
                    return;
                started = start->process().exitStatus() == QProcess::NormalExit && start->process().exitCode() == 0;
                ++answered;
                QTest::keyClick(boxes.last(), Qt::Key_Return);
            });
            painter.start();
            opened = serveUntil([&]() {
                return start && !start->isRunning() && MTestRunningWindow::shownBoxes().isEmpty() && canvas->fileName() == valid
                       && !canvas->storage()->isLoading();
            }, 2 * kBound);
            painter.stop();
            MTestScreenshot::keepSettled([window]() { return window->grab(); }, QStringLiteral("i67a-refusals-waited.png"));
            alive = window->isVisible();
        });
        QVERIFY(sent);
        QVERIFY2(handed >= count / 2, qPrintable(QString::number(handed)));
        QVERIFY(started);
        QVERIFY2(opened, qPrintable(QString::number(answered)));
        QVERIFY(alive);
        QCOMPARE(most, 1);
        // The first refusal, and at most the one whose file was the newest
        // waiting when the valid one came.
        QVERIFY2(answered >= 1 && answered <= 2, qPrintable(QString::number(answered)));
        QVERIFY(log.count(QStringLiteral("File handed over by another start not opened: a newer one came")) >= handed - 2);
    }

    // Ten times as many connections that send nothing as the socket keeps
    // open, and three hundred messages no start sends (undecodable, not a
    // start's, cut short) to a window the painter made smaller: its size and
    // state stay, and a stroke drawn meanwhile lands. Then a start raises and
    // maximises the window and hands its document over.
    void onlyAStartRaisesTheWindow()
    {
        constexpr int idle = 10 * MSingleInstance::MaxConnections;
        constexpr int messagesEach = 100;
        MTestFolder folder;
        const QString valid = folder.filePath(QStringLiteral("valid.kxd"));
        QVERIFY(QFile::copy(QStringLiteral(KALMI_TEST_DATA_DIR "/fuzz/document/seed-layers.kxd"), valid));
        const QSize smaller(900, 640);
        const QList<QByteArray> garbage{"%zz garbage ####\n\n", "GET /#### HTTP/1.0\n\n", "hello\n/tmp/cut-####"};
        int made = -1, before = 0, after = 0;
        bool sent = true, kept = false, landed = false, started = false, raised = false, opened = false;
        QSize sizeMeanwhile;
        Qt::WindowStates stateMeanwhile;
        runMainWindowOnce([&](MMainWindow *window) {
            MCanvas *canvas = window->view()->canvas();
            // Until it stays so: a maximised state the last run saved may
            // still come back from the X server.
            int calm = 0;
            if (!QTest::qWaitFor([&]() {
                    calm = window->size() == smaller && !window->isMaximized() ? calm + 1 : 0;
                    if (calm == 0) {
                        window->showNormal();
                        window->resize(smaller);
                    }
                    return calm >= 50;
                }, kBound))
                return;
            QTimer watch;
            watch.setInterval(20);
            connect(&watch, &QTimer::timeout, [&]() {
                if (window->size() != smaller || window->windowState() != Qt::WindowNoState) {
                    sizeMeanwhile = window->size();
                    stateMeanwhile = window->windowState();
                }
            });
            watch.start();
            Flood flood;
            if (!flood.start(socketPath(), idle))
                return;
            (void)serveUntil([&]() { return made >= 0 || (made = flood.made()) >= 0; }, kBound);
            for (const QByteArray &text : garbage) {
                Messages messages;
                sent = sent && messages.start(socketPath(), text, messagesEach)
                       && serveUntil([&]() { return messages.ended(); }, kBound) && messages.allSent();
            }
            before = steps(window);
            landed = MTestRunningWindow::stroke(window->view()) && QTest::qWaitFor([&]() { return steps(window) == before + 1; }, kBound);
            // The start's document opens without a question.
            canvas->undoStack()->setClean();
            // What the last of them could still raise.
            QTest::qWait(1000);
            watch.stop();
            kept = window->size() == smaller && window->windowState() == Qt::WindowNoState && sizeMeanwhile.isEmpty();
            MTestScreenshot::keepSettled([window]() { return window->grab(); }, QStringLiteral("i67a-not-raised.png"));
            MTestProgram start({valid});
            started = start.endsWith(0, kBound);
            raised = QTest::qWaitFor([&]() { return window->isMaximized(); }, kBound);
            opened = QTest::qWaitFor([&]() { return canvas->fileName() == valid && !canvas->storage()->isLoading(); }, kBound);
            after = steps(window);
            canvas->undoStack()->setClean();
        });
        QCOMPARE(made, idle);
        QVERIFY(sent);
        QVERIFY2(kept, qPrintable(QStringLiteral("%1x%2, state %3").arg(sizeMeanwhile.width()).arg(sizeMeanwhile.height())
                                      .arg(int(stateMeanwhile))));
        QVERIFY(landed);
        QVERIFY(started);
        QVERIFY(raised);
        QVERIFY(opened);
    }

    // Ten times as many messages as the socket keeps connections, each naming
    // a path of 65,000 bytes, longer than any file's: each is refused at once
    // and logged cut short to the name's beginning (about 20 MB sent, about a
    // hundred kB logged), and strokes drawn meanwhile land. The log's own
    // bound is longRunKeepsTheEarlierLogs's.
    void overlongPathsAreRefusedAtOnce()
    {
        constexpr int count = 10 * MSingleInstance::MaxConnections;
        const QByteArray path = "/" + QByteArray(65000 - 5, 'p') + "####";
        MTestLogWatch log;
        int strokes = 0, landed = 0, boxes = 0, refusals = 0, opened = -1;
        bool sent = false, refused = false;
        runMainWindowOnce([&](MMainWindow *window) {
            Messages messages;
            if (!messages.start(socketPath(), "hello\n" + path + "\n\n", count))
                return;
            // The painter draws while they come.
            while (!messages.ended() && strokes < 20) {
                const int before = steps(window);
                ++strokes;
                landed += MTestRunningWindow::stroke(window->view()) && QTest::qWaitFor([&]() { return steps(window) == before + 1; }, 20000);
                boxes = qMax(boxes, MTestRunningWindow::shownBoxes().size());
            }
            sent = serveUntil([&]() { return messages.ended(); }, kBound) && messages.allSent();
            // Under load the socket may drop some of the burst, as it bounds
            // its connections: the rest is in once no more come.
            int before = -1;
            refused = QTest::qWaitFor([&]() {
                before = refusals;
                QTest::qWait(1000);
                refusals = log.count(QStringLiteral("longer than the system allows"));
                return refusals > 0 && refusals == before;
            }, kBound);
            opened = log.count(QStringLiteral("File handed over by another start: "));
            window->view()->canvas()->undoStack()->setClean();
        });
        const qint64 logSize = QFileInfo(MLogger::logFilePath()).size();
        int longest = 0;
        for (const QString &line : MTestLogWatch::fileLines())
            longest = qMax(longest, line.size());
        QVERIFY(sent);
        QVERIFY2(refused && refusals >= count / 2, qPrintable(QString::number(refusals)));
        QCOMPARE(opened, 0);
        QCOMPARE(boxes, 0);
        QVERIFY2(strokes >= 1 && landed == strokes, qPrintable(QStringLiteral("%1 of %2").arg(landed).arg(strokes)));
        QVERIFY2(logSize <= MLogger::maxLogBytes, qPrintable(QString::number(logSize)));
        QVERIFY2(longest <= MLogger::maxLineLength + 100, qPrintable(QString::number(longest)));
    }

    // Eight hundred messages naming missing files of 4,000 bytes, within the
    // path limit, each logged whole as handed over and as not opened; once
    // all came, a painter answers the refusals with Return. About 6.5 MB: the
    // log passes its bound twice, with room for messages a loaded socket
    // drops, so that the second shortening must add to the first's note.
    // The earlier runs' logs all stay as they were, and the run's log keeps
    // its start line.
    void longRunKeepsTheEarlierLogs()
    {
        constexpr int count = 800;
        QList<QByteArray> earlier;
        for (int age = 0; age <= MLogger::keptSessions; ++age) {
            QFile kept(age == 0 ? MLogger::logFilePath() : MLogger::keptLogFilePath(age));
            QVERIFY(kept.open(QIODevice::WriteOnly | QIODevice::Truncate));
            earlier.append("2026/01/02 03:04:05: Run " + QByteArray::number(age + 1) + " back.\n");
            kept.write(earlier.last());
        }
        const QByteArray path = "/" + QByteArray(4000 - 5, 'p') + "####";
        int quiet = 0;
        bool sent = false, settled = false;
        qint64 largest = 0, size = -1;
        runMainWindowOnce([&](MMainWindow *window) {
            Messages messages;
            if (!messages.start(socketPath(), "hello\n" + path + "\n\n", count))
                return;
            QTimer painter;
            painter.setInterval(20);
            connect(&painter, &QTimer::timeout, [&]() {
                largest = qMax(largest, QFileInfo(MLogger::logFilePath()).size());
                const QList<QMessageBox *> boxes = MTestRunningWindow::shownBoxes();
                if (messages.ended() && !boxes.isEmpty())
                    QTest::keyClick(boxes.last(), Qt::Key_Return);
            });
            painter.start();
            sent = serveUntil([&]() { return messages.ended(); }, 2 * kBound) && messages.allSent();
            // Under load the socket may drop some of the burst: the rest is
            // in once the log stays still.
            settled = QTest::qWaitFor([&]() {
                const qint64 now = QFileInfo(MLogger::logFilePath()).size();
                quiet = now == size && MTestRunningWindow::shownBoxes().isEmpty() ? quiet + 1 : 0;
                size = now;
                QTest::qWait(100);
                return quiet >= 10;
            }, 2 * kBound);
            painter.stop();
            window->view()->canvas()->undoStack()->setClean();
        });
        QVERIFY(sent);
        QVERIFY(settled);
        for (int age = 1; age <= MLogger::keptSessions; ++age) {
            QFile kept(MLogger::keptLogFilePath(age));
            QVERIFY(kept.open(QIODevice::ReadOnly));
            QVERIFY2(kept.readAll() == earlier.at(age - 1), qPrintable(QString::number(age)));
        }
        QVERIFY(!QFileInfo::exists(MLogger::keptLogFilePath(MLogger::keptSessions + 1)));
        const QStringList current = MTestLogWatch::fileMessages();
        QCOMPARE(current.value(0), QStringLiteral("Starting vantor log session."));
        // The log says how much it left out in all: one shortening keeps the
        // first eighth and the latest half, so more than half the bound left
        // out is the sum of two or more.
        static const QRegularExpression leftOut(QStringLiteral("^(\\d+) bytes of this session's log are left out here"));
        const QStringList notes = current.filter(leftOut);
        QCOMPARE(notes.size(), 1);
        QVERIFY2(leftOut.match(notes.first()).captured(1).toLongLong() > MLogger::maxLogBytes / 2, qPrintable(notes.first()));
        QVERIFY2(largest <= MLogger::maxLogBytes + MLogger::maxLineLength * 3, qPrintable(QString::number(largest)));
    }
};

QTEST_APPLESS_MAIN(TestHandOverBursts)
#include "tst_handoverbursts.moc"
