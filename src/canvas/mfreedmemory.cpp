#include "mfreedmemory.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <limits>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace {
std::atomic<qint64> s_freed{0};
std::atomic<bool> s_sweepQueued{false};
std::atomic<qint64> s_lastStroke{std::numeric_limits<qint64>::min() / 2};

qint64 nowMsecs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// On the receiver's thread: runs the work now, or looks again once strokes
// may have been quiet for long enough since `from`.
void runWhenQuiet(const QPointer<QObject> &receiver, qint64 from, const std::function<void()> &work)
{
    if (!receiver)
        return;
    const qint64 since = nowMsecs() - qMax(qint64(s_lastStroke), from);
    if (since >= MFreedMemory::QuietMsecs) {
        work();
        return;
    }
    QTimer::singleShot(int(MFreedMemory::QuietMsecs - since), receiver.data(),
                       [receiver, from, work] { runWhenQuiet(receiver, from, work); });
}

void queueWhenQuiet(QObject *receiver, qint64 from, std::function<void()> work)
{
    const QPointer<QObject> guarded(receiver);
    QMetaObject::invokeMethod(
        receiver, [guarded, from, work = std::move(work)] { runWhenQuiet(guarded, from, work); },
        Qt::QueuedConnection);
}
} // namespace

namespace MFreedMemory {

void freed(qint64 bytes)
{
    if (s_freed.fetch_add(bytes) + bytes < SweepBytes)
        return;
    giveBackWhenQuiet();
}

void giveBackWhenQuiet()
{
    QCoreApplication *application = QCoreApplication::instance();
    if (!application) {
        giveBack();
        return;
    }
    if (s_sweepQueued.exchange(true))
        return;
    if (QThread::currentThread() == application->thread() && nowMsecs() - s_lastStroke >= QuietMsecs) {
        giveBack();
        return;
    }
    queueWhenQuiet(application, std::numeric_limits<qint64>::min() / 2, &giveBack);
}

void afterQuiet(QObject *receiver, std::function<void()> work)
{
    if (!QCoreApplication::instance() || !receiver) {
        work();
        return;
    }
    queueWhenQuiet(receiver, nowMsecs(), std::move(work));
}

void strokeRan()
{
    s_lastStroke = nowMsecs();
}

void giveBack()
{
    s_freed = 0;
    s_sweepQueued = false;
#ifdef __GLIBC__
    // A heap with little free keeps it: the next tiles take those pages as
    // they are, where pages given back cost a fault and a clear each.
    if (qint64(mallinfo2().fordblks) > KeptBytes)
        malloc_trim(0);
#endif
}

} // namespace MFreedMemory
