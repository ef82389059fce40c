/*
 * Builds the naming dialog for an effect or brush engine. The constructor hands DName the groups
 * of library entries of the same type, and nameTaken refuses a name that another entry of that
 * type already holds.
 */
#include "dshadername.h"

#include "mshader.h"
#include "mshaderlist.h"

DShaderName::DShaderName(const MShaderList *library, int type, const QString &group, const QString &description,
                         QWidget *parent, const MShader *renamed)
    : DName(group, description, parent)
    , m_library(library)
    , m_type(type)
    , m_renamed(renamed)
{
    QStringList groups;
    for (int row = 0; row < library->rowCount(); ++row) {
        const MShader *shader = library->shaderAt(row);
        if (shader->type() == type)
            groups << shader->group();
    }
    setGroups(groups);
}

bool DShaderName::nameTaken(const QString &group, const QString &description) const
{
    const MShader *other = m_library->findNamed(m_type, group, description);
    // A match that is the entry being renamed is not refused, so it can keep its own name.
    return other && other != m_renamed;
}
