#pragma once

#include "dname.h"

class MShader;
class MShaderList;

// Names an effect or a brush engine, offering the groups of the entries of
// the same type; a name another entry of that type has is refused (the one
// renamed keeps its own).
class DShaderName : public DName
{
    Q_OBJECT
public:
    DShaderName(const MShaderList *library, int type, const QString &group, const QString &description,
                QWidget *parent = nullptr, const MShader *renamed = nullptr);

    int type() const { return m_type; }

protected:
    bool nameTaken(const QString &group, const QString &description) const override;

private:
    const MShaderList *m_library;
    int m_type;
    const MShader *m_renamed;
};
