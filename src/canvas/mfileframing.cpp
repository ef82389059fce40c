/*
 * Frames the document file and the single-layer file: writeFile puts the magic UUID and format
 * number ahead of a body written through an MSaveFile that is committed only when done, and
 * readFile checks that header before running the body. prepare runs on both sides, so writer and
 * reader use the same stream version and double precision. A bad_alloc thrown by a body, or a
 * shortage noted by MMemoryShortage meanwhile, becomes a NoMemory result instead of ending the
 * program.
 */
#include "mfileframing.h"

#include "mlogger.h"
#include "mmemoryshortage.h"
#include "mregularfile.h"
#include "msavefile.h"

#include <QDataStream>
#include <QUuid>

#include <new>

namespace {
constexpr int formatNumber = 100;
} // namespace

void MFileFraming::prepare(QDataStream &stream)
{
    // Pinning the stream version keeps the bytes the same whatever Qt version the program is built
    // with.
    stream.setVersion(QDataStream::Qt_5_4);
    stream.setFloatingPointPrecision(QDataStream::DoublePrecision);
}

MFileResult MFileFraming::readHeader(QDataStream &stream, const QUuid &magic, const QString &wrongMagic)
{
    prepare(stream);
    QUuid found;
    stream >> found;
    // A stream that already failed, such as a file too short to hold a UUID, also counts as wrong
    // magic.
    if (stream.status() != QDataStream::Ok || found.toString().toUpper() != magic.toString().toUpper())
        return MFileResult(ReadWrongMagic, MLogger::systemError(wrongMagic));
    qint32 format = 0;
    stream >> format;
    return ReadDone;
}

MFileResult MFileFraming::writeFile(const QString &path, const QUuid &magic,
                                    const std::function<MFileResult(QDataStream &)> &body, const MFileStamp &expected,
                                    MFileStamp *written)
{
    MSaveFile file(path);
    file.setExpected(expected);
    const auto unwritten = [&] {
        return MLogger::systemError(QStringLiteral("Unable to write %1: %2").arg(path, file.errorString()));
    };
    if (!file.open(QIODevice::WriteOnly))
        return MFileResult(file.folderRefused() ? WriteFolderRefused : WriteNotOpened, unwritten());
    QDataStream stream(&file);
    prepare(stream);
    stream << magic << qint32(formatNumber);
    // A failed body is blamed on memory only if the shortage count moved during this body, whether
    // from the throw caught here or from a shortage noted elsewhere, such as the GPU's.
    const int shortages = MMemoryShortage::count();
    // A thrown bad_alloc never assigns result, so it stays a failure.
    MFileResult result(WriteNoMemory);
    try {
        result = body(stream);
    } catch (const std::bad_alloc &) {
        MMemoryShortage::note();
    }
    if (!result.isDone() && MMemoryShortage::count() != shortages) {
        file.cancelWriting();
        return MFileResult(WriteNoMemory,
                           MLogger::systemError(QStringLiteral("Not enough memory to write %1").arg(path)));
    }
    if (result.isDone() && stream.status() == QDataStream::Ok && file.commit()) {
        if (written)
            *written = file.written();
        return WriteDone;
    }
    // A tile the GPU would not give back is no fault of the disk.
    if (!result.isDone() && !file.hasError()) {
        file.cancelWriting();
        return result;
    }
    const QString reason = unwritten();
    file.cancelWriting();
    // A file replaced on disk since the expected stamp is told apart from one not fully written.
    return MFileResult(file.changedOnDisk() ? WriteChangedOnDisk : WriteIncomplete, reason);
}

MFileResult MFileFraming::guarded(const std::function<MFileResult()> &read)
{
    const int shortages = MMemoryShortage::count();
    MFileResult result(ReadNoMemory);
    try {
        result = read();
    } catch (const std::bad_alloc &) {
        MMemoryShortage::note();
    }
    if (!result.isDone() && MMemoryShortage::count() != shortages)
        return MFileResult(ReadNoMemory, MLogger::systemError(QStringLiteral("Not enough memory to read the file")));
    return result;
}

MFileResult MFileFraming::readFile(const QString &path, const QUuid &magic, const QString &wrongMagic,
                                   const std::function<MFileResult(QDataStream &)> &body)
{
    MRegularFile file(path);
    if (!file.openForReading()) {
        return MFileResult(ReadNotOpened, MLogger::systemError(
                                  QStringLiteral("Unable to read %1: %2").arg(path, file.errorString())));
    }
    QDataStream stream(&file);
    const MFileResult result = readHeader(stream, magic, wrongMagic);
    // The body runs under guarded only after the header passed; a header failure is returned as it
    // is.
    return !result.isDone() ? result : guarded([&] { return body(stream); });
}
