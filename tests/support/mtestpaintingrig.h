#pragma once

#include "mtestfolder.h"
#include "mtestpaintingwindow.h"

#include <QObject>

class MCanvas;
class MShader;
class MShaderList;
class QAction;

// What end-to-end tests in the real main window share: the shared OpenGL
// contexts, the painting window (which the test opens and closes, see
// MTestPaintingWindow), a folder of the test's own, and the window's
// commands, canvas and effect library at hand. The test class derives from it.
class MTestPaintingRig : public QObject
{
    Q_OBJECT
public:
    static void initMain();

protected:
    // The window's command of that object name.
    QAction *action(const char *name) const;
    MCanvas *canvas() const { return m_painting.canvas(); }
    MShaderList *effects() const;
    // An effect of the group "tests" imported from a file as a painter gets
    // one (Effects > Import, not edited); null when it did not come in.
    MShader *importEffect(const QString &description, const QString &source);
    // The source of an effect whose every pixel loops long enough that the
    // view switches it off as too slow.
    static QString loopingSource();
    // The effect's row clicked in the effect list, then Effects > Preview, and
    // the settings dialog closed with its Preview button, which keeps the
    // effect live on the current layer; false when the dialog never came.
    bool previewEffect(const QString &description);
    // The window's command, then the button of that name pressed in the
    // modal dialog of that class it opens; false when the dialog never came.
    bool pressInDialog(const char *command, const char *dialogClass, const QString &button);

    MTestPaintingWindow m_painting;
    MTestFolder m_folder;
};
