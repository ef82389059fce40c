#pragma once

#include "mimagefile.h"

#include <QHash>
#include <QIcon>
#include <QIdentityProxyModel>
#include <QSet>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

class QFileSystemModel;

// The files of a folder, each shown by a small picture of its image. The
// pictures are made on threads of their own, from regular files only and
// after their header passed the size check, so that neither a pipe nor a
// large image can hold the window; until one is made, and for a file that
// gives none (told once in the log), the folder's own icon stands.
class MThumbnailModel : public QIdentityProxyModel
{
    Q_OBJECT
public:
    // Pictures of at most size pixels.
    MThumbnailModel(QFileSystemModel *files, const QSize &size, const MImageFile::SizeCheck &check,
                    QObject *parent = nullptr);
    // Waits for the pictures being made: none takes long.
    ~MThumbnailModel() override;

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

private slots:
    // Takes in the pictures the threads made.
    void takeMade();

private:
    struct Picture
    {
        QString key;
        QString path;
        QImage image;
        QString reason;
    };
    void make();
    void made(const Picture &picture);

    QFileSystemModel *m_files;
    QSize m_size;
    MImageFile::SizeCheck m_check;
    // By path and time of change; null where none could be made.
    QHash<QString, QIcon> m_icons;
    mutable QSet<QString> m_pending;
    // Work and pictures change hands under locks of the C++ library, which
    // the thread checker follows; the queued call that tells of new
    // pictures carries nothing itself.
    mutable std::mutex m_lock;
    mutable std::condition_variable m_wake;
    mutable std::deque<Picture> m_wanted;
    QList<Picture> m_made;
    bool m_stopping = false;
    mutable std::vector<std::thread> m_threads;
};
