#pragma once

#include <QString>

struct statvfs;

// The graphics driver's and the framework's compiled shader caches on disk.
// The software driver maps a cache file it cannot fill and dies on the first
// touch of it when the disk is full: before the first context, a cache folder
// that cannot take the caches turns both off for the run, through the
// variables the driver and the framework read.
class MShaderCacheCheck
{
public:
    // Why a folder cannot take the caches.
    enum Refusal { Taken = 0, Full, ReadOnly, Link, NotFolder, Unmakeable };
    // As statvfs(3): 0 on success.
    using FileSystemStatus = int (*)(const char *path, struct statvfs *status);
    // Free room below which a folder counts as full: the driver's index alone
    // takes over a megabyte, and the folder fills on while the program runs.
    static constexpr qint64 LeastRoom = 64 * 1024 * 1024;

    // The folder the driver keeps its cache in, as it finds it in the
    // environment; the framework's is its parent unless the driver's is set.
    static QString driverFolder();
    static QString frameworkFolder();
    // Whether the folder (made later by the driver, where missing) can take
    // the cache.
    static Refusal refusal(const QString &folder, FileSystemStatus status);

    // Checks both folders once; where one refuses, turns both caches off for
    // this process. Before the first context.
    static void check(FileSystemStatus status);
    // What the check found, for the painter, translated, once: empty when
    // the caches are on or it was taken already.
    static QString takeNotice();

private:
    static Refusal s_refusal;
    static QString s_folder;
};
