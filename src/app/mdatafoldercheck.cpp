/*
 * Checks whether the data folder can take its files and, if not, words a translated notice with a
 * reason and a remedy. The checks run in order: a read-only mount first, then write and search
 * access, then free room and free file entries. The statvfs-like call is passed in by the caller
 * rather than called directly.
 */
#include "mdatafoldercheck.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <cerrno>
#include <sys/statvfs.h>
#include <unistd.h>

namespace {
// Fewer free file entries than this is a full disk too.
constexpr unsigned long kLeastEntries = 256;

QString tr(const char *text)
{
    return QCoreApplication::translate("MDataFolderCheck", text);
}

// Why the folder cannot take its files, and what mends that.
struct Refusal
{
    QString words;
    QString remedy;
};

QString elsewhere()
{
    return tr("or start KalmiDraw with XDG_DATA_HOME set to a folder you may write.");
}

Refusal refusalOf(const QString &folder, MDataFolderCheck::FileSystemStatus status)
{
    const QByteArray encoded = QFile::encodeName(QDir::cleanPath(folder));
    struct statvfs room {};
    // A failed status call does not stop the access check. It only leaves the mount flag and the
    // room unjudged.
    const bool known = status(encoded.constData(), &room) == 0;
    if (known && (room.f_flag & ST_RDONLY))
        return {tr("is on a disk that cannot be written"), tr("mount its disk for writing, ") + elsewhere()};
    // Creating files needs both write and search permission on the folder. The errno left by
    // access() supplies the reason shown.
    if (::access(encoded.constData(), W_OK | X_OK) != 0)
        return {tr("cannot be written (%1)").arg(qt_error_string(errno)),
                tr("make the folder writable for you, ") + elsewhere()};
    // Without the file system's status there is nothing to measure room against, so the folder is
    // not refused.
    if (!known)
        return {};
    // Blocks free to an unprivileged user times the fragment size. For example, 10000 blocks of
    // 4096 bytes make 40960000 bytes, which is under LeastRoom, so the notice reads "39 MB free"
    // after the shift by 20.
    const qint64 left = qint64(room.f_bavail) * qint64(room.f_frsize);
    // A file system reporting zero file entries in total is not judged by free entries.
    if (left < MDataFolderCheck::LeastRoom || (room.f_files > 0 && room.f_favail < kLeastEntries))
        return {tr("is on a full disk (%1 MB free)").arg(left >> 20),
                tr("make room there, then start KalmiDraw again.")};
    return {};
}
} // namespace

QString MDataFolderCheck::refusal(const QString &folder, FileSystemStatus status)
{
    return refusalOf(folder, status).words;
}

QString MDataFolderCheck::notice(const QString &dataFolder, FileSystemStatus status)
{
    const Refusal refused = refusalOf(dataFolder, status);
    if (refused.words.isEmpty())
        return QString();
    // The refusal's words finish the sentence that starts with the folder's name.
    return tr("The data folder %1 %2: this run's log, the changes to your brushes, effects, palettes and other "
              "libraries, and the undo steps kept on disk may not be written there. Work done in this run may not "
              "be kept: %3")
        .arg(QDir::toNativeSeparators(QDir::cleanPath(dataFolder)), refused.words, refused.remedy);
}
