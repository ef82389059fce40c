#pragma once

#include <QString>

// A run ended by a fatal signal (SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL)
// leaves the signal's name and a backtrace at the end of its log, and on the
// standard error, before it ends as the signal would have ended it. The
// handler runs on a stack of its own, so that an overflowed stack is told
// too, and makes only calls that are safe in a signal handler: the log is
// opened beforehand and written with write(2).
class MCrashHandler
{
public:
    MCrashHandler() = delete;

    // Installs the handler, writing to the log file at that path; once per
    // process, later calls change nothing. False when it is not installed:
    // in a sanitizer's build, whose own handlers report a crash better.
    static bool install(const QString &logPath);
    // The log at that path was set aside and a new one made there: a crash
    // from now on is written to the new one.
    static void reopenLog();
    // Whether install() does anything in this build.
    static bool isAvailable();
};
