#include "mcanvas.h"
#include "menum.h"
#include "mgradienttool.h"
#include "mmainwindow.h"
#include "msettings.h"
#include "mtestglcontext.h"
#include "mtestmainwindow.h"
#include "mtestpixels.h"
#include "mtestscreenshot.h"
#include "mtools.h"
#include "mtransform.h"
#include "mundostack.h"
#include "mwidget.h"

#include <QAction>
#include <QLineF>
#include <QPolygonF>
#include <QTest>

#include <memory>

// A rotated view shows the page and nothing of the box around it: the
// transparent paper's checkerboard, a coloured paper, and the gradient
// tool's preview and what it lands, read back from the view's frame.
namespace {
// Odd sides: the page's edges lie between the canvas's pixels.
constexpr int W = 301;
constexpr int H = 201;

// The distance from p to the outline of the polygon.
double distanceToOutline(const QPolygonF &polygon, const QPointF &p)
{
    double nearest = 1e9;
    for (int i = 0; i < polygon.size(); ++i) {
        const QLineF edge(polygon.at(i), polygon.at((i + 1) % polygon.size()));
        const QPointF d = edge.p2() - edge.p1();
        const double length2 = d.x() * d.x() + d.y() * d.y();
        const double t = length2 > 0 ? qBound(0.0, QPointF::dotProduct(p - edge.p1(), d) / length2, 1.0) : 0.0;
        nearest = qMin(nearest, QLineF(p, edge.p1() + t * d).length());
    }
    return nearest;
}
} // namespace

class TestRotatedPage : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<MMainWindow> window;

    MWidget *view() const { return window->view(); }
    MCanvas *canvas() const { return view()->canvas(); }

    // The page's outline in view pixels.
    QPolygonF page() const { return view()->transform()->matrix().map(QPolygonF(canvas()->paper()->paintedRect())); }

    QImage frame() const
    {
        QCoreApplication::processEvents();
        QImage image = view()->grabFramebuffer().convertToFormat(QImage::Format_ARGB32);
        image.setDevicePixelRatio(1.0);
        return image;
    }

    // How many pixels of the page's box, farther than margin view pixels
    // outside the page, are not the view's background.
    int strays(const QImage &image, double margin) const
    {
        const QPolygonF outline = page();
        const QRgb background = MSettings::instance()->widgetBackgroundColor().rgba();
        const QRect box = outline.boundingRect().toAlignedRect().adjusted(-4, -4, 4, 4).intersected(image.rect());
        int count = 0;
        for (int y = box.top(); y <= box.bottom(); ++y) {
            for (int x = box.left(); x <= box.right(); ++x) {
                const QPointF centre(x + 0.5, y + 0.5);
                if (outline.containsPoint(centre, Qt::OddEvenFill) || distanceToOutline(outline, centre) <= margin)
                    continue;
                if (!MTestPixels::near(image.pixel(x, y), background, 3))
                    ++count;
            }
        }
        return count;
    }

    // How many pixels well inside the page have that colour.
    int inside(const QImage &image, QRgb colour) const
    {
        const QPolygonF outline = page();
        const QRect box = outline.boundingRect().toAlignedRect().intersected(image.rect());
        int count = 0;
        for (int y = box.top(); y <= box.bottom(); ++y) {
            for (int x = box.left(); x <= box.right(); ++x) {
                const QPointF centre(x + 0.5, y + 0.5);
                if (outline.containsPoint(centre, Qt::OddEvenFill) && distanceToOutline(outline, centre) > 2
                    && MTestPixels::near(image.pixel(x, y), colour, 6))
                    ++count;
            }
        }
        return count;
    }

    void turn(double degrees)
    {
        view()->setScale(1.0);
        view()->setRotation(degrees);
        QVERIFY(MTestMainWindow::zoomSettled(view()));
        QCOMPARE(view()->rotation(), degrees);
    }

public:
    static void initMain() { MTestGLContext::prepareSharedContexts(); }

private slots:
    void initTestCase()
    {
        window = MTestMainWindow::open(QSize(W, H), QSize(1000, 800));
        QVERIFY(window);
    }

    void cleanupTestCase() { window.reset(); }

    void init()
    {
        while (canvas()->undoStack()->canUndo())
            canvas()->undoStack()->undo();
    }

    // The paper is drawn on the page's own outline: at 23 degrees the
    // corners of its box show the view's background.
    void paper_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<double>("degrees");
        QTest::addColumn<QRgb>("shown"); // a colour the page shows
        const QRgb grey = qRgb(204, 204, 204); // the checkerboard's grey squares
        QTest::newRow("transparent, upright") << int(MEnum::Transparent) << 0.0 << grey;
        QTest::newRow("transparent, 23 degrees") << int(MEnum::Transparent) << 23.0 << grey;
        QTest::newRow("coloured, 23 degrees") << int(MEnum::Colored) << 23.0 << qRgb(255, 255, 255);
        QTest::newRow("transparent, -67 degrees") << int(MEnum::Transparent) << -67.0 << grey;
    }

    void paper()
    {
        QFETCH(int, type);
        QFETCH(double, degrees);
        QFETCH(QRgb, shown);
        canvas()->paper()->setPaperColor(Qt::white);
        canvas()->paper()->setPaperType(type);
        turn(degrees);
        const QImage image = frame();
        MTestScreenshot::keep(image, QStringLiteral("rotated-page-%1-%2.png").arg(type).arg(degrees));
        // The whole page shows its paper, and nothing of it shows outside.
        QVERIFY2(inside(image, shown) > W * H / 20, qPrintable(QString::number(inside(image, shown))));
        QVERIFY(inside(image, MSettings::instance()->widgetBackgroundColor().rgba()) < W * H / 100);
        QCOMPARE(strays(image, 1.0), 0);
    }

    // The gradient shows over the page alone while it is previewed, and
    // once landed nothing of it is drawn outside the page.
    void gradient_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<double>("degrees");
        QTest::newRow("coloured, upright") << int(MEnum::Colored) << 0.0;
        QTest::newRow("coloured, 23 degrees") << int(MEnum::Colored) << 23.0;
        QTest::newRow("transparent, 23 degrees") << int(MEnum::Transparent) << 23.0;
    }

    void gradient()
    {
        QFETCH(int, type);
        QFETCH(double, degrees);
        canvas()->paper()->setPaperColor(Qt::white);
        canvas()->paper()->setPaperType(type);
        turn(degrees);
        QAction *choose = window->findChild<QAction *>(QStringLiteral("actionGradientTool"));
        QVERIFY(choose && choose->isEnabled());
        choose->trigger();
        QCOMPARE(window->tools()->currentToolId(), int(MTool::GradientTool));
        view()->update();
        auto *tool = window->tools()->tool<MGradientTool>(MTool::GradientTool);
        QTRY_COMPARE(tool->count(), 2);
        QImage image = frame();
        MTestScreenshot::keep(image, QStringLiteral("rotated-gradient-preview-%1-%2.png").arg(type).arg(degrees));
        // The preview's outline of the page is a pixel wide.
        QCOMPARE(strays(image, 2.0), 0);

        QVERIFY(MTestMainWindow::focusView(view()));
        QTest::keyClick(view(), Qt::Key_Return);
        QCOMPARE(canvas()->undoStack()->count(), 1);
        QCOMPARE(window->tools()->currentToolId(), int(MTool::BrushTool));
        image = frame();
        MTestScreenshot::keep(image, QStringLiteral("rotated-gradient-landed-%1-%2.png").arg(type).arg(degrees));
        QCOMPARE(strays(image, 1.0), 0);
        // The gradient landed: the page shows it, not its paper.
        QVERIFY(inside(image, qRgb(255, 255, 255)) < W * H / 100);
        QVERIFY(inside(image, qRgb(204, 204, 204)) < W * H / 100);
    }
};

QTEST_MAIN(TestRotatedPage)
#include "tst_rotatedpageendtoend.moc"
