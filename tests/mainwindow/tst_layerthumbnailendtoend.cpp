// A stroke along a page of any proportions: the view's layer thumbnails show
// it inside their frames, and nothing of it over the view around them.

#include "mcanvas.h"
#include "mlayerlistcontrol.h"
#include "mlayerstack.h"
#include "mmainwindow.h"
#include "mpaper.h"
#include "msettings.h"
#include "mtestglcontext.h"
#include "mtestmainwindow.h"
#include "mtestpaintingwindow.h"
#include "mtestscreenshot.h"
#include "mwidget.h"

#include <QAction>
#include <QCoreApplication>
#include <QRegion>
#include <QScreen>
#include <QTest>

class TestLayerThumbnailEndToEnd : public QObject
{
    Q_OBJECT

private:
    MTestPaintingWindow m_painting;

    MCanvas *canvas() const { return m_painting.canvas(); }
    MWidget *view() const { return m_painting.view(); }

    MLayerListControl *thumbnails() const
    {
        for (MControl *control : view()->controls()) {
            if (auto *list = qobject_cast<MLayerListControl *>(control))
                return list;
        }
        return nullptr;
    }

    QImage frame(bool withThumbnails)
    {
        MSettings::instance()->set_showThumbnails(withThumbnails);
        QCoreApplication::processEvents();
        return view()->grabFramebuffer();
    }

public:
    static void initMain() { MTestGLContext::prepareSharedContexts(); }

    // A new page of that size, and a stroke of that radius and colour down
    // its length, through its middle.
    bool strokeAlong(const QSize &page, double radius, const QColor &color = QColor(220, 20, 20))
    {
        if (!MTestMainWindow::newDocument(m_painting.window(), page))
            return false;
        m_painting.paintWith(radius, 1.0, color);
        const QRectF painted = canvas()->paper()->paintedRect();
        const bool tall = page.height() > page.width();
        const QPointF along = tall ? QPointF(0, painted.height() * 0.45) : QPointF(painted.width() * 0.45, 0);
        return MTestMainWindow::drag(view(), painted.center() - along, painted.center() + along)
               && QTest::qWaitFor(
                   [this]() { return MTestMainWindow::paintedPixels(MTestMainWindow::layerPixels(canvas())) > 500; },
                   30000);
    }

private slots:
    void initTestCase() { QVERIFY(m_painting.open(QSize(400, 300))); }

    void cleanupTestCase() { m_painting.close(); }

    // A long page with a dark stroke down its length, at the thumbnail size
    // of a fresh profile (this case comes first): the thumbnail on the screen,
    // as the painter sees it, shows a dark mark along most of its length.
    void longPageShowsItsStrokeAtTheFirstSize()
    {
        QVERIFY(strokeAlong(QSize(200, 20000), 100, Qt::black));
        MLayerListControl *list = thumbnails();
        QVERIFY(list);
        QWidget *window = m_painting.window();
        const QRect square = list->squareRect(canvas()->layers()->currentRow())
                                 .toAlignedRect()
                                 .translated(view()->mapTo(window, QPoint(0, 0)));
        QImage screen;
        // The rows of the square holding a dark pixel.
        const auto markedRows = [&] {
            MTestScreenshot::settle();
            screen = window->screen()->grabWindow(window->winId()).toImage();
            int rows = 0;
            for (int y = square.top() + 1; y < square.bottom(); ++y) {
                bool dark = false;
                for (int x = square.left() + 1; x < square.right() && !dark; ++x)
                    dark = qGray(screen.pixel(x, y)) < 100;
                rows += dark;
            }
            return rows;
        };
        const bool shown = QTest::qWaitFor([&] { return markedRows() >= square.height() / 2; }, 10000);
        MTestScreenshot::keep(screen.copy(square.adjusted(-10, -10, 40, 10)), QStringLiteral("thumbnail-long-page.png"));
        QVERIFY2(shown, qPrintable(QStringLiteral("%1 of the %2 rows of the %3 px thumbnail marked")
                                       .arg(markedRows())
                                       .arg(square.height())
                                       .arg(MSettings::instance()->thumbnailSize())));
    }

    void strokeStaysInItsFrame_data()
    {
        QTest::addColumn<QSize>("page");
        QTest::newRow("200 x 20,000") << QSize(200, 20000);
        QTest::newRow("20,000 x 200") << QSize(20000, 200);
        QTest::newRow("400 x 300") << QSize(400, 300);
    }

    void strokeStaysInItsFrame()
    {
        QFETCH(QSize, page);
        QVERIFY(strokeAlong(page, 0.4 * qMin(page.width(), page.height())));

        MSettings::instance()->set_thumbnailSize(100);
        MLayerListControl *list = thumbnails();
        QVERIFY(list);
        const QImage with = frame(true);
        const QImage without = frame(false);
        MSettings::instance()->set_showThumbnails(true);
        MTestScreenshot::keep(with, QStringLiteral("thumbnail-%1x%2.png").arg(page.width()).arg(page.height()));
        QCOMPARE(with.size(), without.size());
        // The frames of the layers and the current one's icons, a pixel wider for their outlines.
        QRegion frames;
        const MLayerStack *layers = canvas()->layers();
        for (int row = 0; row < layers->count(); ++row)
            frames += list->squareRect(row).toAlignedRect().adjusted(-1, -1, 1, 1);
        const QRectF current = list->squareRect(layers->currentRow());
        for (int icon = 0; icon < 3; ++icon)
            frames += list->iconRect(current, icon).toAlignedRect().adjusted(-1, -1, 1, 1);
        // The square shows the stroke: red within it.
        int red = 0;
        int outside = 0;
        QPoint firstOutside;
        for (int y = 0; y < with.height(); ++y) {
            for (int x = 0; x < with.width(); ++x) {
                const QRgb p = with.pixel(x, y);
                if (current.contains(QPointF(x + 0.5, y + 0.5)))
                    red += qRed(p) > qGreen(p) + 60 && qRed(p) > qBlue(p) + 60;
                if (p != without.pixel(x, y) && !frames.contains(QPoint(x, y))) {
                    if (outside++ == 0)
                        firstOutside = QPoint(x, y);
                }
            }
        }
        QVERIFY2(outside == 0, qPrintable(QStringLiteral("%1 pixels drawn outside the thumbnails, the first at %2, %3 "
                                                         "(the current one at %4, %5, %6 x %7)")
                                              .arg(outside)
                                              .arg(firstOutside.x())
                                              .arg(firstOutside.y())
                                              .arg(current.x())
                                              .arg(current.y())
                                              .arg(current.width())
                                              .arg(current.height())));
        QVERIFY2(red > 0, "the thumbnail shows the stroke");
    }

    // A stroke as wide as a long page, down its length: the thumbnail shows
    // the page scaled to fit and the stroke along it, not paper only.
    void strokeOfALongPageShows_data()
    {
        QTest::addColumn<QSize>("page");
        QTest::newRow("200 x 20,000") << QSize(200, 20000);
        QTest::newRow("20,000 x 200") << QSize(20000, 200);
    }

    void strokeOfALongPageShows()
    {
        QFETCH(QSize, page);
        QVERIFY(strokeAlong(page, 100));

        MSettings::instance()->set_thumbnailSize(100);
        MLayerListControl *list = thumbnails();
        QVERIFY(list);
        const QImage shown = frame(true);
        MTestScreenshot::keep(shown, QStringLiteral("thumbnail-stroke-%1x%2.png").arg(page.width()).arg(page.height()));
        // Red, as the stroke is, along most of the square's length.
        const QRect square = list->squareRect(canvas()->layers()->currentRow()).toAlignedRect();
        const double ratio = shown.width() / double(view()->width());
        int red = 0;
        for (int y = 0; y < shown.height(); ++y) {
            for (int x = 0; x < shown.width(); ++x) {
                const QRgb p = shown.pixel(x, y);
                if (square.contains(QPoint(int(x / ratio), int(y / ratio))))
                    red += qRed(p) > qGreen(p) + 100 && qRed(p) > qBlue(p) + 100;
            }
        }
        QVERIFY2(red >= square.width() * ratio * 0.5,
                 qPrintable(QStringLiteral("%1 red pixels in a square of %2").arg(red).arg(square.width() * ratio)));
    }
};

QTEST_MAIN(TestLayerThumbnailEndToEnd)
#include "tst_layerthumbnailendtoend.moc"
