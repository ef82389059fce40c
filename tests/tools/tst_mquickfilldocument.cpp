/*
 * Tests the quick fill against a real canvas document: the magic wand writing into the selection
 * layer, and the bucket fill handing a filled buffer to the document as one undo step. initMain
 * prepares shared GL contexts before the application starts, and every pixel read follows a
 * makeCurrent on the canvas. init rebuilds the document's layers before each test, so no test sees
 * another's fill. A subclass overrides the paste step to record what would be committed, and the
 * bucket cases check that record instead of the layer. The last test runs the real paste with undo
 * history kept in memory and then spilled to disk.
 */
#include "mbufferlayer.h"
#include "mcanvas.h"
#include "mlogger.h"
#include "mopengl.h"
#include "mquickfill.h"
#include "mtestcanvas.h"
#include "mtestglcontext.h"
#include "mundostack.h"
#include "mundostream.h"
#include "mutility.h"

#include <QDir>
#include <QPainterPath>
#include <QTest>

#include <memory>

using namespace MTestCanvas;

namespace {
// The document spans (-300, -60) to (299, 59): three cells wide. Layer 0 is
// red on the left of x = 0 and blue on the right.
const QRect leftHalf(-300, -60, 300, 120);
// Starts at x = 0, so the column x = -1 is the last red one and x = 0 the first blue one.
const QRect rightHalf(0, -60, 300, 120);
const QRgb red = qRgba(200, 0, 0, 255);
const QRgb blue = qRgba(0, 0, 200, 255);

// Records what the fill hands to the document instead of committing it.
class RecordingFill : public MQuickFill
{
public:
    // Counts paste calls; a fill that finishes must hand over exactly once.
    int pastes = 0;
    // Starts at -2 so it differs both from a real row and from -1, which callers pass to mean the
    // current layer.
    int row = -2;
    QString text;
    QRgb pixel = 0;
    // Point read from the fill's buffer at paste time; set by the test before filling.
    QPoint probe;

protected:
    // Records the target row, the undo text and one buffer pixel, then reports success without
    // touching the layer. The layer can therefore still be checked for its old colour afterwards.
    bool pasteIntoDocument(int targetRow, const QString &undoText) override
    {
        ++pastes;
        row = targetRow;
        text = undoText;
        uchar bytes[4];
        buffer()->pixelAt(probe.x(), probe.y(), bytes);
        // The four buffer bytes are taken as red, green, blue, alpha in that order.
        pixel = qRgba(bytes[0], bytes[1], bytes[2], bytes[3]);
        return true;
    }
};
} // namespace

class TestMQuickFillDocument : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<MCanvas> canvas;

    // Reads the selection layer's pixel at p; callers look only at its alpha.
    QRgb selected(const QPoint &p) const { return pixelAt(canvas->selection()->layer(), p); }

public:
    // Qt Test calls this before the application object exists, which is when shared GL contexts
    // have to be set up.
    static void initMain() { MTestGLContext::prepareSharedContexts(); }

private slots:
    void initTestCase()
    {
        // Created once for all tests and reset in init; 600 by 120 matches the painted rectangle
        // set there.
        canvas = MTestCanvas::createDocument(QSize(600, 120));
        QVERIFY(canvas);
    }

    void init()
    {
        // The reset starts from one layer; the appended layer becomes row 1, and the bucket rows
        // expect it to be the current layer.
        canvas->reset();
        canvas->paper()->setPaintedRect(QRectF(-300, -60, 600, 120));
        canvas->layerEdits()->appendLayer();
        // The paint calls below draw through GL, so the canvas context must be current first.
        canvas->makeCurrent();
        paintRect(canvas->layers()->at(0), leftHalf, red);
        paintRect(canvas->layers()->at(0), rightHalf, blue);
        // Layer 1 is blue everywhere, so a fill on it covers the whole painted rectangle.
        paintRect(canvas->layers()->at(1), QRect(-300, -60, 600, 120), blue);
    }

    void cleanupTestCase()
    {
        canvas.reset();
    }

    void magicWand_data()
    {
        QTest::addColumn<bool>("clearSelection");
        QTest::newRow("a plain click replaces the selection") << true;
        QTest::newRow("with clearSelection off the region is added") << false;
    }

    // The region of the sampled layer lands in the selection layer; what was
    // selected before stays only when adding.
    void magicWand()
    {
        QFETCH(bool, clearSelection);
        QPainterPath earlier;
        // The earlier selection lies inside the blue half, away from the region the wand picks, so
        // whether it survives is easy to test.
        earlier.addRect(QRectF(100, -20, 50, 40));
        canvas->setClipPath(earlier);
        // Checks that the earlier selection is really in the selection layer before the wand runs.
        QCOMPARE(selected(QPoint(120, 0)), qRgba(0, 0, 0, 255));
        MQuickFill fill;
        fill.setEdits(canvas->layerEdits());
        fill.set_clearSelection(clearSelection);
        // The wand must leave the undo history as it was.
        const int steps = canvas->undoStack()->count();
        // A fractional click still samples the red pixel of layer 0 it falls in; the red region is
        // bounded by blue at x = 0 and by the document edges on the other three sides.
        QVERIFY(fill.selectAt(QPointF(-150.4, 10.2), 0));
        QCOMPARE(fill.resultRect(), QRectF(leftHalf));
        // The two corners of the left half, inclusive at (-1, 59), plus interior points, must all
        // be fully selected.
        for (const QPoint &p : {QPoint(-300, -60), QPoint(-1, 59), QPoint(-200, 0), QPoint(-150, 10)})
            QCOMPARE(qAlpha(selected(p)), 255);
        // (0, 0) is the first blue column, and (60, -60) lies on the top edge of the blue half.
        for (const QPoint &p : {QPoint(0, 0), QPoint(299, 59), QPoint(60, -60)})
            QCOMPARE(qAlpha(selected(p)), 0);
        // The earlier rectangle at (120, 0) is cleared by a plain click and kept when adding.
        QCOMPARE(qAlpha(selected(QPoint(120, 0))), clearSelection ? 0 : 255);
        // The layers themselves are untouched.
        QCOMPARE(pixelAt(canvas->layers()->at(0), QPoint(-150, 10)), red);
        QCOMPARE(canvas->undoStack()->count(), steps);
        // The buffer's tiles are released once the selection is written.
        QCOMPARE(fill.buffer()->tileCount(), 0);
        QVERIFY_GL_CLEAN();
    }

    void magicWandOutOfTimeChangesNothing()
    {
        QPainterPath earlier;
        earlier.addRect(QRectF(100, -20, 50, 40));
        canvas->setClipPath(earlier);
        MQuickFill fill;
        fill.setEdits(canvas->layerEdits());
        // With no time allowed, selectAt fails and must leave both the selection and the result
        // rectangle untouched.
        fill.setTimeLimit(0);
        QVERIFY(!fill.selectAt(QPointF(-150, 10), 0));
        QVERIFY(fill.resultRect().isNull());
        QCOMPARE(qAlpha(selected(QPoint(-150, 10))), 0);
        QCOMPARE(qAlpha(selected(QPoint(120, 0))), 255);
    }

    void bucket_data()
    {
        QTest::addColumn<QPointF>("click");
        QTest::addColumn<int>("row");
        QTest::addColumn<QColor>("color");
        QTest::addColumn<int>("timeLimit");
        QTest::addColumn<int>("pastedRow");    // -1: nothing handed over
        // Row 7 is past the two layers, so like -1 it falls back to the current layer, row 1. At x
        // = -301 the click is outside the painted rectangle. The colour (200, 0, 0) is the red
        // already under the click, so nothing would change.
        QTest::newRow("the given layer") << QPointF(-10.6, 3) << 0 << QColor(Qt::green) << 20000 << 0;
        QTest::newRow("the current layer") << QPointF(-10, 3) << -1 << QColor(Qt::green) << 20000 << 1;
        QTest::newRow("no such layer: the current one") << QPointF(-10, 3) << 7 << QColor(Qt::green) << 20000 << 1;
        QTest::newRow("outside the painted rectangle") << QPointF(-301, 3) << 0 << QColor(Qt::green) << 20000 << -1;
        QTest::newRow("the colour is there already") << QPointF(-10, 3) << 0 << QColor(200, 0, 0) << 20000 << -1;
        QTest::newRow("out of time") << QPointF(-10, 3) << 0 << QColor(Qt::green) << 0 << -1;
    }

    // A finished fill hands its buffer, read from the right layer, to the
    // document as the undo step "Fill"; anything else hands nothing over.
    void bucket()
    {
        QFETCH(QPointF, click);
        QFETCH(int, row);
        QFETCH(QColor, color);
        QFETCH(int, timeLimit);
        QFETCH(int, pastedRow);
        RecordingFill fill;
        fill.setEdits(canvas->layerEdits());
        fill.setTimeLimit(timeLimit);
        // Lies in the region filled from the click on either layer.
        fill.probe = QPoint(-11, 3);
        // fillAt reports success only when something was handed to the document.
        QCOMPARE(fill.fillAt(click, color, row), pastedRow >= 0);
        QCOMPARE(fill.pastes, pastedRow >= 0 ? 1 : 0);
        // The copy of the layer is not kept once the fill is over.
        QCOMPARE(fill.buffer()->tileCount(), 0);
        if (pastedRow < 0)
            return;
        QCOMPARE(fill.row, pastedRow);
        QCOMPARE(fill.text, QStringLiteral("Fill"));
        // Qt::green is (0, 255, 0), so the buffer already carries the new colour at the probe.
        QCOMPARE(fill.pixel, qRgba(0, 255, 0, 255));
        // On layer 0 the red half bounds the fill; on layer 1 the blue covers the whole document.
        QCOMPARE(fill.resultRect(), pastedRow == 0 ? QRectF(leftHalf) : QRectF(-300, -60, 600, 120));
        // The layer waits for the document's paste.
        QCOMPARE(pixelAt(canvas->layers()->at(pastedRow), QPoint(-11, 3)), pastedRow == 0 ? red : blue);
    }

    void bucketFillThroughTheDocument_data()
    {
        QTest::addColumn<double>("undoMemory");
        // An undo memory limit of zero forces every undo image out to the disk cache.
        QTest::newRow("history in memory") << 256.0;
        QTest::newRow("history spilled to disk") << 0.0;
    }

    // A real bucket fill is one undo step "Fill" on the layer; undo gives
    // back the old pixels and redo the filled ones, also from the disk.
    void bucketFillThroughTheDocument()
    {
        QFETCH(double, undoMemory);
        const MDocumentSettings kept = canvas->settings();
        MDocumentSettings settings = kept;
        settings.undoMemoryMax = undoMemory;
        canvas->setSettings(settings);
        // A failing QCOMPARE returns from the test early, and the destructor still puts the old
        // settings back for the tests that follow.
        struct Restore
        {
            MCanvas *canvas;
            MDocumentSettings kept;
            ~Restore() { canvas->setSettings(kept); }
        } restore{canvas.get(), kept};
        // Cleared so that the fill's step is the only one in the history.
        canvas->undoStack()->clear();
        MQuickFill fill;
        fill.setEdits(canvas->layerEdits());
        QVERIFY(fill.fillAt(QPointF(-10, 3), Qt::green, 0));
        QCOMPARE(canvas->undoStack()->count(), 1);
        QCOMPARE(canvas->undoStack()->text(0), QStringLiteral("Fill"));
        if (undoMemory == 0.0) {
            // Both images of every tile, the filled one too, wait on the disk.
            while (canvas->undoStream()->workerCount() > 0)
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
            // Each child of the single undo command stands for one tile.
            const int tiles = canvas->undoStack()->command(0)->childCount();
            QVERIFY(tiles > 0);
            // Each tile keeps two files, the old image and the filled one, so the count is twice
            // the tiles.
            QCOMPARE(QDir(MUtility::cacheDirectory()).entryList({QStringLiteral("*.data")}, QDir::Files).size(),
                     2 * tiles);
            QCOMPARE(canvas->undoStream()->memorySize(), qint64(0));
        }
        const QRgb green = qRgba(0, 255, 0, 255);
        const struct
        {
            QPoint p;
            QRgb before;
            QRgb after;
        } probes[] = {{QPoint(-300, -60), red, green}, {QPoint(-1, 59), red, green}, {QPoint(0, 0), blue, blue},
                      {QPoint(299, 59), blue, blue}};
        // The second round checks, after a redo, the images read back from disk and undoes once
        // more.
        for (int round = 0; round < 2; ++round) {
            // Undo and redo change layer pixels, and the reads below go through GL, so the context
            // is made current before each set of reads.
            canvas->makeCurrent();
            for (const auto &probe : probes)
                QCOMPARE(pixelAt(canvas->layers()->at(0), probe.p), probe.after);
            // Layer 1 also covers the click point and must not be touched by a fill on layer 0.
            QCOMPARE(pixelAt(canvas->layers()->at(1), QPoint(-10, 3)), blue);
            canvas->undo();
            canvas->makeCurrent();
            for (const auto &probe : probes)
                QCOMPARE(pixelAt(canvas->layers()->at(0), probe.p), probe.before);
            canvas->redo();
        }
        // Leaves an empty history for the next data row and the tests after it.
        canvas->undoStack()->clear();
    }
};

// Needs the full application for GL; Qt Test calls initMain first.
QTEST_MAIN(TestMQuickFillDocument)
#include "tst_mquickfilldocument.moc"
