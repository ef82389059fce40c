// Paste of what another program offers on the clipboard, when that program
// does not answer: stopped, or killed while it is asked. The window answers
// meanwhile, and within five seconds a box says what happened, in words
// that name the program's part; the document is as it was.

#include "mcanvas.h"
#include "mdocumentparts.h"
#include "mimagetool.h"
#include "mlayerstack.h"
#include "mmainwindow.h"
#include "mtestdialogscript.h"
#include "mtestmainwindow.h"
#include "mtestprogress.h"
#include "mtestrunningwindow.h"
#include "mtestxinput.h"
#include "mtestotherprogram.h"
#include "mtestpaintingrig.h"
#include "mtestscreenshot.h"
#include "mtools.h"
#include "mundostack.h"
#include "mworkprogress.h"
#include "mwidget.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMessageBox>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <atomic>
#include <functional>
#include <csignal>
#include <thread>

#include <sys/types.h>

namespace {
// What a painter is told at the latest, and the longest the window may go
// without its events meanwhile: a wait on the program holds it five seconds
// a request, a loaded machine's stall of the process up to a second.
constexpr qint64 kToldWithinMsecs = 5000;
constexpr qint64 kLongestGapMsecs = 2000;
// When the other program stops answering.
enum Stop { BeforeTheWindowLooked, BeforeThePaste, KilledInThePaste };

// Acts on the other program from a thread of its own, whatever the window
// does meanwhile: a signal after a delay. Resumes the program when it goes,
// so that a stopped one can be ended.
class SignalLater
{
public:
    SignalLater(qint64 pid, int signal, int afterMsecs)
        : m_pid(pid)
        , m_thread([this, signal, afterMsecs]() {
            QElapsedTimer clock;
            clock.start();
            while (!m_done && clock.elapsed() < afterMsecs)
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            if (!m_done)
                ::kill(pid_t(m_pid), signal);
        })
    {
    }
    ~SignalLater()
    {
        m_done = true;
        m_thread.join();
        ::kill(pid_t(m_pid), SIGCONT);
    }

private:
    qint64 m_pid;
    std::atomic<bool> m_done{false};
    std::thread m_thread;
};

// The picture the other program offers: large enough that its bytes come
// in parts, and alike nowhere, so that any part lost or misplaced shows.
QImage offeredPicture()
{
    QImage picture(1200, 900, QImage::Format_RGB32);
    quint32 value = 12345;
    for (int y = 0; y < picture.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(picture.scanLine(y));
        for (int x = 0; x < picture.width(); ++x) {
            value = value * 1664525u + 1013904223u;
            line[x] = 0xff000000u | (value >> 8);
        }
    }
    return picture;
}
} // namespace

class TestPasteFromOtherProgramEndToEnd : public MTestPaintingRig
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        if (!MTestOtherProgram::isOther())
            QVERIFY(m_painting.open(QSize(300, 200)));
    }

    void cleanupTestCase()
    {
        if (!MTestOtherProgram::isOther())
            m_painting.close();
    }

    void pasteFromAProgramThatDoesNotAnswer_data()
    {
        QTest::addColumn<int>("stop");
        QTest::addColumn<QString>("reason");
        const QString silent = QStringLiteral("The program offering the image on the clipboard does not answer.");
        QTest::newRow("stopped before the window looked") << int(BeforeTheWindowLooked) << silent;
        QTest::newRow("stopped") << int(BeforeThePaste) << silent;
        QTest::newRow("killed while asked")
            << int(KilledInThePaste)
            << "The program offering the image on the clipboard left it before handing the image over.";
    }

    void pasteFromAProgramThatDoesNotAnswer()
    {
        QFETCH(int, stop);
        QFETCH(QString, reason);
        if (MTestOtherProgram::isOther()) {
            offerAndServe(stop == BeforeTheWindowLooked);
            return;
        }
        const int undoSteps = canvas()->undoStack()->count();
        const int layers = canvas()->layers()->count();
        const QImage pixels = MTestMainWindow::layerPixels(canvas());
        // The window's events, timed as they come from the offer to the
        // paste's end.
        QElapsedTimer clock;
        qint64 lastTick = -1, longestGap = 0;
        QTimer ticks;
        ticks.setInterval(10);
        connect(&ticks, &QTimer::timeout, [&]() {
            if (lastTick >= 0)
                longestGap = qMax(longestGap, clock.elapsed() - lastTick);
            lastTick = clock.elapsed();
        });
        MTestOtherProgram other;
        const qint64 pid = startOffering(other, QStringLiteral("pasteFromAProgramThatDoesNotAnswer"), [&]() {
            clock.start();
            ticks.start();
        });
        QVERIFY(pid > 0);
        QAction *paste = action("actionPaste");

        const bool pasteOffered = paste->isEnabled();
        QVERIFY(::kill(pid_t(pid), SIGSTOP) == 0);
        // Killed a second into the read; stopped, it is resumed at the latest
        // after a while, so that a window waiting on it ends too.
        const bool killed = stop == KilledInThePaste;
        SignalLater later(pid, killed ? SIGKILL : SIGCONT, killed ? 1000 : 15000);

        MTestDialogScript script;
        QElapsedTimer pasting;
        qint64 toldAfter = -1;
        script.observe([&](const MWidgetUtility::DialogRequest &) { toldAfter = pasting.elapsed(); });
        const QString shot = QStringLiteral("paste-waiting-%1.png").arg(killed ? "killed" : "stopped");
        QTimer::singleShot(killed ? 500 : 1500, [this, shot]() {
            MTestScreenshot::keep(m_painting.window()->screen()->grabWindow(0), shot);
        });
        pasting.start();
        paste->trigger();
        ticks.stop();
        const qint64 took = pasting.elapsed();
        longestGap = qMax(longestGap, clock.elapsed() - lastTick);
        qInfo("told after %lld ms, the window's longest wait for its events %lld ms", toldAfter, longestGap);

        QVERIFY2(longestGap <= kLongestGapMsecs,
                 qPrintable(QStringLiteral("the window went %1 ms without its events (the paste took %2 ms)")
                                .arg(longestGap)
                                .arg(took)));
        QVERIFY2(pasteOffered, "Paste was not offered for the other program's picture");
        QCOMPARE(script.requests().size(), 1);
        const MWidgetUtility::DialogRequest &told = script.requests().first();
        QCOMPARE(told.icon, QMessageBox::Critical);
        QCOMPARE(told.text, QStringLiteral("The image on the clipboard cannot be pasted."));
        QCOMPARE(told.informativeText, reason);
        QVERIFY2(toldAfter <= kToldWithinMsecs, qPrintable(QStringLiteral("told after %1 ms").arg(toldAfter)));
        QCOMPARE(canvas()->undoStack()->count(), undoSteps);
        QCOMPARE(canvas()->layers()->count(), layers);
        QVERIFY(MTestMainWindow::layerPixels(canvas()) == pixels);
    }

    // Its answer read in parts while the window answers: the picture pasted
    // pixel for pixel.
    void pasteFromAProgramThatAnswers()
    {
        if (MTestOtherProgram::isOther()) {
            offerAndServe(false);
            return;
        }
        MTestOtherProgram other;
        QVERIFY(startOffering(other, QStringLiteral("pasteFromAProgramThatAnswers")) > 0);
        QVERIFY(action("actionPaste")->isEnabled());
        MTestDialogScript script;
        action("actionPaste")->trigger();
        QCOMPARE(script.requests().size(), 0);
        auto *tool = m_painting.window()->tools()->tool<MImageTool>(MTool::ImageTool);
        QVERIFY(tool);
        const QImage pasted = tool->sourceImage().convertToFormat(QImage::Format_RGB32);
        QCOMPARE(pasted.size(), offeredPicture().size());
        QVERIFY(pasted == offeredPicture());
    }

    // The window manager's close while the paste waits on a program that
    // does not answer: the paste's box tells its end alone, and the close
    // asks about the unsaved changes only once that box is answered, so
    // that the Return meant for the paste's box answers it.
    void closeDuringThePasteComesAfterItsBox()
    {
        if (MTestOtherProgram::isOther()) {
            offerAndServe(false);
            return;
        }
        MTestXInput x;
        if (!x.usable())
            QSKIP("no X server to send the window manager's close through");
        MMainWindow *window = m_painting.window();
        QVERIFY(MTestMainWindow::trigger(window, "actionNewLayer"));
        QVERIFY(canvas()->isModified());
        const int layers = canvas()->layers()->count();
        MTestOtherProgram other;
        const qint64 pid = startOffering(other, QStringLiteral("closeDuringThePasteComesAfterItsBox"));
        QVERIFY(pid > 0);
        QVERIFY(::kill(pid_t(pid), SIGSTOP) == 0);
        SignalLater later(pid, SIGCONT, 15000);

        // The close once the paste waits on the program.
        bool sent = false;
        auto *shown = new MWorkProgress(window);
        const MTestProgress closing(canvas()->parts().events, [&](const QString &step, qint64 done, qint64 total) {
            if (!sent && done < total) {
                sent = true;
                x.closeWindow(window->winId());
                x.sync();
            }
            return shown->step(step, done, total);
        });
        // The painter answers the box on top when it is alone: Return on
        // the paste's, Cancel on the close's question. Boxes shown together
        // are each turned down, and noted.
        QStringList asked;
        int most = 0;
        QTimer painter;
        painter.setInterval(20);
        connect(&painter, &QTimer::timeout, [&]() {
            const QList<QMessageBox *> boxes = MTestRunningWindow::shownBoxes();
            most = qMax(most, boxes.size());
            if (boxes.size() > 1) {
                asked << QStringLiteral("%1 boxes at once").arg(boxes.size());
                for (QMessageBox *box : boxes)
                    box->reject();
                return;
            }
            if (boxes.isEmpty())
                return;
            QMessageBox *top = boxes.first();
            asked << top->informativeText();
            if (asked.size() == 1) {
                MTestScreenshot::keepSettled([window] { return window->screen()->grabWindow(0); },
                                             QStringLiteral("paste-box-before-close.png"));
                QTest::keyClick(top, Qt::Key_Return);
                return;
            }
            for (QAbstractButton *button : top->buttons()) {
                if (button->text() == QLatin1String("Cancel"))
                    button->click();
            }
        });
        painter.start();
        action("actionPaste")->trigger();
        QTRY_COMPARE_WITH_TIMEOUT(asked.size(), 2, 30000);
        painter.stop();
        QVERIFY(sent);
        QCOMPARE(most, 1);
        QCOMPARE(asked, (QStringList{QStringLiteral("The program offering the image on the clipboard does not answer."),
                                     QStringLiteral("Do you want to save modifications?")}));
        // Cancelled: the window stays with its changes.
        QVERIFY(window->isVisible());
        QVERIFY(canvas()->isModified());
        QCOMPARE(canvas()->layers()->count(), layers);
        action("actionUndo")->trigger();
    }

private:
    // The other program's part: the picture offered, then served until the
    // program is stopped or killed, or not served at all when it stops itself.
    static void offerAndServe(bool stopAtOnce)
    {
        QGuiApplication::clipboard()->setImage(offeredPicture());
        QFile pid(QDir(MTestOtherProgram::sharedFolder()).filePath(QStringLiteral("ready")));
        QVERIFY(pid.open(QIODevice::WriteOnly) && pid.write(QByteArray::number(QApplication::applicationPid())) > 0);
        pid.close();
        if (stopAtOnce)
            ::raise(SIGSTOP);
        QTest::qWait(120000);
    }

    // Starts the other program's part of the test function and waits until
    // the window has seen its offer, for a while at most; its process id, 0
    // when it never offered.
    // started is called once the program runs.
    qint64 startOffering(MTestOtherProgram &other, const QString &function,
                         const std::function<void()> &started = std::function<void()>())
    {
        const QString ready = m_folder.filePath(QStringLiteral("ready"));
        QFile::remove(ready);
        if (!other.start(function, QTest::currentDataTag(), m_folder.path()))
            return 0;
        if (started)
            started();
        if (!QTest::qWaitFor([&]() { return QFile(ready).size() > 0; }, 60000))
            return 0;
        QFile readyFile(ready);
        if (!readyFile.open(QIODevice::ReadOnly))
            return 0;
        const qint64 pid = readyFile.readAll().toLongLong();
        // The window saw the offer; the caller checks that it did.
        QAction *paste = action("actionPaste");
        QTest::qWaitFor([&]() { return !QGuiApplication::clipboard()->ownsClipboard() && paste->isEnabled(); }, 30000);
        return pid;
    }
};

QTEST_MAIN(TestPasteFromOtherProgramEndToEnd)
#include "tst_pastefromotherprogramendtoend.moc"
