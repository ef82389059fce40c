#include "mcanvas.h"
#include "mfilelock.h"
#include "mmainwindow.h"
#include "msingleinstance.h"
#include "mtestdialogscript.h"
#include "mtestfolder.h"
#include "mtestlogwatch.h"
#include "mtestmainwindow.h"
#include "mtestpng.h"
#include "mtestprogram.h"
#include "mtestwindowrun.h"
#include "mtransform.h"
#include "mundostack.h"
#include "mwidget.h"

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QMessageBox>
#include <QProcess>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <memory>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

// Files later starts of the real program hand to the running window, which
// refuses most of them in a box the painter answers with Return; and a flood
// of connections to the running window's socket before a start hands its
// file. The window must live through all of it, open the file it can and
// save.
namespace {
const int kBound = 180000;

// The message boxes shown, the one that takes input last.
QList<QMessageBox *> shownBoxes()
{
    QList<QMessageBox *> shown;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *box = qobject_cast<QMessageBox *>(widget); box && box->isVisible())
            shown << box;
    }
    if (auto *modal = qobject_cast<QMessageBox *>(QApplication::activeModalWidget()); modal && shown.removeOne(modal))
        shown << modal;
    return shown;
}

// A stroke across the middle of the view.
bool stroke(MWidget *view)
{
    const QSizeF size = view->size();
    auto at = [view, size](double x, double y) {
        return view->transform()->mapFromView(QPointF(size.width() * x, size.height() * y));
    };
    return MTestMainWindow::zoomSettled(view) && MTestMainWindow::drag(view, at(0.3, 0.4), at(0.7, 0.6), 20);
}

// Whether the document saved at the path holds these pixels: it is opened
// in the window.
bool savedAs(MMainWindow *window, const QString &path, const QImage &pixels)
{
    MCanvas *canvas = window->view()->canvas();
    return window->loadFile(path, false) && QTest::qWaitFor([canvas]() { return !canvas->storage()->isLoading(); }, kBound)
           && canvas->renderer()->flattenedImage(QStringLiteral("basic")) == pixels;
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
            for (int i = 0; i < count; ++i) {
                const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
                if (fd < 0)
                    break;
                ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &wait, sizeof(wait));
                if (::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof(address)) == 0)
                    ++made;
                else
                    ::close(fd);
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
} // namespace

class TestHandedOverFiles : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(QFile::exists(MTestProgram::executable())); }

    // Starts hand over an image whose header claims a million pixels a side,
    // a named pipe, a damaged document and a valid one: every box is answered
    // with Return once the start that caused it has ended, its connection
    // gone. Handed one at a time, each answer comes before the next start;
    // handed in a row, each file is tried as it comes, its refusal over the
    // one before, and the newest box is answered first. With a stroke not
    // saved, the first question saves it (its default), unless the files came
    // in a row, when it asks about the newest alone.
    void refusalsAnsweredWithReturn_data()
    {
        QTest::addColumn<bool>("painted");
        QTest::addColumn<bool>("inARow");
        QTest::addColumn<QStringList>("answered"); // %1 the folder
        const QStringList refusals{"Cannot open file %1huge.png.", "Cannot open file %1pipe.kxd.",
                                   "Cannot open file %1damaged.kxd."};
        QTest::newRow("new document, one at a time") << false << false << refusals;
        QTest::newRow("new document, in a row") << false << true
                                                << QStringList{refusals.at(2), refusals.at(1), refusals.at(0)};
        QTest::newRow("unsaved stroke, one at a time") << true << false << QStringList{"Open %1huge.png"} + refusals;
        QTest::newRow("unsaved stroke, in a row") << true << true << QStringList{"Open %1valid.kxd"};
    }

    void refusalsAnsweredWithReturn()
    {
        QFETCH(bool, painted);
        QFETCH(bool, inARow);
        QFETCH(QStringList, answered);
        MTestFolder folder;
        const QString huge = folder.writeFile(QStringLiteral("huge.png"), MTestPng::claiming(1000000, 1000000));
        const QString pipe = folder.filePath(QStringLiteral("pipe.kxd"));
        QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
        const QString damaged = folder.filePath(QStringLiteral("damaged.kxd"));
        QVERIFY(QFile::copy(QStringLiteral(KALMI_TEST_DATA_DIR "/fuzz/document/refused-layer-count-50000000.kxd"), damaged));
        const QString valid = folder.filePath(QStringLiteral("valid.kxd"));
        QVERIFY(QFile::copy(QStringLiteral(KALMI_TEST_DATA_DIR "/fuzz/document/seed-layers.kxd"), valid));
        const QStringList files{huge, pipe, damaged, valid};
        const QString own = folder.filePath(QStringLiteral("own.kxd"));

        QStringList seen;
        std::vector<std::unique_ptr<QProcess>> starts;
        bool painting = true, opened = false, alive = false, saved = true;
        runMainWindowOnce([&](MMainWindow *window) {
            MCanvas *canvas = window->view()->canvas();
            QImage strokePixels;
            if (painted) {
                // Named, so that its save needs no file dialog, then changed.
                painting = canvas->saveToFile(own) && stroke(window->view()) && canvas->isModified();
                strokePixels = canvas->renderer()->flattenedImage(QStringLiteral("basic"));
            }
            // A painter at the window: answers a box with Return once the start
            // is over, and hands the next file.
            auto ended = [&starts]() {
                return std::all_of(starts.begin(), starts.end(), [](const std::unique_ptr<QProcess> &start) {
                    return start->state() == QProcess::NotRunning;
                });
            };
            QTimer painter;
            painter.setInterval(50);
            connect(&painter, &QTimer::timeout, [&]() {
                if (!ended())
                    return;
                const QList<QMessageBox *> boxes = shownBoxes();
                if (starts.size() < size_t(files.size()) && (inARow || boxes.isEmpty())) {
                    starts.push_back(std::make_unique<QProcess>());
                    starts.back()->start(MTestProgram::executable(), {files.at(int(starts.size()) - 1)});
                    starts.back()->waitForStarted(30000);
                    return;
                }
                if (boxes.isEmpty())
                    return;
                seen << boxes.last()->text();
                QTest::keyClick(boxes.last(), Qt::Key_Return);
            });
            painter.start();
            opened = QTest::qWaitFor([&]() {
                return starts.size() == size_t(files.size()) && ended() && shownBoxes().isEmpty()
                       && canvas->fileName() == valid && !canvas->storage()->isLoading();
            }, kBound);
            painter.stop();
            alive = window->isVisible();
            if (painted)
                saved = savedAs(window, own, strokePixels);
            canvas->undoStack()->setClean();
        });
        QVERIFY(painting);
        for (const auto &start : starts) {
            QCOMPARE(start->exitStatus(), QProcess::NormalExit);
            QCOMPARE(start->exitCode(), 0);
        }
        for (QString &text : answered)
            text = text.arg(folder.path());
        QCOMPARE(seen, answered);
        QVERIFY(opened);
        QVERIFY(alive);
        QVERIFY(saved);
    }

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
            (void)QTest::qWaitFor([&]() { return (made = flood.made()) >= 0; }, kBound);
            MTestProgram start({valid});
            started = start.endsWith(0, kBound) ? 1 : 0;
            opened = QTest::qWaitFor([&]() { return canvas->fileName() == valid && !canvas->storage()->isLoading(); }, kBound);
            if (opened && stroke(window->view())) {
                const QImage pixels = canvas->renderer()->flattenedImage(QStringLiteral("basic"));
                saved = window->save() == QMessageBox::Ok && savedAs(window, valid, pixels);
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

    // Another copy holds the lock but never answers: the start does not drop
    // its file without a word, it tells the painter and the log.
    void startNobodyAnswersSaysSo()
    {
        MTestFolder folder;
        const QString picture = folder.filePath(QStringLiteral("picture.png"));
        QVERIFY(QImage(12, 8, QImage::Format_ARGB32).save(picture));
        MFileLock held(MSingleInstance::lockPath(QStringLiteral("com.vantorel.kalmidraw")));
        QVERIFY(held.tryLock());
        MTestDialogScript script;
        script.answer(QMessageBox::Ok);
        int runs = 0;
        const int result = runApplication({picture}, [](int, MMainWindow *window) { window->close(); }, &runs);
        QCOMPARE(result, 1);
        QCOMPARE(runs, 0);
        QCOMPARE(script.requests().size(), 1);
        QCOMPARE(script.requests().first().icon, QMessageBox::Warning);
        QCOMPARE(script.requests().first().text,
                 QStringLiteral("KalmiDraw is already running but does not answer: %1 was not opened.").arg(picture));
        QCOMPARE(MTestLogWatch::fileMessages().filter(QStringLiteral("did not answer")).filter(picture).size(), 1);
    }
};

QTEST_APPLESS_MAIN(TestHandedOverFiles)
#include "tst_handedoverfiles.moc"
