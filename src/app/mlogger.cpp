#include "mlogger.h"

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
} // namespace

void MLogger::startSession()
{
    {
        QMutexLocker locker(&s_fileMutex);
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
    log(QStringLiteral("starting vantor log session"));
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
    qCDebug(lcLog).noquote() << line;
    writeLine(line);
    return line;
}

QString MLogger::debug(const QString &message)
{
    const QString line = capitalizeFirst(message);
    qCDebug(lcLog).noquote() << line;
    writeLine(line);
    return line;
}

QString MLogger::systemError(const QString &message)
{
    return log(QStringLiteral("System error: %1").arg(message));
}

void MLogger::writeLine(const QString &message)
{
    const QByteArray bytes = QDateTime::currentDateTime().toString(QStringLiteral("yyyy/MM/dd hh:mm:ss")).toUtf8()
                             + ": " + message.toUtf8() + "\n";
    QMutexLocker locker(&s_fileMutex);
    MRegularFile file(logFilePath());
    if (!file.openForAppending(false))
        return;
    file.write(bytes);
    file.close();
}
