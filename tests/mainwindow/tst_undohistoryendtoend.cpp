#include "mcanvas.h"
#include "mcolorlist.h"
#include "mcommandtile.h"
#include "mmainwindow.h"
#include "mtestlibraries.h"
#include "msettings.h"
#include "mtestdialogscript.h"
#include "mtestfolder.h"
#include "mtestglcontext.h"
#include "mtestmainwindow.h"
#include "mtestsaveddocument.h"
#include "mtestscreenshot.h"
#include "mundostack.h"
#include "mundostream.h"
#include "mutility.h"
#include "mwidgetutility.h"
#include "mwidget.h"

#include <QDir>
#include <QMessageBox>
#include <QTest>

#include <memory>

// A painter's strokes in the real window while the spill folder goes away
// under the history (a cleaner, a full disk): Ctrl+Z never shows pixels the
// history did not hold, the painter is told once, and Ctrl+Y brings back the
// strokes that stayed whole.
class TestUndoHistoryEndToEnd : public QObject
{
    Q_OBJECT

public:
    static void initMain() { MTestGLContext::prepareSharedContexts(); }

private:
    // Eight strokes of their own colours, the older ones spilled to the cache
    // folder, which then goes: the picture after each stroke (the first
    // before any), and the newest stroke whose undo needs spilled pixels.
    static void paintAndLoseTheSpill(MMainWindow *window, QVector<QImage> &states, int &spilledStroke)
    {
        MWidget *view = window->view();
        MCanvas *canvas = view->canvas();
        MSettings::instance()->set_undoMemoryMax(0.5);
        states = {MTestMainWindow::layerPixels(canvas)};
        const int before = canvas->undoStack()->count();
        for (int i = 0; i < 8; ++i) {
            window->colors()->setColor(QColor::fromHsv(i * 45, 220, 200));
            QVERIFY(MTestMainWindow::drag(view, QPointF(-170, -120 + 32 * i), QPointF(170, -100 + 32 * i), 8));
            // The window idles between strokes: the stroke's records are made.
            QCoreApplication::processEvents();
            states << MTestMainWindow::layerPixels(canvas);
        }
        QCOMPARE(canvas->undoStack()->count(), before + 8);
        while (canvas->undoStream()->workerCount() > 0)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        spilledStroke = 0;
        for (int i = 0; i < 8; ++i) {
            const MUndoCommand *stroke = canvas->undoStack()->command(before + i);
            for (int c = 0; c < stroke->childCount(); ++c) {
                const auto *tile = dynamic_cast<const MCommandTile *>(stroke->child(c));
                if (tile && !canvas->undoStream()->isInMemory(tile->beforeId()))
                    spilledStroke = i + 1;
            }
        }
        QVERIFY2(spilledStroke > 1 && spilledStroke < 8, qPrintable(QString::number(spilledStroke)));
        QVERIFY(!QDir(MUtility::cacheDirectory()).isEmpty());
        QVERIFY(QDir(MUtility::cacheDirectory()).removeRecursively());
    }

    // Ctrl+Z until the history says a step cannot be undone; the number of
    // strokes shown then (-1: it never said so).
    static int undoUntilRefused(MMainWindow *window, const QVector<QImage> &states)
    {
        MWidget *view = window->view();
        if (!MTestMainWindow::focusView(view))
            return -1;
        for (int index = 8; index > 0; --index) {
            QTest::keyClick(view, Qt::Key_Z, Qt::ControlModifier);
            QCoreApplication::processEvents();
            const QImage now = MTestMainWindow::layerPixels(view->canvas());
            if (now == states.at(index - 1))
                continue;
            if (now != states.at(index))
                qWarning("undo from stroke %d shows wrong pixels", index);
            return now == states.at(index) ? index : -1;
        }
        return -1;
    }

private slots:
    void initTestCase() { QVERIFY(MTestMainWindow::prepare(QSize(400, 300))); }

    void lostSpillFolderNeverShowsWrongPixels()
    {
        MTestDialogScript dialogs;
        // The message as the painter sees it, for a screenshot.
        dialogs.observe([](const MWidgetUtility::DialogRequest &request) {
            QMessageBox box(request.icon, request.title, request.text, QMessageBox::Ok);
            box.show();
            MTestScreenshot::keepSettled([&] { return box.grab(); }, QStringLiteral("undo-history-broken-message.png"));
        });
        std::unique_ptr<MMainWindow> window(new MMainWindow(MTestLibraries::forWindow()));
        QVERIFY(MTestMainWindow::show(window.get(), QSize(1200, 800)));
        MWidget *view = window->view();
        MCanvas *canvas = view->canvas();
        QVector<QImage> states;
        int spilledStroke = 0;
        paintAndLoseTheSpill(window.get(), states, spilledStroke);
        if (QTest::currentTestFailed())
            return;

        const int refusedAt = undoUntilRefused(window.get(), states);
        QCOMPARE(refusedAt, spilledStroke);
        MTestScreenshot::keep(window->grab(), QStringLiteral("undo-history-broken-window.png"));
        QCOMPARE(dialogs.requests().size(), 1);
        QCOMPARE(dialogs.requests().first().icon, QMessageBox::Warning);
        QCOMPARE(dialogs.requests().first().title, QStringLiteral("Undo history"));
        QVERIFY(dialogs.requests().first().text.contains(QStringLiteral("cannot be undone")));
        QVERIFY(!canvas->undoStack()->canUndo());
        // Back in the window once the message is closed, another Ctrl+Z
        // changes nothing and says nothing more.
        QVERIFY(MTestMainWindow::focusView(view));
        QTest::keyClick(view, Qt::Key_Z, Qt::ControlModifier);
        QCoreApplication::processEvents();
        QCOMPARE(MTestMainWindow::layerPixels(canvas), states.at(refusedAt));
        QCOMPARE(dialogs.requests().size(), 1);

        for (int index = refusedAt + 1; index <= 8; ++index) {
            QTest::keyClick(view, Qt::Key_Y, Qt::ControlModifier);
            QVERIFY2(MTestMainWindow::layerPixels(canvas) == states.at(index), qPrintable(QStringLiteral("redo to %1").arg(index)));
        }
        canvas->undoStack()->setClean();
        window.reset();
    }

    // The history broken back to where the document was opened: the steps
    // dropped took the saved state with them, and the strokes left on the
    // canvas were never saved. The document stays modified, Ctrl+Q asks,
    // and its Save writes what the screen shows.
    void brokenHistoryNeverLooksSaved()
    {
        MTestFolder folder;
        const QString path = folder.filePath(QStringLiteral("opened.kxd"));
        std::unique_ptr<MMainWindow> window(new MMainWindow(MTestLibraries::forWindow()));
        QVERIFY(MTestMainWindow::show(window.get(), QSize(1200, 800)));
        QVERIFY(MTestSavedDocument::saveAs(window.get(), path));
        QVERIFY(window->openFile(path));
        // After the save's own script: one answers at a time.
        MTestDialogScript dialogs;
        MWidget *view = window->view();
        MCanvas *canvas = view->canvas();
        QCOMPARE(canvas->undoStack()->count(), 0);
        QVERIFY(!canvas->isModified());
        QVector<QImage> states;
        int spilledStroke = 0;
        paintAndLoseTheSpill(window.get(), states, spilledStroke);
        if (QTest::currentTestFailed())
            return;

        const int requestsBefore = dialogs.requests().size();
        const int refusedAt = undoUntilRefused(window.get(), states);
        QCOMPARE(refusedAt, spilledStroke);
        QCOMPARE(dialogs.requests().size(), requestsBefore + 1);
        QVERIFY(dialogs.requests().last().text.contains(QStringLiteral("cannot be undone")));
        // The steps cut off have left the stack by now.
        QTRY_COMPARE(canvas->undoStack()->index(), 0);
        const QImage shown = MTestMainWindow::layerPixels(canvas);
        QCOMPARE(shown, states.at(refusedAt));
        MTestScreenshot::keep(window->grab(), QStringLiteral("undo-history-broken-still-modified.png"));
        QVERIFY2(window->windowTitle().endsWith(QStringLiteral(" - Modified")), qPrintable(window->windowTitle()));
        QVERIFY(canvas->isModified());

        // Ctrl+Q asks; its Save writes the picture shown.
        dialogs.answer(0);
        QVERIFY(MTestMainWindow::focusView(view));
        QTest::keyClick(view, Qt::Key_Q, Qt::ControlModifier);
        QCOMPARE(dialogs.pending(), 0);
        QCOMPARE(dialogs.requests().size(), requestsBefore + 2);
        QCOMPARE(dialogs.requests().last().kind, MWidgetUtility::ChoiceDialog);
        QCOMPARE(dialogs.requests().last().informativeText, QStringLiteral("Do you want to save modifications?"));
        QVERIFY(!window->isVisible());
        window.reset();

        std::unique_ptr<MMainWindow> reopened(new MMainWindow(MTestLibraries::forWindow()));
        QVERIFY(MTestMainWindow::show(reopened.get(), QSize(1200, 800)));
        QVERIFY(reopened->openFile(path));
        QCOMPARE(MTestMainWindow::layerPixels(reopened->view()->canvas()), shown);
        reopened.reset();
    }
};

QTEST_MAIN(TestUndoHistoryEndToEnd)
#include "tst_undohistoryendtoend.moc"
