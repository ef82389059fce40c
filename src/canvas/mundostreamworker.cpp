/*
 * Writes backup records to files on one background thread. enqueue starts the thread on first use
 * and appends a job. run takes jobs one at a time, writes each outside the lock, moves it to the
 * done list and posts the receiver an event of writtenEvent's type. The receiver, woken by that
 * event or by waitForReport, calls takeReports to turn finished jobs into reports with error
 * texts. Jobs pass between the pending, writing and done lists by splicing, under one mutex.
 */
#include "mundostreamworker.h"

#include "mfolders.h"
#include "mmemoryshortage.h"

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <system_error>
#include <unistd.h>

// The job still owns its event only when the event was never posted, as for jobs dropped when the
// worker stops.
MUndoStreamWorker::Job::~Job()
{
    delete written;
}

MUndoStreamWorker::MUndoStreamWorker(QObject *receiver)
    : m_receiver(receiver)
{
}

// Queued jobs are dropped unwritten, but a write already under way finishes before the join, since
// run looks at m_stop only between jobs.
MUndoStreamWorker::~MUndoStreamWorker()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stop = true;
        m_jobs.clear();
    }
    m_wake.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

int MUndoStreamWorker::writtenEvent()
{
    // Registered on the first call only, so every caller gets the same type.
    static const int type = QEvent::registerEventType();
    return type;
}

bool MUndoStreamWorker::enqueue(const QString &fileName, const QByteArray &bytes)
{
    // If the thread cannot be started, nothing is queued and false is returned.
    if (!m_thread.joinable()) {
        try {
            m_thread = std::thread(&MUndoStreamWorker::run, this);
        } catch (const std::system_error &) {
            return false;
        }
        ++m_threadsStarted;
    }
    // Made here, with the node that carries it to its report.
    std::list<Job> job(1);
    // The node, its strings and the event are all allocated here on the caller's thread, so the
    // lock below covers only a pointer splice.
    job.front().fileName = fileName;
    job.front().path = QFile::encodeName(fileName);
    job.front().bytes = bytes;
    if (m_receiver)
        job.front().written = new QEvent(QEvent::Type(writtenEvent()));
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_jobs.splice(m_jobs.end(), job);
    }
    m_wake.notify_one();
    return true;
}

std::vector<MUndoStreamWorker::Report> MUndoStreamWorker::takeReports()
{
    std::list<Job> done;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        done.swap(m_done);
    }
    std::vector<Report> reports;
    reports.reserve(done.size());
    for (const Job &job : done) {
        // The error number is turned into text even for a job that succeeded; it is used only when
        // failure is set.
        const QString reason = qt_error_string(job.error);
        QString error;
        switch (job.failure) {
        case None:
            break;
        case Open:
            error = QStringLiteral("Cannot open file for output: %1: %2").arg(job.fileName, reason);
            break;
        case Write:
            error = QStringLiteral("Cannot write undo file %1: %2").arg(job.fileName, reason);
            break;
        case Close:
            error = QStringLiteral("Cannot complete undo file %1: %2").arg(job.fileName, reason);
            break;
        case NoMemory:
            error = QStringLiteral("Not enough memory to write undo file %1").arg(job.fileName);
            break;
        }
        // A report counts as saved only when the job has no failure.
        reports.push_back({job.fileName, job.failure == None, error});
    }
    return reports;
}

bool MUndoStreamWorker::waitForReport(int msecs)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    // True as soon as at least one finished job waits; false when none arrives within msecs.
    return m_reported.wait_for(lock, std::chrono::milliseconds(msecs), [this] { return !m_done.empty(); });
}

void MUndoStreamWorker::run()
{
    for (;;) {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_wake.wait(lock, [this] { return m_stop || !m_jobs.empty(); });
        if (m_stop)
            return;
        // Moved as a node, not copied: nothing is allocated for it.
        m_writing.splice(m_writing.end(), m_jobs, m_jobs.begin());
        // m_writing holds only the job just spliced in, so its front is that job.
        Job &job = m_writing.front();
        lock.unlock();
        if (!MMemoryShortage::onWorker([&job] { write(job); })) {
            // The write was cut short by the memory shortage, so any partial file is removed.
            job.failure = NoMemory;
            ::unlink(job.path.constData());
        }
        // The event is detached before the job reaches m_done, so a job destroyed after
        // takeReports never deletes an event that Qt now owns.
        QEvent *written = job.written;
        job.written = nullptr;
        lock.lock();
        m_done.splice(m_done.end(), m_writing);
        lock.unlock();
        m_reported.notify_all();
        // A shortage here leaves the report waiting for the next backup.
        if (written)
            MMemoryShortage::onWorker([this, written] { QCoreApplication::postEvent(m_receiver, written); });
    }
}

void MUndoStreamWorker::write(Job &job)
{
    const QByteArray &path = job.path;
    const auto openFile = [&path] {
        int fd;
        // A link in a spill file's place is refused: what it names is no
        // file of the program's to empty.
        do {
            // The file is created readable and writable by its owner only and is not inherited by
            // child processes.
            fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
        } while (fd < 0 && errno == EINTR);
        return fd;
    };
    int fd = openFile();
    // A cleaner or the painter may have removed the cache folder under us.
    if (fd < 0 && errno == ENOENT && MFolders::makePrivatePath(QFileInfo(job.fileName).absolutePath()))
        fd = openFile();
    if (fd < 0) {
        job.failure = Open;
        job.error = errno;
        return;
    }
    const QByteArray &bytes = job.bytes;
    qint64 done = 0;
    // Partial writes add up through done. For example, if a 1000-byte record is written 600 bytes
    // at a time, the next call starts at offset 600 with 400 bytes left.
    while (done < bytes.size() && job.failure == None) {
        const ssize_t written = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (written >= 0) {
            done += written;
        } else if (errno != EINTR) {
            job.failure = Write;
            job.error = errno;
        }
    }
    // An interrupted close does not count as a failure.
    if (::close(fd) != 0 && job.failure == None && errno != EINTR) {
        job.failure = Close;
        job.error = errno;
    }
    // A failed job leaves no partial file behind.
    if (job.failure != None)
        ::unlink(path.constData());
}
