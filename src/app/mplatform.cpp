#include "mplatform.h"

#include "mfolders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>
#include <QUrl>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

void MPlatform::createStartupMutex(const QString &name)
{
    QString safeName = name;
    safeName.remove(QLatin1Char('{')).remove(QLatin1Char('}'));
    // In the user's runtime folder: another user's lock must not be in the way.
    const QString runtime = MFolders::runtimeFolder();
    if (runtime.isEmpty())
        return;
    const QByteArray path = QFile::encodeName(runtime + QStringLiteral("/kalmidraw-") + safeName + QStringLiteral(".lock"));
    const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd >= 0)
        ::flock(fd, LOCK_SH | LOCK_NB); // the descriptor stays open until the process ends
}

namespace {
// The umask the program was started with; -1 while the process's own is it.
int s_painterMask = -1;
} // namespace

void MPlatform::makeFilesPrivate()
{
    const mode_t before = ::umask(077);
    if (s_painterMask < 0)
        s_painterMask = int(before);
}

void MPlatform::restoreUmask()
{
    if (s_painterMask >= 0)
        ::umask(mode_t(s_painterMask));
    s_painterMask = -1;
}

int MPlatform::painterFileMode()
{
    return s_painterMask < 0 ? -1 : int(0666u & ~uint(s_painterMask));
}

void MPlatform::giveToPainter(const QString &path)
{
    if (s_painterMask >= 0)
        ::chmod(QFile::encodeName(path).constData(), mode_t(painterFileMode()));
}

bool MPlatform::showInFileManager(const QString &path)
{
    const QFileInfo info(path);
    const QString folder = info.isDir() ? info.absoluteFilePath() : info.absolutePath();
    QStringList command = openerCommand(QUrl::fromLocalFile(folder).toString());
    const QString program = command.takeFirst();
    return QProcess::startDetached(program, command);
}

QStringList MPlatform::openerCommand(const QString &url)
{
    if (s_painterMask < 0)
        return {QStringLiteral("xdg-open"), url};
    const QString script = QStringLiteral("umask %1 && exec xdg-open \"$1\"").arg(s_painterMask, 3, 8, QLatin1Char('0'));
    return {QStringLiteral("/bin/sh"), QStringLiteral("-c"), script, QStringLiteral("sh"), url};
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
    const qint64 left = addressSpaceLeft();
    if (left < 0)
        return system;
    return system < 0 ? left : qMin(system, left);
}

qint64 MPlatform::addressSpaceLeft()
{
    // What is mapped already counts against the limit, whether it holds
    // pages or not.
    rlimit limit{};
    if (::getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return -1;
    const qint64 mapped = kernelBytes("/proc/self/status", "VmSize:");
    if (mapped < 0)
        return -1;
    return qMax(qint64(0), qint64(limit.rlim_cur) - mapped);
}

int MPlatform::usableCores()
{
    // A set too small for the kernel's count of cores is refused (EINVAL):
    // a larger one is tried.
    for (int cores = CPU_SETSIZE; cores <= (1 << 16); cores *= 2) {
        cpu_set_t *set = CPU_ALLOC(cores);
        if (!set)
            break;
        const size_t bytes = CPU_ALLOC_SIZE(cores);
        CPU_ZERO_S(bytes, set);
        const int got = ::sched_getaffinity(0, bytes, set);
        const int count = got == 0 ? CPU_COUNT_S(bytes, set) : 0;
        const bool tooSmall = got != 0 && errno == EINVAL;
        CPU_FREE(set);
        if (count > 0)
            return count;
        if (!tooSmall)
            break;
    }
    return qMax(1, QThread::idealThreadCount());
}
