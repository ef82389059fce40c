/*
 * Static helpers of MUtility: building data, cache, help and translation paths; reading text and
 * writing text, bytes and images so that the target is replaced only once the new content is
 * complete; building image file filters; and moving images through base64 PNG in JSON, with a
 * pixel-size limit checked before decoding. The rest reads enum keys and translated labels from
 * meta objects, switches a busy cursor with its event filter, and handles small geometry, colour
 * and text tasks. Language ids pass through safeLanguageId before they reach a path, and both
 * image readers share one size-checked reading step.
 */
#include "mutility.h"

#include "menumlabels.h"

#include "mcachefolder.h"
#include "mfolders.h"
#include "mimagefile.h"
#include "meventfilter.h"
#include "mlogger.h"
#include "mplatform.h"
#include "mregularfile.h"
#include "msavefile.h"
#include "msettings.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QCursor>
#include <QGuiApplication>
#include <QImageReader>
#include <QImageWriter>
#include <QMetaEnum>
#include <QPainter>
#include <QStandardPaths>
#include <QTextStream>

#include <cmath>
#include <limits>

// ---------------------------------------------------------------- paths

QString MUtility::dataDirectory(int location, int kind)
{
    // The cache kind is redirected to the program's own cache folder; all other kinds come from
    // MFolders.
    if (kind == MFolders::CacheDir)
        return MCacheFolder::own();
    return MFolders::dataDirectory(location, kind);
}

QString MUtility::papersDirectory(int location) { return MFolders::papersDirectory(location); }
QString MUtility::cacheDirectory() { return MCacheFolder::own(); }
QString MUtility::cacheFileName(const QString &name)
{
    // "  Colors " becomes the cache directory followed by "colors.data".
    return cacheDirectory() + name.toLower().trimmed() + QStringLiteral(".data");
}

QString MUtility::screenshotsDirectory()
{
    return MFolders::folderPath(MFolders::ensureDirectory(MFolders::userDocumentsPath() + QStringLiteral("screenshots")));
}

QString MUtility::picturesDirectory()
{
    return MFolders::folderPath(MFolders::standardFolder(QStandardPaths::PicturesLocation));
}

QString MUtility::safeLanguageId(const QString &langId)
{
    // " FR " becomes "fr"; "../x", "a/b" and an empty id all become "en".
    const QString id = langId.trimmed().toLower();
    // The id becomes part of a path: never let it climb out of its folder.
    if (id.isEmpty() || id.contains(QLatin1Char('/')) || id.contains(QLatin1Char('\\')) || id.contains(QStringLiteral("..")))
        return QStringLiteral("en");
    return id;
}

QString MUtility::helpDirectory(const QString &langId)
{
    return MFolders::applicationDirectory() + QStringLiteral("help/") + safeLanguageId(langId) + QLatin1Char('/');
}

QString MUtility::helpPath()
{
    // Falls back to the English help folder when the user's language has none; the English path is
    // returned even if it is missing too.
    const QString path = helpDirectory(MSettings::instance()->userLangId());
    if (QDir(path).exists())
        return path;
    return helpDirectory(QStringLiteral("en"));
}

QString MUtility::translationsDirectory()
{
    return MFolders::applicationDirectory() + QStringLiteral("translations/");
}

QString MUtility::translationFilePath(const QString &langId)
{
    // "de" gives the translations folder followed by "kalmi_de.qm".
    return translationsDirectory() + QStringLiteral("kalmi_") + safeLanguageId(langId) + QStringLiteral(".qm");
}

QString MUtility::fileDirectory(const QString &filePath)
{
    // The canonical path resolves links and ".." parts; a trailing slash is added for joining.
    return QFileInfo(filePath).absoluteDir().canonicalPath() + QLatin1Char('/');
}

QString MUtility::lastFilesDirectory()
{
    // Tried in order: the saved folder if it still exists, as a canonical path with a slash; then
    // the user documents path; otherwise an empty string.
    const QString last = MSettings::instance()->lastFilesDir();
    QDir dir(last);
    if (!last.isEmpty() && dir.exists())
        return dir.canonicalPath() + QLatin1Char('/');
    const QString documents = MFolders::userDocumentsPath();
    if (QDir(documents).exists())
        return documents;
    return QString();
}

// ---------------------------------------------------------------- text files

bool MUtility::readLines(QStringList &lines, const QString &filePath, bool trim, bool skipEmpty, QString *why)
{
    MRegularFile file(filePath);
    if (!file.openForReading()) {
        // On failure lines is left untouched and the open error goes to why when given.
        if (why)
            *why = file.errorString();
        return false;
    }
    lines = textLines(file.readAll(), trim, skipEmpty);
    return true;
}

QStringList MUtility::textLines(const QByteArray &bytes, bool trim, bool skipEmpty)
{
    // The copy lets QBuffer use a mutable array; the Text mode turns "\r\n" into "\n" before lines
    // are split.
    QByteArray text = bytes;
    QBuffer buffer(&text);
    buffer.open(QIODevice::ReadOnly | QIODevice::Text);
    QStringList lines;
    QTextStream stream(&buffer);
    stream.setCodec("UTF-8");
    while (!stream.atEnd()) {
        QString line = stream.readLine();
        if (trim)
            line = line.trimmed();
        // Whitespace-only lines are skipped even when trim is off, while kept lines keep their
        // spaces: "a\r\n  \r\nb" with skipEmpty gives ["a", "b"].
        if (skipEmpty && line.trimmed().isEmpty())
            continue;
        lines.append(line);
    }
    return lines;
}

bool MUtility::readTextFile(QString &text, const QString &filePath, QString *why)
{
    MRegularFile file(filePath);
    if (!file.openForReading()) {
        if (why)
            *why = file.errorString();
        return false;
    }
    // Text mode normalizes line endings, and the stream decodes the bytes as UTF-8.
    file.setTextModeEnabled(true);
    QTextStream stream(&file);
    stream.setCodec("UTF-8");
    text = stream.readAll();
    return true;
}

namespace {
// Written beside the target and renamed over it: a full disk leaves the old
// file intact and reports failure. These are the program's own files: one
// that is a link is replaced, never written through.
bool replaceFile(const QByteArray &bytes, const QString &filePath, QIODevice::OpenMode mode, QString *why)
{
    // An empty path is refused before any file is created, with a translated reason.
    if (filePath.isEmpty()) {
        if (why)
            *why = QCoreApplication::translate("MUtility", "no file name");
        return false;
    }
    MSaveFile file(filePath, MSaveFile::ReplaceLink);
    bool written = file.open(QIODevice::WriteOnly | mode);
    // A short write abandons the side file, so the target keeps its old content.
    if (written && file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        written = false;
    }
    if (written && !file.commit())
        written = false;
    if (!written) {
        if (why)
            *why = file.errorString();
        return false;
    }
    // Runs only after a successful commit.
    MSaveFile::removeLeftovers(filePath);
    return true;
}
} // namespace

bool MUtility::writeTextFile(const QString &text, const QString &filePath)
{
    // UTF-8 written in text mode; the failure reason is discarded.
    return replaceFile(text.toUtf8(), filePath, QIODevice::Text, nullptr);
}

bool MUtility::writeFile(const QByteArray &bytes, const QString &filePath, QString *why)
{
    // NotOpen adds no flag: the bytes are written unchanged.
    return replaceFile(bytes, filePath, QIODevice::NotOpen, why);
}

namespace {
// Takes no more bytes once told to stop: the encoder writing into it fails
// at its next row instead of finishing a picture nobody wants.
class StoppableBuffer : public QBuffer
{
public:
    StoppableBuffer(QByteArray *bytes, const std::atomic<bool> *stop)
        : QBuffer(bytes)
        , m_stop(stop)
    {
    }

protected:
    qint64 writeData(const char *data, qint64 size) override
    {
        // -1 is QIODevice's failure value; a null stop pointer never stops writing.
        return m_stop && m_stop->load() ? -1 : QBuffer::writeData(data, size);
    }

private:
    const std::atomic<bool> *m_stop;
};
} // namespace

bool MUtility::writeImage(const QImage &image, const QString &filePath, QString &reason,
                          const std::atomic<bool> *stop)
{
    // Written aside and moved over the file only when complete, so a failed
    // write never leaves a broken file or spoils the one it was to replace.
    // Encoded in memory first: some writers (TIFF) seek back over what they
    // wrote, which the save file, written straight through, cannot do.
    QByteArray bytes;
    StoppableBuffer buffer(&bytes, stop);
    buffer.open(QIODevice::WriteOnly);
    // The format comes from the lower-cased suffix, so "Shot.PNG" writes PNG; a suffix with no
    // writer makes write() fail with the writer's own error.
    QImageWriter writer(&buffer, QFileInfo(filePath).suffix().toLower().toLatin1());
    reason.clear();
    // Sets "Cancelled" when a stop was asked for, and also reports true whenever a reason is
    // already set.
    const auto stopped = [stop, &reason]() {
        if (stop && stop->load())
            reason = QCoreApplication::translate("MUtility", "Cancelled");
        return !reason.isEmpty();
    };
    if (!writer.write(image)) {
        // A failure caused by the stop reports "Cancelled" instead of the writer's error.
        if (!stopped())
            reason = writer.errorString();
        return false;
    }
    if (stopped())
        return false;
    MSaveFile file(filePath);
    if (!file.open(QIODevice::WriteOnly))
        reason = file.errorString();
    else if (file.write(bytes) != bytes.size())
        reason = file.errorString();
    else if (!stopped() && !file.commit())
        reason = file.errorString();
    if (reason.isEmpty())
        return true;
    // Discards the side file for any failure, including a failed open.
    file.cancelWriting();
    return false;
}

QImage MUtility::imageForFile(const QImage &image, const QString &filePath)
{
    static const QStringList opaqueFormats{QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("bmp"),
                                           QStringLiteral("ppm"), QStringLiteral("pgm"),  QStringLiteral("pbm"),
                                           QStringLiteral("xbm"), QStringLiteral("wbmp")};
    // Returned unchanged unless it has an alpha channel and the suffix names one of the formats
    // listed above.
    if (image.isNull() || !image.hasAlphaChannel()
        || !opaqueFormats.contains(QFileInfo(filePath).suffix().toLower()))
        return image;
    QImage flat(image.size(), QImage::Format_RGB32);
    // Transparent parts are composited onto white: a half-transparent red pixel becomes pink.
    flat.fill(Qt::white);
    QPainter painter(&flat);
    painter.drawImage(0, 0, image);
    painter.end();
    return flat;
}

bool MUtility::writeLines(const QStringList &lines, const QString &filePath)
{
    QString text;
    // Every line, the last included, ends with "\n": ["a", "b"] gives "a\nb\n".
    for (const QString &line : lines)
        text += line + QLatin1Char('\n');
    return writeTextFile(text, filePath);
}

// ---------------------------------------------------------------- filters and images

QStringList MUtility::documentFileFilters()
{
    // The document filter for the "kxd" suffix comes first, then all files.
    return {tr("%1 files").arg(QStringLiteral("KalmiDraw")) + QStringLiteral(" (*.%1)").arg(QStringLiteral("kxd")),
            tr("All files (*.*)")};
}

QStringList MUtility::modelFileFilters()
{
    return {tr("WaveFront object files (*.obj)"), tr("All files (*.*)")};
}

QStringList MUtility::imageFormats()
{
    QStringList formats;
    const QList<QByteArray> supported = QImageReader::supportedImageFormats();
    for (const QByteArray &format : supported) {
        // Lower-cased so that entries differing only in case appear once; the order follows the
        // reader's list.
        const QString suffix = QString::fromLatin1(format).toLower();
        if (!formats.contains(suffix))
            formats.append(suffix);
    }
    return formats;
}

QStringList MUtility::imageFileFilter(bool patternsOnly)
{
    return imageFileFilter(patternsOnly, imageFormats());
}

QStringList MUtility::imageFileFilter(bool patternsOnly, const QStringList &formats)
{
    QStringList patterns;
    for (const QString &suffix : formats)
        patterns.append(QStringLiteral("*.") + suffix);
    if (patternsOnly)
        return patterns;
    const QMap<QString, QString> names = imageFormatName();
    QStringList filters;
    // The first filter joins every pattern: ["png", "jpg"] gives "All image files (*.png *.jpg)",
    // then one entry per format.
    filters.append(tr("All image files") + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')'));
    for (const QString &suffix : formats) {
        // A suffix without a known name gets a generic entry, e.g. "abc" becomes "abc files
        // (*.abc)".
        const QString description = names.contains(suffix) ? names.value(suffix) : tr("%1 files").arg(suffix);
        filters.append(description + QStringLiteral(" (*.") + suffix + QLatin1Char(')'));
    }
    return filters;
}

QMap<QString, QString> MUtility::imageFormatName()
{
    // Rebuilt on each call, so the names follow the translator installed at that moment.
    QMap<QString, QString> names;
    names.insert(QStringLiteral("bw"), tr("Black & White"));
    names.insert(QStringLiteral("eps"), tr("Encapsulated Postscript"));
    names.insert(QStringLiteral("epsf"), tr("Encapsulated Postscript"));
    names.insert(QStringLiteral("epsi"), tr("Encapsulated PostScript Interchange"));
    names.insert(QStringLiteral("exr"), tr("OpenEXR"));
    names.insert(QStringLiteral("pcx"), tr("PC Paintbrush Exchange"));
    names.insert(QStringLiteral("psd"), tr("Photoshop Document"));
    names.insert(QStringLiteral("rgb"), tr("Raw red, green, and blue samples"));
    names.insert(QStringLiteral("rgba"), tr("Raw red, green, blue, and alpha samples"));
    names.insert(QStringLiteral("sgi"), tr("Irix RGB"));
    names.insert(QStringLiteral("tga"), tr("Truevision Targa"));
    names.insert(QStringLiteral("xcf"), tr("eXperimental Computing Facility (GIMP)"));
    names.insert(QStringLiteral("dds"), tr("DirectDraw Surface"));
    names.insert(QStringLiteral("xv"), tr("Khoros Visualization"));
    names.insert(QStringLiteral("bmp"), tr("Windows Bitmap"));
    names.insert(QStringLiteral("gif"), tr("Graphic Interchange Format"));
    names.insert(QStringLiteral("jpg"), tr("Joint Photographic Experts Group"));
    names.insert(QStringLiteral("jpeg"), tr("Joint Photographic Experts Group"));
    names.insert(QStringLiteral("jp2"), tr("Joint Photographic Experts Group 2000"));
    names.insert(QStringLiteral("mng"), tr("Multiple-image Network Graphics"));
    names.insert(QStringLiteral("png"), tr("Portable Network Graphics"));
    names.insert(QStringLiteral("pbm"), tr("Portable Bitmap"));
    names.insert(QStringLiteral("pgm"), tr("Portable Graymap"));
    names.insert(QStringLiteral("ppm"), tr("Portable Pixmap"));
    names.insert(QStringLiteral("tiff"), tr("Tagged Image File Format"));
    names.insert(QStringLiteral("tif"), tr("Tagged Image File Format"));
    names.insert(QStringLiteral("xbm"), tr("X11 Bitmap"));
    names.insert(QStringLiteral("xpm"), tr("X11 Pixmap"));
    names.insert(QStringLiteral("ico"), tr("Icon Image"));
    names.insert(QStringLiteral("svg"), tr("Scalable Vector Graphics"));
    names.insert(QStringLiteral("wbmp"), tr("Wireless Application Protocol Bitmap"));
    names.insert(QStringLiteral("webp"), tr("WebP"));
    return names;
}

QJsonValue MUtility::imageToJson(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.isNull())
        image.save(&buffer, "PNG");
    // A null image writes no bytes and gives an empty string.
    return QJsonValue(QString::fromLatin1(bytes.toBase64()));
}

bool MUtility::isWithinImageLimit(const QSize &size, const QSize &maximumSize)
{
    // A size the reader cannot tell is let through; otherwise both sides must fit, so a limit of
    // 8192 x 8192 passes 4000 x 3000 and refuses 9000 x 10.
    return !size.isValid() || (size.width() <= maximumSize.width() && size.height() <= maximumSize.height());
}

namespace {
QImage readImageWithin(QImageReader &reader, const QSize &maximumSize, QString *reason)
{
    // The header tells the size before any pixel memory is taken: a few bytes
    // of a hostile file must not claim gigabytes.
    const QSize size = reader.size();
    if (!MUtility::isWithinImageLimit(size, maximumSize)) {
        if (reason)
            *reason = QStringLiteral("image of %1 x %2 pixels, larger than %3 x %4")
                          .arg(size.width())
                          .arg(size.height())
                          .arg(maximumSize.width())
                          .arg(maximumSize.height());
        return QImage();
    }
    // Taken before read() so the failure message can name the announced pixel format.
    const QImage::Format format = MImageFile::announcedFormat(reader);
    const QImage image = reader.read();
    if (image.isNull() && reason)
        *reason = MImageFile::decodingFailure(size, format, reader.errorString());
    return image;
}
} // namespace

QImage MUtility::readImage(QImageReader &reader, QString *reason)
{
    return readImageWithin(reader, maximumImageSize(), reason);
}

QImage MUtility::imageFromJson(const QJsonValue &value, const QSize &maximumSize)
{
    // Text that decodes to no bytes returns a null image without a log line.
    QByteArray bytes = QByteArray::fromBase64(value.toString().toLatin1());
    if (bytes.isEmpty())
        return QImage();
    QBuffer buffer(&bytes);
    QImageReader reader(&buffer, "PNG");
    QString reason;
    // A caller limit is cut to maximumImageSize() on each side; an invalid caller size leaves the
    // global limit alone.
    const QSize limit = maximumSize.isValid() ? maximumSize.boundedTo(maximumImageSize()) : maximumImageSize();
    const QImage image = readImageWithin(reader, limit, &reason);
    if (image.isNull())
        MLogger::systemError(QStringLiteral("Embedded image refused: %1").arg(reason));
    return image;
}

int MUtility::jsonWholeNumber(const QJsonValue &value, int fallback)
{
    // Anything but a number gives NaN, which fails the checks below.
    const double number = value.toDouble(std::nan(""));
    // Only whole numbers within int are taken: 3.0 gives 3, while 3.5 and 3e9 give the fallback.
    if (!std::isfinite(number) || std::floor(number) != number || number < std::numeric_limits<int>::min()
        || number > std::numeric_limits<int>::max())
        return fallback;
    return int(number);
}

QString MUtility::jsonLibraryName(const QJsonValue &value, const QString &fallback, const char *context)
{
    // The value is lower-cased but the fallback is used as given; text without a translation in
    // the context comes back unchanged.
    QString text = value.toString().toLower();
    if (text.isEmpty())
        text = fallback;
    return QCoreApplication::translate(context, text.toUtf8().constData());
}

void MUtility::newImage(QImage &image, int width, int height, bool clear)
{
    // Without clear the pixels are not initialized and must all be painted by the caller.
    image = QImage(width, height, QImage::Format_ARGB32_Premultiplied);
    if (clear)
        image.fill(Qt::transparent);
}

QPixmap MUtility::colorPixmap(const QColor &color, int width, int height)
{
    QPixmap pixmap(width, height);
    pixmap.fill(Qt::transparent);
    QColor opaque = color;
    // Alpha is forced to 255 so even a transparent colour shows its hue in the swatch.
    opaque.setAlpha(255);
    QPainter painter(&pixmap);
    painter.setPen(QPen(Qt::gray, 1, Qt::SolidLine));
    painter.setBrush(opaque);
    // The outline is drawn to width - 1 and height - 1 so its one-pixel gray border stays inside
    // the pixmap.
    painter.drawRect(0, 0, width - 1, height - 1);
    return pixmap;
}

QIcon MUtility::colorIcon(const QColor &color, int width, int height)
{
    return QIcon(colorPixmap(color, width, height));
}

// ---------------------------------------------------------------- enumerations

namespace {
QMetaEnum metaEnum(const QMetaObject &metaObject, const QByteArray &enumName)
{
    // An unknown enum name gives an invalid QMetaEnum: enumLabels then returns an empty list and
    // enumKeyToValue returns -1.
    return metaObject.enumerator(metaObject.indexOfEnumerator(enumName.constData()));
}
} // namespace

QVector<QPair<QString, int>> MUtility::enumLabels(const QMetaObject &metaObject, const QByteArray &enumName)
{
    QVector<QPair<QString, int>> labels;
    const QMetaEnum enumerator = metaEnum(metaObject, enumName);
    for (int i = 0; i < enumerator.keyCount(); ++i)
        labels.append(qMakePair(MEnumLabels::label(enumerator.key(i)), enumerator.value(i)));
    return labels;
}

QByteArray MUtility::enumValueToKey(const QMetaObject &metaObject, const QByteArray &enumName, int value)
{
    return QByteArray(metaEnum(metaObject, enumName).valueToKey(value));
}

QString MUtility::translatedEnumKey(const QMetaObject &metaObject, const QByteArray &enumName, int value)
{
    const QByteArray key = enumValueToKey(metaObject, enumName, value);
    return MEnumLabels::label(key);
}

int MUtility::enumKeyToValue(const QMetaObject &metaObject, const QByteArray &enumName, const QByteArray &key)
{
    return metaEnum(metaObject, enumName).keyToValue(key.constData());
}

// ---------------------------------------------------------------- busy state

void MUtility::setBusyCursor()
{
    // The busy filter is installed on the application while the override cursor is shown.
    if (qApp)
        qApp->installEventFilter(MEventFilter::busyFilter());
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
}

void MUtility::restoreCursor()
{
    // Pops every stacked override cursor, so one call undoes any number of setBusyCursor calls.
    while (QGuiApplication::overrideCursor())
        QGuiApplication::restoreOverrideCursor();
    if (qApp)
        qApp->removeEventFilter(MEventFilter::busyFilter());
}

// ---------------------------------------------------------------- widgets and geometry

void MUtility::showInExplorer(const QString &path)
{
    MPlatform::showInFileManager(path);
}

QRectF MUtility::scaledRect(const QRectF &rect, double factor)
{
    // Position and size are both scaled, which scales about the origin: (10, 20, 30, 40) times 2
    // gives (20, 40, 60, 80).
    return QRectF(rect.x() * factor, rect.y() * factor, rect.width() * factor, rect.height() * factor);
}

QString MUtility::lowerFirst(const QString &text)
{
    if (text.isEmpty())
        return text;
    // Only the first character changes: "Hello World" becomes "hello World".
    return text.left(1).toLower() + text.mid(1);
}
