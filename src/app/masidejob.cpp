#include "masidejob.h"

#include "mmemoryshortage.h"

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QTimer>

#include <atomic>
#include <system_error>
#include <thread>

void MAsideJob::run(const std::function<void()> &job, const std::function<void()> &between)
{
    // What already waits (a settings save, say) is done before the job
    // begins, not beside it: a file the framework opens is unseen by the
    // thread checker, which would take a descriptor number the job just freed
    // for one both threads share.
    QCoreApplication::sendPostedEvents();
    QEventLoop loop;
    // The job's end is told by an event made here: the thread allocates
    // nothing after the job, which may have met a shortage. Posted, it still
    // ends the loop when sent before exec() began; should the posting itself
    // run short, the loop sees the flag on its next look.
    std::atomic<bool> done{false};
    auto *quit = new QEvent(QEvent::Quit);
    QTimer look;
    QObject::connect(&look, &QTimer::timeout, &loop, [&loop, &done, &between] {
        if (!done.load() && between)
            between();
        if (done.load())
            loop.quit();
    });
    std::thread worker;
    try {
        worker = std::thread([&job, &loop, &done, quit]() {
            MMemoryShortage::onWorker(job);
            done.store(true);
            MMemoryShortage::onWorker([&loop, quit] { QCoreApplication::postEvent(&loop, quit); });
        });
    } catch (const std::system_error &) {
        // No room for a thread: the job is done here, the windows waiting.
        delete quit;
        MMemoryShortage::onWorker(job);
        return;
    }
    look.start(lookMsecs);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    worker.join();
}
