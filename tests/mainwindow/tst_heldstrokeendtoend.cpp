// A painter's hand and keyboard overlap: a command comes while the pen is
// still down. The stroke held is a change like any other: it ends as its
// release would, as a step of its own, before the command undoes, saves,
// quits, replaces the document or hides or locks its layer, and before a
// dialog takes the release away from the view.

#include "mcanvas.h"
#include "mmainwindow.h"
#include "msettings.h"
#include "mtestdialogscript.h"
#include "mtestfolder.h"
#include "mtestglcontext.h"
#include "mtestlibraries.h"
#include "mtestmainwindow.h"
#include "mtestmodaldriver.h"
#include "mtestpaintingwindow.h"
#include "mtestsaveddocument.h"
#include "mtestscreenshot.h"
#include "mtestunexpecteddialogs.h"
#include "mtestxinput.h"
#include "mtransform.h"
#include "mundostack.h"
#include "mwidget.h"

#include <QAction>
#include <QDialog>
#include <QLineEdit>
#include <QTest>

#include <X11/keysym.h>

#include <memory>

namespace {
constexpr int W = 400;
constexpr int H = 300;
const QColor ink(200, 30, 40);
// Stroke A, painted and released before anything else.
const QPointF aFrom(-150, -60), aTo(150, -60);
// Stroke B: held from its start to its middle when the command comes, then
// dragged on to its end and released.
const QPointF bFrom(-150, 60), bMiddle(0, 60), bTo(150, 60);
// A point of B's first half.
const QPointF bInked(-80, 60);
const QPointF aInked(-80, -60);

bool inked(const QColor &c)
{
    return c.red() > 150 && c.green() < 100 && c.blue() < 100;
}

// Whether the layer pixels are inked at a document point.
bool inkedAt(MCanvas *canvas, const QImage &image, const QPointF &doc)
{
    const QPoint p = (doc - canvas->paper()->paintedRect().topLeft()).toPoint();
    return image.rect().contains(p) && inked(image.pixelColor(p));
}

QString modifiedMark()
{
    return QStringLiteral(" - Modified");
}
} // namespace

class TestHeldStrokeEndToEnd : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<MTestPaintingWindow> m_painting;
    std::unique_ptr<MTestFolder> m_folder;
    // The document of two layers the starts open, made by the first of them.
    std::unique_ptr<MTestFolder> m_startFolder;
    QString m_startFile;

    MMainWindow *window() const { return m_painting->window(); }
    MWidget *view() const { return m_painting->view(); }
    MCanvas *canvas() const { return m_painting->canvas(); }
    QImage layer() const { return MTestMainWindow::layerPixels(canvas(), 0); }

    void openWindow()
    {
        m_painting.reset(new MTestPaintingWindow());
        QVERIFY(m_painting->open(QSize(W, H), QSize(1000, 700)));
        m_painting->paintWith(6.0, 1.0, ink);
    }

    // Walks the history back to its start and forth to its end: each undo of
    // B leaves A alone, the undo of A leaves nothing, and the redo brings
    // back what was there.
    void walkHistory(const QImage &onlyA)
    {
        MUndoStack *stack = canvas()->undoStack();
        while (stack->canRedo())
            stack->redo();
        const QImage top = layer();
        QVERIFY(inkedAt(canvas(), top, bInked));
        while (stack->index() > 1)
            stack->undo();
        QCOMPARE(layer(), onlyA);
        stack->undo();
        QCOMPARE(MTestMainWindow::paintedPixels(layer()), 0);
        while (stack->canRedo())
            stack->redo();
        QCOMPARE(layer(), top);
    }

public:
    static void initMain() { MTestGLContext::prepareSharedContexts(); }

private slots:
    // One window serves the cases while it stays up, each on a new document
    // of its own; a case that failed, quit or made a window of its own leaves
    // it to be made again.
    void init()
    {
        m_folder.reset(new MTestFolder());
        if (!m_startFile.isEmpty() && QLatin1String(QTest::currentTestFunction()) == "hideOrLockRightAfterAStart")
            return;
        if (m_painting && window() && window()->isVisible()) {
            canvas()->undoStack()->setClean();
            QVERIFY(MTestMainWindow::newDocument(window(), QSize(W, H)));
            m_painting->paintWith(6.0, 1.0, ink);
            QVERIFY(MTestMainWindow::focusView(view()));
        } else {
            openWindow();
        }
    }

    void cleanup()
    {
        if (QTest::currentTestFailed())
            m_painting.reset();
        m_folder.reset();
    }

    void cleanupTestCase()
    {
        m_painting.reset();
        m_startFolder.reset();
    }

    // Each command pressed while B is held: B is a step of the history after
    // A, undone and redone as one, the title says modified until a save
    // holds it, a save after the press writes it, and a question about
    // unsaved changes is asked about it.
    void commandDuringAHeldStroke_data()
    {
        QTest::addColumn<QString>("command");
        // The document was saved under a name after A, before B.
        QTest::addColumn<bool>("named");
        // The answer to the question about unsaved changes (-1: none asked).
        QTest::addColumn<int>("answer");
        // Steps after the command: A, B and whatever the command recorded.
        QTest::addColumn<int>("steps");
        // B is done (not undone) once the command is over.
        QTest::addColumn<bool>("done");
        // The file the command saved holds B.
        QTest::addColumn<bool>("saved");

        QTest::newRow("Ctrl+Z") << "undo" << false << -1 << 2 << false << false;
        QTest::newRow("Ctrl+Q, Cancel") << "quit" << true << 2 << 2 << true << false;
        QTest::newRow("Ctrl+Q, Save") << "quit" << true << 0 << 2 << true << true;
        QTest::newRow("Ctrl+N, Cancel") << "new" << true << 2 << 2 << true << false;
        QTest::newRow("Ctrl+O, Cancel") << "open" << true << 2 << 2 << true << false;
        QTest::newRow("Ctrl+S unnamed") << "save" << false << -1 << 2 << true << true;
        QTest::newRow("Ctrl+S named") << "save" << true << -1 << 2 << true << true;
        QTest::newRow("hand-over, Cancel") << "hand-over" << true << 2 << 2 << true << false;
        QTest::newRow("Ctrl+Space") << "hide" << false << -1 << 3 << true << false;
        QTest::newRow("Ctrl+Return") << "lock" << false << -1 << 3 << true << false;
    }

    void commandDuringAHeldStroke()
    {
        QFETCH(QString, command);
        QFETCH(bool, named);
        QFETCH(int, answer);
        QFETCH(int, steps);
        QFETCH(bool, done);
        QFETCH(bool, saved);

        QVERIFY(MTestMainWindow::drag(view(), aFrom, aTo));
        const QImage onlyA = layer();
        QVERIFY(inkedAt(canvas(), onlyA, aInked));
        const QString path = m_folder->filePath(QStringLiteral("held.kxd"));
        if (named)
            QVERIFY(MTestSavedDocument::saveAs(window(), path));
        QCOMPARE(canvas()->undoStack()->count(), 1);

        m_painting->mouse(QEvent::MouseButtonPress, bFrom, Qt::LeftButton, Qt::LeftButton);
        m_painting->dragOn(bFrom, bMiddle);
        QVERIFY(canvas()->strokeInProgress());

        // A dialog the command should not have opened is turned down, not
        // waited on.
        MTestUnexpectedDialogs unexpected;
        unexpected.start();
        MTestDialogScript script;
        if (answer >= 0)
            script.answer(answer);
        if (command == QLatin1String("save") && !named)
            script.answerFile(path);
        const struct
        {
            const char *command;
            Qt::Key key;
        } keys[] = {{"undo", Qt::Key_Z}, {"quit", Qt::Key_Q}, {"new", Qt::Key_N}, {"open", Qt::Key_O},
                    {"save", Qt::Key_S}, {"hide", Qt::Key_Space}, {"lock", Qt::Key_Return}};
        if (command == QLatin1String("hand-over")) {
            QVERIFY(m_painting->handOverPicture(m_folder->filePath(QStringLiteral("handed.png"))));
        } else {
            for (const auto &k : keys) {
                if (command == QLatin1String(k.command))
                    QTest::keyClick(view(), k.key, Qt::ControlModifier);
            }
        }
        // The question about unsaved changes was asked, of B too.
        QCOMPARE(script.askedToSave(), answer >= 0);
        QCOMPARE(script.pending(), 0);
        QCOMPARE(unexpected.shown(), QStringList());

        if (command == QLatin1String("quit") && answer == 0) {
            // The window went; the file holds both strokes.
            QVERIFY(!window()->isVisible());
            m_painting.reset();
            openWindow();
            QVERIFY(canvas()->loadFromFile(path));
            QVERIFY(inkedAt(canvas(), layer(), aInked));
            QVERIFY(inkedAt(canvas(), layer(), bInked));
            return;
        }

        // The pen goes on and lifts: the stroke has ended already.
        m_painting->dragOn(bMiddle, bTo);
        m_painting->mouse(QEvent::MouseButtonRelease, bTo, Qt::LeftButton, Qt::NoButton);
        MUndoStack *stack = canvas()->undoStack();
        QCOMPARE(stack->count(), steps);
        QCOMPARE(stack->index(), done ? steps : steps - 1);
        QCOMPARE(inkedAt(canvas(), layer(), bInked), done);
        QCOMPARE(window()->windowTitle().endsWith(modifiedMark()), !saved);
        MTestScreenshot::keep(window()->grab(), QStringLiteral("after-%1.png").arg(QString::fromLatin1(QTest::currentDataTag())));
        walkHistory(onlyA);
        if (saved) {
            const QImage both = layer();
            QVERIFY(canvas()->loadFromFile(path));
            QCOMPARE(layer(), both);
        }
    }

    // The program just started on a document of two layers: a second
    // later, a stroke on the upper layer held by real input, and the key
    // that hides or locks it. The stroke lands as a step of its own on that
    // layer, every time.
    void hideOrLockRightAfterAStart_data()
    {
        QTest::addColumn<unsigned long>("key");
        for (int run = 1; run <= 5; ++run) {
            QTest::newRow(qPrintable(QStringLiteral("Ctrl+Space, start %1").arg(run))) << (unsigned long)XK_space;
            QTest::newRow(qPrintable(QStringLiteral("Ctrl+Return, start %1").arg(run))) << (unsigned long)XK_Return;
        }
    }

    void hideOrLockRightAfterAStart()
    {
        QFETCH(unsigned long, key);
        MTestXInput input;
        if (!input.usable())
            QSKIP("No XTest extension on this display.");
        if (m_startFile.isEmpty()) {
            QVERIFY(canvas()->layerEdits()->appendLayer());
            m_startFolder.reset(new MTestFolder());
            const QString made = m_startFolder->filePath(QStringLiteral("two layers.kxd"));
            QVERIFY(MTestSavedDocument::saveAs(window(), made));
            m_startFile = made;
        }
        const QString path = m_startFile;
        m_painting.reset(new MTestPaintingWindow());
        QVERIFY(m_painting->prepare(QSize(W, H)));
        MSettings::instance()->set_startupFile(path);
        // Shown as the program shows it, nothing waited for but a second.
        std::unique_ptr<MMainWindow> started(new MMainWindow(MTestLibraries::forWindow(m_painting->brushes())));
        started->resize(1000, 700);
        started->show();
        QVERIFY(QTest::qWaitForWindowExposed(started.get()));
        QTest::qWait(1000);
        MWidget *shown = started->view();
        MCanvas *document = shown->canvas();
        const auto onScreen = [shown](const QPointF &doc) {
            return shown->mapToGlobal(shown->transform()->map(doc).toPoint());
        };
        input.moveTo(onScreen(bFrom));
        input.sync();
        input.button(1, true);
        for (int i = 1; i <= 12; ++i)
            input.moveTo(onScreen(bFrom + (bMiddle - bFrom) * (i / 12.0)));
        input.chord({XK_Control_L, key});
        for (int i = 1; i <= 12; ++i)
            input.moveTo(onScreen(bMiddle + (bTo - bMiddle) * (i / 12.0)));
        input.button(1, false);
        input.sync();
        MUndoStack *stack = document->undoStack();
        QTest::qWaitFor([&] { return !document->strokeInProgress() && stack->count() >= 2; }, 5000);
        QTest::qWait(100);
        const QString steps = QStringLiteral("%1: %2 | %3").arg(stack->count()).arg(stack->text(0), stack->text(1));
        const QString file = document->fileName();
        const int painted = MTestMainWindow::paintedPixels(MTestMainWindow::layerPixels(document, 1));
        stack->setClean();
        started.reset();
        QCOMPARE(file, path);
        QVERIFY2(steps.startsWith(QLatin1String("2: Brush stroke")) && steps.endsWith(QLatin1String("| Layer property change")),
                 qPrintable(steps));
        QVERIFY2(painted > 100, qPrintable(QString::number(painted)));
    }

    // The painter opens a dialog while the pen is down and lifts it while
    // the dialog is open, where the window never sees the release (real
    // input): the stroke is in the history, whole up to where the dialog
    // opened, saved when the dialog saved, and nothing is left to land later.
    void releaseInsideADialog_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("dialogClass");
        QTest::addColumn<bool>("saves");
        QTest::newRow("Ctrl+S, a name typed") << "actionFileSave" << "QFileDialog" << true;
        // A dialog of no command that saves or replaces.
        QTest::newRow("properties, closed") << "actionProperties" << "DProperties" << false;
    }

    void releaseInsideADialog()
    {
        QFETCH(QString, action);
        QFETCH(QString, dialogClass);
        QFETCH(bool, saves);
        MTestXInput pointer;
        if (!pointer.usable())
            QSKIP("No XTest extension on this display.");
        QVERIFY(MTestMainWindow::drag(view(), aFrom, aTo));
        const QImage onlyA = layer();
        const auto onScreen = [this](const QPointF &doc) {
            return view()->mapToGlobal(view()->transform()->map(doc).toPoint());
        };
        pointer.moveTo(onScreen(bFrom));
        pointer.sync();
        QTest::qWait(50);
        pointer.button(1, true);
        for (int i = 1; i <= 12; ++i) {
            pointer.moveTo(onScreen(bFrom + (bMiddle - bFrom) * (i / 12.0)));
            pointer.sync();
            QTest::qWait(10);
        }
        QTRY_VERIFY(canvas()->strokeInProgress());

        const QString path = m_folder->filePath(QStringLiteral("released.kxd"));
        bool played = false;
        const QByteArray className = dialogClass.toLatin1();
        MTestModalDriver::onNextDialog(className.constData(), [&](QDialog *dialog) {
            pointer.moveTo(onScreen(bTo));
            pointer.button(1, false);
            pointer.sync();
            QTest::qWait(200);
            if (saves) {
                MTestModalDriver::typeOver(dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")), path);
                QTest::keyClick(dialog, Qt::Key_Return);
            } else {
                dialog->reject();
            }
        }, &played);
        window()->findChild<QAction *>(action)->trigger();
        QVERIFY(played);
        QTest::qWait(200);

        QVERIFY(!canvas()->strokeInProgress());
        QCOMPARE(canvas()->undoStack()->count(), 2);
        QVERIFY(inkedAt(canvas(), layer(), bInked));
        QCOMPARE(window()->windowTitle().endsWith(modifiedMark()), !saves);
        // Nothing lands with the next move either.
        pointer.moveTo(onScreen(QPointF(0, 0)));
        pointer.sync();
        QTest::qWait(100);
        QCOMPARE(canvas()->undoStack()->count(), 2);
        QCOMPARE(canvas()->isModified(), !saves);
        const QImage both = layer();
        walkHistory(onlyA);
        if (saves) {
            QCOMPARE(canvas()->fileName(), path);
            QVERIFY(canvas()->loadFromFile(path));
            QCOMPARE(layer(), both);
        }
    }
};

QTEST_MAIN(TestHeldStrokeEndToEnd)
#include "tst_heldstrokeendtoend.moc"
