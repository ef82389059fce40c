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
    malloc_trim(0);
#endif
}

} // namespace MFreedMemory
