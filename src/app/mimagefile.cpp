#include "mimagefile.h"

#include "mplatform.h"
#include "mregularfile.h"
#include "mutility.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QImageReader>
#include <QMimeData>

namespace {
void tell(QString *reason, const QString &text)
{
    if (reason)
        *reason = text;
}

// The image as read() and thumbnail() give it: with a bound, scaled down to
// it as it is decoded, and refused when the header does not tell its size.
QImage decode(QImageReader &reader, QString *reason, const MImageFile::SizeCheck &check, const QSize &bound)
{
    const QSize size = reader.size();
    if (bound.isValid() && !size.isValid()) {
        tell(reason, QCoreApplication::translate("MImageFile", "The image does not tell its size."));
        return QImage();
    }
    const QString refused = check ? check(size) : QString();
    if (!refused.isEmpty()) {
        tell(reason, refused);
        return QImage();
    }
    if (bound.isValid() && (size.width() > bound.width() || size.height() > bound.height()))
        reader.setScaledSize(size.scaled(bound, Qt::KeepAspectRatio).expandedTo(QSize(1, 1)));
    const QImage::Format format = MImageFile::announcedFormat(reader);
    QImage image = reader.read();
    if (image.isNull()) {
        tell(reason, MImageFile::decodingFailure(size, format, reader.errorString()));
        return image;
    }
    // A decoder that cannot scale as it reads gave the image whole.
    if (bound.isValid() && (image.width() > bound.width() || image.height() > bound.height()))
        image = image.scaled(bound, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return image;
}
} // namespace

QImage MImageFile::read(const QString &path, QString *reason, const SizeCheck &check)
{
    MRegularFile file(path);
    if (!file.openForReading()) {
        tell(reason, file.errorString());
        return QImage();
    }
    // A reader on a named file still takes the format from its suffix first.
    QImageReader reader(&file);
    return check ? read(reader, reason, check) : MUtility::readImage(reader, reason);
}

QImage MImageFile::read(QImageReader &reader, QString *reason, const SizeCheck &check)
{
    return decode(reader, reason, check, QSize());
}

QImage MImageFile::thumbnail(const QString &path, const QSize &bound, QString *reason, const SizeCheck &check)
{
    MRegularFile file(path);
    if (!file.openForReading()) {
        tell(reason, file.errorString());
        return QImage();
    }
    QImageReader reader(&file);
    return decode(reader, reason, check, bound.expandedTo(QSize(1, 1)));
}

QImage::Format MImageFile::announcedFormat(QImageReader &reader)
{
    // Taken as a plain number first: holding an unset value as the enum is
    // itself undefined.
    const int raw = static_cast<int>(reader.imageFormat());
    if (raw <= int(QImage::Format_Invalid) || raw >= int(QImage::NImageFormats))
        return QImage::Format_Invalid;
    return static_cast<QImage::Format>(raw);
}

QString MImageFile::decodingFailure(const QSize &size, QImage::Format format, const QString &decoderReason)
{
    // The decoders make their image in one piece: when one of this size
    // cannot be had at all, that is why they failed.
    const bool canHave = !size.isValid()
                         || !QImage(size, format == QImage::Format_Invalid ? QImage::Format_ARGB32 : format).isNull();
    return decodingFailure(size, format, canHave ? MPlatform::availableMemory() : 0, decoderReason);
}

QString MImageFile::decodingFailure(const QSize &size, QImage::Format format, qint64 availableMemory,
                                    const QString &decoderReason)
{
    if (size.isEmpty() || availableMemory < 0)
        return decoderReason;
    // Counted as the framework lays an image out, in lines of whole words.
    const int depth = QImage::toPixelFormat(format == QImage::Format_Invalid ? QImage::Format_ARGB32 : format).bitsPerPixel();
    const double needed = double((qint64(size.width()) * depth + 31) / 32 * 4) * size.height();
    if (needed <= double(availableMemory))
        return decoderReason;
    return QCoreApplication::translate("MImageFile", "The image is %1 x %2 pixels: it is too large for the memory available.")
        .arg(size.width())
        .arg(size.height());
}

QImage MImageFile::fromMimeData(const QMimeData *data, QString *reason, const SizeCheck &check)
{
    if (!data)
        return QImage();
    // An image offered at all, and one in bytes to decode.
    bool offered = false, encoded = false;
    // Why the first image offered did not decode, told when none does.
    QString failure;
    const QStringList formats = data->formats();
    for (const QString &format : formats) {
        if (!format.startsWith(QLatin1String("image/")))
            continue;
        QByteArray bytes = data->data(format);
        offered = true;
        if (bytes.isEmpty()) {
            if (failure.isEmpty())
                failure = QCoreApplication::translate("MImageFile", "The image is empty: it holds no bytes.");
            continue;
        }
        encoded = true;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer);
        QString why;
        const QImage image = read(reader, &why, check);
        if (!image.isNull())
            return image;
        if (check && !check(reader.size()).isEmpty()) {
            tell(reason, why);
            return QImage();
        }
        if (failure.isEmpty())
            failure = why;
    }
    // The program's own copies come decoded already, in no image format;
    // another program's would be decoded here without a check.
    if (!encoded && data->hasImage()) {
        const QImage image = qvariant_cast<QImage>(data->imageData());
        if (!image.isNull())
            return image;
        offered = true;
    }
    if (offered)
        tell(reason, failure.isEmpty() ? QCoreApplication::translate("MImageFile", "The image does not decode.") : failure);
    return QImage();
}
