#pragma once

#include <QString>

// The log file "vantor.log" in the user data folder, echoed to the debug output.
// There is one log per process, written from the GUI thread and the undo spill
// workers alike, so its functions are static; a lock keeps the lines whole.
class MLogger
{
public:
    MLogger() = delete;

    // Sets the last runs' logs aside (the log becomes "vantor.log.1", that
    // one ".2", up to keptSessions of them) and writes the new session's
    // first line, so that the lines of a run that crashed are still there.
    // Only the copy that goes on running calls it: a second start that hands
    // over to the running copy must not cost that copy its log. A link or
    // any other node in the log's place is removed, never written through;
    // a log that cannot be set aside (a folder the user may not write) is
    // left whole, and this run keeps none, which is told once.
    static void startSession();
    static constexpr int keptSessions = 5;
    // Past this size, the log of the session that goes on running keeps its
    // first lines (the session's start) and its latest, and leaves out those
    // between: a long run never pushes out the logs of earlier runs.
    static constexpr qint64 maxLogBytes = 4 * 1024 * 1024;
    // A longer message is cut to this many characters in the log, which
    // says how long it was.
    static constexpr int maxLineLength = 8192;

    // Each returns the line as written (without its time), so that whoever
    // failed can hand the same words to the one who asked. The log itself
    // keeps every line on one: control characters (a newline in a file
    // name) are written there as escapes ("\n", "\u001b").
    static QString log(const QString &message);
    static QString debug(const QString &message);
    // Logs "System error: <message>".
    static QString systemError(const QString &message);

    static QString capitalizeFirst(const QString &text);
    static QString logFilePath();
    // The log of the run age sessions back (1: the one before this one).
    static QString keptLogFilePath(int age);

private:
    static void writeLine(const QString &message);
    // Moves the log and the kept ones an age back and starts an empty log;
    // what went wrong, in words (empty when nothing did). The caller holds
    // the lock.
    static QString setAside();
    // Leaves out the lines between the session's first and its latest; the
    // caller holds the lock.
    static void shorten(const QByteArray &stamp);
    // Stops writing the log for this run, telling why once.
    static void giveUp(const QString &reason);
};
