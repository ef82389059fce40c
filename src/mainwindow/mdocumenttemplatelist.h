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

    // What saveTemplate did.
    enum Saved { NotSaved, Written, CopyMade, CopyRemoved, AsShipped };
    // Writes the template's values to its file. A system template's go to
    // the painter's own copy (CopyMade when the save makes it); values the
    // shipped file holds keep no copy, which is removed (CopyRemoved) or
    // never made (AsShipped).
    Saved saveTemplate(MDocumentTemplate *documentTemplate);
    // Whether the template is a system one the painter's own copy hides.
    bool hasCopy(const MDocumentTemplate *documentTemplate) const;
    // Removes that copy: the template takes the shipped values again. False
    // when the copy's file stays.
    bool removeCopy(MDocumentTemplate *documentTemplate);

protected:
    bool readItem(QObject *item, const QString &path) override;
};
