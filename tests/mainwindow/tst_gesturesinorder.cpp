// The view takes the painter's input in the order it came: a release ends its
// gesture, in its own tool, before the key after it acts, and the key before
// the press after it; a key that comes during a drag acts once the drag has
// ended, on what the drag made. The input is fed to the view in one pass of
// events, and in passes of their own with the window busy between them.

#include "mcanvas.h"
#include "mmainwindow.h"
#include "mselection.h"
#include "mtestglcontext.h"
#include "mtestmainwindow.h"
#include "mtestpaintingwindow.h"
#include "mtestscreenshot.h"
#include "mtool.h"
#include "mtools.h"
#include "mtransform.h"
#include "mundostack.h"
#include "mwidget.h"

#include <QElapsedTimer>
#include <QMetaEnum>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

namespace {
constexpr int W = 400;
constexpr int H = 300;
const QColor ink(200, 30, 40);
// The two gestures cross in the middle of the page.
const QPointF aFrom(-150, -100), aTo(150, 100);
const QPointF bFrom(-120, -20), bTo(120, 20);
// A point of each gesture's path that the other never reaches.
const QPointF aOnly(-120, -80), bOnly(60, 10);
// The stroke painted before the cases that act on what is there.
const QPointF cFrom(-180, -120), cTo(180, -120);

bool inked(const QColor &c)
{
    return c.alpha() > 0 && c.red() > 120;
}
} // namespace

class TestGesturesInOrder : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<MTestPaintingWindow> m_painting;
    QList<std::function<void()>> m_steps;

    MMainWindow *window() const { return m_painting->window(); }
    MWidget *view() const { return m_painting->view(); }
    MCanvas *canvas() const { return m_painting->canvas(); }
    MUndoStack *history() const { return canvas()->undoStack(); }

    bool inkedAt(const QPointF &doc) const
    {
        const QImage layer = MTestMainWindow::layerPixels(canvas(), 0);
        const QPoint p = (doc - canvas()->paper()->paintedRect().topLeft()).toPoint();
        return layer.rect().contains(p) && inked(layer.pixelColor(p));
    }

    static int toolId(const QString &tool)
    {
        return QMetaEnum::fromType<MTool::ToolId>().keyToValue((tool + QStringLiteral("Tool")).toLatin1().constData());
    }

    // A drag as steps of input: the press, eight moves, the release, and the
    // key (when given) after the fourth move.
    void gesture(const QPointF &from, const QPointF &to, Qt::Key keyDuring = Qt::Key_unknown)
    {
        m_steps << [=] { m_painting->mouse(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton); };
        for (int i = 1; i <= 8; ++i) {
            m_steps << [=] {
                m_painting->mouse(QEvent::MouseMove, from + (to - from) * (i / 8.0), Qt::NoButton, Qt::LeftButton);
            };
            if (i == 4 && keyDuring != Qt::Key_unknown)
                key(keyDuring);
        }
        m_steps << [=] { m_painting->mouse(QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton); };
    }

    void key(Qt::Key k)
    {
        m_steps << [=] { QTest::keyClick(view(), k); };
    }

    // Feeds the steps in one pass of the event loop, or each in a pass of its
    // own after the window was kept busy for longer than a frame, so that
    // the frames, the pacer and the resting pointer come due between them.
    void feed(bool onePass)
    {
        const QList<std::function<void()>> steps = m_steps;
        m_steps.clear();
        int next = 0;
        bool done = false;
        std::function<void()> pass;
        pass = [&] {
            if (onePass) {
                for (const auto &step : steps)
                    step();
                done = true;
                return;
            }
            QElapsedTimer busy;
            busy.start();
            while (busy.elapsed() < 30) {
            }
            steps.at(next++)();
            if (next == steps.size())
                done = true;
            else
                QTimer::singleShot(0, view(), pass);
        };
        QTimer::singleShot(0, view(), pass);
        QVERIFY(QTest::qWaitFor([&] { return done; }, 30000));
        QTest::qWait(50);
    }

public:
    static void initMain() { MTestGLContext::prepareSharedContexts(); }

private slots:
    void init()
    {
        QVERIFY(MTestPaintingWindow::renew(m_painting, QSize(W, H), QSize(1000, 700)));
        m_painting->paintWith(6.0, 1.0, ink);
        QVERIFY(MTestMainWindow::focusView(view()));
    }

    void cleanup()
    {
        if (QTest::currentTestFailed())
            m_painting.reset();
    }

    void cleanupTestCase() { m_painting.reset(); }

    // A gesture, the key of another tool at once after its release, and a
    // gesture of that tool at once after the key: each whole in its own tool.
    void toolKeyBetweenTwoGestures_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<Qt::Key>("key");
        QTest::addColumn<QString>("second");
        QTest::addColumn<bool>("onePass");
        // The brush strokes (steps) and whether the first gesture's own path is painted.
        QTest::addColumn<int>("strokes");
        QTest::addColumn<bool>("firstPainted");
        for (bool onePass : {true, false}) {
            const char *pass = onePass ? "one pass" : "busy passes";
            QTest::addRow("brush, S, selection drag, %s", pass)
                << "Brush" << Qt::Key_S << "Selection" << onePass << 1 << true;
            QTest::addRow("selection drag, B, brush, %s", pass)
                << "Selection" << Qt::Key_B << "Brush" << onePass << 1 << false;
            QTest::addRow("wand drag, B, brush, %s", pass)
                << "FillSelection" << Qt::Key_B << "Brush" << onePass << 1 << false;
            QTest::addRow("brush, B, brush, %s", pass) << "Brush" << Qt::Key_B << "Brush" << onePass << 2 << true;
        }
    }

    void toolKeyBetweenTwoGestures()
    {
        QFETCH(QString, first);
        QFETCH(Qt::Key, key);
        QFETCH(QString, second);
        QFETCH(bool, onePass);
        QFETCH(int, strokes);
        QFETCH(bool, firstPainted);
        QVERIFY(MTestMainWindow::chooseTool(window(), qPrintable(QStringLiteral("action%1Tool").arg(first)),
                                            toolId(first)));
        QVERIFY(MTestMainWindow::focusView(view()));
        gesture(aFrom, aTo);
        this->key(key);
        gesture(bFrom, bTo);
        feed(onePass);
        MTestScreenshot::keep(window()->grab(), QStringLiteral("%1.png").arg(QString::fromLatin1(QTest::currentDataTag())));

        QVERIFY(!canvas()->strokeInProgress());
        QCOMPARE(window()->tools()->currentToolId(), toolId(second));
        QCOMPARE(history()->count(), strokes);
        for (int i = 0; i < history()->count(); ++i)
            QVERIFY2(history()->text(i).startsWith(QLatin1String("Brush stroke")), qPrintable(history()->text(i)));
        QCOMPARE(inkedAt(aOnly), firstPainted);
        // A brush gesture paints its own path; a selection's is the selection.
        QCOMPARE(inkedAt(bOnly), second == QLatin1String("Brush"));
        QCOMPARE(canvas()->selection()->hasSelection(), first != QLatin1String("Brush") || second != QLatin1String("Brush"));
        if (second == QLatin1String("Selection")) {
            QVERIFY(canvas()->selection()->path().contains(bOnly));
            QVERIFY(!canvas()->selection()->path().contains(aOnly));
        }
    }

    // A key during a selection's drag acts on the selection the drag made,
    // once the drag has ended where the pointer was: Delete erases the
    // rectangle dragged so far, Return of the wand fills the empty page the
    // wand picked; the strokes outside the selection stay as they were.
    void keyDuringASelectionDrag_data()
    {
        QTest::addColumn<QString>("tool");
        QTest::addColumn<Qt::Key>("key");
        QTest::addColumn<bool>("onePass");
        QTest::addColumn<bool>("middleInked");
        for (bool onePass : {true, false}) {
            const char *pass = onePass ? "one pass" : "busy passes";
            QTest::addRow("rectangle drag, Delete, %s", pass) << "Selection" << Qt::Key_Delete << onePass << false;
            QTest::addRow("wand drag, Return, %s", pass) << "FillSelection" << Qt::Key_Return << onePass << true;
        }
    }

    void keyDuringASelectionDrag()
    {
        QFETCH(QString, tool);
        QFETCH(Qt::Key, key);
        QFETCH(bool, onePass);
        QFETCH(bool, middleInked);
        // A stroke along the top, and one through the middle that the
        // rectangle holds and the wand, pressed beside it, leaves out.
        QVERIFY(MTestMainWindow::drag(view(), cFrom, cTo));
        QVERIFY(MTestMainWindow::drag(view(), bFrom, bTo));
        QCOMPARE(history()->count(), 2);
        QVERIFY(inkedAt(QPointF(0, cFrom.y())));
        QVERIFY(inkedAt(QPointF(-60, -10)));
        QVERIFY(MTestMainWindow::chooseTool(window(), qPrintable(QStringLiteral("action%1Tool").arg(tool)),
                                            toolId(tool)));
        QVERIFY(MTestMainWindow::focusView(view()));
        gesture(QPointF(-150, -60), QPointF(150, 60), key);
        feed(onePass);
        MTestScreenshot::keep(window()->grab(), QStringLiteral("%1.png").arg(QString::fromLatin1(QTest::currentDataTag())));

        QVERIFY(canvas()->selection()->hasSelection());
        QCOMPARE(history()->count(), 3);
        // The stroke along the top is outside what the drag selected.
        QVERIFY(inkedAt(QPointF(0, cFrom.y())));
        QVERIFY(inkedAt(QPointF(-170, cFrom.y())));
        QCOMPARE(inkedAt(QPointF(-60, -10)), middleInked);
        // The wand's fill covers the empty page around where it was pressed.
        QCOMPARE(inkedAt(QPointF(-150, 60)), key == Qt::Key_Return);
    }
};

QTEST_MAIN(TestGesturesInOrder)
#include "tst_gesturesinorder.moc"
