/*
 * Checks the behaviour MTool gives every tool, using a line tool whose points are kept in the
 * current view's line-point list. init builds a fresh tool, selects that list with set_pointId and
 * registers it with an MTools registry. Tests that need a view call useView, which hands a 200×150
 * test document view to the registry so the tool can reach it; the other tests run with no view
 * and check what the tool does then. cleanup drops the tool, detaches the view from the registry,
 * shuts it down and deletes it, and turns instructions back on.
 */
#include "mcanvas.h"
#include "mevent.h"
#include "msettings.h"
#include "mstrokestyle.h"
#include "mtestdialogscript.h"
#include "mtestdocumentview.h"
#include "mtestglcontext.h"
#include "mtestview.h"
#include "mtexturelayer.h"
#include "mtool.h"
#include "mtools.h"
#include "mtoolvalues.h"
#include "mtransform.h"
#include "mwidget.h"

#include <QPainter>
#include <QSignalSpy>
#include <QTest>

#include <memory>

// The base class's own behaviour, seen through a tool that keeps its points
// in the line-point list of the current view.
class TestMTool : public QObject
{
    Q_OBJECT

public:
    // QTest calls initMain before the application object exists, which is when shared GL contexts
    // have to be prepared.
    static void initMain() { MTestGLContext::prepareSharedContexts(); }

private:
    MTools registry;
    // Null until a test calls useView, so each test starts with the tool seeing no view.
    std::unique_ptr<MWidget> view;
    std::unique_ptr<MTool> tool;

    // Replaces any earlier view and makes this one the registry's widget; the registered tool then
    // reads and writes its points in it.
    void useView()
    {
        view.reset(new MTestDocumentView);
        view->resize(200, 150);
        registry.set_widget(view.get());
    }

private slots:
    void initTestCase()
    {
        // Lets QSignalSpy and QVariant carry MTool pointers.
        qRegisterMetaType<MTool *>();
        QVERIFY(MTestView::prepare(QSize(100, 80)));
    }

    void init()
    {
        tool.reset(new MTool(MTool::LineTool));
        // Selects which per-view point list the base-class point methods act on.
        tool->set_pointId(MToolValues::LinePoints);
        // The tool reaches the current view through the registry it is registered with.
        registry.setTool(tool.get());
    }

    void cleanup()
    {
        // The tool goes first. The registry's widget is then cleared before the view it names is
        // shut down and destroyed.
        tool.reset();
        registry.set_widget(nullptr);
        if (view)
            view->shutDown();
        view.reset();
        // instructionsFollowThePreference turns instructions off; restoring them here keeps later
        // tests at the default.
        MSettings::instance()->set_showInstructions(true);
    }

    void freshToolAndThePointSizePreference()
    {
        // Not registered and with no view, so every value below is a constructor default; pointId
        // stays -1 until set_pointId is called.
        MTool fresh(MTool::ZoomTool);
        QCOMPARE(fresh.toolId(), int(MTool::ZoomTool));
        QCOMPARE(fresh.pointId(), -1);
        QVERIFY(!fresh.visible());
        QVERIFY(!fresh.locked());
        QCOMPARE(fresh.selectedPoint(), -1);
        QCOMPARE(fresh.pointSize(), 12);
        QVERIFY(fresh.applyOnDeactivate());
        QCOMPARE(fresh.cursor().shape(), Qt::ArrowCursor);
        QCOMPARE(fresh.lineStyle()->strokeColor(), QColor(QStringLiteral("#FF6666")));
        QCOMPARE(fresh.lineStyle()->strokeStyle(), int(MStrokeStyle::DashLine));
        QCOMPARE(fresh.lineStyle()->parent(), &fresh);
        QCOMPARE(fresh.property("lineStyle").value<MStrokeStyle *>(), fresh.lineStyle());
        QCOMPARE(fresh.property("cursor").value<QCursor>().shape(), Qt::ArrowCursor);
        QCOMPARE(fresh.defaultPen().color(), QColor(Qt::darkGray));
        QCOMPARE(fresh.defaultPen().widthF(), 1.0);
        QCOMPARE(fresh.defaultBrush().color(), QColor(QStringLiteral("#3399FF")));
        QCOMPARE(fresh.defaultBrush().style(), Qt::SolidPattern);
        // A change in the preferences reaches every tool at once.
        MSettings::instance()->set_pointSize(20);
        QCOMPARE(fresh.pointSize(), 20);
        QCOMPARE(tool->pointSize(), 20);
        MTool later(MTool::PanTool);
        QCOMPARE(later.pointSize(), 20);
        // Puts the shared preference back to 12 so later tests see the default size again.
        MSettings::instance()->set_pointSize(12);
        QCOMPARE(fresh.pointSize(), 12);
    }

    // Handles 0, 1 and unknown ids leave the rectangle as it is; 2 to 9 are top, bottom, left,
    // right, top-left, top-right, bottom-left and bottom-right. With free true only the dragged
    // edges move. With free false an edge handle resizes about the centre by twice the delta and
    // derives the other side from the ratio. A corner handle takes the width from the x delta,
    // derives the height and keeps the opposite corner fixed.
    void resizeRect_data()
    {
        QTest::addColumn<int>("handle");
        QTest::addColumn<QPointF>("delta");
        QTest::addColumn<QRectF>("rect");
        QTest::addColumn<bool>("free");
        QTest::addColumn<QRectF>("expected");
        const QRectF r(0, 0, 100, 50);
        QTest::newRow("none") << 0 << QPointF(5, 5) << r << true << r;
        QTest::newRow("inside") << 1 << QPointF(5, 5) << r << false << r;
        QTest::newRow("unknown handle") << 10 << QPointF(5, 5) << r << true << r;
        // An edge handle uses only its own axis: the x part 3 is dropped.
        QTest::newRow("top free") << 2 << QPointF(3, 10) << r << true << QRectF(0, 10, 100, 40);
        // The top moves 10 down, so the height becomes 50 − 2×10 = 30 about centre y 25 and the
        // width 30×2 = 60 about centre x 50, giving (20, 10, 60, 30).
        QTest::newRow("top kept ratio") << 2 << QPointF(0, 10) << r << false << QRectF(20, 10, 60, 30);
        QTest::newRow("bottom free") << 3 << QPointF(0, 10) << r << true << QRectF(0, 0, 100, 60);
        QTest::newRow("bottom kept ratio grows both ways") << 3 << QPointF(0, 10) << r << false
                                                          << QRectF(-20, -10, 140, 70);
        QTest::newRow("left free") << 4 << QPointF(20, 0) << r << true << QRectF(20, 0, 80, 50);
        QTest::newRow("left kept ratio") << 4 << QPointF(20, 0) << r << false << QRectF(20, 10, 60, 30);
        QTest::newRow("right free") << 5 << QPointF(20, 0) << r << true << QRectF(0, 0, 120, 50);
        // The width 100 − 2×50 = 0 is raised to the smallest width, 10; the height is 10/2 = 5,
        // centred on (50, 25): (45, 22.5, 10, 5).
        QTest::newRow("right kept ratio at the smallest edge")
            << 5 << QPointF(-50, 0) << r << false << QRectF(45, 22.5, 10, 5);
        QTest::newRow("top-left free") << 6 << QPointF(10, 20) << r << true << QRectF(10, 20, 90, 30);
        // The width is 100 − 10 = 90 and the height 90/2 = 45; the bottom-right stays at (100,
        // 50), so the top is 50 − 45 = 5.
        QTest::newRow("top-left kept ratio") << 6 << QPointF(10, 20) << r << false << QRectF(10, 5, 90, 45);
        QTest::newRow("top-right free") << 7 << QPointF(10, -10) << r << true << QRectF(0, -10, 110, 60);
        QTest::newRow("top-right kept ratio") << 7 << QPointF(10, -10) << r << false << QRectF(0, -5, 110, 55);
        QTest::newRow("bottom-left free") << 8 << QPointF(10, 10) << r << true << QRectF(10, 0, 90, 60);
        QTest::newRow("bottom-left kept ratio") << 8 << QPointF(10, 10) << r << false << QRectF(10, 0, 90, 45);
        // The free sizes 5 and 5 are each raised to 10. In the kept-ratio row below only the width
        // is raised, and the height 5 follows from the ratio.
        QTest::newRow("bottom-right free clamps both") << 9 << QPointF(-95, -45) << r << true
                                                      << QRectF(0, 0, 10, 10);
        QTest::newRow("bottom-right kept ratio clamps the width only")
            << 9 << QPointF(-95, -45) << r << false << QRectF(0, 0, 10, 5);
        // A side of zero gives no ratio, so these rows act as a free drag along the handle's axis.
        QTest::newRow("flat rectangle has no ratio to keep")
            << 3 << QPointF(0, 10) << QRectF(0, 0, 0, 50) << false << QRectF(0, 0, 0, 60);
        QTest::newRow("zero-height rectangle has no ratio to keep")
            << 5 << QPointF(10, 0) << QRectF(0, 0, 50, 0) << false << QRectF(0, 0, 60, 0);
    }

    void resizeRect()
    {
        QFETCH(int, handle);
        QFETCH(QPointF, delta);
        QFETCH(QRectF, rect);
        QFETCH(bool, free);
        QFETCH(QRectF, expected);
        QCOMPARE(MTool::resizeRect(handle, delta, rect, free), expected);
    }

    // The handles sit at canvas (50, 40) and (52, 40). A hit lies within 6 view pixels on each
    // axis, edge included, so the diagonal offset (-6, 6) still hits; where handles overlap, the
    // lower index wins. At scale 1 the handles are 2 pixels apart, so offset 7 is 7 from the first
    // and 5 from the second. At scale 4 they are 8 apart, so 13 hits the second (5 away) and 15
    // misses both.
    void hitTestingIsInViewPixels_data()
    {
        QTest::addColumn<double>("scale");
        QTest::addColumn<bool>("locked");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<QPointF>("offset"); // view pixels from the first handle's centre
        QTest::addColumn<int>("expected");
        QTest::newRow("centre") << 1.0 << false << true << QPointF(0, 0) << 0;
        QTest::newRow("6 pixels off, edge included") << 1.0 << false << true << QPointF(-6, 6) << 0;
        QTest::newRow("just outside") << 1.0 << false << true << QPointF(-6.01, 0) << -1;
        QTest::newRow("overlap: lower index") << 1.0 << false << true << QPointF(3, 0) << 0;
        QTest::newRow("second handle alone") << 1.0 << false << true << QPointF(7, 0) << 1;
        QTest::newRow("zoomed in: still 6 pixels") << 4.0 << false << true << QPointF(6, -6) << 0;
        QTest::newRow("zoomed in: second handle farther") << 4.0 << false << true << QPointF(13, 0) << 1;
        QTest::newRow("zoomed in: beyond both") << 4.0 << false << true << QPointF(15, 0) << -1;
        QTest::newRow("zoomed out") << 0.25 << false << true << QPointF(6, 0) << 0;
        QTest::newRow("locked") << 1.0 << true << true << QPointF(0, 0) << -1;
        QTest::newRow("hidden") << 1.0 << false << false << QPointF(0, 0) << -1;
    }

    void hitTestingIsInViewPixels()
    {
        QFETCH(double, scale);
        QFETCH(bool, locked);
        QFETCH(bool, shown);
        QFETCH(QPointF, offset);
        QFETCH(int, expected);
        // Before useView there is no view to map through, so hit testing reports -1.
        QCOMPARE(tool->pointIndex(QPointF(0, 0)), -1); // no view
        useView();
        view->transform()->setScale(scale, QPointF(30, 20));
        tool->setPoints({QPointF(50, 40), QPointF(52, 40)});
        tool->set_visible(shown);
        tool->set_locked(locked);
        // The offset is added in view pixels, so the hit area keeps its size whatever the scale.
        const QPointF at = view->transform()->map(QPointF(50, 40)) + offset;
        QCOMPARE(tool->pointIndex(at), expected);
        // Events are hit by their view position, not their canvas position.
        MEvent e;
        e.init();
        e.viewPosition = at;
        e.inputs[MEnum::biPositionX] = -500;
        e.inputs[MEnum::biPositionY] = -500;
        QCOMPARE(tool->pointIndexAt(&e), expected);
    }

    void activationAndFlagsNotify()
    {
        QSignalSpy visible(tool.get(), &MTool::visibleChanged);
        QSignalSpy changed(tool.get(), &MTool::toolChanged);
        // From hidden, activation emits one visibleChanged and two toolChanged. A second
        // activate(true) adds only one toolChanged, since visibility does not change.
        tool->activate(true);
        QCOMPARE(visible.count(), 1);
        QCOMPARE(changed.count(), 2);
        tool->activate(true);
        QCOMPARE(visible.count(), 1);
        QCOMPARE(changed.count(), 3);
        // Setters given the value already held emit nothing.
        tool->set_visible(true);
        tool->set_locked(false);
        QCOMPARE(changed.count(), 3);
        QSignalSpy locked(tool.get(), &MTool::lockedChanged);
        // A real lock change emits both lockedChanged and toolChanged.
        tool->set_locked(true);
        QCOMPARE(locked.count(), 1);
        QCOMPARE(changed.count(), 4);
        // Deactivation hides the tool, and the last visibleChanged carries false.
        tool->activate(false);
        QVERIFY(!tool->visible());
        QCOMPARE(visible.last().first().toBool(), false);
    }

    void pointsLiveInTheCurrentView()
    {
        QSignalSpy changed(tool.get(), &MTool::toolChanged);
        // Without a view nothing is stored and nothing is announced.
        tool->addPoint(QPointF(1, 2));
        tool->setValue(MToolValues::GridSize, 5);
        tool->moveTo(QPointF(9, 9));
        QCOMPARE(changed.count(), 0);
        QCOMPARE(tool->pointCount(), 0);
        // With no view, point reads give a null QPointF and a value read gives an invalid
        // QVariant, which intValue turns into 0.
        QCOMPARE(tool->point(0), QPointF());
        QVERIFY(!tool->value(MToolValues::GridSize).isValid());
        QCOMPARE(tool->intValue(MToolValues::GridSize), 0);

        useView();
        tool->addPoint(QPointF(0, 0));
        tool->addPoint(QPointF(5, 5));
        QCOMPARE(changed.count(), 2);
        tool->setPoint(7, QPointF(1, 1)); // no such point: nothing changes
        QCOMPARE(changed.count(), 2);
        // moveTo shifts all points so the first lands on the target. The first already sits at (0,
        // 0), so nothing changes and nothing is emitted.
        tool->moveTo(QPointF(0, 0));
        QCOMPARE(changed.count(), 2);
        tool->moveTo(QPointF(10, -10));
        // The shift is (10, −10): (0, 0) goes to (10, −10) and (5, 5) to (15, −5).
        QCOMPARE(tool->points(), QVector<QPointF>({QPointF(10, -10), QPointF(15, -5)}));
        QVERIFY(changed.count() >= 3);
        tool->setValue(MToolValues::GridSize, 44);
        // With a view the stored value reads back, here as a double.
        QCOMPARE(tool->doubleValue(MToolValues::GridSize), 44.0);

        // Another view has points of its own; the same tool edits them.
        MTestDocumentView other;
        registry.set_widget(&other);
        QCOMPARE(tool->pointCount(), 0);
        tool->addPoint(QPointF(3, 3));
        // Back on the first view, its two points are still there.
        registry.set_widget(view.get());
        QCOMPARE(tool->pointCount(), 2);
        // removePoint with and without an index each removes one point, emptying the list.
        tool->removePoint();
        tool->removePoint(0);
        QCOMPARE(tool->pointCount(), 0);
        registry.set_widget(&other);
        QCOMPARE(tool->polygon(), QPolygonF({QPointF(3, 3)}));
        tool->clearPoints();
        QCOMPARE(tool->pointCount(), 0);
        // The registry is pointed back at the owned view before other is shut down and leaves
        // scope, so it never names a destroyed view.
        registry.set_widget(view.get());
        other.shutDown();
    }

    void canDrawAsksOnlyWhenTold_data()
    {
        QTest::addColumn<bool>("withView");
        QTest::addColumn<bool>("layerLocked");
        QTest::addColumn<bool>("layerHidden");
        QTest::addColumn<bool>("showMessage");
        QTest::addColumn<bool>("expected");
        QTest::newRow("editable layer") << true << false << false << true << true;
        QTest::newRow("no view, quiet") << false << false << false << false << false;
        QTest::newRow("no view, told") << false << false << false << true << false;
        QTest::newRow("locked layer, told") << true << true << false << true << false;
        QTest::newRow("hidden layer, quiet") << true << false << true << false << false;
    }

    void canDrawAsksOnlyWhenTold()
    {
        QFETCH(bool, withView);
        QFETCH(bool, layerLocked);
        QFETCH(bool, layerHidden);
        QFETCH(bool, showMessage);
        QFETCH(bool, expected);
        // Without a view there is no layer to check, and canDraw refuses.
        if (withView) {
            useView();
            QVERIFY(view->canvas()->layers()->current());
            view->canvas()->layers()->current()->setLocked(layerLocked);
            view->canvas()->layers()->current()->setVisible(!layerHidden);
        }
        // Collects the message box requests canDraw makes, so the test can count and read them.
        MTestDialogScript script;
        QCOMPARE(tool->canDraw(showMessage), expected);
        // A message is expected only when the tool is told to show one and drawing is refused; a
        // quiet refusal or an allowed draw asks nothing.
        const bool asked = showMessage && !expected;
        QCOMPARE(script.requests().size(), asked ? 1 : 0);
        if (asked) {
            QCOMPARE(script.requests().first().icon, QMessageBox::Critical);
            QCOMPARE(script.requests().first().title, QStringLiteral("Layer"));
            QCOMPARE(script.requests().first().text, QStringLiteral("Can't draw: layer is locked or canvas is empty"));
        }
    }

    void instructionsFollowThePreference()
    {
        QSignalSpy shown(&registry, &MTools::showText);
        MSettings::instance()->set_showInstructions(false);
        // With the preference off, showText emits nothing on the registry; with it on, the
        // registry's showText carries the text unchanged.
        tool->showText(QStringLiteral("Click to start"));
        QCOMPARE(shown.count(), 0);
        MSettings::instance()->set_showInstructions(true);
        tool->showText(QStringLiteral("Click to start"));
        QCOMPARE(shown.count(), 1);
        QCOMPARE(shown.first().first().toString(), QStringLiteral("Click to start"));
    }

    void handlesAndInfiniteLinesAreDrawnWhereTheyBelong()
    {
        QImage image(200, 150, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        {
            QPainter p(&image);
            // With no view the handle is not drawn, so the pixel stays white.
            tool->drawPointDefault(&p, QPointF(40, 40), true); // no view: nothing
        }
        QCOMPARE(image.pixel(40, 40), qRgb(255, 255, 255));
        useView();
        view->transform()->setScale(2.0, QPointF(0, 0));
        // The handle is expected at the view position of canvas (40, 40), not at that position
        // moved by the painter's translation.
        const QPoint mapped = view->transform()->map(QPointF(40, 40)).toPoint();
        {
            QPainter p(&image);
            p.translate(-30, -30); // the handle resets the transform it is given
            tool->drawPointDefault(&p, QPointF(40, 40), true);
            // drawPoint with its last argument false is checked at (150, 20) itself, and with the
            // given pen and brush rather than the defaults.
            tool->drawPoint(&p, QPointF(150, 20), QPen(Qt::NoPen), QBrush(Qt::red), false);
        }
        // The default brush colour fills the handle's centre. Eight pixels to the right is outside
        // it, so the handle reaches less than 8 pixels from its centre.
        QCOMPARE(image.pixel(mapped), QColor(QStringLiteral("#3399FF")).rgb());
        QCOMPARE(image.pixel(mapped + QPoint(8, 0)), qRgb(255, 255, 255));
        QCOMPARE(image.pixel(150, 20), qRgb(255, 0, 0));

        QImage lines(100, 100, QImage::Format_ARGB32_Premultiplied);
        lines.fill(Qt::white);
        {
            QPainter p(&lines);
            p.setPen(QPen(Qt::black, 1));
            // The line through (40, 10.5) and (50, 10.5) is extended across the whole 100×100
            // rectangle, so both image edges on row 10 turn black.
            MTool::drawInfiniteLine(&p, QPointF(40, 10.5), QPointF(50, 10.5), QRectF(0, 0, 100, 100));
            MTool::drawInfiniteLine(&p, QPointF(30.5, 60), QPointF(30.5, 60), QRectF(0, 0, 100, 100));
        }
        QCOMPARE(lines.pixel(0, 10), qRgb(0, 0, 0));
        QCOMPARE(lines.pixel(99, 10), qRgb(0, 0, 0));
        // Equal points have no direction: nothing but a dot at the point.
        QCOMPARE(lines.pixel(30, 0), qRgb(255, 255, 255));
        QCOMPARE(lines.pixel(30, 99), qRgb(255, 255, 255));
    }
};

// QTEST_MAIN supplies main and calls initMain first. The moc include is needed because the
// Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(TestMTool)
#include "tst_mtool.moc"
