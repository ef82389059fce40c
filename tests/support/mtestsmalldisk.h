#pragma once

#include <QString>

// A full disk of its own: a small memory filesystem mounted on a folder
// while it lives, where the test may mount one (the superuser, where the
// system lets it); skipReason() tells why not.
class MTestSmallDisk
{
public:
    MTestSmallDisk(const QString &folder, int kilobytes);
    ~MTestSmallDisk();
    MTestSmallDisk(const MTestSmallDisk &) = delete;
    MTestSmallDisk &operator=(const MTestSmallDisk &) = delete;

    QString skipReason() const { return m_skipReason; }
    // Fills the disk with a file of its own until about free bytes are left.
    bool fillLeaving(qint64 free);
    // Mounts it again closed to writing, for everybody.
    bool makeReadOnly();

private:
    QString m_folder;
    QString m_skipReason;
    bool m_mounted = false;
};
