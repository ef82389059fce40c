/*
 * Fills the shader library from its system and user folders and looks shaders up in it. Both
 * constructors call loadLibrary(), and the overrides here decide the rows. A system file takes the
 * place of a user file of the same id, each file is read as a checked import, and the rows are
 * sorted with the first made current.
 */
#include "mshaderlist.h"

#include "mfolders.h"
#include "mlogger.h"
#include "msetasidefiles.h"
#include "mshader.h"
#include "mshaderstream.h"

namespace {
// Each constructor hands a new one to the base list; its texts are not translated.
MShader *newDefaultShader()
{
    auto *shader = new MShader();
    shader->set_description(QStringLiteral("Default effect"));
    shader->set_group(QStringLiteral("basic"));
    return shader;
}

const MShaderList::Library kLibrary{MFolders::ShaderDir, "kxs", MParamList::SortedOrder,
                                    "Shaders loaded: %1 shaders", "application/vnd.vantorel.shader"};
} // namespace

MShaderList::MShaderList(QObject *parent)
    : MShaderList(kLibrary.folder(MFolders::SystemPath), kLibrary.folder(MFolders::UserPath), parent)
{
}

MShaderList::MShaderList(const QString &systemFolder, const QString &userFolder, QObject *parent)
    : MParamListOf(kLibrary, newDefaultShader(), systemFolder, userFolder, parent)
{
    loadLibrary();
}

bool MShaderList::readItem(QObject *item, const QString &path)
{
    auto *shader = qobject_cast<MShader *>(item);
    if (!shader)
        return false;
    shader->setLibrary(this);
    // Checked whole as an import is: a source that is no text is not listed
    // to be shown and edited as garbage, and the log names the file.
    MShaderStream stream(shader);
    stream.setChecked(true);
    return stream.loadFromJsonFile(path);
}

void MShaderList::loadItems(const QStringList &order, const Files &files)
{
    // With no files, one default effect is the only row; it is built apart from the one above, and
    // its texts are translated.
    if (order.isEmpty()) {
        MLogger::systemError(QStringLiteral("Shader system and user directories are empty. Adding a default shader"));
        auto *shader = new MShader();
        shader->set_description(tr("Default effect"));
        shader->set_group(tr("basic"));
        setRows({shader});
        return;
    }
    // The system's effects are read from the system folder whatever the user
    // folder holds; a user file of the same id stays where it is, unused.
    Files table = files;
    // Example: both folders hold id ABC. The user's entry is logged and set aside with a reason,
    // and table takes the system entry, so only the system file is read.
    for (auto it = systemFiles().cbegin(); it != systemFiles().cend(); ++it) {
        const auto user = userFiles().constFind(it.key());
        if (user == userFiles().constEnd())
            continue;
        MLogger::log(QStringLiteral("The user file %1 has the id of a system shader and is not used")
                         .arg(user.value().path));
        MSetAsideFiles::skip(user.value().path, tr("A shipped effect has its id, and shipped effects are not replaced"));
        table.insert(it.key(), it.value());
    }
    setRows(readItems(order, table, QStringLiteral("Unable to load shader ")));
    sortItems();
    setCurrentRow(0);
}

MShader *MShaderList::find(const QString &id) const
{
    QObject *found = findById(id);
    return found == standIn() ? nullptr : qobject_cast<MShader *>(found);
}

MShader *MShaderList::findNamed(int type, const QString &group, const QString &description) const
{
    // Rows of another type with that group and description do not match.
    return qobject_cast<MShader *>(namedItem(group, description, nullptr, [type](const QObject *item) {
        const auto *shader = qobject_cast<const MShader *>(item);
        return shader && shader->type() == type;
    }));
}

MShader *MShaderList::current() const
{
    return qobject_cast<MShader *>(currentItem());
}
