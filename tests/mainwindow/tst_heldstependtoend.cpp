// A step that runs in parts in the real window (Apply, Export as image,
// print's render, Copy, the time line's export) holds the document for its
// whole length: a file handed over between two of its parts, while the
// window answers, waits for the step's end. The step gives what it gives
// without the hand-over, pixel for pixel, and the handed picture opens only
// then, its save question after the step too.

#include "dtimeline.h"
#include "mcanvas.h"
#include "mdocumentevents.h"
#include "mdocumentrenderer.h"
#include "meffectrun.h"
#include "mlayerstack.h"
#include "mmainwindow.h"
#include "mpaper.h"
#include "mshader.h"
#include "mshaderlist.h"
#include "mtestcanvas.h"
#include "mtestcatchingprinter.h"
#include "mtestdialogscript.h"
#include "mtestexportdialog.h"
#include "mtestmainwindow.h"
#include "mtestmodaldriver.h"
#include "mtestpaintingrig.h"
#include "mtestprogress.h"
#include "mtestscreenshot.h"
#include "mtestxinput.h"
#include "mtexturelayer.h"
#include "mundostack.h"
#include "mworkprogress.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDialog>
#include <QDir>
#include <QLineEdit>
#include <QMessageBox>
#include <QPrintPreviewWidget>
#include <QProgressDialog>
#include <QTest>
#include <QThread>
#include <QToolButton>

#include <functional>
#include <memory>

namespace {
// Large enough that each step lasts past a slice of the window's events:
// its progress is asked between two parts.
constexpr int kSide = 2500;
enum Step { Apply, ExportAsImage, Print, Copy, TimeLine };

QImage argb(const QImage &image)
{
    return image.convertToFormat(QImage::Format_ARGB32);
}
} // namespace

class TestHeldStepEndToEnd : public MTestPaintingRig
{
    Q_OBJECT

    QSizeF paintedSize() const { return canvas()->paper()->paintedRect().size(); }

    // The window's progress between the step's parts, with the picture handed
    // over at the first pass of events inside the step, as a second start's
    // would come in; landed is set then. In place while it lives.
    std::unique_ptr<MTestProgress> handOverMidStep(const QString &picture, bool *landed)
    {
        auto *progress = new MWorkProgress(m_painting.window());
        return std::make_unique<MTestProgress>(
            canvas()->parts().events, [this, progress, picture, landed](const QString &step, qint64 done, qint64 total) {
                if (!*landed && done < total) {
                    *landed = true;
                    m_painting.handOverPicture(picture);
                }
                return progress->step(step, done, total);
            });
    }

    // Export as image of the whole picture with its paper, to path: the
    // picture written, null when the dialog did not export. meanwhile runs
    // while its dialog shows.
    QImage exportWhole(const QString &path, const std::function<void(QDialog *)> &meanwhile = {})
    {
        const bool exported = MTestExportDialog::exportTo(m_painting.window(), path,
                                                          {{QStringLiteral("cbLimitToSelection"), false},
                                                           {QStringLiteral("cbExportPaper"), true},
                                                           {QStringLiteral("cbAllLayers"), true}},
                                                          meanwhile);
        return exported ? QImage(path) : QImage();
    }

    // Print: the picture its preview prints, null when no preview showed.
    // meanwhile runs while the preview shows.
    QImage printed(const std::function<void()> &meanwhile = {})
    {
        QImage picture;
        MTestModalDriver::onNextDialog("QPrintPreviewDialog", [&](QDialog *preview) {
            if (meanwhile)
                meanwhile();
            MTestCatchingPrinter printer;
            m_painting.window()->printPreview(&printer);
            picture = printer.catcher.image;
            preview->reject();
        });
        action("actionPrint")->trigger();
        return picture;
    }

    // The time line opened, its frames to be written in folder as frame-####.png.
    DTimeLine *timeLineTo(const QString &folder)
    {
        if (!MTestMainWindow::trigger(m_painting.window(), "actionTimeLine"))
            return nullptr;
        auto *line = m_painting.window()->findChild<DTimeLine *>();
        if (!line)
            return nullptr;
        line->findChild<QLineEdit *>(QStringLiteral("directoryEdit"))->setText(folder);
        line->findChild<QLineEdit *>(QStringLiteral("prefixEdit"))->setText(QStringLiteral("frame-"));
        line->findChild<QCheckBox *>(QStringLiteral("cbDateTime"))->setChecked(false);
        line->findChild<QCheckBox *>(QStringLiteral("firstLayerAsBackgroundCb"))->setChecked(false);
        return line;
    }

private slots:
    void init()
    {
        QVERIFY(m_painting.open(QSize(kSide, kSide)));
        canvas()->makeCurrent();
        // Pixels that differ everywhere, and a part left empty.
        QRect painted = canvas()->paper()->paintedRect().toRect();
        painted.setWidth(painted.width() * 2 / 3);
        MTestCanvas::paintPixels(canvas()->layers()->current(), painted, [](const QPoint &p) {
            return qRgba((p.x() * 7) & 0xff, (p.y() * 5) & 0xff, ((p.x() + p.y()) * 3) & 0xff, 255);
        });
        const MShader *invert =
            effects()->findNamed(MShader::EffectShader, QStringLiteral("color"), QStringLiteral("invert"));
        QVERIFY(invert);
        QVERIFY(previewEffect(invert->description()));
        QVERIFY(canvas()->layers()->current()->hasShader());
        // As saved: only a step's changes are asked about.
        canvas()->undoStack()->setClean();
    }

    void cleanup() { m_painting.close(); }

    void handedFileWaitsForTheStep_data()
    {
        QTest::addColumn<int>("step");
        QTest::newRow("apply") << int(Apply);
        QTest::newRow("export as image") << int(ExportAsImage);
        QTest::newRow("print") << int(Print);
        QTest::newRow("copy") << int(Copy);
        QTest::newRow("time line") << int(TimeLine);
    }

    void handedFileWaitsForTheStep()
    {
        QFETCH(int, step);
        MDocumentRenderer *renderer = canvas()->renderer();
        const QString picture = m_folder.filePath(QStringLiteral("handed.png"));
        const QString exported = m_folder.filePath(QStringLiteral("picture.png"));
        const QString frames = m_folder.filePath(QStringLiteral("frames"));
        QVERIFY(QDir(m_folder.path()).mkpath(QStringLiteral("frames")));

        // What the step gives with nothing in its middle.
        QImage expected;
        switch (step) {
        case Apply:
            action("actionRasterizeShader")->trigger();
            expected = MTestMainWindow::layerPixels(canvas());
            QVERIFY(!canvas()->layers()->current()->hasShader());
            action("actionUndo")->trigger();
            QVERIFY(canvas()->layers()->current()->hasShader());
            QVERIFY(!canvas()->isModified());
            break;
        case ExportAsImage:
        case Print:
            expected = renderer->flattenedImage(QStringLiteral("basic"));
            break;
        case Copy:
            expected = renderer->copyImage(false);
            break;
        case TimeLine:
            expected = renderer->frameImage(0, false);
            break;
        }
        QVERIFY(!expected.isNull());

        bool landed = false;
        const std::unique_ptr<MTestProgress> handing = handOverMidStep(picture, &landed);
        // Export as image answers its own file dialog: the document is
        // clean, nothing else is asked.
        std::unique_ptr<MTestDialogScript> script;
        if (step != ExportAsImage)
            script = std::make_unique<MTestDialogScript>();
        if (step == Apply)
            script->answer(1); // the handed file's question: Don't save
        QImage result;
        switch (step) {
        case Apply:
            action("actionRasterizeShader")->trigger();
            result = MTestMainWindow::layerPixels(canvas());
            break;
        case ExportAsImage:
            result = exportWhole(exported);
            break;
        case Print:
            result = printed();
            break;
        case Copy:
            action("actionCopy")->trigger();
            result = QApplication::clipboard()->image();
            break;
        case TimeLine: {
            DTimeLine *line = timeLineTo(frames);
            QVERIFY(line);
            line->findChild<QToolButton *>(QStringLiteral("saveBtn"))->click();
            result = QImage(frames + QStringLiteral("/frame-0001.png"));
            line->close();
            break;
        }
        }
        QVERIFY2(landed, "the step ended before the window's events were passed between its parts");
        // The step's own document to its end, nothing asked about it
        // meanwhile. Print's render is over once its preview shows: the
        // handed picture may open under it.
        if (step != Print) {
            QCOMPARE(paintedSize(), QSizeF(kSide, kSide));
            QVERIFY(!script || !script->askedToSave());
        }
        QVERIFY(!result.isNull());
        QCOMPARE(result.size(), expected.size());
        QVERIFY(argb(result) == argb(expected));

        // Then the handed picture opens, after its question when the step
        // left changes.
        QTRY_COMPARE_WITH_TIMEOUT(paintedSize(), QSizeF(20, 20), 60000);
        if (script) {
            QCOMPARE(script->askedToSave(), step == Apply);
            QCOMPARE(script->pending(), 0);
        }
    }

    // A dialog that shows the document (Export as image's, the print's
    // preview, the time line's Replace question and the box that tells its
    // end) holds it while it is open: a file handed over meanwhile waits
    // until the last of them is gone, the step gives the document it showed,
    // and the handed file's question never shows beside another box.
    void dialogShowingTheDocumentHoldsIt_data()
    {
        QTest::addColumn<int>("step");
        QTest::newRow("export as image") << int(ExportAsImage);
        QTest::newRow("print") << int(Print);
        QTest::newRow("time line") << int(TimeLine);
    }

    void dialogShowingTheDocumentHoldsIt()
    {
        QFETCH(int, step);
        const QString picture = m_folder.filePath(QStringLiteral("handed.png"));
        const QString exported = m_folder.filePath(QStringLiteral("shown.png"));
        const QString frames = m_folder.filePath(QStringLiteral("shown-frames"));
        QVERIFY(QDir(m_folder.path()).mkpath(QStringLiteral("shown-frames")));
        const QImage expected = step == TimeLine ? canvas()->renderer()->frameImage(0, false)
                                                 : canvas()->renderer()->flattenedImage(QStringLiteral("basic"));
        QVERIFY(!expected.isNull());

        QSizeF sizeMeanwhile;
        const auto handOver = [&] {
            QVERIFY(m_painting.handOverPicture(picture));
            QTest::qWait(100);
            sizeMeanwhile = paintedSize();
        };
        QImage result;
        switch (step) {
        case ExportAsImage:
            result = exportWhole(exported, [&](QDialog *) { handOver(); });
            break;
        case Print:
            result = printed(handOver);
            break;
        default: {
            // A change to ask about, the pixels as they were.
            canvas()->undoStack()->undo();
            canvas()->undoStack()->setClean();
            canvas()->undoStack()->redo();
            QVERIFY(canvas()->isModified());
            // An earlier frame the export replaces, once asked.
            QImage earlier(4, 4, QImage::Format_ARGB32);
            earlier.fill(Qt::red);
            QVERIFY(earlier.save(frames + QStringLiteral("/frame-0001.png")));
            DTimeLine *line = timeLineTo(frames);
            QVERIFY(line);
            MTestDialogScript script;
            script.answer(0).answer(QMessageBox::Ok).answer(1); // Replace; Export done; Don't save
            // Each box stays a while before its answer: one shown inside
            // another is one shown over it.
            QStringList asked;
            int open = 0;
            int over = 0;
            script.observe([&](const MWidgetUtility::DialogRequest &request) {
                over += open > 0 ? 1 : 0;
                asked << request.text;
                ++open;
                if (asked.size() == 1)
                    handOver();
                else
                    QTest::qWait(100);
                --open;
            });
            line->findChild<QToolButton *>(QStringLiteral("saveBtn"))->click();
            result = QImage(frames + QStringLiteral("/frame-0001.png"));
            QTRY_COMPARE_WITH_TIMEOUT(asked.size(), 3, 30000);
            QCOMPARE(over, 0);
            QCOMPARE(asked.at(1), QStringLiteral("Export done."));
            QCOMPARE(asked.at(2), QStringLiteral("Open %1").arg(QDir::toNativeSeparators(picture)));
            QTRY_COMPARE_WITH_TIMEOUT(paintedSize(), QSizeF(20, 20), 30000);
            line->close();
            break;
        }
        }
        // The document the dialog showed, until it closed.
        QCOMPARE(sizeMeanwhile, QSizeF(kSide, kSide));
        QVERIFY(!result.isNull());
        QCOMPARE(result.size(), expected.size());
        QVERIFY(argb(result) == argb(expected));
        QTRY_COMPARE_WITH_TIMEOUT(paintedSize(), QSizeF(20, 20), 30000);
    }

    // The window closed at the first pass of events inside a step: the step
    // runs to its end whole, and only then does the window close, its
    // question about the step's changes after the step.
    void closeWaitsForTheStep_data()
    {
        QTest::addColumn<int>("step");
        QTest::newRow("apply") << int(Apply);
        QTest::newRow("export as image") << int(ExportAsImage);
    }

    void closeWaitsForTheStep()
    {
        QFETCH(int, step);
        MMainWindow *window = m_painting.window();
        const QString exported = m_folder.filePath(QStringLiteral("closing.png"));
        QImage expected;
        if (step == Apply) {
            action("actionRasterizeShader")->trigger();
            expected = MTestMainWindow::layerPixels(canvas());
            action("actionUndo")->trigger();
            QVERIFY(!canvas()->isModified());
        } else {
            expected = canvas()->renderer()->flattenedImage(QStringLiteral("basic"));
        }
        QVERIFY(!expected.isNull());

        bool closeAsked = false;
        auto *progress = new MWorkProgress(window);
        const MTestProgress closing(canvas()->parts().events,
                                    [window, progress, &closeAsked](const QString &what, qint64 done, qint64 total) {
                                        if (!closeAsked && done < total) {
                                            closeAsked = true;
                                            window->close();
                                        }
                                        return progress->step(what, done, total);
                                    });
        std::unique_ptr<MTestDialogScript> script;
        QImage result;
        if (step == Apply) {
            script = std::make_unique<MTestDialogScript>();
            script->answer(1); // the close's question: Don't save
            action("actionRasterizeShader")->trigger();
            result = MTestMainWindow::layerPixels(canvas());
        } else {
            result = exportWhole(exported);
        }
        QVERIFY2(closeAsked, "the step ended before the window's events were passed between its parts");
        QVERIFY(!script || !script->askedToSave());
        QVERIFY(!result.isNull());
        QCOMPARE(result.size(), expected.size());
        QVERIFY(argb(result) == argb(expected));

        QTRY_VERIFY_WITH_TIMEOUT(!window->isVisible(), 60000);
        if (script) {
            QVERIFY(script->askedToSave());
            QCOMPARE(script->pending(), 0);
        }
    }

    // The window manager's close (the title bar's button) once the Apply's
    // progress shows, when the window takes no input but the dialog's: the
    // close is kept, and done once the Apply ended whole, after its question.
    // Another message that carries the same first value is no close.
    void windowManagerCloseDuringTheProgress_data()
    {
        QTest::addColumn<QByteArray>("type");
        QTest::addColumn<bool>("closes");
        QTest::newRow("the window manager's protocol") << QByteArray("WM_PROTOCOLS") << true;
        QTest::newRow("another message") << QByteArray("KALMI_TEST_MESSAGE") << false;
    }

    void windowManagerCloseDuringTheProgress()
    {
        QFETCH(QByteArray, type);
        QFETCH(bool, closes);
        MTestXInput x;
        if (!x.usable())
            QSKIP("no X server to send the window manager's close through");
        MMainWindow *window = m_painting.window();
        action("actionRasterizeShader")->trigger();
        const QImage expected = MTestMainWindow::layerPixels(canvas());
        action("actionUndo")->trigger();
        QVERIFY(!canvas()->isModified());

        // Each part lasts past the wait before the progress shows; the close
        // is sent once it shows, and the parts go on until the server took
        // it, each a slice long, so that every part hands the events over:
        // a run of few parts would end first otherwise.
        bool sent = false;
        int passesAfter = 0;
        MDocumentEvents *events = canvas()->parts().events;
        MProgressHandler *progress = events->progressHandler();
        MTestDialogScript script;
        script.answer(1); // the close's question: Don't save
        {
            const MTestProgress closing(events, [&](const QString &step, qint64 done, qint64 total) {
                const bool shown = qobject_cast<QProgressDialog *>(QApplication::activeModalWidget());
                if (shown && !sent && done < total) {
                    sent = true;
                    x.clientMessage(window->winId(), type.constData(), "WM_DELETE_WINDOW");
                    x.sync();
                }
                const bool going = progress->step(step, done, total);
                if (going && done < total && (!shown || ++passesAfter < 10))
                    QThread::msleep(shown ? MEffectRun::slice : MWorkProgress::showAfter / 2);
                return going;
            });
            action("actionRasterizeShader")->trigger();
        }
        QVERIFY2(sent, "the progress never showed");
        QVERIFY2(passesAfter >= 10, "the step ended before the close came in");
        QVERIFY(!script.askedToSave());
        QVERIFY(argb(MTestMainWindow::layerPixels(canvas())) == argb(expected));
        if (!closes) {
            // What waited for the step's end is run by the events the end
            // queued.
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
            QVERIFY(window->isVisible());
            QVERIFY(!script.askedToSave());
            // A close after it is the window's own.
            x.closeWindow(window->winId());
            x.sync();
        }
        QTRY_VERIFY_WITH_TIMEOUT(!window->isVisible(), 30000);
        QVERIFY(script.askedToSave());
    }

    // Each request of the print preview for its pages, as it opens and as
    // the page's setup changes, draws the one picture rendered for the
    // print. The preview's engine takes pixmaps: an image drawn became a
    // copy of the whole picture at each request, which held the window 0.7 s
    // at 8000 x 8000.
    void printPreviewSharesThePicture()
    {
        bool previewed = false;
        QList<qint64> drawn;
        QImage shown;
        MTestModalDriver::onNextDialog("QPrintPreviewDialog", [&](QDialog *preview) {
            for (int request = 0; request < 2; ++request) {
                MTestCatchingPrinter printer;
                printer.catcher.asPreview = true;
                m_painting.window()->printPreview(&printer);
                drawn << printer.catcher.cacheKey;
                shown = printer.catcher.image;
            }
            auto *pages = preview->findChild<QPrintPreviewWidget *>();
            QVERIFY(pages);
            pages->fitInView();
            MTestScreenshot::keep(preview->grab(), QStringLiteral("heldstep-print-preview.png"));
            preview->reject();
        }, &previewed);
        action("actionPrint")->trigger();
        QVERIFY(previewed);
        QCOMPARE(drawn.size(), 2);
        QVERIFY(drawn.first() != 0);
        QCOMPARE(drawn.last(), drawn.first());
        QCOMPARE(shown.size(), paintedSize().toSize());
    }

    // The time line playing its frames (the current layer) while Apply runs
    // in parts: the layer shown stays the one the Apply bakes until it ends,
    // the Apply's result whole; the playing goes on after.
    void playingTimeLineWaitsForTheStep()
    {
        MMainWindow *window = m_painting.window();
        action("actionRasterizeShader")->trigger();
        const QImage expected = MTestMainWindow::layerPixels(canvas());
        action("actionUndo")->trigger();
        // A second layer, so that each tick shows the other one.
        QVERIFY(MTestMainWindow::trigger(window, "actionNewLayer"));
        canvas()->layers()->setCurrentRow(0);
        QVERIFY(canvas()->layers()->current()->hasShader());
        QVERIFY(MTestMainWindow::trigger(window, "actionTimeLine"));
        DTimeLine *line = window->findChild<DTimeLine *>();
        QVERIFY(line);
        line->setFrameRate(100);
        line->setIntervalDuration(10);
        line->findChild<QCheckBox *>(QStringLiteral("firstLayerAsBackgroundCb"))->setChecked(false);
        canvas()->layers()->setCurrentRow(0);

        int passes = 0;
        QList<int> rowsMeanwhile;
        auto *progress = new MWorkProgress(window);
        const MTestProgress watching(canvas()->parts().events, [this, progress, &passes, &rowsMeanwhile](
                                                                   const QString &what, qint64 done, qint64 total) {
            const bool going = progress->step(what, done, total);
            ++passes;
            // The events of the pass, timers included, have run.
            QTest::qWait(30);
            rowsMeanwhile << canvas()->layers()->currentRow();
            return going;
        });
        line->findChild<QToolButton *>(QStringLiteral("runBtn"))->setChecked(true);
        action("actionRasterizeShader")->trigger();
        QVERIFY(passes > 1);
        QCOMPARE(rowsMeanwhile.count(0), rowsMeanwhile.size());
        canvas()->layers()->setCurrentRow(0);
        QVERIFY(!canvas()->layers()->at(0)->hasShader());
        QVERIFY(argb(MTestMainWindow::layerPixels(canvas())) == argb(expected));
        // Playing again once the step ended.
        QTRY_COMPARE(canvas()->layers()->currentRow(), 1);
        line->findChild<QToolButton *>(QStringLiteral("runBtn"))->setChecked(false);
        line->close();
    }
};

QTEST_MAIN(TestHeldStepEndToEnd)
#include "tst_heldstependtoend.moc"
