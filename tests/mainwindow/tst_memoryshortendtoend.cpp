#include "mcanvas.h"
#include "mcolorlist.h"
#include "mdocumentstorage.h"
#include "mmainwindow.h"
#include "mmemoryshortage.h"
#include "mtestdialogscript.h"
#include "mtestfolder.h"
#include "mtestglcontext.h"
#include "mtestlibraries.h"
#include "mtestlogwatch.h"
#include "mtestmainwindow.h"
#include "mtestmemory.h"
#include "mtestmodaldriver.h"
#include "mtestotherprogram.h"
#include "mtestsaveddocument.h"
#include "mtestscreenshot.h"
#include "mlayeredits.h"
#include "mlibraries.h"
#include "mlayerstack.h"
#include "msettings.h"
#include "mshader.h"
#include "mshaderlist.h"
#include "mtexturelayer.h"
#include "mtool.h"
#include "mtools.h"
#include "mundostack.h"
#include "mundostream.h"
#include "mwidget.h"

#include <QAction>
#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QPushButton>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include <memory>

// Memory running short in the middle of a painter's step: the n-th
// allocation of the undo history's records, of the save's tile records or of
// a texture upload fails. The step is refused in a box that says there was
// not enough memory for it, the program lives, the document and its file
// are as before the step with no temporary left beside it, and the next
// steps (an undo, a smaller stroke, a save) work and the save holds what the
// screen shows.
namespace {
constexpr int W = 1100;
constexpr int H = 700;

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The texts of the boxes shown, title and text.
QStringList boxes(const MTestDialogScript &script)
{
    QStringList texts;
    for (const MWidgetUtility::DialogRequest &request : script.requests())
        texts << request.title + QLatin1String(": ") + request.text + QLatin1Char(' ') + request.informativeText;
    return texts;
}
} // namespace

class TestMemoryShortEndToEnd : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<MMainWindow> window;

    MWidget *view() const { return window->view(); }
    MCanvas *canvas() const { return view()->canvas(); }
    QAction *action(const char *name) const { return window->findChild<QAction *>(QString::fromLatin1(name)); }

    void click(const QPointF &at) { MTestMainWindow::click(view(), at); }

public:
    static void initMain() { MTestGLContext::prepareSharedContexts(); }

private slots:
    void initTestCase() { QVERIFY(MTestMainWindow::prepare(QSize(W, H))); }

    void cleanup()
    {
        for (int site = 0; site < MMemoryShortage::SiteCount; ++site)
            MMemoryShortage::failAt(MMemoryShortage::Site(site), 0);
        window.reset();
        // An image left on the clipboard would be asked for by the next
        // case's other program while this one waits without serving it:
        // each ask would end only by the framework's time-out.
        QGuiApplication::clipboard()->clear();
    }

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

    // The real thing, in a program of its own under a limit on its address
    // space just above what it holds: a save, then an open, of a painted
    // document. Each is refused in words, the program lives, the file is
    // kept whole, and with the limit lifted the save goes through.
    void underAMemoryLimitSaveAndOpenAreRefusedInWords()
    {
        if (MTestOtherProgram::isOther()) {
            underLimit(MTestOtherProgram::sharedFolder());
            return;
        }
        MTestFolder folder;
        passesAsOther(QStringLiteral("underAMemoryLimitSaveAndOpenAreRefusedInWords"), folder.path());
    }

    // More steps under a limit, each in a program of its own: an export, a
    // merge and an effect applied while the undo writer spills the history,
    // and a paste in a new layer of another program's image. None ends the
    // program: each is refused in words that say there is not enough memory
    // and name the step, the document is as it was, and with the limit lifted
    // the painting is saved.
    void underAMemoryLimitEachStepIsRefusedInWords_data()
    {
        QTest::addColumn<QString>("step");
        QTest::addColumn<QString>("named");
        QTest::newRow("export") << "export" << "export";
        QTest::newRow("merge") << "merge" << "Merge layer";
        QTest::newRow("apply") << "apply" << "Apply effect";
        QTest::newRow("paste in new layer") << "paste" << "paste";
    }

    void underAMemoryLimitEachStepIsRefusedInWords()
    {
        QFETCH(QString, step);
        QFETCH(QString, named);
        if (MTestOtherProgram::isOther()) {
            stepUnderLimit(MTestOtherProgram::sharedFolder(), step, named);
            return;
        }
        MTestFolder folder;
        MTestOtherProgram other;
        other.setVariable(QStringLiteral("GLIBC_TUNABLES"), QStringLiteral("glibc.pthread.stack_cache_size=0"));
        if (step == QLatin1String("paste")) {
            // Another program's image, 2000 x 2000 pixels in bytes to decode.
            QImage image(2000, 2000, QImage::Format_RGB32);
            image.fill(QColor(30, 140, 90));
            QByteArray bytes;
            QBuffer buffer(&bytes);
            QVERIFY(buffer.open(QIODevice::WriteOnly) && image.save(&buffer, "BMP"));
            auto *data = new QMimeData;
            data->setData(QStringLiteral("image/bmp"), bytes);
            QGuiApplication::clipboard()->setMimeData(data);
        }
        QVERIFY(other.start(QStringLiteral("underAMemoryLimitEachStepIsRefusedInWords"), QTest::currentDataTag(),
                            folder.path()));
        QString output;
        // The clipboard is served while the other program runs.
        QVERIFY2(other.passesServing(300000, output), qPrintable(output));
    }

    // A step refused for want of room leaves the room it found to what
    // comes after it: the box, and the frames after it, whose programs the
    // graphics driver compiles as they are first drawn. Here an open is
    // refused under a limit just above what the program holds, then an
    // effect never drawn before is shown on the layer; the program lives and
    // the view shows the effect.
    void theFramesAfterARefusedStepAreDrawn()
    {
        if (MTestOtherProgram::isOther()) {
            framesAfterRefusal(MTestOtherProgram::sharedFolder());
            return;
        }
        MTestFolder folder;
        passesAsOther(QStringLiteral("theFramesAfterARefusedStepAreDrawn"), folder.path());
    }

private:
    // Runs the test function again as a program of its own, which must pass.
    void passesAsOther(const QString &function, const QString &folder)
    {
        MTestOtherProgram other;
        // The C library keeps the stacks of threads that ended for new ones:
        // a save or an open would start its thread in one of them, and the
        // limit's room would not be all the room there is.
        other.setVariable(QStringLiteral("GLIBC_TUNABLES"), QStringLiteral("glibc.pthread.stack_cache_size=0"));
        QVERIFY(other.start(function, QString(), folder));
        QString output;
        QVERIFY2(other.passes(300000, output), qPrintable(output));
    }

    MShader *effect(const QString &description) const
    {
        const MShaderList *effects = window->libraries()->shaders();
        for (int row = 0; row < effects->count(); ++row) {
            MShader *effect = effects->shaderAt(row);
            if (effect && effect->type() == 0 && effect->description() == description)
                return effect;
        }
        return nullptr;
    }

    // A window with a filled page saved as path.
    bool filledAndSaved(const QString &path)
    {
        window.reset(new MMainWindow(MTestLibraries::forWindow()));
        if (!MTestMainWindow::show(window.get(), QSize(1200, 800)))
            return false;
        action("actionFillTool")->trigger();
        window->colors()->setColor(QColor(240, 200, 120));
        click(QPointF(-300, 200));
        return MTestSavedDocument::saveAs(window.get(), path);
    }

    void framesAfterRefusal(const QString &folder)
    {
        const QString path = QDir(folder).filePath(QStringLiteral("painting.kxd"));
        QVERIFY(filledAndSaved(path));
        const QImage shownBefore = MTestSavedDocument::shown(view());
        MShader *invert = effect(QStringLiteral("invert"));
        QVERIFY(invert);
        QCoreApplication::processEvents();

        // Kept as the program keeps it from its start.
        MMemoryShortage::keepReserve();
        QVERIFY(MMemoryShortage::reserveKept());
        int frames = 0;
        connect(view(), &QOpenGLWidget::frameSwapped, this, [&frames] { ++frames; });
        {
            MTestDialogScript script;
            script.answerFile(path);
            QVERIFY(MTestMemory::limitAddressSpace(0));
            action("actionFileOpen")->trigger();
            QTRY_VERIFY_WITH_TIMEOUT(!boxes(script).filter(QStringLiteral("not enough memory")).isEmpty(), 20000);
            // The effect, first drawn under the same limit.
            MTextureLayer *layer = canvas()->layers()->current();
            const MShaderObject::ShaderState before = layer->shaderState();
            layer->set_shaderId(invert->id(), canvas()->effects());
            canvas()->layerEdits()->updateLayerShader(canvas()->layers()->currentRow(), before, layer->shaderState());
            const int drawn = frames;
            view()->update();
            QTRY_VERIFY_WITH_TIMEOUT(frames > drawn + 1, 20000);
            QVERIFY(MTestMemory::limitAddressSpace(-1));
        }
        const QImage shown = MTestSavedDocument::shown(view());
        QVERIFY(shown != shownBefore);
        MTestScreenshot::keep(window->grab(), QStringLiteral("memory-limit-frames-after-refusal.png"));
        window.reset();
    }

    void stepUnderLimit(const QString &folder, const QString &step, const QString &named)
    {
        window.reset(new MMainWindow(MTestLibraries::forWindow()));
        QVERIFY(MTestMainWindow::show(window.get(), QSize(1200, 800)));
        // A small history limit: the merge's and the effect's backups are
        // spilled by the undo writer as they are made.
        MSettings::instance()->set_undoMemoryMax(1.0);
        action("actionFillTool")->trigger();
        window->colors()->setColor(QColor(240, 200, 120));
        click(QPointF(-300, 200));
        action("actionNewLayer")->trigger();
        action("actionBrushTool")->trigger();
        for (int i = 0; i < 4; ++i) {
            window->colors()->setColor(QColor::fromHsv(i * 80, 200, 180));
            QVERIFY(MTestMainWindow::drag(view(), QPointF(-500, -300 + 150 * i), QPointF(500, -200 + 150 * i)));
        }
        if (step == QLatin1String("apply")) {
            MShader *invert = effect(QStringLiteral("invert"));
            QVERIFY(invert);
            MTextureLayer *layer = canvas()->layers()->current();
            const MShaderObject::ShaderState before = layer->shaderState();
            layer->set_shaderId(invert->id(), canvas()->effects());
            canvas()->layerEdits()->updateLayerShader(canvas()->layers()->currentRow(), before, layer->shaderState());
        }
        const QList<QImage> painted = MTestSavedDocument::layers(canvas());
        const int steps = canvas()->undoStack()->count();
        QTRY_VERIFY_WITH_TIMEOUT(canvas()->undoStream()->workerCount() == 0, 20000);
        QCoreApplication::processEvents();
        const QString exported = QDir(folder).filePath(QStringLiteral("painting.png"));

        MTestDialogScript script;
        if (step == QLatin1String("export")) {
            // Limited once the dialog is up: the dialog itself is no step.
            script.answerFile(exported);
            MTestModalDriver::onNextDialog("DExport", [](QDialog *dialog) {
                QVERIFY(MTestMemory::limitAddressSpace(1 << 20));
                QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("okButton")), Qt::LeftButton);
            });
            action("actionExportAsImage")->trigger();
        } else if (step == QLatin1String("paste")) {
            QTRY_VERIFY_WITH_TIMEOUT(action("actionPasteInNewLayer")->isEnabled(), 20000);
            QVERIFY(MTestMemory::limitAddressSpace(1 << 20));
            action("actionPasteInNewLayer")->trigger();
        } else {
            // The new layer merged with the one it was made beside.
            QAction *command = action("actionRasterizeShader");
            if (step == QLatin1String("merge"))
                command = action(action("actionMergeLayerWithLower")->isEnabled() ? "actionMergeLayerWithLower"
                                                                                   : "actionMergeLayerWithUpper");
            QTRY_VERIFY_WITH_TIMEOUT(command->isEnabled(), 20000);
            QVERIFY(MTestMemory::limitAddressSpace(1 << 20));
            command->trigger();
        }
        QTRY_VERIFY_WITH_TIMEOUT(!boxes(script).filter(QStringLiteral("not enough memory")).isEmpty(), 20000);
        QVERIFY(MTestMemory::limitAddressSpace(-1));
        const QStringList told = boxes(script).filter(QStringLiteral("not enough memory"));
        QVERIFY2(told.size() == 1 && told.first().contains(named, Qt::CaseInsensitive)
                     && !told.first().contains(QLatin1String("0x")),
                 qPrintable(boxes(script).join(QLatin1String(" | "))));
        MTestScreenshot::keep(window->grab(), QStringLiteral("memory-limit-%1.png").arg(step));
        QCOMPARE(canvas()->undoStack()->count(), steps);
        QCOMPARE(MTestSavedDocument::layers(canvas()), painted);
        QVERIFY(!QFile::exists(exported));

        // Lifted, the limit lets the painting be saved and read back.
        const QString path = QDir(folder).filePath(QStringLiteral("painting.kxd"));
        QVERIFY(MTestSavedDocument::saveAs(window.get(), path));
        QVERIFY(canvas()->loadFromFile(path));
        QCOMPARE(MTestSavedDocument::layers(canvas()), painted);
        window.reset();
    }

    void underLimit(const QString &folder)
    {
        const QString path = QDir(folder).filePath(QStringLiteral("painting.kxd"));
        QVERIFY(filledAndSaved(path));
        action("actionBrushTool")->trigger();
        window->colors()->setColor(QColor(30, 60, 170));
        QVERIFY(MTestMainWindow::drag(view(), QPointF(-500, -300), QPointF(500, 300)));
        const QByteArray saved = fileBytes(path);
        const QList<QImage> painted = MTestSavedDocument::layers(canvas());
        // Whatever the window needs to go on was used once already.
        QCoreApplication::processEvents();

        for (const QString &step : {QStringLiteral("save"), QStringLiteral("open")}) {
            MTestDialogScript script;
            if (step == QLatin1String("open"))
                script.answer(1).answerFile(path);   // "Don't save" the stroke, then the file
            QVERIFY(MTestMemory::limitAddressSpace(1 << 20));
            action(step == QLatin1String("save") ? "actionFileSave" : "actionFileOpen")->trigger();
            QTRY_VERIFY_WITH_TIMEOUT(!boxes(script).filter(QStringLiteral("not enough memory")).isEmpty(), 20000);
            QVERIFY(MTestMemory::limitAddressSpace(-1));
            const QStringList told = boxes(script).filter(QStringLiteral("not enough memory"));
            QVERIFY2(told.size() == 1 && told.first().contains(step + QLatin1Char(' ') + path)
                         && !told.first().contains(QLatin1String("0x")),
                     qPrintable(boxes(script).join(QLatin1String(" | "))));
            QCOMPARE(fileBytes(path), saved);
            QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System),
                     QStringList{QStringLiteral("painting.kxd")});
            if (step == QLatin1String("save"))
                QCOMPARE(MTestSavedDocument::layers(canvas()), painted);
        }
        // Lifted, the limit lets the painting be saved and read back.
        QVERIFY(MTestMainWindow::drag(view(), QPointF(-100, 300), QPointF(100, -300)));
        const QList<QImage> again = MTestSavedDocument::layers(canvas());
        QVERIFY(MTestSavedDocument::saveAs(window.get(), path));
        QVERIFY(canvas()->loadFromFile(path));
        QCOMPARE(MTestSavedDocument::layers(canvas()), again);
        window.reset();
    }
};

QTEST_MAIN(TestMemoryShortEndToEnd)
#include "tst_memoryshortendtoend.moc"
