#include "mdocumenttemplatelist.h"

#include "mdocumenttemplate.h"
#include "mfolders.h"
#include "mlogger.h"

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
    loadLibrary();
}

bool MDocumentTemplateList::readItem(QObject *item, const QString &path)
{
    auto *documentTemplate = qobject_cast<MDocumentTemplate *>(item);
    return documentTemplate && documentTemplate->load(path);
}

void MDocumentTemplateList::loadItems(const QStringList &order, const Files &files)
{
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
    std::stable_sort(items.begin(), items.end(), [](QObject *a, QObject *b) {
        auto *ta = static_cast<MDocumentTemplate *>(a);
        auto *tb = static_cast<MDocumentTemplate *>(b);
        if (ta->width() != tb->width())
            return ta->width() < tb->width();
        return ta->height() < tb->height();
    });
    arrangeItems(items);
}
