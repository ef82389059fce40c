/*
 * Reads the log lines written after a watch was made, following the log across sessions by keeping
 * the file's size and inode from construction. lines() and count() use those two values; the
 * static helpers read the current log whole.
 */
#include "mtestlogwatch.h"

#include "mlogger.h"

#include <QFile>

#include <sys/stat.h>

namespace {
// "yyyy/MM/dd hh:mm:ss: " before each message.
const int kStampLength = 21;

ino_t inodeOf(const QString &path)
{
    struct stat status {};
    // Zero stands for a missing file, and lines() then reads the current log from the saved
    // offset.
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_ino : 0;
}
} // namespace

MTestLogWatch::MTestLogWatch()
{
    m_start = QFile(MLogger::logFilePath()).size();
    m_inode = inodeOf(MLogger::logFilePath());
}

QStringList MTestLogWatch::lines() const
{
    // A session started since sets the watched log aside: its end comes
    // first, then the logs of the sessions after it.
    const QString current = MLogger::logFilePath();
    if (m_inode == 0 || inodeOf(current) == m_inode)
        return linesFrom(current, m_start);
    QStringList found;
    // Walks from the oldest kept log to the newest. The one with the watched inode is read from
    // the saved offset, and every newer one is read whole, followed by the current log. If no kept
    // log matches, only the whole current log is returned.
    for (int age = MLogger::keptSessions; age >= 1; --age) {
        const QString kept = MLogger::keptLogFilePath(age);
        if (found.isEmpty() && inodeOf(kept) == m_inode)
            found = linesFrom(kept, m_start);
        else if (!found.isEmpty())
            found += linesFrom(kept, 0);
    }
    return found + linesFrom(current, 0);
}

int MTestLogWatch::count(const QString &text) const
{
    int n = 0;
    for (const QString &line : lines())
        n += line.contains(text);
    return n;
}

QStringList MTestLogWatch::fileLines()
{
    return linesFrom(MLogger::logFilePath(), 0);
}

QStringList MTestLogWatch::fileMessages()
{
    QStringList messages;
    for (const QString &line : fileLines())
        messages.append(message(line));
    return messages;
}

QString MTestLogWatch::message(const QString &line)
{
    return line.mid(kStampLength);
}

QStringList MTestLogWatch::linesFrom(const QString &path, qint64 offset)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || !file.seek(offset))
        return {};
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}
