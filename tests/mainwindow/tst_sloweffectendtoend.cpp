// An imported effect whose main loops for ever, or a very long while,
// previewed on a picture of 1000 x 1000 pixels in the real window: the
// window answers the keyboard within seconds, the painter removes the effect
// with its shortcut, and the document saved with the effect live opens again
// and answers. The view shows the layer without the effect and says which
// effect it left out; the document keeps the effect. Apply on an effect the
// view left out is refused at once in the view's words, the layer as it
// was; a quick effect applies. So are Merge with lower and Export as image,
// of all layers or of the current one, and Apply of a hidden effect,
// whatever it is: the layers, the history and the folder as they were; with
// invert shown, each of them works.

#include "mcanvas.h"
#include "mlayerstack.h"
#include "mlogger.h"
#include "mmainwindow.h"
#include "mshader.h"
#include "mshaderlist.h"
#include "mshaderwidget.h"
#include "mpaper.h"
#include "mtesteffectlist.h"
#include "mtestdialogscript.h"
#include "mtestfolder.h"
#include "mtestmainwindow.h"
#include "mtestmodaldriver.h"
#include "mtestpaintingrig.h"
#include "mtestscreenshot.h"
#include "mtestxinput.h"
#include "mtexturelayer.h"
#include "mundostack.h"
#include "mwidget.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QDir>
#include <QDockWidget>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QStatusBar>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include <X11/keysym.h>

#include <functional>
#include <memory>

namespace {
constexpr int W = 1000;
constexpr int H = 1000;
// How long the window may take to answer.
constexpr qint64 kAnswer = 3000;
// How long a refused run may take to say so, and a key to be taken after it.
constexpr qint64 kRefused = 2000;
constexpr qint64 kKeyAfterRefusal = 1000;
enum Run { MergeWithLower, ExportAsImage, ApplyHidden, ExportCurrentLayer };
// A dab, and a point of the page the dab does not reach.
const QPointF kDab(0, 0);
const QPointF kClear(300, 300);

// Counts the key presses of one key the application takes, wherever they go.
class KeyWatch : public QObject
{
public:
    explicit KeyWatch(int key)
        : m_key(key)
    {
        qApp->installEventFilter(this);
    }
    ~KeyWatch() override { qApp->removeEventFilter(this); }
    bool seen() const { return m_seen; }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == m_key)
            m_seen = true;
        return false;
    }

private:
    int m_key;
    bool m_seen = false;
};

// Milliseconds from the key going in to the application taking it, with
// a frame of the view drawn before it reads its input; -1 when it never came.
qint64 keyAnswer(MWidget *view, const std::function<void()> &press, const std::function<bool()> &taken)
{
    QElapsedTimer clock;
    clock.start();
    press();
    view->repaint();
    if (!QTest::qWaitFor(taken, 120000))
        return -1;
    return clock.elapsed();
}

// The keys typed on the X server, to the window that has its focus.
qint64 keyAnswer(MWidget *view, MTestXInput *keyboard, const QList<unsigned long> &keys,
                 const std::function<bool()> &taken)
{
    return keyAnswer(view, [&]() {
        keyboard->chord(keys);
        keyboard->sync();
    }, taken);
}

// Shift, typed on the X server or, to a modal dialog (whose window the X
// server does not give the focus without a window manager), queued for it.
qint64 shiftAnswer(MWidget *view, MTestXInput *keyboard, QWidget *dialog = nullptr)
{
    KeyWatch watch(Qt::Key_Shift);
    if (!dialog)
        return keyAnswer(view, keyboard, {XK_Shift_L}, [&watch]() { return watch.seen(); });
    return keyAnswer(view, [dialog]() {
        QCoreApplication::postEvent(dialog, new QKeyEvent(QEvent::KeyPress, Qt::Key_Shift, Qt::ShiftModifier));
    }, [&watch]() { return watch.seen(); });
}

// A box the run shows: when, what it says, and how soon a key is taken
// while it is up.
struct Box
{
    bool shown = false;
    QString text;
    qint64 after = -1;
    qint64 keyAnswer = -1;
    QElapsedTimer clock;
};

// Watches for the next box from now on, its picture kept under the name.
// What it showed is shared with the watch, which outlives a row without one.
std::shared_ptr<Box> watchForBox(MWidget *view, const QString &screenshot)
{
    auto box = std::make_shared<Box>();
    MTestModalDriver::onNextDialog("QMessageBox", [box, screenshot, shown = QPointer<MWidget>(view)](QDialog *dialog) {
        box->shown = true;
        box->after = box->clock.elapsed();
        box->text = static_cast<QMessageBox *>(dialog)->text();
        if (shown)
            box->keyAnswer = shiftAnswer(shown, nullptr, dialog);
        MTestScreenshot::keepSettled([dialog]() { return dialog->grab(); }, screenshot);
    });
    box->clock.start();
    return box;
}

// Where no box is expected no watch is left behind, which would take the
// box of a later row: a script takes any message instead. Whether it took one.
bool tookMessage(const MTestDialogScript &script, QString *text)
{
    for (const MWidgetUtility::DialogRequest &request : script.requests()) {
        if (request.kind == MWidgetUtility::MessageDialog) {
            *text = request.text;
            return true;
        }
    }
    return false;
}
} // namespace

class TestSlowEffectEndToEnd : public MTestPaintingRig
{
    Q_OBJECT

private:
    // The effect's row clicked in the effect list, then the Preview command.
    // The settings dialog is played by the script while it is open.
    bool preview(const QString &description, const std::function<void(QDialog *)> &script)
    {
        m_painting.window()->showPanel(
            m_painting.window()->findChild<QDockWidget *>(QStringLiteral("shaderDockWidget")));
        QTableView *list = m_painting.window()->shaderWidget()->tableView();
        if (!MTestEffectList::click(list, description).isValid())
            return false;
        bool played = false;
        MTestModalDriver::onNextDialog("DShaderParams", script, &played);
        action("actionPreviewShader")->trigger();
        return played;
    }

private slots:
    // A fresh window, and a red dab on the picture.
    void init()
    {
        QVERIFY(m_painting.open(QSize(W, H)));
        m_painting.paintWith(30.0, 1.0, Qt::red);
        QVERIFY(MTestMainWindow::drag(m_painting.view(), kDab - QPointF(20, 0), kDab + QPointF(20, 0), 6));
    }

    void cleanup() { m_painting.close(); }

    void slowEffectKeepsTheWindowAnswering_data()
    {
        QTest::addColumn<QString>("loop");
        // Each loop's end depends on the layer, so that no compiler can drop it.
        QTest::newRow("endless while") << QStringLiteral("while (k >= 0.0) {\n    k += c.a + 1.0;\n}\n");
        QTest::newRow("for to 200,000") << QStringLiteral("for (int i = 0; i < 200000; ++i) {\n"
                                                          "    k += sin(float(i) + c.a);\n}\n");
        QTest::newRow("nested endless loops") << QStringLiteral("do {\n"
                                                                "    for (float j = 0.0; j >= 0.0; j += 1.0)\n"
                                                                "        k += c.a + 1.0;\n"
                                                                "} while (k > -1.0);\n");
    }
    void slowEffectKeepsTheWindowAnswering()
    {
        QFETCH(QString, loop);
        MTestXInput keyboard;
        if (!keyboard.usable())
            QSKIP("no XTest on this X server");
        // Green wherever the effect is drawn.
        const QString description = QStringLiteral("slow %1").arg(QTest::currentDataTag());
        MShader *effect = importEffect(description, QStringLiteral("@main\n"
                                                             "vec4 c = texture(f_currentLayerTexture, v_texCoords0);\n"
                                                             "float k = 0.0;\n")
                                                  + loop
                                                  + QStringLiteral("f_color = vec4(0.0, min(k, 1.0), 0.0, 1.0)"
                                                                   " * f_opacity;\n"));
        QVERIFY(effect);
        const QString name = QStringLiteral("tests/") + description;
        MWidget *view = m_painting.view();
        MTextureLayer *layer = canvas()->layers()->current();

        // The settings dialog holds the keyboard while the view draws the
        // layer with the effect behind it.
        qint64 inDialog = -1;
        QVERIFY(preview(description, [&](QDialog *dialog) {
            inDialog = shiftAnswer(view, &keyboard, dialog);
            MTestScreenshot::keepSettled([this]() { return m_painting.window()->grab(); }, QStringLiteral("sloweffect-preview.png"));
            dialog->findChild<QPushButton *>(QStringLiteral("previewButton"))->click();
        }));
        QCOMPARE(layer->shaderId(), effect->id());
        // Saved with the effect live.
        const QString path = m_folder.filePath(QStringLiteral("slow-%1.kxd").arg(effect->id()));
        QVERIFY(canvas()->saveToFile(path));

        // Removed with its shortcut.
        m_painting.window()->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_painting.window()));
        const qint64 toRemove = keyAnswer(view, &keyboard, {XK_Control_L, XK_Shift_L, XK_j},
                                          [layer]() { return !layer->hasShader(); });

        // Opened again in a window of its own.
        m_painting.close();
        QVERIFY(m_painting.open(QSize(W, H)));
        QVERIFY(m_painting.window()->openFile(path));
        QVERIFY(canvas()->layers()->current());
        const qint64 reopened = shiftAnswer(m_painting.view(), &keyboard);
        MTestScreenshot::keepSettled([this]() { return m_painting.window()->grab(); }, QStringLiteral("sloweffect-reopened.png"));

        qInfo("key in the dialog: %lld ms; removed after %lld ms; key after reopening: %lld ms", inDialog,
              toRemove, reopened);
        QVERIFY2(inDialog >= 0 && inDialog < kAnswer, qPrintable(QString::number(inDialog)));
        QVERIFY2(toRemove >= 0 && toRemove < kAnswer, qPrintable(QString::number(toRemove)));
        QVERIFY2(reopened >= 0 && reopened < kAnswer, qPrintable(QString::number(reopened)));

        // The document keeps the effect; the view shows the layer without it
        // and says which effect it left out.
        MTextureLayer *kept = canvas()->layers()->current();
        QCOMPARE(kept->shaderId(), effect->id());
        QVERIFY(kept->isShaderActive());
        QTRY_VERIFY_WITH_TIMEOUT(m_painting.view()->text().contains(name), 10000);
        QVERIFY2(m_painting.window()->messageLabel()->text().contains(name)
                     || m_painting.window()->statusBar()->currentMessage().contains(name),
                 qPrintable(m_painting.window()->statusBar()->currentMessage()));
        const QColor dab = MTestMainWindow::shownAt(m_painting.view(), kDab);
        const QColor clear = MTestMainWindow::shownAt(m_painting.view(), kClear);
        QVERIFY2(dab.red() > 200 && dab.green() < 60, qPrintable(dab.name()));
        QVERIFY2(clear.green() > 200 && clear.red() > 200, qPrintable(clear.name()));
    }
    void applyRefusesAnEffectTheViewLeftOut_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<bool>("refused");
        QTest::newRow("looping effect") << loopingSource() << true;
        QTest::newRow("invert") << QString() << false;
    }
    void applyRefusesAnEffectTheViewLeftOut()
    {
        QFETCH(QString, source);
        QFETCH(bool, refused);
        MShader *effect = nullptr;
        if (source.isEmpty())
            effect = effects()->findNamed(MShader::EffectShader, QStringLiteral("color"), QStringLiteral("invert"));
        else
            effect = importEffect(QStringLiteral("looping"), source);
        QVERIFY(effect);
        const QString name = effect->group() + QLatin1Char('/') + effect->description();
        MWidget *view = m_painting.view();
        MTextureLayer *layer = canvas()->layers()->current();
        QVERIFY(preview(effect->description(), [](QDialog *dialog) {
            dialog->findChild<QPushButton *>(QStringLiteral("previewButton"))->click();
        }));
        QCOMPARE(layer->shaderId(), effect->id());
        if (refused)
            QTRY_VERIFY_WITH_TIMEOUT(view->text().contains(name), 60000);
        const QString viewSaid = view->text();
        const QImage before = MTestMainWindow::layerPixels(canvas());
        const int steps = canvas()->undoStack()->count();

        // Apply: the box says why, and the window answers behind it.
        const auto quiet = refused ? nullptr : std::make_unique<MTestDialogScript>();
        const std::shared_ptr<Box> box = refused ? watchForBox(view, QStringLiteral("sloweffect-apply-refused.png"))
                                                 : std::make_shared<Box>();
        action("actionRasterizeShader")->trigger();
        const qint64 applied = box->clock.elapsed();
        qInfo("Apply returned after %lld ms", applied);
        if (refused)
            QTRY_VERIFY_WITH_TIMEOUT(box->shown, 10000);
        else
            QTest::qWait(500);
        if (quiet)
            box->shown = tookMessage(*quiet, &box->text);
        qInfo("box after %lld ms; key in the box: %lld ms", box->after, box->keyAnswer);
        QCOMPARE(box->shown, refused);
        if (!refused) {
            // Applied: the red dab is cyan, the effect is in the pixels.
            QVERIFY(!layer->hasShader());
            QCOMPARE(canvas()->undoStack()->count(), steps + 1);
            const QImage after = MTestMainWindow::layerPixels(canvas());
            const QPoint dab = (kDab - canvas()->paper()->paintedRect().topLeft()).toPoint();
            QVERIFY2(qRed(after.pixel(dab)) < 40 && qGreen(after.pixel(dab)) > 200, qPrintable(QString::number(after.pixel(dab), 16)));
            return;
        }
        QVERIFY2(box->after >= 0 && box->after < kAnswer, qPrintable(QString::number(box->after)));
        QVERIFY2(box->keyAnswer >= 0 && box->keyAnswer < kAnswer, qPrintable(QString::number(box->keyAnswer)));
        QCOMPARE(box->text, viewSaid);
        // Refused: the layer, its effect and the history as they were.
        QCOMPARE(layer->shaderId(), effect->id());
        QCOMPARE(canvas()->undoStack()->count(), steps);
        QVERIFY(MTestMainWindow::layerPixels(canvas()) == before);
    }

    void everyRunOfAnEffectTheViewLeavesOutIsRefused_data()
    {
        QTest::addColumn<bool>("looping");
        QTest::addColumn<int>("run");
        QTest::addColumn<bool>("refused");
        QTest::newRow("looping, merge with lower") << true << int(MergeWithLower) << true;
        QTest::newRow("looping, export as image") << true << int(ExportAsImage) << true;
        QTest::newRow("looping, export of the current layer") << true << int(ExportCurrentLayer) << true;
        QTest::newRow("looping hidden, apply") << true << int(ApplyHidden) << true;
        // Hidden, the view shows the layer raw: Apply would change it unseen.
        QTest::newRow("invert hidden, apply") << false << int(ApplyHidden) << true;
        QTest::newRow("invert, merge with lower") << false << int(MergeWithLower) << false;
        QTest::newRow("invert, export as image") << false << int(ExportAsImage) << false;
        QTest::newRow("invert, export of the current layer") << false << int(ExportCurrentLayer) << false;
    }
    void everyRunOfAnEffectTheViewLeavesOutIsRefused()
    {
        QFETCH(bool, looping);
        QFETCH(int, run);
        QFETCH(bool, refused);
        // The library outlives the window: each row imports a copy of its own.
        MShader *effect = looping ? importEffect(QStringLiteral("looping %1").arg(run), loopingSource())
                                  : effects()->findNamed(MShader::EffectShader, QStringLiteral("color"),
                                                         QStringLiteral("invert"));
        QVERIFY(effect);
        const QString name = effect->group() + QLatin1Char('/') + effect->description();
        MWidget *view = m_painting.view();
        // Merged, a copy of the dab's layer goes over it with the effect.
        if (run == MergeWithLower) {
            action("actionDuplicateLayer")->trigger();
            QCOMPARE(canvas()->layers()->count(), 2);
        }
        MTextureLayer *layer = canvas()->layers()->current();
        const QString layerName = layer->name();
        QVERIFY(preview(effect->description(), [](QDialog *dialog) {
            dialog->findChild<QPushButton *>(QStringLiteral("previewButton"))->click();
        }));
        QCOMPARE(layer->shaderId(), effect->id());
        if (looping)
            QTRY_VERIFY_WITH_TIMEOUT(view->text().contains(name), 60000);
        if (run == ApplyHidden) {
            action("actionShowHideShaderPreview")->trigger();
            QVERIFY(!layer->isShaderActive());
        }
        const QString viewSaid = view->text();
        const int layers = canvas()->layers()->count();
        QList<QImage> before;
        for (int row = 0; row < layers; ++row)
            before << MTestMainWindow::layerPixels(canvas(), row);
        const int steps = canvas()->undoStack()->count();
        const QString exported = m_folder.filePath(QStringLiteral("picture.png"));

        const auto quiet = refused ? nullptr : std::make_unique<MTestDialogScript>();
        if (quiet)
            quiet->answerFile(exported);
        const std::shared_ptr<Box> box = !refused ? std::make_shared<Box>() :
            watchForBox(view, QStringLiteral("sloweffect-run-refused-%1-%2.png")
                                  .arg(looping ? QStringLiteral("looping") : QStringLiteral("invert"))
                                  .arg(run));
        if (run == MergeWithLower) {
            action("actionMergeLayerWithLower")->trigger();
        } else if (run == ExportAsImage || run == ExportCurrentLayer) {
            // The file dialog answered; what comes after it is a real box.
            auto script = refused ? std::make_unique<MTestDialogScript>() : nullptr;
            if (script)
                script->answerFile(exported);
            bool played = false;
            MTestModalDriver::onNextDialog("DExport", [&](QDialog *dialog) {
                dialog->findChild<QCheckBox *>(QStringLiteral("cbAllLayers"))->setChecked(run == ExportAsImage);
                dialog->findChild<QPushButton *>(QStringLiteral("okButton"))->click();
                script.reset();
            }, &played);
            action("actionExportAsImage")->trigger();
            QVERIFY(played);
        } else {
            action("actionRasterizeShader")->trigger();
        }
        qInfo("the run returned after %lld ms", box->clock.elapsed());
        if (refused)
            QTRY_VERIFY_WITH_TIMEOUT(box->shown, 10000);
        else
            QTest::qWait(500);
        if (quiet)
            box->shown = tookMessage(*quiet, &box->text);
        qInfo("box after %lld ms; key in the box: %lld ms", box->after, box->keyAnswer);
        QVERIFY2(box->shown == refused, qPrintable(box->text));
        if (!refused) {
            // Inverted, the red dab is cyan, in the merged layer and in the file.
            QCOMPARE(canvas()->undoStack()->count(), steps + (run == MergeWithLower ? 1 : 0));
            const QImage picture = run == MergeWithLower ? MTestMainWindow::layerPixels(canvas()) : QImage(exported);
            QVERIFY(!picture.isNull());
            const QPoint dab = (kDab - canvas()->paper()->paintedRect().topLeft()).toPoint();
            const QRgb shown = picture.pixel(dab);
            QVERIFY2(qRed(shown) < 40 && qGreen(shown) > 200 && qBlue(shown) > 200, qPrintable(QString::number(shown, 16)));
            if (run == MergeWithLower)
                QCOMPARE(canvas()->layers()->count(), 1);
            return;
        }
        QVERIFY2(box->after >= 0 && box->after < kRefused, qPrintable(QString::number(box->after)));
        QVERIFY2(box->keyAnswer >= 0 && box->keyAnswer < kKeyAfterRefusal, qPrintable(QString::number(box->keyAnswer)));
        // In words naming the layer and the effect, and what to do.
        QVERIFY2(box->text.contains(name) && box->text.contains(layerName), qPrintable(box->text));
        if (run == ApplyHidden)
            QVERIFY2(box->text.contains(QStringLiteral("Show the effect")), qPrintable(box->text));
        else
            QCOMPARE(box->text, viewSaid);
        // The layers, the history and the folder as they were.
        QCOMPARE(canvas()->layers()->count(), layers);
        QCOMPARE(layer->shaderId(), effect->id());
        QCOMPARE(canvas()->undoStack()->count(), steps);
        for (int row = 0; row < layers; ++row)
            QVERIFY2(MTestMainWindow::layerPixels(canvas(), row) == before.at(row), qPrintable(QString::number(row)));
        QVERIFY(!QFile::exists(exported));
    }

    // One slow frame leaves the effect out on four layers at once: the
    // view's notice names the effect once with all four layers, and so
    // does the first export's refusal, which need not be tried again to
    // learn the rest.
    void everyLayerLeftOutIsNamedAtOnce()
    {
        MShader *effect = importEffect(QStringLiteral("looping on four"), loopingSource());
        QVERIFY(effect);
        const QString name = effect->group() + QLatin1Char('/') + effect->description();
        MWidget *view = m_painting.view();
        for (int copy = 0; copy < 3; ++copy)
            action("actionDuplicateLayer")->trigger();
        QCOMPARE(canvas()->layers()->count(), 4);
        QStringList names;
        for (int row = 0; row < 4; ++row) {
            MTextureLayer *layer = canvas()->layers()->at(row);
            layer->setName(QStringLiteral("Sky %1").arg(row + 1));
            names << layer->name();
            const MShaderObject::ShaderState before = layer->shaderState();
            layer->set_shaderId(effect->id(), canvas()->effects());
            canvas()->layerEdits()->updateLayerShader(row, before, layer->shaderState());
        }
        canvas()->refresh();
        QTRY_VERIFY_WITH_TIMEOUT(view->text().contains(name), 60000);
        // Told once, not a notice per layer after it.
        QTest::qWait(500);
        const QString viewSaid = view->text();
        QCOMPARE(viewSaid.count(name), 1);
        for (const QString &layerName : qAsConst(names))
            QVERIFY2(viewSaid.contains(layerName), qPrintable(viewSaid));

        const QString exported = m_folder.filePath(QStringLiteral("four.png"));
        auto script = std::make_unique<MTestDialogScript>();
        script->answerFile(exported);
        const std::shared_ptr<Box> box = watchForBox(view, QStringLiteral("sloweffect-four-layers-refused.png"));
        bool played = false;
        MTestModalDriver::onNextDialog("DExport", [&](QDialog *dialog) {
            dialog->findChild<QCheckBox *>(QStringLiteral("cbAllLayers"))->setChecked(true);
            dialog->findChild<QPushButton *>(QStringLiteral("okButton"))->click();
            script.reset();
        }, &played);
        action("actionExportAsImage")->trigger();
        QVERIFY(played);
        QTRY_VERIFY_WITH_TIMEOUT(box->shown, 10000);
        QCOMPARE(box->text, viewSaid);
        QVERIFY(!QFile::exists(exported));
    }
};

QTEST_MAIN(TestSlowEffectEndToEnd)
#include "tst_sloweffectendtoend.moc"
