#include "mcanvas.h"
#include "mdocumentrenderer.h"
#include "mmainwindow.h"
#include "mtestdialogscript.h"
#include "mtestenvironment.h"
#include "mtestfolder.h"
#include "mtestlogwatch.h"
#include "mtestotherprogram.h"
#include "mtestrunningwindow.h"
#include "mtestscreenshot.h"
#include "mtestsmalldisk.h"
#include "mtestwindowrun.h"
#include "mundostack.h"
#include "mwidget.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTest>

// The real program started with its cache folder on a full disk, run whole
// in this process before any context: the graphics driver's shader cache
// there would end it on its first shader. With its data folder there, it
// runs as another program, which finds its settings' place as it starts.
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

    // The data folder on a full disk, alone or with the settings folder,
    // or on a disk that cannot be written: the log, the painter's
    // libraries, the undo steps kept on disk and the settings fail each
    // write there. The start says once over the window, in one notice and
    // no box, what cannot be written, that work may not be kept and the
    // remedy of that cause, and the window paints.
    void fullDataFolder_data()
    {
        QTest::addColumn<bool>("settingsToo");
        QTest::addColumn<bool>("readOnly");
        QTest::newRow("data folder") << false << false;
        QTest::newRow("data and settings folders") << true << false;
        QTest::newRow("data folder on a read-only disk") << false << true;
    }
    void fullDataFolder()
    {
        QFETCH(bool, settingsToo);
        QFETCH(bool, readOnly);
        if (MTestOtherProgram::isOther()) {
            startOnFullDisk(settingsToo, readOnly);
            return;
        }
        // Another program, whose settings' place is found once, as it starts.
        MTestFolder folder;
        const QString disk = folder.path() + QStringLiteral("disk");
        MTestSmallDisk small(disk, 2048);
        if (!small.skipReason().isEmpty())
            QSKIP(qPrintable(small.skipReason()));
        const QString data = disk + QStringLiteral("/data");
        const QString config = disk + QStringLiteral("/config");
        QVERIFY(QDir().mkpath(data) && QDir().mkpath(config));
        if (readOnly)
            QVERIFY(QDir().mkpath(data + QStringLiteral("/Vantorel/KalmiDraw")) && small.makeReadOnly());
        else
            QVERIFY(small.fillLeaving(0));
        MTestOtherProgram other;
        other.setVariable(QStringLiteral("XDG_DATA_HOME"), data);
        if (settingsToo)
            other.setVariable(QStringLiteral("XDG_CONFIG_HOME"), config);
        QVERIFY(other.start(QStringLiteral("fullDataFolder"), QString::fromLatin1(QTest::currentDataTag()), folder.path()));
        QString output;
        QVERIFY2(other.passes(120000, output), qPrintable(output));
    }

private:
    // The other program's part: the start with its data folder, and the
    // settings' too or not, on the full disk.
    void startOnFullDisk(bool settingsToo, bool readOnly)
    {
        const QString data = QFile::decodeName(qgetenv("XDG_DATA_HOME"));
        const QString config = QFile::decodeName(qgetenv("XDG_CONFIG_HOME"));
        const QString full =
            readOnly ? QStringLiteral("The data folder %1/Vantorel/KalmiDraw is on a disk that cannot be written: "
                                      "this run's log, the changes to your brushes, effects, palettes and other "
                                      "libraries, and the undo steps kept on disk may not be written there. Work "
                                      "done in this run may not be kept: mount its disk for writing, or start KalmiDraw "
                                      "with XDG_DATA_HOME set to a folder you may write.")
                           .arg(data)
                     : QStringLiteral("The data folder %1/Vantorel/KalmiDraw is on a full disk (0 MB free): this "
                                      "run's log, the changes to your brushes, effects, palettes and other "
                                      "libraries, and the undo steps kept on disk may not be written there. "
                                      "Work done in this run may not be kept: make room there, then start "
                                      "KalmiDraw again.")
                           .arg(data);
        const QString settings = QStringLiteral("The settings could not be saved to %1/Vantorel/KalmiDraw.conf.").arg(config);
        MTestDialogScript script;
        QString shown = QStringLiteral("not run");
        bool painted = false;
        runMainWindowOnce([&](MMainWindow *window) {
            if (QTest::qWaitFor([&]() { return window->view()->text().startsWith(full); }, 10000))
                MTestScreenshot::keep(window->grab(), QStringLiteral("full-%1.png").arg(QString::fromLatin1(QTest::currentDataTag())));
            shown = window->view()->text();
            painted = paintsAStroke(window);
            window->view()->canvas()->undoStack()->setClean();
        });
        QVERIFY2(shown.startsWith(full), qPrintable(shown));
        QVERIFY2(shown.contains(settings) == settingsToo, qPrintable(shown));
        QVERIFY(painted);
        QStringList boxes;
        for (const MWidgetUtility::DialogRequest &request : script.requests())
            boxes << request.text;
        QCOMPARE(boxes, QStringList());
    }
};

QTEST_APPLESS_MAIN(TestFullCacheFolderEndToEnd)
#include "tst_fullcachefolderendtoend.moc"
