#include "mthumbnailmodel.h"

#include "mlogger.h"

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
    m_pool.setMaxThreadCount(2);
    setSourceModel(files);
}

MThumbnailModel::~MThumbnailModel()
{
    m_pool.clear();
    m_pool.waitForDone();
}

QVariant MThumbnailModel::data(const QModelIndex &index, int role) const
{
    if (role != Qt::DecorationRole || index.column() != 0)
        return QIdentityProxyModel::data(index, role);
    const QModelIndex source = mapToSource(index);
    if (m_files->isDir(source))
        return QIdentityProxyModel::data(index, role);
    const QString path = m_files->filePath(source);
    // A file changed in place gets a new picture.
    const QString key = path + QLatin1Char('\n') + QString::number(m_files->lastModified(source).toMSecsSinceEpoch());
    const auto known = m_icons.constFind(key);
    if (known != m_icons.constEnd())
        return known->isNull() ? QIdentityProxyModel::data(index, role) : QVariant(*known);
    if (!m_pending.contains(key)) {
        m_pending.insert(key);
        auto *self = const_cast<MThumbnailModel *>(this);
        const QSize size = m_size;
        const MImageFile::SizeCheck check = m_check;
        m_pool.start(QRunnable::create([self, key, path, size, check]() {
            QString reason;
            const QImage image = MImageFile::thumbnail(path, size, &reason, check);
            // Queued to the model's thread; the destructor waits for this
            // call, and the framework drops it with the model.
            QMetaObject::invokeMethod(
                self, [self, key, path, image, reason]() { self->made(key, path, image, reason); },
                Qt::QueuedConnection);
        }));
    }
    return QIdentityProxyModel::data(index, role);
}

void MThumbnailModel::made(const QString &key, const QString &path, const QImage &image, const QString &reason)
{
    m_pending.remove(key);
    if (image.isNull())
        MLogger::systemError(QStringLiteral("No picture of %1: %2").arg(path, reason));
    m_icons.insert(key, image.isNull() ? QIcon() : QIcon(QPixmap::fromImage(image)));
    const QModelIndex index = mapFromSource(m_files->index(path));
    if (index.isValid())
        emit dataChanged(index, index, {Qt::DecorationRole});
}
