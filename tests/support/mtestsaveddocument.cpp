/*
 * Helpers for comparing a document across saves: Save As through the real command with a scripted
 * file dialog, each layer's pixels, and the view grabbed once history writing is finished.
 */
#include "mtestsaveddocument.h"

#include "mcanvas.h"
#include "mlayerstack.h"
#include "mmainwindow.h"
#include "mtestdialogscript.h"
#include "mtestmainwindow.h"
#include "mundostream.h"
#include "mwidget.h"

#include <QAction>
#include <QCoreApplication>
#include <QFileInfo>

namespace MTestSavedDocument {

bool saveAs(MMainWindow *window, const QString &path)
{
    MTestDialogScript script;
    script.answerFile(path);
    window->findChild<QAction *>(QStringLiteral("actionFileSaveAs"))->trigger();
    // Exactly one request means only the file dialog came.
    return script.requests().size() == 1 && QFileInfo::exists(path) && !window->view()->canvas()->isModified();
}

QList<QImage> layers(MCanvas *canvas)
{
    QList<QImage> images;
    for (int row = 0; row < canvas->layers()->count(); ++row)
        images << MTestMainWindow::layerPixels(canvas, row);
    return images;
}

QImage shown(MWidget *view)
{
    // Waits in slices of at most 50 ms while history workers run, then processes events once more
    // before the grab.
    while (view->canvas()->undoStream()->workerCount() > 0)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    QCoreApplication::processEvents();
    return view->grabFramebuffer();
}

} // namespace MTestSavedDocument
