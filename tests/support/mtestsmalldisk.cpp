/*
 * Mounts a tmpfs of the given size on a folder for tests that need a full or read-only disk, and
 * records a skip reason when the folder or the mount fails. fillLeaving() writes a filler file
 * until a write falls short, shrinks it by the amount to leave, and checks with statvfs that at
 * least that much is available.
 */
#include "mtestsmalldisk.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <unistd.h>

MTestSmallDisk::MTestSmallDisk(const QString &folder, int kilobytes)
    : m_folder(folder)
{
    if (!QDir().mkpath(folder)) {
        m_skipReason = QStringLiteral("The folder %1 cannot be made.").arg(folder);
        return;
    }
    // The tmpfs size option: 64 kilobytes gives "size=64k".
    const QByteArray options = QByteArrayLiteral("size=") + QByteArray::number(kilobytes) + 'k';
    if (::mount("kalmitest", QFile::encodeName(folder).constData(), "tmpfs", MS_NOSUID | MS_NODEV, options.constData())
        != 0) {
        m_skipReason = QStringLiteral("No small filesystem can be mounted here: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
        return;
    }
    m_mounted = true;
}

MTestSmallDisk::~MTestSmallDisk()
{
    // Detached even while a file in it is still open.
    if (m_mounted)
        ::umount2(QFile::encodeName(m_folder).constData(), MNT_DETACH);
}

bool MTestSmallDisk::makeReadOnly()
{
    return m_mounted
           && ::mount("kalmitest", QFile::encodeName(m_folder).constData(), "tmpfs",
                      MS_REMOUNT | MS_RDONLY | MS_NOSUID | MS_NODEV, nullptr) == 0;
}

bool MTestSmallDisk::fillLeaving(qint64 free)
{
    if (!m_mounted)
        return false;
    QFile filler(m_folder + QStringLiteral("/filler"));
    if (!filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return false;
    const QByteArray block(4096, 'f');
    // Unbuffered 4096-byte blocks are written until one is written short, which happens when the
    // disk is full.
    while (filler.write(block) == block.size()) {
    }
    // Full: as much is given back as must be left.
    if (!filler.resize(qMax<qint64>(0, filler.size() - free)))
        return false;
    filler.close();
    struct statvfs status {};
    // The space available is the number of available blocks times the fragment size, as statvfs
    // reports them.
    return ::statvfs(QFile::encodeName(m_folder).constData(), &status) == 0
        && qint64(status.f_bavail) * qint64(status.f_frsize) >= free;
}
