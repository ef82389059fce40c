#pragma once

#include "dname.h"

class MBrush;
class MBrushList;

// Names a brush, offering the groups of the brush library; a name another
// brush than the renamed one has is refused.
class DBrushName : public DName
{
    Q_OBJECT
public:
    DBrushName(const MBrushList *library, const QString &group, const QString &description,
               QWidget *parent = nullptr, const MBrush *renamed = nullptr);

protected:
    bool nameTaken(const QString &group, const QString &description) const override;

private:
    const MBrushList *m_library;
    const MBrush *m_renamed;
};
