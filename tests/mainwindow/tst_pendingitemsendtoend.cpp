// An item shown on the page but not yet placed (a text, a shape, an image, a
// gradient) in the real window, met by every command that takes the
// document as a whole: Save and Save as write it into the file, Export and
// Print render it, New, Open and Exit ask about it. It lands as one undo step
// of its own; nothing ends with it silently gone.

#include "mcanvas.h"
#include "mimagetool.h"
#include "mlayerstack.h"
#include "mmainwindow.h"
#include "mshapetool.h"
#include "mplacingtool.h"
#include "mtestcatchingprinter.h"
#include "mtestdialogscript.h"
#include "mtestexportdialog.h"
#include "mtestfolder.h"
#include "mtestglcontext.h"
#include "mtestlibraries.h"
#include "mtestmainwindow.h"
#include "mtestmodaldriver.h"
#include "mtestscreenshot.h"
#include "mtexttool.h"
#include "mtexturelayer.h"
#include "mtools.h"
#include "mundostack.h"
#include "mwidget.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QTest>
#include <QTimer>

#include <memory>

namespace {
constexpr int W = 400;
constexpr int H = 300;

// Pixels of the picture other than its corner's (the paper's, where no
// item reaches).
int marked(const QImage &picture)
{
    if (picture.isNull())
        return -1;
    const QImage image = picture.convertToFormat(QImage::Format_ARGB32);
    const QRgb paper = image.pixel(image.width() - 1, image.height() - 1);
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            count += image.pixel(x, y) != paper;
    }
    return count;
}
} // namespace

class TestPendingItemsEndToEnd : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<MMainWindow> window;
    std::unique_ptr<MTestFolder> folder;

    MWidget *view() const { return window->view(); }
    MCanvas *canvas() const { return view()->canvas(); }
    int painted() const { return MTestMainWindow::paintedPixels(MTestMainWindow::layerPixels(canvas())); }

    // The item of the tool named, shown and not placed.
    bool showItem(const QString &tool)
    {
        MTools *tools = window->tools();
        if (tool == QLatin1String("text")) {
            if (!MTestMainWindow::chooseTool(window.get(), "actionTextTool", MTool::TextTool))
                return false;
            auto *text = tools->tool<MTextTool>(MTool::TextTool);
            text->setTextHeight(80);
            if (!MTestMainWindow::dragAndHold(view(), QPointF(0, 0), QPointF(0, 0)))
                return false;
            text->setText(QStringLiteral("Zz"));
        } else if (tool == QLatin1String("shape")) {
            if (!MTestMainWindow::chooseTool(window.get(), "actionShapeTool", MTool::ShapeTool))
                return false;
            MTestMainWindow::click(view(), QPointF(0, 0));
        } else if (tool == QLatin1String("image")) {
            if (!MTestMainWindow::chooseTool(window.get(), "actionImageTool", MTool::ImageTool))
                return false;
            QImage square(60, 40, QImage::Format_ARGB32);
            square.fill(qRgb(200, 0, 0));
            tools->tool<MImageTool>(MTool::ImageTool)->loadFromImage(square);
        } else if (!MTestMainWindow::chooseTool(window.get(), "actionGradientTool", MTool::GradientTool)) {
            return false;
        }
        return stillShown();
    }

    // An item over the page: one being placed, or the gradient's overlay.
    bool stillShown() const
    {
        MTool *current = window->tools()->currentTool();
        if (auto *placing = qobject_cast<MPlacingTool *>(current))
            return placing->visible() && placing->hasItem();
        return current->toolId() == MTool::GradientTool && current->visible();
    }

public:
    static void initMain() { MTestGLContext::prepareSharedContexts(); }

private slots:
    void initTestCase() { QVERIFY(MTestMainWindow::prepare(QSize(W, H))); }

    void init()
    {
        folder.reset(new MTestFolder());
        window.reset(new MMainWindow(MTestLibraries::forWindow()));
        QVERIFY(MTestMainWindow::show(window.get(), QSize(1000, 700)));
    }

    void cleanup()
    {
        if (window)
            canvas()->undoStack()->setClean();
        window.reset();
        folder.reset();
    }

    void itemMetByCommand_data()
    {
        QTest::addColumn<QString>("tool");
        QTest::addColumn<QString>("command");
        for (const char *tool : {"text", "shape", "image", "gradient"}) {
            for (const char *command : {"save", "save as", "export", "print", "new", "open", "exit"})
                QTest::addRow("%s, %s", tool, command) << QString::fromLatin1(tool) << QString::fromLatin1(command);
        }
    }

    void itemMetByCommand()
    {
        QFETCH(QString, tool);
        QFETCH(QString, command);
        QVERIFY(showItem(tool));
        QCOMPARE(painted(), 0);
        QVERIFY(!canvas()->isModified());
        MTestScreenshot::keep(window->grab(), QStringLiteral("pending-%1-shown.png").arg(tool));

        const QString path = folder->filePath(QStringLiteral("work.kxd"));
        MTestDialogScript script;
        int shown = -1;
        if (command == QLatin1String("save") || command == QLatin1String("save as")) {
            script.answerFile(path);
            QVERIFY(MTestMainWindow::trigger(window.get(), command == QLatin1String("save") ? "actionFileSave"
                                                                                           : "actionFileSaveAs"));
            QVERIFY(!canvas()->isModified());
        } else if (command == QLatin1String("export")) {
            const QString picture = folder->filePath(QStringLiteral("work.png"));
            QVERIFY(MTestExportDialog::exportTo(window.get(), picture, {}));
            shown = marked(QImage(picture));
        } else if (command == QLatin1String("print")) {
            bool previewed = false;
            MTestModalDriver::onNextDialog("QPrintPreviewDialog", [&](QDialog *preview) {
                MTestCatchingPrinter printer;
                window->printPreview(&printer);
                shown = marked(printer.catcher.image);
                preview->reject();
            }, &previewed);
            QVERIFY(MTestMainWindow::trigger(window.get(), "actionPrint"));
            QVERIFY(previewed);
        } else {
            // The question about unsaved changes comes, and is cancelled.
            const char *action = command == QLatin1String("new")    ? "actionFileNew"
                                 : command == QLatin1String("open") ? "actionFileOpen"
                                                                    : "actionFileExit";
            // Not asked, New would go on to its dialog: closed, and told.
            bool newShown = false;
            QTimer guard;
            connect(&guard, &QTimer::timeout, this, [&newShown] {
                if (auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
                    dialog && dialog->inherits("DNewDocument")) {
                    newShown = true;
                    dialog->reject();
                }
            });
            guard.start(10);
            QVERIFY(MTestMainWindow::trigger(window.get(), action));
            guard.stop();
            QVERIFY(!newShown);
            QVERIFY(script.askedToSave());
            QVERIFY(window->isVisible());
            QVERIFY(canvas()->isModified());
        }

        // Placed as one step of its own, and no longer shown over the page.
        const QImage layer = MTestMainWindow::layerPixels(canvas());
        QVERIFY2(MTestMainWindow::paintedPixels(layer) > 200, qPrintable(QString::number(painted())));
        QCOMPARE(canvas()->undoStack()->count(), 1);
        QVERIFY(!stillShown());
        if (shown >= 0)
            QVERIFY2(shown > 200, qPrintable(QStringLiteral("%1 pixels of the item rendered").arg(shown)));
        if (command.startsWith(QLatin1String("save"))) {
            QCOMPARE(canvas()->fileName(), path);
            canvas()->undoStack()->setClean();
            QVERIFY(MTestMainWindow::newDocument(window.get(), QSize(W, H)));
            QCOMPARE(painted(), 0);
            QVERIFY(canvas()->loadFromFile(path));
            QCOMPARE(MTestMainWindow::layerPixels(canvas()), layer);
        }
    }

    // On a locked layer the item cannot land: the painter is told, and Exit
    // asks about it as a change although the document holds none.
    void itemRefusedByItsLayerIsAskedAbout()
    {
        QVERIFY(showItem(QStringLiteral("text")));
        canvas()->layers()->current()->setLocked(true);
        MTestDialogScript script;
        QVERIFY(MTestMainWindow::trigger(window.get(), "actionFileExit"));
        QVERIFY(script.askedToSave());
        QVERIFY(window->isVisible());
        QVERIFY(stillShown());
        QCOMPARE(canvas()->undoStack()->count(), 0);
        canvas()->layers()->current()->setLocked(false);
    }
};

QTEST_MAIN(TestPendingItemsEndToEnd)
#include "tst_pendingitemsendtoend.moc"
