#pragma once

#include "mdocumenttemplate.h"
#include "mparamlistof.h"

// The library of document templates: the ".kxt" files of the system and user
// "templates" folders, listed by size.
class MDocumentTemplateList : public MParamListOf<MDocumentTemplate>
{
    Q_OBJECT
public:
    explicit MDocumentTemplateList(QObject *parent = nullptr);
    MDocumentTemplateList(const QString &systemFolder, const QString &userFolder, QObject *parent = nullptr);

    void loadItems(const QStringList &order, const Files &files) override;
    // By width, then height.
    void reorder() override;

    MDocumentTemplate *templateAt(int row) const { return itemAt(row); }

protected:
    bool readItem(QObject *item, const QString &path) override;
};
