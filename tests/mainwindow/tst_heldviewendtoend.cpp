// The view under a held pen, in the real window: a fit the view makes on its
// own (the window resized, or settling after it was shown) never moves the
// page while a stroke is held, so that the stroke goes where the pen goes on
// the screen; the fit comes once the pen is lifted.

#include "mcanvas.h"
#include "mgeometry.h"
#include "mmainwindow.h"
#include "mpaper.h"
#include "mtestglcontext.h"
#include "mtestmainwindow.h"
#include "mtestpaintingwindow.h"
#include "mtestscreenshot.h"
#include "mtransform.h"
#include "mwidget.h"

#include <QTest>
#include <QTransform>

namespace {
constexpr int W = 400;
constexpr int H = 300;
constexpr double radius = 4.0;
const QColor ink(30, 40, 200);
// A straight stroke across the page's middle, in document points.
const QPointF from(-150, 0), to(150, 0);
} // namespace

class TestHeldViewEndToEnd : public QObject
{
    Q_OBJECT

private:
    MTestPaintingWindow m_painting;

    MMainWindow *window() const { return m_painting.window(); }
    MWidget *view() const { return m_painting.view(); }
    MCanvas *canvas() const { return m_painting.canvas(); }

    // The window made the other of two sizes, and the view given its new size.
    bool resizeWindow()
    {
        const QSize was = view()->size();
        window()->resize(window()->width() == 1000 ? QSize(1200, 800) : QSize(1000, 700));
        return QTest::qWaitFor([this, was] { return view()->size() != was; });
    }

    QString shown() const
    {
        const QPointF origin = view()->transform()->map(QPointF(0, 0));
        return QStringLiteral("scale %1, origin at %2, %3")
            .arg(view()->transform()->scale(), 0, 'f', 6)
            .arg(origin.x(), 0, 'f', 3)
            .arg(origin.y(), 0, 'f', 3);
    }

public:
    static void initMain() { MTestGLContext::prepareSharedContexts(); }

private slots:
    void initTestCase()
    {
        QVERIFY(m_painting.open(QSize(W, H), QSize(1000, 700)));
        m_painting.paintWith(radius, 1.0, ink);
    }

    void cleanupTestCase() { m_painting.close(); }

    void aFitWaitsForTheRelease_data()
    {
        QTest::addColumn<bool>("resizedWhileHeld");
        QTest::newRow("fit under way at the press") << false;
        QTest::newRow("window resized while held") << true;
    }

    void aFitWaitsForTheRelease()
    {
        QFETCH(bool, resizedWhileHeld);
        QVERIFY(MTestMainWindow::newDocument(window(), QSize(W, H)));
        QVERIFY(MTestMainWindow::zoomSettled(view()));
        // The view starts its fit to its new size at once.
        if (!resizedWhileHeld)
            QVERIFY(resizeWindow());

        // The hand moves on the screen: where it goes was aimed at the press.
        const QTransform aimed = view()->transform()->matrix();
        const QString pressed = shown();
        MTestMainWindow::mouse(view(), QEvent::MouseButtonPress, aimed.map(from), Qt::LeftButton, Qt::LeftButton);
        if (resizedWhileHeld)
            QVERIFY(resizeWindow());
        // Longer than a zoom.
        for (int i = 1; i <= 40; ++i) {
            MTestMainWindow::mouse(view(), QEvent::MouseMove, aimed.map(from + (to - from) * (i / 40.0)), Qt::NoButton,
                                   Qt::LeftButton);
            QTest::qWait(25);
            QCOMPARE(shown(), pressed);
        }
        MTestMainWindow::mouse(view(), QEvent::MouseButtonRelease, aimed.map(to), Qt::LeftButton, Qt::NoButton);
        QTRY_VERIFY(!canvas()->strokeInProgress());

        // The stroke lies along the line the pen drew, from end to end.
        const QImage pixels = MTestMainWindow::layerPixels(canvas());
        const QPointF corner = canvas()->paper()->paintedRect().topLeft();
        const int line = int(-corner.y());
        int astray = 0;
        for (int y = 0; y < pixels.height(); ++y) {
            for (int x = 0; x < pixels.width(); ++x)
                astray += qAlpha(pixels.pixel(x, y)) > 0 && qAbs(y - line) > radius + 2;
        }
        QCOMPARE(astray, 0);
        for (const QPointF &end : {from + QPointF(5, 0), to - QPointF(5, 0)})
            QVERIFY(qAlpha(pixels.pixel((end - corner).toPoint())) > 200);

        // Lifted, the pen lets the view fit the window it now has.
        double fitted = 1.0;
        MGeometry::fitRect(canvas()->paper()->paintedRect(), QRectF(view()->rect()).adjusted(30, 30, -30, -30), fitted);
        QTRY_VERIFY_WITH_TIMEOUT(qAbs(view()->transform()->scale() - fitted) < 1e-9, 30000);
        QVERIFY(MTestMainWindow::zoomSettled(view()));
        MTestScreenshot::keep(window()->grab(), QStringLiteral("%1.png").arg(QLatin1String(QTest::currentDataTag())));
    }
};

QTEST_MAIN(TestHeldViewEndToEnd)
#include "tst_heldviewendtoend.moc"
