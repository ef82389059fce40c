/*
 * Sets a damaged file aside under a name no other file has, judges whether a file's bytes are
 * damaged, and keeps the notices about such files in one list shared by the whole process and
 * guarded by a mutex. setAside, skip and tell each add their notice through keep and return it.
 * takeNotices empties the list in one swap, and takeNotice joins what it took into one short text.
 */
#include "msetasidefiles.h"

#include "mregularfile.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>

#include <cerrno>
#include <cstdio>

namespace {
QMutex &noticesMutex()
{
    static QMutex mutex;
    return mutex;
}

// The notices kept since the last take; every thread shares this list, and it is read or changed
// only while noticesMutex() is held.
QStringList &notices()
{
    static QStringList kept;
    return kept;
}

// Translates in the context "MSetAsideFiles": the class is no QObject and has no tr of its own.
QString tr(const char *text)
{
    return QCoreApplication::translate("MSetAsideFiles", text);
}

void keep(const QString &notice)
{
    QMutexLocker locker(&noticesMutex());
    notices().append(notice);
}
} // namespace

QString MSetAsideFiles::moveAside(const QString &path, const QString &suffix)
{
    // Nothing already there is replaced: a name of its own is found.
    for (int number = 1; number <= 100; ++number) {
        // Number 1 takes the bare suffix. For file.txt and ".damaged" the names tried are
        // file.txt.damaged, then file.txt.damaged.2, and so on up to .100.
        const QString aside = path + suffix + (number > 1 ? QStringLiteral(".%1").arg(number) : QString());
        const QFileInfo taken(aside);
        // exists() follows a link, so a link that points nowhere is caught only by isSymLink, and
        // its name is not taken either.
        if (taken.exists() || taken.isSymLink())
            continue;
        if (std::rename(QFile::encodeName(path).constData(), QFile::encodeName(aside).constData()) != 0)
            return QString();
        return aside;
    }
    // All hundred names are taken: errno is set so that the empty result still says why.
    errno = EEXIST;
    return QString();
}

QString MSetAsideFiles::damage(const QString &path, qint64 limit)
{
    MRegularFile file(path);
    if (!file.openForReading())
        return QString();
    const qint64 megabyte = 1024 * 1024;
    // Sizes are shown rounded up to whole megabytes. With an 8 MB limit, 9,437,185 bytes gives
    // (9,437,185 + 1,048,575) / 1,048,576 = 10, so the text reads "at 10 MB ... (8 MB)".
    if (file.size() > limit)
        return tr("at %1 MB it is larger than such a file can be (%2 MB)")
            .arg((file.size() + megabyte - 1) / megabyte)
            .arg(limit / megabyte);
    const QByteArray bytes = file.readAtMost(limit);
    if (bytes.size() > limit)
        return tr("it is larger than such a file can be (%1 MB)").arg(limit / megabyte);
    if (bytes.contains('\0'))
        return tr("it holds NUL bytes, which no such file holds");
    return QString();
}

QString MSetAsideFiles::setAside(const QString &path, const QString &why, const QString &afterwards)
{
    const QString aside = moveAside(path, QStringLiteral(".damaged"));
    // errno is read at once, before the calls that build the notice can overwrite it.
    const int error = errno;
    QString notice = aside.isEmpty()
                         ? tr("%1 was not loaded: %2. It could not be set aside (%3) and is skipped at each start.")
                               .arg(path, why, qt_error_string(error))
                         : tr("%1 was not loaded: %2. It is kept as %3.").arg(path, why, aside);
    if (!afterwards.isEmpty())
        notice += QLatin1Char(' ') + afterwards;
    keep(notice);
    return notice;
}

QString MSetAsideFiles::skip(const QString &path, const QString &why)
{
    // The reason is trimmed, its final period dropped and its first letter lowered so that it fits
    // inside the sentence: "Permission denied." becomes "permission denied".
    QString reason = why.trimmed();
    if (reason.endsWith(QLatin1Char('.')))
        reason.chop(1);
    if (!reason.isEmpty())
        reason[0] = reason.at(0).toLower();
    const QString notice = tr("%1 was not loaded: %2.").arg(path, reason);
    keep(notice);
    return notice;
}

QString MSetAsideFiles::tell(const QString &notice)
{
    keep(notice);
    return notice;
}

QStringList MSetAsideFiles::takeNotices()
{
    QMutexLocker locker(&noticesMutex());
    QStringList taken;
    // Taken in one swap under the lock, so a notice kept meanwhile lands either in this batch or
    // in the next one.
    taken.swap(notices());
    return taken;
}

QString MSetAsideFiles::takeNotice()
{
    const QStringList taken = takeNotices();
    // An empty list joins to an empty text. With 5 notices, the first 3 are shown, followed by
    // "And 2 more files...". With 4 notices the text says "And 1 more file".
    if (taken.size() <= shownNotices)
        return taken.join(QLatin1Char(' '));
    // A notice over the window is read at a glance; the log keeps them all.
    const int more = taken.size() - shownNotices;
    const QString rest = more == 1 ? tr("And 1 more file of yours was not loaded, which the log names with why.")
                                   : tr("And %1 more files of yours were not loaded, which the log names with why.")
                                         .arg(more);
    return (taken.mid(0, shownNotices) << rest).join(QLatin1Char(' '));
}
