/*
 * Keeps tile backups as byte records keyed by their cache file path, and spills the oldest to disk
 * through a background writer once this stream's bytes pass its share of the shared memory limit.
 * A backup is made from the tile's pixels at once, or later from an asynchronous readback finished
 * on the next event-loop pass or when first needed, or from pixels handed in; each sets the tile's
 * backup id. Writer reports come through a custom event or are collected before each new record: a
 * saved record leaves memory, and a failed one is requeued while spilling pauses with a doubling
 * retry delay. Reference counts decide when a record and its file go, and byte counts reach the
 * shared MUndoMemory coalesced to one report per event-loop pass.
 */
#include "mundostream.h"

#include "mfreedmemory.h"
#include "mlogcategory.h"
#include "mlayer.h"
#include "mlogger.h"
#include "mmemoryshortage.h"
#include "mtexturetile.h"
#include "mtilegeometry.h"
#include "mundolayer.h"
#include "mundomemory.h"
#include "mundostreamworker.h"
#include "mpixelreadback.h"
#include "mutility.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QDebug>
#include <QEvent>
#include <QFile>
#include <QTimer>
#include <QVector>
#include <QtEndian>

#include <algorithm>
#include <cstring>
#include <new>

namespace {

const QString kClass = QStringLiteral("mundostream");
const double kMegabyte = 1048576.0;

// Not const: setRetryDelay changes it for every stream, and each stream reads it when built and
// again after each successful spill.
int firstRetryDelay = 500;
// The retry delay doubles after each failed spill up to this cap: from 500 ms it runs 500, 1000,
// 2000, 4000, 8000, 16000, 32000, then 60000.
const int kLongestRetryDelay = 60000;
// How long a backup waits for one report of the writer before it goes on
// regardless: a disk that slow is reported rather than waited for.
const int kStallMsecs = 2000;

void trace(const char *function, const QString &text)
{
    qCDebug(lcUndo).noquote() << QStringLiteral("%1::%2").arg(kClass, QLatin1String(function)) << text;
}

// count -1, then the tile's pixels.
QByteArray wholeTileRecord(const void *pixels, int byteSize)
{
    QByteArray record;
    record.reserve(4 + byteSize);
    QDataStream out(&record, QIODevice::WriteOnly);
    // QDataStream writes big-endian by default, the order int32At reads and makeRecord writes.
    out << qint32(-1);
    out.writeRawData(static_cast<const char *>(pixels), byteSize);
    return record;
}

// Where the pixels of a backup lie in its bytes, checked against the tile
// before anything is copied.
struct Record
{
    bool wholeTile = false;
    int pixelOffset = 0;    // whole tile
    struct Block
    {
        QRect rect;
        // Where the block's pixel rows start in the record's bytes; rows are packed, width times
        // bytes per pixel each.
        int offset;
    };
    QVector<Block> blocks;
};

struct Geometry
{
    int tileSize;
    int bytesPerPixel;
    int byteSize;
    int maxBlocks;      // cells of the block grid over the tile

    // The largest valid record is the count, a 16-byte rect per cell and one tile of pixels; a
    // 256-pixel tile at 4 bytes per pixel on 64-pixel cells gives 4 + 16 * 16 + 262144 = 262404
    // bytes.
    qint64 maxRecordSize() const { return 4 + qint64(maxBlocks) * 16 + byteSize; }
};

Geometry geometryOf(int tileSize, int bytesPerPixel, int cell)
{
    // Cells per side, rounded up: a 300-pixel tile on 64-pixel cells has 5 per side, 25 in all.
    const int cells = (tileSize + cell - 1) / qMax(1, cell);
    return {tileSize, bytesPerPixel, tileSize * tileSize * bytesPerPixel, cells * cells};
}

Geometry geometryOf(MTextureTile *tile)
{
    return geometryOf(tile->tileSize(), tile->bytesPerPixel(),
                      tileStep(tile->undoLayer()->tileSize(), tile->undoLayer()->border()));
}

qint32 int32At(const QByteArray &bytes, int offset)
{
    // There is no bounds check here: parseRecord checks that enough bytes remain before each read.
    return qFromBigEndian<qint32>(bytes.constData() + offset);
}

QString lengthError(qint64 read, qint64 expected)
{
    return QStringLiteral("Buffer length error. read: %1, should read: %2").arg(read).arg(expected);
}

// Empty on success, else the text to log.
QString parseRecord(const QByteArray &bytes, const QString &id, const Geometry &tile, Record &record)
{
    const qint64 size = bytes.size();
    const auto invalid = [&id](const QString &why) { return QStringLiteral("Invalid undo buffer %1: %2").arg(id, why); };
    if (size < 4)
        return lengthError(size, 4);
    const qint32 count = int32At(bytes, 0);
    if (count == -1) {
        // A whole-tile record is exactly the count plus one tile of pixels; too short and too long
        // give different messages.
        if (size - 4 < tile.byteSize)
            return lengthError(size - 4, tile.byteSize);
        if (size - 4 > tile.byteSize)
            return invalid(QStringLiteral("%1 bytes after the tile").arg(size - 4 - tile.byteSize));
        record.wholeTile = true;
        record.pixelOffset = 4;
        return QString();
    }
    // The count is bounded by the grid's cells, so a corrupt count cannot run the loop past what
    // the tile can hold.
    if (count < 0 || count > tile.maxBlocks)
        return invalid(QStringLiteral("block count %1").arg(count));
    qint64 at = 4;
    for (qint32 i = 0; i < count; ++i) {
        if (size - at < 16)
            return lengthError(size - at, 16);
        // Each block header is four big-endian int32 values (left, top, right, bottom), with right
        // and bottom inclusive as QRect gives them: columns 64 to 127 store 64 and 127, 64 wide.
        const qint64 left = int32At(bytes, int(at)), top = int32At(bytes, int(at + 4));
        const qint64 right = int32At(bytes, int(at + 8)), bottom = int32At(bytes, int(at + 12));
        at += 16;
        if (left < 0 || top < 0 || right < left || bottom < top || right >= tile.tileSize || bottom >= tile.tileSize)
            return invalid(QStringLiteral("block %1, %2, %3, %4 is not inside the tile").arg(left).arg(top).arg(right).arg(bottom));
        const QRect rect{QPoint(int(left), int(top)), QPoint(int(right), int(bottom))};
        // Computed in 64 bits, so a large rect cannot overflow before it is compared with the
        // bytes left.
        const qint64 blockBytes = qint64(rect.width()) * rect.height() * tile.bytesPerPixel;
        if (size - at < blockBytes)
            return lengthError(size - at, blockBytes);
        record.blocks.append({rect, int(at)});
        at += blockBytes;
    }
    // Bytes left over after the last block make the record invalid: it must be used up exactly.
    if (at != size)
        return invalid(QStringLiteral("%1 bytes after the last block").arg(size - at));
    return QString();
}

// Reads a spill file; empty on success, else the text to log. Sizes come
// from the disk: nothing larger than a backup can be is read.
QString loadFile(const QString &path, const QString &id, const Geometry &geometry, QByteArray &bytes)
{
    if (!QFile::exists(path))
        return QStringLiteral("Undo file doesn't exist: ") + id;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("Cannot open buffer: ") + id;
    const qint64 size = file.size();
    // Checked before reading, so no file larger than the biggest possible record is ever
    // allocated.
    if (size > geometry.maxRecordSize())
        return QStringLiteral("Invalid undo buffer %1: file of %2 bytes").arg(id).arg(size);
    bytes = file.read(size);
    if (bytes.size() != size)
        return lengthError(bytes.size(), size);
    return QString();
}

} // namespace

// With no shared memory given the stream makes its own; m_memory reads m_ownMemory, which
// therefore has to be initialized first.
MUndoStream::MUndoStream(MUndoMemory *memory, QObject *parent)
    : QObject(parent)
    , m_ownMemory(memory ? nullptr : new MUndoMemory)
    , m_memory(memory ? memory : m_ownMemory.get())
    , m_retryTimer(new QTimer(this))
    , m_retryDelay(firstRetryDelay)
{
    // Single-shot: each failure that pauses spilling starts it again with the current delay.
    m_retryTimer->setSingleShot(true);
    connect(m_retryTimer, &QTimer::timeout, this, &MUndoStream::retrySpills);
    // The memory totals the streams sharing it: each adds what it gained or lost.
    connect(this, &MUndoStream::memorySizeChanged, this, [this](qint64, qint64 change) { m_memory->add(change); });
}

MUndoStream::~MUndoStream()
{
    trace("MUndoStream::~MUndoStream", QStringLiteral("terminate workers: %1").arg(m_writing.size()));
    // Completes the file being written and drops the rest; reports still
    // queued die with the stream, and whatever was written goes with the rest.
    m_writer.reset();
    m_readOrder.clear();
    for (const auto &read : m_reads)
        m_queuedBytes -= read.second.byteSize();
    m_reads.clear();
    const QList<QString> paths = m_buffers.keys();
    for (const QString &path : paths) {
        dropBuffer(path);
        removeFile(path);
    }
    m_writing.clear();
    for (auto it = m_refCounts.cbegin(); it != m_refCounts.cend(); ++it)
        removeFile(fileName(it.key()));
    // Sent at once rather than queued, so the shared total loses this stream's bytes before the
    // stream is gone.
    sendMemorySize();
}

void MUndoStream::setRetryDelay(int msecs)
{
    // At least 1 ms; it applies to streams built afterwards and to any stream's delay once one of
    // its spills succeeds.
    firstRetryDelay = qMax(1, msecs);
}

int MUndoStream::writerThreadsStarted() const
{
    return m_writer ? m_writer->threadsStarted() : 0;
}

QString MUndoStream::fileName(const QString &id)
{
    return MUtility::cacheFileName(id);
}

int MUndoStream::refCount(const QString &id) const
{
    return m_refCounts.value(id, 0);
}

bool MUndoStream::isInMemory(const QString &id) const
{
    const QString path = fileName(id);
    // True for a record kept in memory, even one being written, or for a read still queued.
    return m_buffers.contains(path) || m_reads.count(path) > 0;
}

MUndoStream::Read MUndoStream::readOf(MTextureTile *tile, const QSet<MTile *> &blocks)
{
    // Blocks are cut to the texture, so that no copy reaches past it; only
    // the area that holds them is read back.
    Read read;
    read.bytesPerPixel = tile->bytesPerPixel();
    const QRect texture(0, 0, tile->tileSize(), tile->tileSize());
    read.rects.reserve(blocks.size());
    for (MTile *block : blocks) {
        // Null blocks and blocks wholly outside the texture add nothing; each kept rect grows the
        // area to their bounding box, so 64-wide blocks at (0,0) and (128,64) read back a 192 by
        // 128 area.
        const QRect rect = block ? block->rectWithBorder() & texture : QRect();
        if (!rect.isEmpty()) {
            read.rects.append(rect);
            read.area |= rect;
        }
    }
    // Only an empty set means the whole tile: a set whose blocks all fall outside leaves no rects
    // and an empty area, and its record is a bare zero count.
    read.whole = blocks.isEmpty();
    if (read.whole)
        read.area = texture;
    return read;
}

qint64 MUndoStream::recordSize(const Read &read)
{
    // Whole: the count and the pixels. Blocks: the count, then 16 bytes and the pixels per rect;
    // two 64 by 64 blocks at 4 bytes per pixel make 4 + 2 * (16 + 16384) = 32804.
    if (read.whole)
        return 4 + read.byteSize();
    qint64 size = 4;
    for (const QRect &rect : read.rects)
        size += 16 + qint64(rect.width()) * rect.height() * read.bytesPerPixel;
    return size;
}

void MUndoStream::allocateRecord(const Read &read, QByteArray &record)
{
    MMemoryShortage::check(MMemoryShortage::UndoStream);
    record.resize(int(recordSize(read)));
}

bool MUndoStream::makeRecord(const Read &read, const uchar *pixels, const QString &id, QByteArray &record)
{
    // Written into the record's own bytes: one allocated as its read was
    // queued needs no memory now, when a shortage could no longer stop the step.
    if (record.size() != recordSize(read))
        allocateRecord(read, record);
    char *out = record.data();
    const auto put = [&out](qint32 value) {
        qToBigEndian(value, out);
        out += 4;
    };
    if (read.whole) {
        put(-1);
        std::memcpy(out, pixels, size_t(read.byteSize()));
        out += read.byteSize();
    } else {
        put(qint32(read.rects.size()));
        for (const QRect &rect : read.rects) {
            put(rect.left());
            put(rect.top());
            put(rect.right());
            put(rect.bottom());
            const int rowBytes = rect.width() * read.bytesPerPixel;
            for (int row = 0; row < rect.height(); ++row) {
                // The pixels cover only the read area, so offsets are relative to it: with a
                // 192-wide area at (0,0) and 4 bytes per pixel, the first row of a rect at
                // (128,64) starts at (64 * 192 + 128) * 4 = 49664.
                const int y = rect.y() - read.area.y() + row;
                std::memcpy(out, pixels + (qint64(y) * read.area.width() + rect.x() - read.area.x()) * read.bytesPerPixel,
                            size_t(rowBytes));
                out += rowBytes;
            }
        }
    }
    // The write pointer must end exactly at the record's end, or the record is not kept.
    if (out - record.constData() != record.size()) {
        MLogger::systemError(QStringLiteral("Error during tile backup: %1").arg(id));
        return false;
    }
    return true;
}

bool MUndoStream::saveTiles(MTextureTile *tile, const QSet<MTile *> &blocks)
{
    if (!tile)
        return false;
    const QString id = MLayer::newGuid();
    const Read read = readOf(tile, blocks);
    const int readBytes = read.area.width() * read.area.height() * read.bytesPerPixel;
    MMemoryShortage::check(MMemoryShortage::UndoStream);
    QByteArray pixels(readBytes, Qt::Uninitialized);
    // An empty area reads nothing from the tile; the record is then only its count.
    if (pixels.size() != readBytes || (readBytes > 0 && !tile->readPixels(pixels.data(), read.area))) {
        MLogger::systemError(QStringLiteral("Cannot create buffer from texture:"));
        return false;
    }
    QByteArray record;
    if (!makeRecord(read, reinterpret_cast<const uchar *>(pixels.constData()), id, record))
        return false;
    // The tile takes the new id only once the record is made, so any failure above leaves its
    // previous id.
    tile->setBackupId(id);
    addBuffer(fileName(id), record);
    return true;
}

bool MUndoStream::saveTilesLater(MTextureTile *tile, const QSet<MTile *> &blocks)
{
    if (!tile)
        return false;
    Read read = readOf(tile, blocks);
    // Nothing to wait for, or a backup that takes memory past the limit: its
    // record goes to the writer at once, and queued bytes would pile up
    // beyond the limit uncounted.
    const qint64 readBytes = read.byteSize();
    // The sum compared is this stream's bytes, the other streams' last reports, what queued reads
    // will add, and this read.
    if (readBytes == 0
        || heldBytes() + double(m_queuedBytes + readBytes) > limitBytes())
        return saveTiles(tile, blocks);
    allocateRecord(read, read.record);
    read.readback.reset(new MPixelReadback);
    if (!read.readback->start(tile, read.area)) {
        MLogger::systemError(QStringLiteral("Cannot create buffer from texture:"));
        return false;
    }
    const QString id = MLayer::newGuid();
    const QString path = fileName(id);
    // The id is set before the pixels arrive: holders can register it at once, and readBuffer,
    // sameBackups and holdsNothing first finish the read through completeRead.
    tile->setBackupId(id);
    read.id = id;
    // Queued bytes count toward the limit check of later reads, but not toward the stream's memory
    // until addBuffer takes the record.
    m_queuedBytes += readBytes;
    m_reads.emplace(path, std::move(read));
    m_readOrder.append(path);
    if (!m_readsScheduled) {
        m_readsScheduled = true;
        QMetaObject::invokeMethod(this, &MUndoStream::completeReads, Qt::QueuedConnection);
    }
    return true;
}

void MUndoStream::completeReads()
{
    m_readsScheduled = false;
    // completeRead takes each path off m_readOrder, so the loop finishes every queued read, oldest
    // first.
    while (!m_readOrder.isEmpty()) {
        const QString oldest = m_readOrder.first();
        completeRead(oldest);
    }
}

void MUndoStream::completeRead(const QString &path)
{
    const auto read = m_reads.find(path);
    if (read == m_reads.end())
        return;
    m_readOrder.removeOne(path);
    // Queued bytes go before addBuffer counts the record, so the same bytes are never in both
    // totals.
    m_queuedBytes -= read->second.byteSize();
    // The record is moved out before the entry is erased; finish hands the read-back pixels to
    // makeRecord, which fills it.
    QByteArray record = std::move(read->second.record);
    const bool made = read->second.readback->finish([&](const uchar *pixels) {
        return makeRecord(read->second, pixels, read->second.id, record);
    });
    m_reads.erase(read);
    if (!made) {
        // The holders find no backup under the id, as with a lost spill file.
        MLogger::systemError(QStringLiteral("Cannot create buffer from texture:"));
        return;
    }
    try {
        addBuffer(path, record);
    } catch (const std::bad_alloc &) {
        // Run from the event loop too, where nothing above would catch it.
        MMemoryShortage::note();
        MLogger::systemError(QStringLiteral("Not enough memory to keep the undo backup %1").arg(path));
    }
}

void MUndoStream::dropRead(const QString &path)
{
    const auto read = m_reads.find(path);
    if (read == m_reads.end())
        return;
    m_queuedBytes -= read->second.byteSize();
    m_reads.erase(read);
    m_readOrder.removeOne(path);
}

bool MUndoStream::saveTexture(MTextureTile *tile, const void *pixels)
{
    if (!tile || !pixels) {
        MLogger::systemError(QStringLiteral("Cannot save null buffer"));
        return false;
    }
    const QString id = MLayer::newGuid();
    MMemoryShortage::check(MMemoryShortage::UndoStream);
    const QByteArray record = wholeTileRecord(pixels, tile->byteSize());
    if (record.size() != 4 + tile->byteSize()) {
        MLogger::systemError(QStringLiteral("Cannot save texture buffer: ") + id);
        return false;
    }
    tile->setBackupId(id);
    // Counted and spilled like a read-back: a bucket fill over a whole layer
    // makes a megabyte of these per tile, for every fill the history keeps.
    addBuffer(fileName(id), record);
    return true;
}

bool MUndoStream::sameBackups(const QString &a, const QString &b)
{
    const QString first = fileName(a);
    const QString second = fileName(b);
    completeRead(first);
    completeRead(second);
    const auto one = m_buffers.constFind(first);
    const auto other = m_buffers.constFind(second);
    // Only records in memory are compared: one spilled or missing makes the answer false even for
    // equal pixels.
    return one != m_buffers.cend() && other != m_buffers.cend() && one->bytes == other->bytes;
}

bool MUndoStream::holdsNothing(const QString &id, int tileSize, int bytesPerPixel)
{
    const QString path = fileName(id);
    completeRead(path);
    const auto buffer = m_buffers.constFind(path);
    if (buffer == m_buffers.cend())
        return false;
    Record record;
    // The grid is MUndoLayer's 64-pixel blocks over the sizes passed, not the cell of a tile's own
    // undo layer.
    const QString error =
        parseRecord(buffer->bytes, id, geometryOf(tileSize, bytesPerPixel, MUndoLayer::kBlockSize), record);
    if (!error.isEmpty()) {
        MLogger::systemError(error);
        return false;
    }
    // All zero: the first byte, and each byte the same as the one before it.
    const auto clear = [&buffer](qint64 from, qint64 length) {
        const char *bytes = buffer->bytes.constData() + from;
        return length <= 0 || (bytes[0] == 0 && std::memcmp(bytes, bytes + 1, size_t(length - 1)) == 0);
    };
    if (record.wholeTile)
        return clear(record.pixelOffset, buffer->bytes.size() - record.pixelOffset);
    // A record of no blocks holds nothing, since all_of over an empty list is true.
    return std::all_of(record.blocks.cbegin(), record.blocks.cend(), [&](const Record::Block &block) {
        return clear(block.offset, qint64(block.rect.width()) * block.rect.height() * bytesPerPixel);
    });
}

bool MUndoStream::readBuffer(MTextureTile *tile, const QString &id)
{
    if (!tile)
        return false;
    const QString path = fileName(id);
    // A queued read is finished first, so its record is found in memory.
    completeRead(path);
    const Geometry geometry = geometryOf(tile);

    // Memory first, also while a worker writes the same bytes to disk: both
    // only read them.
    QByteArray bytes;
    const auto buffer = m_buffers.constFind(path);
    if (buffer != m_buffers.cend()) {
        bytes = buffer->bytes;
    } else {
        // Not in memory: the record comes from its spill file, capped at the largest size a record
        // can have.
        const QString error = loadFile(path, id, geometry, bytes);
        if (!error.isEmpty()) {
            MLogger::systemError(error);
            return false;
        }
    }

    Record record;
    const QString error = parseRecord(bytes, id, geometry, record);
    if (!error.isEmpty()) {
        MLogger::systemError(error);
        return false;
    }

    bool uploaded = false;
    if (record.wholeTile) {
        uploaded = tile->setData(bytes.constData() + record.pixelOffset);
    } else {
        // Blocks need the rest of the tile: its current pixels are read, the blocks pasted over
        // them, and the whole tile uploaded.
        QByteArray pixels(geometry.byteSize, Qt::Uninitialized);
        if (!tile->readPixels(pixels.data())) {
            MLogger::systemError(QStringLiteral("Cannot read the tile to restore backup %1").arg(id));
            return false;
        }
        for (const Record::Block &block : qAsConst(record.blocks))
            copyRectIn(reinterpret_cast<uchar *>(pixels.data()),
                       reinterpret_cast<const uchar *>(bytes.constData() + block.offset), block.rect.x(), block.rect.y(),
                       block.rect.width(), block.rect.height(), geometry.tileSize, geometry.bytesPerPixel);
        uploaded = tile->setData(pixels.constData());
    }
    // On success the tile's backup id becomes the restored one; on failure this call leaves it
    // unchanged.
    if (uploaded)
        tile->setBackupId(id);
    return uploaded;
}

bool MUndoStream::canRead(const QString &id, int tileSize, int bytesPerPixel) const
{
    const QString path = fileName(id);
    if (m_buffers.contains(path) || m_reads.count(path) > 0)
        return true;
    if (tileSize <= 0 || bytesPerPixel <= 0)
        return false;
    const Geometry geometry = geometryOf(tileSize, bytesPerPixel, MUndoLayer::kBlockSize);
    QByteArray bytes;
    Record record;
    QString error = loadFile(path, id, geometry, bytes);
    if (error.isEmpty())
        error = parseRecord(bytes, id, geometry, record);
    if (!error.isEmpty())
        MLogger::systemError(error);
    return error.isEmpty();
}

void MUndoStream::registerId(const QString &id)
{
    ++m_refCounts[id];
    // A holder that comes back while a worker still writes keeps the backup.
    const auto buffer = m_buffers.find(fileName(id));
    if (buffer != m_buffers.end())
        buffer->released = false;
}

void MUndoStream::unregisterId(const QString &id)
{
    const auto count = m_refCounts.find(id);
    if (count == m_refCounts.end()) {
        MLogger::systemError(QStringLiteral("Unregister of a non previously registered id: %1").arg(id));
        return;
    }
    if (--count.value() > 0)
        return;
    m_refCounts.erase(count);
    const QString path = fileName(id);
    // With the last holder gone, a queued read is dropped first.
    dropRead(path);
    const auto buffer = m_buffers.find(path);
    if (buffer != m_buffers.end() && buffer->writing) {
        // The worker owns the bytes and may still create the file: both go
        // when it reports.
        buffer->released = true;
        return;
    }
    // When not being written, the file goes now if there is one, then the record in memory.
    removeFile(path);
    if (buffer != m_buffers.end())
        dropBuffer(path);
}

void MUndoStream::addBuffer(const QString &path, const QByteArray &bytes)
{
    collectReports();
    // May block until the writer reports, while the new record would take memory past twice the
    // limit.
    waitForRoom(bytes.size());
    Buffer buffer;
    buffer.bytes = bytes;
    buffer.counted = true;
    m_buffers.insert(path, buffer);
    m_spillQueue.append(path);
    incMemory(bytes.size());
    spill();
    checkMemory();
}

// Everything past the limit goes to the writer at once: without a sync it
// writes far faster than strokes make records, as long as nothing waits for
// the event loop to hand it the next one.
void MUndoStream::spill()
{
    // Spilling changes only this stream's bytes: the others' stay as they are.
    const double limit = limitBytes() - otherStreamsBytes();
    // Bytes already handed to the writer don't count. With a 256 MB limit and 56 MB held by other
    // streams, this stream may keep 200 MB, so 210 MB counted with 4 MB writing spills the oldest
    // records until the rest is at most 200 MB.
    while (!m_paused && !m_spillQueue.isEmpty() && double(m_countedBytes - m_writingBytes) > limit) {
        const QString oldest = m_spillQueue.takeFirst();
        const auto spilled = m_buffers.find(oldest);
        if (spilled != m_buffers.end() && !startWorker(oldest, *spilled))
            return;
    }
}

bool MUndoStream::startWorker(const QString &path, Buffer &buffer)
{
    if (!m_writer) {
        // Its event only says that reports wait, for when no backup comes to take them.
        m_writer.reset(new MUndoStreamWorker(this));
    }
    if (!m_writer->enqueue(path, buffer.bytes)) {
        // Nothing was tried: the buffer waits, counted, for the next chance.
        m_spillQueue.prepend(path);
        m_paused = true;
        m_lastSpillError = QStringLiteral("Cannot start a thread to save undo buffer: ") + path;
        MLogger::systemError(m_lastSpillError);
        m_retryTimer->start(m_retryDelay);
        return false;
    }
    buffer.writing = true;
    m_writingBytes += buffer.bytes.size();
    m_writing.insert(path);
    return true;
}

void MUndoStream::waitForRoom(qint64 bytes)
{
    // The ceiling is twice the limit minus the other streams' bytes: with a 256 MB limit and none
    // elsewhere, a new record waits while 512 MB would be passed and a write is in flight.
    const double most = 2.0 * limitBytes() - otherStreamsBytes();
    while (m_writer && !m_writing.isEmpty() && !m_stalled && double(m_countedBytes + bytes) > most) {
        // One wait longer than kStallMsecs marks the writer stalled: later records stop waiting
        // until a report is handled again.
        if (!m_writer->waitForReport(kStallMsecs)) {
            m_stalled = true;
            MLogger::systemError(
                QStringLiteral("The undo writer took more than %1 ms for a spill file: backups no longer wait for it")
        .arg(kStallMsecs));
            break;
        }
        collectReports();
    }
}

void MUndoStream::customEvent(QEvent *event)
{
    if (event->type() == MUndoStreamWorker::writtenEvent())
        onWritten();
}

void MUndoStream::onWritten()
{
    collectReports();
    checkMemory();
}

void MUndoStream::collectReports()
{
    if (!m_writer)
        return;
    // This batch's failed records go back to the front in the order they were reported.
    int requeued = 0;
    for (const MUndoStreamWorker::Report &report : m_writer->takeReports()) {
        if (!m_writing.remove(report.fileName))
            continue;
        m_stalled = false;
        spillDone(report.fileName, report.saved, report.error, requeued);
    }
    spill();
}

void MUndoStream::spillDone(const QString &path, bool saved, const QString &error, int &requeued)
{
    const auto buffer = m_buffers.find(path);
    if (buffer == m_buffers.end()) {
        MLogger::systemError(QStringLiteral("Can't remove the buffer from list: ") + path);
        return;
    }
    m_writingBytes -= buffer->bytes.size();
    buffer->writing = false;
    // The last holder let go during the write: the record goes, and so does the file the worker
    // may have made.
    if (buffer->released) {
        dropBuffer(path);
        removeFile(path);
        return;
    }
    if (saved) {
        // Saved: the record leaves memory, its file stays for readBuffer, and the retry delay
        // returns to its first value.
        dropBuffer(path);
        m_failing = false;
        m_retryDelay = firstRetryDelay;
        return;
    }
    // Kept, counted, and first in line when spilling resumes; a full disk or an
    // unusable folder is logged once per run of failures.
    m_spillQueue.insert(requeued++, path);
    m_lastSpillError = error;
    // Already paused: the error is kept for the warning, but no new timer starts and the delay is
    // not doubled.
    if (m_paused)
        return;
    m_paused = true;
    if (!m_failing) {
        m_failing = true;
        MLogger::systemError(error);
        MLogger::systemError(
            QStringLiteral("Undo buffer serialization error: %1: spills are tried again from time to time").arg(path));
        // Sent from the event loop: a report may be taken inside a stroke.
        const QString notice = tr("The undo history cannot be written to the cache folder (%1): it is kept in "
                                  "memory, and writing is tried again.")
                                   .arg(error);
        QMetaObject::invokeMethod(this, [this, notice] { emit noticeForPainter(notice); }, Qt::QueuedConnection);
    }
    m_retryTimer->start(m_retryDelay);
    m_retryDelay = qMin(2 * m_retryDelay, kLongestRetryDelay);
}

void MUndoStream::retrySpills()
{
    m_paused = false;
    spill();
}

void MUndoStream::checkMemory()
{
    const double limit = limitBytes();
    // It needs held bytes past twice the limit, over 512 MB for a 256 MB limit, with spilling
    // paused or the writer stalled; m_warned keeps it to one warning.
    if (m_warned || heldBytes() <= 2.0 * limit || !(m_paused || m_stalled))
        return;
    m_warned = true;
    const double megabytes = heldBytes() / kMegabyte;
    MLogger::systemError(
        QStringLiteral("Undo memory %1 MB is past twice its limit of %2 MB: %3")
            .arg(megabytes, 0, 'f', 1)
            .arg(limit / kMegabyte, 0, 'f', 1)
            .arg(m_paused ? m_lastSpillError : QStringLiteral("the disk is too slow")));
    tellPainter(tr("Undo history"),
                tr("The undo history holds %1 MB in memory, more than twice its limit of %2 MB, because its "
                   "records cannot be written to the disk (%3). Free some disk space or save your work; "
                   "writing is tried again meanwhile.")
                    .arg(megabytes, 0, 'f', 0)
                    .arg(limit / kMegabyte, 0, 'f', 0)
                    .arg(m_paused ? m_lastSpillError : tr("the disk is too slow")));
}

void MUndoStream::tellPainter(const QString &title, const QString &text)
{
    if (!m_pendingMessage.isEmpty())
        return;
    m_pendingTitle = title;
    m_pendingMessage = text;
    QMetaObject::invokeMethod(
        this,
        [this] {
            const QString title = m_pendingTitle, text = m_pendingMessage;
            m_pendingMessage.clear();
            emit messageForPainter(title, text);
        },
        Qt::QueuedConnection);
}

void MUndoStream::dropBuffer(const QString &path)
{
    const auto buffer = m_buffers.find(path);
    if (buffer == m_buffers.end())
        return;
    // A buffer still marked as writing has its bytes taken off the in-flight total as well.
    if (buffer->counted)
        decMemory(buffer->bytes.size());
    if (buffer->writing)
        m_writingBytes -= buffer->bytes.size();
    MFreedMemory::freed(buffer->bytes.size());
    m_buffers.erase(buffer);
    m_spillQueue.removeAll(path);
}

void MUndoStream::removeFile(const QString &path)
{
    QFile file(path);
    if (file.exists() && !file.remove())
        MLogger::systemError(QStringLiteral("Cannot remove undo file %1: %2").arg(path, file.errorString()));
}

void MUndoStream::incMemory(qint64 bytes)
{
    m_countedBytes += bytes;
    trace("MUndoStream::incMemory", QString::number(double(m_countedBytes) / kMegabyte));
    reportMemorySize();
}

void MUndoStream::decMemory(qint64 bytes)
{
    m_countedBytes = qMax<qint64>(0, m_countedBytes - bytes);
    trace("MUndoStream::decMemory", QString::number(double(m_countedBytes) / kMegabyte));
    reportMemorySize();
}

// Sent once per pass of the event loop rather than once per backup: a
// stroke makes hundreds of them.
void MUndoStream::reportMemorySize()
{
    // Without an application there is no event loop to run a queued call, so the size goes at
    // once.
    if (!QCoreApplication::instance()) {
        sendMemorySize();
        return;
    }
    if (m_reportPending)
        return;
    m_reportPending = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_reportPending = false;
            sendMemorySize();
        },
        Qt::QueuedConnection);
}

void MUndoStream::sendMemorySize()
{
    const qint64 change = m_countedBytes - m_reportedBytes;
    if (change == 0)
        return;
    m_reportedBytes = m_countedBytes;
    emit memorySizeChanged(m_countedBytes, change);
}

double MUndoStream::otherStreamsBytes() const
{
    // The shared total minus this stream's last report: with 300 MB shared and 100 MB reported
    // here, the others hold 200 MB. Clamped at zero.
    return qMax(0.0, double(m_memory->heldBytes()) - double(m_reportedBytes));
}

double MUndoStream::heldBytes() const
{
    // This stream's current count, reported or not, plus the others' last reports.
    return double(m_countedBytes) + otherStreamsBytes();
}

double MUndoStream::limitBytes() const
{
    return m_memory->limitBytes();
}
