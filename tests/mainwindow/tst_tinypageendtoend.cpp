// A page of a few pixels at a zoom that shows its pixels' edges: the view
// draws the page and its grid, and nothing past the page's edges.

#include "mcanvas.h"
#include "mpaper.h"
#include "msettings.h"
#include "mtestmainwindow.h"
#include "mtestpaintingrig.h"
#include "mtestscreenshot.h"
#include "mtransform.h"
#include "mwidget.h"

#include <QCoreApplication>
#include <QTest>

// Each row makes a new document, zooms the view, grabs its framebuffer and checks that every pixel
// from the page out to one page's size around it is the view's background, apart from the page and
// a one-pixel ring round it.
class TestTinyPageEndToEnd : public MTestPaintingRig
{
    Q_OBJECT

private:
    MWidget *view() const { return m_painting.view(); }

private slots:
    void initTestCase()
    {
        QVERIFY(m_painting.prepare(QSize(400, 300)));
        MSettings *settings = MSettings::instance();
        // The loop at 72 compares pixels with exactly this colour, so the two must change
        // together.
        settings->set_widgetBackgroundColor(QColor(10, 20, 30));
        settings->set_showThumbnails(false);
        QVERIFY(m_painting.show());
    }

    void cleanupTestCase() { m_painting.close(); }

    void nothingPastTheEdges_data()
    {
        QTest::addColumn<QSize>("page");
        QTest::addColumn<double>("scale");
        // A 1 x 1 page at scale 40 covers 40 x 40 view pixels, and a 3 x 2 page at 20 covers 60 x
        // 40.
        QTest::newRow("1 x 1 at 40") << QSize(1, 1) << 40.0;
        QTest::newRow("3 x 2 at 20") << QSize(3, 2) << 20.0;
    }

    void nothingPastTheEdges()
    {
        QFETCH(QSize, page);
        QFETCH(double, scale);
        QVERIFY(MTestMainWindow::newDocument(m_painting.window(), page));
        view()->setScale(scale);
        // Waits for the zoom to settle, since the grab must show the final scale.
        QVERIFY(MTestMainWindow::zoomSettled(view()));
        QCOMPARE(view()->scale(), scale);
        // Fails the row if smoothMaxScale rises above its scale, because the row would then no
        // longer test the zoom where the page's pixels show.
        QVERIFY(scale >= MSettings::instance()->smoothMaxScale());
        QCoreApplication::processEvents();
        const QImage shown = view()->grabFramebuffer();
        MTestScreenshot::keep(shown, QStringLiteral("tiny-page-%1.png").arg(QTest::currentDataTag()));
        // Framebuffer pixels per widget pixel: a 400-wide view grabbed as an 800-wide image gives
        // 2.0.
        const double ratio = shown.width() / double(view()->width());
        const QRectF onView = view()->transform()->mapRect(canvas()->paper()->paintedRect());
        const QRectF pagePixels(onView.topLeft() * ratio, onView.size() * ratio);
        // Checks that the page plus a page's size on each side lies inside the image, so the loop
        // at 70 only reads valid pixels: a 40 x 40 page needs 120 x 120.
        QVERIFY2(QRectF(shown.rect()).contains(pagePixels.adjusted(-pagePixels.width(), -pagePixels.height(),
                                                                   pagePixels.width(), pagePixels.height())),
                 "the page and a page's size around it are in the view");
        // Around the page, as far as a page's size, only the view's
        // background; a pixel's ring for the page's smoothed edge.
        const QRect around = pagePixels.adjusted(-pagePixels.width(), -pagePixels.height(), pagePixels.width(),
                                                 pagePixels.height())
                                 .toAlignedRect();
        // One pixel of slack beyond the page's aligned rect.
        const QRect edge = pagePixels.toAlignedRect().adjusted(-1, -1, 1, 1);
        int drawn = 0;
        QPoint first;
        for (int y = around.top(); y <= around.bottom(); ++y) {
            for (int x = around.left(); x <= around.right(); ++x) {
                if (edge.contains(x, y) || shown.pixel(x, y) == qRgb(10, 20, 30))
                    continue;
                // Only the first stray pixel's position is kept for the message at 78.
                if (drawn++ == 0)
                    first = QPoint(x, y);
            }
        }
        QVERIFY2(drawn == 0, qPrintable(QStringLiteral("%1 pixels drawn past the page (%2, %3, %4 x %5), the first "
                                                       "at %6, %7")
                                            .arg(drawn)
                                            .arg(pagePixels.x()).arg(pagePixels.y())
                                            .arg(pagePixels.width()).arg(pagePixels.height())
                                            .arg(first.x()).arg(first.y())));
    }
};

QTEST_MAIN(TestTinyPageEndToEnd)
#include "tst_tinypageendtoend.moc"
