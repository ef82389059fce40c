// A long run of an effect in the real window: Apply of invert on a large
// painted layer, and Export as image of it with invert live, each show the
// progress dialog while they go in parts, and its Cancel takes the run
// back: the layer's pixels, its effect and the history as they were, no
// step left, and no file written.

#include "mcanvas.h"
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
#include "mtestscreenshot.h"
#include "mtexturelayer.h"
#include "mundostack.h"

#include <QAction>
#include <QDialog>
#include <QFile>
#include <QProgressDialog>
#include <QPushButton>
#include <QTest>

namespace {
// Large enough that either run lasts past the moment the dialog shows.
constexpr int kSide = 4000;
enum Run { Apply, ExportAsImage };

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
        QTest::newRow("apply") << int(Apply);
        QTest::newRow("export as image") << int(ExportAsImage);
    }
    void cancelTakesTheRunBack()
    {
        QFETCH(int, run);
        const MShader *invert =
            effects()->findNamed(MShader::EffectShader, QStringLiteral("color"), QStringLiteral("invert"));
        QVERIFY(invert);
        QVERIFY(previewEffect(invert->description()));
        MTextureLayer *layer = canvas()->layers()->current();
        QCOMPARE(layer->shaderId(), invert->id());
        const QImage before = MTestMainWindow::layerPixels(canvas());
        const QStringList history = historyTexts(canvas()->undoStack());
        const QString exported = m_folder.filePath(QStringLiteral("picture.png"));

        // The painter cancels the run in its progress dialog.
        bool progressShown = false;
        MTestModalDriver::onNextDialog("QProgressDialog", [](QDialog *dialog) {
            MTestScreenshot::keep(dialog->window()->grab(), QStringLiteral("longeffectrun-progress.png"));
            auto *cancel = dialog->findChild<QPushButton *>();
            QVERIFY(cancel);
            cancel->click();
        }, &progressShown);
        MTestDialogScript files;
        if (run == Apply) {
            action("actionRasterizeShader")->trigger();
        } else {
            files.answerFile(exported);
            bool played = false;
            MTestModalDriver::onNextDialog("DExport", [](QDialog *dialog) {
                dialog->findChild<QPushButton *>(QStringLiteral("okButton"))->click();
            }, &played);
            action("actionExportAsImage")->trigger();
            QVERIFY(played);
        }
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
    }
};

QTEST_MAIN(TestLongEffectRunEndToEnd)
#include "tst_longeffectrunendtoend.moc"
