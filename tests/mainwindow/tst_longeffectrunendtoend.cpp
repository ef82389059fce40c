// A long run of an effect in the real window: Apply of invert on a large
// painted layer, a merge of a layer with invert live into the one below,
// and Export as image with invert live, each show the progress dialog while
// they go in parts, and its Cancel takes the run back: the layer's pixels,
// its effect and the history as they were, the step that could be redone
// included, no step left, and no file written. The export's file is encoded
// beside the window too, with a progress dialog of its own. The run's own
// end goes in parts as well, the document held: the take-back of a Cancel,
// which leaves each tile with its smaller levels, and the backups of the
// step a new one drops.

#include "mcanvas.h"
#include "mdocumentevents.h"
#include "meffectrun.h"
#include "mlayerstack.h"
#include "mmainwindow.h"
#include "mpaper.h"
#include "mshader.h"
#include "mshaderlist.h"
#include "mtestcanvas.h"
#include "mtestdialogscript.h"
#include "mtestmainwindow.h"
#include "mtestmodaldriver.h"
#include "mtestpaintingrig.h"
#include "mtestprogress.h"
#include "mtestscreenshot.h"
#include "mtexturelayer.h"
#include "mtexturetile.h"
#include "mundostack.h"
#include "mworkprogress.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QPointer>
#include <QFile>
#include <QProgressDialog>
#include <QPushButton>
#include <QTest>
#include <QThread>
#include <QTimer>

namespace {
// Large enough that either run lasts past the moment the dialog shows.
constexpr int kSide = 4000;
enum Run { Apply, ExportAsImage, Merge };

QStringList historyTexts(const MUndoStack *stack)
{
    QStringList texts;
    for (int i = 0; i < stack->count(); ++i)
        texts << stack->text(i);
    return texts << QString::number(stack->index());
}
} // namespace

class TestLongEffectRunEndToEnd : public MTestPaintingRig
{
    Q_OBJECT

    // File > Export as image, OK in its dialog, the file named path; false
    // when the dialog never showed.
    bool exportAsImage(MTestDialogScript *files, const QString &path)
    {
        files->answerFile(path);
        return pressInDialog("actionExportAsImage", "DExport", QStringLiteral("okButton"));
    }

private slots:
    void init()
    {
        QVERIFY(m_painting.open(QSize(kSide, kSide)));
        canvas()->makeCurrent();
        MTestCanvas::paintRect(canvas()->layers()->current(), canvas()->paper()->paintedRect().toRect(),
                               qRgba(60, 120, 200, 255));
    }

    void cleanup() { m_painting.close(); }

    void cancelTakesTheRunBack_data()
    {
        QTest::addColumn<int>("run");
        // The same run done whole and undone first: Ctrl+Y would redo it.
        QTest::addColumn<bool>("undoneFirst");
        QTest::newRow("apply") << int(Apply) << false;
        QTest::newRow("export as image") << int(ExportAsImage) << false;
        QTest::newRow("apply after an apply undone") << int(Apply) << true;
        QTest::newRow("merge after a merge undone") << int(Merge) << true;
    }
    void cancelTakesTheRunBack()
    {
        QFETCH(int, run);
        QFETCH(bool, undoneFirst);
        const MShader *invert =
            effects()->findNamed(MShader::EffectShader, QStringLiteral("color"), QStringLiteral("invert"));
        QVERIFY(invert);
        if (run == Merge) {
            // Invert live on a layer over the painted one, painted on half of it.
            action("actionNewLayer")->trigger();
            QCOMPARE(canvas()->layers()->count(), 2);
            canvas()->makeCurrent();
            MTestCanvas::paintRect(canvas()->layers()->current(), QRect(0, 0, kSide / 2, kSide),
                                   qRgba(200, 40, 90, 255));
        }
        QVERIFY(previewEffect(invert->description()));
        const QString exported = m_folder.filePath(QStringLiteral("picture.png"));
        const auto start = [&]() {
            if (run == Apply)
                action("actionRasterizeShader")->trigger();
            else if (run == Merge)
                action("actionMergeLayerWithLower")->trigger();
        };
        QImage done;
        const int undoneAt = canvas()->undoStack()->index();
        if (undoneFirst) {
            start();
            QVERIFY(!canvas()->layers()->current()->hasShader());
            done = MTestMainWindow::layerPixels(canvas(), 0);
            action("actionUndo")->trigger();
            QVERIFY(canvas()->undoStack()->canRedo());
        }
        MTextureLayer *layer = canvas()->layers()->current();
        QCOMPARE(layer->shaderId(), invert->id());
        const QImage before = MTestMainWindow::layerPixels(canvas());
        const QStringList history = historyTexts(canvas()->undoStack());

        // The painter cancels the run in its progress dialog.
        bool progressShown = false;
        MTestModalDriver::onNextDialog("QProgressDialog", [](QDialog *dialog) {
            MTestScreenshot::keep(dialog->window()->grab(), QStringLiteral("longeffectrun-progress.png"));
            auto *cancel = dialog->findChild<QPushButton *>();
            QVERIFY(cancel);
            cancel->click();
        }, &progressShown);
        MTestDialogScript files;
        if (run == ExportAsImage)
            QVERIFY(exportAsImage(&files, exported));
        else
            start();
        QVERIFY2(progressShown, "no progress dialog while the run went");
        // Cancelled, nothing is told: the painter asked for it.
        for (const MWidgetUtility::DialogRequest &request : files.requests())
            QVERIFY2(request.kind != MWidgetUtility::MessageDialog, qPrintable(request.text));

        // The layer, its effect and the history as they were; no file.
        QCOMPARE(layer->shaderId(), invert->id());
        QVERIFY(layer->isShaderActive());
        QCOMPARE(historyTexts(canvas()->undoStack()), history);
        QVERIFY(MTestMainWindow::layerPixels(canvas()) == before);
        QVERIFY(!QFile::exists(exported));
        MTestScreenshot::keepSettled([this]() { return m_painting.window()->grab(); },
                                     QStringLiteral("longeffectrun-cancelled-%1.png").arg(run));
        if (!undoneFirst)
            return;
        // Ctrl+Y redoes the run done whole.
        action("actionRedo")->trigger();
        QCOMPARE(canvas()->undoStack()->index(), undoneAt + 1);
        QVERIFY(MTestMainWindow::layerPixels(canvas(), 0) == done);
    }

    void endGoesInParts_data()
    {
        QTest::addColumn<int>("run");
        // Cancelled as the progress shows, or done to the end after the same
        // run undone, whose step it then drops.
        QTest::addColumn<bool>("cancelled");
        QTest::newRow("apply cancelled") << int(Apply) << true;
        QTest::newRow("merge cancelled") << int(Merge) << true;
        QTest::newRow("apply dropping the one undone") << int(Apply) << false;
    }
    void endGoesInParts()
    {
        QFETCH(int, run);
        QFETCH(bool, cancelled);
        const MShader *invert =
            effects()->findNamed(MShader::EffectShader, QStringLiteral("color"), QStringLiteral("invert"));
        QVERIFY(invert);
        if (run == Merge) {
            action("actionNewLayer")->trigger();
            canvas()->makeCurrent();
            MTestCanvas::paintRect(canvas()->layers()->current(), QRect(0, 0, kSide, kSide / 2),
                                   qRgba(200, 40, 90, 255));
        }
        QVERIFY(previewEffect(invert->description()));
        const auto start = [&]() {
            action(run == Apply ? "actionRasterizeShader" : "actionMergeLayerWithLower")->trigger();
        };
        if (!cancelled) {
            start();
            action("actionUndo")->trigger();
            QVERIFY(canvas()->undoStack()->canRedo());
        }
        const int index = canvas()->undoStack()->index();
        const QStringList history = historyTexts(canvas()->undoStack());
        const QImage before = MTestMainWindow::layerPixels(canvas(), 0);
        // Every tile with its smaller levels, as the view leaves those it shows.
        const QList<MTextureLayer *> layers = canvas()->layers()->layers();
        canvas()->makeCurrent();
        for (MTextureLayer *layer : layers)
            for (int i = 0; i < layer->tileCount(); ++i)
                layer->tile(i)->updateMipmaps();

        // The window's passes of events once the progress ended. One as long
        // as a slice fills the next: a part then follows each of them.
        MDocumentEvents *events = canvas()->parts().events;
        MProgressHandler *progress = events->progressHandler();
        QVERIFY2(progress, "the window hands no events over between parts");
        int passes = 0;
        QStringList wrong;
        const auto pass = [&]() {
            if (!events->isHeld())
                wrong << QStringLiteral("the document was not held at pass %1").arg(passes);
            // Between the drops the history is whole, the new step on it.
            if (!cancelled && (canvas()->undoStack()->index() != index + 1 || canvas()->undoStack()->canRedo()))
                wrong << QStringLiteral("the history was not whole at pass %1").arg(passes);
            if (++passes < 3)
                QThread::msleep(MEffectRun::slice);
            progress->pass();
            if (passes == 2)
                MTestScreenshot::keepSettled([this]() { return m_painting.window()->grab(); },
                                             QStringLiteral("longeffectrun-end-%1-%2.png").arg(run).arg(cancelled));
        };
        bool progressShown = false;
        {
            // The Cancel comes once the dialog is up and three slices of parts
            // are done, each of which the end takes back: a loaded machine's
            // first part may last as long as the dialog's wait.
            int asked = 0;
            const MTestProgress slow(
                events,
                [&](const QString &step, qint64 done, qint64 total) {
                    auto *dialog = qobject_cast<QProgressDialog *>(QApplication::activeModalWidget());
                    if (cancelled && !progressShown && dialog && done > 0 && ++asked > 3) {
                        progressShown = true;
                        dialog->findChild<QPushButton *>()->click();
                    }
                    const bool going = progress->step(step, done, total);
                    if (!going || done >= total)
                        QThread::msleep(MEffectRun::slice);
                    return going;
                },
                pass);
            start();
        }
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QLatin1Char('\n'))));
        QVERIFY2(passes >= 3, qPrintable(QStringLiteral("%1 passes of events in the end").arg(passes)));
        if (!cancelled) {
            QCOMPARE(canvas()->undoStack()->index(), index + 1);
            QVERIFY(!canvas()->undoStack()->canRedo());
            QVERIFY(!canvas()->layers()->current()->hasShader());
            action("actionUndo")->trigger();
            QVERIFY(MTestMainWindow::layerPixels(canvas(), 0) == before);
            return;
        }
        QVERIFY2(progressShown, "no progress dialog while the run went");
        QCOMPARE(historyTexts(canvas()->undoStack()), history);
        QVERIFY(MTestMainWindow::layerPixels(canvas(), 0) == before);
        // The view's next frame has no level to rebuild.
        QCOMPARE(canvas()->layers()->layers(), layers);
        for (int row = 0; row < layers.size(); ++row)
            for (int i = 0; i < layers.at(row)->tileCount(); ++i)
                QVERIFY2(!layers.at(row)->tile(i)->mipmapsDirty(),
                         qPrintable(QStringLiteral("tile %1 of the layer at %2 has stale levels").arg(i).arg(row)));
    }

    // A merge of a layer with a live effect bakes the effect, then merges:
    // one step to the painter, with one progress dialog from its start to
    // its end, never one closed and another opened; the merged pixels are
    // those of the merge done without a look at its progress.
    void mergeShowsOneProgress()
    {
        const MShader *invert =
            effects()->findNamed(MShader::EffectShader, QStringLiteral("color"), QStringLiteral("invert"));
        QVERIFY(invert);
        action("actionNewLayer")->trigger();
        canvas()->makeCurrent();
        MTestCanvas::paintRect(canvas()->layers()->current(), QRect(0, 0, kSide, kSide / 2), qRgba(200, 40, 90, 255));
        QVERIFY(previewEffect(invert->description()));
        action("actionMergeLayerWithLower")->trigger();
        QCOMPARE(canvas()->layers()->count(), 1);
        const QImage merged = MTestMainWindow::layerPixels(canvas(), 0);
        action("actionUndo")->trigger();
        QCOMPARE(canvas()->layers()->count(), 2);

        // Each part lasts past the wait before a progress shows, however
        // fast the machine draws it; every dialog shown is counted.
        MDocumentEvents *events = canvas()->parts().events;
        MProgressHandler *progress = events->progressHandler();
        QList<QPointer<QProgressDialog>> seen;
        {
            const MTestProgress counting(events, [&](const QString &step, qint64 done, qint64 total) {
                auto *dialog = qobject_cast<QProgressDialog *>(QApplication::activeModalWidget());
                if (dialog && !seen.contains(dialog))
                    seen << dialog;
                const bool going = progress->step(step, done, total);
                if (going && done < total && !qobject_cast<QProgressDialog *>(QApplication::activeModalWidget()))
                    QThread::msleep(MWorkProgress::showAfter / 2);
                return going;
            });
            action("actionMergeLayerWithLower")->trigger();
        }
        QCOMPARE(seen.size(), 1);
        QTRY_VERIFY(!seen.first());
        QCOMPARE(canvas()->layers()->count(), 1);
        QVERIFY(MTestMainWindow::layerPixels(canvas(), 0) == merged);
    }

    // Encoding a large picture takes seconds after its render: the window
    // answers meanwhile with its own progress dialog, whose Cancel leaves
    // no file, no temporary beside it and nothing told.
    void cancelWhileTheFileIsWritten()
    {
        // Pixels that do not pack away, so that the encoding lasts.
        MTestCanvas::paintPixels(canvas()->layers()->current(), canvas()->paper()->paintedRect().toRect(),
                                 [](const QPoint &p) {
                                     const quint32 h = quint32(p.x()) * 2654435761u ^ quint32(p.y()) * 40503u;
                                     return qRgba(int(h & 0xff), int((h >> 8) & 0xff), int((h >> 16) & 0xff), 255);
                                 });
        QVERIFY(QDir(m_folder.path()).mkpath(QStringLiteral("export")));
        const QString exported = m_folder.filePath(QStringLiteral("export/picture.png"));
        const QString writing = QCoreApplication::translate("DExport", "Write the image file");
        bool writeShown = false;
        QTimer poll;
        poll.setInterval(10);
        connect(&poll, &QTimer::timeout, this, [&]() {
            auto *dialog = qobject_cast<QProgressDialog *>(QApplication::activeModalWidget());
            if (!dialog || !dialog->isVisible() || dialog->labelText() != writing || writeShown)
                return;
            writeShown = true;
            MTestScreenshot::keep(dialog->window()->grab(), QStringLiteral("longeffectrun-writing.png"));
            dialog->findChild<QPushButton *>()->click();
        });
        poll.start();
        MTestDialogScript files;
        QVERIFY(exportAsImage(&files, exported));
        poll.stop();
        QVERIFY2(writeShown, "no progress dialog while the file was written");
        for (const MWidgetUtility::DialogRequest &request : files.requests())
            QVERIFY2(request.kind != MWidgetUtility::MessageDialog, qPrintable(request.text));
        QVERIFY(!QFile::exists(exported));
        QCOMPARE(QDir(m_folder.filePath(QStringLiteral("export"))).entryList(QDir::Files | QDir::Hidden),
                 QStringList());
    }
};

QTEST_MAIN(TestLongEffectRunEndToEnd)
#include "tst_longeffectrunendtoend.moc"
