#include "mcanvas.h"
#include "mcolorlist.h"
#include "mlayeredits.h"
#include "mlayerstack.h"
#include "mlibraries.h"
#include "mmainwindow.h"
#include "mmemoryshortage.h"
#include "msettings.h"
#include "mshader.h"
#include "mshaderlist.h"
#include "mtestdialogscript.h"
#include "mtestfolder.h"
#include "mtestlibraries.h"
#include "mtestmainwindow.h"
#include "mtestmemory.h"
#include "mtestmemoryshortcase.h"
#include "mtestmodaldriver.h"
#include "mtestotherprogram.h"
#include "mtestsaveddocument.h"
#include "mtestscreenshot.h"
#include "mtexturelayer.h"
#include "mundostack.h"
#include "mundostream.h"
#include "mwidget.h"

#include <QAction>
#include <QBuffer>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QMimeData>
#include <QPushButton>
#include <QTest>

// Memory running short for real: a painter's step in a program of its own
// under a limit on its address space just above what it holds. The step is
// refused in a box that says there was not enough memory for it and names
// it, the program lives, the document and its file are as before the step,
// what comes after it is drawn, and with the limit lifted the painting is
// saved. A single allocation made to fail is tst_memoryshortendtoend's.

class TestMemoryLimitEndToEnd : public QObject, public MTestMemoryShortCase
{
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(prepare()); }
    void cleanup() { endCase(); }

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

QTEST_MAIN(TestMemoryLimitEndToEnd)
#include "tst_memorylimitendtoend.moc"
