#include "mplatform.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/file.h>
#include <unistd.h>

void MPlatform::createStartupMutex(const QString &name)
{
    QString safeName = name;
    safeName.remove(QLatin1Char('{')).remove(QLatin1Char('}'));
    // In the user's runtime folder: another user's lock must not be in the way.
    const QByteArray path = QFile::encodeName(QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation)
                                              + QStringLiteral("/kalmidraw-") + safeName + QStringLiteral(".lock"));
    const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd >= 0)
        ::flock(fd, LOCK_SH | LOCK_NB); // the descriptor stays open until the process ends
}

bool MPlatform::showInFileManager(const QString &path)
{
    const QFileInfo info(path);
    const QString folder = info.isDir() ? info.absoluteFilePath() : info.absolutePath();
    return QProcess::startDetached(QStringLiteral("xdg-open"), {QUrl::fromLocalFile(folder).toString()});
}

namespace {
// A "Key:   123 kB" line of a file of the kernel's, in bytes; -1 when unknown.
// Read into the stack: it is asked when memory runs short.
qint64 kernelBytes(const char *path, const char *key)
{
    char text[8192];
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    ssize_t size = 0;
    for (;;) {
        const ssize_t got = ::read(fd, text + size, sizeof(text) - 1 - size_t(size));
        if (got > 0)
            size += got;
        else if (got == 0 || errno != EINTR || size_t(size) >= sizeof(text) - 1)
            break;
    }
    ::close(fd);
    text[size] = 0;
    const size_t keyLength = std::strlen(key);
    for (const char *line = text; *line;) {
        if (std::strncmp(line, key, keyLength) == 0) {
            char *end = nullptr;
            const long long kilobytes = std::strtoll(line + keyLength, &end, 10);
            return end != line + keyLength && kilobytes >= 0 ? qint64(kilobytes) * 1024 : -1;
        }
        const char *next = std::strchr(line, '\n');
        if (!next)
            break;
        line = next + 1;
    }
    return -1;
}
} // namespace

qint64 MPlatform::availableMemory()
{
    const qint64 system = kernelBytes("/proc/meminfo", "MemAvailable:");
    // Under a limit on the address space ("ulimit -v"), what is mapped
    // already counts against it, whether it holds pages or not.
    rlimit limit{};
    if (::getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return system;
    const qint64 mapped = kernelBytes("/proc/self/status", "VmSize:");
    if (mapped < 0)
        return system;
    const qint64 left = qMax(qint64(0), qint64(limit.rlim_cur) - mapped);
    return system < 0 ? left : qMin(system, left);
}
