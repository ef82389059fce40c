/*
 * Keeps the library of document templates read from a system and a user folder, with rows ordered
 * by width and then height. Loading runs through loadItems and readItem; saving and removeCopy
 * decide whether a system template is written to a user copy by comparing its values with the file
 * in the system folder.
 */
#include "mdocumenttemplatelist.h"

#include "mdocumenttemplate.h"
#include "mfolders.h"
#include "mlogger.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace {
const MDocumentTemplateList::Library kLibrary{MFolders::TemplateDir, "kxt", MParamList::SortedOrder,
                                              "Document templates loaded: %1 templates", nullptr};
} // namespace

MDocumentTemplateList::MDocumentTemplateList(QObject *parent)
    : MDocumentTemplateList(kLibrary.folder(MFolders::SystemPath), kLibrary.folder(MFolders::UserPath), parent)
{
}

MDocumentTemplateList::MDocumentTemplateList(const QString &systemFolder, const QString &userFolder,
                                             QObject *parent)
    : MParamListOf(kLibrary, new MDocumentTemplate(), systemFolder, userFolder, parent)
{
    // Run in this class's constructor, where virtual calls reach this class's loadItems and
    // readItem overrides.
    loadLibrary();
}

bool MDocumentTemplateList::readItem(QObject *item, const QString &path)
{
    auto *documentTemplate = qobject_cast<MDocumentTemplate *>(item);
    // An item that is not a template counts as unreadable.
    return documentTemplate && documentTemplate->load(path);
}

void MDocumentTemplateList::loadItems(const QStringList &order, const Files &files)
{
    // No file in either folder: one default template is added so that row 0 exists for
    // setCurrentRow.
    if (order.isEmpty()) {
        MLogger::systemError(
            QStringLiteral("Template system and user directories are empty. Adding a default template"));
        setRows({new MDocumentTemplate()});
    } else {
        setRows(readItems(order, files, QStringLiteral("Unable to load document template ")));
    }
    reorder();
    setCurrentRow(0);
}

void MDocumentTemplateList::reorder()
{
    QList<QObject *> items;
    for (int row = 0; row < count(); ++row)
        items.append(item(row));
    // The stable sort keeps read order among templates of equal size, so two 800x600 templates
    // stay as they were listed.
    std::stable_sort(items.begin(), items.end(), [](QObject *a, QObject *b) {
        auto *ta = static_cast<MDocumentTemplate *>(a);
        auto *tb = static_cast<MDocumentTemplate *>(b);
        if (ta->width() != tb->width())
            return ta->width() < tb->width();
        return ta->height() < tb->height();
    });
    arrangeItems(items);
}

bool MDocumentTemplateList::hasCopy(const MDocumentTemplate *documentTemplate) const
{
    // True only for a system id whose user-folder file exists.
    return isSystemId(documentTemplate->id()) && QFileInfo::exists(userFilePath(documentTemplate));
}

MDocumentTemplateList::Saved MDocumentTemplateList::saveTemplate(MDocumentTemplate *documentTemplate)
{
    if (!isSystemId(documentTemplate->id()))
        return documentTemplate->save() ? Written : NotSaved;
    // The installation's file is never written; a copy that holds what it
    // holds would only hide it.
    MDocumentTemplate shipped;
    const QString shippedPath = systemFilePath(documentTemplate->id());
    const bool hadCopy = hasCopy(documentTemplate);
    // If the shipped file fails to load, the template is treated as changed and a user copy is
    // written.
    if (shipped.load(shippedPath) && shipped.data() == documentTemplate->data()) {
        // Values edited back to the shipped ones delete the copy (CopyRemoved); with no copy,
        // nothing is written (AsShipped).
        if (hadCopy && !QFile::remove(userFilePath(documentTemplate))) {
            MLogger::systemError(QStringLiteral("Unable to remove the user copy %1").arg(userFilePath(documentTemplate)));
            return NotSaved;
        }
        documentTemplate->set_fileName(shippedPath);
        return hadCopy ? CopyRemoved : AsShipped;
    }
    documentTemplate->set_fileName(userFilePath(documentTemplate));
    if (!documentTemplate->save())
        return NotSaved;
    return hadCopy ? Written : CopyMade;
}

bool MDocumentTemplateList::removeCopy(MDocumentTemplate *documentTemplate)
{
    if (!hasCopy(documentTemplate))
        return true;
    const QString copy = userFilePath(documentTemplate);
    if (!QFile::remove(copy)) {
        MLogger::systemError(QStringLiteral("Unable to remove the user copy %1").arg(copy));
        return false;
    }
    // The reload's result is not checked: success means only that the copy's file is gone.
    documentTemplate->load(systemFilePath(documentTemplate->id()));
    return true;
}
