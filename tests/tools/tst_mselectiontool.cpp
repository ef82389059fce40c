/*
 * Drives the selection tool through the test rig with press, move, release and hover events and
 * key presses, then checks the canvas selection path, its rasterised mask, the tool's build state,
 * its history ring, its overlay image and its option bar. init opens a fresh view and resets
 * shape, mode, star count, selection and undo history before each test, and cleanup closes the
 * view, so no test inherits a selection. The helpers drag, click and buildOutline turn point lists
 * into gestures. masked and painted read pixels of the selection layer and of the current layer
 * after making the canvas current. Outline-building tests check that a finished outline clears the
 * point list and build step.
 */
#include "manimframe.h"
#include "mbrushlist.h"
#include "mbrushstyle.h"
#include "mcanvas.h"
#include "mcolorlist.h"
#include "menumedit.h"
#include "mevent.h"
#include "mselectiontool.h"
#include "mstrokestyle.h"
#include "mtestcanvas.h"
#include "mtesttool.h"
#include "mtesttoolrig.h"
#include "mtestview.h"
#include "mtools.h"
#include "mundostack.h"
#include "mwidget.h"

#include <QAction>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QMainWindow>
#include <QPainterPath>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <QToolBar>

#include <cmath>

// The selection tool over a real canvas view that is never shown, so view
// and canvas positions agree; gestures are handed to the tool as the
// registry hands them.
namespace {
using Points = QVector<QPointF>;
using Bools = QVector<bool>;

// Probes of the combination table: in the prior selection only, in both, in
// the new outline only, in neither.
const Points probes{{125, 125}, {190, 190}, {215, 215}, {270, 270}};

// Wraps a rectangle as a path for the calls that take a finished outline.
QPainterPath rectPath(const QRectF &r)
{
    QPainterPath path;
    path.addRect(r);
    return path;
}
} // namespace

class TestMSelectionTool : public MTestToolRig
{
    Q_OBJECT

public:
    // The rig is told which tool these tests drive, so the events it sends reach the selection
    // tool.
    TestMSelectionTool()
        : MTestToolRig(MTool::SelectionTool)
    {
    }

private:
    // Looks the tool up in the registry each time rather than keeping a pointer.
    MSelectionTool *tool() const { return tools()->tool<MSelectionTool>(MTool::SelectionTool); }

    // The path must hold at least one point. The last point is sent both as a move and as the
    // release, so the release lands where the last move did.
    void drag(const Points &path)
    {
        send(MEvent::Press, path.first());
        for (int i = 1; i < path.size(); ++i)
            send(MEvent::Move, path.at(i));
        send(MEvent::Release, path.last());
    }
    // Press and release at one point with no move in between.
    void click(const QPointF &p)
    {
        send(MEvent::Press, p);
        send(MEvent::Release, p);
    }

    // The gesture that builds an outline of the shape around the square
    // (140, 140)-(260, 260) and ends it.
    void buildOutline(int shape)
    {
        // The shape is set here, so callers need not set it before building.
        tool()->setSelectionShape(shape);
        switch (shape) {
        case MSelectionTool::RectangleSelection:
        case MSelectionTool::EllipseSelection:
            // Corner to corner through the centre, so the rectangle and ellipse share the square's
            // bounds.
            drag({{140, 140}, {200, 200}, {260, 260}});
            break;
        case MSelectionTool::PolygonSelection:
        case MSelectionTool::CurveSelection:
            // Three clicked corners; the hover then supplies the fourth corner (140, 260) as a
            // vertex.
            click({140, 140});
            click({260, 140});
            click({260, 260});
            send(MEvent::Hover, {140, 260});
            // A press on the first point closes the outline.
            click({140, 140});
            break;
        case MSelectionTool::StarSelection:
        case MSelectionTool::RoundedStarSelection:
            // Centre (200, 200) and tip (200, 140) give a radius of 60 and an inner radius of 30,
            // which covers the two middle probes and misses the outer two. Return then applies the
            // star.
            drag({{200, 200}, {200, 170}, {200, 140}});
            QVERIFY(key(Qt::Key_Return));
            break;
        case MSelectionTool::FreeSelection:
            // The release repeats (140, 260), and the free outline is closed back to the start.
            drag({{140, 140}, {260, 140}, {260, 260}, {140, 260}});
            break;
        }
    }

    // Any alpha above zero counts as selected, so soft edges of the mask count too.
    bool masked(const QPointF &p) const
    {
        canvas()->makeCurrent();
        // toPoint rounds to the nearest pixel before the read.
        return qAlpha(MTestCanvas::pixelAt(canvas()->selection()->layer(), p.toPoint())) > 0;
    }
    bool painted(const QPointF &p) const
    {
        canvas()->makeCurrent();
        return qAlpha(MTestCanvas::pixelAt(canvas()->layers()->current(), p.toPoint())) > 0;
    }

    // Pixels of the overlay that are not transparent.
    static int inked(const QImage &image)
    {
        int count = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                count += qAlpha(image.pixel(x, y)) > 0;
        return count;
    }

private slots:
    void initTestCase()
    {
        // Prepared once; each test then opens its own view in init.
        QVERIFY(MTestView::prepare(QSize(800, 600)));
        useTestBrushes();
        // The string names the tool the registry is set up for.
        MTestTool::initRegistry(tools(), &window, QStringLiteral("SelectionTool"));
        QVERIFY(tool());
    }

    void init()
    {
        // Never shown, and 700 by 500, which the overlay tests use as their image size.
        openView(QSize(700, 500));
        tool()->setSelectionShape(MSelectionTool::RectangleSelection);
        tool()->setSelectionMode(MSelectionTool::ReplaceSelectionMode);
        // Six matches the option bar's starting value checked later.
        tool()->setStarCount(6);
        tool()->resetSelection();
        // Tests that count undo steps start from zero.
        undo()->clear();
    }

    void cleanup() { closeView(); }

    void shapesCombineByMode_data()
    {
        QTest::addColumn<int>("shape");
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("prior");
        QTest::addColumn<Bools>("inside");
        // Shape and mode rows use the enum index as the value passed to the tool, so both enums
        // must run from 0 without gaps.
        const QMetaEnum shapes = QMetaEnum::fromType<MSelectionTool::SelectionShape>();
        const QMetaEnum modes = QMetaEnum::fromType<MSelectionTool::SelectionMode>();
        // The prior selection is the square (100, 100)-(200, 200).
        const QVector<Bools> byMode{{false, true, true, false},
                                    {true, true, true, false},
                                    {true, false, false, false},
                                    {false, true, false, false}};
        for (int s = 0; s < shapes.keyCount(); ++s) {
            for (int m = 0; m < modes.keyCount(); ++m)
                QTest::addRow("%s %s", shapes.key(s), modes.key(m)) << s << m << true << byMode.at(m);
        }
        // Without a selection every mode replaces.
        for (int m = 1; m < modes.keyCount(); ++m)
            QTest::addRow("%s without selection", modes.key(m))
                << int(MSelectionTool::RectangleSelection) << m << false << Bools{false, true, true, false};
    }

    void shapesCombineByMode()
    {
        QFETCH(int, shape);
        QFETCH(int, mode);
        QFETCH(bool, prior);
        QFETCH(Bools, inside);
        // Stores the prior selection without touching the mode, which is set only afterwards.
        if (prior)
            tool()->select(QRectF(100, 100, 100, 100));
        tool()->setSelectionMode(mode);
        buildOutline(shape);
        // A finished outline leaves no build step, build path or points behind.
        QCOMPARE(tool()->buildStep(), 0);
        QVERIFY(tool()->buildPath().isEmpty());
        QCOMPARE(tool()->pointCount(), 0);
        const QPainterPath selection = canvas()->selection()->path();
        for (int i = 0; i < probes.size(); ++i) {
            const QString where = MTestTool::text(probes.at(i));
            // The vector path and the rasterised mask must agree at every probe.
            QVERIFY2(selection.contains(probes.at(i)) == inside.at(i), qPrintable(where));
            QVERIFY2(masked(probes.at(i)) == inside.at(i), qPrintable(where));
        }
        QVERIFY(canvas()->selection()->hasSelection());
        QVERIFY(tool()->animFrame()->isStarted());
        // Each applied selection is pushed onto the history.
        QCOMPARE(tool()->selectionHistory().last(), selection);
        // Selection changes never add undo steps.
        QCOMPARE(undo()->count(), 0);
    }

    void aClickWithoutDragChangesNothing_data()
    {
        QTest::addColumn<int>("shape");
        QTest::newRow("rectangle") << int(MSelectionTool::RectangleSelection);
        QTest::newRow("ellipse") << int(MSelectionTool::EllipseSelection);
    }

    void aClickWithoutDragChangesNothing()
    {
        QFETCH(int, shape);
        // Gives a prior selection that a zero-size rectangle or ellipse might wrongly replace or
        // clear.
        tool()->select(QRectF(100, 100, 100, 100));
        const QPainterPath before = canvas()->selection()->path();
        const QList<QPainterPath> history = tool()->selectionHistory();
        tool()->setSelectionShape(shape);
        // A click draws a zero-size shape, which must leave both the selection and the history as
        // they were.
        click({300, 250});
        QCOMPARE(canvas()->selection()->path(), before);
        QCOMPARE(tool()->selectionHistory(), history);
        QCOMPARE(tool()->pointCount(), 0);
    }

    // The view's drag samples trail the pointer: the outline ends where the
    // button is released, not at the last sample.
    void theReleaseEndsTheGesture_data()
    {
        QTest::addColumn<int>("shape");
        QTest::newRow("rectangle") << int(MSelectionTool::RectangleSelection);
        QTest::newRow("ellipse") << int(MSelectionTool::EllipseSelection);
        QTest::newRow("star") << int(MSelectionTool::StarSelection);
    }

    void theReleaseEndsTheGesture()
    {
        QFETCH(int, shape);
        tool()->setSelectionShape(shape);
        send(MEvent::Press, {0, 0});
        send(MEvent::Move, {50, 40});
        // The release is 50, 40 away from the last move, and the outline must still reach it.
        send(MEvent::Release, {100, 80});
        if (shape != MSelectionTool::StarSelection) {
            QCOMPARE(canvas()->selection()->path().boundingRect(), QRectF(0, 0, 100, 80));
            return;
        }
        // For the star, point 0 is the centre and point 1 the tip, which follows the release
        // point.
        QCOMPARE(tool()->point(1), QPointF(100, 80));
        // Dragging a handle ends at the release too; a click on one moves nothing.
        send(MEvent::Press, {100, 80});
        send(MEvent::Move, {120, 80});
        send(MEvent::Release, {150, 80});
        QCOMPARE(tool()->point(1), QPointF(150, 80));
        // Within a few pixels of the tip, so the handle is grabbed, but with no move it must stay
        // at (150, 80).
        click({148, 82});
        QCOMPARE(tool()->point(1), QPointF(150, 80));
        QCOMPARE(tool()->point(0), QPointF(0, 0));
    }

    void polygonClosesOnItsFirstPointOnly()
    {
        tool()->setSelectionShape(MSelectionTool::PolygonSelection);
        click({0, 0});
        click({100, 0});
        // Two points: a press on the first does not close.
        click({0, 0});
        QVERIFY(!canvas()->selection()->hasSelection());
        QCOMPARE(tool()->pointCount(), 2);
        // Backspace takes the last point back; Delete needs Control.
        QVERIFY(key(Qt::Key_Backspace));
        QCOMPARE(tool()->pointCount(), 1);
        // Without Control the tool does not take Delete, and the point count stays the same.
        QVERIFY(!key(Qt::Key_Delete));
        QVERIFY(key(Qt::Key_Delete, Qt::ControlModifier));
        QCOMPARE(tool()->pointCount(), 0);
        click({0, 0});
        click({100, 0});
        click({100, 100});
        // The hover position becomes the cursor point, which is later kept as a vertex.
        send(MEvent::Hover, {0, 100});
        QCOMPARE(tool()->cursorPoint(), QPointF(0, 100));
        click({0, 0});
        // The last hover position is a vertex.
        QCOMPARE(canvas()->selection()->path().boundingRect(), QRectF(0, 0, 100, 100));
        // (10, 90) lies below the diagonal, so only the hovered vertex (0, 100) puts it inside;
        // the triangle from the three clicks would miss it.
        QVERIFY(canvas()->selection()->path().contains(QPointF(10, 90)));
    }

    void starIsEditedThroughThreeHandles()
    {
        tool()->setSelectionShape(MSelectionTool::StarSelection);
        // Drag from centre to tip: radius 60, straight up.
        drag({{0, 0}, {0, -60}});
        QCOMPARE(tool()->pointCount(), 3);
        // While building, the points are exactly the star's handles: centre, tip and one more.
        QCOMPARE(tool()->points(), tool()->starHandles());
        // Building a star does not apply it until it is finished.
        QVERIFY(!canvas()->selection()->hasSelection());
        // The centre carries the whole star.
        const Points before = tool()->points();
        // Pressing on the centre handle and moving by (50, 20) moves all three handles together.
        drag({{0, 0}, {50, 20}});
        QCOMPARE(tool()->pointCount(), 3);
        for (int i = 0; i < 3; ++i)
            QVERIFY2(MTestTool::near(tool()->point(i), before.at(i) + QPointF(50, 20)),
                     qPrintable(MTestTool::text(tool()->point(i))));
        // The tip alone moves the tip.
        drag({{50, -40}, {50, -100}});
        QVERIFY(MTestTool::near(tool()->point(1), QPointF(50, -100)));
        QVERIFY(MTestTool::near(tool()->point(0), QPointF(50, 20)));
        QVERIFY(!canvas()->selection()->hasSelection());
        // A press on the empty canvas applies the star and starts another.
        send(MEvent::Press, {-300, -200});
        QVERIFY(canvas()->selection()->hasSelection());
        QVERIFY(canvas()->selection()->path().contains(QPointF(50, 20)));
        // The applied star's top is the tip's y, -100.
        QCOMPARE(canvas()->selection()->path().boundingRect().top(), -100.0);
        // The new star starts with two points at build step 1.
        QCOMPARE(tool()->pointCount(), 2);
        QCOMPARE(tool()->buildStep(), 1);
    }

    void starCountSetsTheOutline_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("tips");
        QTest::newRow("three") << 3 << 3;
        QTest::newRow("default") << 6 << 6;
        // No tips would divide the turn by zero; the bar's range holds.
        QTest::newRow("zero") << 0 << 1;
        QTest::newRow("negative") << -4 << 1;
        QTest::newRow("above the bar") << 100 << 64;
    }

    void starCountSetsTheOutline()
    {
        QFETCH(int, count);
        QFETCH(int, tips);
        tool()->setSelectionShape(MSelectionTool::StarSelection);
        tool()->setStarCount(count);
        QCOMPARE(tool()->starCount(), tips);
        // A tip radius of 80, straight up from the origin.
        drag({{0, 0}, {0, -80}});
        const QPolygonF star = tool()->starPolygon();
        // Tips and inner corners alternate, two vertices per tip.
        QCOMPARE(star.size(), 2 * tips);
        for (int i = 0; i < star.size(); ++i) {
            const double r = std::hypot(star.at(i).x(), star.at(i).y());
            // Even indices are tips at radius 80; odd ones are inner corners at half that, 40.
            QVERIFY2(std::abs(r - (i % 2 == 0 ? 80.0 : 40.0)) < 1e-6, qPrintable(MTestTool::text(star.at(i))));
        }
        // The first inner corner lies half a step clockwise of the tip.
        const QPointF inner = star.at(1);
        // For three tips, pi / 3 gives the inner corner (40 sin 60°, -40 cos 60°), about (34.6,
        // -20); negative y is up on screen.
        QVERIFY2(MTestTool::near(inner, QPointF(40 * std::sin(M_PI / tips), -40 * std::cos(M_PI / tips))),
                 qPrintable(MTestTool::text(inner)));
        QVERIFY(!tool()->buildPath().isEmpty());
    }

    void roundedStarCutsItsTips()
    {
        tool()->setSelectionShape(MSelectionTool::RoundedStarSelection);
        drag({{0, 0}, {0, -80}});
        const QPainterPath rounded = tool()->buildPath();
        // Curves, not a polygon: the tips are cut round.
        QVERIFY(rounded.elementCount() > 12);
        // One unit inside the tip radius is already cut away, while (0, -50) is still inside.
        QVERIFY(!rounded.contains(QPointF(0, -79)));
        QVERIFY(rounded.contains(QPointF(0, -50)));
    }

    void historyKeepsTheLastTenAndWraps()
    {
        // Eleven selections, at x = 0, 10, ..., 100; the first is dropped once the history holds
        // ten.
        for (int i = 0; i < 11; ++i)
            tool()->select(QRectF(i * 10, 0, 5, 5));
        const QList<QPainterPath> history = tool()->selectionHistory();
        QCOMPARE(history.size(), 10);
        // The oldest kept entry is the second selection, at x = 10.
        QCOMPARE(history.first().boundingRect(), QRectF(10, 0, 5, 5));
        QCOMPARE(tool()->historyIndex(), 9);
        // From index 9 back to 8, which holds the selection at x = 90.
        tool()->previousSelection();
        QCOMPARE(canvas()->selection()->path().boundingRect(), QRectF(90, 0, 5, 5));
        QCOMPARE(tool()->historyIndex(), 8);
        // Index 8 to 9, then past the newest it wraps to 0, the entry at x = 10.
        tool()->nextSelection();
        tool()->nextSelection();
        // Past the newest comes the oldest; stepping adds nothing.
        QCOMPARE(canvas()->selection()->path().boundingRect(), QRectF(10, 0, 5, 5));
        QCOMPARE(tool()->historyIndex(), 0);
        // Back from 0 it wraps to 9, the newest entry at x = 100.
        tool()->previousSelection();
        QCOMPARE(tool()->historyIndex(), 9);
        QCOMPARE(canvas()->selection()->path().boundingRect(), QRectF(100, 0, 5, 5));
        QCOMPARE(tool()->selectionHistory().size(), 10);
        // Items set their selection themselves and only store it here.
        tool()->storeClip(rectPath(QRectF(1, 1, 2, 2)));
        tool()->storeClip(QPainterPath());
        QCOMPARE(tool()->selectionHistory().last().boundingRect(), QRectF(1, 1, 2, 2));
        QCOMPARE(canvas()->selection()->path().boundingRect(), QRectF(100, 0, 5, 5));
    }

    void wholeSelectionCommands()
    {
        const QRectF painted = canvas()->paper()->paintedRect();
        // With nothing selected, inverting selects the whole painted rectangle.
        tool()->invertSelection();
        QCOMPARE(canvas()->selection()->path().boundingRect(), painted);
        tool()->select(QRectF(0, 0, 100, 100));
        tool()->invertSelection();
        QVERIFY(!canvas()->selection()->path().contains(QPointF(50, 50)));
        QVERIFY(canvas()->selection()->path().contains(QPointF(-50, -50)));
        QVERIFY(masked(QPointF(-50, -50)));
        QVERIFY(!masked(QPointF(50, 50)));
        tool()->resetSelection();
        QVERIFY(!canvas()->selection()->hasSelection());
        QVERIFY(!masked(QPointF(-50, -50)));
        tool()->selectAll();
        QCOMPARE(canvas()->selection()->path().boundingRect(), painted);
        // A finished outline may come from elsewhere and combine by the mode.
        tool()->setSelectionMode(MSelectionTool::SubtractSelectionMode);
        // Starting from select all, taking away all but the rightmost 100 units leaves a 100-wide
        // strip: right - 50 is inside and right - 150 is not.
        tool()->setSelectionPath(rectPath(canvas()->paper()->paintedRect().adjusted(0, 0, -100, 0)));
        QVERIFY(canvas()->selection()->path().contains(QPointF(painted.right() - 50, 0)));
        QVERIFY(!canvas()->selection()->path().contains(QPointF(painted.right() - 150, 0)));
        // An outline being built is abandoned by a plain set.
        tool()->setSelectionShape(MSelectionTool::PolygonSelection);
        click({0, 0});
        // One polygon point is pending; setSelection drops it and replaces the selection outright.
        tool()->setSelection(rectPath(QRectF(5, 5, 5, 5)));
        QCOMPARE(tool()->pointCount(), 0);
        QCOMPARE(canvas()->selection()->path().boundingRect(), QRectF(5, 5, 5, 5));
        // None of these whole-selection commands adds an undo step.
        QCOMPARE(undo()->count(), 0);
    }

    void marchingAntsRunWhileThereIsAnOutline()
    {
        const QSize size = view()->size();
        MAnimFrame *ants = tool()->animFrame();
        tool()->select(QRectF(100, 100, 300, 200));
        QVERIFY(ants->isStarted());
        // The marching ants step every 100 ms.
        QCOMPARE(ants->timer()->interval(), 100);
        const QImage first = MTestTool::overlay(tool(), size);
        // The 300 by 200 rectangle's edge is about 1000 pixels long, so even dashed it inks well
        // over 300.
        QVERIFY(inked(first) > 300);
        const int offset = ants->dashOffset;
        // Waits, up to Qt Test's default timeout, for the timer to move the dashes.
        QTRY_VERIFY(ants->dashOffset != offset);
        // The dashes move along the outline.
        QVERIFY(MTestTool::overlay(tool(), size) != first);
        // Other tools keep the outline on screen.
        tools()->activate(MTool::BrushTool, true);
        QVERIFY(!ants->isStarted());
        QVERIFY(inked(MTestTool::overlay(tool(), size)) > 300);
        tools()->activate(MTool::SelectionTool, true);
        QVERIFY(ants->isStarted());
        // An outline around the whole view has no edge to show.
        tool()->select(canvas()->paper()->paintedRect().adjusted(-2000, -2000, 2000, 2000));
        QCOMPARE(inked(MTestTool::overlay(tool(), size)), 0);
        tool()->resetSelection();
        QVERIFY(!ants->isStarted());
        QCOMPARE(inked(MTestTool::overlay(tool(), size)), 0);
    }

    void outlineUnderConstructionIsDrawn()
    {
        const QSize size = view()->size();
        tool()->setSelectionShape(MSelectionTool::PolygonSelection);
        click({0, 0});
        click({100, 0});
        send(MEvent::Hover, {100, 100});
        QVERIFY(inked(MTestTool::overlay(tool(), size)) > 100);
        // Escape drops the points under construction, and the overlay goes blank with them.
        QVERIFY(key(Qt::Key_Escape));
        QCOMPARE(tool()->pointCount(), 0);
        QCOMPARE(inked(MTestTool::overlay(tool(), size)), 0);
    }

    void returnAndEnterApply_data()
    {
        QTest::addColumn<int>("key");
        QTest::newRow("return") << int(Qt::Key_Return);
        QTest::newRow("keypad enter") << int(Qt::Key_Enter);
        // Space applies the outline too, like Return and Enter.
        QTest::newRow("space") << int(Qt::Key_Space);
    }

    void returnAndEnterApply()
    {
        QFETCH(int, key);
        tool()->setSelectionShape(MSelectionTool::PolygonSelection);
        click({0, 0});
        click({100, 0});
        send(MEvent::Hover, {100, 100});
        QVERIFY(this->key(key));
        QCOMPARE(canvas()->selection()->path().boundingRect(), QRectF(0, 0, 100, 100));
        // Keys that are not bound to the tool are not taken.
        QVERIFY(!this->key(Qt::Key_A));
    }

    void otherButtonsAreNotTaken()
    {
        MEvent e = MTestTool::leftSample(MEvent::Press, {0, 0});
        // The same sample with the right button must be refused and add no point.
        e.button = Qt::RightButton;
        QVERIFY(!tool()->mousePressEvent(&e));
        QCOMPARE(tool()->pointCount(), 0);
    }

    void withoutAViewNothingHappens()
    {
        // With no view, each command must return without changing the selection, and drawing the
        // overlay must still give a non-null image.
        tools()->set_widget(nullptr);
        tool()->selectAll();
        tool()->invertSelection();
        tool()->fillSelection();
        tool()->resetSelection();
        tool()->previousSelection();
        QVERIFY(!MTestTool::overlay(tool(), QSize(10, 10)).isNull());
        // The view is restored before the check, so that the rest of the test and cleanup have a
        // widget.
        tools()->set_widget(view());
        QVERIFY(!canvas()->selection()->hasSelection());
    }

    void fillSelectionClosesTheOutlineFirst()
    {
        colors()->setColor(QColor(200, 0, 0));
        tool()->setSelectionShape(MSelectionTool::PolygonSelection);
        click({0, 0});
        click({100, 0});
        send(MEvent::Hover, {100, 100});
        // The pending outline (0, 0), (100, 0) and hover (100, 100) is closed into a triangle
        // before filling.
        tool()->fillSelection();
        QCOMPARE(undo()->count(), 1);
        QCOMPARE(undo()->text(0), QStringLiteral("Fill path"));
        // (60, 30) is above the diagonal and inside; (30, 60) is below it; (150, 30) is right of x
        // = 100.
        QVERIFY(painted({60, 30}));
        QVERIFY(!painted({30, 60}));
        QVERIFY(!painted({150, 30}));
        canvas()->undo();
        QVERIFY(!painted({60, 30}));
        // With no selection the whole document is filled.
        tool()->resetSelection();
        // With nothing selected, the fill covers the whole document, out to points far from the
        // origin.
        tool()->fillSelection();
        QVERIFY(painted({-390, 290}));
    }

    void strokeSelectionPaintsTheOutlineUnclipped()
    {
        tool()->select(QRectF(-100, -100, 200, 200));
        tool()->strokeSelection();
        QCOMPARE(undo()->count(), 1);
        QCOMPARE(undo()->text(0), QStringLiteral("Brush stroke"));
        // Paint on both sides of the edge, none in the middle.
        QVERIFY(painted({-100, 0}));
        QVERIFY(painted({-101, 0}));
        QVERIFY(!painted({0, 0}));
        // The stroke was drawn unclipped, yet the selection's clip setting is still on afterwards.
        QVERIFY(canvas()->selection()->clipStroke());
        // Nothing to stroke, nothing recorded.
        tool()->resetSelection();
        tool()->strokeSelection();
        // The undo count stays at 1.
        QCOMPARE(undo()->count(), 1);
    }

    void pickedColoursGoByModifier_data()
    {
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QColor>("picked");
        QTest::newRow("none") << int(Qt::NoModifier) << "brush" << QColor(1, 2, 3);
        QTest::newRow("shift") << int(Qt::ShiftModifier) << "gradient" << QColor(4, 5, 6);
        QTest::newRow("control") << int(Qt::ControlModifier) << "stroke" << QColor(7, 8, 9);
        // With both modifiers the stroke colour is still the one picked, so Control wins over
        // Shift.
        QTest::newRow("control and shift") << int(Qt::ControlModifier | Qt::ShiftModifier) << "stroke"
                                           << QColor(10, 11, 12);
    }

    void pickedColoursGoByModifier()
    {
        QFETCH(int, modifiers);
        QFETCH(QString, target);
        QFETCH(QColor, picked);
        // The three colours are saved so they can be put back after the row, and each data row
        // starts from the same colours.
        const QColor brush = tool()->brushStyle()->brushColor();
        const QColor gradient = tool()->brushStyle()->gradientColor();
        const QColor stroke = tool()->strokeStyle()->strokeColor();
        colors()->setColor(picked, Qt::KeyboardModifiers(modifiers));
        QCOMPARE(tool()->brushStyle()->brushColor(), target == "brush" ? picked : brush);
        QCOMPARE(tool()->brushStyle()->gradientColor(), target == "gradient" ? picked : gradient);
        QCOMPARE(tool()->strokeStyle()->strokeColor(), target == "stroke" ? picked : stroke);
        tool()->brushStyle()->set_brushColor(brush);
        tool()->brushStyle()->set_gradientColor(gradient);
        tool()->strokeStyle()->set_strokeColor(stroke);
    }

    void optionBarDrivesTheTool()
    {
        QToolBar *bar = tools()->toolBar(MTool::SelectionTool);
        QVERIFY(bar);
        auto *shape = window.findChild<MEnumEdit *>(QStringLiteral("selectionShapeEdit"));
        auto *mode = window.findChild<MEnumEdit *>(QStringLiteral("selectionModeEdit"));
        auto *corners = window.findChild<QSpinBox *>(QStringLiteral("starCornersBox"));
        QVERIFY(shape && mode && corners);
        QCOMPARE(shape->maximumWidth(), 150);
        QCOMPARE(mode->maximumWidth(), 150);
        auto *shapeCombo = shape->findChild<QComboBox *>();
        // Seven shapes and four modes, each shape entry with an icon.
        QCOMPARE(shapeCombo->count(), 7);
        QCOMPARE(mode->findChild<QComboBox *>()->count(), 4);
        for (int i = 0; i < shapeCombo->count(); ++i)
            QVERIFY2(!shapeCombo->itemIcon(i).isNull(), qPrintable(shapeCombo->itemText(i)));
        // The same 1 to 64 range that setStarCount clamps to.
        QCOMPARE(corners->minimum(), 1);
        QCOMPARE(corners->maximum(), 64);
        QCOMPARE(corners->value(), 6);
        QStringList labels;
        for (QLabel *label : window.findChildren<QLabel *>())
            labels << label->text();
        QVERIFY(labels.contains(QStringLiteral("Star corners")));

        // The combo's index is passed as a shape enum value, so index and value must agree.
        shapeCombo->setCurrentIndex(MSelectionTool::EllipseSelection);
        QCOMPARE(tool()->selectionShape(), int(MSelectionTool::EllipseSelection));
        mode->setValue(MSelectionTool::IntersectionSelectionMode);
        QCOMPARE(tool()->selectionMode(), int(MSelectionTool::IntersectionSelectionMode));
        corners->setValue(9);
        QCOMPARE(tool()->starCount(), 9);
        // Shown only while the tool is current.
        QVERIFY(!bar->isHidden());
        tools()->activate(MTool::BrushTool, true);
        QVERIFY(bar->isHidden());
        tools()->activate(MTool::SelectionTool, true);
        QVERIFY(!bar->isHidden());
    }
};

QTEST_MAIN(TestMSelectionTool)
#include "tst_mselectiontool.moc"
