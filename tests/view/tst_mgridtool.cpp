/*
 * Tests MGridTool, the grid overlay whose size, colour and visibility are kept in MSettings. init
 * stores known preferences (size 30, red, hidden) before any grid is built, because a new grid
 * reads them. The tests cover clamping the size to at least 2 and its signals, the colour dialog
 * scripted through MTestDialogScript, activation writing showGrid, the pixels painted around the
 * view's painted area, and the option bar's spin-box bounds.
 */
#include "mcanvas.h"
#include "mgridtool.h"
#include "msettings.h"
#include "mtestdialogscript.h"
#include "mtestdocumentview.h"
#include "mtestglcontext.h"
#include "mtestview.h"
#include "mtools.h"
#include "mtransform.h"
#include "mwidget.h"

#include <QAction>
#include <QMainWindow>
#include <QPainter>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>
#include <QToolBar>

#include <memory>

class TestMGridTool : public QObject
{
    Q_OBJECT

public:
    // QTEST_MAIN calls this before it creates the application, so the shared GL contexts exist
    // before any view.
    static void initMain() { MTestGLContext::prepareSharedContexts(); }

private:
    std::unique_ptr<MWidget> view;
    std::unique_ptr<MTools> registry;
    // The overlay's background and the grid colour init stores, compared as exact pixel values.
    const QRgb white = qRgb(255, 255, 255);
    const QRgb red = qRgb(255, 0, 0);

    // The registry's overlay over a view that was never shown (identity
    // transform), on white.
    QImage overlay()
    {
        // A white image of the view's 200×150 size, onto which the registry paints its tools'
        // overlays.
        QImage image(200, 150, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        QPainter p(&image);
        registry->paint(&p);
        return image;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(MTestView::prepare(QSize(100, 80)));
    }

    void init()
    {
        MSettings *settings = MSettings::instance();
        settings->setGridSize(30);
        settings->setGridColor(QColor(Qt::red));
        // Stored hidden, so no test starts with a grid left visible by an earlier test's
        // activation.
        settings->setShowGrid(false);
        view.reset(new MTestDocumentView);
        view->resize(200, 150);
        registry.reset(new MTools);
        registry->set_widget(view.get());
    }

    void cleanup()
    {
        // Cleanup drops the registry before the view is shut down and destroyed.
        registry.reset();
        view->shutDown();
        view.reset();
    }

    void sizeAndColourComeFromThePreferences_data()
    {
        QTest::addColumn<int>("stored");
        QTest::addColumn<int>("expected");
        QTest::newRow("stored size") << 45 << 45;
        // 1 and -7 both read as 2, the smallest size.
        QTest::newRow("too small a size") << 1 << 2;
        QTest::newRow("negative size") << -7 << 2;
    }

    void sizeAndColourComeFromThePreferences()
    {
        QFETCH(int, stored);
        QFETCH(int, expected);
        MSettings::instance()->setGridSize(stored);
        MSettings::instance()->setGridColor(QColor(1, 2, 3));
        MGridTool grid;
        QCOMPARE(grid.toolId(), int(MTool::GridTool));
        QCOMPARE(grid.gridSize(), expected);
        QCOMPARE(grid.gridColor(), QColor(1, 2, 3));
        QVERIFY(!grid.visible());
        QCOMPARE(grid.pointId(), -1);
    }

    void settingTheSize_data()
    {
        QTest::addColumn<int>("value");
        QTest::addColumn<int>("gridSize");
        QTest::addColumn<int>("notices");
        QTest::addColumn<int>("stored"); // the preference store keeps at least 2 itself
        // Setting the current 30 is no change and emits nothing.
        QTest::newRow("unchanged") << 30 << 30 << 0 << 30;
        QTest::newRow("larger") << 500 << 500 << 1 << 500;
        // 1 and -3 draw every 2 and store 2, yet still count as changes.
        QTest::newRow("1 draws every 2") << 1 << 2 << 1 << 2;
        QTest::newRow("negative") << -3 << 2 << 1 << 2;
    }

    void settingTheSize()
    {
        QFETCH(int, value);
        QFETCH(int, gridSize);
        QFETCH(int, notices);
        QFETCH(int, stored);
        MGridTool grid;
        QSignalSpy changed(&grid, &MGridTool::gridSizeChanged);
        QSignalSpy repaint(&grid, &MTool::toolChanged);
        grid.set_gridSize(value);
        QCOMPARE(grid.gridSize(), gridSize);
        QCOMPARE(changed.count(), notices);
        // toolChanged fires once with each gridSizeChanged.
        QCOMPARE(repaint.count(), notices);
        QCOMPARE(MSettings::instance()->gridSize(), stored);
        // The signal carries the value as given, not the clamped size: for the "1" row it carries
        // 1 while gridSize() reads 2.
        if (notices)
            QCOMPARE(changed.first().first().toInt(), value);
    }

    void colourDialog()
    {
        MGridTool grid;
        QSignalSpy changed(&grid, &MGridTool::gridColorChanged);
        {
            MTestDialogScript script; // nothing queued: cancelled
            grid.colorDialog();
            // The dialog is requested once, titled "Color", and opened on the current red.
            QCOMPARE(script.requests().size(), 1);
            QCOMPARE(script.requests().first().title, QStringLiteral("Color"));
            QCOMPARE(script.requests().first().color, QColor(Qt::red));
        }
        // Cancelling leaves the colour alone and emits nothing.
        QCOMPARE(grid.gridColor(), QColor(Qt::red));
        QCOMPARE(changed.count(), 0);
        {
            // Each script lives in its own block, so it is gone before the checks and before the
            // next script.
            MTestDialogScript script;
            script.answerColor(QColor(0, 0, 255));
            grid.colorDialog();
        }
        QCOMPARE(grid.gridColor(), QColor(0, 0, 255));
        // The chosen colour is stored in the preferences too.
        QCOMPARE(MSettings::instance()->gridColor(), QColor(0, 0, 255));
        QCOMPARE(changed.count(), 1);
    }

    void activationIsRemembered()
    {
        MGridTool grid;
        QSignalSpy visible(&grid, &MTool::visibleChanged);
        grid.activate(true);
        QVERIFY(grid.visible());
        // activate writes showGrid both ways, and each call emits visibleChanged.
        QVERIFY(MSettings::instance()->showGrid());
        grid.activate(false);
        QVERIFY(!MSettings::instance()->showGrid());
        QCOMPARE(visible.count(), 2);
        // The grid takes no press; called with no event at all, it still returns false.
        QVERIFY(!grid.mousePressEvent(nullptr));
    }

    void linesFromTheTopLeftOfThePaintedArea_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<QList<int>>("lines"); // offsets from the left edge along one row
        QTest::addColumn<QList<int>>("gaps");
        // Size 30 across a width of 100 puts lines at 0, 30, 60 and 90; 120 lies past the area and
        // must stay white.
        QTest::newRow("30 over a width of 100") << 30 << QList<int>{0, 30, 60, 90} << QList<int>{1, 15, 29, 31, 89, 91, 99, 120};
        // A size of 1 is drawn as 2, so lines fall on even offsets up to 100.
        QTest::newRow("size 1 draws every 2") << 1 << QList<int>{0, 2, 4, 98, 100} << QList<int>{1, 3, 99};
        // With size 100, lines fall only on the two edges.
        QTest::newRow("as wide as the area") << 100 << QList<int>{0, 100} << QList<int>{1, 50, 99};
    }

    void linesFromTheTopLeftOfThePaintedArea()
    {
        QFETCH(int, size);
        QFETCH(QList<int>, lines);
        QFETCH(QList<int>, gaps);
        // The registry is the parent, so it deletes the grid; setTool makes the registry paint it.
        auto *grid = new MGridTool(MTool::GridTool, registry.get());
        registry->setTool(grid);
        QCOMPARE(overlay().pixel(0, 0), white); // hidden: nothing
        grid->activate(true);
        grid->set_gridSize(size);
        // Shifts the document so the painted area sits inside the 200×150 image, with room past
        // its right and bottom edges.
        view->transform()->setTranslation(QPointF(60, 40));
        const QRectF painted = view->transform()->mapRect(view->canvas()->paper()->paintedRect());
        QCOMPARE(painted.size(), QSizeF(100, 80));
        // Offsets in the data are measured from the truncated left and top of the mapped 100×80
        // area.
        const int left = int(painted.left()), top = int(painted.top());
        const int right = int(painted.right()), bottom = int(painted.bottom());
        const QImage image = overlay();
        // Offset 15 is odd and between 0 and 30, so this row misses every horizontal line for the
        // sizes used here and meets only vertical lines.
        const int y = top + 15;
        for (int dx : lines)
            QVERIFY2(image.pixel(left + dx, y) == red, qPrintable(QString::number(dx)));
        for (int dx : gaps)
            QVERIFY2(image.pixel(left + dx, y) == white, qPrintable(QString::number(dx)));
        // Lines run one pixel past the area, and no further.
        QCOMPARE(image.pixel(left, bottom + 1), red);
        // Three pixels past the bottom, and likewise past the right, stay white.
        QCOMPARE(image.pixel(left, bottom + 3), white);
        QCOMPARE(image.pixel(right + 1, top), red);
        QCOMPARE(image.pixel(right + 3, top), white);
    }

    void optionBarKeepsTheSizeInRange()
    {
        QMainWindow window;
        auto *bar = new QToolBar(&window);
        bar->setObjectName(QStringLiteral("gridToolBar"));
        auto *action = new QAction(&window);
        action->setObjectName(QStringLiteral("actionGridTool"));
        action->setCheckable(true);
        window.addAction(action);
        MTools *tools = registry.get();
        // init is given a window holding a toolbar and a checkable action under these object
        // names.
        tools->init(&window);
        auto *grid = tools->tool<MGridTool>(MTool::GridTool);
        QVERIFY(grid);
        QVERIFY(bar->isHidden());
        // Triggering the action shows the grid and the bar, which was hidden until then.
        action->trigger();
        QVERIFY(grid->visible());
        QVERIFY(!bar->isHidden());
        auto *box = bar->findChild<QSpinBox *>();
        QVERIFY(box);
        // The box starts at the 30 that init stored.
        QCOMPARE(box->value(), 30);
        // The bounds the preferences give the same setting.
        for (const auto &[typed, kept] : {std::pair<int, int>{1, 2}, {600, 600}, {20000, 10000}, {77, 77}}) {
            // The box keeps typed values within 2 to 10000, and the grid takes the kept value.
            box->setValue(typed);
            QCOMPARE(box->value(), kept);
            QCOMPARE(grid->gridSize(), kept);
        }
        QAction *colour = nullptr;
        for (QAction *a : bar->actions()) {
            // The colour action is found by its tooltip.
            if (a->toolTip() == QStringLiteral("Set grid color"))
                colour = a;
        }
        QVERIFY(colour);
        MTestDialogScript script;
        // The script answers green to the dialog the colour action opens.
        script.answerColor(QColor(0, 128, 0));
        colour->trigger();
        QCOMPARE(grid->gridColor(), QColor(0, 128, 0));
    }
};

QTEST_MAIN(TestMGridTool)
#include "tst_mgridtool.moc"
