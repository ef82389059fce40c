#include "masidejob.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QMetaObject>

#include <thread>

void MAsideJob::run(const std::function<void()> &job)
{
    // What already waits (a settings save, say) is done before the job
    // begins, not beside it: a file the framework opens is unseen by the
    // thread checker, which would take a descriptor number the job just freed
    // for one both threads share.
    QCoreApplication::sendPostedEvents();
    QEventLoop loop;
    // The quit is posted: sent before exec() began, it still ends the loop.
    std::thread worker([&job, &loop]() {
        job();
        QMetaObject::invokeMethod(&loop, "quit", Qt::QueuedConnection);
    });
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    worker.join();
}
