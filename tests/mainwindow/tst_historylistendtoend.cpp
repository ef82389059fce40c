#include "mcanvas.h"
#include "mmainwindow.h"
#include "mtestglcontext.h"
#include "mtestmainwindow.h"
#include "mtestpaintingwindow.h"
#include "mtestscreenshot.h"
#include "mtransform.h"
#include "mundolistview.h"
#include "mundostack.h"
#include "mwidget.h"

#include <QDockWidget>
#include <QTest>

// The history panel of the real window, used as a painter uses it: every
// stroke adds a row, a click on an earlier row takes the document back to
// it, a click on a later row forward again, and a stroke made from an
// earlier row drops the steps that came after it.
class TestHistoryListEndToEnd : public QObject
{
    Q_OBJECT

public:
    static void initMain() { MTestGLContext::prepareSharedContexts(); }

private slots:
    void clickedRowsTakeTheDocumentThere()
    {
        MTestPaintingWindow painting;
        QVERIFY(painting.open(QSize(400, 300)));
        painting.paintWith(6, 1.0, QColor(200, 30, 30));
        MMainWindow *window = painting.window();
        MWidget *view = painting.view();
        MCanvas *canvas = painting.canvas();
        auto *dock = window->findChild<QDockWidget *>(QStringLiteral("undoDockWidget"));
        QVERIFY(dock);
        dock->show();
        auto *list = dock->findChild<MUndoListView *>();
        QVERIFY(list);
        QTRY_VERIFY(list->isVisible());

        // Strokes across the document at these heights, top to bottom.
        const QList<int> heights{-60, 0, 60, 100};
        const QPoint corner = canvas->paper()->paintedRect().topLeft().toPoint();
        const auto inked = [&](int y) {
            const QImage pixels = MTestMainWindow::layerPixels(canvas, canvas->layers()->currentRow());
            return qAlpha(pixels.pixel(QPoint(0, y) - corner)) > 0;
        };
        // Which of the strokes the document holds, as a string of 0 and 1.
        const auto held = [&] {
            QString marks;
            for (int y : heights)
                marks += inked(y) ? QLatin1Char('1') : QLatin1Char('0');
            return marks;
        };
        const auto stroke = [&](int y) { return MTestMainWindow::drag(view, QPointF(-60, y), QPointF(60, y), 10); };
        const auto clickRow = [&](int row) {
            const QModelIndex index = list->model()->index(row, 0);
            QVERIFY(index.isValid());
            list->scrollTo(index);
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(index).center());
        };

        QCOMPARE(list->model()->rowCount(), 1);
        for (int i = 0; i < 3; ++i) {
            QVERIFY(stroke(heights.at(i)));
            QCOMPARE(list->model()->rowCount(), i + 2);
            QCOMPARE(list->currentIndex().row(), i + 1);
        }
        QCOMPARE(held(), QStringLiteral("1110"));

        struct Step
        {
            int row;
            const char *held;
        };
        // Back to the first stroke, forward to the last, back to the start.
        const Step steps[] = {{1, "1000"}, {3, "1110"}, {0, "0000"}, {2, "1100"}};
        for (const Step &step : steps) {
            clickRow(step.row);
            QTRY_COMPARE(canvas->undoStack()->index(), step.row);
            QCOMPARE(held(), QString::fromLatin1(step.held));
            QCOMPARE(list->currentIndex().row(), step.row);
            QCOMPARE(list->model()->rowCount(), 4);
        }
        // The screen shows what the document holds: the third stroke is gone.
        view->updateNow();
        const QPoint third = view->transform()->map(QPointF(0, 60)).toPoint();
        const QPoint second = view->transform()->map(QPointF(0, 0)).toPoint();
        QTRY_VERIFY(view->grabFramebuffer().pixel(third) != view->grabFramebuffer().pixel(second));

        // A new stroke from the second row drops the third one for good.
        QVERIFY(stroke(heights.at(3)));
        QCOMPARE(list->model()->rowCount(), 4);
        QCOMPARE(list->currentIndex().row(), 3);
        QCOMPARE(held(), QStringLiteral("1101"));
        MTestScreenshot::keep(window->grab(), QStringLiteral("history-list.png"));

        canvas->undoStack()->setClean();
        painting.close();
    }
};

QTEST_MAIN(TestHistoryListEndToEnd)
#include "tst_historylistendtoend.moc"
