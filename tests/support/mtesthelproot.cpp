/*
 * Copies the help fixture into a folder the test owns, names the golden files, and reads back a
 * folder's files and the export folder's entries, so a test can compare a built site with the
 * expected bytes. The helpers share no state, but copyTo must run before a build writes beside the
 * copied sources.
 */
#include "mtesthelproot.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>

namespace MTestHelpRoot {

bool copyTo(const QString &folder)
{
    const QString source = QStringLiteral(KALMI_TEST_DATA_DIR "/help/root");
    QDirIterator it(source, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        const QString target = QDir(folder).filePath(QDir(source).relativeFilePath(file));
        QDir().mkpath(QFileInfo(target).path());
        // QFile::copy fails when the target already exists, so a file left by an earlier run is
        // removed first. If a copy fails, the files copied before it stay in place.
        QFile::remove(target);
        if (!QFile::copy(file, target))
            return false;
    }
    return true;
}

QString goldenPath(const QString &name)
{
    return QStringLiteral(KALMI_TEST_DATA_DIR "/help/golden/") + name;
}

QMap<QString, QByteArray> contentsUnder(const QString &folder)
{
    QMap<QString, QByteArray> contents;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        contents.insert(QDir(folder).relativeFilePath(file.fileName()),
                        file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)"));
    }
    return contents;
}

QStringList exportEntries(const QString &root)
{
    return QDir(QDir(root).filePath(QStringLiteral("export")))
        .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

} // namespace MTestHelpRoot
