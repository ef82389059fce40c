#pragma once

#include <QString>
#include <QStringList>

// What the desktop offers elsewhere and Linux lacks, in the form the rest of
// the system expects it.
class MPlatform
{
public:
    // A named lock taken once per run and never released before the process
    // ends; like the start-up mutex it guards nothing by itself.
    static void createStartupMutex(const QString &name);

    // From here on, what the process and its libraries make (settings, the
    // driver's and the framework's caches) is its user's alone: umask 077.
    // The umask it replaces is the painter's, kept for the painter's files.
    static void makeFilesPrivate();
    // The painter's umask back, as at the start.
    static void restoreUmask();
    // The mode a new file of the painter's (a document, an export) gets:
    // 0666 less the painter's umask; -1 while the process's umask is the
    // painter's, which gives it already.
    static int painterFileMode();
    // Gives a file just made for the painter that mode.
    static void giveToPainter(const QString &path);

    // Opens the file manager on a folder, or on the folder holding a file.
    static bool showInFileManager(const QString &path);
    // The program and its arguments that hand an address to the desktop's
    // opener, run with the painter's umask: what it makes is the painter's.
    static QStringList openerCommand(const QString &url);

    // Bytes of memory the process can still take without swapping, within
    // its limit on the address space; -1 when unknown. Allocates nothing.
    static qint64 availableMemory();
    // Bytes of address space the process can still map under its limit on
    // it ("ulimit -v"); -1 when there is no such limit or it is unknown.
    static qint64 addressSpaceLeft();
    // The cores the process may run on ("taskset", a container's share),
    // at least 1: the graphics driver starts a thread for each of them.
    static int usableCores();
};
