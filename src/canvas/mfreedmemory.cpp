#include "mfreedmemory.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <atomic>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace {
std::atomic<qint64> s_freed{0};
std::atomic<bool> s_sweepQueued{false};
} // namespace

namespace MFreedMemory {

void freed(qint64 bytes)
{
    if (s_freed.fetch_add(bytes) + bytes < SweepBytes)
        return;
    QCoreApplication *application = QCoreApplication::instance();
    if (!application) {
        giveBack();
        return;
    }
    if (s_sweepQueued.exchange(true))
        return;
    QMetaObject::invokeMethod(application, [] { giveBack(); }, Qt::QueuedConnection);
}

void giveBack()
{
    s_freed = 0;
    s_sweepQueued = false;
#ifdef __GLIBC__
    // A heap with little free keeps it: the next tiles take those pages as
    // they are, where pages given back cost a fault and a clear each, which
    // halved the speed of the strokes after a New.
    if (qint64(mallinfo2().fordblks) > KeptBytes)
        malloc_trim(0);
#endif
}

} // namespace MFreedMemory
