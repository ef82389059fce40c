#pragma once

#include <QString>

struct statvfs;

// The folders the program keeps its own files in: the data folder (the log,
// the painter's libraries, the cache of undo steps and removed layers) and
// the settings folder. A start that finds one full, or closed to writing,
// says once over the window what cannot be kept there, and runs on: a
// full disk otherwise fails each write in silence, the log first.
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
    // What the start tells of the data and settings folders, translated;
    // empty when both take their files.
    static QString notice(const QString &dataFolder, const QString &settingsFolder, FileSystemStatus status);
};
