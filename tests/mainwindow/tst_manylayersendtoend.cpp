// A document of many layers in the real main window: a step that changes the
// current layer alone (a stroke, hiding it, undo) draws the layers under and
// over it from images of them, as a stroke does while held, so that it costs
// the same whatever the number of layers; a step that changes another layer
// makes only the image that shows it again. The layer strip's thumbnails
// come from images too: a step makes again only the thumbnail of the layer
// whose pixels it changed. Every frame equals one drawn layer by layer,
// within a level or two where the upper layers overlap.

#include "mcanvas.h"
#include "mlayercache.h"
#include "mlayerlistcontrol.h"
#include "mstripimage.h"
#include "mlayerstack.h"
#include "mmainwindow.h"
#include "mtestcanvas.h"
#include "mtestglcontext.h"
#include "mtestmainwindow.h"
#include "msettings.h"
#include "mtestscreenshot.h"
#include "mtexturelayer.h"
#include "mthumbnailcache.h"
#include "mtool.h"
#include "mtools.h"
#include "mundostack.h"
#include "mtransform.h"
#include "mwidget.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>

#include <functional>
#include <memory>

namespace {
const QSize kPage(2400, 1600);
constexpr int kLayers = 40;
constexpr int kCurrent = 20;

struct Step
{
    std::function<bool(MMainWindow *)> act;
};
} // namespace

Q_DECLARE_METATYPE(Step)

class TestManyLayersEndToEnd : public QObject
{
    Q_OBJECT

    std::unique_ptr<MMainWindow> m_window;

    MWidget *view() const { return m_window->view(); }
    MCanvas *canvas() const { return view()->canvas(); }
    MLayerCache *cache() const { return view()->layerCache(); }
    MThumbnailCache *thumbnails() const
    {
        auto *strip = view()->findChild<MLayerListControl *>();
        return strip ? strip->thumbnails() : nullptr;
    }
    MStripImage *stripImage() const
    {
        auto *strip = view()->findChild<MLayerListControl *>();
        return strip ? strip->stripImage() : nullptr;
    }

    // One more frame of the view, as any repaint makes one.
    bool nextFrame()
    {
        QSignalSpy frames(view(), &QOpenGLWidget::frameSwapped);
        canvas()->refresh();
        return frames.wait(10000);
    }

public:
    static void initMain() { MTestGLContext::prepareSharedContexts(); }

private slots:
    void initTestCase()
    {
        m_window = MTestMainWindow::open(kPage, QSize(1200, 800));
        QVERIFY(m_window);
        QVERIFY(canvas()->makeCurrent());
        while (canvas()->layers()->count() < kLayers)
            canvas()->layerEdits()->appendLayer();
        // Half-transparent bands crossing each other, a pair on each layer.
        const QRect painted = canvas()->paper()->paintedRect().toRect();
        for (int row = 0; row < kLayers; ++row) {
            const int a = 100;
            const QRgb colour = qRgba((row * 6) * a / 255, 140 * a / 255, (240 - row * 5) * a / 255, a);
            MTestCanvas::paintRect(canvas()->layers()->at(row),
                                   QRect(painted.left() + 20 + row * 58, painted.top(), 90, painted.height()), colour);
            MTestCanvas::paintRect(canvas()->layers()->at(row),
                                   QRect(painted.left(), painted.top() + 10 + row * 39, painted.width(), 60), colour);
        }
        canvas()->layers()->setCurrentRow(kCurrent);
        view()->fitToView();
        QVERIFY(MTestMainWindow::zoomSettled(view()));
        QVERIFY(nextFrame());
        QVERIFY(nextFrame());
        QVERIFY(cache());
        QVERIFY(thumbnails());
    }

    void cleanupTestCase()
    {
        if (m_window)
            canvas()->undoStack()->setClean();
        m_window.reset();
    }

    // Steps in the order a painter might take them: a row starts where the
    // one before it ended.
    void stepDrawsTheOtherLayersFromImages_data()
    {
        QTest::addColumn<Step>("step");
        QTest::addColumn<int>("belowBuilds");
        QTest::addColumn<int>("aboveBuilds");
        // -1: not counted (the strip scrolls, and rows come into view).
        QTest::addColumn<int>("thumbnailBuilds");
        // The strip's thumbnails drawn again at most in the frames after
        // the step, of the ten or so in sight; -1: not counted.
        QTest::addColumn<int>("thumbnailsDrawn");
        const auto action = [](const char *name) {
            return Step{[name](MMainWindow *w) { return MTestMainWindow::trigger(w, name); }};
        };
        QTest::newRow("a stroke on the current layer") << Step{[](MMainWindow *w) {
            w->tools()->activate(MTool::BrushTool, true);
            return MTestMainWindow::drag(w->view(), QPointF(-900, -500), QPointF(900, 450), 30);
        }} << 0 << 0 << 1 << 3;
        QTest::newRow("the current layer hidden") << action("actionShowLayer") << 0 << 0 << 0 << 1;
        QTest::newRow("shown again") << action("actionShowLayer") << 0 << 0 << 0 << 1;
        QTest::newRow("undo") << action("actionUndo") << 0 << 0 << 0 << 1;
        QTest::newRow("redo") << action("actionRedo") << 0 << 0 << 0 << 1;
        QTest::newRow("undo of the stroke")
            << Step{[](MMainWindow *w) {
                   for (int i = 0; i < 3; ++i) {
                       if (!MTestMainWindow::trigger(w, "actionUndo"))
                           return false;
                   }
                   return true;
               }}
            << 0 << 0 << 1 << 2;
        // The new layer goes on top: the image under it is given the layer
        // that was current, not made again.
        QTest::newRow("paste in new layer") << Step{[](MMainWindow *w) {
            QImage picture(500, 400, QImage::Format_ARGB32_Premultiplied);
            picture.fill(QColor(200, 30, 60));
            QGuiApplication::clipboard()->setImage(picture);
            return MTestMainWindow::trigger(w, "actionPasteInNewLayer");
        }} << 0 << 0 << -1 << -1;
        // The layers next to the current one are drawn on their own: a move
        // a row down keeps both images.
        QTest::newRow("the pasted layer moved down") << action("actionMoveLayerDown") << 0 << 0 << 0 << 2;
        QTest::newRow("its stroke") << Step{[](MMainWindow *w) {
            return MTestMainWindow::drag(w->view(), QPointF(-900, 500), QPointF(900, -450), 30);
        }} << 0 << 0 << 1 << 3;
    }

    void stepDrawsTheOtherLayersFromImages()
    {
        QFETCH(Step, step);
        QFETCH(int, belowBuilds);
        QFETCH(int, aboveBuilds);
        QFETCH(int, thumbnailBuilds);
        QFETCH(int, thumbnailsDrawn);
        QVERIFY(MTestMainWindow::focusView(view()));
        // The images of what the row before left, made.
        QVERIFY(nextFrame());
        QVERIFY(nextFrame());
        const int below = cache()->belowBuilds();
        const int above = cache()->aboveBuilds();
        const int thumbnailsBefore = thumbnails()->builds();
        const int drawnBefore = stripImage()->squaresDrawn();
        const QImage before = view()->grabFramebuffer();
        QVERIFY(step.act(m_window.get()));
        QTRY_VERIFY(!canvas()->strokeInProgress());
        QVERIFY(nextFrame());
        // The frame after the step, as a painter sees it.
        const int frames = cache()->imageFrames();
        QVERIFY(nextFrame());
        QVERIFY(cache()->imageFrames() > frames);
        QCOMPARE(cache()->belowBuilds() - below, belowBuilds);
        QCOMPARE(cache()->aboveBuilds() - above, aboveBuilds);
        if (thumbnailBuilds >= 0)
            QCOMPARE(thumbnails()->builds() - thumbnailsBefore, thumbnailBuilds);
        const int redrawn = stripImage()->squaresDrawn() - drawnBefore;
        if (thumbnailsDrawn >= 0)
            QVERIFY2(redrawn <= thumbnailsDrawn, qPrintable(QString::number(redrawn)));

        const QImage shown = view()->grabFramebuffer();
        QVERIFY(shown != before);
        MTestScreenshot::keep(shown, QStringLiteral("manylayers-%1.png").arg(QTest::currentDataTag()));
        view()->makeCurrent();
        cache()->release();
        thumbnails()->release();
        stripImage()->release();
        const int imageFrames = cache()->imageFrames();
        const int thumbnailsMade = thumbnails()->builds();
        const QImage drawn = view()->grabFramebuffer();
        QCOMPARE(cache()->imageFrames(), imageFrames);
        QCOMPARE(thumbnails()->builds(), thumbnailsMade);
        QCOMPARE_IMAGES(shown, drawn, 2);
    }

    // The wheel over the layer strip scrolls the strip a thumbnail a notch,
    // both ways, and leaves the view's zoom as it was.
    void wheelOverTheStripScrollsIt()
    {
        auto *strip = view()->findChild<MLayerListControl *>();
        QVERIFY(strip);
        QVERIFY(nextFrame());
        const int offset = strip->offset();
        const double scale = view()->transform()->scale();
        const int step = MSettings::instance()->thumbnailSize() + 5;
        QVERIFY2(offset + 8 * step <= strip->maximumOffset(), qPrintable(QString::number(offset)));
        // The middle of a thumbnail in sight with eight layers under it.
        int under = -1;
        for (int row = kLayers - 1; row >= 8 && under < 0; --row) {
            if (view()->rect().contains(strip->squareRect(row).toRect()))
                under = row;
        }
        QVERIFY(under >= 8);
        const QPointF at = strip->squareRect(under).center();
        auto turn = [&](int notches) {
            for (int i = 0; i < qAbs(notches); ++i) {
                QWheelEvent wheel(at, QPointF(view()->mapToGlobal(at.toPoint())), QPoint(), QPoint(0, notches > 0 ? 120 : -120),
                                  Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
                QApplication::sendEvent(view(), &wheel);
            }
            QApplication::processEvents();
        };
        // Towards the painter: the lower layers come up under the pointer.
        turn(-8);
        QCOMPARE(strip->offset(), offset + 8 * step);
        QCOMPARE(strip->layerAt(at), under - 8);
        QCOMPARE(view()->transform()->scale(), scale);
        QVERIFY(nextFrame());
        MTestScreenshot::keep(view()->grabFramebuffer(), QStringLiteral("layer-strip-wheel.png"));
        turn(4);
        QCOMPARE(strip->offset(), offset + 4 * step);
        QCOMPARE(strip->layerAt(at), under - 4);
        QCOMPARE(view()->transform()->scale(), scale);
    }

    // The thumbnails of a document closed go with it, whatever the limit.
    void aNewDocumentKeepsNoThumbnailOfTheOld()
    {
        QVERIFY(nextFrame());
        QVERIFY(nextFrame());
        QVERIFY2(thumbnails()->images() > 5, qPrintable(QString::number(thumbnails()->images())));
        QVERIFY(MTestMainWindow::newDocument(m_window.get(), QSize(800, 600)));
        QVERIFY(nextFrame());
        QVERIFY(nextFrame());
        QCOMPARE(canvas()->layers()->count(), 1);
        QVERIFY2(thumbnails()->images() <= 1, qPrintable(QString::number(thumbnails()->images())));
    }
};

QTEST_MAIN(TestManyLayersEndToEnd)
#include "tst_manylayersendtoend.moc"
