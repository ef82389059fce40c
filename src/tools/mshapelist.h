#pragma once

#include "mparamlistof.h"
#include "mshape.h"

// The library of shapes: the ".kxh" files of the system and user "shapes"
// folders, in the order of the library's index.
class MShapeList : public MParamListOf<MShape>
{
    Q_OBJECT
public:
    explicit MShapeList(QObject *parent = nullptr);
    // A library over other folders than the installation's and the user's.
    MShapeList(const QString &systemFolder, const QString &userFolder, QObject *parent = nullptr);

    void loadItems(const QStringList &order, const Files &files) override;

    MShape *shapeAt(int row) const { return itemAt(row); }
    // The current row's shape, else the default shape.
    MShape *currentShape() const;
    MShape *defaultShape() const { return standIn(); }

protected:
    bool readItem(QObject *item, const QString &path) override;
};
