/*
 * Checks the thumbnail widget against a 1000 by 500 document in a test document view: it starts
 * blank, fits the document at a fixed scale and centre, and renders one chosen layer. Both widgets
 * are built once in initTestCase and shared by the test functions, which QtTest runs in
 * declaration order. So the thumbnail has no widget in emptyBeforeAView, and the widget it gets in
 * documentFittedAndCentred is the one the layer test draws from.
 */
#include "mcanvas.h"
#include "msettings.h"
#include "mtestcanvas.h"
#include "mtestdocumentview.h"
#include "mtestglcontext.h"
#include "mtestview.h"
#include "mtexturelayer.h"
#include "mthumbnailwidget.h"
#include "mtransform.h"
#include "mwidget.h"

#include <QTest>

#include <memory>

namespace {
// Compares only red, green and blue, each within tolerance; alpha is ignored.
bool near(QRgb a, QRgb b, int tolerance = 4)
{
    return qAbs(qRed(a) - qRed(b)) <= tolerance && qAbs(qGreen(a) - qGreen(b)) <= tolerance
           && qAbs(qBlue(a) - qBlue(b)) <= tolerance;
}
} // namespace

class TestMThumbnailWidget : public QObject
{
    Q_OBJECT

public:
    // QTEST_MAIN calls initMain before it creates the application object, so the shared GL
    // contexts exist before any widget.
    static void initMain() { MTestGLContext::prepareSharedContexts(); }

private:
    std::unique_ptr<MWidget> view;
    std::unique_ptr<MThumbnailWidget> thumbnail;

private slots:
    void initTestCase()
    {
        QVERIFY(MTestView::prepare(QSize(1000, 500)));
        MSettings::instance()->set_textDuration(0);
        MSettings::instance()->set_showEmptyPaper(true);
        view.reset(new MTestDocumentView);
        view->resize(400, 300);
        view->show();
        QVERIFY(QTest::qWaitForWindowExposed(view.get()));
        // Waits until the canvas has GL and a current layer, since later tests read the current
        // row and paint into layers.
        QTRY_VERIFY(view->canvas()->isGlReady() && view->canvas()->layers()->current());
        thumbnail.reset(new MThumbnailWidget);
        thumbnail->resize(206, 206);
        thumbnail->show();
        QVERIFY(QTest::qWaitForWindowExposed(thumbnail.get()));
    }

    void cleanupTestCase()
    {
        // The thumbnail is released before the view it was given in setWidget.
        thumbnail.reset();
        view.reset();
    }

    void emptyBeforeAView()
    {
        QCOMPARE(thumbnail->layerIndex(), -1);
        const QImage image = thumbnail->grabFramebuffer();
        QCOMPARE(image.pixel(103, 103), qRgb(255, 255, 255));
        thumbnail->resize(10, 10);
        // A 10 by 10 request is raised to 50 by 50; the next line restores the size that the other
        // tests' pixel positions assume.
        QCOMPARE(thumbnail->size(), QSize(50, 50));
        thumbnail->resize(206, 206);
    }

    void documentFittedAndCentred()
    {
        thumbnail->setWidget(view.get(), view->canvas()->parts(), view->canvas()->shaderProgramList());
        QCOMPARE(thumbnail->layerIndex(), view->canvas()->layers()->currentRow());
        const QRectF painted = view->canvas()->paper()->paintedRect();
        QCOMPARE(painted.size(), QSizeF(1000, 500));
        // The 1000 by 500 document at scale 0.2 becomes 200 by 100, centred at (102, 102): x runs
        // 2 to 202 and y 52 to 152.
        QCOMPARE(thumbnail->fitTransform()->scale(), 0.2);
        QCOMPARE(thumbnail->fitTransform()->mapRect(painted), QRectF(2, 52, 200, 100));
    }

    // The paper lies under the bottom layer only; a layer's own opacity is
    // not applied.
    void paperUnderTheBottomLayerOnly()
    {
        MCanvas *canvas = view->canvas();
        canvas->paper()->setPaperType(MEnum::Colored);
        canvas->paper()->setPaperColor(QColor(0, 200, 0));
        // The canvas's GL context is made current before paintRect writes into a layer.
        canvas->makeCurrent();
        const QRect all = canvas->paper()->paintedRect().toRect();
        // The left half of the bottom layer red, at half its opacity.
        MTestCanvas::paintRect(canvas->layers()->at(0), QRect(all.topLeft(), QSize(500, 500)), qRgba(255, 0, 0, 255));
        canvas->layers()->at(0)->setOpacity(0.5);
        canvas->layerEdits()->appendLayer();
        QCOMPARE(canvas->layers()->count(), 2);

        // With scale 0.2 and origin (2, 52), thumbnail x 50 maps to document x 240, inside the red
        // half, and x 150 maps to 740, where only green paper lies. y 20 is above the document.
        // Full-strength red shows the 0.5 opacity is not applied.
        thumbnail->setLayerIndex(0);
        QImage image = thumbnail->grabFramebuffer();
        QVERIFY(near(image.pixel(50, 102), qRgb(255, 0, 0)));
        QVERIFY(near(image.pixel(150, 102), qRgb(0, 200, 0)));
        QCOMPARE(image.pixel(102, 20), qRgb(255, 255, 255));

        thumbnail->setLayerIndex(1);
        image = thumbnail->grabFramebuffer();
        // The empty upper layer over the transparency pattern: grey and
        // white squares, no paper colour and no red.
        QList<QRgb> seen;
        // Samples every third pixel of row 102 inside the document; red equal to blue rules out
        // both the green paper and the red paint.
        for (int x = 10; x < 195; x += 3) {
            const QRgb p = image.pixel(x, 102);
            QVERIFY(!near(p, qRgb(0, 200, 0), 40) && !near(p, qRgb(255, 0, 0), 40));
            QCOMPARE(qRed(p), qBlue(p));
            if (!seen.contains(p))
                seen.append(p);
        }
        QVERIFY2(seen.size() >= 2, "the transparency pattern has two shades");

        canvas->layerEdits()->removeLayer(1);
        // One layer remains, so index 5 names none: the inside stays white, while the outline at
        // the document's left edge, x 2, is still drawn.
        thumbnail->setLayerIndex(5);
        image = thumbnail->grabFramebuffer();
        QCOMPARE(image.pixel(102, 102), qRgb(255, 255, 255));
        // The document's outline is still drawn.
        const bool outlined = image.pixel(1, 102) != qRgb(255, 255, 255) || image.pixel(2, 102) != qRgb(255, 255, 255);
        QVERIFY(outlined);
    }
};

QTEST_MAIN(TestMThumbnailWidget)
#include "tst_mthumbnailwidget.moc"
