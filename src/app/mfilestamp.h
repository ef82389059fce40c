#pragma once

#include <QString>

#include <sys/types.h>

struct stat;

// What a file was when it was read or written: which file it is (its device
// and inode), its size and its modification time. A file replaced, written
// to or touched since then has another stamp. A null stamp stands for no
// file.
class MFileStamp
{
public:
    MFileStamp() = default;

    // The file at the path, links followed (or not); null when there is none.
    static MFileStamp ofPath(const QString &path, bool followLink = true);
    // The file open under the descriptor; null when it cannot be told.
    static MFileStamp ofDescriptor(int descriptor);

    bool isNull() const { return m_inode == 0 && m_device == 0; }
    bool operator==(const MFileStamp &other) const;
    bool operator!=(const MFileStamp &other) const { return !(*this == other); }

private:
    static MFileStamp fromStatus(const struct stat &status);

    dev_t m_device = 0;
    ino_t m_inode = 0;
    off_t m_size = 0;
    qint64 m_seconds = 0;
    long m_nanoseconds = 0;
};
