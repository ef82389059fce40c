#pragma once

#include "mfolders.h"

#include <QColor>
#include <QIcon>
#include <QImage>
#include <QJsonValue>
#include <QMap>
#include <QObject>
#include <QPair>
#include <QPixmap>
#include <QRectF>
#include <QStringList>
#include <QVector>

#include <atomic>
#include <functional>

class QImageReader;

// Static services: where the system's own files live, text files, file
// filters, images in JSON, enumeration keys, the busy state.
class MUtility : public QObject
{
    Q_OBJECT
public:
    // Folder locations, as MFolders numbers them.
    enum { SystemPath = MFolders::SystemPath, UserPath = MFolders::UserPath };

    // Paths (every folder path ends in "/"); the folders themselves are MFolders'.
    // The data folder of any kind, the cache's included: that one is this
    // process's own folder in the shared cache folder, which MCacheFolder keeps.
    static QString dataDirectory(int location, int kind);
    static QString papersDirectory(int location);
    // This process's own folder in the shared cache folder (MCacheFolder).
    static QString cacheDirectory();
    static QString cacheFileName(const QString &name);
    static QString screenshotsDirectory();
    static QString picturesDirectory();
    static QString helpDirectory(const QString &langId);
    static QString helpPath();
    static QString translationsDirectory();
    static QString translationFilePath(const QString &langId);
    static QString safeLanguageId(const QString &langId);
    static QString fileDirectory(const QString &filePath);
    static QString lastFilesDirectory();

    // UTF-8 text files. The writers are for the program's own files: each
    // replaces its file as a whole (a link in its place included, which is
    // never written through), or leaves it as it was and reports failure.
    // The readers read regular files only (a named pipe would hold them in
    // their open); why one could not be read goes to why when given.
    static bool readLines(QStringList &lines, const QString &filePath, bool trim, bool skipEmpty,
                          QString *why = nullptr);
    // The lines of UTF-8 text held in memory, as readLines gives those of a file.
    static QStringList textLines(const QByteArray &bytes, bool trim, bool skipEmpty);
    static bool readTextFile(QString &text, const QString &filePath, QString *why = nullptr);
    static bool writeLines(const QStringList &lines, const QString &filePath);
    static bool writeTextFile(const QString &text, const QString &filePath);
    // Why it was not written goes to why when given.
    static bool writeFile(const QByteArray &bytes, const QString &filePath, QString *why = nullptr);
    // Writes the image in the format of the file's suffix, whole or not at all;
    // on failure reason tells why. Once stop (any thread) turns true the
    // encoding ends and nothing is written.
    static bool writeImage(const QImage &image, const QString &filePath, QString &reason,
                           const std::atomic<bool> *stop = nullptr);
    // The picture as a file of that suffix can hold it: laid on white for a
    // format without alpha, whose writer would turn transparent pixels black.
    static QImage imageForFile(const QImage &image, const QString &filePath);

    // File filters and images
    static QStringList documentFileFilters();
    static QStringList modelFileFilters();
    static QStringList imageFormats();
    static QStringList imageFileFilter(bool patternsOnly);
    static QStringList imageFileFilter(bool patternsOnly, const QStringList &formats);
    static QMap<QString, QString> imageFormatName();
    static QJsonValue imageToJson(const QImage &image);
    // The one size limit of every image a file carries or names (the brush
    // texture's): beyond it an image is refused before its pixels are decoded.
    static QSize maximumImageSize() { return QSize(4096, 4096); }
    // An invalid size (a header not read) is left to the decoder to refuse.
    static bool isWithinImageLimit(const QSize &size, const QSize &maximumSize = maximumImageSize());
    // The reader's image when its header tells a size within the limit; else
    // a null image, and reason (when given) tells why.
    static QImage readImage(QImageReader &reader, QString *reason = nullptr);
    // A null image for anything but a PNG within the maximum size.
    static QImage imageFromJson(const QJsonValue &value, const QSize &maximumSize = maximumImageSize());

    // Members of library files, read leniently: a whole number within the
    // range of an int, else the fallback; a name (group, description)
    // lower-cased, the fallback when empty, translated in the context.
    static int jsonWholeNumber(const QJsonValue &value, int fallback);
    static QString jsonLibraryName(const QJsonValue &value, const QString &fallback, const char *context);
    static void newImage(QImage &image, int width, int height, bool clear);
    static QPixmap colorPixmap(const QColor &color, int width, int height);
    static QIcon colorIcon(const QColor &color, int width, int height);

    // Enumerations stored by key name (keys are translated in the context "Enum")
    // The keys' labels with their values, in the enumeration's order.
    static QVector<QPair<QString, int>> enumLabels(const QMetaObject &metaObject, const QByteArray &enumName);
    static QByteArray enumValueToKey(const QMetaObject &metaObject, const QByteArray &enumName, int value);
    static QString translatedEnumKey(const QMetaObject &metaObject, const QByteArray &enumName, int value);
    static int enumKeyToValue(const QMetaObject &metaObject, const QByteArray &enumName, const QByteArray &key);

    // Busy state
    static void setBusyCursor();
    static void restoreCursor();

    // Small helpers
    static void showInExplorer(const QString &path);
    static QRectF scaledRect(const QRectF &rect, double factor);
    static QString lowerFirst(const QString &text);

};
