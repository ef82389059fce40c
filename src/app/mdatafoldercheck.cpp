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
} // namespace

QString MDataFolderCheck::refusal(const QString &folder, FileSystemStatus status)
{
    const QByteArray encoded = QFile::encodeName(QDir::cleanPath(folder));
    struct statvfs room {};
    const bool known = status(encoded.constData(), &room) == 0;
    if (known && (room.f_flag & ST_RDONLY))
        return tr("is on a disk that cannot be written");
    if (::access(encoded.constData(), W_OK | X_OK) != 0)
        return tr("cannot be written (%1)").arg(qt_error_string(errno));
    if (!known)
        return QString();
    const qint64 left = qint64(room.f_bavail) * qint64(room.f_frsize);
    if (left < LeastRoom || (room.f_files > 0 && room.f_favail < kLeastEntries))
        return tr("is on a full disk (%1 MB free)").arg(left >> 20);
    return QString();
}

QString MDataFolderCheck::notice(const QString &dataFolder, FileSystemStatus status)
{
    const QString refused = refusal(dataFolder, status);
    if (refused.isEmpty())
        return QString();
    return tr("The data folder %1 %2: this run's log, the changes to your brushes, effects, palettes and other "
              "libraries, and the undo steps kept on disk may not be written there. Work done in this run may not "
              "be kept: make room there, then start KalmiDraw again.")
        .arg(QDir::toNativeSeparators(QDir::cleanPath(dataFolder)), refused);
}
