#include "mlogger.h"

#include "mcrashhandler.h"
#include "mfolders.h"
#include "mlogcategory.h"
#include "mregularfile.h"

#include <QDateTime>
#include <QDebug>
#include <QMutex>
#include <QMutexLocker>

#include <cstdio>
#include <sys/stat.h>

namespace {
// Guards the file between the GUI thread and the spill workers; constant-
// initialised, so it is there before any static of another file logs.
QBasicMutex s_fileMutex;
// Whether this process owns the log: only it sets the log aside.
bool s_sessionStarted = false;

QString bounded(const QString &line)
{
    if (line.size() <= MLogger::maxLineLength)
        return line;
    return line.left(MLogger::maxLineLength) + QStringLiteral("... (cut: %1 characters in all)").arg(line.size());
}
} // namespace

void MLogger::startSession()
{
    {
        QMutexLocker locker(&s_fileMutex);
        s_sessionStarted = true;
        setAside();
    }
    log(QStringLiteral("starting vantor log session"));
}

void MLogger::setAside()
{
    // Only a log that is a file of its own moves: a link, or a pipe in
    // its place, stays where the painter put it.
    struct stat status;
    if (::lstat(QFile::encodeName(logFilePath()).constData(), &status) == 0 && S_ISREG(status.st_mode)) {
        for (int age = keptSessions; age > 0; --age) {
            const QString older = age > 1 ? keptLogFilePath(age - 1) : logFilePath();
            ::rename(QFile::encodeName(older).constData(), QFile::encodeName(keptLogFilePath(age)).constData());
        }
    }
    // A log that is a named pipe would hold every start in its open.
    MRegularFile file(logFilePath());
    if (file.openForAppending(true))
        file.close();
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
    MRegularFile file(logFilePath());
    if (!file.openForAppending(false))
        return;
    file.write(bytes);
    const bool full = s_sessionStarted && file.size() > maxLogBytes;
    file.close();
    if (!full)
        return;
    setAside();
    MRegularFile continued(logFilePath());
    if (continued.openForAppending(false)) {
        continued.write(stamp + QStringLiteral("The log of this session goes on from %1.")
                                    .arg(keptLogFilePath(1))
                                    .toUtf8()
                        + "\n");
        continued.close();
    }
    // A crash is told in the log that is current then.
    MCrashHandler::reopenLog();
}
