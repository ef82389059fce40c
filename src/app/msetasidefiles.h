#pragma once

#include <QString>
#include <QStringList>

// A file of the painter's that the start cannot take (its bytes damaged, or
// far larger than any such file) is renamed beside itself, never deleted:
// what is shipped is used in its place, a fresh one can be written, and its
// bytes stay for the painter to take back. Each is told once over the window
// (takeNotice()), with the files the start skips for other reasons.
class MSetAsideFiles
{
public:
    // Renames the file, a link as the link, to its name followed by the
    // suffix, or by the suffix and ".2", ".3"... where that name is taken.
    // The new path; empty, with errno telling why, when it was not renamed.
    static QString moveAside(const QString &path, const QString &suffix);

    // Why the file cannot be one the painter keeps, whose size is at most
    // limit: larger, or holding NUL bytes. Empty when neither, or when it
    // cannot be read at all (which is no damage of its bytes).
    static QString damage(const QString &path, qint64 limit);

    // Sets the damaged file aside as its name followed by ".damaged" and
    // keeps a notice of it, which it returns (for the log): the file, why,
    // and where it is now, then the sentence afterwards when there is one.
    static QString setAside(const QString &path, const QString &why, const QString &afterwards = QString());

    // Keeps a notice of a file of the painter's that the start skips as it
    // is (it cannot be opened, or is not one to take), which it returns (for
    // the log): the file and why.
    static QString skip(const QString &path, const QString &why);

    // Keeps a notice of a file of the painter's that the start takes as it
    // is but cannot keep up to date, which it returns (for the log).
    static QString tell(const QString &notice);

    // The notices kept since the last call, which are forgotten.
    static QStringList takeNotices();
    // The same as one text for the window: the first few, then how many more
    // the log names. Empty when none was kept.
    static QString takeNotice();
    static constexpr int shownNotices = 3;
};
