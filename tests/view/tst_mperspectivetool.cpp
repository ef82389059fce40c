/*
 * A single MTools registry with its brushes, colours and main window is built once in
 * initTestCase, and every test reaches the perspective tool through it. init gives each test a new
 * view, all vanishing points and guide lines on, lock angle 20, points and figures reset to
 * exactly one box at the default corner, and an empty undo stack. cleanup deactivates the tool and
 * detaches the view before destroying it. Tests press and drag the tool with MEvent samples made
 * directly, so the view's pointer smoothing plays no part. They then read its points, figures,
 * properties, signals, undo steps and the painted layer.
 */
#include "mbrush.h"
#include "mbrushlist.h"
#include "mbrushtool.h"
#include "mcanvas.h"
#include "mcolorlist.h"
#include "mevent.h"
#include "mperspectivetool.h"
#include "mperspectivewidget.h"
#include "msettings.h"
#include "mtestcanvas.h"
#include "mtestdocumentview.h"
#include "mtestfolder.h"
#include "mtestglcontext.h"
#include "mtestspy.h"
#include "mtesttool.h"
#include "mtestview.h"
#include "mtexturelayer.h"
#include "mtools.h"
#include "mtoolvalues.h"
#include "mundostack.h"
#include "mwidget.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QMainWindow>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>
#include <QVector2D>

#include <memory>

// The perspective guide of the registry over a real canvas view that was
// never shown (view and canvas positions agree): its boxes, the alignment it
// offers other tools, its handles, printing, its settings and its panel.
namespace {
using Points = QVector<QPointF>;
using MTestTool::near;
using MTestTool::text;

// The distance from p to the infinite line through a and b.
double offLine(const QPointF &p, const QPointF &a, const QPointF &b)
{
    // The cross product of p - a with the unit direction of the line is the signed distance from
    // the line. For example p (0, 5), a (0, 0), b (10, 0) gives d (1, 0), v (0, 5) and 0 * 0 - 5 *
    // 1 = -5, so the result is 5.
    const QVector2D d = QVector2D(b - a).normalized();
    const QVector2D v(p - a);
    return std::abs(double(v.x() * d.y() - v.y() * d.x()));
}
} // namespace

class TestMPerspectiveTool : public QObject
{
    Q_OBJECT

public:
    // Runs before the application object is created, so the shared GL contexts exist for every
    // view.
    static void initMain() { MTestGLContext::prepareSharedContexts(); }

private:
    // Its path is the second folder handed to MBrushList in initTestCase.
    MTestFolder folders;
    // Reset in cleanupTestCase, before the registry that was given it is destroyed.
    std::unique_ptr<MBrushList> brushes;
    QMainWindow window;
    // Before the registry, so that it outlives the tools following it.
    MColorList colors;
    // After the window, so that it goes before the window's bars it is bound to.
    std::unique_ptr<MTools> registry{new MTools};
    // A new view per test, made in init and destroyed in cleanup.
    std::unique_ptr<MWidget> view;

    MTools *tools() const { return registry.get(); }
    // Looked up on each call; initTestCase checks that the registry has one.
    MPerspectiveTool *tool() const { return tools()->tool<MPerspectiveTool>(MTool::PerspectiveTool); }
    MCanvas *canvas() const { return view->canvas(); }
    MUndoStack *undo() const { return canvas()->undoStack(); }

    bool painted(const QPointF &p) const
    {
        // Layer pixels are read from the GPU, so the canvas context has to be current.
        canvas()->makeCurrent();
        // Painted means any alpha at that point of the current layer.
        return qAlpha(MTestCanvas::pixelAt(canvas()->layers()->current(), p.toPoint())) > 0;
    }

    bool press(const QPointF &p, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        MEvent e = MTestTool::leftSample(MEvent::Press, p);
        e.modifiers = modifiers;
        // Returns whether the tool took the press; tests rely on false when the tool declines it.
        return tool()->mousePressEvent(&e);
    }

    // A press and one move, with no release, so the tool is still in its drag when the test reads
    // dragMode and figureHandle.
    void drag(const QPointF &from, const QPointF &to, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QVERIFY(press(from, modifiers));
        MEvent e = MTestTool::leftSample(MEvent::Move, to);
        e.modifiers = modifiers;
        tool()->mouseMoveEvent(&e);
    }

    // One figure at the default corner, all vanishing points in use.
    void oneFigure()
    {
        // Removes figures until none are left, then adds one, so the guide has exactly one box
        // however many the last test left.
        while (!tool()->figures().isEmpty())
            tool()->removeControlPoint();
        tool()->addControlPoint();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(MTestView::prepare(QSize(1200, 600)));
        // Drops the stored perspective options, so the tool is built from its defaults.
        MSettings::instance()->remove(QStringLiteral("Perspective"));
        brushes.reset(new MBrushList(QStringLiteral(KALMI_BIN_DIR "/datas/brushes/"), folders.path()));
        tools()->setBrushes(brushes.get());
        colors.setColor(QColor(200, 20, 10));
        tools()->setColors(&colors);
        // The brushes and colours are handed over before init.
        tools()->init(&window);
        QVERIFY(tool());
    }

    void init()
    {
        // Off for every test, because figureHandleDrags turns grid snapping on.
        MSettings::instance()->set_alignToGrid(false);
        view.reset(new MTestDocumentView);
        view->resize(700, 300);
        // The tool is given the new view before it is reset and activated.
        tools()->set_widget(view.get());
        tool()->set_locked(false);
        // Each option is turned on by property name, with all three vanishing points in use.
        for (const char *flag : {"leftVanishingPoint", "rightVanishingPoint", "verticalVanishingPoint", "showLines",
                                 "lockLines"})
            tool()->setProperty(flag, true);
        tool()->set_lockAngle(20);
        // reset brings back the default distances and corner; resetPoints then lays the points out
        // again.
        tool()->reset();
        tool()->resetPoints();
        tools()->activate(MTool::PerspectiveTool, true);
        oneFigure();
        MBrush *brush = brushes->currentBrush();
        brush->setRadius(2);
        brush->setHardness(1.0);
        // Auto extent is turned off before any test paints on the paper.
        canvas()->paper()->setAutoExtent(false);
        // Emptied so that printing tests can count from zero.
        undo()->clear();
    }

    void cleanup()
    {
        // Deactivated and detached before the view is destroyed, so the registry never keeps a
        // view that is gone.
        tools()->activate(MTool::PerspectiveTool, false);
        tools()->set_widget(nullptr);
        view.reset();
    }

    void cleanupTestCase() { brushes.reset(); }

    // The arms head for the vanishing points in use, else run along the
    // canvas axes; every other corner is where construction lines meet.
    void figureGeometry_data()
    {
        QTest::addColumn<bool>("left");
        QTest::addColumn<bool>("right");
        QTest::addColumn<bool>("vertical");
        QTest::addColumn<QPointF>("L");
        QTest::addColumn<QPointF>("R");
        QTest::addColumn<QPointF>("T");
        // The default corner. towards gives the point 200 away from it in the direction of v:
        // towards (-2000, 0) follows (-2100, 100), about (-0.9989, 0.0476) once normalized, so L
        // is about (-99.8, -90.5).
        const QPointF c(100, -100);
        auto towards = [&c](const QPointF &v) { return c + (QVector2D(v - c).normalized() * 200).toPointF(); };
        const QPointF L = towards({-2000, 0}), R = towards({2000, 0}), T = towards({0, 2000});
        QTest::newRow("three points") << true << true << true << L << R << T;
        // With the vertical point off, that arm runs straight along -y, 200 up from the corner, to
        // (100, -300).
        QTest::newRow("no vertical point") << true << true << false << L << R << c - QPointF(0, 200);
        // With the left point off, that arm runs along the x axis to (-100, -100).
        QTest::newRow("no left point") << false << true << true << c - QPointF(200, 0) << R << T;
        QTest::newRow("one point") << false << true << false << c - QPointF(200, 0) << R << c - QPointF(0, 200);
    }

    void figureGeometry()
    {
        QFETCH(bool, left);
        QFETCH(bool, right);
        QFETCH(bool, vertical);
        QFETCH(QPointF, L);
        QFETCH(QPointF, R);
        QFETCH(QPointF, T);
        tool()->set_leftVanishingPoint(left);
        tool()->set_rightVanishingPoint(right);
        tool()->set_verticalVanishingPoint(vertical);
        MPerspectiveTool::Figure *figure = tool()->figures().first();
        // Switching vanishing points on or off never moves the corner.
        QCOMPARE(figure->corner, QPointF(100, -100));
        const MPerspectiveTool::Corners k = figure->corners();
        QVERIFY2(near(k.L, L) && near(k.R, R) && near(k.T, T), qPrintable(text(k.L) + text(k.R) + text(k.T)));
        // The lines always head for the points' positions, in use or not.
        const QPointF VL(-2000, 0), VR(2000, 0), VV(0, 2000);
        // Each construction corner has to lie on the line toward the vanishing point named in the
        // check, within 1e-3 pixels.
        QVERIFY(offLine(k.G, k.L, VR) < 1e-3 && offLine(k.G, k.R, VL) < 1e-3);
        QVERIFY(offLine(k.TL, k.T, VL) < 1e-3 && offLine(k.TR, k.T, VR) < 1e-3);
        QVERIFY(offLine(k.K, k.TL, VR) < 1e-3 && offLine(k.K, k.TR, VL) < 1e-3);
        if (vertical) {
            QVERIFY(offLine(k.TL, k.L, VV) < 1e-3 && offLine(k.TR, k.R, VV) < 1e-3);
            // The vertical point at y 2000 pulls that arm to a greater y than the corner.
            QVERIFY(k.T.y() > k.c.y());
        } else {
            // Verticals stay parallel to the canvas's y axis.
            QVERIFY(std::abs(k.TL.x() - k.L.x()) < 1e-6 && std::abs(k.TR.x() - k.R.x()) < 1e-6);
        }
    }

    // Construction lines that run parallel meet nowhere: the corner stays
    // where it was rather than jumping to the origin.
    void parallelLinesKeepTheLastCorner()
    {
        MPerspectiveTool::Figure *figure = tool()->figures().first();
        const QPointF before = figure->corners().G;
        // The corner must not already be at the origin, or the check below could not tell a kept
        // corner from one reset to (0, 0).
        QVERIFY(!near(before, QPointF(0, 0)));
        // On the horizon both ground lines are the horizon itself.
        figure->corner = QPointF(100, 0);
        const MPerspectiveTool::Corners k = figure->corners();
        QCOMPARE(k.G, before);
        // A box that never had one is completed as a parallelogram.
        tool()->addControlPoint();
        MPerspectiveTool::Figure *fresh = tool()->figures().last();
        fresh->corner = QPointF(100, 0);
        const MPerspectiveTool::Corners f = fresh->corners();
        // With no earlier result to keep, the missing corner is f.L + f.R - f.c.
        QVERIFY2(near(f.G, f.L + f.R - f.c), qPrintable(text(f.G)));
    }

    void alignToPerspective_data()
    {
        QTest::addColumn<QString>("options");
        QTest::addColumn<QLineF>("segment");
        QTest::addColumn<QPointF>("end");
        const QLineF diagonal(0, 0, 100, -100);
        // The end is projected onto the direction it is closest to, through the start. (0, 0) to
        // (100, 10) is about 5.7 degrees off the horizontal, within the lock angle of 20, so its
        // end becomes (100, 0).
        QTest::newRow("near the horizon") << "" << QLineF(0, 0, 100, 10) << QPointF(100, 0);
        // 45 degrees is more than 20 from every direction, so the segment is kept as it is.
        QTest::newRow("45 degrees stays") << "" << diagonal << diagonal.p2();
        QTest::newRow("lock off") << "unlocked" << QLineF(0, 0, 100, 10) << QPointF(100, 10);
        // 5.7 degrees is more than a lock angle of 5, so nothing snaps.
        QTest::newRow("lock angle smaller than the deviation") << "angle5" << QLineF(0, 0, 100, 10) << QPointF(100, 10);
        // Toward (0, 2000) from (0, -100) is straight down the y axis, and the end (10, 0)
        // projects to (0, 0).
        QTest::newRow("near vertical heads for the vertical point") << "" << QLineF(0, -100, 10, 0) << QPointF(0, 0);
        QTest::newRow("straight up without the vertical point") << "novertical" << QLineF(0, -100, 10, -200)
                                                                << QPointF(0, -200);
        // Off the horizon both horizontal directions deviate alike: left wins.
        QTest::newRow("tie goes left") << "" << QLineF(0, -100, 100, -100) << QPointF(99.7503, -104.9875);
        // Toward (2000, 0) the direction is about (0.99875, 0.0499), and the same projection gives
        // (99.7503, -95.0125).
        QTest::newRow("right alone") << "noleft" << QLineF(0, -100, 100, -100) << QPointF(99.7503, -95.0125);
        QTest::newRow("no direction in use nearby") << "noleft noright" << QLineF(0, -100, 100, -100)
                                                    << QPointF(100, -100);
    }

    void alignToPerspective()
    {
        QFETCH(QString, options);
        QFETCH(QLineF, segment);
        QFETCH(QPointF, end);
        tool()->set_lockLines(!options.contains("unlocked"));
        if (options.contains("angle5"))
            tool()->set_lockAngle(5);
        tool()->set_leftVanishingPoint(!options.contains("noleft"));
        tool()->set_rightVanishingPoint(!options.contains("noright"));
        tool()->set_verticalVanishingPoint(!options.contains("novertical"));
        const QLineF aligned = tool()->alignToPerspective(segment);
        // The start of the segment is always kept.
        QCOMPARE(aligned.p1(), segment.p1());
        QVERIFY2(near(aligned.p2(), end, 1e-3), qPrintable(text(aligned.p2())));
    }

    // Dragging a vanishing point moves it along its axis only.
    void vanishingPointDrags_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QPointF>("to");
        QTest::addColumn<Points>("points");
        QTest::addColumn<QString>("property");
        QTest::addColumn<double>("distance");
        // Only the x of the pointer counts for the left point: (-500, 40) becomes (-500, 0) and a
        // distance of 500.
        QTest::newRow("left") << 1 << QPointF(-500, 40) << Points{{0, 0}, {-500, 0}, {2000, 0}, {0, 2000}}
                              << "leftDistance" << 500.0;
        // Past the centre the distance would be -50; it is held at the minimum of 10, so the point
        // stops at (-10, 0).
        QTest::newRow("left past the centre") << 1 << QPointF(50, 30) << Points{{0, 0}, {-10, 0}, {2000, 0}, {0, 2000}}
                                              << "leftDistance" << 10.0;
        QTest::newRow("right") << 2 << QPointF(700, -20) << Points{{0, 0}, {-2000, 0}, {700, 0}, {0, 2000}}
                               << "rightDistance" << 700.0;
        // The vertical distance may be negative: a point above the horizon at -300.
        QTest::newRow("vertical above") << 3 << QPointF(30, -300) << Points{{0, 0}, {-2000, 0}, {2000, 0}, {0, -300}}
                                        << "verticalDistance" << -300.0;
        // 4 is under the minimum, so the distance becomes 10 with its sign kept.
        QTest::newRow("vertical onto the horizon") << 3 << QPointF(30, 4)
                                                   << Points{{0, 0}, {-2000, 0}, {2000, 0}, {0, 10}}
                                                   << "verticalDistance" << 10.0;
    }

    void vanishingPointDrags()
    {
        QFETCH(int, index);
        QFETCH(QPointF, to);
        QFETCH(Points, points);
        QFETCH(QString, property);
        QFETCH(double, distance);
        // Builds the same string Qt's SIGNAL macro makes, a leading "2" before the signature, so
        // the spy can use a signal named in the data.
        const QByteArray signal = QByteArray("2") + property.toLatin1() + "Changed(double)";
        QSignalSpy spy(tool(), signal.constData());
        drag(tool()->point(index), to);
        // Vanishing point drags report drag mode 1, figure handle drags 2 and refused presses 0.
        QCOMPARE(tool()->dragMode(), 1);
        QCOMPARE(tool()->points(), points);
        QCOMPARE(tool()->property(property.toLatin1().constData()).toDouble(), distance);
        // The signal is sent once, with the stored distance.
        QCOMPARE(spyValues(spy), QVariantList({distance}));
        // A vanishing point drag leaves the box's corner where it was.
        QCOMPARE(tool()->figures().first()->corner, QPointF(100, -100));
    }

    void centreDragMovesTheFiguresUnlessControl_data()
    {
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QPointF>("corner");
        // A plain drag of (50, 30) moves the box too: (100, -100) + (50, 30) = (150, -70).
        QTest::newRow("plain") << int(Qt::NoModifier) << QPointF(150, -70);
        QTest::newRow("control") << int(Qt::ControlModifier) << QPointF(100, -100);
    }

    void centreDragMovesTheFiguresUnlessControl()
    {
        QFETCH(int, modifiers);
        QFETCH(QPointF, corner);
        drag(QPointF(0, 0), QPointF(50, 30), Qt::KeyboardModifiers(modifiers));
        // Either way the centre and all three vanishing points move by (50, 30).
        QCOMPARE(tool()->points(), (Points{{50, 30}, {-1950, 30}, {2050, 30}, {50, 2030}}));
        QCOMPARE(tool()->figures().first()->corner, corner);
    }

    // The corner follows the (snapped) pointer; the arms keep their
    // directions and take the pointer's distance, at least 10.
    void figureHandleDrags_data()
    {
        QTest::addColumn<int>("handle");
        QTest::addColumn<QPointF>("to");
        QTest::addColumn<QPointF>("corner");
        QTest::addColumn<QVector<double>>("arms");
        // With a grid of 10 the corner snaps from (133, -77) to (130, -80); the arms keep their
        // 200.
        QTest::newRow("corner") << 1 << QPointF(133, -77) << QPointF(130, -80) << QVector<double>{200, 200, 200};
        // (100, -400) is 300 from the corner (100, -100), so the left arm becomes 300.
        QTest::newRow("left arm") << 2 << QPointF(100, -400) << QPointF(100, -100) << QVector<double>{300, 200, 200};
        // (103, -96) is only 5 from the corner, so the right arm is held at its minimum of 10.
        QTest::newRow("right arm") << 3 << QPointF(103, -96) << QPointF(100, -100) << QVector<double>{200, 10, 200};
        // (100, 50) is 150 below the corner.
        QTest::newRow("vertical arm") << 4 << QPointF(100, 50) << QPointF(100, -100) << QVector<double>{200, 200, 150};
    }

    void figureHandleDrags()
    {
        QFETCH(int, handle);
        QFETCH(QPointF, to);
        QFETCH(QPointF, corner);
        QFETCH(QVector<double>, arms);
        MSettings::instance()->set_alignToGrid(true);
        MSettings::instance()->set_alignToGridSize(10);
        MPerspectiveTool::Figure *figure = tool()->figures().first();
        const MPerspectiveTool::Corners k = figure->corners();
        // Index 0 is a filler, so handle numbers 1 to 4 pick their positions directly.
        const QPointF from[] = {QPointF(), k.c, k.L, k.R, k.T};
        drag(from[handle], to);
        QCOMPARE(tool()->dragMode(), 2);
        QCOMPARE(tool()->figureHandle(), handle);
        QCOMPARE(figure->corner, corner);
        QCOMPARE(QVector<double>({figure->leftLength, figure->rightLength, figure->height}), arms);
        // Snapping is turned off again, and init also turns it off for the next test.
        MSettings::instance()->set_alignToGrid(false);
    }

    void pressesNotTaken_data()
    {
        QTest::addColumn<QString>("state");
        QTest::newRow("away from every handle") << "";
        QTest::newRow("locked") << "locked";
        QTest::newRow("hidden") << "hidden";
    }

    void pressesNotTaken()
    {
        QFETCH(QString, state);
        tool()->set_locked(state == "locked");
        if (state == "hidden")
            tools()->activate(MTool::PerspectiveTool, false);
        // A free spot when nothing else is in the way; otherwise the centre, which would be taken
        // were the tool unlocked and shown.
        const QPointF target = state.isEmpty() ? QPointF(300, 200) : QPointF(0, 0);
        QVERIFY(!press(target));
        QCOMPARE(tool()->dragMode(), 0);
        // A refused press leaves no drag, and the hover check reports no handle and keeps the
        // arrow cursor.
        QCOMPARE(tool()->updateCursor(target, 1.0), false);
        QCOMPARE(tool()->cursor().shape(), Qt::ArrowCursor);
        if (state.isEmpty())
            QVERIFY(tool()->updateCursor(QPointF(100, -100), 1.0));
    }

    // Every edge of every box is drawn with the brush, all in one step.
    void printIsOneMacro_data()
    {
        QTest::addColumn<bool>("left");
        QTest::addColumn<int>("lines");
        QTest::addColumn<bool>("viaAlt");
        // All three points in use give 12 edges; with the right point alone the printed box has 4.
        QTest::newRow("two points, from the bar") << true << 12 << false;
        QTest::newRow("right only, alt-click") << false << 4 << true;
    }

    void printIsOneMacro()
    {
        QFETCH(bool, left);
        QFETCH(int, lines);
        QFETCH(bool, viaAlt);
        tool()->set_leftVanishingPoint(left);
        // An Alt press anywhere prints the guide and is taken by the tool.
        if (viaAlt)
            QVERIFY(press(QPointF(400, 250), Qt::AltModifier));
        else
            tool()->print();
        // The macro is closed again before the test reads the stack.
        QVERIFY(!MTestCanvas::macroOpen(canvas()));
        QCOMPARE(undo()->count(), 1);
        QCOMPARE(undo()->text(0), QString("Print perspective"));
        // One line of the brush per edge inside the step.
        QCOMPARE(undo()->command(0)->childCount(), lines);
        for (int i = 0; i < lines; ++i)
            QCOMPARE(undo()->command(0)->child(i)->text(), QString("Draw line"));
        const MPerspectiveTool::Corners k = tool()->figures().first()->corners();
        // Brush radius 2 and hardness 1 from init make these points on the printed edges opaque.
        const QPointF middle = (k.T + k.c) / 2;
        QVERIFY(painted(middle));
        // The edge toward L is printed only while the left point is in use.
        QCOMPARE(painted((k.L + k.c) / 2), left);
        // (300, 250) is away from every edge, so printing must not reach it.
        QVERIFY(!painted(QPointF(300, 250)));
        // One canvas undo takes back every printed line.
        canvas()->undo();
        QVERIFY(!painted(middle));
    }

    void printWithoutFiguresRecordsNothing()
    {
        // init left exactly one box; removing it leaves none.
        tool()->removeControlPoint();
        QVERIFY(tool()->figures().isEmpty());
        tool()->print();
        QCOMPARE(undo()->count(), 0);
    }

    void figuresAddedDiagonallyAndRemovedFromTheEnd()
    {
        tool()->addControlPoint();
        tool()->addControlPoint();
        QCOMPARE(tool()->figures().size(), 3);
        // Each new box sits 15 further along the diagonal: (100, -100), (115, -115), (130, -130).
        QCOMPARE(tool()->figures().at(2)->corner, QPointF(130, -130));
        tool()->removeControlPoint();
        QCOMPARE(tool()->figures().size(), 2);
        // Removing takes the last box, so the second one at (115, -115) is kept.
        QCOMPARE(tool()->figures().at(1)->corner, QPointF(115, -115));
    }

    // The distances announce what they store: at least 10 to the sides, and
    // never 0 for the vertical one.
    void distanceSettersAnnounceTheStoredValue_data()
    {
        QTest::addColumn<QString>("property");
        QTest::addColumn<double>("value");
        QTest::addColumn<double>("stored");
        // Side distances are held at 10 or more: 4 and -300 both become 10.
        QTest::newRow("left below the limit") << "leftDistance" << 4.0 << 10.0;
        QTest::newRow("right negative") << "rightDistance" << -300.0 << 10.0;
        QTest::newRow("right") << "rightDistance" << 640.0 << 640.0;
        // 0 becomes 10, and -0.5 becomes -10, keeping its sign with a size of at least 10.
        QTest::newRow("vertical 0") << "verticalDistance" << 0.0 << 10.0;
        QTest::newRow("vertical just above") << "verticalDistance" << -0.5 << -10.0;
        QTest::newRow("vertical above") << "verticalDistance" << -800.0 << -800.0;
    }

    void distanceSettersAnnounceTheStoredValue()
    {
        QFETCH(QString, property);
        QFETCH(double, value);
        QFETCH(double, stored);
        const QByteArray signal = QByteArray("2") + property.toLatin1() + "Changed(double)";
        QSignalSpy spy(tool(), signal.constData());
        // Returns true because the property exists and is writable.
        QVERIFY(tool()->setProperty(property.toLatin1().constData(), value));
        QCOMPARE(tool()->property(property.toLatin1().constData()).toDouble(), stored);
        QCOMPARE(spyValues(spy), QVariantList({stored}));
        // The vanishing points are laid at the stored distance.
        const QPointF expected[] = {{-stored, 0}, {stored, 0}, {0, stored}};
        const int index = property == "leftDistance" ? 1 : property == "rightDistance" ? 2 : 3;
        QCOMPARE(tool()->point(index), expected[index - 1]);
        // The same value again says nothing.
        tool()->setProperty(property.toLatin1().constData(), value);
        QCOMPARE(spy.count(), 1);
    }

    void resetPutsEverythingBack()
    {
        drag(QPointF(0, 0), QPointF(50, 30));
        // Set after the spy-free drag, so the spy below only sees what reset sends.
        tool()->set_leftDistance(500);
        QSignalSpy spy(tool(), &MPerspectiveTool::leftDistanceChanged);
        tool()->reset();
        // Back to the default layout: the centre at the origin and the points 2000 away.
        QCOMPARE(tool()->points(), (Points{{0, 0}, {-2000, 0}, {2000, 0}, {0, 2000}}));
        QCOMPARE(tool()->figures().first()->corner, QPointF(100, -100));
        // Only the change back to 2000 is announced.
        QCOMPARE(spyValues(spy), QVariantList({2000.0}));
    }

    // A fresh start finds the options the last run left.
    void settingsAreReadBackOnAFreshStart()
    {
        MSettings *settings = MSettings::instance();
        settings->remove(QStringLiteral("Perspective"));
        {
            // A tool made outside the registry, whose options have been written to the settings by
            // the time it is destroyed at the end of the block.
            MPerspectiveTool first(MTool::PerspectiveTool);
            QCOMPARE(first.leftDistance(), 2000.0);
            QCOMPARE(first.lockAngle(), 20);
            // Cursor lines start off, and are the only option here turned on.
            QVERIFY(!first.showCursorLines());
            first.set_leftVanishingPoint(false);
            first.set_rightVanishingPoint(false);
            first.set_verticalVanishingPoint(false);
            first.set_leftDistance(1500);
            first.set_rightDistance(2500);
            first.set_verticalDistance(-900);
            first.set_showLines(false);
            first.set_showCursorLines(true);
            first.set_lockLines(false);
            first.set_lockAngle(33);
        }
        // The values are stored under the Perspective group.
        QCOMPARE(settings->value(QStringLiteral("Perspective/rightDistance")).toDouble(), 2500.0);
        QCOMPARE(settings->value(QStringLiteral("Perspective/lockAngle")).toInt(), 33);
        MPerspectiveTool second(MTool::PerspectiveTool, tools());
        QVERIFY(!second.leftVanishingPoint() && !second.rightVanishingPoint() && !second.verticalVanishingPoint());
        QCOMPARE(second.leftDistance(), 1500.0);
        QCOMPARE(second.rightDistance(), 2500.0);
        QCOMPARE(second.verticalDistance(), -900.0);
        QVERIFY(!second.showLines());
        QVERIFY(second.showCursorLines());
        QVERIFY(!second.lockLines());
        QCOMPARE(second.lockAngle(), 33);
        // Built while the view is current: its points lie at the stored distances.
        QCOMPARE(second.points(), (Points{{0, 0}, {-1500, 0}, {2500, 0}, {0, -900}}));
        // Cleared again, so no later test reads these options.
        settings->remove(QStringLiteral("Perspective"));
    }

    // The panel shows the guide as it is each time it opens, and writes only
    // what the painter edits.
    void panelRefreshesAndWritesBack()
    {
        MPerspectiveWidget panel(tool());
        // Dragging the left point to (-750, 0) makes a distance of 750 before the panel first
        // fills.
        drag(tool()->point(1), QPointF(-750, 0));
        panel.objectToWidgets();
        auto *leftBox = panel.findChild<QCheckBox *>("leftCheckBox");
        auto *left = panel.findChild<QDoubleSpinBox *>("leftDistanceSpinBox");
        auto *vertical = panel.findChild<QDoubleSpinBox *>("verticalDistanceSpinBox");
        auto *angle = panel.findChild<QSpinBox *>("lockAngleSpinBox");
        QVERIFY(leftBox && left && vertical && angle);
        // The panel's title is "Grid".
        QCOMPARE(panel.windowTitle(), QString("Grid"));
        QCOMPARE(left->value(), 750.0);
        QVERIFY(leftBox->isChecked());
        // The boxes allow left distances from 10 to 100000, vertical ones down to -100000, and
        // lock angles from 5 to 45.
        QCOMPARE(left->minimum(), 10.0);
        QCOMPARE(left->maximum(), 100000.0);
        QCOMPARE(vertical->minimum(), -100000.0);
        QCOMPARE(angle->minimum(), 5);
        QCOMPARE(angle->maximum(), 45);

        QSignalSpy toolChanges(tool(), &MTool::toolChanged);
        QSignalSpy rights(tool(), &MPerspectiveTool::rightDistanceChanged);
        // Editing a box writes the tool at once and moves the vertical point, without touching the
        // other distances.
        vertical->setValue(-400);
        QCOMPARE(tool()->verticalDistance(), -400.0);
        QCOMPARE(tool()->point(3), QPointF(0, -400));
        QCOMPARE(rights.count(), 0);
        QVERIFY(toolChanges.count() >= 1);
        leftBox->click();
        QVERIFY(!tool()->leftVanishingPoint());
        // The left arm now runs horizontally.
        const MPerspectiveTool::Corners k = tool()->figures().first()->corners();
        // With the left point off, the left arm runs 200 along the x axis from (100, -100).
        QCOMPARE(k.L, QPointF(-100, -100));
        angle->setValue(12);
        QCOMPARE(tool()->lockAngle(), 12);

        // Changes made elsewhere show at the next opening, and filling the
        // boxes writes nothing back.
        tool()->set_rightDistance(3300);
        QSignalSpy verticals(tool(), &MPerspectiveTool::verticalDistanceChanged);
        panel.objectToWidgets();
        QCOMPARE(panel.findChild<QDoubleSpinBox *>("rightDistanceSpinBox")->value(), 3300.0);
        QCOMPARE(verticals.count(), 0);
    }

    // The horizon and the vertical axis in the guide colour, the box's
    // handles while unlocked, nothing while hidden.
    void paintShowsTheGuide()
    {
        // With the centre at (350, 150) the horizon crosses the 700x300 view at y 150.
        tool()->setCenter(QPointF(350, 150));
        // Counts strong-red, mostly opaque pixels over the first 300 columns of one row.
        auto guidePixels = [](const QImage &image, int y) {
            int count = 0;
            for (int x = 0; x < 300; ++x)
                count += image.pixelColor(x, y).red() > 200 && image.pixelColor(x, y).alpha() > 100;
            return count;
        };
        QImage image = MTestTool::overlay(tool(), view->size());
        // Dashed: many pixels of the line, not all.
        const int horizon = guidePixels(image, 150);
        QVERIFY2(horizon > 100 && horizon < 300, qPrintable(QString::number(horizon)));
        // Read after setCenter, which may have moved the box with the centre.
        const QPointF corner = tool()->figures().first()->corner;
        // While unlocked, the corner handle is drawn in #FF6666.
        QCOMPARE(image.pixelColor(corner.toPoint()), QColor("#FF6666"));
        tool()->set_locked(true);
        image = MTestTool::overlay(tool(), view->size());
        // Locked, the handle is no longer drawn there.
        QVERIFY(image.pixelColor(corner.toPoint()) != QColor("#FF6666"));
        tools()->activate(MTool::PerspectiveTool, false);
        image = MTestTool::overlay(tool(), view->size());
        // Inactive, the tool draws no horizon at all.
        QCOMPARE(guidePixels(image, 150), 0);
    }

    // The brush tool's straight line follows the shown guide.
    void brushLinesFollowTheGuide()
    {
        tools()->activate(MTool::BrushTool, true);
        auto *brush = tools()->tool<MBrushTool>(MTool::BrushTool);
        brush->init();
        // A Ctrl press starts a straight line; the next press ends it and draws it.
        MEvent start = MTestTool::leftSample(MEvent::Press, QPointF(100, -50));
        start.modifiers = Qt::ControlModifier;
        tools()->mousePressEvent(&start);
        MEvent end = MTestTool::leftSample(MEvent::Press, QPointF(300, -20));
        tools()->mousePressEvent(&end);
        // The line is one undo step.
        QCOMPARE(undo()->count(), 1);
        // Towards the right vanishing point through the start, the direction
        // closest to the segment: it ends near (300.7, -44.7).
        QVERIFY(painted(QPointF(200, -48)));
        QVERIFY(painted(QPointF(290, -45)));
        // The pointer's own end stays bare, since the line was turned toward the guide.
        QVERIFY(!painted(QPointF(300, -20)));
        // (200, -35) lies on the pointer's straight path, which is not drawn.
        QVERIFY(!painted(QPointF(200, -35)));
    }
};

QTEST_MAIN(TestMPerspectiveTool)
#include "tst_mperspectivetool.moc"
