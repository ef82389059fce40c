// A painter's hand and keyboard overlap during a tool's drag: whatever comes
// while the button is still down (an undo, a save, quitting, a handed file, a
// dialog opened by a key, another tool's key) ends the drag as its release
// would and places its item on the layer it began on, as its own step, before
// it acts; nothing is left waiting that the painter did not ask for. A
// cancelled import leaves the tool in hand as it was.

#include "mcanvas.h"
#include "mlayerstack.h"
#include "mlinetool.h"
#include "mmainwindow.h"
#include "mshapetool.h"
#include "mtestdialogscript.h"
#include "mtestfolder.h"
#include "mtestglcontext.h"
#include "mtestmainwindow.h"
#include "mtestmodaldriver.h"
#include "mtestpaintingwindow.h"
#include "mtestsaveddocument.h"
#include "mtestscreenshot.h"
#include "mtestunexpecteddialogs.h"
#include "mtexturelayer.h"
#include "mtool.h"
#include "mtools.h"
#include "mundostack.h"
#include "mwidget.h"

#include <QAction>
#include <QActionGroup>
#include <QDialog>
#include <QMetaEnum>
#include <QTest>
#include <QToolBar>

#include <memory>

namespace {
constexpr int W = 400;
constexpr int H = 300;
const QColor ink(200, 30, 40);
// The brush stroke painted on Top before the drag.
const QPointF aFrom(-150, -80), aTo(150, -80);
// The drag: held from its start to its middle when the key comes, then
// dragged on to its end and released.
const QPointF dFrom(-150, 40), dMiddle(0, 40), dTo(150, 40);

// The undo step each tool's item makes.
QString stepOf(const QString &tool)
{
    if (tool == QLatin1String("Gradient"))
        return QStringLiteral("Rasterize gradient");
    if (tool == QLatin1String("Shape"))
        return QStringLiteral("Add a shape");
    return QStringLiteral("Brush stroke");
}
} // namespace

class TestHeldDragEndToEnd : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<MTestPaintingWindow> m_painting;
    std::unique_ptr<MTestFolder> m_folder;

    MMainWindow *window() const { return m_painting->window(); }
    MWidget *view() const { return m_painting->view(); }
    MCanvas *canvas() const { return m_painting->canvas(); }
    MUndoStack *history() const { return canvas()->undoStack(); }
    QImage bottom() const { return MTestMainWindow::layerPixels(canvas(), 0); }
    QImage top() const { return MTestMainWindow::layerPixels(canvas(), 1); }

    bool chooseTool(const QString &tool)
    {
        const QByteArray key = (tool + QStringLiteral("Tool")).toLatin1();
        const int id = QMetaEnum::fromType<MTool::ToolId>().keyToValue(key.constData());
        return MTestMainWindow::chooseTool(window(), QByteArray("action" + key).constData(), id);
    }

    // An item the tool still holds, waiting for Return. The gradient tool
    // always shows its stops: it holds none.
    bool pending(const QString &tool) const
    {
        if (tool == QLatin1String("Shape"))
            return window()->tools()->tool<MShapeTool>(MTool::ShapeTool)->hasItem();
        if (tool == QLatin1String("Line"))
            return window()->tools()->tool<MLineTool>(MTool::LineTool)->pointCount() > 0;
        return false;
    }

    // Layers "Bottom" and "Top", a brush stroke on Top, saved under a name:
    // the stroke's pixels on Top.
    QImage strokeOnTop()
    {
        [&] {
            QVERIFY(canvas()->makeCurrent());
            QVERIFY(canvas()->layerEdits()->appendLayer());
            canvas()->layers()->at(0)->setName(QStringLiteral("Bottom"));
            canvas()->layers()->at(1)->setName(QStringLiteral("Top"));
            canvas()->layers()->setCurrentRow(1);
            history()->clear();
            QVERIFY(MTestMainWindow::drag(view(), aFrom, aTo));
            QCOMPARE(history()->count(), 1);
            QVERIFY(MTestSavedDocument::saveAs(window(), m_folder->filePath(QStringLiteral("before.kxd"))));
            QVERIFY(!canvas()->isModified());
        }();
        return top();
    }

public:
    static void initMain() { MTestGLContext::prepareSharedContexts(); }

private slots:
    // One window serves the cases while it stays up, each on a new document
    // of its own; a case that failed leaves it to be made again.
    void init()
    {
        m_folder.reset(new MTestFolder());
        QVERIFY(MTestPaintingWindow::renew(m_painting, QSize(W, H), QSize(1000, 700)));
        m_painting->paintWith(6.0, 1.0, ink);
        QVERIFY(MTestMainWindow::focusView(view()));
    }

    void cleanup()
    {
        if (QTest::currentTestFailed())
            m_painting.reset();
        m_folder.reset();
    }

    void cleanupTestCase() { m_painting.reset(); }

    // The key pressed while the drag is held: its item is a step of the
    // history after the stroke, on Top, before the command acts (the undo
    // takes it back, not the stroke; the save writes it; the question about
    // unsaved changes is asked about it); the rest of the drag and its
    // release place nothing more, and nothing waits for Return.
    void commandDuringAHeldDrag_data()
    {
        QTest::addColumn<QString>("tool");
        QTest::addColumn<QString>("command");
        for (const char *tool : {"Gradient", "Shape", "Line"}) {
            for (const char *command : {"Ctrl+Z", "Ctrl+S", "Ctrl+Q", "handed file", "Ctrl+Alt+S"})
                QTest::addRow("%s drag, %s", tool, command) << QString::fromLatin1(tool) << QString::fromLatin1(command);
        }
    }

    void commandDuringAHeldDrag()
    {
        QFETCH(QString, tool);
        QFETCH(QString, command);
        const QImage onlyStroke = strokeOnTop();
        if (QTest::currentTestFailed())
            return;
        QVERIFY(MTestMainWindow::paintedPixels(onlyStroke) > 0);
        QVERIFY(chooseTool(tool));

        m_painting->mouse(QEvent::MouseButtonPress, dFrom, Qt::LeftButton, Qt::LeftButton);
        m_painting->dragOn(dFrom, dMiddle);
        QVERIFY(MTestMainWindow::focusView(view()));

        // A dialog the command should not have opened is turned down, not
        // waited on.
        MTestUnexpectedDialogs unexpected;
        MTestDialogScript script;
        const bool asks = command == QLatin1String("Ctrl+Q") || command == QLatin1String("handed file");
        if (asks)
            script.answer(2); // Cancel
        bool settingsShown = false;
        if (command == QLatin1String("handed file")) {
            unexpected.start();
            QVERIFY(m_painting->handOverPicture(m_folder->filePath(QStringLiteral("handed.png"))));
        } else {
            if (command == QLatin1String("Ctrl+Alt+S"))
                MTestModalDriver::onNextDialog("DSettings", [](QDialog *dialog) { dialog->reject(); }, &settingsShown);
            else
                unexpected.start();
            const QKeySequence sequence(command);
            QTest::keyClick(view(), Qt::Key(sequence[0] & ~Qt::KeyboardModifierMask),
                            Qt::KeyboardModifiers(sequence[0] & Qt::KeyboardModifierMask));
        }
        unexpected.stop();
        QCOMPARE(settingsShown, command == QLatin1String("Ctrl+Alt+S"));
        QCOMPARE(script.askedToSave(), asks);
        QCOMPARE(script.pending(), 0);
        QCOMPARE(unexpected.shown(), QStringList());
        QVERIFY(window()->isVisible());

        m_painting->dragOn(dMiddle, dTo);
        m_painting->mouse(QEvent::MouseButtonRelease, dTo, Qt::LeftButton, Qt::NoButton);
        MTestScreenshot::keep(window()->grab(), QStringLiteral("%1.png").arg(QString::fromLatin1(QTest::currentDataTag())));
        QVERIFY(!pending(tool));
        QVERIFY(MTestMainWindow::focusView(view()));
        if (tool != QLatin1String("Gradient"))
            QTest::keyClick(view(), Qt::Key_Return);

        const bool undone = command == QLatin1String("Ctrl+Z");
        const bool saved = command == QLatin1String("Ctrl+S");
        QCOMPARE(history()->count(), 2);
        QVERIFY2(history()->text(0).startsWith(QLatin1String("Brush stroke")), qPrintable(history()->text(0)));
        QVERIFY2(history()->text(1).startsWith(stepOf(tool)), qPrintable(history()->text(1)));
        QCOMPARE(history()->index(), undone ? 1 : 2);
        // Undone, the item leaves the document as it was saved.
        QCOMPARE(canvas()->isModified(), !saved && !undone);
        QCOMPARE(window()->windowTitle().endsWith(QLatin1String(" - Modified")), !saved && !undone);
        QCOMPARE(MTestMainWindow::paintedPixels(bottom()), 0);
        if (undone) {
            // The undo took the item back; the stroke is there.
            QCOMPARE(top(), onlyStroke);
            history()->redo();
        }
        const QImage withItem = top();
        QVERIFY(withItem != onlyStroke);
        history()->undo();
        QCOMPARE(top(), onlyStroke);
        history()->redo();
        QCOMPARE(top(), withItem);

        // The file holds the item on Top, the stroke under it, Bottom empty.
        const QString path = m_folder->filePath(QStringLiteral("after.kxd"));
        if (saved)
            QVERIFY(QFile::copy(canvas()->fileName(), path));
        else
            QVERIFY(MTestSavedDocument::saveAs(window(), path));
        QVERIFY(canvas()->loadFromFile(path));
        QCOMPARE(canvas()->layers()->count(), 2);
        QCOMPARE(canvas()->layers()->at(1)->name(), QStringLiteral("Top"));
        QCOMPARE(top(), withItem);
        QCOMPARE(MTestMainWindow::paintedPixels(bottom()), 0);
    }

    // A tool's key pressed while another tool's drag is held: the drag
    // ends as any cut ends it, its item placed on Top as its own step; the
    // tool keyed is then in hand, alone, holding nothing, and the rest of the
    // drag and its release begin nothing. On a new document after it, B and
    // a drag paint a brush stroke, one step.
    void toolKeyDuringAHeldDrag_data()
    {
        QTest::addColumn<QString>("tool");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("keyed");
        QTest::newRow("Line drag, A") << "Line" << "A" << "Shape";
        QTest::newRow("Line drag, B") << "Line" << "B" << "Brush";
        QTest::newRow("Shape drag, L") << "Shape" << "L" << "Line";
        QTest::newRow("Shape drag, B") << "Shape" << "B" << "Brush";
        QTest::newRow("Gradient drag, A") << "Gradient" << "A" << "Shape";
        QTest::newRow("Gradient drag, B") << "Gradient" << "B" << "Brush";
    }

    void toolKeyDuringAHeldDrag()
    {
        QFETCH(QString, tool);
        QFETCH(QString, key);
        QFETCH(QString, keyed);
        const QImage onlyStroke = strokeOnTop();
        if (QTest::currentTestFailed())
            return;
        QVERIFY(chooseTool(tool));
        m_painting->mouse(QEvent::MouseButtonPress, dFrom, Qt::LeftButton, Qt::LeftButton);
        m_painting->dragOn(dFrom, dMiddle);
        QVERIFY(MTestMainWindow::focusView(view()));
        QTest::keyClick(view(), Qt::Key(QKeySequence(key)[0]));
        const int keyedId =
            QMetaEnum::fromType<MTool::ToolId>().keyToValue((keyed + QStringLiteral("Tool")).toLatin1().constData());
        QCOMPARE(window()->tools()->currentToolId(), keyedId);
        m_painting->dragOn(dMiddle, dTo);
        m_painting->mouse(QEvent::MouseButtonRelease, dTo, Qt::LeftButton, Qt::NoButton);
        MTestScreenshot::keep(window()->grab(), QStringLiteral("%1.png").arg(QString::fromLatin1(QTest::currentDataTag())));

        QVERIFY(!pending(tool));
        QVERIFY(!pending(keyed));
        QCOMPARE(history()->count(), 2);
        QVERIFY2(history()->text(1).startsWith(stepOf(tool)), qPrintable(history()->text(1)));
        QCOMPARE(history()->index(), 2);
        QVERIFY(top() != onlyStroke);
        QCOMPARE(MTestMainWindow::paintedPixels(bottom()), 0);
        // Return then places nothing (the gradient tool always shows one).
        if (keyed != QLatin1String("Gradient")) {
            QVERIFY(MTestMainWindow::focusView(view()));
            QTest::keyClick(view(), Qt::Key_Return);
            QCOMPARE(history()->count(), 2);
        }
        // One tool in hand: the tool bar and the menu mark the keyed one alone.
        QStringList marked;
        for (QAction *action : window()->tools()->actionGroup(0)->actions()) {
            if (action->isChecked())
                marked << action->objectName();
        }
        QCOMPARE(marked, QStringList(QStringLiteral("action%1Tool").arg(keyed)));

        QVERIFY(MTestMainWindow::newDocument(window(), QSize(W, H)));
        QCOMPARE(history()->count(), 0);
        QVERIFY(MTestMainWindow::focusView(view()));
        QTest::keyClick(view(), Qt::Key_B);
        QCOMPARE(window()->tools()->currentToolId(), int(MTool::BrushTool));
        QVERIFY(MTestMainWindow::drag(view(), aFrom, aTo));
        MTestScreenshot::keep(window()->grab(),
                              QStringLiteral("%1, new, brush.png").arg(QString::fromLatin1(QTest::currentDataTag())));
        QVERIFY(!pending(keyed));
        QCOMPARE(history()->count(), 1);
        QVERIFY2(history()->text(0).startsWith(QLatin1String("Brush stroke")), qPrintable(history()->text(0)));
        QVERIFY(MTestMainWindow::paintedPixels(MTestMainWindow::layerPixels(canvas(), 0)) > 0);
    }

    // File > Import image file: cancelled or unreadable, the tool in hand
    // stays, its bar with it; read, the image tool takes the image.
    void importLeavesTheToolUnlessAnImageCame_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("imageTool");
        QTest::newRow("cancelled") << "cancel" << false;
        QTest::newRow("unreadable file") << "broken" << false;
        QTest::newRow("an image") << "image" << true;
    }

    void importLeavesTheToolUnlessAnImageCame()
    {
        QFETCH(QString, answer);
        QFETCH(bool, imageTool);
        MTools *tools = window()->tools();
        QCOMPARE(tools->currentToolId(), int(MTool::BrushTool));
        QToolBar *brushBar = tools->toolBar(MTool::BrushTool);
        QToolBar *imageBar = tools->toolBar(MTool::ImageTool);
        QVERIFY(brushBar && imageBar);
        QVERIFY(brushBar->isVisible());
        QVERIFY(!imageBar->isVisible());

        MTestDialogScript script;
        if (answer == QLatin1String("broken")) {
            script.answerFile(m_folder->writeFile(QStringLiteral("broken.png"), "not an image"));
        } else if (answer == QLatin1String("image")) {
            QImage image(30, 20, QImage::Format_ARGB32);
            image.fill(Qt::blue);
            const QString path = m_folder->filePath(QStringLiteral("blue.png"));
            QVERIFY(image.save(path));
            script.answerFile(path);
        }
        QVERIFY(MTestMainWindow::trigger(window(), "actionImport_image_file"));
        MTestScreenshot::keep(window()->grab(), QStringLiteral("import %1.png").arg(answer));

        QCOMPARE(script.pending(), 0);
        QCOMPARE(tools->currentToolId(), int(imageTool ? MTool::ImageTool : MTool::BrushTool));
        QCOMPARE(brushBar->isVisible(), !imageTool);
        QCOMPARE(imageBar->isVisible(), imageTool);
        QCOMPARE(history()->count(), 0);
    }
};

QTEST_MAIN(TestHeldDragEndToEnd)
#include "tst_helddragendtoend.moc"
