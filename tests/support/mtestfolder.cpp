/*
 * Wraps a temporary folder whose paths end in a slash. Writes create any missing parent folders,
 * and reads yield empty data when a file cannot be opened.
 */
#include "mtestfolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

MTestFolder::MTestFolder() = default;

QString MTestFolder::path() const
{
    return m_dir.path() + QLatin1Char('/');
}

QString MTestFolder::filePath(const QString &name) const
{
    return path() + name;
}

QString MTestFolder::writeFile(const QString &name, const QByteArray &content) const
{
    const QString file = filePath(name);
    // Parent folders are created first, so names such as "user/index.kxl" work in a fresh folder.
    QDir().mkpath(QFileInfo(file).absolutePath());
    QFile out(file);
    // If the file cannot be opened, nothing is written, but the path is still returned.
    if (out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        out.write(content);
    return file;
}

QByteArray MTestFolder::readFile(const QString &name) const
{
    QFile in(filePath(name));
    if (!in.open(QIODevice::ReadOnly))
        return QByteArray();
    return in.readAll();
}

QStringList MTestFolder::saveTemporaries(const QString &folder)
{
    // Hidden and system entries are included because these names begin with a dot.
    return QDir(folder).entryList({QStringLiteral(".kalmisave-*")}, QDir::AllEntries | QDir::Hidden | QDir::System);
}
