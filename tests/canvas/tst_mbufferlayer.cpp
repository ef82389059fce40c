/*
 * Tests a CPU-side buffer that holds a texture layer's pixels in 500 by 500 cells, found by floor.
 * It reads cells back from the layer on demand, walks along rows comparing pixels with a colour,
 * and writes its tiles back into the layer. One canvas serves the whole run; init resets it and
 * makes its context current before each test. Tests paint either the layer (paintRect) or the
 * buffer itself (MTestBuffer::paintImage), then check pixels, tile counts, cell rectangles and
 * where scans stop.
 */
#include "mbufferlayer.h"
#include "mcanvas.h"
#include "mlogger.h"
#include "mopengl.h"
#include "msettings.h"
#include "mtestbuffer.h"
#include "mtestcanvas.h"
#include "mtestglcontext.h"
#include "mtestlogwatch.h"
#include "mtestpixels.h"
#include "mtexturetile.h"

#include <QTest>
#include <QtEndian>

#include <memory>

using namespace MTestCanvas;

namespace {
const QRgb red = qRgba(200, 0, 0, 255);
// Valid as a premultiplied colour, since no channel exceeds the alpha of 128.
const QRgb blue = qRgba(0, 0, 90, 128);
// The same colour as red, in the R, G, B, A byte order that bufferPixel reads back.
const uchar redBytes[4] = {200, 0, 0, 255};

QRgb bufferPixel(const MBufferLayer &buffer, int x, int y)
{
    // Seeded with non-zero bytes, so a transparent result shows that pixelAt wrote zeros rather
    // than leaving the array alone.
    uchar bytes[4] = {1, 2, 3, 4};
    buffer.pixelAt(x, y, bytes);
    return qRgba(bytes[0], bytes[1], bytes[2], bytes[3]);
}

// One row of pixels: runs of colours starting at x0.
QImage row(const QVector<QPair<int, QRgb>> &runs)
{
    // The width is the sum of the run lengths: the scan row is 5 + 10 + 3 + 22 = 40 pixels wide,
    // covering x 490 to 529.
    int width = 0;
    for (const auto &run : runs)
        width += run.first;
    QImage image(width, 1, QImage::Format_ARGB32_Premultiplied);
    int x = 0;
    for (const auto &run : runs)
        for (int i = 0; i < run.first; ++i)
            image.setPixel(x++, 0, run.second);
    return image;
}
} // namespace

class TestMBufferLayer : public QObject
{
    Q_OBJECT

private:
    // A single canvas is shared by every test; cleanupTestCase destroys it explicitly.
    std::unique_ptr<MCanvas> canvas;

    MTextureLayer *layer() const { return canvas->layers()->at(0); }

public:
    // QTest calls initMain before the application object exists, so shared GL contexts can be set
    // up first.
    static void initMain() { MTestGLContext::prepareSharedContexts(); }

private slots:
    void initTestCase()
    {
        QVERIFY(MOpenGL::instance()->initialize());
        canvas.reset(new MCanvas());
        QVERIFY(canvas->isGlReady());
    }

    void init()
    {
        // Clears what earlier tests painted, so layer tile counts start from an empty layer.
        canvas->reset();
        // Layer reads and writes through the GPU device need this canvas's context to be current.
        canvas->makeCurrent();
    }

    void cleanupTestCase()
    {
        canvas.reset();
    }

    void untouchedPixelIsTransparent()
    {
        MBufferLayer buffer;
        // Reading at any coordinate, negative ones included, gives transparent black and makes no
        // tile.
        QCOMPARE(bufferPixel(buffer, 12, -7), qRgba(0, 0, 0, 0));
        QCOMPARE(buffer.tileCount(), 0);
        QVERIFY(buffer.bounds().isEmpty());
    }

    // Cells are found by floor, and cells however far out keep their own
    // tiles (pairs that a 32-bit pairing with offset 1000 would merge).
    void cellsKeepTheirOwnTiles_data()
    {
        QTest::addColumn<QPoint>("a");
        QTest::addColumn<QPoint>("b");
        QTest::addColumn<QRect>("cellOfA");
        // (-1, -1) floors into column -1, row -1, whose cell starts at -500; (0, 0) is the next
        // cell.
        QTest::newRow("either side of the origin") << QPoint(-1, -1) << QPoint(0, 0) << QRect(-500, -500, 500, 500);
        // x = 500 starts column 1, while 499 stays in column 0.
        QTest::newRow("on a cell edge") << QPoint(500, 499) << QPoint(499, 499) << QRect(500, 0, 500, 500);
        // -999800 / 500 floors to column -2000, starting at x -1000000; y 10 and -10 fall in rows
        // 0 and -1.
        QTest::newRow("far left, rows 0 and -1") << QPoint(-999800, 10) << QPoint(-999800, -10)
                                                << QRect(-1000000, 0, 500, 500);
        // Column 80000, row 0 against column 0, row 80000: mirrored cells that must stay apart.
        QTest::newRow("far right, far down") << QPoint(40000000, 3) << QPoint(3, 40000000)
                                             << QRect(40000000, 0, 500, 500);
    }

    void cellsKeepTheirOwnTiles()
    {
        QFETCH(QPoint, a);
        QFETCH(QPoint, b);
        QFETCH(QRect, cellOfA);
        MBufferLayer buffer;
        MTestBuffer::paintImage(buffer, MTestPixels::filled(1, 1, red), a);
        MTestBuffer::paintImage(buffer, MTestPixels::filled(1, 1, blue), b);
        QCOMPARE(buffer.findTile(a)->rect(), cellOfA);
        QVERIFY(buffer.findTile(a) != buffer.findTile(b));
        QCOMPARE(bufferPixel(buffer, a.x(), a.y()), red);
        QCOMPARE(bufferPixel(buffer, b.x(), b.y()), blue);

        // A tile removed takes its cell only, even as the last one walked;
        // one of another buffer is not this buffer's to remove.
        const int tiles = buffer.tileCount();
        MBufferLayer other;
        // Makes a tile in a different buffer, to show that removeTile ignores tiles it does not
        // own.
        MBufferTile *foreign = other.tile(a);
        buffer.removeTile(foreign);
        QCOMPARE(buffer.tileCount(), tiles);
        // Without a device or layer, pixelTile still finds the tile that is already there.
        QCOMPARE(buffer.pixelTile(a.x(), a.y(), nullptr, nullptr)->rect(), cellOfA);
        buffer.removeTile(buffer.findTile(a));
        QCOMPARE(buffer.tileCount(), tiles - 1);
        QVERIFY(!buffer.findTile(a));
        QCOMPARE(bufferPixel(buffer, a.x(), a.y()), qRgba(0, 0, 0, 0));
        QCOMPARE(bufferPixel(buffer, b.x(), b.y()), blue);
        // After the removal, pixelTile makes a fresh tile for the cell instead of reusing the
        // removed one.
        MBufferTile *again = buffer.pixelTile(a.x(), a.y(), nullptr, nullptr);
        QVERIFY(again && again != foreign);
        // The raw 32-bit pixel is read as little-endian; zero means a new tile starts fully
        // cleared.
        QCOMPARE(QRgb(qFromLittleEndian<quint32>(again->pixel(a.x(), a.y()))), QRgb(0));
    }

    // Row 10 from x = 490: 5 red, 10 near-red, 3 transparent, then red up to
    // 529 across the cell edge at 500, then nothing painted.
    void scans_data()
    {
        QTest::addColumn<int>("walk");    // 0 left while equal, 1 right while equal, 2 right until equal
        QTest::addColumn<int>("x");
        QTest::addColumn<int>("limit");
        QTest::addColumn<int>("threshold");
        QTest::addColumn<int>("expected");
        // A scan returns the first x that fails the test, or one step past the limit when every
        // pixel passes; here red covers 490 to 494, so it stops at 495.
        QTest::newRow("right, exact") << 1 << 490 << 600 << 0 << 495;
        // The near-red pixels differ from red by 6 per channel, so threshold 6 takes in 495 to
        // 504, and the transparent pixel at 505 stops it.
        QTest::newRow("right, near colours match") << 1 << 490 << 600 << 6 << 505;
        QTest::newRow("right, stopped by the limit") << 1 << 490 << 493 << 0 << 494;
        // Threshold 255 matches even unpainted pixels, so only the limit stops it: 700 + 1.
        QTest::newRow("right, everything matches") << 1 << 490 << 700 << 255 << 701;
        QTest::newRow("left, exact, into the unpainted") << 0 << 494 << 0 << 0 << 489;
        // Red covers 508 to 529 across the cell edge at 500; the transparent pixel at 507 stops
        // it.
        QTest::newRow("left across the cell edge") << 0 << 529 << 0 << 0 << 507;
        QTest::newRow("left, stopped by the limit") << 0 << 529 << 520 << 0 << 519;
        // From 495 it passes near-red and transparent pixels, finding red at 508 in the next cell.
        QTest::newRow("until equal, found across the cell edge") << 2 << 495 << 700 << 0 << 508;
        QTest::newRow("until equal, none before the limit") << 2 << 495 << 503 << 0 << 504;
        QTest::newRow("until equal, at once") << 2 << 490 << 700 << 0 << 490;
    }

    void scans()
    {
        QFETCH(int, walk);
        QFETCH(int, x);
        QFETCH(int, limit);
        QFETCH(int, threshold);
        QFETCH(int, expected);
        MBufferLayer buffer;
        MTestBuffer::paintImage(
            buffer, row({{5, red}, {10, qRgba(194, 6, 0, 255)}, {3, qRgba(0, 0, 0, 0)}, {22, red}}), QPoint(490, 10));
        int result = 0;
        // With a null device and layer, the scans read only the buffer's own tiles.
        switch (walk) {
        case 0: result = buffer.scanLeftWhileEqual(x, 10, limit, redBytes, threshold, nullptr, nullptr); break;
        case 1: result = buffer.scanRightWhileEqual(x, 10, limit, redBytes, threshold, nullptr, nullptr); break;
        default: result = buffer.scanRightUntilEqual(x, 10, limit, redBytes, threshold, nullptr, nullptr); break;
        }
        QCOMPARE(result, expected);
    }

    // Where no tile can be made the walks stop rather than read through it.
    void walksStopWhereNoTileCanBeMade()
    {
        // With these construction arguments no tile can be made, as the three logged errors below
        // show.
        MBufferLayer buffer(70000, 6, 4);
        const MTestLogWatch log;
        // The while-equal walks give back their start, 10, and the until-equal walk gives limit +
        // 1, so no scan reads past a missing tile.
        QCOMPARE(buffer.scanRightWhileEqual(10, 10, 100, redBytes, 255, nullptr, nullptr), 10);
        QCOMPARE(buffer.scanLeftWhileEqual(10, 10, 0, redBytes, 255, nullptr, nullptr), 10);
        QCOMPARE(buffer.scanRightUntilEqual(10, 10, 100, redBytes, 0, nullptr, nullptr), 101);
        QCOMPARE(buffer.tileCount(), 0);
        QCOMPARE(bufferPixel(buffer, 10, 10), qRgba(0, 0, 0, 0));
        QCOMPARE(log.count(QStringLiteral("System error: Unable to create buffer")), 3);
    }

    // Every tile of the layer comes over whole, borders included.
    void copyLayerCopiesEveryTile()
    {
        // Spans x -30 to 29 and y 480 to 519, crossing the edges at x 0 and y 500.
        const QRect area(-30, 480, 60, 40);    // four cells
        paintRect(layer(), area, red);
        paintRect(layer(), QRect(1200, -700, 5, 5), blue);
        MBufferLayer buffer;
        QVERIFY(buffer.copyLayer(canvas->gpuDevice(), layer()));
        QCOMPARE(buffer.tileCount(), layer()->tileCount());
        // Columns -1 to 2 and rows -2 to 1 (blue at (1200, -700) is column 2, row -2) give x -500
        // to 1499 and y -1000 to 999.
        QCOMPARE(buffer.bounds(), QRect(-500, -1000, 2000, 2000));
        for (const QPoint &p : {QPoint(-30, 480), QPoint(29, 519), QPoint(0, 500), QPoint(-1, 499), QPoint(1204, -696)})
            QCOMPARE(bufferPixel(buffer, p.x(), p.y()), pixelAt(layer(), p));
        QCOMPARE(bufferPixel(buffer, -31, 480), qRgba(0, 0, 0, 0));
        // Near the corner at (0, 500) the pixel lies in all four textures.
        QCOMPARE(MTestBuffer::copies(buffer, -3, 497), QVector<QRgb>(4, red));
        // copyLayer fails when either the device or the layer is null.
        QVERIFY(!buffer.copyLayer(nullptr, layer()));
        QVERIFY(!buffer.copyLayer(canvas->gpuDevice(), nullptr));
    }

    // A cell is read back when first touched, and not again (copyLayer does).
    void tilesAreReadOnFirstTouch()
    {
        paintRect(layer(), QRect(0, 0, 20, 20), red);
        MBufferLayer buffer;
        QVERIFY(buffer.tile(QPointF(5, 5), canvas->gpuDevice(), layer()));
        QCOMPARE(bufferPixel(buffer, 5, 5), red);
        paintRect(layer(), QRect(0, 0, 20, 20), blue);
        // tileAt takes cells, not pixels; cell (0, 0) is held already, so it is not read again and
        // keeps the old red.
        QVERIFY(buffer.tileAt(0, 0, canvas->gpuDevice(), layer()));
        QCOMPARE(bufferPixel(buffer, 5, 5), red);
        // copyLayer reads every cell again, so the blue now shows.
        QVERIFY(buffer.copyLayer(canvas->gpuDevice(), layer()));
        QCOMPARE(bufferPixel(buffer, 5, 5), blue);
        // A cell the layer has no tile for reads as transparent black.
        MBufferTile *empty = buffer.tileAt(3, -2, canvas->gpuDevice(), layer());
        QVERIFY(empty);
        QCOMPARE(empty->rect(), QRect(-1000, 1500, 500, 500));
        QCOMPARE(bufferPixel(buffer, -1000, 1500), qRgba(0, 0, 0, 0));
        QVERIFY_GL_CLEAN();
    }

    // A cell is held when the buffer has its tile or the given layer has one
    // to read back; asking makes no tile.
    void holdsWhatItOrTheLayerHas_data()
    {
        QTest::addColumn<QPoint>("cell");    // column, row
        QTest::addColumn<bool>("withLayer");
        QTest::addColumn<bool>("held");
        QTest::newRow("a tile of the buffer") << QPoint(-1, 0) << false << true;
        QTest::newRow("a tile of the layer") << QPoint(2, -1) << true << true;
        QTest::newRow("the layer's tile, no layer given") << QPoint(2, -1) << false << false;
        QTest::newRow("neither has it") << QPoint(1, 0) << true << false;
    }

    void holdsWhatItOrTheLayerHas()
    {
        QFETCH(QPoint, cell);
        QFETCH(bool, withLayer);
        QFETCH(bool, held);
        // Puts a tile in the layer at column 2, row -1.
        paintRect(layer(), QRect(1010, -20, 5, 5), red);
        MBufferLayer buffer;
        // Gives the buffer its tile at row 0, column -1; holds, by contrast, takes the column
        // first.
        QVERIFY(buffer.tileAt(0, -1));
        QCOMPARE(buffer.holds(cell.x(), cell.y(), withLayer ? layer() : nullptr), held);
        // holds made no tile: only the one from tileAt remains.
        QCOMPARE(buffer.tileCount(), 1);
    }

    // Walking into cells reads them from the layer as the walk enters them.
    void scansReadTheLayer()
    {
        // A red run from x 480 to 529 on row 10, crossing the cell edge at 500.
        paintRect(layer(), QRect(480, 10, 50, 1), red);
        MBufferLayer buffer;
        // Reads cells 0 and 1 as the walk enters them, stopping at the first unpainted pixel, 530.
        QCOMPARE(buffer.scanRightWhileEqual(480, 10, 2000, redBytes, 0, canvas->gpuDevice(), layer()), 530);
        QCOMPARE(buffer.tileCount(), 2);
        QCOMPARE(buffer.scanLeftWhileEqual(529, 10, -2000, redBytes, 0, canvas->gpuDevice(), layer()), 479);
        // Starting at -700 in column -2, the walk enters columns -2 and -1 before reaching red at
        // 480, making two more tiles.
        QCOMPARE(buffer.scanRightUntilEqual(-700, 10, 2000, redBytes, 0, canvas->gpuDevice(), layer()), 480);
        QCOMPARE(buffer.tileCount(), 4);
        QVERIFY_GL_CLEAN();
    }

    void writeBack_data()
    {
        QTest::addColumn<bool>("create");
        QTest::newRow("into existing tiles only") << false;
        QTest::newRow("making missing tiles") << true;
    }

    // The buffer's pixels land in the layer; a cell the layer lacks gets a
    // tile only when asked.
    void writeBack()
    {
        QFETCH(bool, create);
        // Gives the layer a single tile, cell (0, 0).
        paintRect(layer(), QRect(0, 0, 10, 10), red);
        MBufferLayer buffer;
        QVERIFY(buffer.copyLayer(canvas->gpuDevice(), layer()));
        MTestBuffer::paintImage(buffer, MTestPixels::filled(1, 1, blue), QPoint(3, 4));
        // x 1003 lies in column 2, which the layer lacks; the buffer makes a tile for it.
        MTestBuffer::paintImage(buffer, MTestPixels::filled(1, 1, blue), QPoint(1003, 4));
        QVERIFY(buffer.writeBack(canvas->gpuDevice(), layer(), create));
        QCOMPARE(pixelAt(layer(), QPoint(3, 4)), blue);
        QCOMPARE(pixelAt(layer(), QPoint(2, 4)), red);
        // Without create, the layer keeps its single tile; with create, it gets one tile for each
        // tile the buffer holds.
        QCOMPARE(layer()->tileCount(), create ? buffer.tileCount() : 1);
        QCOMPARE(pixelAt(layer(), QPoint(1003, 4)), create ? blue : qRgba(0, 0, 0, 0));
        // writeBack fails when either the device or the layer is null.
        QVERIFY(!buffer.writeBack(nullptr, layer(), create));
        QVERIFY(!buffer.writeBack(canvas->gpuDevice(), nullptr, create));
        QVERIFY_GL_CLEAN();
    }
};

QTEST_MAIN(TestMBufferLayer)
#include "tst_mbufferlayer.moc"
