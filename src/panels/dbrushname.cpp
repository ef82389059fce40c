/*
 * Gives the name dialog the brush library's groups and name length, and checks new names against
 * that library.
 */
#include "dbrushname.h"

#include "mbrush.h"
#include "mbrushlist.h"

DBrushName::DBrushName(const MBrushList *library, const QString &group, const QString &description,
                       QWidget *parent, const MBrush *renamed)
    : DName(group, description, parent)
    , m_library(library)
    , m_renamed(renamed)
{
    QStringList groups;
    for (int row = 0; row < library->rowCount(); ++row)
        groups << library->brush(row)->group();
    setGroups(groups);
    setMaximumLength(MBrushList::MaximumNameLength);
}

bool DBrushName::nameTaken(const QString &group, const QString &description) const
{
    // Passing the renamed brush lets it keep the name it already has.
    return m_library->namedItem(group, description, m_renamed);
}
