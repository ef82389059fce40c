#include "mlogger.h"

#include "mcrashhandler.h"
#include "mfolders.h"
#include "mlogcategory.h"
#include "mregularfile.h"
#include "msavefile.h"

#include <QDateTime>
#include <QDebug>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// Guards the file between the GUI thread and the spill workers; constant-
// initialised, so it is there before any static of another file logs.
QBasicMutex s_fileMutex;
// Whether this process owns the log: only it sets the log aside.
bool s_sessionStarted = false;
// Set when this run's log cannot be written: the lines go to the debug
// output alone, and the reason was told once.
bool s_givenUp = false;
// Where the session's first lines end in the log, and the line that says
// what was left out after them, once the log has been shortened.
int s_headEnd = 0;
int s_noteEnd = 0;
qint64 s_leftOut = 0;

// Control characters written as escapes, so that nothing logged (a file
// name holding a newline) can end its line and forge one of its own.
QString oneLine(const QString &line)
{
    const auto isControl = [](QChar c) {
        return c.category() == QChar::Other_Control || c == QChar::LineSeparator || c == QChar::ParagraphSeparator;
    };
    if (std::none_of(line.cbegin(), line.cend(), isControl))
        return line;
    QString escaped;
    escaped.reserve(line.size() + 16);
    for (const QChar c : line) {
        if (!isControl(c))
            escaped += c;
        else if (c == QLatin1Char('\n'))
            escaped += QLatin1String("\\n");
        else if (c == QLatin1Char('\r'))
            escaped += QLatin1String("\\r");
        else if (c == QLatin1Char('\t'))
            escaped += QLatin1String("\\t");
        else
            escaped += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
    }
    return escaped;
}

// The line as it goes to the log: on one line, and cut past the bound.
QString bounded(const QString &message)
{
    const QString line = oneLine(message);
    if (line.size() <= MLogger::maxLineLength)
        return line;
    return line.left(MLogger::maxLineLength) + QStringLiteral("... (cut: %1 characters in all)").arg(line.size());
}

QByteArray encoded(const QString &path)
{
    return QFile::encodeName(path);
}
} // namespace

void MLogger::startSession()
{
    QString notice;
    {
        QMutexLocker locker(&s_fileMutex);
        s_sessionStarted = true;
        s_givenUp = false;
        s_headEnd = s_noteEnd = 0;
        s_leftOut = 0;
        notice = setAside();
    }
    log(QStringLiteral("starting vantor log session"));
    if (!notice.isEmpty())
        systemError(notice);
}

QString MLogger::setAside()
{
    const QString path = logFilePath();
    QString notice;
    struct stat status;
    if (::lstat(encoded(path).constData(), &status) == 0) {
        if (S_ISREG(status.st_mode)) {
            for (int age = keptSessions; age > 1; --age)
                ::rename(encoded(keptLogFilePath(age - 1)).constData(), encoded(keptLogFilePath(age)).constData());
            // Emptied in place instead, the last run's log would be lost.
            if (::rename(encoded(path).constData(), encoded(keptLogFilePath(1)).constData()) != 0) {
                giveUp(QStringLiteral("%1 cannot be set aside: %2").arg(path, qt_error_string(errno)));
                return QString();
            }
        } else {
            // A link, or a pipe, in the log's place: the name goes, never
            // what it names.
            const QString kind = S_ISLNK(status.st_mode)
                                     ? QStringLiteral("It is a link to %1, not a file.").arg(QFileInfo(path).symLinkTarget())
                                     : MRegularFile::kindRefusal(status.st_mode);
            if (::unlink(encoded(path).constData()) != 0) {
                giveUp(QStringLiteral("%1 cannot be removed: %2 %3").arg(path, qt_error_string(errno), kind));
                return QString();
            }
            notice = QStringLiteral("The log %1 was removed, and nothing written to it: %2").arg(path, kind);
        }
    }
    MRegularFile file(path);
    if (!file.openForAppending(true)) {
        giveUp(QStringLiteral("%1 cannot be written: %2").arg(path, file.errorString()));
        return QString();
    }
    file.close();
    return notice;
}

void MLogger::giveUp(const QString &reason)
{
    if (s_givenUp)
        return;
    s_givenUp = true;
    qCWarning(lcLog).noquote() << bounded(QStringLiteral("This run keeps no log: %1").arg(reason));
}

void MLogger::shorten(const QByteArray &stamp)
{
    const QString path = logFilePath();
    MRegularFile file(path);
    if (!file.openForReading())
        return;
    const QByteArray bytes = file.readAll();
    file.close();
    // The first lines are the session's start, chosen once; every line is
    // far shorter than the bound.
    if (s_headEnd <= 0 || s_noteEnd >= bytes.size() / 2) {
        s_headEnd = bytes.indexOf('\n', int(maxLogBytes / 8)) + 1;
        s_noteEnd = s_headEnd;
    }
    const int tailFrom = bytes.indexOf('\n', int(bytes.size() - maxLogBytes / 2)) + 1;
    if (s_headEnd <= 0 || tailFrom <= s_noteEnd)
        return;
    s_leftOut += tailFrom - s_noteEnd;
    const QByteArray note = stamp
                            + QStringLiteral("%1 bytes of this session's log are left out here: it keeps its first "
                                             "and its latest lines within %2 MB.")
                                  .arg(s_leftOut)
                                  .arg(maxLogBytes >> 20)
                                  .toUtf8()
                            + "\n";
    const QByteArray shortened = bytes.left(s_headEnd) + note + bytes.mid(tailFrom);
    MSaveFile save(path, MSaveFile::ReplaceLink);
    if (!save.open(QIODevice::WriteOnly) || save.write(shortened) != shortened.size() || !save.commit()) {
        const QString reason = save.errorString();
        save.cancelWriting();
        giveUp(QStringLiteral("%1 cannot be kept within %2 MB: %3").arg(path).arg(maxLogBytes >> 20).arg(reason));
        return;
    }
    s_noteEnd = s_headEnd + note.size();
    // A crash is told in the log that is current then.
    MCrashHandler::reopenLog();
}

QString MLogger::logFilePath()
{
    return MFolders::userDataPath() + QStringLiteral("vantor.log");
}

QString MLogger::keptLogFilePath(int age)
{
    return logFilePath() + QLatin1Char('.') + QString::number(age);
}

QString MLogger::capitalizeFirst(const QString &text)
{
    if (text.isEmpty())
        return text;
    return text.left(1).toUpper() + text.mid(1);
}

QString MLogger::log(const QString &message)
{
    QString line = capitalizeFirst(message);
    if (!line.endsWith(QLatin1Char('.')))
        line += QLatin1Char('.');
    qCDebug(lcLog).noquote() << bounded(line);
    writeLine(line);
    return line;
}

QString MLogger::debug(const QString &message)
{
    const QString line = capitalizeFirst(message);
    qCDebug(lcLog).noquote() << bounded(line);
    writeLine(line);
    return line;
}

QString MLogger::systemError(const QString &message)
{
    return log(QStringLiteral("System error: %1").arg(message));
}

void MLogger::writeLine(const QString &message)
{
    const QByteArray stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyy/MM/dd hh:mm:ss")).toUtf8() + ": ";
    const QByteArray bytes = stamp + bounded(message).toUtf8() + "\n";
    QMutexLocker locker(&s_fileMutex);
    if (s_givenUp)
        return;
    MRegularFile file(logFilePath());
    if (!file.openForAppending(false))
        return;
    file.write(bytes);
    const bool full = s_sessionStarted && file.size() > maxLogBytes;
    file.close();
    if (full)
        shorten(stamp);
}
