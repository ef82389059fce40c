#include "mtestpaintingrig.h"

#include "mlibraries.h"
#include "mmainwindow.h"
#include "mtestglcontext.h"

#include <QAction>

void MTestPaintingRig::initMain()
{
    MTestGLContext::prepareSharedContexts();
}

QAction *MTestPaintingRig::action(const char *name) const
{
    return m_painting.window()->findChild<QAction *>(name);
}

MShaderList *MTestPaintingRig::effects() const
{
    return m_painting.window()->libraries()->shaders();
}
