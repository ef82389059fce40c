#pragma once

#include "mfilestamp.h"

#include <QIODevice>
#include <QString>

struct stat;

// A file written beside its target under a name of its own and renamed over
// the target only once every byte reached the disk. Each save makes its
// temporary anew (a short hidden name holding the program's pid, made only if
// nothing stands there, and locked while written), so that saves of the same
// target, in this program or another, never meet. A save killed half-way
// leaves its temporary; a later save or open of the target removes it once
// its writer is certainly gone, and never any other file. Only a regular
// file is replaced: a folder, a device, a
// named pipe or a socket at the target is refused before anything is
// written, and so is a file the user may not write ("... is read-only"); a
// file replaced keeps its mode, and its owner and group where the system
// allows. Failures keep the system's reason ("No space left on device"),
// which a short write or a final flush would otherwise lose.
class MSaveFile : public QIODevice
{
    Q_OBJECT
public:
    // A document the painter named through a link goes to the file the link
    // names; a file of the program's own folders that is a link is replaced
    // by a plain file, so that nothing outside those folders is written. A
    // new file of the painter's takes the painter's umask
    // (MPlatform::painterFileMode), one of the program's the process's.
    enum LinkMode { FollowLink, ReplaceLink };

    explicit MSaveFile(const QString &target, QObject *parent = nullptr);
    MSaveFile(const QString &target, LinkMode mode, QObject *parent = nullptr);
    ~MSaveFile() override;

    // The temporary the save now open writes; empty when none is open.
    QString temporaryPath() const { return m_temporary; }
    // The name a save by the process pid gives its temporary for the target
    // begins so, followed by a random part.
    static QString temporaryPrefix(const QString &target, qint64 pid);
    // Removes what saves of the target killed half-way left beside it
    // (temporaries whose process and lock are gone); how many were removed.
    static int removeLeftovers(const QString &target);

    // The target must still be the file of that stamp when the save renames
    // over it (a null stamp: whatever file stands there); else the commit
    // fails and changedOnDisk() tells.
    void setExpected(const MFileStamp &expected) { m_expected = expected; }
    bool changedOnDisk() const { return m_changedOnDisk; }
    // The open failed because nothing may be made in the target's folder
    // (or the folder is gone): the target itself may be writable, but it is
    // saved only beside itself.
    bool folderRefused() const { return m_folderRefused; }
    // What the committed file is, to know it again later.
    const MFileStamp &written() const { return m_written; }

    // Only writing is supported.
    bool open(OpenMode mode) override;
    void close() override;
    // Flushes to the disk and renames over the target; false with errorString()
    // set when any write or the rename failed (the target is then untouched).
    bool commit();
    // Removes the temporary file; the target stays as it was.
    void cancelWriting();
    bool hasError() const { return m_failed; }

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    qint64 writeData(const char *data, qint64 size) override;

private:
    void fail(int error);
    void fail(const QString &reason);
    // The folder takes no file (its rights, a read-only mount, or it is
    // gone): the file can only be saved in another folder.
    void refuseFolder(int error);
    // Fails, telling why, unless the status is of a file a save may replace.
    bool replaceable(const struct stat &status);
    // Makes a temporary of a name no other file has, locked; false when none
    // could be made.
    bool createTemporary();
    // Fails, telling why, when the target is no longer the file expected;
    // lock holds the target's lock meanwhile (-1 when none was taken).
    bool stillExpected(int &lock);
    void closeHandle();
    // Removes the temporary this save made, if it still stands.
    void removeTemporary();

    QString m_target;
    QString m_temporary;
    LinkMode m_linkMode = FollowLink;
    MFileStamp m_expected;
    MFileStamp m_written;
    int m_fd = -1;
    bool m_failed = false;
    bool m_changedOnDisk = false;
    bool m_folderRefused = false;
};
