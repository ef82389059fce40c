/*
 * Marks one version of a file by device, inode, size and modification time to the nanosecond.
 * Stamps come from a path or from an open descriptor. A failed status call gives a
 * default-constructed stamp.
 */
#include "mfilestamp.h"

#include <QFile>

#include <sys/stat.h>

MFileStamp MFileStamp::fromStatus(const struct stat &status)
{
    MFileStamp stamp;
    stamp.m_device = status.st_dev;
    stamp.m_inode = status.st_ino;
    stamp.m_size = status.st_size;
    stamp.m_seconds = qint64(status.st_mtim.tv_sec);
    stamp.m_nanoseconds = long(status.st_mtim.tv_nsec);
    return stamp;
}

MFileStamp MFileStamp::ofPath(const QString &path, bool followLink)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat status;
    // Without followLink, lstat stamps a symbolic link itself rather than its target.
    if ((followLink ? ::stat(name.constData(), &status) : ::lstat(name.constData(), &status)) != 0)
        return MFileStamp();
    return fromStatus(status);
}

MFileStamp MFileStamp::ofDescriptor(int descriptor)
{
    struct stat status;
    // A negative descriptor gives a default stamp without calling fstat.
    if (descriptor < 0 || ::fstat(descriptor, &status) != 0)
        return MFileStamp();
    return fromStatus(status);
}

bool MFileStamp::operator==(const MFileStamp &other) const
{
    // A file replaced under the same name differs by inode even when its size and time match.
    return m_device == other.m_device && m_inode == other.m_inode && m_size == other.m_size
           && m_seconds == other.m_seconds && m_nanoseconds == other.m_nanoseconds;
}
