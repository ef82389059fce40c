/*
 * Tests the canvas fill operations on one shared document whose layer tiles live in GL textures.
 * The operations covered are rendering a path into an image, filling a path or a whole layer, and
 * the document's own fill and erase. The canvas is created once per run. Before every case, init
 * rebuilds it with a red square in layer 0 and an empty, current layer 1, then clears the undo
 * stack so that each case counts only its own commands. Pixels are read with pixelAt after
 * makeCurrent. The data-driven cases check the undo step recorded, its text, and that undo and
 * redo give back the pixels.
 */
#include "mcanvas.h"
#include "mcanvasfill.h"
#include "mlayeredits.h"
#include "mlogger.h"
#include "mopengl.h"
#include "msettings.h"
#include "mtestcanvas.h"
#include "mtestglcontext.h"
#include "mundostack.h"

#include <QPainterPath>
#include <QTest>

#include <memory>

using namespace MTestCanvas;

namespace {
// The document spans (-300, -60) to (299, 59). Layer 0 holds a red square
// on the left; layer 1 is empty and current.
const QRect area(-300, -60, 600, 120);
// The square's top-left corner (-280, -40) is the probe showing that a fill of layer 1 leaves
// layer 0's red untouched.
const QRect square(-280, -40, 40, 40);
const QRgb red = qRgba(200, 0, 0, 255);
const QRgb green = qRgba(0, 255, 0, 255);

// One rectangle as a path, used both as the area to fill and as a selection clip.
QPainterPath rectPath(const QRect &rect)
{
    QPainterPath path;
    path.addRect(QRectF(rect));
    return path;
}
} // namespace

class TestMCanvasFill : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<MCanvas> canvas;

public:
    // Runs before the application object exists, so the shared GL contexts are ready before any
    // canvas is made.
    static void initMain() { MTestGLContext::prepareSharedContexts(); }

private slots:
    void initTestCase()
    {
        canvas = MTestCanvas::createDocument(area.size());
        QVERIFY(canvas);
    }

    void init()
    {
        canvas->reset();
        canvas->paper()->setPaintedRect(QRectF(area));
        // The appended layer becomes row 1 and current, as the check below asserts, so fills
        // without a row go into this empty layer.
        canvas->layerEdits()->appendLayer();
        // Painting writes into GL textures, so the context is made current first.
        canvas->makeCurrent();
        paintRect(canvas->layers()->at(0), square, red);
        // Drops the setup's own steps so every case starts counting undo steps from zero.
        canvas->undoStack()->clear();
        QCOMPARE(canvas->layers()->currentRow(), 1);
    }

    void cleanupTestCase() { canvas.reset(); }

    // The image is one pixel larger than the path on every side, so the
    // antialiased edges are kept, and the path sits in its middle.
    void renderPathKeepsAMargin()
    {
        // A 30x10 rect at (10, 20) gives 32x12: pixel (1, 1) is the path's corner (10, 20), and
        // the border pixels (0, 0) and (31, 11) stay transparent.
        const QImage image = MCanvasFill::renderPath(rectPath(QRect(10, 20, 30, 10)), Qt::green);
        QCOMPARE(image.size(), QSize(32, 12));
        QCOMPARE(image.pixel(0, 0), QRgb(0));
        QCOMPARE(image.pixel(31, 11), QRgb(0));
        QCOMPARE(image.pixel(1, 1), green);
        QCOMPARE(image.pixel(30, 10), green);
    }

    void fillPath_data()
    {
        QTest::addColumn<QRect>("path");      // empty: no selection
        QTest::addColumn<QPoint>("inside");
        QTest::addColumn<QPoint>("outside");  // (0, 0) with nothing outside
        QTest::newRow("a path") << QRect(100, -10, 50, 30) << QPoint(149, 19) << QPoint(150, 0);
        // Filling the whole document leaves no point outside, so the null QPoint turns that check
        // off below.
        QTest::newRow("no path: the whole document") << QRect() << QPoint(-300, 59) << QPoint();
    }

    // One undo step "Fill path" in the current layer; undo empties it again.
    void fillPath()
    {
        QFETCH(QRect, path);
        QFETCH(QPoint, inside);
        QFETCH(QPoint, outside);
        // An empty rect is passed as an empty QPainterPath, which the test expects to fill the
        // whole document.
        QVERIFY(canvas->layerEdits()->fillPath(path.isEmpty() ? QPainterPath() : rectPath(path), Qt::green, -1));
        QCOMPARE(canvas->undoStack()->count(), 1);
        QCOMPARE(canvas->undoStack()->text(0), QStringLiteral("Fill path"));
        canvas->makeCurrent();
        QCOMPARE(pixelAt(canvas->layers()->at(1), inside), green);
        // The top-right corner (299, -60) lies right of the path's x range 100..149 but inside the
        // document, so it is green only when the whole document was filled.
        QCOMPARE(pixelAt(canvas->layers()->at(1), QPoint(299, -60)) == green, path.isEmpty());
        if (!outside.isNull())
            QCOMPARE(pixelAt(canvas->layers()->at(1), outside), QRgb(0));
        QCOMPARE(pixelAt(canvas->layers()->at(0), square.topLeft()), red);
        canvas->undo();
        canvas->makeCurrent();
        QCOMPARE(pixelAt(canvas->layers()->at(1), inside), QRgb(0));
        canvas->redo();
        canvas->makeCurrent();
        QCOMPARE(pixelAt(canvas->layers()->at(1), inside), green);
    }

    void fillPathRefusesAHiddenLayer()
    {
        canvas->layers()->at(1)->setVisible(false);
        // With the current layer hidden, fillPath returns false and records nothing.
        QVERIFY(!canvas->layerEdits()->fillPath(QPainterPath(), Qt::green, -1));
        QCOMPARE(canvas->undoStack()->count(), 0);
    }

    void fillLayer_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<QColor>("color");
        QTest::addColumn<QRect>("selection");   // empty: none
        QTest::addColumn<bool>("recorded");
        QTest::addColumn<QPoint>("probe");
        QTest::addColumn<QRgb>("expected");
        QTest::addColumn<QPoint>("untouched");   // keeps its pixel, (0, 0): not checked
        QTest::newRow("fill an empty layer") << 1 << QColor(Qt::green) << QRect() << true << QPoint(299, 59)
                                             << green << QPoint();
        // The probe (120, 0) lies inside the selection 100..149, and (99, 0) lies one pixel to its
        // left and must stay transparent.
        QTest::newRow("fill an empty layer's selection") << 1 << QColor(Qt::green) << QRect(100, -10, 50, 30)
                                                         << true << QPoint(120, 0) << green << QPoint(99, 0);
        QTest::newRow("fill a painted layer") << 0 << QColor(Qt::green) << QRect() << true << square.topLeft()
                                              << green << QPoint();
        QTest::newRow("erase a painted layer") << 0 << QColor(Qt::transparent) << QRect() << true
                                               << square.topLeft() << QRgb(0) << QPoint();
        // The selection covers the left 20 columns of the square, -280..-261, so (-270, -30) is
        // erased and (-250, -30) keeps its red.
        QTest::newRow("erase inside a selection") << 0 << QColor(Qt::transparent) << QRect(-280, -40, 20, 40)
                                                  << true << QPoint(-270, -30) << QRgb(0) << QPoint(-250, -30);
        // Erasing a layer that is already empty changes nothing, and row 5 does not exist, so
        // neither records a step.
        QTest::newRow("erase an empty layer") << 1 << QColor(Qt::transparent) << QRect() << false << QPoint(0, 0)
                                              << QRgb(0) << QPoint();
        QTest::newRow("no such layer") << 5 << QColor(Qt::green) << QRect() << false << QPoint(0, 0) << QRgb(0)
                                       << QPoint();
    }

    // Filling and erasing are the one undo step "Clear", inside the
    // selection; undo and redo give back the pixels before and after.
    void fillLayer()
    {
        QFETCH(int, row);
        QFETCH(QColor, color);
        QFETCH(QRect, selection);
        QFETCH(bool, recorded);
        QFETCH(QPoint, probe);
        QFETCH(QRgb, expected);
        QFETCH(QPoint, untouched);
        if (!selection.isEmpty())
            canvas->setClipPath(rectPath(selection));
        canvas->makeCurrent();
        // qMin keeps the read for row 5 on an existing layer; that case is not recorded, so the
        // value is never compared.
        const QRgb before = pixelAt(canvas->layers()->at(qMin(row, 1)), probe);
        const QRgb kept = untouched.isNull() ? 0 : pixelAt(canvas->layers()->at(qMin(row, 1)), untouched);
        canvas->layerEdits()->fillLayer(row, color);
        QCOMPARE(canvas->undoStack()->count(), recorded ? 1 : 0);
        if (!recorded) {
            // A refused fill must also leave no undo macro open.
            QVERIFY(!MTestCanvas::macroOpen(canvas.get()));
            return;
        }
        QCOMPARE(canvas->undoStack()->text(0), QStringLiteral("Clear"));
        // The second round checks that redo brought back the after-pixels and that a second undo
        // again restores the before-pixels.
        for (int round = 0; round < 2; ++round) {
            canvas->makeCurrent();
            QCOMPARE(pixelAt(canvas->layers()->at(row), probe), expected);
            if (!untouched.isNull())
                QCOMPARE(pixelAt(canvas->layers()->at(row), untouched), kept);
            canvas->undo();
            canvas->makeCurrent();
            QCOMPARE(pixelAt(canvas->layers()->at(row), probe), before);
            canvas->redo();
        }
    }

    // The document's fill and erase fill the current layer, and only where
    // painting is allowed.
    void documentFillAndErase()
    {
        // Fills the current layer 1 as one step, then erases layer 0 as a second step labelled
        // "Clear".
        canvas->layerEdits()->fill(Qt::green);
        canvas->layers()->setCurrentRow(0);
        canvas->layerEdits()->erase();
        QCOMPARE(canvas->undoStack()->count(), 2);
        QCOMPARE(canvas->undoStack()->text(1), QStringLiteral("Clear"));
        canvas->layers()->at(0)->setLocked(true);
        // Once layer 0 is locked, erase records nothing and the count stays at 2.
        canvas->layerEdits()->erase();
        QCOMPARE(canvas->undoStack()->count(), 2);
    }
};

QTEST_MAIN(TestMCanvasFill)
#include "tst_mcanvasfill.moc"
