#include "msavefile.h"

#include "mlogger.h"
#include "mplatform.h"
#include "mregularfile.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QThread>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// The file a link names, or the path itself.
QString replacedFile(const QString &target)
{
    const QFileInfo info(target);
    return info.isSymLink() ? info.symLinkTarget() : target;
}

// What the rename would replace: false when nothing stands there, or only a
// link that is itself replaced.
bool replacedStatus(const QString &target, MSaveFile::LinkMode mode, struct stat *status)
{
    const QByteArray path = QFile::encodeName(target);
    if ((mode == MSaveFile::ReplaceLink ? ::lstat(path.constData(), status) : ::stat(path.constData(), status)) != 0)
        return false;
    return !S_ISLNK(status->st_mode);
}

// How the names of the target's temporaries begin: the program's mark and a
// short one of the target's file name, the same in every process, so that
// the name stays short whatever the length of the target's.
QString temporaryStem(const QString &target)
{
    quint32 hash = 2166136261u;
    for (const char c : QFile::encodeName(QFileInfo(target).fileName()))
        hash = (hash ^ quint8(c)) * 16777619u;
    return QStringLiteral(".kalmisave-%1-").arg(QString::number(hash, 16).rightJustified(8, QLatin1Char('0')));
}

bool processAlive(qint64 pid)
{
    return pid > 0 && (::kill(pid_t(pid), 0) == 0 || errno == EPERM);
}

// Whether the descriptor is still the file at the path (nobody removed or
// replaced it meanwhile).
bool stillAt(int descriptor, const QByteArray &path)
{
    struct stat open;
    struct stat named;
    return ::fstat(descriptor, &open) == 0 && ::lstat(path.constData(), &named) == 0 && open.st_dev == named.st_dev
           && open.st_ino == named.st_ino;
}

// Removes the leftovers of saves of the target (its file name as it stands
// in its folder) whose writer is gone: its process ended and nobody holds
// the lock its writer held. How many were removed.
int removeLeftoversBeside(const QString &target)
{
    const QString common = temporaryStem(target);
    const QDir folder = QFileInfo(target).dir();
    int removed = 0;
    const QStringList names =
        folder.entryList({common + QLatin1Char('*')}, QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    // The rest of the name as a save writes it: its pid and a random part.
    static const QRegularExpression written(QStringLiteral("^([0-9]{1,10})-[0-9a-f]{8}$"));
    for (const QString &name : names) {
        const QRegularExpressionMatch match = written.match(name.mid(common.size()));
        if (!match.hasMatch() || processAlive(match.captured(1).toLongLong()))
            continue;
        const QString path = folder.filePath(name);
        const QByteArray encoded = QFile::encodeName(path);
        const int descriptor = ::open(encoded.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (descriptor < 0)
            continue;
        struct stat status;
        // Its writer's lock outlives the pid only in another pid namespace.
        const bool gone = ::fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode)
                          && ::flock(descriptor, LOCK_EX | LOCK_NB) == 0 && stillAt(descriptor, encoded);
        if (gone && ::unlink(encoded.constData()) == 0) {
            MLogger::log(QStringLiteral("Removed %1, left by a save that did not end").arg(path));
            ++removed;
        }
        ::close(descriptor);
    }
    return removed;
}
} // namespace

MSaveFile::MSaveFile(const QString &target, QObject *parent)
    : MSaveFile(target, FollowLink, parent)
{
}

MSaveFile::MSaveFile(const QString &target, LinkMode mode, QObject *parent)
    : QIODevice(parent)
    , m_target(target)
    , m_linkMode(mode)
{
    // Followed, a link keeps pointing at the file it names: that file is
    // replaced. Else the rename replaces the link itself.
    if (mode == FollowLink)
        m_target = replacedFile(target);
}

MSaveFile::~MSaveFile()
{
    if (m_fd >= 0)
        cancelWriting();
}

QString MSaveFile::temporaryPrefix(const QString &target, qint64 pid)
{
    return QFileInfo(target).path() + QLatin1Char('/') + temporaryStem(target) + QString::number(pid)
           + QLatin1Char('-');
}

int MSaveFile::removeLeftovers(const QString &target)
{
    return removeLeftoversBeside(replacedFile(target));
}

bool MSaveFile::createTemporary()
{
    const QString prefix = temporaryPrefix(m_target, qint64(::getpid()));
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString path =
            prefix + QString::number(QRandomGenerator::global()->generate(), 16).rightJustified(8, QLatin1Char('0'));
        const QByteArray encoded = QFile::encodeName(path);
        do {
            m_fd = ::open(encoded.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        } while (m_fd < 0 && errno == EINTR);
        if (m_fd < 0) {
            if (errno == EEXIST)
                continue;
            const int error = errno;
            // A folder removed or replaced since the document was opened
            // takes no file either: another folder is the only way out.
            if (error == EACCES || error == EPERM || error == EROFS || error == ENOENT || error == ENOTDIR) {
                refuseFolder(error);
                return false;
            }
            fail(error);
            return false;
        }
        // Held until the file is whole: a leftover is one nobody holds. A
        // file system without locks still has the pid in the name.
        while (::flock(m_fd, LOCK_EX) != 0 && errno == EINTR) {
        }
        // Taken away before the lock was held, the name is tried anew.
        if (!stillAt(m_fd, encoded)) {
            closeHandle();
            continue;
        }
        m_temporary = path;
        return true;
    }
    fail(EEXIST);
    return false;
}

bool MSaveFile::stillExpected(int &lock)
{
    lock = -1;
    if (m_expected.isNull())
        return true;
    // Another save of this program renames over the target under this lock
    // too: the file compared is the file replaced.
    const int flags = O_RDONLY | O_NONBLOCK | O_CLOEXEC | (m_linkMode == ReplaceLink ? O_NOFOLLOW : 0);
    lock = ::open(QFile::encodeName(m_target).constData(), flags);
    if (lock >= 0) {
        const QDeadlineTimer deadline(2000);
        while (::flock(lock, LOCK_EX | LOCK_NB) != 0 && (errno == EWOULDBLOCK || errno == EINTR)
               && !deadline.hasExpired())
            QThread::msleep(2);
    }
    if (MFileStamp::ofPath(m_target, m_linkMode == FollowLink) == m_expected)
        return true;
    m_changedOnDisk = true;
    fail(tr("%1 has changed on disk since it was opened or saved.").arg(QFileInfo(m_target).fileName()));
    return false;
}

bool MSaveFile::open(OpenMode mode)
{
    if (m_fd >= 0 || (mode & ReadOnly) || !(mode & WriteOnly)) {
        setErrorString(QStringLiteral("The file can only be opened once, for writing"));
        return false;
    }
    m_failed = false;
    m_changedOnDisk = false;
    m_folderRefused = false;
    struct stat target;
    const bool exists = replacedStatus(m_target, m_linkMode, &target);
    if (exists && !replaceable(target))
        return false;
    if (!createTemporary())
        return false;
    // The file replaced keeps who may read it, and whose it is where the
    // system lets the painter give it (root; a group the painter is in).
    if (exists) {
        const bool owned = ::fchown(m_fd, target.st_uid, target.st_gid) == 0
                           || ::fchown(m_fd, uid_t(-1), target.st_gid) == 0;
        Q_UNUSED(owned)
        ::fchmod(m_fd, target.st_mode & 07777);
    } else if (m_linkMode == FollowLink && MPlatform::painterFileMode() >= 0) {
        // A new document or export is the painter's, made as the painter's
        // umask says; the program's own files keep the process's, private.
        ::fchmod(m_fd, mode_t(MPlatform::painterFileMode()));
    }
    // Writes go straight to the descriptor, where their errors are seen.
    return QIODevice::open(mode | Unbuffered);
}

void MSaveFile::close()
{
    if (m_fd >= 0)
        cancelWriting();
    QIODevice::close();
}

void MSaveFile::closeHandle()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

void MSaveFile::refuseFolder(int error)
{
    // Only "Permission denied" would leave the painter looking at the file,
    // whose own rights allow the write.
    m_folderRefused = true;
    const QString folder = QFileInfo(m_target).absolutePath();
    if (error == ENOENT || error == ENOTDIR)
        fail(tr("The folder %1 is gone (%2): the file can only be saved in another folder.")
                 .arg(folder, qt_error_string(error)));
    else
        fail(tr("The folder %1 cannot be written (%2): a file in it can only be saved in another folder.")
                 .arg(folder, qt_error_string(error)));
}

void MSaveFile::fail(int error)
{
    fail(qt_error_string(error));
}

void MSaveFile::fail(const QString &reason)
{
    m_failed = true;
    setErrorString(reason);
}

bool MSaveFile::replaceable(const struct stat &status)
{
    // Renaming over a folder would only fail once everything was written;
    // a device, a pipe or a socket would be lost to a file that only
    // happens to bear its name.
    if (S_ISDIR(status.st_mode))
        fail(EISDIR);
    else if (!S_ISREG(status.st_mode))
        fail(MRegularFile::kindRefusal(status.st_mode));
    // The rename needs only the folder: a file the painter may not write
    // (its mode, its owner, a read-only mount) would be replaced all the same.
    else if (::access(QFile::encodeName(m_target).constData(), W_OK) != 0) {
        const int error = errno;
        if (error == EACCES || error == EPERM)
            fail(tr("%1 is read-only.").arg(QFileInfo(m_target).fileName()));
        // The whole mount is: no file of that folder can be written.
        else if (error == EROFS)
            refuseFolder(error);
        else
            fail(error);
    }
    return !m_failed;
}

qint64 MSaveFile::readData(char *, qint64)
{
    return -1;
}

qint64 MSaveFile::writeData(const char *data, qint64 size)
{
    if (m_fd < 0 || m_failed)
        return -1;
    qint64 done = 0;
    // A short write only says that the next one fails; that one gives the reason.
    while (done < size) {
        const ssize_t written = ::write(m_fd, data + done, size_t(size - done));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            fail(errno);
            return -1;
        }
        done += written;
    }
    return done;
}

bool MSaveFile::commit()
{
    if (m_fd < 0)
        return false;
    if (!m_failed && ::fsync(m_fd) != 0)
        fail(errno);
    if (!m_failed)
        m_written = MFileStamp::ofDescriptor(m_fd);
    if (!m_failed && ::close(m_fd) != 0)
        fail(errno);
    else if (m_failed)
        ::close(m_fd);
    m_fd = -1;
    // What stands at the target may have changed while the file was written.
    struct stat target;
    if (!m_failed && replacedStatus(m_target, m_linkMode, &target))
        replaceable(target);
    int lock = -1;
    if (!m_failed && stillExpected(lock)
        && ::rename(QFile::encodeName(m_temporary).constData(), QFile::encodeName(m_target).constData()) != 0)
        fail(errno);
    if (lock >= 0)
        ::close(lock);
    QIODevice::close();
    if (m_failed) {
        removeTemporary();
        return false;
    }
    m_temporary.clear();
    return true;
}

void MSaveFile::removeTemporary()
{
    if (!m_temporary.isEmpty())
        ::unlink(QFile::encodeName(m_temporary).constData());
    m_temporary.clear();
}

void MSaveFile::cancelWriting()
{
    closeHandle();
    removeTemporary();
    if (isOpen())
        QIODevice::close();
}
