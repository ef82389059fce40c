/*
 * Checks the main window's document from start to close, using a test rig over shared settings,
 * with dialogs answered by a script that records each request. It covers the title built from the
 * canvas file name and undo state, and the colour history and brush radius handed to the next
 * window. It also covers the start-up file, opening files directly and from the recent-files menu,
 * and the questions asked before closing or restarting. Close and restart checks then read the
 * settings to see whether geometry, window state and the last file were stored.
 */
#include "mbrush.h"
#include "mbrushlist.h"
#include "mcanvas.h"
#include "mcolorlist.h"
#include "mlibraries.h"
#include "mmainwindow.h"
#include "msettings.h"
#include "mtestdialogscript.h"
#include "mtestfolder.h"
#include "mtestlibraries.h"
#include "mtestundostep.h"
#include "mtestwindowrig.h"
#include "mundostack.h"
#include "mwidget.h"
#include "mwidgetutility.h"

#include <QAction>
#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QMenu>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

// The window's document from start to close: the start-up file, recent
// files, the title, the question before closing or restarting, and what the
// next window finds again.
class TestWindowOpenAndClose : public MTestWindowRig
{
    Q_OBJECT

private slots:
    // ------------------------------------------------------------ window title

    void windowTitle_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<bool>("modified");
        QTest::addColumn<QString>("title");
        // The title is the product name, then the file's base name (or new-document for an unnamed
        // canvas), then Modified while the undo stack holds a pushed step.
        QTest::newRow("new") << "" << false << "KalmiDraw - new-document";
        QTest::newRow("new, modified") << "" << true << "KalmiDraw - new-document - Modified";
        QTest::newRow("stored") << "/pictures/sketch.kxd" << false << "KalmiDraw - sketch";
        QTest::newRow("stored, modified") << "/pictures/sketch.kxd" << true << "KalmiDraw - sketch - Modified";
        // Only the last suffix is dropped, whatever its case: my.sketch.kxd gives my.sketch, and
        // photo.PNG gives photo.
        QTest::newRow("dots in the name") << "/pictures/my.sketch.kxd" << false << "KalmiDraw - my.sketch";
        QTest::newRow("image") << "/pictures/photo.PNG" << true << "KalmiDraw - photo - Modified";
    }

    void windowTitle()
    {
        QFETCH(QString, fileName);
        QFETCH(bool, modified);
        QFETCH(QString, title);
        QVERIFY(window.make());
        // From the start the title names the document, as New names it.
        QCOMPARE(window->windowTitle(), QString("KalmiDraw - new-document"));
        MCanvas *canvas = window->view()->canvas();
        canvas->setFileName(fileName);
        if (modified)
            canvas->undoStack()->push(new MTestUndoStep);
        window->updateWindowTitle();
        QCOMPARE(window->windowTitle(), title);
        // Drops the step pushed for the modified rows, so no row leaves it behind.
        canvas->undoStack()->clear();
    }

    // ------------------------------------------------------------ kept across a restart

    // The colour history and the current brush's radius as the painter left
    // them come back with the next window, on the same settings.
    void keptAcrossARestart()
    {
        QVERIFY(window.make(true));
        // The brush is reached through the test libraries rather than a window, so the same MBrush
        // object is checked in both windows made here.
        MBrush *brush = MTestLibraries::forWindow()->brushes()->currentBrush();
        QVERIFY(brush);
        const double fileRadius = brush->radius();
        const QList<QColor> painted{QColor(10, 20, 30), QColor(200, 100, 0), QColor(0, 128, 255, 128)};
        for (const QColor &color : painted)
            window->colors()->updateColorList(color);
        // One press moves the radius away from its file value; the next check makes sure it did.
        window.child<QAction>("actionIncrease_brush_radius")->trigger();
        const double left = brush->radius();
        QVERIFY(left != fileRadius);
        QVERIFY(window.close());
        // The library reads its brush files again at the next start.
        brush->setRadius(fileRadius);

        QVERIFY(window.make(true));
        // The three colours come back in the order they were added, with the first painted at
        // index 0.
        QCOMPARE(window->colors()->count(), painted.size());
        for (int i = 0; i < painted.size(); ++i)
            QCOMPARE(window->colors()->colorAt(i), painted.at(i));
        QCOMPARE(brush->radius(), left);
        // Puts the shared brush back to its file radius for the tests that follow.
        brush->setRadius(fileRadius);
    }

    // ------------------------------------------------------------ start-up file

    void startupFileOpenedOnce()
    {
        MTestFolder folder;
        const QString first = folder.filePath("first.png");
        const QString second = folder.filePath("second.png");
        // The two picture sizes tell the files apart: the canvas paper shows 37x23 for the first
        // and 50x40 for the second.
        QVERIFY(QImage(37, 23, QImage::Format_ARGB32).save(first));
        QVERIFY(QImage(50, 40, QImage::Format_ARGB32).save(second));
        MSettings::instance()->set_startupFile(first);
        QVERIFY(window.make(true));
        // The setting is emptied once used, which may happen after make returns, so the check
        // waits for it.
        QTRY_VERIFY(MSettings::instance()->startupFile().isEmpty());
        MCanvas *canvas = window->view()->canvas();
        QCOMPARE(canvas->paper()->paintedRect().size(), QSizeF(37, 23));

        // Later resizes open nothing and leave the setting alone.
        MSettings::instance()->set_startupFile(second);
        const QSize smaller = window->size() - QSize(40, 30);
        window->resize(smaller);
        QTRY_COMPARE(window->size(), smaller);
        QCOMPARE(canvas->paper()->paintedRect().size(), QSizeF(37, 23));
        // The second path is still there, so nothing used the setting again.
        QCOMPARE(MSettings::instance()->startupFile(), second);
    }

    void missingStartupFileIsSkipped()
    {
        MTestDialogScript script;
        MSettings::instance()->set_startupFile("/no/such/picture.png");
        QVERIFY(window.make(true));
        // A path that does not exist is still used up, with no dialog raised and the canvas left
        // new.
        QTRY_VERIFY(MSettings::instance()->startupFile().isEmpty());
        // A short wait gives any dialog raised later a chance to be recorded before the check.
        QTest::qWait(20);
        QVERIFY(script.requests().isEmpty());
        QVERIFY(window->view()->canvas()->isNew());
    }


    void openedFilesGoToRecentFiles()
    {
        MTestFolder folder;
        const QString first = folder.filePath("first.png");
        const QString second = folder.filePath("second.png");
        QVERIFY(QImage(37, 23, QImage::Format_ARGB32).save(first));
        QVERIFY(QImage(50, 40, QImage::Format_ARGB32).save(second));
        QVERIFY(window.make(true));
        MCanvas *canvas = window->view()->canvas();
        QVERIFY(window->openFile(first));
        QVERIFY(window->openFile(second));
        QCOMPARE(canvas->paper()->paintedRect().size(), QSizeF(50, 40));
        // The recent-files menu opens the first picture again.
        QAction *entry = nullptr;
        // The menu entry is found by its text containing the file name.
        for (QAction *action : window.child<QMenu>("menuRecentFiles")->actions()) {
            if (action->text().contains("first.png"))
                entry = action;
        }
        QVERIFY(entry);
        entry->trigger();
        QCOMPARE(canvas->paper()->paintedRect().size(), QSizeF(37, 23));

        // A file that is gone is refused with a message; nothing changes.
        MTestDialogScript script;
        QVERIFY(!window->openFile(folder.filePath("gone.png")));
        // Exactly one critical message, titled Open file and naming the path, while the canvas
        // keeps the picture it had.
        QCOMPARE(script.requests().size(), 1);
        QCOMPARE(script.requests().first().icon, QMessageBox::Critical);
        QCOMPARE(script.requests().first().title, QString("Open file"));
        QCOMPARE(script.requests().first().text, QString("Cannot open file %1.").arg(folder.filePath("gone.png")));
        QCOMPARE(canvas->paper()->paintedRect().size(), QSizeF(37, 23));

        // A recent file spoilt since is refused from the menu with the reason.
        QFile spoilt(second);
        // Overwriting the second picture with text leaves it in the recent list but no longer
        // readable.
        QVERIFY(spoilt.open(QIODevice::WriteOnly | QIODevice::Truncate));
        spoilt.write("no longer a picture");
        spoilt.close();
        entry = nullptr;
        for (QAction *action : window.child<QMenu>("menuRecentFiles")->actions()) {
            if (action->text().contains("second.png"))
                entry = action;
        }
        QVERIFY(entry);
        entry->trigger();
        QCOMPARE(script.requests().size(), 2);
        QCOMPARE(script.requests().last().text, QString("Cannot open file %1.").arg(second));
        // From the menu, the message also carries the reason in its informative text.
        QVERIFY(script.requests().last().informativeText.startsWith("System error: Unable to read " + second));
        QCOMPARE(canvas->paper()->paintedRect().size(), QSizeF(37, 23));
    }

    // ------------------------------------------------------------ closing and restart

    void closeAsksForAModifiedDocument_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("closed");
        // Answers are button indices in the order Save, Don't save, Cancel checked below: 2
        // cancels, and 1 closes without saving.
        QTest::newRow("cancel") << 2 << false;
        QTest::newRow("don't save") << 1 << true;
    }

    void closeAsksForAModifiedDocument()
    {
        QFETCH(int, answer);
        QFETCH(bool, closed);
        QVERIFY(window.make(true));
        window->view()->canvas()->undoStack()->push(new MTestUndoStep);
        // A last-file value that a completed close replaces; the new document has no file, so it
        // becomes empty.
        MSettings::instance()->set_lastFile("elsewhere.kxd");
        MTestDialogScript script;
        script.answer(answer);
        QCOMPARE(window->close(), closed);
        QCOMPARE(script.requests().size(), 1);
        const MWidgetUtility::DialogRequest request = script.requests().first();
        QCOMPARE(request.text, QString("\"new-document\" has changes that are not saved."));
        QCOMPARE(request.informativeText, QString("Do you want to save modifications?"));
        QCOMPARE(request.buttons, QStringList({"Save", "Don't save", "Cancel"}));
        QCOMPARE(window->isVisible(), !closed);
        MSettings *settings = MSettings::instance();
        // Geometry and window state are present only when the window really closed; a cancelled
        // close leaves the settings as they were.
        for (const char *key : {"geometry", "windowState"})
            QCOMPARE(settings->contains(key), closed);
        QCOMPARE(settings->lastFile(), QString(closed ? "" : "elsewhere.kxd"));
        // The window stays open after a cancel, so its pushed step is dropped here.
        if (!closed)
            window->view()->canvas()->undoStack()->clear();
    }

    void restartEndsTheLoopWithItsCode_data()
    {
        QTest::addColumn<bool>("modified");
        QTest::addColumn<int>("exitCode");
        // The restart row expects -123456789 from exec, and the cancelled row expects the 7 from
        // the exit queued after the trigger.
        QTest::newRow("restart") << false << -123456789;
        QTest::newRow("cancelled at the question") << true << 7;
    }

    void restartEndsTheLoopWithItsCode()
    {
        QFETCH(bool, modified);
        QFETCH(int, exitCode);
        QVERIFY(window.make(true));
        if (modified)
            window->view()->canvas()->undoStack()->push(new MTestUndoStep);
        MTestDialogScript script;
        // Answer 2 cancels the save question, which only the modified row is asked.
        script.answer(2);
        // Both the trigger and the fallback exit run inside exec. exit(7) is queued after the
        // trigger, so it ends the loop only if the restart has not already done so.
        QTimer::singleShot(0, window.get(), [this]() {
            window.child<QAction>("actionRestartApplication")->trigger();
            QTimer::singleShot(0, []() { QCoreApplication::exit(7); });
        });
        QCOMPARE(QCoreApplication::exec(), exitCode);
        QCOMPARE(script.requests().size(), modified ? 1 : 0);
        // The window state is stored only when the restart went ahead.
        QCOMPARE(MSettings::instance()->contains("windowState"), !modified);
        window->view()->canvas()->undoStack()->clear();
    }

    void askRestart_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<int>("exitCode");
        // 0 picks Restart and 1 picks Don't restart, following the button order checked below.
        QTest::newRow("restart") << 0 << -123456789;
        QTest::newRow("don't restart") << 1 << 7;
    }

    void askRestart()
    {
        QFETCH(int, answer);
        QFETCH(int, exitCode);
        QVERIFY(window.make(true));
        MTestDialogScript script;
        script.answer(answer);
        QTimer::singleShot(0, window.get(), [this]() {
            window->askRestart("You must restart the application to apply these changes.");
            QTimer::singleShot(0, []() { QCoreApplication::exit(7); });
        });
        QCOMPARE(QCoreApplication::exec(), exitCode);
        QCOMPARE(script.requests().size(), 1);
        QCOMPARE(script.requests().first().text, QString("You must restart the application to apply these changes."));
        QCOMPARE(script.requests().first().informativeText, QString("Do you want to restart?"));
        QCOMPARE(script.requests().first().buttons, QStringList({"Restart", "Don't restart"}));
    }
};

QTEST_MAIN(TestWindowOpenAndClose)
#include "tst_windowopenandclose.moc"
