// Real input sent while the program is busy and runs behind it: a release,
// the next press and a key come in the order the painter gave them, and each
// gesture ends whole, in its own tool and as its own step, before the next
// one begins. The machine is loaded with busy loops while the input is sent,
// from a thread of its own, as the program reads it.

#include "mcanvas.h"
#include "mmainwindow.h"
#include "mselection.h"
#include "msettings.h"
#include "mtestglcontext.h"
#include "mtestmainwindow.h"
#include "mtestpaintingwindow.h"
#include "mtestscreenshot.h"
#include "mtestxinput.h"
#include "mtool.h"
#include "mtools.h"
#include "mtransform.h"
#include "mundostack.h"
#include "mwidget.h"

#include <QProcess>
#include <QTest>
#include <QThread>

#include <X11/keysym.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace {
constexpr int W = 600;
constexpr int H = 320;
const QColor ink(200, 30, 40);
// Each row: a stroke from x0 to x1, and (for pairs) a second one from x2 to
// x3, the gap between them never painted.
constexpr double x0 = -250, x1 = -130, x2 = -70, x3 = 50;
constexpr double firstRow = -140, rowStep = 14;

bool inked(const QColor &c)
{
    return c.alpha() > 0 && c.red() > 120;
}

// Three busy loops a core, each ended by its own timeout, so that none
// outlives the test even when it dies.
class BusyMachine
{
public:
    explicit BusyMachine(int seconds)
    {
        const int count = 3 * QThread::idealThreadCount();
        for (int i = 0; i < count; ++i) {
            auto *loop = new QProcess();
            loop->start(QStringLiteral("timeout"),
                        {QString::number(seconds), QStringLiteral("sh"), QStringLiteral("-c"),
                         QStringLiteral("while :; do :; done")});
            m_loops.emplace_back(loop);
        }
    }
    // Asked to end, the timeout ends its loop too; killed, it would leave the
    // loop running.
    ~BusyMachine()
    {
        for (auto &loop : m_loops) {
            loop->terminate();
            loop->waitForFinished(2000);
        }
    }

private:
    std::vector<std::unique_ptr<QProcess>> m_loops;
};
} // namespace

class TestInputOrderEndToEnd : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<MTestPaintingWindow> m_painting;

    MMainWindow *window() const { return m_painting->window(); }
    MWidget *view() const { return m_painting->view(); }
    MCanvas *canvas() const { return m_painting->canvas(); }
    MUndoStack *history() const { return canvas()->undoStack(); }

    QPoint onScreen(const QPointF &doc) const
    {
        return view()->mapToGlobal(view()->transform()->map(doc).toPoint());
    }

    // Sends the input on a thread of its own while this one goes on reading
    // it, then waits until the program has caught up.
    void sendWhileRunning(const std::function<void(MTestXInput &)> &send, int steps)
    {
        std::atomic<bool> sent{false};
        std::thread sender([&] {
            MTestXInput input;
            send(input);
            input.sync();
            sent = true;
        });
        QTest::qWaitFor([&] { return sent.load(); }, 60000);
        sender.join();
        QTest::qWaitFor([&] { return !canvas()->strokeInProgress() && history()->count() >= steps; }, 10000);
        QTest::qWait(300);
    }

    // A stroke along a row as real input: press, moves, release, nothing
    // waited between them.
    void stroke(MTestXInput &input, double y, double from, double to)
    {
        input.moveTo(onScreen(QPointF(from, y)));
        input.button(1, true);
        for (int i = 1; i <= 3; ++i)
            input.moveTo(onScreen(QPointF(from + (to - from) * i / 3.0, y)));
        input.button(1, false);
    }

    static double rowY(int row) { return firstRow + row * rowStep; }

    // Whether the layer is inked at a document point.
    bool inkedAt(const QImage &layer, const QPointF &doc) const
    {
        const QPoint p = (doc - canvas()->paper()->paintedRect().topLeft()).toPoint();
        return layer.rect().contains(p) && inked(layer.pixelColor(p));
    }

    // The painted pixels of the row between two document x's.
    int inkedBetween(const QImage &layer, int row, double from, double to) const
    {
        int count = 0;
        for (double x = from; x <= to; x += 1.0)
            count += inkedAt(layer, QPointF(x, rowY(row))) ? 1 : 0;
        return count;
    }

public:
    static void initMain() { MTestGLContext::prepareSharedContexts(); }

private slots:
    void init()
    {
        MTestXInput input;
        if (!input.usable())
            QSKIP("No XTest extension on this display.");
        if (m_painting && window() && window()->isVisible()) {
            canvas()->undoStack()->setClean();
            QVERIFY(MTestMainWindow::newDocument(window(), QSize(W, H)));
        } else {
            m_painting.reset(new MTestPaintingWindow());
            QVERIFY(m_painting->prepare(QSize(W, H)));
            // Forty steps are kept.
            MSettings::instance()->set_undoLimit(64);
            QVERIFY(m_painting->show(QSize(1100, 700)));
        }
        m_painting->paintWith(3.0, 1.0, ink);
        QVERIFY(MTestMainWindow::focusView(view()));
        // The pointer starts away from the page.
        input.moveTo(onScreen(QPointF(0, H)));
        input.sync();
        QTest::qWait(100);
    }

    void cleanup()
    {
        if (QTest::currentTestFailed())
            m_painting.reset();
    }

    void cleanupTestCase() { m_painting.reset(); }

    // Twenty pairs of strokes, the second pressed at once after the first's
    // release: forty strokes, forty steps, no gap painted.
    void pairsSentWithNoPause()
    {
        const int rows = 20;
        BusyMachine busy(120);
        sendWhileRunning(
            [&](MTestXInput &input) {
                for (int row = 0; row < rows; ++row) {
                    stroke(input, rowY(row), x0, x1);
                    stroke(input, rowY(row), x2, x3);
                    input.sync();
                    std::this_thread::sleep_for(std::chrono::milliseconds(150));
                }
            },
            2 * rows);
        const QImage layer = MTestMainWindow::layerPixels(canvas(), 0);
        MTestScreenshot::keep(window()->grab(), QStringLiteral("pairs.png"));
        QStringList joined, lost;
        for (int row = 0; row < rows; ++row) {
            if (inkedBetween(layer, row, x1 + 12, x2 - 12) > 0)
                joined << QString::number(row);
            if (inkedBetween(layer, row, x0 + 5, x1 - 5) == 0 || inkedBetween(layer, row, x2 + 5, x3 - 5) == 0)
                lost << QString::number(row);
        }
        QVERIFY2(joined.isEmpty(), qPrintable(QStringLiteral("joined rows: ") + joined.join(QLatin1Char(' '))));
        QVERIFY2(lost.isEmpty(), qPrintable(QStringLiteral("rows missing a stroke: ") + lost.join(QLatin1Char(' '))));
        QCOMPARE(history()->count(), 2 * rows);
        for (int i = 0; i < history()->count(); ++i)
            QVERIFY2(history()->text(i).startsWith(QLatin1String("Brush stroke")), qPrintable(history()->text(i)));
    }

    // Ten strokes, each followed at once by S, the brush taken again with B
    // before the next: every stroke kept, one step each.
    void strokeThenToolKey()
    {
        const int rows = 10;
        BusyMachine busy(120);
        sendWhileRunning(
            [&](MTestXInput &input) {
                for (int row = 0; row < rows; ++row) {
                    input.chord({XK_b});
                    input.sync();
                    std::this_thread::sleep_for(std::chrono::milliseconds(150));
                    stroke(input, rowY(row), x0, x3);
                    input.chord({XK_s});
                    input.sync();
                    std::this_thread::sleep_for(std::chrono::milliseconds(150));
                }
            },
            rows);
        const QImage layer = MTestMainWindow::layerPixels(canvas(), 0);
        MTestScreenshot::keep(window()->grab(), QStringLiteral("stroke then S.png"));
        QStringList lost;
        for (int row = 0; row < rows; ++row) {
            if (inkedBetween(layer, row, x0 + 5, x3 - 5) < int(x3 - x0) - 20)
                lost << QString::number(row);
        }
        QVERIFY2(lost.isEmpty(), qPrintable(QStringLiteral("rows not stroked whole: ") + lost.join(QLatin1Char(' '))));
        QCOMPARE(window()->tools()->currentToolId(), int(MTool::SelectionTool));
        QCOMPARE(history()->count(), rows);
        for (int i = 0; i < history()->count(); ++i)
            QVERIFY2(history()->text(i).startsWith(QLatin1String("Brush stroke")), qPrintable(history()->text(i)));
    }

    // Delete while a rectangle selection is dragged: the drag ends where the
    // pointer was, and Delete erases what it selected, not the whole layer.
    void deleteDuringASelectionDrag()
    {
        const double y = rowY(2);
        QVERIFY(MTestMainWindow::drag(view(), QPointF(x0, y), QPointF(x3, y)));
        QVERIFY(MTestMainWindow::chooseTool(window(), "actionSelectionTool", MTool::SelectionTool));
        QVERIFY(MTestMainWindow::focusView(view()));
        const QPointF from(x0 - 20, y - 20), middle(x1, y + 20), to(x3 + 20, y + 40);
        BusyMachine busy(60);
        sendWhileRunning(
            [&](MTestXInput &input) {
                input.moveTo(onScreen(from));
                input.button(1, true);
                for (int i = 1; i <= 4; ++i)
                    input.moveTo(onScreen(from + (middle - from) * i / 4.0));
                input.sync();
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
                input.chord({XK_Delete});
                for (int i = 1; i <= 4; ++i)
                    input.moveTo(onScreen(middle + (to - middle) * i / 4.0));
                input.button(1, false);
            },
            2);
        const QImage layer = MTestMainWindow::layerPixels(canvas(), 0);
        MTestScreenshot::keep(window()->grab(), QStringLiteral("delete during a selection drag.png"));
        QVERIFY(canvas()->selection()->hasSelection());
        QCOMPARE(inkedBetween(layer, 2, x0 + 5, x1 - 5), 0);
        QVERIFY(inkedBetween(layer, 2, x2 + 5, x3 - 5) > int(x3 - x2) - 20);
        QCOMPARE(history()->count(), 2);
    }
};

QTEST_MAIN(TestInputOrderEndToEnd)
#include "tst_inputorderendtoend.moc"
