/*
 * Tests that an MCanvas takes its paper, undo, mipmap and undo-memory behaviour from the
 * MDocumentSettings it is built with or handed later through setSettings. Each case builds a
 * document through the document helper, hands it a second set of values, and checks which values
 * apply at once and which wait for the next reset. Mipmap and undo-memory cases paint one tile of
 * the first layer and follow it through a sampling pass or a backup. Data rows cover each pair of
 * values given at construction and values handed later.
 */
#include "mcanvas.h"
#include "menum.h"
#include "mgpudevice.h"
#include "mopengl.h"
#include "mtestcanvas.h"
#include "mtestglcontext.h"
#include "mtexturepool.h"
#include "mtexturetile.h"
#include "mundomemory.h"
#include "mundostack.h"
#include "mundostream.h"

#include <QCoreApplication>
#include <QFile>
#include <QTest>

#include <memory>

// A document works with the settings it is handed, never the painter's
// preferences: each is made here with values of its own.
class TestMDocumentSettings : public QObject
{
    Q_OBJECT

    static std::unique_ptr<MCanvas> document(const MDocumentSettings &settings)
    {
        std::unique_ptr<MCanvas> canvas(new MCanvas(nullptr, MCanvas::UserDocument, settings));
        // A document whose GL setup failed comes back as null, so the caller's QVERIFY fails the
        // case instead of it dereferencing a half-made canvas.
        return canvas->isGlReady() ? std::move(canvas) : nullptr;
    }

    // A painted tile of the first layer, its smaller levels stale.
    static MTextureTile *paintedTile(MCanvas *canvas)
    {
        // The canvas is made current first so the paint and the tile lookup run in its context.
        canvas->makeCurrent();
        MTestCanvas::paintRect(canvas->layers()->at(0), QRect(0, 0, 40, 40), qRgba(200, 0, 0, 255));
        // Point (10, 10) lies inside the 40x40 square just painted, so the returned tile always
        // holds painted pixels.
        return canvas->layers()->at(0)->tileAt(QPointF(10, 10));
    }

    static void waitForWorkers(MUndoStream *stream)
    {
        // Blocks in the event loop until every backup worker has finished; the last non-blocking
        // pass then handles events posted as the final worker ended.
        while (stream->workerCount() > 0)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        QCoreApplication::processEvents();
    }

public:
    // Runs before QTEST_MAIN constructs the application object, which is when shared contexts must
    // be set up.
    static void initMain() { MTestGLContext::prepareSharedContexts(); }

private slots:
    void initTestCase() { QVERIFY(MOpenGL::instance()->initialize()); }

    // The new-document values shape the document when it is made (the
    // extent and margin at its first reset), and again at each reset once
    // handed anew; the undo limit is taken once.
    void newDocumentFromItsSettings()
    {
        MDocumentSettings settings;
        settings.size = QSize(300, 160);
        settings.paperType = MEnum::Colored;
        settings.paperColor = QColor(200, 30, 10);
        settings.autoExtent = false;
        settings.paintMargin = 7;
        settings.undoLimit = 12;
        std::unique_ptr<MCanvas> canvas = document(settings);
        QVERIFY(canvas);
        // The extent is centred on the origin: 300x160 gives a left edge of -150 and a top of -80.
        QCOMPARE(canvas->paper()->paintedRect(), QRectF(-150, -80, 300, 160));
        QCOMPARE(canvas->paper()->paperType(), int(MEnum::Colored));
        QCOMPARE(canvas->paper()->paperColor(), QColor(200, 30, 10));
        QCOMPARE(canvas->undoStack()->undoLimit(), 12);
        // Auto extent and margin are applied at a reset, so one is done before they are checked.
        canvas->reset();
        QVERIFY(!canvas->paper()->autoExtent());
        QCOMPARE(canvas->paper()->paintMargin(), 7.0);

        settings.size = QSize(100, 60);
        settings.paperType = MEnum::Transparent;
        settings.autoExtent = true;
        settings.paintMargin = 3;
        settings.undoLimit = 40;
        canvas->setSettings(settings);
        // Handing new settings alone leaves the current extent as it was.
        QCOMPARE(canvas->paper()->paintedRect(), QRectF(-150, -80, 300, 160));
        canvas->reset();
        // After the reset the new 100x60 size gives the rect (-50, -30, 100, 60).
        QCOMPARE(canvas->paper()->paintedRect(), QRectF(-50, -30, 100, 60));
        QCOMPARE(canvas->paper()->paperType(), int(MEnum::Transparent));
        QVERIFY(canvas->paper()->autoExtent());
        QCOMPARE(canvas->paper()->paintMargin(), 3.0);
        QCOMPARE(canvas->undoStack()->undoLimit(), 40);
    }

    void mipmaps_data()
    {
        QTest::addColumn<bool>("made");
        QTest::addColumn<bool>("handed");
        QTest::newRow("on") << true << true;
        QTest::newRow("off") << false << false;
        QTest::newRow("turned off") << true << false;
        QTest::newRow("turned on") << false << true;
    }

    // A document that keeps no smaller levels leaves them stale where a
    // pass samples its tiles, and its tiles refuse to build them.
    void mipmaps()
    {
        QFETCH(bool, made);
        QFETCH(bool, handed);
        MDocumentSettings settings;
        settings.size = QSize(200, 100);
        settings.generateMipmaps = made;
        std::unique_ptr<MCanvas> canvas = document(settings);
        QVERIFY(canvas);
        settings.generateMipmaps = handed;
        canvas->setSettings(settings);
        // Both the device and the context's texture pool follow the handed value, whatever the
        // document was made with.
        QCOMPARE(canvas->parts().device->mipmaps(), handed);
        QCOMPARE(MTexturePool::of(canvas->context())->mipmaps(), handed);

        MTextureTile *tile = paintedTile(canvas.get());
        QVERIFY(tile);
        // Painting leaves the smaller levels stale whether or not mipmaps are on.
        QVERIFY(tile->mipmapsDirty());
        // Sampling up to the maximum level is the pass that rebuilds the levels, and it does so
        // only when mipmaps are on.
        QVERIFY(canvas->parts().device->layerTextureAt(canvas->layers()->at(0), QPointF(10, 10), MTextureTile::maximumLevels));
        QCOMPARE(tile->mipmapsDirty(), !handed);
        QCOMPARE(tile->generateMipmaps(), handed);
    }

    void undoMemory_data()
    {
        QTest::addColumn<double>("made");
        QTest::addColumn<double>("handed");
        QTest::addColumn<bool>("spilled");
        QTest::newRow("room for it") << 256.0 << 256.0 << false;
        QTest::newRow("no room") << 0.0 << 0.0 << true;
        QTest::newRow("room taken away") << 256.0 << 0.0 << true;
        QTest::newRow("room given") << 0.0 << 256.0 << false;
    }

    // A backup of the document's history stays in memory within the
    // document's own limit, and goes to disk past it.
    void undoMemory()
    {
        QFETCH(double, made);
        QFETCH(double, handed);
        QFETCH(bool, spilled);
        MDocumentSettings settings;
        settings.size = QSize(200, 100);
        settings.undoMemoryMax = made;
        std::unique_ptr<MCanvas> canvas = document(settings);
        QVERIFY(canvas);
        settings.undoMemoryMax = handed;
        canvas->setSettings(settings);
        MUndoStream *stream = canvas->undoStream();
        // The memory limit reported is the handed one, not the one the document was made with.
        QCOMPARE(stream->memory()->limitMegabytes(), handed);

        MTextureTile *tile = paintedTile(canvas.get());
        QVERIFY(tile);
        QVERIFY(stream->saveTiles(tile, {}));
        const QString id = tile->backupId();
        stream->registerId(id);
        // Backups are written by worker threads, so the checks below wait for them to end.
        waitForWorkers(stream);
        QCOMPARE(stream->isInMemory(id), !spilled);
        QCOMPARE(QFile::exists(MUndoStream::fileName(id)), spilled);
        // The memory object's held bytes must match the stream's own memory size in every row.
        QCOMPARE(stream->memory()->heldBytes(), stream->memorySize());
        stream->unregisterId(id);
        // Unregistering the id removes any file the backup spilled to.
        QVERIFY(!QFile::exists(MUndoStream::fileName(id)));
    }
};

QTEST_MAIN(TestMDocumentSettings)
#include "tst_mdocumentsettings.moc"
