/*
 * Keeps the library of shapes read from the system and user shape folders as ".kxh" files in index
 * order. Each file is read into a shape and its preview is drawn at load time. When both folders
 * are empty the library holds a single default shape, which is also the answer when no row is
 * current.
 */
#include "mshapelist.h"

#include "mfolders.h"
#include "mlogger.h"
#include "mshape.h"

namespace {
// The default shape has no items, so buildPath draws it as its plain box.
MShape *newDefaultShape()
{
    auto *shape = new MShape();
    shape->setDescription(MShapeList::tr("Default shape"));
    shape->setGroup(MShapeList::tr("basic"));
    return shape;
}

const MShapeList::Library kLibrary{MFolders::ShapeDir, "kxh", MParamList::IndexOrder, "Shapes loaded: %1 shapes",
                                   nullptr};
} // namespace

MShapeList::MShapeList(QObject *parent)
    : MShapeList(kLibrary.folder(MFolders::SystemPath), kLibrary.folder(MFolders::UserPath), parent)
{
}

MShapeList::MShapeList(const QString &systemFolder, const QString &userFolder, QObject *parent)
    : MParamListOf(kLibrary, newDefaultShape(), systemFolder, userFolder, parent)
{
    loadLibrary();
}

// An item that is not a shape, or a file that does not read, is refused.
bool MShapeList::readItem(QObject *item, const QString &path)
{
    auto *shape = qobject_cast<MShape *>(item);
    if (!shape || !shape->readJson(path))
        return false;
    // Drawn with the library, not while a view of it sizes its columns.
    shape->preview();
    return true;
}

// When nothing is found, a lone default shape becomes the only row and no current row is set;
// otherwise the first row becomes current.
void MShapeList::loadItems(const QStringList &order, const Files &files)
{
    if (order.isEmpty()) {
        MLogger::systemError(QStringLiteral("Shape system and user directories are empty. Adding a default shape"));
        setRows({newDefaultShape()});
        return;
    }
    setRows(readItems(order, files, QStringLiteral("Unable to load shape ")));
    setCurrentRow(0);
}

// Never null: without a current shape the default shape stands in.
MShape *MShapeList::currentShape() const
{
    auto *shape = qobject_cast<MShape *>(currentItem());
    return shape ? shape : standIn();
}
