/*
 * Drives the shape tool inside one real main window, which initTestCase shows once and every test
 * slot then shares, using mouse drags, key clicks and the option bar's widgets. The helpers reach
 * the view, canvas and tool through that window. Results are read back from the layer's pixels,
 * the tool's geometry and the canvas undo stack. The slots run in declaration order and rely on
 * it: the ellipse chosen in chooseDragAndApply is the current shape that applyAsSelection checks
 * for, and applyAsSelection leaves its item in place for its next row, which selectThenPaintInside
 * clears with Escape before it starts.
 */
#include "mbrushstyle.h"
#include "mbrushstyleaction.h"
#include "mbrushstylewidget.h"
#include "mcanvas.h"
#include "mcolorlist.h"
#include "menumedit.h"
#include "mfield.h"
#include "mproxymodel.h"
#include "mlibraries.h"
#include "mmainwindow.h"
#include "mtestlibraries.h"
#include "mselectiontool.h"
#include "msettings.h"
#include "mshape.h"
#include "mshapelist.h"
#include "mshapetool.h"
#include "mshapewidget.h"
#include "mstrokestyle.h"
#include "mstrokestyleaction.h"
#include "mstrokestylewidget.h"
#include "mtestglcontext.h"
#include "mtestmainwindow.h"
#include "mtestscreenshot.h"
#include "mtools.h"
#include "mtransform.h"
#include "mundostack.h"
#include "mwidget.h"

#include <QAction>
#include <QLineF>

#include <cmath>

#include <QComboBox>
#include <QCoreApplication>
#include <QTimer>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QMenu>
#include <QTableView>
#include <QScreen>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include <memory>

// The shape tool in the real window, used with the mouse and the keyboard.
namespace {
// The size handed to MTestMainWindow::prepare in initTestCase; the window itself is shown at 1600
// x 1000.
constexpr int W = 600;
constexpr int H = 400;

using MTestMainWindow::paintedPixels;
} // namespace

class TestShapeTool : public QObject
{
    Q_OBJECT

private:
    // One window for the whole run, made in initTestCase and destroyed in cleanupTestCase; every
    // helper below reads through it, so none may be called outside that span.
    std::unique_ptr<MMainWindow> window;

    MWidget *view() const { return window->view(); }
    MCanvas *canvas() const { return view()->canvas(); }
    // Looked up by id on each call rather than cached, so it always follows the window's tool set.
    MShapeTool *tool() const { return window->tools()->tool<MShapeTool>(MTool::ShapeTool); }
    void key(Qt::Key code, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // The key has to reach the view, so focus is forced there first; a failed QVERIFY returns
        // only from this helper, though the failure is still recorded for the running test.
        QVERIFY(MTestMainWindow::focusView(view()));
        QTest::keyClick(view(), code, modifiers);
    }

    QImage layer() const { return MTestMainWindow::layerPixels(canvas()); }
    // The layer pixel at a canvas point.
    QRgb pixel(const QImage &image, const QPointF &canvasPoint) const
    {
        // Layer images start at the paper's painted rectangle, so its top-left is subtracted; if
        // that corner were (-300, -200), canvas (0, 0) would read image pixel (300, 200). toPoint
        // rounds to the nearest pixel.
        return image.pixel((canvasPoint - canvas()->paper()->paintedRect().topLeft()).toPoint());
    }

    void drag(const QPointF &from, const QPointF &to, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // Sends the drag through the view as mouse input, so view-side effects such as grid
        // snapping and drag smoothing apply.
        QVERIFY(MTestMainWindow::dragAndHold(view(), from, to, modifiers));
    }

    void gesture(const QPointF &from, const QPointF &to, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // Feeds the press, move and release straight to the tool, so the points land exactly where
        // given, without the view's smoothing.
        QVERIFY(MTestMainWindow::toolGesture(tool(), from, to, modifiers));
    }

    void chooseShape(const QString &description)
    {
        // The helper returns the description it ended up choosing, so a shape missing from the
        // library fails here by name.
        QCOMPARE(MTestMainWindow::chooseShape(window.get(), description), description);
    }

public:
    // QTEST_MAIN calls this before it constructs the application object, so whatever it prepares
    // is in place before any window or context exists.
    static void initMain() { MTestGLContext::prepareSharedContexts(); }

private slots:
    void initTestCase()
    {
        QVERIFY(MTestMainWindow::prepare(QSize(W, H)));
        // Written before the window is made, so the tool finds a stroke size of 2 when it reads
        // its group; the settings slot checks that value.
        MSettings::instance()->beginGroup(QStringLiteral("ShapeTool"));
        MSettings::instance()->setValue(QStringLiteral("strokeSize"), 2.0);
        MSettings::instance()->endGroup();
        window.reset(new MMainWindow(MTestLibraries::forWindow()));
        QVERIFY(MTestMainWindow::show(window.get(), QSize(1600, 1000)));
        // The colour the painter picked fills the shapes.
        window->colors()->setColor(QColor(200, 30, 30));
        auto *action = window->findChild<QAction *>(QStringLiteral("actionShapeTool"));
        QVERIFY(action && action->isEnabled());
        // The tool is picked through its toolbar button with a real click, as a painter would,
        // rather than by activating it directly.
        QWidget *button = window->findChild<QToolBar *>(QStringLiteral("toolsToolBar"))->widgetForAction(action);
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(window->tools()->currentToolId(), int(MTool::ShapeTool));
    }

    void cleanupTestCase() { window.reset(); }

    // The "ShapeTool" settings come back into the tool's styles; the fill is
    // the current colour.
    void settings()
    {
        // The settings value, the window colour and the default stroke colour each land in a
        // different style object of the tool.
        QCOMPARE(tool()->strokeStyle()->strokeSize(), 2.0);
        QCOMPARE(tool()->brushStyle()->brushColor(), QColor(200, 30, 30));
        QCOMPARE(tool()->strokeStyle()->strokeColor(), QColor(Qt::darkGray));
    }

    // The painter's road: a shape chosen in the bar's panel, dragged onto
    // the canvas, Return, and the layer holds it as one undo step.
    void chooseDragAndApply()
    {
        chooseShape(QStringLiteral("ellipse"));
        // This shape stays current for the rest of the run; applyAsSelection relies on it still
        // being the ellipse.
        MShape *ellipse = window->libraries()->shapes()->currentShape();
        // Choosing a shape gives the tool that shape's own width.
        QCOMPARE(tool()->width(), ellipse->width());
        // Snapping is on only for this one drag and is switched off right after, so later gestures
        // land at their exact points.
        MSettings::instance()->set_alignToGrid(true);
        MSettings::instance()->set_alignToGridSize(10);
        // Created at the snapped press point; the same gesture moves it, by
        // snapped steps (how far depends on the view's smoothing of the drag).
        drag(QPointF(-103, -47), QPointF(-3, 3));
        MSettings::instance()->set_alignToGrid(false);
        QVERIFY(tool()->hasItem());
        const QPointF placed = tool()->position();
        QCOMPARE(std::fmod(placed.x(), 10.0), 0.0);
        QCOMPARE(std::fmod(placed.y(), 10.0), 0.0);
        // The end point depends on smoothing, so only closeness is required: within 20 canvas
        // units of the origin, i.e. at most two grid steps along each axis.
        QVERIFY2(QLineF(placed, QPointF(0, 0)).length() <= 20, qPrintable(QString::number(placed.x())));
        // Moves the item to the exact origin so the pixel probes below hit known places.
        tool()->setPoint(QPointF(0, 0));
        // An item still being placed is not yet an undo step.
        QCOMPARE(canvas()->undoStack()->count(), 0);
        // A picture of the item being placed, frame and handles included.
        view()->update();
        MTestScreenshot::keepSettled([&] { return window->screen()->grabWindow(window->winId()); },
                                     QStringLiteral("shape-placing.png"));

        // Return pastes the item into the layer and ends placing.
        key(Qt::Key_Return);
        QVERIFY(!tool()->hasItem());
        QCOMPARE(canvas()->undoStack()->count(), 1);
        QCOMPARE(canvas()->undoStack()->text(0), QStringLiteral("Add a shape"));
        const QImage pixels = layer();
        // The centre carries the fill, the red colour set in initTestCase.
        QCOMPARE(pixel(pixels, QPointF(0, 0)), qRgb(200, 30, 30));
        // An ellipse: its bounding box's corner stays empty.
        QCOMPARE(qAlpha(pixel(pixels, QPointF(-ellipse->width() / 2 + 3, -ellipse->height() / 2 + 3))), 0);
        QVERIFY(qAlpha(pixel(pixels, QPointF(-ellipse->width() / 2 + 2, 0))) > 0);
        QCOMPARE(qAlpha(pixel(pixels, QPointF(200, 150))), 0);
        canvas()->undoStack()->undo();
        // Undoing the single step leaves the layer with no painted pixels at all.
        QCOMPARE(paintedPixels(layer()), 0);
    }

    void handles_data()
    {
        // Each row grabs one handle of a 100 x 60 frame and moves it by delta; size is the
        // expected result, left empty for the ratio row, which checks proportions instead.
        QTest::addColumn<int>("handle");
        QTest::addColumn<QPointF>("delta");
        QTest::addColumn<bool>("control");
        QTest::addColumn<QSizeF>("size");
        // A right edge follows only x: 100 + 40 gives 140, while the height stays 60 despite the
        // 25 in y.
        QTest::newRow("right edge") << int(MShapeTool::RightGrab) << QPointF(40, 25) << false << QSizeF(140, 60);
        QTest::newRow("bottom edge") << int(MShapeTool::BottomGrab) << QPointF(30, 20) << false << QSizeF(100, 80);
        // A corner follows both axes: 100 + 50 and 60 + 10 give 150 x 70.
        QTest::newRow("corner") << int(MShapeTool::BottomRightGrab) << QPointF(50, 10) << false << QSizeF(150, 70);
        QTest::newRow("corner keeps the ratio") << int(MShapeTool::BottomRightGrab) << QPointF(50, 10) << true
                                                << QSizeF();
    }

    void handles()
    {
        QFETCH(int, handle);
        QFETCH(QPointF, delta);
        QFETCH(bool, control);
        QFETCH(QSizeF, size);
        tool()->setWidth(100);
        tool()->setHeight(60);
        tool()->setAngle(0);
        // A zero-length drag at the origin creates the item in place.
        drag(QPointF(0, 0), QPointF(0, 0));
        QVERIFY(tool()->hasItem());
        const QRectF frame(-50, -30, 100, 60);
        // Indexed by the grab value, so the order must match MShapeTool's grab enumeration; the
        // rows use only the bottom, right and bottom-right entries.
        const QPointF points[] = {QPointF(), QPointF(), QPointF(0, -30), QPointF(0, 30), QPointF(-50, 0),
                                  QPointF(50, 0), frame.topLeft(), frame.topRight(), frame.bottomLeft(), frame.bottomRight()};
        // The frame is grown by half the stroke: aim at the handle the view shows.
        const QPointF grown = points[handle] + QPointF(points[handle].x() > 0 ? 1 : points[handle].x() < 0 ? -1 : 0,
                                                       points[handle].y() > 0 ? 1 : points[handle].y() < 0 ? -1 : 0);
        QCOMPARE(tool()->hitTest(grown), handle);
        gesture(grown, grown + delta, control ? Qt::ControlModifier : Qt::NoModifier);
        if (control) {
            // With Control, the 100:60 ratio must survive the drag exactly, and the frame must
            // still grow.
            QVERIFY(qAbs(tool()->width() / tool()->height() - 100.0 / 60.0) < 1e-9);
            QVERIFY(tool()->width() > 100);
        } else {
            QCOMPARE(QSizeF(tool()->width(), tool()->height()), size);
        }
        // Escape drops the item without painting, so the next row starts from an empty tool.
        key(Qt::Key_Escape);
        QVERIFY(!tool()->hasItem());
    }

    // Corner zones turn the item by 5 degrees, by 1 with Alt.
    void rotate()
    {
        tool()->setWidth(100);
        tool()->setHeight(100);
        tool()->setAngle(0);
        gesture(QPointF(0, 0), QPointF(0, 0));
        const double scale = view()->transform()->scale();
        // Just past the grown corner (51, 51) by 10 screen pixels, divided by the view scale so
        // the offset stays the same on screen at any zoom.
        const QPointF zone = QPointF(51, 51) + QPointF(10, 10) / scale;
        QCOMPARE(tool()->hitTest(zone), int(MShapeTool::RotateGrab));
        const QLineF arm(QPointF(0, 0), zone);
        QLineF turned = arm;
        // QLineF angles grow counter-clockwise, and canvas y points down, so subtracting 33 turns
        // the arm 33 degrees clockwise on screen.
        turned.setAngle(arm.angle() - 33);
        gesture(zone, turned.p2());
        // The 33-degree turn comes out as 30, and the 12-degree turn back below comes out as -15,
        // shown as 345; both results fit rounding down to a step of 5.
        QCOMPARE(tool()->angle(), 30.0);
        auto *box = window->findChild<QDoubleSpinBox *>(QStringLiteral("shapeAngleBox"));
        QVERIFY(box);
        // The bar's angle box follows the tool's angle.
        QCOMPARE(box->value(), 30.0);
        tool()->setAngle(0);
        gesture(zone, turned.p2(), Qt::AltModifier);
        // With Alt the turn is not stepped, so 33 stays 33.
        QCOMPARE(tool()->angle(), 33.0);
        tool()->setAngle(0);
        turned.setAngle(arm.angle() + 12);
        gesture(zone, turned.p2());
        QCOMPARE(tool()->angle(), 345.0);
        key(Qt::Key_Escape);
    }

    // Control+Return pastes and keeps the item, moved by (10, 10); the
    // keypad's Enter pastes like Return.
    void keepShifted()
    {
        tool()->setAngle(0);
        tool()->setWidth(40);
        tool()->setHeight(40);
        const int before = canvas()->undoStack()->index();
        gesture(QPointF(-100, -100), QPointF(-100, -100));
        // Control+Return pastes a copy and keeps the item, moved by (10, 10) from (-100, -100).
        key(Qt::Key_Return, Qt::ControlModifier);
        QVERIFY(tool()->hasItem());
        QCOMPARE(tool()->position(), QPointF(-90, -90));
        key(Qt::Key_Enter, Qt::KeypadModifier);
        QVERIFY(!tool()->hasItem());
        // Each paste is its own undo step.
        QCOMPARE(canvas()->undoStack()->index(), before + 2);
        QCOMPARE(canvas()->undoStack()->text(before + 1), QStringLiteral("Add a shape"));
        const QImage pixels = layer();
        // A 40-wide copy at -100 spans x -120 to -80, and the shifted copy at -90 spans -110 to
        // -70; the stroke adds 1 on each side.
        QVERIFY(qAlpha(pixel(pixels, QPointF(-112, -100))) > 0); // only the first copy reaches here
        QVERIFY(qAlpha(pixel(pixels, QPointF(-78, -90))) > 0);   // only the second
    }

    // The bar in the order the painter reads it; its editors work on the
    // tool's own styles and show them when their menu opens.
    void optionBar()
    {
        QToolBar *bar = window->tools()->toolBar(MTool::ShapeTool);
        // The bar's widgets in reading order; "|" entries are separators.
        QCOMPARE(MTestMainWindow::barContents(bar),
                 QStringList({"label SHAPE:", "|", "action Rasterize", "action Select", "|",
                              "MEnumEdit shapeSelectionModeEdit", "|", "label Angle", "|", "QDoubleSpinBox shapeAngleBox",
                              "|", "button Stroke style", "button Brush style", "button Shape"}));
        MTestScreenshot::keep(bar->grab(), QStringLiteral("shape-bar.png"));
        auto *select = window->findChild<QAction *>(QStringLiteral("shapeSelectAction"));
        QCOMPARE(select->toolTip(), QStringLiteral("Transform as selection"));
        QVERIFY(!select->icon().isNull());
        auto *mode = window->findChild<MEnumEdit *>(QStringLiteral("shapeSelectionModeEdit"));
        // Mode value 0 is the replace mode, as the check after setting ReplaceSelectionMode
        // confirms.
        QCOMPARE(mode->maximumWidth(), 150);
        QCOMPARE(mode->value(), 0);
        auto *modes = mode->findChild<QComboBox *>();
        QCOMPARE(modes->count(), 4);
        for (int i = 0; i < modes->count(); ++i)
            QVERIFY2(!modes->itemIcon(i).isNull(), qPrintable(modes->itemText(i)));
        // The edit writes straight into the tool's selection mode.
        mode->setValue(MSelectionTool::SubtractSelectionMode);
        QCOMPARE(tool()->selectionMode(), int(MSelectionTool::SubtractSelectionMode));
        mode->setValue(MSelectionTool::ReplaceSelectionMode);
        QCOMPARE(tool()->selectionMode(), 0);

        auto *strokeMenu = window->findChild<QToolButton *>(QStringLiteral("shapeStrokeStyleButton"))->menu();
        auto *stroke = qobject_cast<MStrokeStyleAction *>(strokeMenu->actions().value(0));
        QVERIFY(stroke);
        QCOMPARE(stroke->widget()->style(), tool()->strokeStyle());
        const double size = tool()->strokeStyle()->strokeSize();
        // The style is changed behind the widget's back; emitting aboutToShow makes the menu's
        // editor show the new value.
        tool()->strokeStyle()->set_strokeSize(7);
        emit strokeMenu->aboutToShow();
        QCOMPARE(stroke->widget()->findChild<QDoubleSpinBox *>(QStringLiteral("editStrokeSize"))->value(), 7.0);
        // Put back so later slots paint with the stroke size of 2 from the settings.
        tool()->strokeStyle()->set_strokeSize(size);
        auto *brushMenu = window->findChild<QToolButton *>(QStringLiteral("shapeBrushStyleButton"))->menu();
        auto *brush = qobject_cast<MBrushStyleAction *>(brushMenu->actions().value(0));
        QVERIFY(brush);
        QCOMPARE(brush->widget()->style(), tool()->brushStyle());
    }

    // The item's outline (the ellipse chosen above, 100 x 100 about the
    // origin) combined into a selection over x 0..200 by the tool's mode; the
    // probes sit in the item only, in both, in the selection only.
    void applyAsSelection_data()
    {
        // selected says whether a selection exists beforehand; inside gives the expected
        // membership of the three probes.
        QTest::addColumn<bool>("selected");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QVector<bool>>("inside");
        using M = MSelectionTool;
        // Probes at x -25, 25 and 100 on the centre line: the 50-radius ellipse covers the first
        // two, and the rectangle over x 0 to 200 covers the last two.
        QTest::newRow("replace") << true << int(M::ReplaceSelectionMode) << QVector<bool>{true, true, false};
        QTest::newRow("unite") << true << int(M::AddSelectionMode) << QVector<bool>{true, true, true};
        QTest::newRow("subtract") << true << int(M::SubtractSelectionMode) << QVector<bool>{false, false, true};
        QTest::newRow("intersect") << true << int(M::IntersectionSelectionMode) << QVector<bool>{false, true, false};
        // With nothing selected, subtract acts like replace and yields just the ellipse.
        QTest::newRow("nothing selected replaces") << false << int(M::SubtractSelectionMode)
                                                   << QVector<bool>{true, true, false};
    }

    void applyAsSelection()
    {
        QFETCH(bool, selected);
        QFETCH(int, mode);
        QFETCH(QVector<bool>, inside);
        MTools *tools = window->tools();
        tools->activate(MTool::ShapeTool, true);
        QCOMPARE(window->libraries()->shapes()->currentShape()->description(), QStringLiteral("ellipse"));
        // Reuses the item left by the previous row, since applyAsSelection keeps it.
        if (!tool()->hasItem())
            gesture(QPointF(0, 0), QPointF(0, 0));
        tool()->setAngle(0);
        tool()->setWidth(100);
        tool()->setHeight(100);
        tool()->setPoint(QPointF(0, 0));
        QPainterPath before;
        before.addRect(QRectF(0, -100, 200, 200));
        // An empty path clears the selection for the row with nothing selected.
        canvas()->setClipPath(selected ? before : QPainterPath());
        tool()->set_selectionMode(mode);
        const int undo = canvas()->undoStack()->count();

        tool()->applyAsSelection();
        const QPainterPath selection = canvas()->selection()->path();
        const QPointF probes[] = {{-25, 0}, {25, 0}, {100, 0}};
        for (int i = 0; i < 3; ++i)
            QVERIFY2(selection.contains(probes[i]) == inside.at(i), qPrintable(QString::number(probes[i].x())));
        // hasSelection must agree with whether the combined path has any area.
        QCOMPARE(canvas()->selection()->hasSelection(), !selection.isEmpty());
        // Applying as a selection switches to the selection tool.
        QCOMPARE(tools->currentToolId(), int(MTool::SelectionTool));
        // The shape stays for another use; nothing was painted.
        QVERIFY(tool()->hasItem());
        QCOMPARE(canvas()->undoStack()->count(), undo);
        // Put back to replace, so later rows and slots do not inherit this row's mode.
        tool()->set_selectionMode(0);
    }

    // The painter's road: a shape placed, "Select", and a brush stroke
    // across its edge paints only inside it.
    void selectThenPaintInside()
    {
        MTools *tools = window->tools();
        tools->activate(MTool::ShapeTool, true);
        // The last applyAsSelection row left a selection behind; it is cleared so the shape alone
        // sets the new one.
        canvas()->resetClipPath();
        // Also drops the item that applyAsSelection kept.
        key(Qt::Key_Escape);
        QVERIFY(!tool()->hasItem());
        tool()->setWidth(100);
        tool()->setHeight(100);
        drag(QPointF(0, 0), QPointF(0, 0));
        QVERIFY(tool()->hasItem());
        tool()->setPoint(QPointF(0, 0));
        // The bar's Select action does the same job as applyAsSelection, here reached as a painter
        // would.
        window->findChild<QAction *>(QStringLiteral("shapeSelectAction"))->trigger();
        QCOMPARE(tools->currentToolId(), int(MTool::SelectionTool));
        QVERIFY(canvas()->selection()->hasSelection());
        window->findChild<QAction *>(QStringLiteral("actionBrushTool"))->trigger();
        QCOMPARE(tools->currentToolId(), int(MTool::BrushTool));
        const int painted = paintedPixels(layer());
        // The stroke along y 10 crosses the 50-radius circle near x 49, since 49 squared plus 10
        // squared is about 2500.
        QVERIFY(MTestMainWindow::drag(view(), QPointF(-20, 10), QPointF(150, 10)));
        // The brush may commit its pixels after the drag returns, so this waits for them.
        QTRY_VERIFY(paintedPixels(layer()) > painted);
        const QImage pixels = layer();
        QVERIFY(qAlpha(pixel(pixels, QPointF(0, 10))) > 0);
        // Every probe from 60 to 140 lies outside the circle, so the selection must have kept
        // paint off them.
        for (int x = 60; x <= 140; x += 10)
            QVERIFY2(qAlpha(pixel(pixels, QPointF(x, 10))) == 0, qPrintable(QString::number(x)));
        // Leaves no selection behind for anything run later.
        canvas()->resetClipPath();
    }
};

QTEST_MAIN(TestShapeTool)
#include "tst_shapetool.moc"
