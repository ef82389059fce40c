/*
 * A proxy that passes every role through unchanged, except the decoration of files in column 0,
 * which it replaces with a picture made off the model's thread. data() looks the file up in
 * m_icons by path and time of change; on a miss it queues a Picture in m_wanted under m_lock,
 * wakes a worker and returns the source's icon meanwhile. Workers in make() build the image
 * outside the lock, append it to m_made and post takeMade(), which hands each picture to made() on
 * the model's thread to store the icon and emit dataChanged. The destructor sets m_stopping, drops
 * queued work and joins the threads.
 */
#include "mthumbnailmodel.h"

#include "mlogger.h"
#include "mmemoryshortage.h"

#include <QDateTime>
#include <QFileSystemModel>
#include <QPixmap>

MThumbnailModel::MThumbnailModel(QFileSystemModel *files, const QSize &size, const MImageFile::SizeCheck &check,
                                 QObject *parent)
    : QIdentityProxyModel(parent)
    , m_files(files)
    , m_size(size)
    , m_check(check)
{
    // Rows and indexes of the folder model map one to one onto this proxy.
    setSourceModel(files);
}

MThumbnailModel::~MThumbnailModel()
{
    {
        // The flag is set under the lock so that a worker's wait predicate sees it, and clearing
        // m_wanted stops queued work from being started.
        std::lock_guard<std::mutex> lock(m_lock);
        m_stopping = true;
        m_wanted.clear();
    }
    // Every waiting worker wakes, sees m_stopping and returns; one still inside thumbnail()
    // finishes that picture before join() returns.
    m_wake.notify_all();
    for (std::thread &thread : m_threads)
        thread.join();
}

QVariant MThumbnailModel::data(const QModelIndex &index, int role) const
{
    if (role != Qt::DecorationRole || index.column() != 0)
        return QIdentityProxyModel::data(index, role);
    const QModelIndex source = mapToSource(index);
    // Folders keep the folder model's icon.
    if (m_files->isDir(source))
        return QIdentityProxyModel::data(index, role);
    const QString path = m_files->filePath(source);
    // A file changed in place gets a new picture.
    const QString key = path + QLatin1Char('\n') + QString::number(m_files->lastModified(source).toMSecsSinceEpoch());
    // The key for "/a/b.png" changed at 12345 ms is "/a/b.png\n12345".
    const auto known = m_icons.constFind(key);
    if (known != m_icons.constEnd())
        return known->isNull() ? QIdentityProxyModel::data(index, role) : QVariant(*known);
    // m_pending keeps one key from being queued twice while its picture is being made; it is
    // changed only here and in made().
    if (!m_pending.contains(key)) {
        m_pending.insert(key);
        {
            std::lock_guard<std::mutex> lock(m_lock);
            m_wanted.push_back({key, path, QImage(), QString()});
        }
        m_wake.notify_one();
        auto *self = const_cast<MThumbnailModel *>(this);
        // Without room for a thread the picture waits for one that started.
        MMemoryShortage::onWorker([this, self] {
            // The pool is topped up to two threads and never grows past that.
            while (m_threads.size() < 2)
                m_threads.emplace_back([self]() { MMemoryShortage::onWorker([self] { self->make(); }); });
        });
    }
    return QIdentityProxyModel::data(index, role);
}

void MThumbnailModel::make()
{
    // The lock is held while waiting and while touching the queues.
    std::unique_lock<std::mutex> lock(m_lock);
    for (;;) {
        m_wake.wait(lock, [this]() { return m_stopping || !m_wanted.empty(); });
        if (m_stopping)
            return;
        Picture picture = m_wanted.front();
        m_wanted.pop_front();
        // Released while the image is made, so data() can queue more and the other worker can take
        // work.
        lock.unlock();
        picture.image = MImageFile::thumbnail(picture.path, m_size, &picture.reason, m_check);
        lock.lock();
        // A post goes out for each picture, but takeMade() takes all waiting ones, so a later post
        // may find m_made empty.
        m_made.append(picture);
        // Posted to the model's thread; one that comes after the model went
        // is dropped with it.
        QMetaObject::invokeMethod(this, "takeMade", Qt::QueuedConnection);
    }
}

void MThumbnailModel::takeMade()
{
    QList<Picture> made;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        // Swapping keeps the lock short; made() runs without it because it emits signals.
        made.swap(m_made);
    }
    for (const Picture &picture : qAsConst(made))
        this->made(picture);
}

void MThumbnailModel::made(const Picture &picture)
{
    m_pending.remove(picture.key);
    if (picture.image.isNull())
        MLogger::systemError(QStringLiteral("No picture of %1: %2").arg(picture.path, picture.reason));
    m_icons.insert(picture.key, picture.image.isNull() ? QIcon() : QIcon(QPixmap::fromImage(picture.image)));
    // A file gone from the folder model gives an invalid index, and then no signal is sent.
    const QModelIndex index = mapFromSource(m_files->index(picture.path));
    if (index.isValid())
        emit dataChanged(index, index, {Qt::DecorationRole});
}
