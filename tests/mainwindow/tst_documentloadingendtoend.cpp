#include "mcanvas.h"
#include "mdocumentrenderer.h"
#include "mdocumentstorage.h"
#include "mfolders.h"
#include "mhandedfiles.h"
#include "mmainwindow.h"
#include "msettings.h"
#include "mtestcanvas.h"
#include "mtestcatchingprinter.h"
#include "mtestdialogscript.h"
#include "mtestfolder.h"
#include "mtestlogwatch.h"
#include "mtestmainwindow.h"
#include "mtestmodaldriver.h"
#include "mtestmuralrig.h"
#include "mtestscreenshot.h"
#include "mtestxinput.h"
#include "mtexturelayer.h"
#include "mlayer.h"
#include "mlayerstack.h"
#include "mcolorlist.h"
#include "mbrush.h"
#include "mbrushlist.h"
#include "mlibraries.h"
#include "mtool.h"
#include "mtools.h"
#include "mtexturetile.h"
#include "mundostack.h"
#include "mtransform.h"
#include "mwidget.h"
#include "mwidgetutility.h"

#include <QAction>
#include <QDir>
#include <QDockWidget>
#include <QTableView>
#include <QToolBar>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <iterator>

// A document of many tiles opened in the real window as a painter opens one:
// the first frame comes while its tiles are still coming in and shows those
// that are in, a save asked for meanwhile writes the whole document, and
// once all are in the view and the layers hold what was saved. A file cut
// short meanwhile fails the load in words; a command that ends the document
// gives the load up at once.
namespace {

bool near(QRgb a, QRgb b, int tolerance)
{
    return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance
           && std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

} // namespace

class TestDocumentLoadingEndToEnd : public MTestMuralRig
{
    Q_OBJECT

private:
    // The fixture saved at path and opened with the keyboard, then cut short
    // on disk while its tiles come in; false when it was not loading.
    bool openThenCutShort(MTestDialogScript &script, const QString &path)
    {
        saveFixture(path);
        if (!MTestMainWindow::focusView(window->view()))
            return false;
        script.answerFile(path);
        QTest::keyClick(window.get(), Qt::Key_O, Qt::ControlModifier);
        return canvas()->storage()->isLoading() && QFile::resize(path, 2 * 1048576);
    }

    // What the view shows at a canvas point: the layers whose tile there is
    // in, laid over the paper.
    QRgb expectedAt(const QPointF &point)
    {
        QRgb pixel = paper;
        for (int row = 0; row < canvas()->layers()->count(); ++row) {
            MTile *tile = canvas()->layers()->at(row)->tileAt(point);
            if (tile && tile->isValid())
                pixel = MTestCanvas::over(pixel, cellColour(row, cellOf(point)));
        }
        return pixel;
    }

    // Compares the frame with the expectation in the middle of what the view
    // shows of every cell; the number of cells whose every layer was shown.
    int checkFrame(const QImage &frame, const MTransform &transform, QStringList &mismatches)
    {
        const double ratio = frame.devicePixelRatio();
        const QRectF shown = transform.mapRectFromView(QRectF(QPointF(0, 0), QSizeF(frame.size()) / ratio));
        int whole = 0;
        for (int y = -2; y < 2; ++y) {
            for (int x = -3; x < 3; ++x) {
                // Away from the cell's edges, where the smoothing of the view
                // blends neighbours.
                const QRectF part = QRectF(x * 500 + 20, y * 500 + 20, 460, 460) & shown.adjusted(20, 20, -20, -20);
                if (part.isEmpty())
                    continue;
                // The layer list lies over the view's top left corner: a
                // cell wholly under it is not seen.
                const QRectF list(0, 0, 140, 270);
                const QPointF candidates[] = {part.center(), part.bottomRight(), part.topRight(), part.bottomLeft()};
                const QPointF *seen = std::find_if(std::begin(candidates), std::end(candidates),
                                                   [&](const QPointF &p) { return !list.contains(transform.map(p)); });
                if (seen == std::end(candidates))
                    continue;
                const QPointF centre = *seen;
                const QPoint at = (transform.map(centre) * ratio).toPoint();
                const QRgb expected = expectedAt(centre);
                if (!near(frame.pixel(at), expected, 3))
                    mismatches << QStringLiteral("cell %1,%2 shows %3, expected %4")
                                      .arg(x)
                                      .arg(y)
                                      .arg(text(frame.pixel(at)), text(expected));
                bool all = true;
                for (int row = 0; row < canvas()->layers()->count(); ++row)
                    all = all && canvas()->layers()->at(row)->tileAt(centre)->isValid();
                whole += all ? 1 : 0;
            }
        }
        return whole;
    }

private slots:
    void openedTileByTileSavedWhole()
    {
        const QString path = folder->filePath(QStringLiteral("mural.kxd"));
        saveFixture(path);
        const QByteArray saved = folder->readFile(QStringLiteral("mural.kxd"));
        MWidget *view = window->view();
        QVERIFY(MTestMainWindow::focusView(view));

        // Opened with the keyboard and the file chooser: the command returns
        // with the first tiles in, and the frame drawn then shows them.
        MTestDialogScript script;
        script.answerFile(path);
        QTest::keyClick(window.get(), Qt::Key_O, Qt::ControlModifier);
        QCOMPARE(script.requests().size(), 1);
        QVERIFY(canvas()->storage()->isLoading());
        QCOMPARE(canvas()->layers()->count(), layerCount);
        const QImage first = view->grabFramebuffer();
        MTestScreenshot::keep(first, QStringLiteral("document-loading-first-frame.png"));
        QStringList mismatches;
        const int shownWhole = checkFrame(first, *view->transform(), mismatches);
        QVERIFY(shownWhole >= 1);
        QVERIFY(canvas()->storage()->isLoading());

        // Saved while tiles are still to come: the file is whole, byte for byte
        // the one opened.
        QTest::keyClick(window.get(), Qt::Key_S, Qt::ControlModifier);
        QVERIFY(!canvas()->storage()->isLoading());
        QVERIFY(folder->readFile(QStringLiteral("mural.kxd")) == saved);
        QVERIFY(!canvas()->isModified());

        // Every layer holds what was saved, and the view shows all of it.
        const QImage layer = MTestMainWindow::layerPixels(canvas(), 1);
        for (int y = -2; y < 2; ++y) {
            for (int x = -3; x < 3; ++x) {
                const QPointF inside = (QRectF(x * 500, y * 500, 500, 500) & painted).center();
                QCOMPARE(text(layer.pixel((inside - painted.topLeft()).toPoint())), text(cellColour(1, QPoint(x, y))));
            }
        }
        QVERIFY(MTestMainWindow::chooseCommand(window.get(), "menuWindow", "actionViewAllCanvas"));
        QTRY_VERIFY_WITH_TIMEOUT(view->transform()->mapRectFromView(QRectF(view->rect())).contains(painted), 10000);
        const QImage final = view->grabFramebuffer();
        MTestScreenshot::keep(final, QStringLiteral("document-loading-final-frame.png"));
        mismatches.clear();
        QVERIFY(checkFrame(final, *view->transform(), mismatches) >= 20);
        QVERIFY2(mismatches.isEmpty(), qPrintable(mismatches.join(QStringLiteral("; "))));
    }

    // A file cut short after it was checked, while its tiles come in: the
    // load fails on its own; the painter is told why and has a new document,
    // not half of the old one.
    void fileCutShortWhileItLoads()
    {
        const QString path = folder->filePath(QStringLiteral("mural.kxd"));
        MWidget *view = window->view();
        MTestDialogScript script;
        QVERIFY(openThenCutShort(script, path));

        script.answer(QMessageBox::Ok);
        QTest::keyClick(view, Qt::Key_Space);
        QTRY_VERIFY_WITH_TIMEOUT(!canvas()->storage()->isLoading(), 30000);
        QCOMPARE(script.requests().size(), 2);
        const MWidgetUtility::DialogRequest &message = script.requests().last();
        QCOMPARE(message.icon, QMessageBox::Critical);
        QCOMPARE(message.text, QStringLiteral("Cannot open file %1.").arg(path));
        QCOMPARE(message.informativeText, QStringLiteral("System error: The file is cut short: it ends before the data "
                                                         "it announces (Error during readRawData)."));
        QCOMPARE(canvas()->layers()->count(), 1);
        QCOMPARE(canvas()->layers()->at(0)->tileCount(), 0);
        QVERIFY(canvas()->isNew());
        QVERIFY(!canvas()->isModified());
        QVERIFY(!window->windowTitle().contains(QStringLiteral("mural")));
        MTestScreenshot::keepSettled([&] { return view->grabFramebuffer(); },
                                     QStringLiteral("document-loading-cut-short.png"));
    }

    // The new document that replaces a failed load logs lines of its own
    // (here its paper image, which is damaged): the painter is still told
    // why the load failed, not what was logged last.
    void loadFailureToldWithItsOwnReason()
    {
        const QString path = folder->filePath(QStringLiteral("mural.kxd"));
        QVERIFY(QDir().mkpath(MFolders::papersDirectory(MFolders::UserPath)));
        const QString paper = MFolders::papersDirectory(MFolders::UserPath) + QStringLiteral("worn.png");
        QFile worn(paper);
        QVERIFY(worn.open(QIODevice::WriteOnly));
        worn.write("\x89PNG\r\n\x1a\n no more");
        worn.close();
        const QString paperBefore = MSettings::instance()->paperName();
        MSettings::instance()->set_paperName(QStringLiteral("worn.png"));
        {
            MTestDialogScript script;
            QVERIFY(openThenCutShort(script, path));
        }

        // The real message box, as the painter sees it.
        const MTestLogWatch log;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        QString text;
        QString informativeText;
        bool shown = false;
        MTestModalDriver::onNextDialog(
            "QMessageBox",
            [&](QDialog *dialog) {
                auto *box = qobject_cast<QMessageBox *>(dialog);
                if (!box)
                    return;
                icon = box->icon();
                text = box->text();
                informativeText = box->informativeText();
                MTestScreenshot::keep(box->grab(), QStringLiteral("document-loading-failure-reason.png"));
                box->accept();
            },
            &shown);
        QTest::keyClick(window->view(), Qt::Key_Space);
        QTRY_VERIFY_WITH_TIMEOUT(shown, 30000);
        QTRY_VERIFY_WITH_TIMEOUT(!canvas()->storage()->isLoading(), 30000);
        MSettings::instance()->set_paperName(paperBefore);
        QFile::remove(paper);
        const QString cutShort = QStringLiteral("System error: The file is cut short: it ends before the data it "
                                                "announces (Error during readRawData).");
        // The failure was logged, then the new document's paper after it.
        QStringList errors;
        for (const QString &line : log.lines()) {
            if (line.contains(QStringLiteral("System error: ")))
                errors.append(MTestLogWatch::message(line));
        }
        QCOMPARE(errors.size(), 2);
        QCOMPARE(errors.first(), cutShort);
        QVERIFY(errors.last().startsWith(QStringLiteral("System error: Unable to read paper image %1").arg(paper)));

        QCOMPARE(icon, QMessageBox::Critical);
        QCOMPARE(text, QStringLiteral("Cannot open file %1.").arg(path));
        QCOMPARE(informativeText, cutShort);
        QVERIFY(canvas()->isNew());
        QCOMPARE(canvas()->layers()->at(0)->tileCount(), 0);
    }

    // Quitting, closing or opening another document while tiles are still to
    // come gives the load up there and then.
    void commandsGiveTheLoadUpAtOnce_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("quit") << QStringLiteral("quit");
        QTest::newRow("close") << QStringLiteral("close");
        QTest::newRow("open another") << QStringLiteral("open");
    }

    void commandsGiveTheLoadUpAtOnce()
    {
        QFETCH(QString, how);
        const QString other = folder->filePath(QStringLiteral("small.kxd"));
        canvas()->makeCurrent();
        QVERIFY(canvas()->saveToFile(other));
        QVERIFY(!openHeldMural().isEmpty());
        const int total = layerCount * 24;
        if (how == QLatin1String("quit")) {
            QTest::keySequence(window.get(), command("actionFileExit")->shortcut());
            QVERIFY(!window->isVisible());
        } else if (how == QLatin1String("close")) {
            QVERIFY(window->close());
        } else {
            QVERIFY(openWithKeys(other) || canvas()->fileName() == other);
            QCOMPARE(canvas()->fileName(), other);
            QCOMPARE(canvas()->layers()->count(), 1);
        }
        QVERIFY(!canvas()->storage()->isLoading() || canvas()->fileName() == other);
        QVERIFY2(*furthestRead < total - 1, qPrintable(QStringLiteral("%1 tiles read").arg(*furthestRead + 1)));
    }

    // A save or a print asked for while tiles are still to come waits for
    // them, on the document it was asked for: New meanwhile is refused in
    // words, a file handed over waits for the step, and a document that took
    // the place of the one waited for ends the step, told. The file keeps the
    // whole document, the print shows it.
    void aStepWaitingForTheLoadKeepsItsDocument_data()
    {
        QTest::addColumn<QString>("step");
        QTest::addColumn<QString>("meanwhile");
        QTest::newRow("save, then new") << QStringLiteral("save") << QStringLiteral("new");
        QTest::newRow("print, then new") << QStringLiteral("print") << QStringLiteral("new");
        QTest::newRow("print, then a handed file") << QStringLiteral("print") << QStringLiteral("handed file");
        // What New's Create does, once the tiles are in, had it got through.
        QTest::newRow("save, then another document") << QStringLiteral("save") << QStringLiteral("reset");
    }

    void aStepWaitingForTheLoadKeepsItsDocument()
    {
        QFETCH(QString, step);
        QFETCH(QString, meanwhile);
        const QString path = folder->filePath(QStringLiteral("mural.kxd"));
        saveFixture(path);
        QVERIFY(canvas()->loadFromFile(path));
        const QImage expected = canvas()->renderer()->flattenedImage(QStringLiteral("basic"));
        QVERIFY(!expected.isNull());
        const QString picture = folder->filePath(QStringLiteral("handed.png"));
        QImage green(20, 20, QImage::Format_ARGB32);
        green.fill(Qt::green);
        QVERIFY(green.save(picture));
        auto *handed = new MHandedFiles(window.get());
        emit window->shown();
        QVERIFY(openHeldMural() == path);
        const QByteArray saved = folder->readFile(QStringLiteral("mural.kxd"));

        // The dialogs of the step and of New, played as a painter would, the
        // New dialog's Create once the tiles are in.
        bool newShown = false, previewed = false;
        QImage printed;
        QTimer dialogs;
        dialogs.setInterval(10);
        connect(&dialogs, &QTimer::timeout, this, [&] {
            auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            if (!dialog || !dialog->isVisible())
                return;
            if (dialog->inherits("DNewDocument") && !newShown) {
                newShown = true;
                release();
                QTest::qWaitFor([&] { return !canvas()->storage()->isLoading(); }, 30000);
                dialog->findChild<QPushButton *>(QStringLiteral("btnCreate"))->click();
            } else if (dialog->inherits("QPrintPreviewDialog") && !previewed) {
                previewed = true;
                MTestCatchingPrinter printer;
                window->printPreview(&printer);
                printed = printer.catcher.image;
                MTestScreenshot::keep(dialog->grab().toImage(), QStringLiteral("loading-print-preview.png"));
                dialog->reject();
            }
        });
        dialogs.start();
        MTestDialogScript script;
        bool waited = false;
        QTimer::singleShot(0, this, [&] {
            waited = canvas()->storage()->isLoading();
            if (meanwhile == QLatin1String("new")) {
                QTest::keyClick(window.get(), Qt::Key_N, Qt::ControlModifier);
            } else if (meanwhile == QLatin1String("handed file")) {
                handed->open(picture);
            } else {
                release();
                QTest::qWaitFor([&] { return !canvas()->storage()->isLoading(); }, 30000);
                canvas()->reset();
            }
            release();
        });
        if (step == QLatin1String("save"))
            QTest::keyClick(window.get(), Qt::Key_S, Qt::ControlModifier);
        else
            command("actionPrint")->trigger();
        QVERIFY(waited);
        if (step == QLatin1String("print")) {
            QVERIFY2(previewed, "the print was dropped");
            QCOMPARE(printed.size(), expected.size());
            QVERIFY(printed.convertToFormat(QImage::Format_ARGB32) == expected.convertToFormat(QImage::Format_ARGB32));
        }
        if (meanwhile == QLatin1String("handed file"))
            QTRY_COMPARE_WITH_TIMEOUT(canvas()->paper()->paintedRect().size(), QSizeF(20, 20), 30000);
        // The file holds the whole document, rewritten by the save or as it
        // was when the save was not done.
        if (meanwhile == QLatin1String("reset"))
            QVERIFY(folder->readFile(QStringLiteral("mural.kxd")) == saved);
        canvas()->reset();
        QVERIFY(canvas()->loadFromFile(path));
        QCOMPARE(canvas()->layers()->count(), layerCount);
        const QImage reopened = canvas()->renderer()->flattenedImage(QStringLiteral("basic"));
        QCOMPARE(reopened.size(), expected.size());
        QVERIFY(reopened.convertToFormat(QImage::Format_ARGB32) == expected.convertToFormat(QImage::Format_ARGB32));

        // New never asked its question; the painter was told what was not done.
        QVERIFY(!newShown);
        QTRY_COMPARE(script.requests().size(), meanwhile == QLatin1String("handed file") ? 0 : 1);
        if (meanwhile == QLatin1String("new"))
            QCOMPARE(script.requests().first().text,
                     QStringLiteral("New document was not done: a command is still at work on the document."));
        else if (meanwhile == QLatin1String("reset"))
            QCOMPARE(script.requests().first().text,
                     QStringLiteral("The command that waited for %1 to finish loading was not done: another "
                                    "document took its place meanwhile.")
                         .arg(path));
    }

    // A command picked while a save waits for the tiles, from the menu with
    // the mouse or the keys or by its shortcut, comes after the save, never
    // inside its wait before it: the file holds the document the save was
    // asked for, and the command is the step after the save.
    void commandPickedDuringALoadsWaitComesAfterIt_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("menu, mouse") << QStringLiteral("mouse");
        QTest::newRow("menu, keys") << QStringLiteral("keys");
        QTest::newRow("shortcut") << QStringLiteral("shortcut");
    }

    void commandPickedDuringALoadsWaitComesAfterIt()
    {
        QFETCH(QString, how);
        QVERIFY(!openHeldMural().isEmpty());
        const QByteArray saved = folder->readFile(QStringLiteral("mural.kxd"));
        QAction *newLayer = command("actionNewLayer");
        auto *menu = window->findChild<QMenu *>(QStringLiteral("menuLayers"));
        QVERIFY(newLayer && menu);
        bool waited = false, picked = false;
        int layersMeanwhile = -1;
        QTimer::singleShot(0, this, [&] {
            waited = canvas()->storage()->isWaitingForLoad();
            // The tiles come in a while after the pick: a command run inside
            // the wait would wait for them itself, and land first.
            QTimer::singleShot(500, this, [&] { release(); });
            if (how == QLatin1String("mouse")) {
                picked = MTestMainWindow::chooseCommand(window.get(), "menuLayers", "actionNewLayer");
            } else if (how == QLatin1String("keys")) {
                QMenuBar *bar = window->menuBar();
                QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier,
                                  bar->actionGeometry(menu->menuAction()).center());
                if (QTest::qWaitFor([menu] { return menu->isVisible(); })) {
                    menu->setActiveAction(newLayer);
                    MTestScreenshot::keep(menu->grab(), QStringLiteral("document-loading-menu-during-wait.png"));
                    QTest::keyClick(menu, Qt::Key_Return);
                    picked = QTest::qWaitFor([menu] { return !menu->isVisible(); });
                }
            } else {
                QTest::keySequence(window.get(), newLayer->shortcut());
                picked = true;
            }
            layersMeanwhile = canvas()->layers()->count();
        });
        QTest::keyClick(window.get(), Qt::Key_S, Qt::ControlModifier);
        QVERIFY(waited);
        QVERIFY(picked);
        QCOMPARE(layersMeanwhile, layerCount);
        QVERIFY2(folder->readFile(QStringLiteral("mural.kxd")) == saved, "the save wrote what came after it");
        QTRY_COMPARE_WITH_TIMEOUT(canvas()->layers()->count(), layerCount + 1, 30000);
        QVERIFY(canvas()->isModified());
        QCOMPARE(canvas()->undoStack()->count(), 1);
        MTestScreenshot::keep(window->grab(), QStringLiteral("document-loading-command-after-the-save.png"));
        // The save is where the step was undone back to.
        canvas()->undoStack()->undo();
        QVERIFY(!canvas()->isModified());
        QCOMPARE(canvas()->layers()->count(), layerCount);
    }

    // A click in a bar or panel dragged out of the window, while a save
    // waits for the tiles, comes after the save as its own step, as it does
    // docked: the file holds the document the save was asked for.
    void clickInAFloatingBarDuringALoadsWaitComesAfterIt_data()
    {
        QTest::addColumn<QString>("click");
        QTest::newRow("add layer") << QStringLiteral("actionNewLayer");
        QTest::newRow("remove layer") << QStringLiteral("actionRemoveLayer");
        QTest::newRow("a layer's eye") << QStringLiteral("actionShowLayer");
        QTest::newRow("an effect, double-clicked") << QStringLiteral("effect");
    }

    void clickInAFloatingBarDuringALoadsWaitComesAfterIt()
    {
        QFETCH(QString, click);
        const bool effect = click == QLatin1String("effect");
        QWidget *clicked = nullptr;
        QPoint at;
        if (effect) {
            auto *panel = window->findChild<QDockWidget *>(QStringLiteral("shaderDockWidget"));
            QVERIFY(panel);
            panel->show();
            panel->setFloating(true);
            QVERIFY(QTest::qWaitForWindowExposed(panel));
            auto *effects = panel->findChild<QTableView *>();
            QVERIFY(effects && effects->model()->rowCount() > 0);
            clicked = effects->viewport();
            at = effects->visualRect(effects->model()->index(0, 0)).center();
        } else {
            auto *bar = window->findChild<QToolBar *>(QStringLiteral("layerToolBar"));
            QVERIFY(bar);
            QVERIFY(MTestMainWindow::floatBar(bar, window->view()->mapToGlobal(QPoint(300, 300))));
            clicked = bar->widgetForAction(command(click.toLatin1().constData()));
            QVERIFY(clicked);
            at = clicked->rect().center();
        }
        QVERIFY(clicked->window() != window.get());
        MTestScreenshot::keep(window->screen()->grabWindow(0),
                              QStringLiteral("document-loading-floating %1.png").arg(QLatin1String(QTest::currentDataTag())));

        QVERIFY(!openHeldMural().isEmpty());
        const QByteArray saved = folder->readFile(QStringLiteral("mural.kxd"));
        MLayer *current = canvas()->layers()->current();
        const bool shown = current->visible();
        bool waited = false, parameters = false;
        int stepsMeanwhile = -1;
        // The effect put on the layer asks for its parameters: kept as they come.
        if (effect)
            MTestModalDriver::onNextDialog("DShaderParams", [](QDialog *dialog) { dialog->accept(); }, &parameters);
        QTimer::singleShot(0, this, [&] {
            waited = canvas()->storage()->isWaitingForLoad();
            QTimer::singleShot(500, this, [&] { release(); });
            QTest::mouseClick(clicked, Qt::LeftButton, Qt::NoModifier, at);
            if (effect) {
                QTest::mouseDClick(clicked, Qt::LeftButton, Qt::NoModifier, at);
                QTest::mouseRelease(clicked, Qt::LeftButton, Qt::NoModifier, at);
            }
            stepsMeanwhile = canvas()->undoStack()->count();
        });
        QTest::keyClick(window.get(), Qt::Key_S, Qt::ControlModifier);
        QVERIFY(waited);
        QCOMPARE(stepsMeanwhile, 0);
        QVERIFY2(folder->readFile(QStringLiteral("mural.kxd")) == saved, "the save wrote what came after it");
        QTRY_COMPARE_WITH_TIMEOUT(canvas()->undoStack()->count(), 1, 30000);
        QVERIFY(canvas()->isModified());
        if (click == QLatin1String("actionNewLayer"))
            QCOMPARE(canvas()->layers()->count(), layerCount + 1);
        else if (click == QLatin1String("actionRemoveLayer"))
            QCOMPARE(canvas()->layers()->count(), layerCount - 1);
        else if (click == QLatin1String("actionShowLayer"))
            QCOMPARE(current->visible(), !shown);
        else
            QVERIFY(parameters && canvas()->layers()->current()->hasShader());
        QTest::qWait(100);
        QCOMPARE(canvas()->undoStack()->count(), 1);
        MTestScreenshot::keep(window->screen()->grabWindow(0),
                              QStringLiteral("document-loading-floating %1, after the save.png")
                                  .arg(QLatin1String(QTest::currentDataTag())));
    }

    // A stroke of the pen made while a save waits for the tiles is drawn
    // once the save is done, as a pen stroke: the framework's mouse input of
    // the pen, which the view paints from.
    void penStrokeDuringALoadsWaitIsPainted()
    {
        QVERIFY(!openHeldMural().isEmpty());
        MWidget *view = window->view();
        window->tools()->activate(MTool::BrushTool, true);
        MBrush *brush = window->libraries()->brushes()->currentBrush();
        brush->setRadius(6);
        brush->setHardness(1.0);
        brush->setOpacity(1.0);
        brush->setFlow(1.0);
        window->colors()->setColor(QColor(0, 0, 0));
        QVERIFY(MTestMainWindow::zoomSettled(view));
        // Across the middle of what the view shows, right of the layer list.
        const QRect shown = view->rect();
        const QPointF from = view->transform()->mapFromView(QPointF(shown.width() * 0.3, shown.height() * 0.5));
        const QPointF to = view->transform()->mapFromView(QPointF(shown.width() * 0.8, shown.height() * 0.5));
        QVERIFY(canvas()->paper()->paintedRect().contains(from) && canvas()->paper()->paintedRect().contains(to));
        const int row = canvas()->layers()->currentRow();
        const QImage before = MTestMainWindow::layerPixels(canvas(), row);
        bool waited = false;
        QTimer::singleShot(0, this, [&] {
            waited = canvas()->storage()->isWaitingForLoad();
            MTestMainWindow::pen(view, QEvent::TabletPress, from, 0.8);
            for (int i = 1; i <= 30; ++i)
                MTestMainWindow::pen(view, QEvent::TabletMove, from + (to - from) * (i / 30.0), 0.8);
            MTestMainWindow::pen(view, QEvent::TabletRelease, to, 0.0);
            release();
        });
        QTest::keyClick(window.get(), Qt::Key_S, Qt::ControlModifier);
        QVERIFY(waited);
        QTRY_COMPARE_WITH_TIMEOUT(canvas()->undoStack()->count(), 1, 30000);
        QTRY_VERIFY(!canvas()->strokeInProgress());
        const QImage after = MTestMainWindow::layerPixels(canvas(), row);
        MTestScreenshot::keep(window->grab(), QStringLiteral("document-loading-pen-stroke.png"));
        const QPoint corner = canvas()->paper()->paintedRect().topLeft().toPoint();
        int changed = 0, checked = 0;
        for (double x = from.x() + 20; x <= to.x() - 20; x += 10, ++checked) {
            const QPoint p = QPointF(x, from.y()).toPoint() - corner;
            changed += after.pixel(p) != before.pixel(p) ? 1 : 0;
        }
        QVERIFY2(changed == checked, qPrintable(QStringLiteral("%1 of %2 points painted").arg(changed).arg(checked)));
    }

    // A save or Save as asked for while tiles are still to come waits for
    // them; the window manager's close meanwhile does not give the load up
    // under the save: the window says that it closes once the save is done,
    // the file is written whole, never with tiles missing, and then the
    // window closes.
    void closeWhileASaveWaitsComesAfterTheSave_data()
    {
        QTest::addColumn<bool>("saveAs");
        QTest::newRow("save") << false;
        QTest::newRow("save as") << true;
    }

    void closeWhileASaveWaitsComesAfterTheSave()
    {
        QFETCH(bool, saveAs);
        MTestXInput x;
        const QString path = openHeldMural();
        QVERIFY(!path.isEmpty());
        const QString target = saveAs ? folder->filePath(QStringLiteral("copy.kxd")) : path;
        MTestDialogScript script;
        if (saveAs)
            script.answerFile(target);
        const QString closing = QStringLiteral("The window closes once the document has loaded and been saved.");
        bool waited = false, told = false;
        QTimer::singleShot(0, this, [&] {
            waited = canvas()->storage()->isWaitingForLoad();
            if (x.usable()) {
                x.closeWindow(window->winId());
                x.sync();
            } else {
                window->close();
            }
            told = QTest::qWaitFor([&] { return window->statusBar()->currentMessage() == closing; }, 10000);
            MTestScreenshot::keep(window->grab(), QStringLiteral("document-loading-close-waits-for-the-save.png"));
            release();
        });
        QTest::keyClick(window.get(), Qt::Key_S, saveAs ? Qt::ControlModifier | Qt::ShiftModifier : Qt::ControlModifier);
        QVERIFY(waited);
        QVERIFY2(told, "the close did not wait for the save");
        QTRY_VERIFY_WITH_TIMEOUT(!window->isVisible(), 30000);
        QCOMPARE(*furthestRead, layerCount * 24 - 1);
        QCOMPARE(script.requests().size(), saveAs ? 1 : 0);

        // Whole: every tile of every layer.
        std::unique_ptr<MCanvas> written = MTestCanvas::createDocument(QSize(400, 300));
        QVERIFY(written);
        written->makeCurrent();
        QVERIFY(written->loadFromFile(target));
        QCOMPARE(written->layers()->count(), layerCount);
        for (int row = 0; row < layerCount; ++row)
            QCOMPARE(written->layers()->at(row)->tileCount(), 24);
    }
};

QTEST_MAIN(TestDocumentLoadingEndToEnd)
#include "tst_documentloadingendtoend.moc"
