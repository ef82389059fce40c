#pragma once

#include <QByteArray>
#include <QString>

#include <condition_variable>
#include <list>
#include <mutex>
#include <thread>
#include <vector>

class QEvent;
class QObject;

// Writes undo backups to their spill files, oldest first, on one thread of
// its own that starts with the first job and lives until the writer goes.
// Spill files are a cache that every start empties: they are written straight
// to their names and never synced, and nobody reads one before its job is
// reported saved (a failed job leaves no file). The thread touches nothing but
// the queued bytes and their files. Each finished job leaves a report, taken
// with takeReports() or awaited with waitForReport(), and posts the receiver
// an event of writtenEvent()'s type.
//
// The thread allocates nothing of its own: it may be the one to meet a
// shortage, and could not tell it. Whatever a job needs (its path, its event,
// the room for its report) is made as it is queued, its report's words when
// the report is taken, and a job that still meets a shortage (making the
// cache folder again) is reported failed for want of memory.
class MUndoStreamWorker
{
public:
    struct Report
    {
        QString fileName;
        bool saved = false;
        QString error;      // empty when saved
    };

    // `receiver` is posted an event as each job ends; none without one.
    explicit MUndoStreamWorker(QObject *receiver = nullptr);
    // The job being written is completed (and reported, though a report to
    // a receiver that is gone is dropped); jobs not started are dropped and
    // leave no file.
    ~MUndoStreamWorker();
    MUndoStreamWorker(const MUndoStreamWorker &) = delete;
    MUndoStreamWorker &operator=(const MUndoStreamWorker &) = delete;

    // The bytes are shared with the caller, which must not change them until
    // the job is reported. False when the thread could not be started.
    bool enqueue(const QString &fileName, const QByteArray &bytes);
    // The reports of the jobs finished since the last call, oldest first.
    std::vector<Report> takeReports();
    // Waits until a report is waiting to be taken, at most msecs; false on time-out.
    bool waitForReport(int msecs);
    // How many threads were started over the writer's life.
    int threadsStarted() const { return m_threadsStarted; }
    // The type of the event posted to the receiver as a job ends.
    static int writtenEvent();

private:
    // Where a job stopped, told in words when its report is taken.
    enum Failure { None, Open, Write, Close, NoMemory };
    struct Job
    {
        QString fileName;
        QByteArray path;        // encoded for the system
        QByteArray bytes;
        Failure failure = None;
        int error = 0;          // errno
        QEvent *written = nullptr;
        Job() = default;
        Job(const Job &) = delete;
        Job &operator=(const Job &) = delete;
        ~Job();
    };

    void run();
    static void write(Job &job);

    QObject *const m_receiver;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_reported;
    std::list<Job> m_jobs;              // guarded by m_mutex
    std::list<Job> m_writing;           // guarded by m_mutex: the job in hand
    std::list<Job> m_done;              // guarded by m_mutex: their reports wait
    bool m_stop = false;                // guarded by m_mutex
    std::thread m_thread;
    int m_threadsStarted = 0;
};
