/*
 * Builds a brush library from a list of entries on two temporary folders for tests, then rereads
 * those folders on request. The constructor writes one brush file per entry and a user order file,
 * and only then builds the MBrushList, so the list finds every file when it first loads. Entries
 * beginning "s:" go to the system folder and every other entry goes to the user folder. The
 * helpers reloaded() and userFiles() read the folders again, so a test can check what was actually
 * written to disk.
 */
#include "mtestbrushlibrary.h"

#include "mbrush.h"
#include "mbrushlist.h"
#include "mbrushstream.h"

#include <QDir>

MTestBrushLibrary::MTestBrushLibrary(const QStringList &entries, bool withPreviews, const MShaderList *effects)
{
    // Both folders are made up front, so a folder with no entries still exists for the list to
    // read.
    QDir().mkpath(systemFolder());
    QDir().mkpath(userFolder());
    QImage preview;
    // With previews off, the brushes get a null image, so their files hold no preview.
    if (withPreviews) {
        preview = QImage(150, 60, QImage::Format_ARGB32_Premultiplied);
        preview.fill(Qt::yellow);
    }
    QByteArray index;
    for (int i = 0; i < entries.size(); ++i) {
        const QString entry = entries.at(i);
        const QString folder = entry.startsWith(QLatin1String("s:")) ? systemFolder() : userFolder();
        // The first two characters are the prefix. For "s:Ink/Fine/Soft" the group is "Ink" and
        // the description is "Fine/Soft", because the description is everything after the first
        // slash.
        const QString name = entry.mid(2);
        writeBrushFile(folder + id(i).toLower() + QStringLiteral(".kxb"), id(i), name.section(QLatin1Char('/'), 0, 0),
                       name.section(QLatin1Char('/'), 1), 4, preview);
        // The order file gets one line per entry in entry order, in the form "id # name", whatever
        // the folder.
        index += id(i).toUtf8() + " # " + name.toUtf8() + "\n";
    }
    m_root.writeFile(QStringLiteral("user/index.kxl"), index);
    m_library.reset(new MBrushList(systemFolder(), userFolder(), effects));
}

// The library goes before the folders it reads.
MTestBrushLibrary::~MTestBrushLibrary() = default;

QString MTestBrushLibrary::systemFolder() const
{
    return m_root.filePath(QStringLiteral("system/"));
}

QString MTestBrushLibrary::userFolder() const
{
    return m_root.filePath(QStringLiteral("user/"));
}

QString MTestBrushLibrary::id(int i)
{
    // The index is zero-padded to twelve digits, so id(3) ends in "-000000000003}". The
    // constructor lowercases this for the file name.
    return QStringLiteral("{7A3B2C10-0000-4000-8000-%1}").arg(i, 12, 10, QLatin1Char('0'));
}

bool MTestBrushLibrary::writeBrushFile(const QString &path, const QString &id, const QString &group,
                                       const QString &description, double radius, const QImage &preview)
{
    MBrush brush;
    brush.setId(id);
    brush.setGroup(group);
    brush.setDescription(description);
    brush.setRadius(radius);
    brush.setPreview(preview);
    // The result is whatever saving the JSON file reports. The constructor ignores it.
    return MBrushStream(&brush).saveToJsonFile(path);
}

QStringList MTestBrushLibrary::reloaded() const
{
    // A second list built without effects reflects only what the files hold, not the live
    // library's state in memory.
    MBrushList fresh(systemFolder(), userFolder());
    QStringList names;
    for (int row = 0; row < fresh.rowCount(); ++row)
        names.append(fresh.brush(row)->group() + QLatin1Char('/') + fresh.brush(row)->description());
    return names;
}

QStringList MTestBrushLibrary::userFiles() const
{
    // The names come sorted by name, and only plain files ending ".kxb" are listed.
    return QDir(userFolder()).entryList({QStringLiteral("*.kxb")}, QDir::Files, QDir::Name);
}
