/*
 * Exercises MSymmetryTool, the symmetry guide, through an MTools registry attached to a fresh
 * 700×300 document view in every test. init builds the view, registers the tool and activates it.
 * Each test then sets the guide's two points (a centre and a second point that fixes the axis
 * direction) and a symmetry number. It checks one of four things: the images symmetricPoints gives
 * for a point, the number's change signal and its copy in the view's tool values, which presses
 * and drags the handles take, or which overlay pixels are painted.
 */
#include "mevent.h"
#include "msymmetrytool.h"
#include "mtestdocumentview.h"
#include "mtestglcontext.h"
#include "mtesttool.h"
#include "mtestview.h"
#include "mtools.h"
#include "mtoolvalues.h"
#include "mtransform.h"
#include "mwidget.h"

#include <QImage>
#include <QSignalSpy>
#include <QTest>

#include <memory>

// The symmetry guide over the tool values of a real canvas view (never shown,
// so view and canvas positions agree).
namespace {
using Points = QVector<QPointF>;

using MTestTool::near;

// Joins each point's text with spaces; used only as the failure message when an image list
// differs.
QString text(const QPolygonF &points)
{
    QStringList parts;
    for (const QPointF &p : points)
        parts << MTestTool::text(p);
    return parts.join(QLatin1Char(' '));
}
} // namespace

class TestMSymmetryTool : public QObject
{
    Q_OBJECT

public:
    // QTEST_MAIN calls this before it creates the application, so the shared GL contexts are
    // prepared before any view exists.
    static void initMain() { MTestGLContext::prepareSharedContexts(); }

private:
    // Declared view, registry, tool, so default destruction runs tool, registry, view, the same
    // order cleanup uses.
    std::unique_ptr<MWidget> view;
    MTools tools;
    std::unique_ptr<MSymmetryTool> tool;

    // The image has the view's own 700×300 size, so overlay pixels can be checked at view
    // positions.
    QImage overlay() { return MTestTool::overlay(tool.get(), QSize(700, 300)); }

private slots:
    void initTestCase()
    {
        QVERIFY(MTestView::prepare(QSize(100, 80)));
    }

    void init()
    {
        // The registry gets the widget before setTool, and activate(true) shows the guide, so
        // every test starts with a visible guide unless it hides it.
        view.reset(new MTestDocumentView);
        view->resize(700, 300);
        tools.set_widget(view.get());
        tool.reset(new MSymmetryTool(MTool::SymmetryTool));
        tools.setTool(tool.get());
        tool->activate(true);
    }

    void cleanup()
    {
        // Tears down in the reverse of init: the tool, then the registry's widget link, then the
        // view.
        tool.reset();
        tools.set_widget(nullptr);
        view.reset();
    }

    void startsOnTheViewsAxis()
    {
        // A new tool starts on the symmetry point group, with the centre at the origin and the
        // second point 200 above it (y grows downward), and number 1.
        QCOMPARE(tool->pointId(), int(MToolValues::SymmetryPoints));
        QCOMPARE(tool->points(), (Points{{0, 0}, {0, -200}}));
        QCOMPARE(tool->intValue(MToolValues::SymmetryNumber), 1);
    }

    void imagesOfAPoint_data()
    {
        QTest::addColumn<Points>("axis");
        QTest::addColumn<int>("number");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<QPointF>("p");
        QTest::addColumn<Points>("images");
        const Points vertical{{0, 0}, {0, -200}};
        // A hidden guide returns only the point itself, even with number 2.
        QTest::newRow("guide off") << vertical << 2 << false << QPointF(30, 50) << Points{{30, 50}};
        // Number 1 over the vertical axis through the origin flips x: (30, 50) also gives (-30,
        // 50).
        QTest::newRow("1: mirror") << vertical << 1 << true << QPointF(30, 50) << Points{{30, 50}, {-30, 50}};
        // Number 2 adds the flip across the horizontal axis and the half turn: four images, in
        // this order.
        QTest::newRow("2: both axes") << vertical << 2 << true << QPointF(30, 50)
                                      << Points{{30, 50}, {-30, 50}, {-30, -50}, {30, -50}};
        // Number 4 gives four images here, each a quarter turn on from the last about the centre.
        QTest::newRow("4: quarter turns") << vertical << 4 << true << QPointF(10, 0)
                                          << Points{{10, 0}, {0, 10}, {-10, 0}, {0, -10}};
        // Three images 120° apart about (100, 100). (110, 100) is 10 right of the centre, so the
        // others are (100 + 10·cos 120°, 100 ± 10·sin 120°) = (95, 108.66) and (95, 91.34).
        QTest::newRow("3 about a moved centre") << Points{{100, 100}, {100, 0}} << 3 << true << QPointF(110, 100)
                                                << Points{{110, 100}, {95, 108.660254}, {95, 91.339746}};
        // An axis along y = x swaps the coordinates: (10, 0) → (0, 10).
        QTest::newRow("slanted axis") << Points{{0, 0}, {100, 100}} << 1 << true << QPointF(10, 0)
                                      << Points{{10, 0}, {0, 10}};
        // Number 2 about (50, 20). (60, 30) is (+10, +10) from the centre, so the images are at
        // (−10, +10), (−10, −10) and (+10, −10): (40, 30), (40, 10), (60, 10).
        QTest::newRow("2 about a moved centre") << Points{{50, 20}, {50, 0}} << 2 << true << QPointF(60, 30)
                                                << Points{{60, 30}, {40, 30}, {40, 10}, {60, 10}};
        // Equal points give no direction; the mirror is then vertical through the centre: (10, 5)
        // → (0, 5).
        QTest::newRow("no axis: through the centre") << Points{{5, 5}, {5, 5}} << 1 << true << QPointF(10, 5)
                                                     << Points{{10, 5}, {0, 5}};
        // Numbers of zero or below give only the point itself.
        QTest::newRow("0") << vertical << 0 << true << QPointF(30, 50) << Points{{30, 50}};
        QTest::newRow("negative") << vertical << -3 << true << QPointF(30, 50) << Points{{30, 50}};
    }

    void imagesOfAPoint()
    {
        QFETCH(Points, axis);
        QFETCH(int, number);
        QFETCH(bool, shown);
        QFETCH(QPointF, p);
        QFETCH(Points, images);
        // Points and number are set before activate(shown), so the "guide off" row hides a guide
        // that already has number 2.
        tool->setPoints(axis);
        tool->setSymmetryNumber(number);
        tool->activate(shown);
        const QPolygonF result = tool->symmetricPoints(p);
        // Sizes are compared first, so the per-index loop cannot read past either list.
        QVERIFY2(result.size() == images.size(), qPrintable(text(result)));
        // Images are matched in order with a tolerance, since the rotated rows carry decimals such
        // as 108.660254.
        for (int i = 0; i < images.size(); ++i)
            QVERIFY2(near(result.at(i), images.at(i)), qPrintable(text(result)));
    }

    void numberSignalsOnlyChanges()
    {
        QSignalSpy spy(tool.get(), &MSymmetryTool::symmetryNumberChanged);
        // Setting the number the tool already has (1 at start) emits nothing.
        tool->setSymmetryNumber(1);
        QCOMPARE(spy.count(), 0);
        tool->setSymmetryNumber(6);
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0).at(0).toInt(), 6);
        // The new number also lands in the view's tool values under SymmetryNumber.
        QCOMPARE(view->toolValues()->intValue(MToolValues::SymmetryNumber), 6);
    }

    void handlesTakePressesAndDrags_data()
    {
        QTest::addColumn<bool>("locked");
        QTest::addColumn<QPointF>("pressAt");
        QTest::addColumn<bool>("taken");
        QTest::addColumn<Points>("after");
        // Axis (100, 100) - (100, 50), handles of 12 view pixels, drag by (+40, +20).
        QTest::newRow("centre moves the axis") << false << QPointF(104, 96) << true << Points{{140, 120}, {140, 70}};
        // A press on the second point moves only that point, so the axis turns about the fixed
        // centre to (140, 70).
        QTest::newRow("second point turns it") << false << QPointF(100, 50) << true << Points{{100, 100}, {140, 70}};
        // (100, 75) lies on the axis, 25 from each handle, so neither the cursor check nor the
        // press takes it.
        QTest::newRow("beside the handles") << false << QPointF(100, 75) << false << Points{{100, 100}, {100, 50}};
        // A locked guide ignores even a press right on its centre.
        QTest::newRow("locked") << true << QPointF(100, 100) << false << Points{{100, 100}, {100, 50}};
    }

    void handlesTakePressesAndDrags()
    {
        QFETCH(bool, locked);
        QFETCH(QPointF, pressAt);
        QFETCH(bool, taken);
        QFETCH(Points, after);
        tool->setPoints({QPointF(100, 100), QPointF(100, 50)});
        tool->set_locked(locked);
        // updateCursor reports whether a handle lies under the position, and shows the move cursor
        // only in that case.
        QCOMPARE(tool->updateCursor(pressAt, 1.0), taken);
        QCOMPARE(tool->cursor().shape(), taken ? Qt::SizeAllCursor : Qt::ArrowCursor);
        MEvent press = MTestTool::leftSample(MEvent::Press, pressAt);
        QCOMPARE(tool->mousePressEvent(&press), taken);
        if (taken) {
            // The move goes to the grabbed handle's own position plus (40, 20), not to the press
            // position plus that offset. Presses with y above 75 (lower on screen) grab the
            // centre; the rest grab the second point.
            const QPointF grabbed = pressAt.y() > 75 ? QPointF(100, 100) : QPointF(100, 50);
            MEvent move = MTestTool::leftSample(MEvent::Move, grabbed + QPointF(40, 20));
            tool->mouseMoveEvent(&move);
        }
        // Untaken presses leave both points as they were set.
        QCOMPARE(tool->points(), after);
    }

    void hiddenGuidesTakeNoPress()
    {
        tool->activate(false);
        MEvent press = MTestTool::leftSample(MEvent::Press, QPointF(0, 0));
        // A hidden guide takes no press, even at its own centre (0, 0).
        QVERIFY(!tool->mousePressEvent(&press));
    }

    void drawsItsAxisOrRays_data()
    {
        QTest::addColumn<int>("number");
        QTest::addColumn<bool>("locked");
        QTest::addColumn<Points>("drawn");
        QTest::addColumn<Points>("empty");
        // Centre (300, 150), second point (300, 90): up from the centre.
        QTest::newRow("1: the axis both ways") << 1 << false << Points{{300, 120}, {300, 180}, {300, 150}}
                                               << Points{{330, 150}, {270, 150}};
        // Number 3 draws rays from the centre only: the ray up along the axis is there, while the
        // points straight down and to the right fall between rays.
        QTest::newRow("3: three rays") << 3 << false << Points{{300, 120}} << Points{{300, 180}, {330, 150}};
        // Number 4 draws four rays at quarter turns, a cross; (320, 130) lies on a diagonal
        // between them.
        QTest::newRow("4: a cross") << 4 << false << Points{{300, 120}, {300, 180}, {330, 150}, {270, 150}}
                                    << Points{{320, 130}};
        // Locked, the axis is still drawn, but (304, 94), just beside the second point, stays
        // empty because no handle is painted.
        QTest::newRow("locked: no handles") << 1 << true << Points{{300, 120}} << Points{{304, 94}};
        // Unlocked, the handle around the second point covers (304, 94).
        QTest::newRow("unlocked: handles") << 1 << false << Points{{304, 94}} << Points{{330, 150}};
    }

    void drawsItsAxisOrRays()
    {
        QFETCH(int, number);
        QFETCH(bool, locked);
        QFETCH(Points, drawn);
        QFETCH(Points, empty);
        // Centre (300, 150), second point 60 above it at (300, 90).
        tool->setPoints({QPointF(300, 150), QPointF(300, 90)});
        tool->setSymmetryNumber(number);
        tool->set_locked(locked);
        const QImage image = overlay();
        for (const QPointF &p : drawn) {
            // Dashed lines: something within two pixels along the ray.
            bool found = false;
            // Points on the vertical line x = 300 are searched up and down, others left and right,
            // so the search follows the ray across a dash gap.
            for (int d = -3; d <= 3 && !found; ++d)
                found = qAlpha(image.pixel(p.toPoint() + QPoint(p.x() == 300 ? 0 : d, p.x() == 300 ? d : 0))) > 0;
            QVERIFY2(found, qPrintable(QStringLiteral("%1, %2").arg(p.x()).arg(p.y())));
        }
        for (const QPointF &p : empty)
            QVERIFY2(qAlpha(image.pixel(p.toPoint())) == 0, qPrintable(QStringLiteral("%1, %2").arg(p.x()).arg(p.y())));
        // Once hidden, the guide paints nothing: the overlay equals a fully transparent image of
        // the same size and format.
        tool->activate(false);
        QImage blank(700, 300, QImage::Format_ARGB32_Premultiplied);
        blank.fill(Qt::transparent);
        QCOMPARE(overlay(), blank);
    }
};

QTEST_MAIN(TestMSymmetryTool)
#include "tst_msymmetrytool.moc"
