#pragma once

#include <QImage>
#include <QString>

#include <functional>

class QImageReader;
class QMimeData;

// Images that come from outside: a file the painter or a library names, or
// what another program put on the clipboard. The size their header tells is
// checked before any pixel is decoded: a few bytes can claim gigapixels.
class MImageFile
{
public:
    // Why an image of this size is refused, in words; empty when it is not.
    using SizeCheck = std::function<QString(const QSize &)>;

    // The image of a regular file. Null, with reason telling why, when the
    // file is not a regular one, when its size is refused (without a check,
    // beyond the limit of MUtility::maximumImageSize), or when it cannot be
    // decoded.
    static QImage read(const QString &path, QString *reason, const SizeCheck &check = SizeCheck());
    static QImage read(QImageReader &reader, QString *reason, const SizeCheck &check);
    // A picture of the file's image at most bound in size, for a list of
    // files: null, with reason telling why, as read() gives, and also when
    // the header does not tell the size. The decoder scales as it reads
    // where its format can, so that a large image never lies whole in memory.
    static QImage thumbnail(const QString &path, const QSize &bound, QString *reason, const SizeCheck &check);
    // The first image the data holds in an image format that decodes; null
    // when none does, and reason tells why when one was offered: refused for
    // its size, empty, or the first that did not decode.
    static QImage fromMimeData(const QMimeData *data, QString *reason, const SizeCheck &check);

    // The pixel format the reader's decoder announces, or Format_Invalid where
    // the value it gives is none the framework knows: a decoder that cannot
    // read the file may leave it unset.
    static QImage::Format announcedFormat(QImageReader &reader);

    // Why an image whose header passed the checks did not decode, in words:
    // that it is too large for the memory available when an image of its
    // size needs more than availableMemory bytes (unknown when negative),
    // else the decoder's own reason. The first form asks the system.
    static QString decodingFailure(const QSize &size, QImage::Format format, const QString &decoderReason);
    static QString decodingFailure(const QSize &size, QImage::Format format, qint64 availableMemory,
                                   const QString &decoderReason);
};
