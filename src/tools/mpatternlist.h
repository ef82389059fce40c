#pragma once

#include "mlistmodel.h"
#include "mpatternitem.h"

// The fixed catalogue of fill patterns offered by the fill tool: "No pattern"
// first, then the built-in images.
class MPatternList : public MListModel<MPatternItem>
{
    Q_OBJECT
public:
    explicit MPatternList(QObject *parent = nullptr);

private:
    void addPattern(const QString &fileName, const QString &name);
};
