#pragma once

#include "mparamlistof.h"
#include "mshader.h"

// The library of effects and brush engines: the ".kxs" files of the system
// and user "shaders" folders, sorted by group and description. A system
// effect always wins over a user file of the same id; the user's file is left
// on disk.
class MShaderList : public MParamListOf<MShader>
{
    Q_OBJECT
public:
    explicit MShaderList(QObject *parent = nullptr);
    // A library over other folders than the installation's and the user's.
    MShaderList(const QString &systemFolder, const QString &userFolder, QObject *parent = nullptr);

    void loadItems(const QStringList &order, const Files &files) override;

    MShader *shaderAt(int row) const { return itemAt(row); }
    // The row whose id equals id, both trimmed and upper-cased; null when none.
    MShader *find(const QString &id) const;
    // The entry of the type with that group and description (as stored, in
    // lower case, compared without case); null when there is none.
    MShader *findNamed(int type, const QString &group, const QString &description) const;
    // The current row, else the default effect.
    MShader *current() const;
    MShader *defaultShader() const { return standIn(); }
    // Removes the row and deletes its user file; false when no row has the id.
    bool remove(const QString &id) { return removeById(id); }

protected:
    bool readItem(QObject *item, const QString &path) override;
};
