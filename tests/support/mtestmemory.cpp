/*
 * Measures and limits this process's memory for tests on Linux. The two size readers parse lines
 * of /proc/self/status. limitAddressSpace sets the soft address-space limit relative to the
 * current size. noise makes images whose pixels do not repeat.
 */
#include "mtestmemory.h"

#include <QByteArray>
#include <QFile>

#include <sys/resource.h>

namespace MTestMemory {

namespace {
// A line of /proc/self/status counted in kB, in bytes; -1 when unknown.
qint64 statusBytes(const QByteArray &key)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    // A line such as "VmHWM:   5120 kB" gives 5120 * 1024 bytes; a number that does not parse
    // gives 0, not -1.
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(key))
            return line.mid(key.size()).trimmed().split(' ').value(0).toLongLong() * 1024;
    }
    return -1;
}
} // namespace

qint64 peakResident()
{
    return statusBytes("VmHWM:");
}

qint64 addressSpace()
{
    return statusBytes("VmSize:");
}

bool limitAddressSpace(qint64 room)
{
    rlimit limit{};
    const qint64 now = addressSpace();
    if (getrlimit(RLIMIT_AS, &limit) != 0 || now < 0)
        return false;
    // With 2 GiB in use now and room of 512 MiB, the soft limit becomes 2.5 GiB; setrlimit refuses
    // a soft limit above the hard one, and then this returns false.
    limit.rlim_cur = room < 0 ? limit.rlim_max : rlim_t(now + room);
    return setrlimit(RLIMIT_AS, &limit) == 0;
}

QImage noise(const QSize &size, quint64 seed)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    // Setting the low bit keeps the state nonzero; a zero state would stay zero under the shifts
    // and xors below.
    quint64 state = seed | 1;
    for (int y = 0; y < size.height(); ++y) {
        auto *line = reinterpret_cast<quint32 *>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            state ^= state << 13;
            state ^= state >> 7;
            state ^= state << 17;
            // Alpha lies in 64..255 and grey is scaled by it, so no channel exceeds alpha, as the
            // premultiplied format needs; grey byte 255 at alpha 128 gives 128.
            const quint32 alpha = 64 + (state & 191);
            const quint32 grey = ((state >> 8) & 255) * alpha / 255;
            line[x] = (alpha << 24) | (grey << 16) | (grey << 8) | grey;
        }
    }
    return image;
}

} // namespace MTestMemory
