#pragma once

#include <QString>

struct statvfs;

// The data folder, where the program keeps the log, the painter's libraries
// and the cache of undo steps and removed layers. A start that finds it
// full, or closed to writing, says once over the window what cannot be kept
// there, and runs on: a full disk otherwise fails each write in silence, the
// log first. (A settings save that fails tells itself.)
class MDataFolderCheck
{
public:
    // As statvfs(3): 0 on success.
    using FileSystemStatus = int (*)(const char *path, struct statvfs *status);
    // Free room below which a folder counts as full: one undo step of a
    // large document takes more.
    static constexpr qint64 LeastRoom = 64 * 1024 * 1024;

    // Why the folder cannot take what is written in it, in words (the
    // end of a sentence naming it); empty when it can.
    static QString refusal(const QString &folder, FileSystemStatus status);
    // What the start tells of the data folder, translated; empty when it
    // takes its files.
    static QString notice(const QString &dataFolder, FileSystemStatus status);
};
