/*
 * Fills the code fragment library from its system and user folders. Each file becomes an MSnippet
 * through MSnippetStream, the rows keep the order list's order, and saveItem() writes a fragment
 * to its user file.
 */
#include "msnippetlist.h"

#include "mfolders.h"
#include "mlogger.h"
#include "msnippet.h"
#include "msnippetstream.h"

namespace {
// No MIME type is given, unlike the shader library.
const MSnippetList::Library kLibrary{MFolders::SnippetDir, "kxn", MParamList::IndexOrder,
                                     "Code fragments loaded: %1 fragments", nullptr};
} // namespace

MSnippetList::MSnippetList(QObject *parent)
    : MSnippetList(kLibrary.folder(MFolders::SystemPath), kLibrary.folder(MFolders::UserPath), parent)
{
}

MSnippetList::MSnippetList(const QString &systemFolder, const QString &userFolder, QObject *parent)
    : MParamListOf(kLibrary, new MSnippet(), systemFolder, userFolder, parent)
{
    loadLibrary();
}

bool MSnippetList::readItem(QObject *item, const QString &path)
{
    auto *snippet = qobject_cast<MSnippet *>(item);
    return snippet && MSnippetStream(snippet).read(path);
}

void MSnippetList::loadItems(const QStringList &order, const Files &files)
{
    if (order.isEmpty()) {
        MLogger::systemError(QStringLiteral("Code fragments system and user directories are empty."));
        // Unlike the shader list, no default fragment is added: the list stays empty.
        setRows({});
        return;
    }
    // Every fragment read from disk has the same name: the order file's order stays.
    setRows(readItems(order, files, QStringLiteral("Unable to load snippet ")));
}

bool MSnippetList::saveItem(MSnippet *snippet)
{
    if (!snippet)
        return false;
    const QString path = userFilePath(snippet);
    // An empty path and a failed write are logged alike, the first with an empty file name.
    if (path.isEmpty() || !MSnippetStream(snippet).write(path)) {
        MLogger::systemError(QStringLiteral("Unable to write %1").arg(path));
        return false;
    }
    return true;
}
