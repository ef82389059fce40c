// The comic strip's Draw in the real window, on a page large enough that it
// hands the window its events between cells: the time line playing and a
// file handed over meanwhile change nothing of it, every border lands on the
// layer it began on as one undo step, the handed file's question comes after
// it, and the progress's Cancel takes a real click of the mouse.

#include "dtimeline.h"
#include "mcanvas.h"
#include "mcomicstriptool.h"
#include "mlayerstack.h"
#include "mmainwindow.h"
#include "mpaper.h"
#include "mtestdialogscript.h"
#include "mtestmainwindow.h"
#include "mtestpaintingrig.h"
#include "mtestscreenshot.h"
#include "mtestxinput.h"
#include "mtools.h"
#include "mundostack.h"
#include "mwidget.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QProgressDialog>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

namespace {
constexpr int kWidth = 3000;
constexpr int kHeight = 2400;
// Cells enough that Draw lasts past the progress's showing.
constexpr int kRows = 6;
constexpr int kColumns = 6;
constexpr int kLayers = 4;
} // namespace

class TestComicStripDrawEndToEnd : public MTestPaintingRig
{
    Q_OBJECT

    MComicStripTool *tool() const
    {
        return m_painting.window()->tools()->tool<MComicStripTool>(MTool::ComicStripTool);
    }
    QAction *drawAction() const
    {
        auto *bar = m_painting.window()->findChild<QToolBar *>(QStringLiteral("comicStripToolBar"));
        for (QAction *candidate : bar ? bar->actions() : QList<QAction *>()) {
            if (candidate->text() == QLatin1String("Draw"))
                return candidate;
        }
        return nullptr;
    }
    // Whether the layer holds paint on the middle of each border of the cells.
    static int bordersOn(const QImage &layer, const QVector<MComicStripCell> &cells, const QPointF &origin)
    {
        int drawn = 0;
        for (const MComicStripCell &cell : cells) {
            const QRectF r = cell.rect.translated(-origin);
            const QPointF middles[] = {{r.center().x(), r.top()}, {r.center().x(), r.bottom()},
                                       {r.left(), r.center().y()}, {r.right(), r.center().y()}};
            for (const QPointF &m : middles)
                drawn += qAlpha(layer.pixel(m.toPoint())) > 0 ? 1 : 0;
        }
        return drawn;
    }
    static bool empty(const QImage &layer)
    {
        for (int y = 0; y < layer.height(); ++y) {
            const QRgb *line = reinterpret_cast<const QRgb *>(layer.constScanLine(y));
            for (int x = 0; x < layer.width(); ++x) {
                if (qAlpha(line[x]))
                    return false;
            }
        }
        return true;
    }

private slots:
    void init()
    {
        QVERIFY(m_painting.open(QSize(kWidth, kHeight)));
        m_painting.paintWith(3, 1, Qt::black);
        for (int i = 1; i < kLayers; ++i)
            action("actionNewLayer")->trigger();
        QCOMPARE(canvas()->layers()->count(), kLayers);
        action("actionComicStripTool")->trigger();
        QVERIFY(tool() && drawAction());
        tool()->set_rows(kRows);
        tool()->set_columns(kColumns);
        tool()->setup();
        QCOMPARE(tool()->cells().size(), kRows * kColumns);
        // As saved: only Draw's changes are asked about.
        canvas()->undoStack()->setClean();
    }

    void cleanup() { m_painting.close(); }

    // What comes in at Draw's first pass of events: the time line playing
    // a frame a millisecond, or a picture handed over by a second start.
    // Every border is drawn on the layer Draw began on, none elsewhere, as
    // one step; the handed picture's question comes once Draw has ended,
    // and the picture opens then.
    void drawHoldsTheDocument_data()
    {
        QTest::addColumn<bool>("handOver");
        QTest::newRow("time line playing") << false;
        QTest::newRow("file handed over") << true;
    }

    void drawHoldsTheDocument()
    {
        QFETCH(bool, handOver);
        MMainWindow *window = m_painting.window();
        QVERIFY(MTestMainWindow::trigger(window, "actionTimeLine"));
        auto *line = window->findChild<DTimeLine *>();
        QVERIFY(line);
        line->findChild<QSpinBox *>(QStringLiteral("frameRateSb"))->setValue(60);
        line->findChild<QSpinBox *>(QStringLiteral("intervalDurationSb"))->setValue(10);
        auto *play = line->findChild<QToolButton *>(QStringLiteral("runBtn"));

        const QString picture = m_folder.filePath(QStringLiteral("handed.png"));
        bool landed = false;
        bool askedDuringDraw = false;
        MTestDialogScript script;
        script.answer(1); // the handed file's question: Don't save
        script.observe([&](const MWidgetUtility::DialogRequest &) {
            askedDuringDraw = askedDuringDraw || tool()->isPrinting();
        });
        QTimer::singleShot(0, [&]() {
            landed = tool()->isPrinting();
            if (handOver)
                m_painting.handOverPicture(picture);
            else
                play->setChecked(true);
        });
        const int steps = canvas()->undoStack()->count();
        const int drawRow = canvas()->layers()->currentRow();
        QElapsedTimer clock;
        clock.start();
        drawAction()->trigger();
        qInfo("Draw took %lld ms", clock.elapsed());
        play->setChecked(false);
        line->close();

        QVERIFY2(landed, "Draw ended before it passed the window's events");
        QVERIFY2(!askedDuringDraw, "the handed file's question came while Draw ran");
        QVERIFY(!script.askedToSave());
        QCOMPARE(canvas()->paper()->paintedRect().size(), QSizeF(kWidth, kHeight));
        QCOMPARE(canvas()->undoStack()->count(), steps + 1);
        QCOMPARE(canvas()->undoStack()->text(steps), QStringLiteral("Draw comic strip"));
        const QPointF origin = canvas()->paper()->paintedRect().topLeft();
        for (int row = 0; row < kLayers; ++row) {
            const QImage layer = MTestMainWindow::layerPixels(canvas(), row);
            if (row == drawRow)
                QCOMPARE(bordersOn(layer, tool()->cells(), origin), 4 * kRows * kColumns);
            else
                QVERIFY2(empty(layer), qPrintable(QStringLiteral("borders on layer %1, Draw began on %2")
                                                      .arg(row)
                                                      .arg(drawRow)));
        }
        if (!handOver)
            return;

        // Then the handed picture, after its question.
        QTRY_COMPARE_WITH_TIMEOUT(canvas()->paper()->paintedRect().size(), QSizeF(20, 20), 60000);
        QVERIFY(script.askedToSave());
        QCOMPARE(script.pending(), 0);
    }

    // A click of the mouse on the progress's Cancel, made on the display
    // as a painter's: Draw stops there, the cells drawn so far kept as one
    // step, the rest not drawn.
    void cancelTakesTheMouse()
    {
        MTestXInput pointer;
        if (!pointer.usable())
            QSKIP("no XTest on this display");
        bool clicked = false;
        bool seen = false;
        QTimer poll;
        poll.setInterval(20);
        connect(&poll, &QTimer::timeout, [&]() {
            if (clicked)
                return;
            for (QWidget *top : QApplication::topLevelWidgets()) {
                auto *dialog = qobject_cast<QProgressDialog *>(top);
                QPushButton *cancel = dialog ? dialog->findChild<QPushButton *>() : nullptr;
                if (!cancel || !cancel->isVisible())
                    continue;
                // Clicked once it has been drawn, as a painter sees it.
                if (!seen) {
                    seen = true;
                    return;
                }
                MTestScreenshot::keep(top->screen()->grabWindow(0), QStringLiteral("comic-strip-draw-progress.png"));
                pointer.moveTo(cancel->mapToGlobal(cancel->rect().center()));
                pointer.button(1, true);
                pointer.button(1, false);
                pointer.sync();
                clicked = true;
            }
        });
        poll.start();
        const int steps = canvas()->undoStack()->count();
        drawAction()->trigger();
        poll.stop();

        QVERIFY2(clicked, "no progress with Cancel showed while Draw ran");
        QVERIFY(!tool()->isPrinting());
        const QImage layer = MTestMainWindow::layerPixels(canvas());
        const QPointF origin = canvas()->paper()->paintedRect().topLeft();
        const int drawn = bordersOn(layer, tool()->cells(), origin);
        QVERIFY2(drawn < 4 * kRows * kColumns, "Draw went on to its last cell after Cancel was clicked");
        QVERIFY(drawn > 0);
        QCOMPARE(canvas()->undoStack()->count(), steps + 1);
        QCOMPARE(canvas()->undoStack()->text(steps), QStringLiteral("Draw comic strip"));
    }
};

QTEST_MAIN(TestComicStripDrawEndToEnd)
#include "tst_comicstripdrawendtoend.moc"
