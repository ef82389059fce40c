// A second start hands a picture over while a modal dialog that reads the
// document is open in the real window. The dialog acts on the document it
// was opened on, whatever the painter then types or presses, and the handed
// picture opens only once the dialog has closed: after the question about
// the changes the dialog made, which saves them to the file they belong to.

#include "mcanvas.h"
#include "mlayerstack.h"
#include "mmainwindow.h"
#include "mpaper.h"
#include "mshaderobject.h"
#include "msliderspinbox.h"
#include "mtestdialogscript.h"
#include "mtestmainwindow.h"
#include "mtestmodaldriver.h"
#include "mtestpaintingrig.h"
#include "mtestscreenshot.h"
#include "mtexturelayer.h"
#include "mtool.h"
#include "mtransform.h"
#include "mundostack.h"
#include "mwidget.h"

#include <QAction>
#include <QCheckBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSlider>
#include <QSpinBox>
#include <QTest>
#include <QToolBar>

namespace {
const QSizeF kOwnSize(300, 200);
// What MTestPaintingWindow::handOverPicture writes.
const QSizeF kHandedSize(20, 20);
const QString kEffect = QStringLiteral("brightness and contrast");
const QString kTypedName = QStringLiteral("Typed under the hand-over");

enum Dialog { EditLayer, EffectSettings, ChangePaper, Properties, NewDocument, Settings, ComicStripSettings, ContextPanel };
enum Answer { Ok, Cancel };

// Each dialog's class, and the window's command that opens it (none where
// the painter reaches it otherwise), in the order of Dialog.
const struct
{
    const char *dialogClass;
    const char *command;
} kDialogs[] = {
    {"DLayerEdit", "actionEditLayer"},
    {"DShaderParams", "actionEdit_layer_effect_settings"},
    {"DPaper", "actionChangePaper"},
    {"DProperties", "actionProperties"},
    {"DNewDocument", "actionFileNew"},
    {"DSettings", "actionEditSettings"},
    {"DComicStrip", nullptr},
    {"DContext", nullptr},
};

void press(QDialog *dialog, const char *button)
{
    if (auto *pushed = dialog->findChild<QPushButton *>(QLatin1String(button)))
        pushed->click();
}
} // namespace

class TestHandedUnderDialogsEndToEnd : public MTestPaintingRig
{
    Q_OBJECT

    QSizeF paintedSize() const { return canvas()->paper()->paintedRect().size(); }

    // Opens the dialog as a painter does.
    bool open(Dialog dialog)
    {
        MMainWindow *window = m_painting.window();
        if (kDialogs[dialog].command)
            return MTestMainWindow::trigger(window, kDialogs[dialog].command);
        if (dialog == ContextPanel) {
            // Ctrl and the right button on the canvas; the panel takes the release.
            MTestMainWindow::mouse(m_painting.view(), QEvent::MouseButtonPress,
                                   m_painting.view()->transform()->map(QPointF(0, 0)), Qt::RightButton,
                                   Qt::RightButton, Qt::ControlModifier);
            return true;
        }
        // The comic strip tool's bar's Settings.
        if (!MTestMainWindow::trigger(window, "actionComicStripTool"))
            return false;
        auto *bar = window->findChild<QToolBar *>(QStringLiteral("comicStripToolBar"));
        for (QAction *command : bar ? bar->actions() : QList<QAction *>()) {
            if (command->text() == QLatin1String("Settings") && bar->widgetForAction(command)) {
                QTest::mouseClick(bar->widgetForAction(command), Qt::LeftButton);
                return true;
            }
        }
        return false;
    }

    // What the painter types in the dialog, then the answer.
    static void play(Dialog dialog, Answer answer, QDialog *shown)
    {
        switch (dialog) {
        case EditLayer:
            MTestModalDriver::typeOver(shown->findChild<QLineEdit *>(QStringLiteral("nameEdit")), kTypedName);
            press(shown, answer == Ok ? "btnOk" : "btnCancel");
            break;
        case EffectSettings: {
            const QList<MSliderSpinbox *> values = shown->findChildren<MSliderSpinbox *>();
            if (!values.isEmpty()) {
                MSliderSpinbox *value = values.first();
                value->set_value(value->value() > (value->minimum() + value->maximum()) / 2 ? value->minimum()
                                                                                               : value->maximum());
            }
            if (answer == Ok)
                press(shown, "previewButton");
            else
                shown->reject();
            break;
        }
        case ChangePaper:
            shown->findChild<QCheckBox *>(QStringLiteral("cbLock"))->setChecked(false);
            MTestModalDriver::typeOver(shown->findChild<QSpinBox *>(QStringLiteral("widthSpinBox")),
                                       QStringLiteral("400"));
            press(shown, answer == Ok ? "btnOk" : "btnCancel");
            break;
        case Properties:
            shown->reject();
            break;
        case NewDocument:
            press(shown, answer == Ok ? "btnCreate" : "btnCancel");
            break;
        case Settings:
            press(shown, answer == Ok ? "btnOk" : "BtnCancel");
            break;
        case ComicStripSettings:
            MTestModalDriver::typeOver(shown->findChild<QSpinBox *>(QStringLiteral("editRows")), QStringLiteral("3"));
            press(shown, answer == Ok ? "btnOk" : "btnCancel");
            break;
        case ContextPanel:
            shown->findChild<QSlider *>(QStringLiteral("opacitySlider"))->setValue(40);
            QTest::keyClick(shown, Qt::Key_Escape);
            break;
        }
    }

private slots:
    void init() { QVERIFY(m_painting.open(kOwnSize.toSize())); }

    void cleanup() { m_painting.close(); }

    void dialogActsOnTheDocumentItRead_data()
    {
        QTest::addColumn<int>("dialog");
        QTest::addColumn<int>("answer");
        // Whether the answer changes the document the dialog was opened on.
        QTest::addColumn<bool>("changes");
        QTest::newRow("edit layer, name typed, ok") << int(EditLayer) << int(Ok) << true;
        QTest::newRow("edit layer, name typed, cancel") << int(EditLayer) << int(Cancel) << false;
        QTest::newRow("effect settings, value changed, preview") << int(EffectSettings) << int(Ok) << true;
        QTest::newRow("effect settings, value changed, cancel") << int(EffectSettings) << int(Cancel) << false;
        QTest::newRow("change paper, width typed, ok") << int(ChangePaper) << int(Ok) << true;
        QTest::newRow("change paper, width typed, cancel") << int(ChangePaper) << int(Cancel) << false;
        QTest::newRow("properties, close") << int(Properties) << int(Cancel) << false;
        QTest::newRow("new document, create") << int(NewDocument) << int(Ok) << false;
        QTest::newRow("new document, cancel") << int(NewDocument) << int(Cancel) << false;
        QTest::newRow("settings, ok") << int(Settings) << int(Ok) << false;
        QTest::newRow("comic strip settings, rows typed, ok") << int(ComicStripSettings) << int(Ok) << false;
        QTest::newRow("context panel, opacity slid") << int(ContextPanel) << int(Ok) << true;
    }

    void dialogActsOnTheDocumentItRead()
    {
        QFETCH(int, dialog);
        QFETCH(int, answer);
        QFETCH(bool, changes);
        const auto shown = Dialog(dialog);
        const QString picture = m_folder.filePath(QStringLiteral("handed.png"));
        const QString kept = m_folder.filePath(QStringLiteral("kept.kxd"));
        if (shown == EffectSettings) {
            QVERIFY(previewEffect(kEffect));
            canvas()->undoStack()->setClean();
        }
        const MShaderObject::ShaderState effectBefore = canvas()->layers()->current()->shaderState();
        const QString nameBefore = canvas()->layers()->current()->name();

        // The handed picture's question about the dialog's changes: Save, as kept.kxd.
        MTestDialogScript script;
        script.answer(0).answerFile(kept);
        bool played = false;
        QSizeF sizeMeanwhile;
        int layersMeanwhile = -1;
        MTestModalDriver::onNextDialog(kDialogs[shown].dialogClass, [&](QDialog *open) {
            // Taken in at once when nothing holds it up: the document would
            // be replaced under the dialog by now.
            QVERIFY(m_painting.handOverPicture(picture));
            sizeMeanwhile = paintedSize();
            layersMeanwhile = canvas()->layers()->count();
            if (shown == EditLayer)
                MTestScreenshot::keepSettled([this] { return m_painting.window()->screen()->grabWindow(0); },
                                             QStringLiteral("handed-under-layer-dialog.png"));
            play(shown, Answer(answer), open);
        }, &played);
        QVERIFY(open(shown));
        QVERIFY2(played, "the dialog never showed");
        QCOMPARE(sizeMeanwhile, kOwnSize);
        QCOMPARE(layersMeanwhile, 1);

        // Then the handed picture opens, untouched by the dialog.
        QTRY_COMPARE_WITH_TIMEOUT(paintedSize(), kHandedSize, 30000);
        QVERIFY(!canvas()->isModified());
        QCOMPARE(canvas()->layers()->count(), 1);
        QCOMPARE(script.askedToSave(), changes);
        if (!changes)
            return;
        // What the dialog did went into the document it was opened on.
        QCOMPARE(script.pending(), 0);
        QVERIFY(canvas()->loadFromFile(kept));
        MTextureLayer *layer = canvas()->layers()->current();
        QVERIFY(layer);
        switch (shown) {
        case EditLayer:
            QCOMPARE(layer->name(), kTypedName);
            break;
        case EffectSettings:
            QCOMPARE(layer->shaderState().id, effectBefore.id);
            QVERIFY(layer->shaderState().values != effectBefore.values);
            QCOMPARE(layer->name(), nameBefore);
            break;
        case ChangePaper:
            QCOMPARE(paintedSize(), QSizeF(400, kOwnSize.height()));
            break;
        case ContextPanel:
            QCOMPARE(qRound(layer->opacity() * 100), 40);
            break;
        default:
            QFAIL("no change expected");
        }
    }
};

QTEST_MAIN(TestHandedUnderDialogsEndToEnd)
#include "tst_handedunderdialogsendtoend.moc"
