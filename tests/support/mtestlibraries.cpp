/*
 * Gives tests an effect library in a temporary folder and one shared libraries object for main
 * windows. The shared object is created on first use and deleted by a post routine when the
 * application object goes. The brush and effect overloads build on the plain one, so all three
 * return the same object.
 */
#include "mtestlibraries.h"

#include "mlibraries.h"
#include "mshaderlist.h"
#include "mtestfolder.h"

#include <QCoreApplication>
#include <QDir>

namespace MTestLibraries {

std::unique_ptr<MShaderList> makeEffects(const MTestFolder &root)
{
    const QString system = root.filePath(QStringLiteral("effects-system/"));
    const QString user = root.filePath(QStringLiteral("effects-user/"));
    QDir().mkpath(system);
    QDir().mkpath(user);
    return std::make_unique<MShaderList>(system, user);
}

namespace {
MLibraries *s_forWindow = nullptr;
void deleteForWindow()
{
    delete s_forWindow;
    s_forWindow = nullptr;
}
} // namespace

MLibraries *forWindow()
{
    if (!s_forWindow) {
        s_forWindow = new MLibraries();
        // The routine is registered only when the object is made, so it runs once.
        qAddPostRoutine(deleteForWindow);
    }
    return s_forWindow;
}

MLibraries *forWindow(MBrushList *brushes)
{
    MLibraries *libraries = forWindow();
    libraries->useBrushes(brushes);
    return libraries;
}

MLibraries *forWindow(MBrushList *brushes, MShaderList *effects)
{
    MLibraries *libraries = forWindow(brushes);
    libraries->useEffects(effects);
    return libraries;
}

} // namespace MTestLibraries
