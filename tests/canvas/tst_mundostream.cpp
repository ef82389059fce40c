/*
 * Tests an undo stream that backs up the pixels of texture tiles, either whole or as 64-pixel
 * blocks, counts the bytes it keeps in memory against a limit held by a shared memory object, and
 * hands the oldest records to worker threads that write them as files in the cache directory. In
 * each case a tile is painted from a seed, saved with saveTiles, saveTilesLater or saveTexture,
 * and the id the tile then carries is registered. The backup is later restored with readBuffer or
 * released with unregisterId. Worker reports and size signals arrive through the event loop, so
 * cases pump it, mostly through waitForWorkers, before checking what is in memory and on disk.
 * init sets the shared limit, and cleanup checks after every case that no byte stays counted and
 * no file stays in the cache.
 */
#include "mlogger.h"
#include "mtestdialogscript.h"
#include "mtestfilesizelimit.h"
#include "mtestglcontext.h"
#include "mtestlogwatch.h"
#include "mtestpixels.h"
#include "mtexturelayer.h"
#include "mtexturetile.h"
#include "mundolayer.h"
#include "mundomemory.h"
#include "mundostream.h"
#include "mutility.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTest>

#include <cerrno>
#include <QtEndian>

#include <algorithm>
#include <memory>

using MTestPixels::randomBytes;
using MTestPixels::tileBytes;

namespace {

// A whole-tile record is a 4-byte count followed by 512 x 512 pixels of 4 bytes, which gives
// 1048580 bytes in all. spillFileLayout checks this, and the limit-based cases use it as their
// unit.
const qint64 kWholeRecord = 4 + 1048576;
// Each block in a block record takes 16 bytes for its rectangle (four 32-bit values) plus 64 rows
// of 64 pixels at 4 bytes, which is 16400 bytes. A record of n blocks is 4 + n * 16400.
const qint64 kBlockRecordPart = 16 + 64 * 64 * 4;

// Hidden and system files are listed too, so a leftover temporary or partial spill file also fails
// the empty-cache checks.
QStringList cacheFiles()
{
    return QDir(MUtility::cacheDirectory()).entryList(QDir::Files | QDir::Hidden | QDir::System);
}

// A file that cannot be opened reads as an empty array, which is why callers check for non-empty
// content to confirm that a spill really happened.
QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// True only if the file opens and every byte is written. Truncate replaces the old content
// completely, so a corrupted record never keeps a tail of the original.
bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// Handles the workers' reports until none is running, then lets the
// counter's mirror reach the setting.
void waitForWorkers(const MUndoStream &stream)
{
    // WaitForMoreEvents blocks until something is posted, such as a worker's report, instead of
    // spinning while the writer runs.
    while (stream.workerCount() > 0)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    // The loop stops as soon as the count reaches zero, so this extra non-blocking pass delivers
    // events that the last report queued in turn.
    QCoreApplication::processEvents();
}

// The pixels a block backup of `saved` restores over `current`: each whole
// 64 x 64 block of the record comes back, the rest stays.
QByteArray withBlocks(const QByteArray &current, const QByteArray &saved, const QVector<QRect> &blocks)
{
    // An empty block list stands for a whole-tile backup, which restores every pixel, so the saved
    // image is the whole answer.
    if (blocks.isEmpty())
        return saved;
    QByteArray result = current;
    for (const QRect &block : blocks)
        for (int y = block.top(); y <= block.bottom(); ++y) {
            // Byte offset of the block's row start in a 512-pixel-wide, 4-byte-per-pixel image.
            // For a block at (64, 128) and y = 130, this is (130 * 512 + 64) * 4 = 266496.
            const int at = (y * 512 + block.left()) * 4;
            // Each row is copied from saved and never from result, so overlapping rectangles or
            // the set's unspecified order cannot change the outcome.
            result.replace(at, block.width() * 4, saved.mid(at, block.width() * 4));
        }
    return result;
}

// Turns the touched blocks into their bordered rectangles in texture pixels, the form withBlocks
// takes.
QVector<QRect> rectsOf(const QSet<MTile *> &blocks)
{
    QVector<QRect> rects;
    for (MTile *block : blocks)
        rects.append(block->rectWithBorder());
    return rects;
}

// Each value names one way corruptFileChangesNothing damages a spill file. The test data carries
// them as int, and the switch turns them back.
enum Corruption {
    CutPixels,
    Empty,
    WholeTrailing,
    CountMinusTwo,
    CountHuge,
    BlockCutShort,
    BlockOutside,
    BlockNegative,
    BlockInverted,
    BlocksTrailing,
    Oversized,
    Removed
};

// Overwrites four bytes at the given offset in big-endian order, the byte order the record uses.
// The offset must leave four bytes of room.
void setInt32(QByteArray &bytes, int at, qint32 value)
{
    qToBigEndian<qint32>(value, bytes.data() + at);
}

} // namespace

// Runs each private slot as a QTest case against one GL context and one texture layer that live
// for the whole run, plus one memory counter that every stream of a case shares.
class TestMUndoStream : public QObject
{
    Q_OBJECT

private:
    // Created in initTestCase and made current again in cleanup, because clearing the layer's
    // tiles deletes textures of this context.
    std::unique_ptr<MTestGLContext> gl;
    // Cleared after each case, so every case starts with no tiles.
    std::unique_ptr<MTextureLayer> layer;
    // Its limit is reset in init and its held bytes must be zero in cleanup. Streams report their
    // sizes to it through signals handled in the event loop.
    MUndoMemory memory;

    // The same seed always gives the same pixels, so a case can tell restored pixels apart from
    // later ones. If the texture cannot be made, the tile is returned unpainted.
    MTextureTile *paintedTile(quint32 seed, const QPointF &at = QPointF(10, 10))
    {
        auto *tile = layer->addTile(at);
        if (tile->ensureTexture())
            tile->setData(randomBytes(seed, tile->byteSize()).constData());
        return tile;
    }

    // The 64-pixel blocks covering areas given in texture pixels.
    static QSet<MTile *> blocksAt(MTextureTile *tile, const QVector<QRect> &areas)
    {
        // Resetting first clears the marks of an earlier call. An empty area list then returns no
        // blocks, which saveTiles takes as a whole-tile backup.
        tile->resetUndoLayer();
        // Areas are given relative to the texture, so they are shifted by the bordered tile's
        // top-left corner before marking.
        const QPoint origin = tile->rectWithBorder().topLeft();
        for (const QRect &area : areas)
            tile->markSubTiles(QRectF(area.translated(origin)));
        return tile->touchedBlocks();
    }

    // The memory every stream of a case shares, and its limit.
    void setLimit(double megabytes) { memory.setLimitMegabytes(megabytes); }

    // The changes a stream sent, added up.
    static qint64 sentChange(const QSignalSpy &sent)
    {
        // Each signal carries the new size and then the change. A total of zero means the stream's
        // reports added up to nothing held.
        qint64 total = 0;
        for (const QVariantList &arguments : sent)
            total += arguments.at(1).toLongLong();
        return total;
    }

private slots:
    void initTestCase()
    {
        // The context must be valid before any texture is created, and the layer is made after it
        // so that its tiles use this context.
        gl.reset(new MTestGLContext());
        QVERIFY(gl->isValid());
        layer.reset(new MTextureLayer());
    }

    // At 256 MB nothing in these cases spills unless the case lowers the limit itself.
    void init() { setLimit(256.0); }

    // Every test leaves nothing behind: no counted byte, no file.
    void cleanup()
    {
        gl->makeCurrent();
        layer->clear();
        // The held bytes must reach zero only after the layer is cleared and the streams of the
        // case are gone.
        QCOMPARE(memory.heldBytes() / 1048576.0, 0.0);
        QCOMPARE(cacheFiles(), QStringList());
        QVERIFY_GL_CLEAN();
    }

    void cleanupTestCase()
    {
        layer.reset();
        gl.reset();
    }

    void restoresFromMemoryAndFile_data()
    {
        QTest::addColumn<QVector<QRect>>("areas");
        QTest::newRow("whole tile") << QVector<QRect>();
        // This area lies inside the first block alone, so the record holds one block.
        QTest::newRow("one block") << QVector<QRect>{QRect(3, 5, 10, 10)};
        // This area crosses both 64-pixel boundaries, so it touches four blocks.
        QTest::newRow("four blocks around a corner") << QVector<QRect>{QRect(60, 60, 10, 10)};
        // Pixels 500 to 511 all fall in the block starting at 448 in both directions, the last
        // one.
        QTest::newRow("last block") << QVector<QRect>{QRect(500, 500, 12, 12)};
        // The column at x = 200 touches the 8 blocks of block column 3, and the row at y = 300
        // touches the 8 blocks of block row 4. They share one block, so 15 blocks in all.
        QTest::newRow("a column and a row") << QVector<QRect>{QRect(200, 0, 1, 512), QRect(0, 300, 512, 2)};
    }

    // With no memory allowed the backup goes to a worker at once: until its
    // report is handled it restores from memory, afterwards from its file,
    // and both give the same pixels.
    void restoresFromMemoryAndFile()
    {
        QFETCH(QVector<QRect>, areas);
        MTextureTile *tile = paintedTile(1);
        const QByteArray saved = tileBytes(tile);
        const QSet<MTile *> blocks = blocksAt(tile, areas);
        const QVector<QRect> rects = rectsOf(blocks);

        MUndoStream stream(&memory);
        // The limit belongs to the shared memory, so lowering it after the stream exists still
        // applies. At zero, any counted record is past the limit, and saveTiles sends the record
        // to a worker at once.
        setLimit(0.0);
        QVERIFY(stream.saveTiles(tile, blocks));
        const QString id = tile->backupId();
        QVERIFY(!id.isEmpty());
        stream.registerId(id);
        QCOMPARE(stream.workerCount(), 1);

        const QByteArray later = randomBytes(2, tile->byteSize());
        // Restoring over later brings back only the saved blocks, or every pixel for a whole tile.
        const QByteArray expected = withBlocks(later, saved, rects);
        QVERIFY(tile->setData(later.constData()));
        // The worker's report has not been handled yet, so the stream still reads from its memory
        // copy.
        QVERIFY(stream.isInMemory(id));
        QVERIFY(stream.canRead(id, layer->tileSize(), layer->bytesPerPixel()));
        QVERIFY(stream.readBuffer(tile, id));
        const QByteArray fromMemory = tileBytes(tile);
        QVERIFY(fromMemory == expected);

        waitForWorkers(stream);
        // Once the report is handled, the memory copy is gone and only the file remains.
        QVERIFY(!stream.isInMemory(id));
        QVERIFY(QFile::exists(MUndoStream::fileName(id)));
        QCOMPARE(stream.memorySize(), qint64(0));
        QCOMPARE(memory.heldBytes() / 1048576.0, 0.0);

        QVERIFY(tile->setData(later.constData()));
        // A different id here lets the last check show that readBuffer sets the tile's id back to
        // the restored backup's id.
        tile->setBackupId(QStringLiteral("other"));
        QVERIFY(stream.canRead(id, layer->tileSize(), layer->bytesPerPixel()));
        QVERIFY(stream.readBuffer(tile, id));
        QVERIFY(tileBytes(tile) == fromMemory);
        QCOMPARE(tile->backupId(), id);

        // Releasing the only holder deletes the spill file at once.
        stream.unregisterId(id);
        QVERIFY(!QFile::exists(MUndoStream::fileName(id)));
        QVERIFY_GL_CLEAN();
    }

    void queuedBackupKeepsItsMoment_data()
    {
        QTest::addColumn<QVector<QRect>>("areas");
        QTest::addColumn<QString>("then");
        const QVector<QRect> column{QRect(200, 0, 1, 512), QRect(0, 300, 512, 2)};
        // Each of the four endings runs with a whole tile and with the column and row. The
        // last-block row adds one more event-loop run.
        for (const QString &then : {QStringLiteral("event loop"), QStringLiteral("read back first"),
                                    QStringLiteral("released first"), QStringLiteral("stream destroyed")}) {
            QTest::newRow(qPrintable(then + QStringLiteral(", whole tile"))) << QVector<QRect>() << then;
            QTest::newRow(qPrintable(then + QStringLiteral(", a column and a row"))) << column << then;
        }
        QTest::newRow("event loop, last block") << QVector<QRect>{QRect(500, 500, 12, 12)} << QStringLiteral("event loop");
    }

    // A backup whose read-back is only queued holds the pixels of the moment
    // it was made, though the tile changes before the pixels are fetched;
    // its record is the immediate backup's, counted once it exists. Released
    // or dropped with its stream before that, it leaves nothing behind.
    void queuedBackupKeepsItsMoment()
    {
        QFETCH(QVector<QRect>, areas);
        QFETCH(QString, then);
        MTextureTile *tile = paintedTile(21);
        const QByteArray saved = tileBytes(tile);
        const QSet<MTile *> blocks = blocksAt(tile, areas);
        const QByteArray later = randomBytes(22, tile->byteSize());
        const QByteArray expected = withBlocks(later, saved, rectsOf(blocks));

        // The stream is on the heap so that the "stream destroyed" ending can delete it while the
        // queued read is still pending.
        auto stream = std::make_unique<MUndoStream>(&memory);
        QVERIFY(stream->saveTiles(tile, blocks));
        const QString immediate = tile->backupId();
        stream->registerId(immediate);
        // The queued backup covers the same blocks, so once its read runs it should count exactly
        // this much more.
        const qint64 recordSize = stream->memorySize();
        QVERIFY(stream->saveTilesLater(tile, blocks));
        const QString queued = tile->backupId();
        QVERIFY(queued != immediate);
        stream->registerId(queued);
        // A queued backup is not counted yet, so the size stays that of the immediate record
        // alone.
        QCOMPARE(stream->memorySize(), recordSize);
        // The tile changes before the queued read runs. A correct queued backup must still restore
        // the earlier pixels.
        QVERIFY(tile->setData(later.constData()));

        if (then == QLatin1String("released first")) {
            // Releasing the queued backup before its read runs means the event loop counts nothing
            // and keeps no copy of it.
            stream->unregisterId(queued);
            QCoreApplication::processEvents();
            QCOMPARE(stream->memorySize(), recordSize);
            QVERIFY(!stream->isInMemory(queued));
            stream->unregisterId(immediate);
        } else if (then == QLatin1String("stream destroyed")) {
            // Deleting the stream with a read still queued must leave nothing; cleanup then checks
            // for held bytes and files.
            stream.reset();
            QCoreApplication::processEvents();
        } else {
            if (then == QLatin1String("event loop")) {
                QCoreApplication::processEvents();
                // Running the event loop performs the queued read, and that record becomes
                // counted.
                QCOMPARE(stream->memorySize(), 2 * recordSize);
            }
            // In the "read back first" ending nothing has run the queued read yet, so readBuffer
            // must fetch the pixels itself and count them.
            QVERIFY(stream->readBuffer(tile, queued));
            QVERIFY(tileBytes(tile) == expected);
            QCOMPARE(stream->memorySize(), 2 * recordSize);
            // The tile is reset to the later pixels so that the immediate backup is tested from
            // the same start.
            QVERIFY(tile->setData(later.constData()));
            QVERIFY(stream->readBuffer(tile, immediate));
            QVERIFY(tileBytes(tile) == expected);
            stream->unregisterId(queued);
            stream->unregisterId(immediate);
        }
        QVERIFY_GL_CLEAN();
    }

    // Queued read-backs are memory too: once they and the counted records
    // would pass the limit, further backups are recorded (and spilled) at
    // once instead of piling up uncounted until the event loop runs.
    void queuedBackupsCountTowardsTheLimit()
    {
        MTextureTile *tile = paintedTile(31);
        const QByteArray saved = tileBytes(tile);
        // The limit is 2.5 whole records, 2621450 bytes, so two records fit and a third passes it.
        setLimit(2.5 * kWholeRecord / 1048576.0);
        MUndoStream stream(&memory);
        QStringList ids;
        for (int i = 0; i < 4; ++i) {
            // An empty set asks for a whole-tile backup each time.
            QVERIFY(stream.saveTilesLater(tile, {}));
            ids << tile->backupId();
            stream.registerId(ids.last());
        }
        // Two fit as queued reads; the third and fourth are records already.
        QCOMPARE(stream.memorySize(), 2 * kWholeRecord);
        // Runs the queued reads that were accepted, then waits for the spills they started.
        QCoreApplication::processEvents();
        waitForWorkers(stream);
        QVERIFY(stream.memorySize() <= 2 * kWholeRecord);
        for (const QString &id : qAsConst(ids)) {
            // The tile is overwritten before each read, so a restore that changed nothing would
            // fail the comparison.
            QVERIFY(tile->setData(randomBytes(32, tile->byteSize()).constData()));
            QVERIFY(stream.readBuffer(tile, id));
            QVERIFY(tileBytes(tile) == saved);
        }
        for (const QString &id : qAsConst(ids))
            stream.unregisterId(id);
        QVERIFY_GL_CLEAN();
    }

    // The spill file is the record byte for byte: a big-endian count (-1 for
    // a whole tile), then per block its rectangle (left, top, right, bottom)
    // and its rows.
    void spillFileLayout()
    {
        MTextureTile *tile = paintedTile(3);
        const QByteArray saved = tileBytes(tile);
        MUndoStream stream(&memory);
        // With the limit at zero, both records below go to their files.
        setLimit(0.0);

        QVERIFY(stream.saveTiles(tile, {}));
        const QString whole = tile->backupId();
        stream.registerId(whole);
        // Pixel (70, 130) lies in the block at (64, 128) and pixel (448, 0) in the block at (448,
        // 0), which gives the corners checked below.
        QVERIFY(stream.saveTiles(tile, blocksAt(tile, {QRect(70, 130, 1, 1), QRect(448, 0, 1, 1)})));
        const QString twoBlocks = tile->backupId();
        stream.registerId(twoBlocks);
        waitForWorkers(stream);

        const QByteArray wholeFile = fileBytes(MUndoStream::fileName(whole));
        // 4 count bytes plus 1048576 pixel bytes.
        QCOMPARE(wholeFile.size(), int(kWholeRecord));
        QCOMPARE(wholeFile.left(4), QByteArray("\xff\xff\xff\xff"));
        QVERIFY(wholeFile.mid(4) == saved);

        const QByteArray blockFile = fileBytes(MUndoStream::fileName(twoBlocks));
        // Two blocks: 4 + 2 * 16400 = 32804 bytes.
        QCOMPARE(blockFile.size(), int(4 + 2 * kBlockRecordPart));
        QCOMPARE(qFromBigEndian<qint32>(blockFile.constData()), 2);
        QSet<QPair<int, int>> corners;
        for (int i = 0; i < 2; ++i) {
            const char *part = blockFile.constData() + 4 + i * kBlockRecordPart;
            const int left = qFromBigEndian<qint32>(part), top = qFromBigEndian<qint32>(part + 4);
            // Right and bottom are inclusive, so a 64-pixel block ends at left + 63.
            QCOMPARE(qFromBigEndian<qint32>(part + 8), left + 63);
            QCOMPARE(qFromBigEndian<qint32>(part + 12), top + 63);
            corners.insert({left, top});
            for (int row = 0; row < 64; ++row)
                QVERIFY(QByteArray(part + 16 + row * 256, 256) == saved.mid(((top + row) * 512 + left) * 4, 256));
        }
        QCOMPARE(corners, (QSet<QPair<int, int>>{{64, 128}, {448, 0}}));

        stream.unregisterId(whole);
        stream.unregisterId(twoBlocks);
    }

    // A burst of backups with no pass of the event loop between them, as at
    // the end of a long stroke: everything past the limit goes to the writer
    // at once, its reports are taken at each backup, and counted memory never
    // passes twice the limit. One thread writes them all, every one reaches
    // its file, and what is left in memory is within the limit.
    void keepsNearTheLimitInABurst_data()
    {
        QTest::addColumn<bool>("blocks");
        QTest::newRow("whole tiles") << false;
        QTest::newRow("blocks") << true;
    }

    void keepsNearTheLimitInABurst()
    {
        QFETCH(bool, blocks);
        MTextureTile *tile = paintedTile(4);
        // Pixels 0 to 199 fall in blocks 0 to 3 each way, so 16 blocks are touched, as the record
        // size on the next line assumes.
        const QSet<MTile *> touched = blocks ? blocksAt(tile, {QRect(0, 0, 200, 200)}) : QSet<MTile *>();
        const qint64 record = blocks ? 4 + 16 * kBlockRecordPart : kWholeRecord;
        MUndoStream stream(&memory);
        // The limit is 2.5 records, so two records stay counted and each further backup pushes the
        // oldest out.
        setLimit(2.5 * record / 1048576.0);
        QStringList ids;
        qint64 most = 0;
        for (int i = 0; i < 60; ++i) {
            QVERIFY(stream.saveTiles(tile, touched));
            ids << tile->backupId();
            stream.registerId(ids.last());
            // The peak is taken right after each backup, before any worker report is handled in
            // the event loop.
            most = std::max(most, stream.memorySize());
        }
        // The bound of 5 records is twice the 2.5-record limit.
        QVERIFY2(most <= 5 * record, qPrintable(QStringLiteral("%1 bytes for a limit of %2").arg(most).arg(2.5 * record)));
        waitForWorkers(stream);
        // All 60 spills share one writer thread instead of starting one each.
        QCOMPARE(stream.writerThreadsStarted(), 1);
        for (int i = 0; i < ids.size(); ++i) {
            // Only the newest two records stay in memory, because two fit under 2.5 records and
            // every earlier one went to its file.
            QCOMPARE(QFile::exists(MUndoStream::fileName(ids[i])), i < ids.size() - 2);
            QCOMPARE(stream.isInMemory(ids[i]), i >= ids.size() - 2);
        }
        QCOMPARE(stream.memorySize(), 2 * record);
        for (const QString &id : qAsConst(ids))
            stream.unregisterId(id);
        // Lets the shared memory receive the releases before cleanup checks its count.
        QCoreApplication::processEvents();
    }

    // Counted bytes past the limit send exactly one buffer, the oldest, to a
    // worker per backup; the setting mirrors the counter.
    void spillsTheOldestPastTheLimit()
    {
        MTextureTile *tile = paintedTile(4);
        MUndoStream stream(&memory);
        // At 2.5 MB, three whole records (about 3.00001 MB) pass the limit and two do not. So from
        // the third backup on, one oldest record spills each time.
        setLimit(2.5);
        QStringList ids;
        for (int i = 0; i < 4; ++i) {
            QVERIFY(stream.saveTiles(tile, {}));
            ids << tile->backupId();
            stream.registerId(ids.last());
            // Only one worker starts per backup past the limit, and waiting after each keeps the
            // counts from overlapping.
            QCOMPARE(stream.workerCount(), i < 2 ? 0 : 1);
            waitForWorkers(stream);
        }
        for (int i = 0; i < 4; ++i) {
            QCOMPARE(QFile::exists(MUndoStream::fileName(ids[i])), i < 2);
            QCOMPARE(stream.isInMemory(ids[i]), i >= 2);
        }
        QCOMPARE(stream.memorySize(), 2 * kWholeRecord);
        // After the waits, the shared count equals this stream's size, since it is the only
        // stream.
        QCOMPARE(memory.heldBytes() / 1048576.0, 2.0 * kWholeRecord / 1048576.0);

        for (const QString &id : qAsConst(ids))
            stream.unregisterId(id);
        // The releases reach the shared memory only when the event loop runs.
        QCoreApplication::processEvents();
        QCOMPARE(memory.heldBytes() / 1048576.0, 0.0);
    }

    // Each stream counts its own backups and sends what changed once the event
    // loop comes round; the memory they share totals what they sent, and
    // the limit is on that total.
    void streamsCountApart()
    {
        const double megabyte = 1048576.0;
        MTextureTile *tile = paintedTile(41);
        // The limit is 2.5 whole records, shared by both streams.
        setLimit(2.5 * kWholeRecord / megabyte);
        auto first = std::make_unique<MUndoStream>(&memory);
        MUndoStream second(&memory);
        QSignalSpy firstSent(first.get(), &MUndoStream::memorySizeChanged);
        QSignalSpy secondSent(&second, &MUndoStream::memorySizeChanged);
        QStringList secondIds;
        for (int i = 0; i < 2; ++i) {
            QVERIFY(first->saveTiles(tile, {}));
            first->registerId(tile->backupId());
        }
        QVERIFY(second.saveTiles(tile, blocksAt(tile, {QRect(0, 0, 1, 1)})));
        secondIds << tile->backupId();
        second.registerId(secondIds.last());
        // Each stream counts its own records at once, but nothing is sent and the shared total
        // stays zero until the event loop runs.
        QCOMPARE(first->memorySize(), 2 * kWholeRecord);
        QCOMPARE(second.memorySize(), 4 + kBlockRecordPart);
        QCOMPARE(firstSent.count() + secondSent.count(), 0);
        QCOMPARE(memory.heldBytes() / 1048576.0, 0.0);

        QCoreApplication::processEvents();
        QCOMPARE(firstSent.count(), 1);
        // The two arguments are the new size and the change, here the same because the stream
        // started from zero.
        QCOMPARE(firstSent.last(), (QVariantList{2 * kWholeRecord, 2 * kWholeRecord}));
        QCOMPARE(secondSent.count(), 1);
        QCOMPARE(secondSent.last(), (QVariantList{4 + kBlockRecordPart, 4 + kBlockRecordPart}));
        // Shared total: 2 * 1048580 + 16404 = 2113564 bytes.
        QCOMPARE(memory.heldBytes() / 1048576.0, (2 * kWholeRecord + 4 + kBlockRecordPart) / megabyte);

        // A whole tile more takes the total past the limit, though the second
        // stream alone stays below it: the second stream spills its own
        // backups, oldest first, until the total is back under the limit.
        QVERIFY(second.saveTiles(tile, {}));
        secondIds << tile->backupId();
        second.registerId(secondIds.last());
        // Spilling only the block record would still leave three whole records in the total, above
        // 2.5, so the second stream sends both of its records to workers.
        QCOMPARE(second.workerCount(), 2);
        QCOMPARE(first->workerCount(), 0);
        waitForWorkers(second);
        for (const QString &id : qAsConst(secondIds))
            QVERIFY(!second.isInMemory(id) && QFile::exists(MUndoStream::fileName(id)));
        QCOMPARE(second.memorySize(), qint64(0));
        QCOMPARE(first->memorySize(), 2 * kWholeRecord);
        // The second stream's last report says zero, and its changes add up to nothing.
        QCOMPARE(secondSent.last().first().toLongLong(), qint64(0));
        QCOMPARE(sentChange(secondSent), qint64(0));
        QCOMPARE(memory.heldBytes() / 1048576.0, 2 * kWholeRecord / megabyte);

        // A stream that goes takes its bytes out of the total at once.
        first.reset();
        // Deleting a stream sends its final report at once, with size zero and minus its whole
        // count as the change, so the shared total drops without an event-loop pass.
        QCOMPARE(firstSent.last(), (QVariantList{qint64(0), -2 * kWholeRecord}));
        QCOMPARE(sentChange(firstSent), qint64(0));
        QCOMPARE(memory.heldBytes() / 1048576.0, 0.0);
        for (const QString &id : qAsConst(secondIds))
            second.unregisterId(id);
        QVERIFY_GL_CLEAN();
    }

    void lastReleaseFreesTheBackup_data()
    {
        QTest::addColumn<bool>("spilled");
        QTest::addColumn<int>("holders");
        QTest::newRow("in memory, one holder") << false << 1;
        QTest::newRow("in memory, three holders") << false << 3;
        QTest::newRow("on disk, one holder") << true << 1;
        QTest::newRow("on disk, two holders") << true << 2;
    }

    void lastReleaseFreesTheBackup()
    {
        QFETCH(bool, spilled);
        QFETCH(int, holders);
        MTextureTile *tile = paintedTile(5);
        const QByteArray saved = tileBytes(tile);
        MUndoStream stream(&memory);
        // The limit decides whether the one-block backup stays in memory or goes to its file.
        setLimit(spilled ? 0.0 : 256.0);
        QVERIFY(stream.saveTiles(tile, blocksAt(tile, {QRect(0, 0, 1, 1)})));
        const QString id = tile->backupId();
        const QString path = MUndoStream::fileName(id);
        // Registering the same id again adds a holder, and refCount reports how many there are.
        for (int i = 0; i < holders; ++i)
            stream.registerId(id);
        waitForWorkers(stream);
        QCOMPARE(QFile::exists(path), spilled);
        // One block record is 4 + 16400 bytes.
        QCOMPARE(stream.memorySize(), spilled ? 0 : 4 + kBlockRecordPart);

        // Releasing all holders but one must keep the backup readable.
        for (int i = 1; i < holders; ++i)
            stream.unregisterId(id);
        QCOMPARE(stream.refCount(id), 1);
        QVERIFY(tile->setData(randomBytes(6, tile->byteSize()).constData()));
        QVERIFY(stream.readBuffer(tile, id));
        // The first 256 bytes are row 0 of the block at the origin, which the backup restores.
        QVERIFY(tileBytes(tile).left(256) == saved.left(256));

        // The log watch starts here, so it counts only messages from the final release and after.
        const MTestLogWatch log;
        stream.unregisterId(id);
        QCOMPARE(stream.refCount(id), 0);
        QVERIFY(!QFile::exists(path));
        QVERIFY(!stream.isInMemory(id));
        QCOMPARE(stream.memorySize(), qint64(0));
        // After the last release the backup is gone, so the read fails and logs that its file does
        // not exist.
        QVERIFY(!stream.readBuffer(tile, id));
        QCOMPARE(log.count(QStringLiteral("System error: Undo file doesn't exist: ") + id), 1);
        // An unregister with no holder left is logged as an error and changes nothing.
        stream.unregisterId(id);
        QCOMPARE(log.count(QStringLiteral("System error: Unregister of a non previously registered id: ") + id), 1);
    }

    void releaseWhileAWorkerWrites_data()
    {
        QTest::addColumn<bool>("heldAgain");
        QTest::newRow("released") << false;
        QTest::newRow("released, then held again") << true;
    }

    // The worker keeps its bytes until it reports; a backup released
    // meanwhile leaves no file behind, one held again survives on disk.
    void releaseWhileAWorkerWrites()
    {
        QFETCH(bool, heldAgain);
        MTextureTile *tile = paintedTile(7);
        const QByteArray saved = tileBytes(tile);
        MUndoStream stream(&memory);
        setLimit(0.0);
        QVERIFY(stream.saveTiles(tile, {}));
        const QString id = tile->backupId();
        stream.registerId(id);
        QCOMPARE(stream.workerCount(), 1);
        // Released while the worker still holds its bytes, the backup stays in memory until the
        // report.
        stream.unregisterId(id);
        QVERIFY(stream.isInMemory(id));
        // Registering again before the report arrives keeps the file the worker writes.
        if (heldAgain)
            stream.registerId(id);
        waitForWorkers(stream);

        QVERIFY(!stream.isInMemory(id));
        QCOMPARE(stream.memorySize(), qint64(0));
        QCOMPARE(QFile::exists(MUndoStream::fileName(id)), heldAgain);
        if (heldAgain) {
            QVERIFY(tile->setData(randomBytes(8, tile->byteSize()).constData()));
            QVERIFY(stream.readBuffer(tile, id));
            QVERIFY(tileBytes(tile) == saved);
            stream.unregisterId(id);
        }
    }

    void failedSpillIsTriedAgain_data()
    {
        QTest::addColumn<bool>("diskFull");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("reason"); // the system's, never "Unknown error"
        QTest::newRow("disk full part way") << true << QStringLiteral("System error: Cannot write undo file")
                                            << qt_error_string(EFBIG);
        QTest::newRow("cache folder unusable") << false << QStringLiteral("System error: Cannot open file for output: ")
                                               << qt_error_string(ENOTDIR);
    }

    // A spill that cannot complete leaves no file and keeps its bytes in
    // memory, counted; spilling pauses, logged once for the run of failures,
    // and the painter is told once that memory passed twice its limit. Once
    // the disk takes files again the records waiting reach them, oldest
    // first, and restore exactly.
    void failedSpillIsTriedAgain()
    {
        QFETCH(bool, diskFull);
        QFETCH(QString, message);
        QFETCH(QString, reason);
        MTestDialogScript dialogs;
        // A short retry delay lets paused spilling try again within the test's waits. It is set
        // back to 500 at the end.
        MUndoStream::setRetryDelay(20);
        MTextureTile *tile = paintedTile(9);
        const QByteArray saved = tileBytes(tile);
        const QString cache = MUtility::cacheDirectory();
        MUndoStream stream(&memory);
        QSignalSpy told(&stream, &MUndoStream::messageForPainter);
        setLimit(0.0);
        const MTestLogWatch log;
        QStringList ids;
        {
            std::unique_ptr<MTestFileSizeLimit> limit;
            if (diskFull) {
                // A file-size limit of 100000 bytes makes the write of a 1 MB record fail part
                // way, with EFBIG as the reason.
                limit.reset(new MTestFileSizeLimit(100000));
                QVERIFY(limit->isActive());
            } else {
                // The cache path ends with a separator, so chopping one character gives the
                // folder's own path. A plain file put there makes opening any spill file fail with
                // ENOTDIR.
                QVERIFY(QDir(cache).removeRecursively());
                QVERIFY(writeBytes(cache.chopped(1), "not a folder"));
            }
            // Three whole backups at limit zero. Each one's spill fails, and all stay counted.
            for (int i = 0; i < 3; ++i) {
                QVERIFY(stream.saveTiles(tile, {}));
                ids << tile->backupId();
                stream.registerId(ids.last());
                waitForWorkers(stream);
            }
            // Between two tries: a slow writer may still be on one.
            QTRY_VERIFY(stream.isSpillingPaused() && stream.workerCount() == 0);
            for (const QString &id : qAsConst(ids))
                QVERIFY(stream.isInMemory(id));
            // All three records are still counted.
            QCOMPARE(stream.memorySize(), 3 * kWholeRecord);
            QCOMPARE(cacheFiles(), QStringList());
            // However often it was tried meanwhile.
            QTest::qWait(100);
            // The failure is logged once however many retries ran.
            QCOMPARE(log.count(message), 1);
            QCOMPARE(log.lines().filter(message).filter(QStringLiteral(": ") + reason).size(), 1);
            // The serialization error names only the first record's file, the one the failing
            // spill was on.
            QCOMPARE(log.count(QStringLiteral("System error: Undo buffer serialization error: ") + MUndoStream::fileName(ids[0])), 1);
            // The memory warning is logged once, when the count first passes twice the limit.
            QCOMPARE(log.count(QStringLiteral("System error: Undo memory ")), 1);
            QCOMPARE(told.size(), 1);
            QCOMPARE(told.first().at(0).toString(), QStringLiteral("Undo history"));
            QVERIFY2(told.first().at(1).toString().contains(QStringLiteral("more than twice its limit")),
                     qPrintable(told.first().at(1).toString()));
            // The cache folder is restored inside the scope; leaving the scope lifts the file-size
            // limit too.
            if (!diskFull) {
                QVERIFY(QFile::remove(cache.chopped(1)));
                QVERIFY(QDir().mkpath(cache));
            }
        }
        // Retries must now succeed on their own, oldest first, without another backup to start
        // them.
        QTRY_VERIFY(!stream.isInMemory(ids[0]) && !stream.isInMemory(ids[1]) && !stream.isInMemory(ids[2]));
        waitForWorkers(stream);
        QVERIFY(!stream.isSpillingPaused());
        QCOMPARE(stream.memorySize(), qint64(0));
        QCOMPARE(told.size(), 1);
        // The stream says it; showing it is the window's.
        QCOMPARE(dialogs.requests().size(), 0);
        for (const QString &id : qAsConst(ids)) {
            QVERIFY(QFile::exists(MUndoStream::fileName(id)));
            QVERIFY(tile->setData(randomBytes(10, tile->byteSize()).constData()));
            QVERIFY(stream.readBuffer(tile, id));
            QVERIFY(tileBytes(tile) == saved);
            stream.unregisterId(id);
        }
        MUndoStream::setRetryDelay(500);
    }

    // A record small enough to sit in the file's write buffer only fails when
    // the file is completed; that failure too keeps the memory copy.
    void failedCompletionKeepsTheMemoryCopy()
    {
        MTestDialogScript dialogs;
        MTextureTile *tile = paintedTile(18);
        tile->resetUndoLayer();
        // A block at (600, 10) lies outside the 512-pixel texture, so the record is only its
        // 4-byte count, as the size check below shows.
        const QSet<MTile *> outside{tile->undoLayer()->addTile(QPointF(600, 10))};
        MUndoStream stream(&memory);
        setLimit(0.0);
        QString id;
        {
            // A 2-byte limit is smaller than the 4-byte record, which stays in the write buffer
            // until the file is completed.
            MTestFileSizeLimit limit(2);
            QVERIFY(limit.isActive());
            QVERIFY(stream.saveTiles(tile, outside));
            id = tile->backupId();
            stream.registerId(id);
            waitForWorkers(stream);
        }
        QVERIFY(stream.isInMemory(id));
        // The record kept in memory is the 4-byte count alone.
        QCOMPARE(stream.memorySize(), qint64(4));
        QCOMPARE(cacheFiles(), QStringList());
        stream.unregisterId(id);
    }

    void corruptFileChangesNothing_data()
    {
        QTest::addColumn<bool>("blocks");
        QTest::addColumn<int>("corruption");
        QTest::addColumn<QString>("message");
        const QString length = QStringLiteral("System error: Buffer length error. read: %1, should read: %2");
        const QString invalid = QStringLiteral("System error: Invalid undo buffer ");
        // The pixel bytes read are 1000 out of 1048576.
        QTest::newRow("whole tile cut to 1000 pixel bytes") << false << int(CutPixels) << length.arg(1000).arg(1048576);
        // An empty file fails already at reading the 4-byte count.
        QTest::newRow("empty file") << false << int(Empty) << length.arg(0).arg(4);
        QTest::newRow("whole tile with bytes after it") << false << int(WholeTrailing) << invalid;
        QTest::newRow("count -2") << true << int(CountMinusTwo) << invalid;
        QTest::newRow("absurd count") << true << int(CountHuge) << invalid;
        // Chopping 100 bytes from the end leaves the last block with 16284 of its 16384 pixel
        // bytes.
        QTest::newRow("block cut short") << true << int(BlockCutShort) << length.arg(16284).arg(16384);
        QTest::newRow("block past the tile") << true << int(BlockOutside) << invalid;
        QTest::newRow("block before the tile") << true << int(BlockNegative) << invalid;
        QTest::newRow("inverted block") << true << int(BlockInverted) << invalid;
        QTest::newRow("bytes after the blocks") << true << int(BlocksTrailing) << invalid;
        QTest::newRow("larger than any backup") << true << int(Oversized) << invalid;
        QTest::newRow("file removed") << true << int(Removed) << QStringLiteral("System error: Undo file doesn't exist: ");
    }

    void corruptFileChangesNothing()
    {
        QFETCH(bool, blocks);
        QFETCH(int, corruption);
        QFETCH(QString, message);
        MTextureTile *tile = paintedTile(11);
        MUndoStream stream(&memory);
        setLimit(0.0);
        // The areas lie in the blocks at (0, 0) and (64, 64), so the block record is 4 + 2 * 16400
        // bytes.
        QVERIFY(stream.saveTiles(tile, blocks ? blocksAt(tile, {QRect(0, 0, 1, 1), QRect(100, 100, 1, 1)}) : QSet<MTile *>()));
        const QString id = tile->backupId();
        stream.registerId(id);
        waitForWorkers(stream);
        const QString path = MUndoStream::fileName(id);
        QByteArray bytes = fileBytes(path);
        QVERIFY(!bytes.isEmpty());

        switch (Corruption(corruption)) {
        case CutPixels: bytes.truncate(4 + 1000); break;
        case Empty: bytes.clear(); break;
        case WholeTrailing: bytes.append("xyz"); break;
        case CountMinusTwo: setInt32(bytes, 0, -2); break;
        case CountHuge: setInt32(bytes, 0, 0x7fffffff); break;
        case BlockCutShort: bytes.chop(100); break;
        // Offsets 4 and 12 are the first block's left and right. Left 480 with right 543 is 64
        // wide but ends past pixel 511.
        case BlockOutside: setInt32(bytes, 4, 480); setInt32(bytes, 12, 543); break;
        // Left -64 with right -1 keeps the width at 64 but puts the block before the texture.
        case BlockNegative: setInt32(bytes, 4, -64); setInt32(bytes, 12, -1); break;
        // Right 10 below left 20 makes the block inverted.
        case BlockInverted: setInt32(bytes, 12, 10); setInt32(bytes, 4, 20); break;
        case BlocksTrailing: bytes.append("xyz"); break;
        // Appending 2 MB makes the file larger than any whole or block record.
        case Oversized: bytes.append(QByteArray(2 * 1048576, 'x')); break;
        case Removed: break;
        }
        QVERIFY(corruption == Removed ? QFile::remove(path) : writeBytes(path, bytes));

        const QByteArray current = randomBytes(12, tile->byteSize());
        QVERIFY(tile->setData(current.constData()));
        // A distinct id shows below that a failed read leaves the tile's id as it was.
        tile->setBackupId(QStringLiteral("current"));
        const MTestLogWatch log;
        // Known before any tile changes, for the same reason.
        QVERIFY(!stream.canRead(id, layer->tileSize(), layer->bytesPerPixel()));
        QCOMPARE(log.count(message), 1);
        QVERIFY(!stream.readBuffer(tile, id));
        // readBuffer checks again and logs a second time, so there are two messages.
        QCOMPARE(log.count(message), 2);
        QVERIFY(tileBytes(tile) == current);
        QCOMPARE(tile->backupId(), QStringLiteral("current"));
        stream.unregisterId(id);
        QVERIFY_GL_CLEAN();
    }

    // Blocks that lie outside the texture make a backup of no block, which
    // restores nothing.
    void backupOfNoBlock()
    {
        MTextureTile *tile = paintedTile(13);
        tile->resetUndoLayer();
        // Both tiles lie past the 512-pixel texture, at x = 600 and y = 530, so no block falls
        // inside it.
        QSet<MTile *> outside{tile->undoLayer()->addTile(QPointF(600, 10)), tile->undoLayer()->addTile(QPointF(10, 530))};
        MUndoStream stream(&memory);
        setLimit(0.0);
        QVERIFY(stream.saveTiles(tile, outside));
        const QString id = tile->backupId();
        stream.registerId(id);
        waitForWorkers(stream);
        // The file is only the count, and that count is zero.
        QCOMPARE(fileBytes(MUndoStream::fileName(id)), QByteArray(4, '\0'));
        const QByteArray current = randomBytes(14, tile->byteSize());
        QVERIFY(tile->setData(current.constData()));
        QVERIFY(stream.readBuffer(tile, id));
        QVERIFY(tileBytes(tile) == current);
        stream.unregisterId(id);
    }

    // A backup of pixels the caller holds (a bucket fill's after image)
    // restores exactly and is counted and spilled like any other: past the
    // limit it leaves memory for its file, oldest first, and restores from
    // there; its release lowers the count and removes the file.
    void textureBackup()
    {
        MTextureTile *tile = paintedTile(15);
        MUndoStream stream(&memory);
        QVERIFY(stream.saveTiles(tile, blocksAt(tile, {QRect(0, 0, 1, 1)})));
        const QString counted = tile->backupId();
        stream.registerId(counted);
        const qint64 countedSize = stream.memorySize();
        // One block record: 4 + 16400 bytes.
        QCOMPARE(countedSize, 4 + kBlockRecordPart);

        {
            const MTestLogWatch log;
            // A null pointer is rejected, and the tile's id and the counted size stay as they
            // were.
            QVERIFY(!stream.saveTexture(tile, nullptr));
            QCOMPARE(log.count(QStringLiteral("System error: Cannot save null buffer.")), 1);
            QCOMPARE(tile->backupId(), counted);
            QCOMPARE(stream.memorySize(), countedSize);
        }

        setLimit(1.5);
        QStringList ids;
        QList<QByteArray> pixels;
        // At 1.5 MB, the block record plus one whole record (1064984 bytes) fits. The second
        // texture pushes out the block record and then the first texture. The third pushes out the
        // second, which leaves one whole record in memory.
        for (int i = 0; i < 3; ++i) {
            pixels << randomBytes(16 + quint32(i), tile->byteSize());
            QVERIFY(stream.saveTexture(tile, pixels.last().constData()));
            ids << tile->backupId();
            stream.registerId(ids.last());
            waitForWorkers(stream);
        }
        // The block backup and the first two whole tiles went to their files.
        QVERIFY(QFile::exists(MUndoStream::fileName(counted)));
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(stream.isInMemory(ids[i]), i == 2);
            QCOMPARE(QFile::exists(MUndoStream::fileName(ids[i])), i < 2);
        }
        QCOMPARE(stream.memorySize(), kWholeRecord);

        // Restores in mixed order, reading the first backup twice, show that a restore leaves the
        // backup in place, whether it comes from a file or from memory.
        for (int i : {0, 2, 1, 0}) {
            QVERIFY(tile->setData(randomBytes(30, tile->byteSize()).constData()));
            QVERIFY(stream.readBuffer(tile, ids[i]));
            QVERIFY2(tileBytes(tile) == pixels[i], qPrintable(QString::number(i)));
        }

        for (const QString &id : qAsConst(ids))
            stream.unregisterId(id);
        // The block backup is released last, and its file goes too.
        stream.unregisterId(counted);
        for (const QString &id : qAsConst(ids))
            QVERIFY(!QFile::exists(MUndoStream::fileName(id)));
        QCOMPARE(stream.memorySize(), qint64(0));
    }

    void saveWithoutTextureFails()
    {
        // The tile gets no texture here, so there is nothing to read the backup from.
        auto *tile = layer->addTile(QPointF(10, 10));
        tile->setBackupId(QStringLiteral("previous"));
        MUndoStream stream(&memory);
        const MTestLogWatch log;
        QVERIFY(!stream.saveTiles(tile, {}));
        QCOMPARE(log.count(QStringLiteral("System error: Cannot create buffer from texture:")), 1);
        QCOMPARE(tile->backupId(), QStringLiteral("previous"));
        QCOMPARE(stream.memorySize(), qint64(0));
    }

    // A stream going away waits for its workers and leaves no memory and no file.
    void destroyedWithWorkersRunning()
    {
        MTextureTile *tile = paintedTile(17);
        auto stream = std::make_unique<MUndoStream>(&memory);
        setLimit(0.0);
        for (int i = 0; i < 4; ++i) {
            // Even steps back up one block at x = 0 or x = 128, and odd steps back up the whole
            // tile.
            QVERIFY(stream->saveTiles(tile, i % 2 ? QSet<MTile *>() : blocksAt(tile, {QRect(i * 64, 0, 1, 1)})));
            stream->registerId(tile->backupId());
        }
        // With the limit at zero, workers are still writing when the stream is deleted.
        QVERIFY(stream->workerCount() > 0);
        stream.reset();
        QCoreApplication::processEvents();
        QCOMPARE(memory.heldBytes() / 1048576.0, 0.0);
        QCOMPARE(cacheFiles(), QStringList());
    }

    // A seeded run of backups, restores and releases over a small memory
    // limit, with reports handled at random moments: every restore gives
    // exactly the saved pixels, and the end leaves nothing behind.
    void randomSequence()
    {
        // A fixed seed makes every run take the same steps, so a failing step number can be
        // reproduced.
        QRandomGenerator random(20240611);
        const QVector<QPointF> places{QPointF(10, 10), QPointF(510, 10), QPointF(10, 510)};
        QVector<MTextureTile *> tiles;
        for (int i = 0; i < places.size(); ++i)
            tiles << paintedTile(100 + i, places[i]);
        // Tracks one live backup: its tile, the pixels at save time, its block rectangles (empty
        // for a whole tile) and how many registrations it holds, mirroring the stream's count.
        struct Backup
        {
            MTextureTile *tile;
            QByteArray pixels;
            QVector<QRect> blocks;
            int holders;
        };
        QHash<QString, Backup> live;
        QStringList order;      // ids in the order they were made, so that picks repeat from run to run
        MUndoStream stream(&memory);
        // 0.1 MB is below one whole record, so most backups spill soon after they are made.
        setLimit(0.1);

        for (int step = 0; step < 300; ++step) {
            MTextureTile *tile = tiles[random.bounded(tiles.size())];
            const int action = random.bounded(10);
            // Actions 0 to 3 save, 4 to 6 restore, 7 adds a holder, and 8 and 9 release. A save is
            // forced when nothing is live.
            if (action < 4 || live.isEmpty()) {
                QVERIFY(tile->setData(randomBytes(random.generate(), tile->byteSize()).constData()));
                QVector<QRect> areas;
                // Two chances in three give 1 to 4 areas of up to 80 x 80 pixels; otherwise the
                // backup is of the whole tile.
                if (random.bounded(3))
                    for (int n = 1 + random.bounded(4); n > 0; --n)
                        areas << QRect(random.bounded(512), random.bounded(512), 1 + random.bounded(80), 1 + random.bounded(80));
                const QSet<MTile *> blocks = blocksAt(tile, areas);
                QVERIFY(stream.saveTiles(tile, blocks));
                stream.registerId(tile->backupId());
                // The pixels are read after saveTiles, so the save itself must not change the
                // tile.
                live.insert(tile->backupId(), {tile, tileBytes(tile), rectsOf(blocks), 1});
                order << tile->backupId();
            } else if (action < 7) {
                const QString id = order.at(random.bounded(order.size()));
                Backup &backup = live[id];
                // The expected image is built from the tile's current pixels, which earlier saves
                // or restores may have changed.
                const QByteArray expected = withBlocks(tileBytes(backup.tile), backup.pixels, backup.blocks);
                QVERIFY2(stream.readBuffer(backup.tile, id), qPrintable(QStringLiteral("step %1").arg(step)));
                QVERIFY2(tileBytes(backup.tile) == expected, qPrintable(QStringLiteral("step %1").arg(step)));
            } else if (action < 8) {
                const QString id = order.at(random.bounded(order.size()));
                stream.registerId(id);
                ++live[id].holders;
            } else {
                const QString id = order.at(random.bounded(order.size()));
                stream.unregisterId(id);
                // When the last holder goes, the backup leaves tracking, so later steps never pick
                // a released id.
                if (--live[id].holders == 0) {
                    live.remove(id);
                    order.removeOne(id);
                }
            }
            // Reports are handled on about one step in four, so reads meet backups both before and
            // after their workers report.
            if (random.bounded(4) == 0)
                QCoreApplication::processEvents();
        }
        waitForWorkers(stream);
        // Every holder still tracked is released, which must remove each remaining file.
        for (auto it = live.cbegin(); it != live.cend(); ++it)
            for (int i = 0; i < it->holders; ++i)
                stream.unregisterId(it.key());
        QCOMPARE(stream.memorySize(), qint64(0));
        QCOMPARE(cacheFiles(), QStringList());
    }
};

// Creates the application object whose event loop carries the worker reports and size signals
// these cases wait for.
QTEST_MAIN(TestMUndoStream)
#include "tst_mundostream.moc"
