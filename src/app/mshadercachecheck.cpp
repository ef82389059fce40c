/*
 * Decides whether the graphics driver's and the framework's on-disk shader caches can be used, and
 * switches both off for the run when either cannot. check() works out each cache folder the way
 * its owner would, tests the driver's folder first and stops at the first refusal, keeping the
 * cause and folder in static state. takeNotice() turns that state into one translated sentence and
 * clears it, so the notice is told once.
 */
#include "mshadercachecheck.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>

#include <pwd.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace {
// Fewer free file entries than this is a full disk too.
constexpr unsigned long kLeastEntries = 256;

QString environmentFolder(const char *name)
{
    return QFile::decodeName(qgetenv(name));
}

// The home the driver falls back to is the account's, not $HOME.
QString accountHome()
{
    const passwd *account = ::getpwuid(::getuid());
    // getpwuid may give no entry; the empty result makes driverFolder fall back to "/.cache".
    return account && account->pw_dir ? QFile::decodeName(account->pw_dir) : QString();
}
} // namespace

// Taken means nothing was refused; check() overwrites it and takeNotice() resets it.
MShaderCacheCheck::Refusal MShaderCacheCheck::s_refusal = MShaderCacheCheck::Taken;
QString MShaderCacheCheck::s_folder;

QString MShaderCacheCheck::driverFolder()
{
    // Same precedence as the driver: its own two variables, then the XDG cache home, then the
    // account's home.
    QString base = environmentFolder("MESA_SHADER_CACHE_DIR");
    if (base.isEmpty())
        base = environmentFolder("MESA_GLSL_CACHE_DIR");
    if (base.isEmpty())
        base = environmentFolder("XDG_CACHE_HOME");
    if (base.isEmpty())
        base = accountHome() + QStringLiteral("/.cache");
    return QDir::cleanPath(base + QStringLiteral("/mesa_shader_cache"));
}

QString MShaderCacheCheck::frameworkFolder()
{
    QString base = environmentFolder("XDG_CACHE_HOME");
    if (base.isEmpty())
        base = QDir::homePath() + QStringLiteral("/.cache");
    return QDir::cleanPath(base + QStringLiteral("/qtshadercache-") + QSysInfo::buildAbi());
}

MShaderCacheCheck::Refusal MShaderCacheCheck::refusal(const QString &folder, FileSystemStatus status)
{
    // The folder, or the nearest folder above it that stands, where the
    // driver would make what is missing.
    QString at = QDir::cleanPath(QDir(folder).absolutePath());
    struct stat node {};
    bool missing = false;
    // Climbs until something exists. For /a/b/c with only /a present, at becomes /a and missing is
    // true; if even the root fails, the path of at equals at and the folder is Unmakeable.
    while (::lstat(QFile::encodeName(at).constData(), &node) != 0) {
        missing = true;
        const QString above = QFileInfo(at).path();
        if (above == at)
            return Unmakeable;
        at = above;
    }
    const QByteArray encoded = QFile::encodeName(at);
    // Only the cache's own folder is refused as a link: the folders above may
    // well be links the user made.
    if (!missing && S_ISLNK(node.st_mode))
        return Link;
    // A missing cache under a link is made through it, so node is refilled from the target; a
    // dangling link cannot hold the cache.
    if (missing && S_ISLNK(node.st_mode) && ::stat(encoded.constData(), &node) != 0)
        return Unmakeable;
    if (!S_ISDIR(node.st_mode))
        return missing ? Unmakeable : NotFolder;
    struct statvfs room {};
    // If status fails, the read-only, room and entry tests are skipped and only access() decides.
    const bool known = status(encoded.constData(), &room) == 0;
    if (known && (room.f_flag & ST_RDONLY))
        return ReadOnly;
    // Making entries in a folder needs both write and search rights.
    if (::access(encoded.constData(), W_OK | X_OK) != 0)
        return missing ? Unmakeable : ReadOnly;
    if (known
        && (qint64(room.f_bavail) * qint64(room.f_frsize) < LeastRoom
            || (room.f_files > 0 && room.f_favail < kLeastEntries)))
        return Full;
    return Taken;
}

void MShaderCacheCheck::check(FileSystemStatus status)
{
    s_refusal = Taken;
    s_folder.clear();
    for (const QString &folder : {driverFolder(), frameworkFolder()}) {
        s_refusal = refusal(folder, status);
        if (s_refusal != Taken) {
            s_folder = folder;
            break;
        }
    }
    if (s_refusal == Taken)
        return;
    // Both caches are turned off even when only one folder was refused.
    qputenv("MESA_SHADER_CACHE_DISABLE", "true");
    qputenv("QT_DISABLE_SHADER_DISK_CACHE", "1");
}

QString MShaderCacheCheck::takeNotice()
{
    // Read and reset, so a second call returns empty.
    const Refusal refusal = s_refusal;
    s_refusal = Taken;
    // In the order of Refusal.
    static const char *const causes[] = {
        nullptr,
        QT_TRANSLATE_NOOP("MShaderCacheCheck", "The cache folder %1 is full"),
        QT_TRANSLATE_NOOP("MShaderCacheCheck", "The cache folder %1 cannot be written"),
        QT_TRANSLATE_NOOP("MShaderCacheCheck", "The cache folder %1 is a link"),
        QT_TRANSLATE_NOOP("MShaderCacheCheck", "The cache folder %1 is not a folder"),
        QT_TRANSLATE_NOOP("MShaderCacheCheck", "The cache folder %1 cannot be made"),
    };
    if (refusal == Taken)
        return QString();
    const char *cause = causes[refusal];
    return QCoreApplication::translate("MShaderCacheCheck", "%1: the graphics driver keeps no compiled shaders on "
                                                            "disk for this run.")
        .arg(QCoreApplication::translate("MShaderCacheCheck", cause).arg(s_folder));
}
