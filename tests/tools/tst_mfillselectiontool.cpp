/*
 * Checks the magic-wand selection tool inside a real canvas view, driven through the MTestToolRig
 * harness. initTestCase drops the tool's stored settings once and registers the tools. Before each
 * test, init opens a view, resets the threshold and layer choice, builds three layers each holding
 * a square (the middle layer holds a second one too) and empties the undo stack; cleanup closes
 * the view. The tests send presses and keys, then read results back from the selection layer's
 * alpha or from single layer pixels.
 */
#include "manimframe.h"
#include "mbrushlist.h"
#include "mbrushtool.h"
#include "mcanvas.h"
#include "mcolorlist.h"
#include "menumedit.h"
#include "mevent.h"
#include "mfillselectiontool.h"
#include "msettings.h"
#include "msliderspinbox.h"
#include "mtestcanvas.h"
#include "mtesttool.h"
#include "mtesttoolrig.h"
#include "mtestview.h"
#include "mtexturelayer.h"
#include "mtools.h"
#include "mundostack.h"
#include "mwidget.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QMainWindow>
#include <QPainterPath>
#include <QTest>
#include <QTimer>
#include <QToolBar>

using namespace MTestCanvas;

// The magic wand in a real canvas view (never shown, so view and canvas
// positions agree). Three layers, each with a square of its own at a place
// of its own; the middle one is current.
namespace {
// The squares sit 100 apart on one band: below spans x -150..-111, middle -50..-11, above 50..89,
// all of them y -100..-61.
const QRect below(-150, -100, 40, 40);
const QRect middle(-50, -100, 40, 40);
const QRect above(50, -100, 40, 40);
// A second square in the middle layer, apart from the first.
const QRect second(-50, 20, 40, 40);
// Indexed by layer row, so squares.at(row) is the square init paints on that row.
const QVector<QRect> squares{below, middle, above};
// Fully opaque, so a pixel read back compares equal to ink with no premultiplying.
const QRgb ink = qRgba(30, 30, 120, 255);
} // namespace

class TestMFillSelectionTool : public MTestToolRig
{
    Q_OBJECT

public:
    TestMFillSelectionTool()
        : MTestToolRig(MTool::FillSelectionTool)
    {
    }

private:
    // Looked up in the registry on each call rather than kept in a field.
    MFillSelectionTool *tool() const { return tools()->tool<MFillSelectionTool>(MTool::FillSelectionTool); }

    // True when the selection layer has any alpha at p. The canvas is made current before any
    // pixel is read.
    bool masked(const QPoint &p) const
    {
        canvas()->makeCurrent();
        return qAlpha(pixelAt(canvas()->selection()->layer(), p)) > 0;
    }
    // Reads the raw pixel of the layer at the given row, not of the current layer.
    QRgb at(int row, const QPoint &p) const
    {
        canvas()->makeCurrent();
        return pixelAt(canvas()->layers()->at(row), p);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(MTestView::prepare(QSize(400, 300)));
        // Stored threshold and layer choice from earlier runs would otherwise change what the tool
        // starts with.
        MSettings::instance()->remove(QStringLiteral("FillSelectionTool"));
        useTestBrushes();
        // Builds the tools and their option bars into the test window, which
        // optionBarDrivesTheTool later searches.
        MTestTool::initRegistry(tools(), &window, QStringLiteral("FillSelectionTool"));
        QVERIFY(tool());
    }

    void init()
    {
        openView(QSize(700, 500));
        // Ink squares differ from the empty background by far more than 10, so a click selects
        // exactly the one square it lands in.
        tool()->set_threshold(10);
        tool()->set_selectionLayer(MFillSelectionTool::CurrentLayer);
        // The view opens with one layer, so two appends give the three rows checked next.
        canvas()->layerEdits()->appendLayer();
        canvas()->layerEdits()->appendLayer();
        QCOMPARE(canvas()->layers()->count(), 3);
        canvas()->makeCurrent();
        for (int row = 0; row < 3; ++row)
            paintRect(canvas()->layers()->at(row), squares.at(row), ink);
        paintRect(canvas()->layers()->at(1), second, ink);
        canvas()->layers()->setCurrentRow(1);
        // Setup may record steps, so the undo counts checked later must start from zero.
        undo()->clear();
    }

    void cleanup() { closeView(); }

    // Columns: layers kept, current row (-1 leaves it unset), layer mode and the row sampledRow is
    // expected to give.
    void sampledRows_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("current");
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("row");
        QTest::newRow("current") << 3 << 1 << int(MFillSelectionTool::CurrentLayer) << 1;
        QTest::newRow("over") << 3 << 1 << int(MFillSelectionTool::OverLayer) << 2;
        QTest::newRow("under") << 3 << 1 << int(MFillSelectionTool::UnderLayer) << 0;
        QTest::newRow("top-most") << 3 << 0 << int(MFillSelectionTool::TopMostLayer) << 2;
        // Over the top-most row and under the lowest row stay on the current row instead of
        // leaving the list.
        QTest::newRow("over the top-most") << 3 << 2 << int(MFillSelectionTool::OverLayer) << 2;
        QTest::newRow("under the lowest") << 3 << 0 << int(MFillSelectionTool::UnderLayer) << 0;
        // Mode 7 matches no choice and falls back to the current row.
        QTest::newRow("unknown mode") << 3 << 1 << 7 << 1;
        // With no layers there is nothing to sample, so -1 is expected.
        QTest::newRow("no layers") << 0 << -1 << int(MFillSelectionTool::TopMostLayer) << -1;
    }

    void sampledRows()
    {
        QFETCH(int, count);
        QFETCH(int, current);
        QFETCH(int, mode);
        QFETCH(int, row);
        // Layers are removed from the top, so the rows that remain keep their indices.
        while (canvas()->layers()->count() > count)
            canvas()->layerEdits()->removeLayer(canvas()->layers()->count() - 1);
        if (current >= 0)
            canvas()->layers()->setCurrentRow(current);
        // sampledRow is static and uses only the layer list and the mode, not the view.
        QCOMPARE(MFillSelectionTool::sampledRow(canvas()->layers(), mode), row);
    }

    // The click lands in each layer's square in turn: only the sampled
    // layer's square is one region of the same colour.
    void theLayerChoiceSetsTheSampledLayer_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("current");
        QTest::addColumn<int>("sampled");
        QTest::newRow("current") << int(MFillSelectionTool::CurrentLayer) << 1 << 1;
        QTest::newRow("below") << int(MFillSelectionTool::UnderLayer) << 1 << 0;
        QTest::newRow("above") << int(MFillSelectionTool::OverLayer) << 1 << 2;
        QTest::newRow("top-most") << int(MFillSelectionTool::TopMostLayer) << 0 << 2;
    }

    void theLayerChoiceSetsTheSampledLayer()
    {
        QFETCH(int, mode);
        QFETCH(int, current);
        QFETCH(int, sampled);
        canvas()->layers()->setCurrentRow(current);
        tool()->set_selectionLayer(mode);
        const QRect square = squares.at(sampled);
        // A press that is taken returns true; the wand then samples only the layer the mode picks.
        QVERIFY(press(square.center()));
        QVERIFY(canvas()->selection()->hasSelection());
        QVERIFY(masked(square.center()));
        QVERIFY(masked(square.topLeft()));
        QVERIFY(masked(square.bottomRight()));
        // For the middle square this is (-51, -101), one pixel diagonally outside its corner.
        QVERIFY(!masked(square.topLeft() - QPoint(1, 1)));
        // (0, 120) lies in no square on any layer.
        QVERIFY(!masked(QPoint(0, 120)));
        // A selection is no undo step.
        QCOMPARE(undo()->count(), 0);
        // No busy cursor may be left set after the selection is made.
        QVERIFY(!QApplication::overrideCursor());
    }

    void plainClickReplacesControlClickAdds()
    {
        // An outline made before is dropped by a replacing click, so that
        // the pixel selection shows and is what gets filled.
        QPainterPath outline;
        // The outline covers (100, 50) to (149, 99), so (120, 70) lies inside it and must not stay
        // selected after the replacing click.
        outline.addRect(QRectF(100, 50, 50, 50));
        canvas()->setClipPath(outline);
        QVERIFY(press(middle.center()));
        QVERIFY(canvas()->selection()->path().isEmpty());
        QVERIFY(masked(middle.center()));
        QVERIFY(!masked(QPoint(120, 70)));
        // A second plain click replaces the first: the middle square leaves the selection.
        QVERIFY(press(second.center()));
        QVERIFY(masked(second.center()));
        QVERIFY(!masked(middle.center()));
        // Holding Control adds the clicked region to what is already selected.
        QVERIFY(press(middle.center(), Qt::ControlModifier));
        QVERIFY(masked(second.center()));
        QVERIFY(masked(middle.center()));
        QVERIFY(!masked(QPoint(0, 0)));
    }

    void fillingTheSelection_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("return") << "return";
        QTest::newRow("keypad enter") << "enter";
        QTest::newRow("shift right click") << "shift right";
    }

    // Return, keypad Enter and a Shift right click each fill the current selection with the
    // current colour. The Shift right click lands at (300, 300), away from any square.
    void fillingTheSelection()
    {
        QFETCH(QString, how);
        const QColor colour(250, 200, 0);
        colors()->setColor(colour);
        QVERIFY(press(middle.center()));
        if (how == "return")
            QVERIFY(key(Qt::Key_Return));
        else if (how == "enter")
            QVERIFY(key(Qt::Key_Enter));
        else
            QVERIFY(press(QPoint(300, 300), Qt::ShiftModifier, Qt::RightButton));
        // Only the fill is recorded, as one step named "Clear"; the selection before it recorded
        // nothing.
        QCOMPARE(undo()->count(), 1);
        QCOMPARE(undo()->text(0), QStringLiteral("Clear"));
        QCOMPARE(at(1, middle.center()), premultiplied(colour));
        // The second square was never selected, so it keeps its ink.
        QCOMPARE(at(1, second.center()), ink);
        canvas()->undo();
        QCOMPARE(at(1, middle.center()), ink);
    }

    void otherInputIsNotTaken()
    {
        // Presses with other buttons and other keys report not taken and change nothing.
        QVERIFY(!press(middle.center(), Qt::NoModifier, Qt::RightButton));
        QVERIFY(!press(middle.center(), Qt::NoModifier, Qt::MiddleButton));
        QVERIFY(!key(Qt::Key_Space));
        QVERIFY(!canvas()->selection()->hasSelection());
        QCOMPARE(undo()->count(), 0);
    }

    void withoutLayersAClickDoesNothing()
    {
        while (canvas()->layers()->count() > 0)
            canvas()->layerEdits()->removeLayer(0);
        // The press is still taken, but with no layer to sample it selects nothing.
        QVERIFY(press(QPoint(0, 0)));
        QVERIFY(!canvas()->selection()->hasSelection());
        QVERIFY(!QApplication::overrideCursor());
        // Calling selectAt directly shows the no-layer result: -1.
        MEvent e = MTestTool::leftSample(MEvent::Press, QPointF(0, 0));
        QCOMPARE(tool()->selectAt(&e), -1);
    }

    // Shift with the brush tool runs the wand's selection instead of painting.
    void theBrushToolsShiftClickSelects()
    {
        tools()->activate(MTool::BrushTool, true);
        auto *brush = tools()->tool<MBrushTool>(MTool::BrushTool);
        MEvent e = MTestTool::leftSample(MEvent::Press, middle.center());
        e.modifiers = Qt::ShiftModifier;
        // A press followed by a release, as the brush would get from the view.
        QVERIFY(brush->mousePressEvent(&e));
        e.type = MEvent::Release;
        brush->mouseReleaseEvent(&e);
        QVERIFY(masked(middle.center()));
        QVERIFY(!masked(second.center()));
        QCOMPARE(undo()->count(), 0);
        // (-52, -102) lies outside the middle square; staying transparent shows the brush laid
        // down no paint there.
        QCOMPARE(at(1, middle.topLeft() - QPoint(2, 2)), QRgb(0));
    }

    void outlineAnimatesWhileActive()
    {
        // While the wand is active its outline animation runs on a 100 ms timer, and it stops when
        // another tool takes over.
        QVERIFY(tool()->animFrame()->isStarted());
        QCOMPARE(tool()->animFrame()->timer()->interval(), 100);
        QVERIFY(tool()->visible());
        tools()->activate(MTool::BrushTool, true);
        QVERIFY(!tool()->animFrame()->isStarted());
        QVERIFY(!tool()->visible());
    }

    void optionBarDrivesTheTool()
    {
        QToolBar *bar = tools()->toolBar(MTool::FillSelectionTool);
        QVERIFY(bar);
        // The bar's widgets are found by object name in the window the registry built them into.
        auto *threshold = window.findChild<MSliderSpinbox *>(QStringLiteral("wandThresholdEdit"));
        auto *layer = window.findChild<MEnumEdit *>(QStringLiteral("wandLayerEdit"));
        QVERIFY(threshold && layer);
        QCOMPARE(threshold->minimum(), 1.0);
        QCOMPARE(threshold->maximum(), 255.0);
        QCOMPARE(layer->maximumWidth(), 150);
        auto *combo = layer->findChild<QComboBox *>();
        QCOMPARE(combo->count(), 4);
        QVERIFY(combo->itemIcon(0).isNull());
        threshold->set_value(90);
        QCOMPARE(tool()->threshold(), 90);
        // The combo index is set to the enum value, so the combo's entries follow the enum's
        // order.
        combo->setCurrentIndex(MFillSelectionTool::TopMostLayer);
        QCOMPARE(tool()->selectionLayer(), int(MFillSelectionTool::TopMostLayer));
        QVERIFY(!bar->isHidden());
        tools()->activate(MTool::BrushTool, true);
        QVERIFY(bar->isHidden());
    }

    void settingsAreReadBack()
    {
        {
            // Values set on one instance are read back by the next instance built with the same
            // id. The inner scope ends the first before the second exists.
            MFillSelectionTool first(MTool::FillSelectionTool);
            // Out of range above is clamped to 255 rather than wrapped.
            first.set_threshold(300);
            QCOMPARE(first.threshold(), 255);
            first.set_threshold(42);
            first.set_selectionLayer(MFillSelectionTool::UnderLayer);
        }
        MFillSelectionTool again(MTool::FillSelectionTool);
        QCOMPARE(again.threshold(), 42);
        QCOMPARE(again.selectionLayer(), int(MFillSelectionTool::UnderLayer));
    }
};

QTEST_MAIN(TestMFillSelectionTool)
#include "tst_mfillselectiontool.moc"
