#include "mcanvas.h"
#include "mcolorlist.h"
#include "mdocumentstorage.h"
#include "mmainwindow.h"
#include "mmemoryshortage.h"
#include "mtestdialogscript.h"
#include "mtestfolder.h"
#include "mtestlibraries.h"
#include "mtestmainwindow.h"
#include "mtestmemoryshortcase.h"
#include "mtestmodaldriver.h"
#include "mtestsaveddocument.h"
#include "mtestscreenshot.h"
#include "mundostack.h"
#include "mwidget.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

// Memory running short in the middle of a painter's step: the n-th
// allocation of the undo history's records, of the save's tile records or of
// a texture upload fails. The step is refused in a box that says there was
// not enough memory for it, the program lives, the document and its file
// are as before the step with no temporary left beside it, and the next
// steps (an undo, a smaller stroke, a save) work and the save holds what the
// screen shows. The same under a real limit on the address space is
// tst_memorylimitendtoend's.

class TestMemoryShortEndToEnd : public QObject, public MTestMemoryShortCase
{
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(prepare()); }
    void cleanup() { endCase(); }

    void aStepShortOfMemoryIsRefusedInWords_data()
    {
        QTest::addColumn<QString>("step");
        QTest::addColumn<int>("site");
        QTest::addColumn<int>("failing");
        QTest::addColumn<QString>("box");
        const int undo = MMemoryShortage::UndoStream, writer = MMemoryShortage::TileRecordWriter,
                  upload = MMemoryShortage::TextureUpload, frameBuffer = MMemoryShortage::FrameBuffer;
        const QString stroke = QStringLiteral("There is not enough memory for \"Brush stroke");
        const QString fill = QStringLiteral("There is not enough memory for \"Fill\"");
        // A stroke over several tiles: its first backup, and one after a tile was merged.
        QTest::newRow("stroke, first backup") << "stroke" << undo << 1 << stroke;
        QTest::newRow("stroke, a later tile's backup") << "stroke" << undo << 4 << stroke;
        // A fill over the whole layer: a tile's backup, and a tile's upload.
        QTest::newRow("fill, a backup") << "fill" << undo << 3 << fill;
        QTest::newRow("fill, an upload") << "fill" << upload << 2 << fill;
        // The whole page selected and filled: its first tile's pixels find no room.
        QTest::newRow("fill selection, a tile's pixels")
            << "fill selection" << upload << 1 << "\"Fill path\" was not done: there was not enough memory for one of its tiles.";
        QTest::newRow("save, a tile record") << "save" << writer << 3 << "There is not enough memory to save %1.";
        // The driver finds no room for the frame buffer a tile is read through.
        QTest::newRow("save, a tile's read") << "save" << frameBuffer << 2 << "There is not enough memory to save %1.";
        QTest::newRow("export, its frame buffer")
            << "export" << frameBuffer << 1 << "There is not enough memory to export the image of";
        QTest::newRow("open, an upload") << "open" << upload << 2 << "There is not enough memory to open %1.";
    }

    void aStepShortOfMemoryIsRefusedInWords()
    {
        QFETCH(QString, step);
        QFETCH(int, site);
        QFETCH(int, failing);
        QFETCH(QString, box);
        MTestFolder folder;
        window.reset(new MMainWindow(MTestLibraries::forWindow()));
        QVERIFY(MTestMainWindow::show(window.get(), QSize(1200, 800)));

        // A painted document, saved.
        action("actionFillTool")->trigger();
        window->colors()->setColor(QColor(240, 200, 120));
        click(QPointF(-300, 200));
        action("actionBrushTool")->trigger();
        window->colors()->setColor(QColor(30, 60, 170));
        QVERIFY(MTestMainWindow::drag(view(), QPointF(-500, -300), QPointF(500, 300)));
        const QString path = folder.filePath(QStringLiteral("painting.kxd"));
        QVERIFY(MTestSavedDocument::saveAs(window.get(), path));
        const QByteArray saved = fileBytes(path);
        const QList<QImage> before = MTestSavedDocument::layers(canvas());
        const QImage shownBefore = MTestSavedDocument::shown(view());
        const int steps = canvas()->undoStack()->count();

        {
            MTestDialogScript script;
            // Armed once what comes before the step itself was done.
            const auto arm = [&] { MMemoryShortage::failAt(MMemoryShortage::Site(site), failing); };
            if (step != QLatin1String("save") && step != QLatin1String("export"))
                arm();
            if (step == QLatin1String("stroke")) {
                window->colors()->setColor(QColor(200, 20, 40));
                QVERIFY(MTestMainWindow::drag(view(), QPointF(-520, 280), QPointF(520, -280)));
            } else if (step == QLatin1String("fill")) {
                action("actionFillTool")->trigger();
                window->colors()->setColor(QColor(20, 160, 60));
                click(QPointF(300, 250));
            } else if (step == QLatin1String("fill selection")) {
                window->colors()->setColor(QColor(20, 160, 60));
                action("actionSelectAll")->trigger();
                action("actionFillSelection")->trigger();
            } else if (step == QLatin1String("save")) {
                // The painter's file is changed first, so that there is something to save.
                QVERIFY(MTestMainWindow::drag(view(), QPointF(-520, 280), QPointF(520, -280)));
                arm();
                action("actionFileSave")->trigger();
            } else if (step == QLatin1String("export")) {
                script.answerFile(folder.filePath(QStringLiteral("painting.png")));
                MTestModalDriver::onNextDialog("DExport", [&](QDialog *dialog) {
                    arm();
                    QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("okButton")), Qt::LeftButton);
                    dialog->reject();
                });
                action("actionExportAsImage")->trigger();
            } else {
                script.answerFile(path);
                action("actionFileOpen")->trigger();
            }
            // The file dialog first.
            const int boxesShown = step == QLatin1String("open") || step == QLatin1String("export") ? 2 : 1;
            QTRY_VERIFY_WITH_TIMEOUT(script.requests().size() >= boxesShown, 20000);
            MMemoryShortage::failAt(MMemoryShortage::Site(site), 0);
            QCoreApplication::processEvents();
            const QStringList told = boxes(script);
            QVERIFY2(told.size() == boxesShown, qPrintable(told.join(QLatin1String(" | "))));
            const QString expected = box.contains(QLatin1String("%1")) ? box.arg(path) : box;
            QVERIFY2(told.last().contains(expected), qPrintable(told.last()));
            QVERIFY2(!told.last().contains(QLatin1String("0x")), qPrintable(told.last()));
            MTestScreenshot::keep(window->grab(), QStringLiteral("memory-short-%1.png").arg(step));
        }
        if (step == QLatin1String("fill selection"))
            action("actionResetSelection")->trigger();

        // The file as it was, and nothing left beside it.
        QCOMPARE(fileBytes(path), saved);
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden | QDir::System),
                 QStringList{QStringLiteral("painting.kxd")});
        if (step == QLatin1String("open")) {
            // A document that could not be read whole is not shown half read.
            QVERIFY(canvas()->fileName() != path || !canvas()->storage()->isLoading());
            QVERIFY(canvas()->loadFromFile(path));
            QCOMPARE(MTestSavedDocument::layers(canvas()), before);
        } else if (step == QLatin1String("save")) {
            // The stroke made before the save stays, unsaved.
            QVERIFY(canvas()->isModified());
            QCOMPARE(canvas()->undoStack()->count(), steps + 1);
            QVERIFY(MTestSavedDocument::layers(canvas()) != before);
        } else {
            QCOMPARE(canvas()->undoStack()->count(), steps);
            QCOMPARE(MTestSavedDocument::layers(canvas()), before);
            QVERIFY(MTestSavedDocument::shown(view()) == shownBefore);
        }

        // The next steps: an undo, a smaller stroke, a save that holds what is shown.
        QVERIFY(MTestMainWindow::focusView(view()));
        int undoable = canvas()->undoStack()->index();
        if (undoable > 0) {
            QTest::keyClick(view(), Qt::Key_Z, Qt::ControlModifier);
            QCOMPARE(canvas()->undoStack()->index(), --undoable);
        }
        action("actionBrushTool")->trigger();
        window->colors()->setColor(QColor(90, 20, 140));
        QVERIFY(MTestMainWindow::drag(view(), QPointF(-100, -50), QPointF(100, 50)));
        QCOMPARE(canvas()->undoStack()->index(), undoable + 1);
        const QList<QImage> painted = MTestSavedDocument::layers(canvas());
        const QImage shown = MTestSavedDocument::shown(view());
        const QString again = folder.filePath(QStringLiteral("again.kxd"));
        QVERIFY(MTestSavedDocument::saveAs(window.get(), again));
        QVERIFY(canvas()->loadFromFile(again));
        QCOMPARE(MTestSavedDocument::layers(canvas()), painted);
        QVERIFY(MTestSavedDocument::shown(view()) == shown);
    }

    // An undo or a redo that runs short of memory part way is put back as it
    // was: the history stays whole, and the painter is told that there was
    // not enough memory for it, naming the step, not that its saved pixels
    // are lost. With memory again, the same key does it.
    void aShortUndoOrRedoLeavesTheHistoryWhole_data()
    {
        QTest::addColumn<bool>("undoing");
        QTest::addColumn<int>("site");
        QTest::addColumn<int>("failing");
        const int upload = MMemoryShortage::TextureUpload, frameBuffer = MMemoryShortage::FrameBuffer;
        // A later tile's upload: the tiles restored before it are put back.
        QTest::newRow("undo, a tile's upload") << true << upload << 2;
        QTest::newRow("redo, a tile's upload") << false << upload << 2;
        // The frame buffer a tile is read through, as the driver refuses it short of memory.
        QTest::newRow("redo, a tile's read") << false << frameBuffer << 1;
    }

    void aShortUndoOrRedoLeavesTheHistoryWhole()
    {
        QFETCH(bool, undoing);
        QFETCH(int, site);
        QFETCH(int, failing);
        window.reset(new MMainWindow(MTestLibraries::forWindow()));
        QVERIFY(MTestMainWindow::show(window.get(), QSize(1200, 800)));
        action("actionFillTool")->trigger();
        window->colors()->setColor(QColor(240, 200, 120));
        click(QPointF(-300, 200));
        const QList<QImage> filled = MTestSavedDocument::layers(canvas());
        action("actionBrushTool")->trigger();
        window->colors()->setColor(QColor(30, 60, 170));
        QVERIFY(MTestMainWindow::drag(view(), QPointF(-500, -300), QPointF(500, 300)));
        const QList<QImage> stroked = MTestSavedDocument::layers(canvas());
        QVERIFY(stroked != filled);
        QCOMPARE(canvas()->undoStack()->count(), 2);
        QVERIFY(MTestMainWindow::focusView(view()));
        if (!undoing)
            QTest::keyClick(view(), Qt::Key_Z, Qt::ControlModifier);
        const int index = canvas()->undoStack()->index();
        const QList<QImage> before = undoing ? stroked : filled;
        const QImage shownBefore = MTestSavedDocument::shown(view());
        const auto press = [&] {
            QTest::keyClick(view(), undoing ? Qt::Key_Z : Qt::Key_Y, Qt::ControlModifier);
        };

        {
            MTestDialogScript script;
            MMemoryShortage::failAt(MMemoryShortage::Site(site), failing);
            press();
            QTRY_VERIFY_WITH_TIMEOUT(!script.requests().isEmpty(), 20000);
            MMemoryShortage::failAt(MMemoryShortage::Site(site), 0);
            QCoreApplication::processEvents();
            const QStringList told = boxes(script);
            QVERIFY2(told.size() == 1 && told.first().contains(QLatin1String("not enough memory"))
                         && told.first().contains(QLatin1String("\"Brush stroke"))
                         && !told.first().contains(QLatin1String("cache folder")),
                     qPrintable(told.join(QLatin1String(" | "))));
            MTestScreenshot::keep(window->grab(), QStringLiteral("memory-short-%1.png")
                                                      .arg(undoing ? QLatin1String("undo") : QLatin1String("redo")));
        }
        // Nothing dropped, nothing moved, the picture as before the key.
        QCOMPARE(canvas()->undoStack()->count(), 2);
        QCOMPARE(canvas()->undoStack()->index(), index);
        QCOMPARE(MTestSavedDocument::layers(canvas()), before);
        QVERIFY(MTestSavedDocument::shown(view()) == shownBefore);

        // With memory, the same key does it, and the history goes both ways.
        press();
        QCOMPARE(canvas()->undoStack()->index(), index + (undoing ? -1 : 1));
        QCOMPARE(MTestSavedDocument::layers(canvas()), undoing ? filled : stroked);
        QTest::keyClick(view(), undoing ? Qt::Key_Y : Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(MTestSavedDocument::layers(canvas()), before);
        QCOMPARE(canvas()->undoStack()->count(), 2);
    }

    // The box itself, as the painter sees it: a stroke whose backup could
    // not be made.
    void theBoxAsThePainterSeesIt()
    {
        window.reset(new MMainWindow(MTestLibraries::forWindow()));
        QVERIFY(MTestMainWindow::show(window.get(), QSize(1200, 800)));
        action("actionBrushTool")->trigger();
        window->colors()->setColor(QColor(30, 60, 170));
        QVERIFY(MTestMainWindow::drag(view(), QPointF(-500, -300), QPointF(500, 300)));
        const QList<QImage> before = MTestSavedDocument::layers(canvas());
        QString text;
        bool shown = false;
        MTestModalDriver::onNextDialog("QMessageBox", [&](QDialog *dialog) {
            auto *box = qobject_cast<QMessageBox *>(dialog);
            QVERIFY(box);
            text = box->text();
            MTestScreenshot::keep(window->grab(), QStringLiteral("memory-short-window.png"));
            MTestScreenshot::keep(box->grab(), QStringLiteral("memory-short-box.png"));
            box->accept();
        }, &shown);
        MMemoryShortage::failAt(MMemoryShortage::UndoStream, 2);
        window->colors()->setColor(QColor(200, 20, 40));
        QVERIFY(MTestMainWindow::drag(view(), QPointF(-520, 280), QPointF(520, -280)));
        QTRY_VERIFY_WITH_TIMEOUT(shown, 20000);
        QVERIFY2(text.startsWith(QStringLiteral("There is not enough memory for \"Brush stroke")), qPrintable(text));
        QCOMPARE(MTestSavedDocument::layers(canvas()), before);
        QCOMPARE(canvas()->undoStack()->count(), 1);
    }
};

QTEST_MAIN(TestMemoryShortEndToEnd)
#include "tst_memoryshortendtoend.moc"
