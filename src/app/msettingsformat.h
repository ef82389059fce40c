#pragma once

#include <QSettings>

#include <functional>

class QIODevice;

// The settings file ("KalmiDraw.conf"), in the text the framework's INI format
// reads and writes, but written by the system itself. The framework's writer
// renames its temporary file over the settings even when the last writes to
// it failed, so a full disk left a cut-off file and no error. Here every byte
// is flushed and synced before the framework renames the file: a failed save
// leaves the old file as it was and is tried again at the next save. Each
// failure is logged; the painter is shown the first of a row of them, until
// a save works again. The settings file is never written through a link.
class MSettingsFormat
{
public:
    // Registers the format and makes it the default of every QSettings made
    // afterwards; each call sets aside a settings file that is no regular
    // file (see setAside), tells once of one the painter may not read or
    // write (left as it is: the framework writes nothing over it), and the
    // first in a process also clears what a killed save left beside the
    // file. Returns the format.
    static QSettings::Format install();

    // A settings file that is a named pipe, a device or a link to one would
    // hold the program in the framework's open for ever: it is renamed to
    // its name followed by ".not-a-file", a link as the link, so that a
    // regular file takes its place. A link that names a regular file of
    // settings text is replaced by a copy of that file: its settings are
    // read, and never written through the link. Returns what happened, in
    // words, for the log; empty when the file is missing or regular.
    static QString setAside(const QString &settingsPath);
    // Why the painter's settings file cannot be read or written, as a
    // notice naming what to do; empty when it can, or is no regular file.
    static QString closedNotice(const QString &settingsPath);
    // What install() set aside in this process, or found closed to the
    // painter, told once: the log of the run starts after it.
    static QString takeSetAsideNotice();

    // The framework's callbacks of the format.
    static bool read(QIODevice &device, QSettings::SettingsMap &map);
    static bool write(QIODevice &device, const QSettings::SettingsMap &map);

    // The text of the file, byte for byte as the framework's INI format
    // writes it, and back.
    static QByteArray toText(const QSettings::SettingsMap &map);
    static QSettings::SettingsMap fromText(const QByteArray &text);

    // Removes the lock and the temporary files of a save that was killed,
    // unless another process is saving that file right now.
    static void removeLeftovers(const QString &settingsPath);

    // Saves the settings' changes, as QSettings::sync, and reports a save
    // that failed before the writer above ran: the framework takes a lock
    // file first, which on a completely full disk or in a read-only folder
    // cannot be made. Reported once, as every failure of the writer.
    static void sync(QSettings &settings);

    // Tells the painter of a failed save (a title, the text, the reason),
    // from the event loop; without one the log alone tells.
    using FailureNotice = std::function<void(const QString &title, const QString &text, const QString &reason)>;
    static void setFailureNotice(const FailureNotice &notice);

private:
    static void reportFailure(const QString &path, const QString &reason);
    static FailureNotice &failureNotice();
    static QString replaceLink(const QString &settingsPath);
    // Renames what stands at the path out of the way; what happened, as the
    // end of a sentence about the file.
    static QString moveAside(const QString &settingsPath, const QString &refusal);
};
