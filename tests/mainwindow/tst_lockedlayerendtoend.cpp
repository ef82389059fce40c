// Every action that writes pixels, run in the real window on a locked and on
// a hidden current layer: the layer keeps every pixel, the history gains no
// step, and the painter is told why. Shown and unlocked again, the same
// action does change the layer, so the refusal is what kept it. An image
// imported or pasted into a document without layers gets a layer of its own.
// A layer's effect is kept as its pixels are, whichever way it would change.

#include "mcanvas.h"
#include "mcolorlist.h"
#include "mgradienttool.h"
#include "mlibraries.h"
#include "mlinetool.h"
#include "mmainwindow.h"
#include "mshader.h"
#include "mshaderlist.h"
#include "mshapetool.h"
#include "msymmetrytool.h"
#include "mshaderwidget.h"
#include "mtestdialogscript.h"
#include "mtesteffectlist.h"
#include "mtestfolder.h"
#include "mtestglcontext.h"
#include "mtestmainwindow.h"
#include "mtestmodaldriver.h"
#include "mtestpaintingwindow.h"
#include "mtestsaveddocument.h"
#include "mtexttool.h"
#include "mtexturelayer.h"
#include "mtools.h"
#include "mtransform.h"
#include "mundohistory.h"
#include "mundostack.h"
#include "mwidget.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QDockWidget>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QPainterPath>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <memory>

namespace {
// Window size passed to m_painting.open.
constexpr int W = 400;
constexpr int H = 300;

// The layer's paint, the selection around it, and a clear point of the
// layer inside the selection.
const QPointF kDab(0, 0);
// Centred on the origin and 100 by 80, so it holds both kDab and kClear.
const QRectF kSelected(-50, -40, 100, 80);
// 25 units below the dab's horizontal stroke, inside the selection, so the bucket fills empty
// layer there.
const QPointF kClear(30, 25);

// A picture of two halves, red and blue, 40 x 20.
QImage halves()
{
    // Premultiplied ARGB; columns 0 to 19 are red and columns 20 to 39 blue.
    QImage image(40, 20, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(255, 0, 0));
    for (int y = 0; y < image.height(); ++y)
        for (int x = 20; x < image.width(); ++x)
            image.setPixel(x, y, qRgb(0, 0, 255));
    return image;
}

// What the history holds: its steps, where it stands and the last step's name.
QString describe(const MUndoStack *history)
{
    // Compared as one string, so any change in step count, position or last name shows; with an
    // index of 0 the text asked for is step -1.
    return QStringLiteral("%1 %2 %3").arg(history->count()).arg(history->index()).arg(history->text(history->index() - 1));
}
} // namespace

class TestLockedLayerEndToEnd : public QObject
{
    Q_OBJECT

private:
    // Owns the window, opened once in initTestCase and closed in cleanupTestCase, so every case
    // and row shares it.
    MTestPaintingWindow m_painting;
    // Holds the fixture image and every document the tests save.
    MTestFolder m_folder;
    // Path of halves.png, written in initTestCase and given to the import file dialog.
    QString m_fixture;

    MMainWindow *window() const { return m_painting.window(); }
    MWidget *view() const { return m_painting.view(); }
    MCanvas *canvas() const { return m_painting.canvas(); }
    MUndoStack *history() const { return canvas()->undoStack(); }
    QAction *action(const char *name) const { return window()->findChild<QAction *>(QLatin1String(name)); }
    template <class T>
    T *tool(int id) const
    {
        return window()->tools()->tool<T>(id);
    }

    void click(const QPointF &at, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // Takes canvas coordinates and maps them into the view before pressing.
        const QPointF p = view()->transform()->map(at);
        MTestMainWindow::mouse(view(), QEvent::MouseButtonPress, p, Qt::LeftButton, Qt::LeftButton, modifiers);
        MTestMainWindow::mouse(view(), QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::NoButton, modifiers);
    }
    bool key(Qt::Key code)
    {
        // False when the view could not take focus, so a key is never sent to another widget.
        if (!MTestMainWindow::focusView(view()))
            return false;
        QTest::keyClick(view(), code);
        return true;
    }
    bool trigger(const char *name) { return MTestMainWindow::trigger(window(), name); }

    // A new current layer holding a short stroke at kDab.
    bool layerWithDab()
    {
        // Each call adds a new layer on top; layers accumulate over the run.
        if (!trigger("actionNewLayer"))
            return false;
        m_painting.paintWith(8.0, 1.0, QColor(40, 160, 220));
        // Drags 20 units across kDab in 10 steps; more than 100 painted pixels confirms the stroke
        // landed before any refusal is tested.
        return MTestMainWindow::drag(view(), kDab - QPointF(10, 0), kDab + QPointF(10, 0), 10)
            && MTestMainWindow::paintedPixels(MTestMainWindow::layerPixels(canvas())) > 100;
    }

    // The action as the painter takes it; false when it could not be taken
    // (a command disabled, an item that would not place).
    bool perform(const QString &name, MTestDialogScript &script)
    {
        // An orange distinct from the dab's blue, set before every action.
        window()->colors()->setColor(QColor(240, 150, 20));
        if (name == QLatin1String("bucket")) {
            window()->tools()->activate(MTool::FillTool, true);
            click(kClear);
            return true;
        }
        if (name == QLatin1String("fill selection"))
            return trigger("actionFillSelection");
        if (name == QLatin1String("stroke selection"))
            return trigger("actionStrokeSelection");
        if (name == QLatin1String("cut"))
            return trigger("actionCut");
        if (name == QLatin1String("clear"))
            return key(Qt::Key_Delete);
        if (name == QLatin1String("magic wand fill"))
            return trigger("actionFillSelectionTool") && key(Qt::Key_Return);
        if (name == QLatin1String("paste")) {
            QGuiApplication::clipboard()->setImage(halves());
            // The clipboard change reaches the paste action asynchronously, so the test waits
            // until paste is enabled.
            return QTest::qWaitFor([this] { return action("actionPaste")->isEnabled(); }) && trigger("actionPaste")
                && key(Qt::Key_Return);
        }
        if (name == QLatin1String("import")) {
            script.answerFile(m_fixture);
            // The script answers the file dialog with the fixture; Return places the imported
            // item.
            return trigger("actionImport_image_file") && key(Qt::Key_Return);
        }
        if (name == QLatin1String("text")) {
            window()->tools()->activate(MTool::TextTool, true);
            auto *text = tool<MTextTool>(MTool::TextTool);
            text->setTextHeight(60);
            // A press held at one point creates the text item; without an item there is nothing to
            // type into.
            if (!MTestMainWindow::dragAndHold(view(), QPointF(-120, -80), QPointF(-120, -80)) || !text->hasItem())
                return false;
            auto *field = window()->findChild<QLineEdit *>(QStringLiteral("textEdit"));
            // Typing before the field has focus would send the keys elsewhere, so focus is waited
            // for.
            if (!field || !QTest::qWaitFor([field] { return field->hasFocus(); }))
                return false;
            QTest::keyClicks(field, QStringLiteral("Hi"));
            QTest::keyClick(field, Qt::Key_Return);
            return true;
        }
        if (name == QLatin1String("shape")) {
            window()->tools()->activate(MTool::ShapeTool, true);
            // chooseShape returns the shape it chose, compared to confirm the ellipse.
            return MTestMainWindow::chooseShape(window(), QStringLiteral("ellipse")) == QLatin1String("ellipse")
                && MTestMainWindow::dragAndHold(view(), QPointF(120, 80), QPointF(120, 80))
                && tool<MShapeTool>(MTool::ShapeTool)->hasItem() && key(Qt::Key_Return);
        }
        if (name == QLatin1String("line")) {
            window()->tools()->activate(MTool::LineTool, true);
            // The line type is set each time because the tool keeps its type between uses.
            tool<MLineTool>(MTool::LineTool)->set_lineType(MLineTool::SingleLineType);
            click(QPointF(-150, -100));
            click(QPointF(150, 100));
            return true;
        }
        if (name == QLatin1String("gradient")) {
            window()->tools()->activate(MTool::GradientTool, true);
            auto *gradient = tool<MGradientTool>(MTool::GradientTool);
            view()->update();
            // Waits, after a repaint, until the tool holds at least two points, then confirms with
            // Return.
            return QTest::qWaitFor([gradient] { return gradient->count() >= 2; }) && key(Qt::Key_Return);
        }
        if (name == QLatin1String("comic strip")) {
            // Always reports success; whether it drew anything is judged by the pixel and history
            // checks.
            MTestMainWindow::printComicStrip(window());
            return true;
        }
        if (name == QLatin1String("apply effect"))
            return MTestMainWindow::chooseCommand(window(), "menuEffects", "actionRasterizeShader");
        if (name == QLatin1String("effect settings apply"))
            return triggerWithSettings("actionEdit_layer_effect_settings", "applyButton");
        if (name == QLatin1String("brush stroke")) {
            m_painting.paintWith(8.0, 1.0, QColor(240, 150, 20));
            return MTestMainWindow::drag(view(), QPointF(-100, 60), QPointF(100, 60), 20);
        }
        if (name == QLatin1String("brush line")) {
            m_painting.paintWith(8.0, 1.0, QColor(240, 150, 20));
            // A Control-click then a plain click, 200 units apart on y = 60.
            click(QPointF(-100, 60), Qt::ControlModifier);
            click(QPointF(100, 60));
            return true;
        }
        if (name == QLatin1String("symmetry stroke")) {
            m_painting.paintWith(8.0, 1.0, QColor(240, 150, 20));
            auto *symmetry = tool<MSymmetryTool>(MTool::SymmetryTool);
            // The action toggles the guide, so it is triggered only when the guide is hidden.
            if (!symmetry->visible())
                trigger("actionSymmetryTool");
            return symmetry->visible() && MTestMainWindow::drag(view(), QPointF(-100, 60), QPointF(-20, 60), 20);
        }
        // An unknown name yields false, so a misspelt data row fails as an action that could not
        // be taken.
        return false;
    }

    // Whatever an action left on its tool is dropped, and the brush taken up.
    void putDown()
    {
        // Escape drops any pending item, the symmetry guide is hidden and the brush taken up, so
        // the next case starts from the same tools.
        if (MTestMainWindow::focusView(view()))
            QTest::keyClick(view(), Qt::Key_Escape);
        auto *symmetry = tool<MSymmetryTool>(MTool::SymmetryTool);
        if (symmetry->visible())
            trigger("actionSymmetryTool");
        window()->tools()->activate(MTool::BrushTool, true);
    }

    // The effect's change as the painter makes it on the current layer, the
    // effect "grayscale" chosen in the effect list where one is put on.
    bool changeEffect(const QString &name)
    {
        QTableView *list = window()->shaderWidget()->tableView();
        // Clicks the "grayscale" row; an invalid index means the list has no such effect.
        const QModelIndex cell = MTestEffectList::click(list, QStringLiteral("grayscale"));
        if (!cell.isValid())
            return false;
        if (name == QLatin1String("drop")) {
            // The model's mime data for that cell, deleted here as the caller owns it; enter and
            // drop are sent at the view's centre.
            std::unique_ptr<QMimeData> mime(list->model()->mimeData({cell}));
            const QPoint at = view()->rect().center();
            QDragEnterEvent enter(at, Qt::CopyAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(view(), &enter);
            QDropEvent dropped(at, Qt::CopyAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(view(), &dropped);
            // Reports only whether the drag was accepted; a refusal still shows up in the box and
            // the unchanged state.
            return enter.isAccepted();
        }
        if (name == QLatin1String("remove")) {
            if (!MTestMainWindow::focusView(view()))
                return false;
            // Control+Shift+J sent to the view removes the layer's effect.
            QTest::keyClick(view(), Qt::Key_J, Qt::ControlModifier | Qt::ShiftModifier);
            return true;
        }
        // The settings dialog's buttons: "Preview" keeps the effect chosen,
        // "Remove" takes the layer's off.
        return name == QLatin1String("preview") ? triggerWithSettings("actionPreviewShader", "previewButton")
                                                : triggerWithSettings("actionEdit_layer_effect_settings", "removeButton");
    }

    // The command triggered, the button of the effect settings it opens
    // pressed; the settings are waited for only while the command runs, as
    // a refusal opens none. False when the command was disabled.
    bool triggerWithSettings(const char *command, const char *button)
    {
        // The timer starts before trigger, whose modal dialog runs its own event loop; every 10 ms
        // the poll looks for a visible DShaderParams dialog and clicks the named button once.
        QTimer poll;
        poll.setInterval(10);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            if (!dialog || !dialog->isVisible() || !dialog->inherits("DShaderParams"))
                return;
            poll.stop();
            MTestModalDriver::click(dialog->findChild<QPushButton *>(QLatin1String(button)));
        });
        poll.start();
        // The timer is local, so any poll still running stops when this returns.
        return trigger(command);
    }

    // The layer shows an effect, as chosen in the effect list.
    bool showInvert()
    {
        // Finds the library's effect of type 0 described as "invert".
        MShader *invert = nullptr;
        const MShaderList *effects = window()->libraries()->shaders();
        for (int row = 0; row < effects->count() && !invert; ++row) {
            MShader *effect = effects->shaderAt(row);
            if (effect && effect->type() == 0 && effect->description() == QLatin1String("invert"))
                invert = effect;
        }
        MTextureLayer *layer = canvas()->layers()->current();
        if (!invert || !layer)
            return false;
        // The old state is kept so the change goes through layerEdits as an undoable step, after
        // which the canvas is redrawn.
        const MShaderObject::ShaderState before = layer->shaderState();
        layer->set_shaderId(invert->id(), canvas()->effects());
        canvas()->layerEdits()->updateLayerShader(canvas()->layers()->currentRow(), before, layer->shaderState());
        canvas()->refresh();
        return layer->hasShader();
    }

public:
    static void initMain() { MTestGLContext::prepareSharedContexts(); }

private slots:
    void initTestCase()
    {
        // The fixture is written once for all cases.
        QVERIFY(m_folder.isValid());
        m_fixture = m_folder.filePath(QStringLiteral("halves.png"));
        QVERIFY(halves().save(m_fixture));
        QVERIFY(m_painting.open(QSize(W, H)));
    }

    void cleanupTestCase() { m_painting.close(); }

    // Each case starts on an empty history, far from its limit, where every
    // new step shows in its count.
    void init() { canvas()->history()->clear(); }

    // Drops tool leftovers and the selection so no case inherits them.
    void cleanup()
    {
        putDown();
        canvas()->resetClipPath();
    }

    void refusedOnAHiddenOrLockedLayer_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("hidden");
        // Told in a box; a brush stroke is refused as the status line says,
        // under the forbidden cursor, with no box in the middle of a gesture.
        QTest::addColumn<bool>("told");
        // 18 actions, each run locked and hidden, give 36 rows; the bool is the "told" column.
        const QList<QPair<const char *, bool>> actions{
            {"bucket", true},           {"fill selection", true},        {"stroke selection", true},
            {"cut", true},              {"clear", true},                 {"magic wand fill", true},
            {"paste", true},            {"import", true},                {"text", true},
            {"shape", true},            {"line", true},                  {"gradient", true},
            {"comic strip", true},      {"apply effect", true},          {"effect settings apply", true},
            {"brush stroke", false},    {"brush line", false},           {"symmetry stroke", false}};
        for (const auto &entry : actions) {
            for (const bool hidden : {false, true})
                QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(QLatin1String(entry.first),
                                                                      hidden ? QStringLiteral("hidden")
                                                                             : QStringLiteral("locked"))))
                    << QString::fromLatin1(entry.first) << hidden << entry.second;
        }
    }

    void refusedOnAHiddenOrLockedLayer()
    {
        QFETCH(QString, name);
        QFETCH(bool, hidden);
        QFETCH(bool, told);
        // A fresh layer with a dab for every row, so rows do not share pixels.
        QVERIFY(layerWithDab());
        // Effect actions need a layer that already shows an effect.
        if (name.contains(QLatin1String("effect")))
            QVERIFY(showInvert());
        // Only the selection actions and cut get the selection; "clear" runs without one.
        if (name.contains(QLatin1String("selection")) || name == QLatin1String("cut")) {
            QPainterPath outline;
            outline.addRect(kSelected);
            canvas()->setClipPath(outline);
        }
        // The same action toggles the flag off again later.
        const char *flag = hidden ? "actionShowLayer" : "actionLockLayer";
        QVERIFY(trigger(flag));
        QCOMPARE(canvas()->layers()->current()->visible(), !hidden);
        // Exactly one flag is set: a hidden layer stays unlocked and a locked layer stays visible.
        QCOMPARE(canvas()->layers()->current()->locked(), !hidden);
        const int row = canvas()->layers()->currentRow();
        const QImage before = MTestMainWindow::layerPixels(canvas(), row);
        const QString steps = describe(history());
        const QString why = hidden ? QStringLiteral("the current layer is hidden")
                                   : QStringLiteral("the current layer is locked");
        // The reason shows in the status line before any action is tried.
        QVERIFY(view()->statusLine().startsWith(why));

        {
            // Scoped so its answers and recorded requests end before the editable attempt.
            MTestDialogScript script;
            QVERIFY2(perform(name, script), "the action could not be taken");
            QCOMPARE(canvas()->layers()->currentRow(), row);
            QCOMPARE(describe(history()), steps);
            QVERIFY2(MTestMainWindow::layerPixels(canvas(), row) == before, "the layer changed");
            // Only message boxes count; import also records a file dialog.
            QList<MWidgetUtility::DialogRequest> boxes;
            for (const MWidgetUtility::DialogRequest &request : script.requests())
                if (request.kind == MWidgetUtility::MessageDialog)
                    boxes << request;
            QCOMPARE(boxes.size(), told ? 1 : 0);
            if (told) {
                QCOMPARE(boxes.first().icon, QMessageBox::Critical);
                QCOMPARE(boxes.first().text, QStringLiteral("Can't draw: layer is locked or canvas is empty"));
                QCOMPARE(boxes.first().informativeText, why);
            }
            // Leftovers are dropped before the layer becomes editable, so they cannot land on it.
            putDown();
        }

        // Shown and unlocked, the same action changes the layer.
        QVERIFY(trigger(flag));
        QVERIFY(canvas()->layers()->currentLayerEditable());
        const QString editable = describe(history());
        MTestDialogScript script;
        QVERIFY2(perform(name, script), "the action could not be taken");
        // On failure the message shows what the history now holds.
        QVERIFY2(describe(history()) != editable, qPrintable(describe(history())));
        QVERIFY2(MTestMainWindow::layerPixels(canvas(), row) != before, "the layer did not change");
    }

    void effectKeptOnAHiddenOrLockedLayer_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("hidden");
        for (const char *name : {"preview", "settings remove", "drop", "remove"})
            for (const bool hidden : {false, true})
                QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(QLatin1String(name),
                                                                      hidden ? QStringLiteral("hidden")
                                                                             : QStringLiteral("locked"))))
                    << QString::fromLatin1(name) << hidden;
    }

    // The effect shown on a locked or hidden layer stays as it is, refused
    // in the box Apply effect shows there: no undo step, no "Modified", and
    // the document saved again is the same file byte for byte. Unlocked and
    // shown, the same change is made.
    void effectKeptOnAHiddenOrLockedLayer()
    {
        QFETCH(QString, name);
        QFETCH(bool, hidden);
        // The effect list lives in this dock, so it must be shown to be clicked.
        window()->showPanel(window()->findChild<QDockWidget *>(QStringLiteral("shaderDockWidget")));
        QVERIFY(layerWithDab());
        QVERIFY(showInvert());
        const char *flag = hidden ? "actionShowLayer" : "actionLockLayer";
        QVERIFY(trigger(flag));
        MTextureLayer *layer = canvas()->layers()->current();
        const MShaderObject::ShaderState state = layer->shaderState();
        // Two saves, before and after the refused change, are compared byte for byte.
        const QString first = m_folder.filePath(QStringLiteral("effect kept.kxd"));
        const QString second = m_folder.filePath(QStringLiteral("effect kept again.kxd"));
        QVERIFY(MTestSavedDocument::saveAs(window(), first));
        const QString steps = describe(history());
        const QString why = hidden ? QStringLiteral("the current layer is hidden")
                                   : QStringLiteral("the current layer is locked");
        {
            MTestDialogScript script;
            QVERIFY2(changeEffect(name), "the change could not be asked for");
            // Exactly one request: the refusal box and nothing else.
            QCOMPARE(script.requests().size(), 1);
            QCOMPARE(script.requests().first().icon, QMessageBox::Critical);
            QCOMPARE(script.requests().first().text, QStringLiteral("Can't draw: layer is locked or canvas is empty"));
            QCOMPARE(script.requests().first().informativeText, why);
        }
        QVERIFY(layer->shaderState() == state);
        QCOMPARE(describe(history()), steps);
        // Neither the canvas nor the title counts as modified.
        QVERIFY(!canvas()->isModified());
        QVERIFY(!window()->windowTitle().contains(QLatin1String("Modified")));
        QVERIFY(MTestSavedDocument::saveAs(window(), second));
        QFile a(first);
        QFile b(second);
        QVERIFY(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
        QVERIFY2(a.readAll() == b.readAll(), "the saved file changed");

        // Cleared again, the same change passes with no box at all.
        QVERIFY(trigger(flag));
        QVERIFY(canvas()->layers()->currentLayerEditable());
        {
            MTestDialogScript script;
            QVERIFY(changeEffect(name));
            QCOMPARE(script.requests().size(), 0);
        }
        QVERIFY(layer->shaderState() != state);
        QVERIFY(describe(history()) != steps);
        QVERIFY(window()->windowTitle().endsWith(QLatin1String(" - Modified")));
    }

    // An image imported or pasted into a document whose only layer was
    // removed lands on a layer of its own, one undo step, in the document
    // and in its saved file, and the title says the document changed.
    void anImageIntoADocumentWithoutLayers_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("import") << QStringLiteral("import");
        QTest::newRow("paste") << QStringLiteral("paste");
    }

    void anImageIntoADocumentWithoutLayers()
    {
        QFETCH(QString, name);
        // A QVERIFY failure returns from the test, so this loop cannot spin on a disabled command.
        while (canvas()->layers()->count() > 0)
            QVERIFY(trigger("actionRemoveLayer"));
        // Marked clean, so a "Modified" title afterwards can only come from the import or paste.
        history()->setClean();
        QVERIFY(!window()->windowTitle().endsWith(QLatin1String("Modified")));
        const QString steps = describe(history());
        {
            MTestDialogScript script;
            QVERIFY(perform(name, script));
            for (const MWidgetUtility::DialogRequest &request : script.requests())
                QVERIFY2(request.kind != MWidgetUtility::MessageDialog, qPrintable(request.text));
        }
        QCOMPARE(canvas()->layers()->count(), 1);
        QVERIFY(describe(history()) != steps);
        QVERIFY(window()->windowTitle().endsWith(QLatin1String(" - Modified")));
        // Layer pixels start at the paper's painted corner, so a canvas point minus the corner is
        // the image pixel: with a corner of (-200, -150), canvas (-10, 0) reads pixel (190, 150).
        const QPoint corner = canvas()->paper()->paintedRect().topLeft().toPoint();
        auto check = [&](const QImage &pixels) {
            // 40 by 20 is 800 pixels: the whole picture and nothing else.
            QCOMPARE(MTestMainWindow::paintedPixels(pixels), 40 * 20);
            QCOMPARE(pixels.pixel(QPoint(-10, 0) - corner), qRgb(255, 0, 0));
            QCOMPARE(pixels.pixel(QPoint(10, 0) - corner), qRgb(0, 0, 255));
        };
        check(MTestMainWindow::layerPixels(canvas(), 0));
        // The lambda's QCOMPAREs return only from the lambda, so a failure is checked here to stop
        // the test.
        if (QTest::currentTestFailed())
            return;

        const QString path = m_folder.filePath(name + QStringLiteral(".kxd"));
        {
            MTestDialogScript script;
            script.answerFile(path);
            QVERIFY(trigger("actionFileSaveAs"));
            QVERIFY(QFileInfo::exists(path));
        }
        // The only layer is removed, so the layer and pixels seen after opening can only come from
        // the file.
        QVERIFY(trigger("actionRemoveLayer"));
        history()->setClean();
        {
            MTestDialogScript script;
            script.answerFile(path);
            QVERIFY(trigger("actionFileOpen"));
        }
        // The document loads asynchronously; its state is read only after loading ends.
        QTRY_VERIFY(!canvas()->storage()->isLoading());
        QCOMPARE(canvas()->fileName(), path);
        QCOMPARE(canvas()->layers()->count(), 1);
        check(MTestMainWindow::layerPixels(canvas(), 0));
    }
};

// For data-driven slots each row runs between init and cleanup.
QTEST_MAIN(TestLockedLayerEndToEnd)
#include "tst_lockedlayerendtoend.moc"
