#include "msavefile.h"

#include "mlogger.h"
#include "mregularfile.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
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
    m_temporary = temporaryPath(m_target);
}

MSaveFile::~MSaveFile()
{
    if (m_fd >= 0)
        cancelWriting();
}

QString MSaveFile::temporaryPath(const QString &target)
{
    return target + QStringLiteral(".kalmisave");
}

bool MSaveFile::removeLeftover(const QString &target)
{
    const QString leftover = temporaryPath(replacedFile(target));
    if (::unlink(QFile::encodeName(leftover).constData()) != 0)
        return false;
    MLogger::log(QStringLiteral("Removed %1, left by a save that did not end").arg(leftover));
    return true;
}

bool MSaveFile::open(OpenMode mode)
{
    if (m_fd >= 0 || (mode & ReadOnly) || !(mode & WriteOnly)) {
        setErrorString(QStringLiteral("The file can only be opened once, for writing"));
        return false;
    }
    m_failed = false;
    struct stat target;
    const bool exists = replacedStatus(m_target, m_linkMode, &target);
    if (exists && !replaceable(target))
        return false;
    const QByteArray path = QFile::encodeName(m_temporary);
    if (::unlink(path.constData()) != 0 && errno != ENOENT) {
        fail(errno);
        return false;
    }
    do {
        m_fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    } while (m_fd < 0 && errno == EINTR);
    if (m_fd < 0) {
        fail(errno);
        return false;
    }
    // The file replaced keeps who may read it, and whose it is where the
    // system lets the painter give it (root; a group the painter is in).
    if (exists) {
        const bool owned = ::fchown(m_fd, target.st_uid, target.st_gid) == 0
                           || ::fchown(m_fd, uid_t(-1), target.st_gid) == 0;
        Q_UNUSED(owned)
        ::fchmod(m_fd, target.st_mode & 07777);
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
    if (!m_failed && ::close(m_fd) != 0)
        fail(errno);
    else if (m_failed)
        ::close(m_fd);
    m_fd = -1;
    // What stands at the target may have changed while the file was written.
    struct stat target;
    if (!m_failed && replacedStatus(m_target, m_linkMode, &target))
        replaceable(target);
    if (!m_failed
        && ::rename(QFile::encodeName(m_temporary).constData(), QFile::encodeName(m_target).constData()) != 0)
        fail(errno);
    QIODevice::close();
    if (m_failed) {
        ::unlink(QFile::encodeName(m_temporary).constData());
        return false;
    }
    return true;
}

void MSaveFile::cancelWriting()
{
    closeHandle();
    ::unlink(QFile::encodeName(m_temporary).constData());
    if (isOpen())
        QIODevice::close();
}
