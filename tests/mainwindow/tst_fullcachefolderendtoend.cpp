#include "mcanvas.h"
#include "mdocumentrenderer.h"
#include "mmainwindow.h"
#include "mtestdialogscript.h"
#include "mtestenvironment.h"
#include "mtestfolder.h"
#include "mtestlogwatch.h"
#include "mtestrunningwindow.h"
#include "mtestscreenshot.h"
#include "mtestsmalldisk.h"
#include "mtestwindowrun.h"
#include "mundostack.h"
#include "mwidget.h"

#include <QFile>
#include <QImage>
#include <QTest>

// The real program started with its cache or data folder on a full disk,
// run whole in this process before any context: the graphics driver's
// shader cache there would end it on its first shader.
namespace {
// A stroke across the view, seen in the document's pixels.
bool paintsAStroke(MMainWindow *window)
{
    MCanvas *canvas = window->view()->canvas();
    const QImage before = canvas->renderer()->flattenedImage(QStringLiteral("basic"));
    const int steps = canvas->undoStack()->index();
    return MTestRunningWindow::stroke(window->view())
           && QTest::qWaitFor([&]() { return canvas->undoStack()->index() > steps; }, MTestRunningWindow::Bound)
           && canvas->renderer()->flattenedImage(QStringLiteral("basic")) != before;
}
} // namespace

class TestFullCacheFolderEndToEnd : public QObject
{
    Q_OBJECT

private slots:
    // The cache folder on a full disk: the driver would map a file there it
    // cannot fill and end the program on its first shader. The start turns
    // the shader caches off, says so once over the window and in the log,
    // and the window paints.
    void fullCacheFolder()
    {
        MTestFolder folder;
        const QString cache = folder.path() + QStringLiteral("cache");
        MTestSmallDisk disk(cache, 2048);
        if (!disk.skipReason().isEmpty())
            QSKIP(qPrintable(disk.skipReason()));
        QVERIFY(disk.fillLeaving(0));
        const MTestEnvironment environment({{"XDG_CACHE_HOME", QFile::encodeName(cache)},
                                           {"MESA_SHADER_CACHE_DIR", QByteArray()},
                                           {"MESA_SHADER_CACHE_DISABLE", QByteArray()}});
        const QString notice = QStringLiteral("The cache folder %1/mesa_shader_cache is full: the graphics driver "
                                              "keeps no compiled shaders on disk for this run.")
                                   .arg(cache);
        const MTestLogWatch log;
        bool shown = false;
        bool painted = false;
        runMainWindowOnce([&](MMainWindow *window) {
            shown = QTest::qWaitFor([&]() { return window->view()->text() == notice; }, 10000);
            painted = paintsAStroke(window);
            window->view()->canvas()->undoStack()->setClean();
        });
        QVERIFY(shown);
        QVERIFY(painted);
        QCOMPARE(log.count(notice), 1);
    }

    // The data folder on a full disk: the log, the painter's libraries and
    // the undo steps kept on disk fail each write there in silence. The
    // start says once over the window what cannot be written and that work
    // may not be kept, in no box, and the window paints.
    void fullDataFolder()
    {
        MTestFolder folder;
        const QString data = folder.path() + QStringLiteral("data");
        MTestSmallDisk disk(data, 2048);
        if (!disk.skipReason().isEmpty())
            QSKIP(qPrintable(disk.skipReason()));
        QVERIFY(disk.fillLeaving(0));
        const MTestEnvironment environment({{"XDG_DATA_HOME", QFile::encodeName(data)}});
        const QString notice = QStringLiteral("The data folder %1/Vantorel/KalmiDraw is on a full disk (0 MB free): this "
                                              "run's log, the changes to your brushes, effects, palettes and other "
                                              "libraries, and the undo steps kept on disk may not be written there. "
                                              "Work done in this run may not be kept: make room there, then start "
                                              "KalmiDraw again.")
                                   .arg(data);
        MTestDialogScript script;
        QString shown = QStringLiteral("not run");
        bool painted = false;
        runMainWindowOnce([&](MMainWindow *window) {
            if (QTest::qWaitFor([&]() { return window->view()->text() == notice; }, 10000))
                MTestScreenshot::keep(window->grab(), QStringLiteral("full-data-folder.png"));
            shown = window->view()->text();
            painted = paintsAStroke(window);
            window->view()->canvas()->undoStack()->setClean();
        });
        QCOMPARE(shown, notice);
        QVERIFY(painted);
        QStringList boxes;
        for (const MWidgetUtility::DialogRequest &request : script.requests())
            boxes << request.text;
        QCOMPARE(boxes, QStringList());
    }
};

QTEST_APPLESS_MAIN(TestFullCacheFolderEndToEnd)
#include "tst_fullcachefolderendtoend.moc"
