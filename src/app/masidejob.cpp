#include "masidejob.h"

#include <QEventLoop>
#include <QMetaObject>

#include <thread>

void MAsideJob::run(const std::function<void()> &job)
{
    QEventLoop loop;
    // The quit is posted: sent before exec() began, it still ends the loop.
    std::thread worker([&job, &loop]() {
        job();
        QMetaObject::invokeMethod(&loop, "quit", Qt::QueuedConnection);
    });
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    worker.join();
}
