// An effect saved with a GLSL error, as a painter makes one in the real
// window, refused in words wherever it would be used: previewed from the
// effect list, applied to a layer that names it, dropped on the canvas, set
// as a brush's engine and painted with by every tool that strokes with the
// brush, an engine broken in the editor after it was used as much as one
// saved broken. The document's pixels, history and saved state stay as they
// were. A document whose layer names an effect the library lacks, or one
// that no longer compiles, keeps it and says so when it opens, when a merge
// drops it and when an undo brings it back.

#include "dshader.h"
#include "mbrush.h"
#include "mbrushlist.h"
#include "mcanvas.h"
#include "mdocumentstorage.h"
#include "meditor.h"
#include "mmainwindow.h"
#include "mshader.h"
#include "mshaderlist.h"
#include "mshaderwidget.h"
#include "mtestdialogscript.h"
#include "mtesteffectlist.h"
#include "mtestmainwindow.h"
#include "mtestmodaldriver.h"
#include "mtestpaintingrig.h"
#include "mtestsaveddocument.h"
#include "mtestscreenshot.h"
#include "mtexturelayer.h"
#include "mtools.h"
#include "mtransform.h"
#include "mundostack.h"
#include "mwidget.h"
#include "mwidgetutility.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDockWidget>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include <memory>

namespace {
constexpr int W = 400;
constexpr int H = 300;

// The error is on the third line of the editor.
const QString kBrokenEffect = QStringLiteral("@main\n"
                                             "vec4 c = texture(f_currentLayerTexture, v_texCoords0);\n"
                                             "f_color = undefinedThing * 2.0;\n");
const QString kBrokenEngine = QStringLiteral("@params\n"
                                             "float grain = 1;\n"
                                             "@main\n"
                                             "f_color = v_color * noGrain;\n");
// An engine that paints as the brush does, and the same one broken.
const QString kEngine = QStringLiteral("@main\n"
                                       "f_color = v_color;\n");
const QString kEngineBroken = QStringLiteral("@main\n"
                                             "f_color = v_color * notDeclared;\n");
} // namespace

class TestBrokenEffectEndToEnd : public MTestPaintingRig
{
    Q_OBJECT

private:
    // Made from the menu, its source typed over in the editor and saved
    // although the check fails, as the painter answers "Save".
    MShader *saveBroken(const char *command, const QString &description, const QString &source)
    {
        if (!newInEditor(command, description) || !typeAndSave(source, true))
            return nullptr;
        for (int row = 0; row < effects()->count(); ++row)
            if (effects()->shaderAt(row)->description() == description)
                return effects()->shaderAt(row);
        return nullptr;
    }

    // A new effect or engine named "tests/<description>", its editor open;
    // false when the name was not asked for.
    bool newInEditor(const char *command, const QString &description)
    {
        bool named = false;
        MTestModalDriver::onNextDialog("DShaderName", [&](QDialog *dialog) {
            dialog->findChild<QComboBox *>(QStringLiteral("editGroup"))->setCurrentText(QStringLiteral("tests"));
            MTestModalDriver::typeOver(dialog->findChild<QLineEdit *>(QStringLiteral("editDescription")), description);
            MTestModalDriver::click(dialog->findChild<QPushButton *>(QStringLiteral("btnOk")));
        }, &named);
        action(command)->trigger();
        return named;
    }

    // The source typed over in the open editor and saved, "Save" answered
    // when the check fails (broken), the editor closed; false when the
    // question was not the one expected.
    bool typeAndSave(const QString &source, bool broken)
    {
        DShader *editor = m_painting.window()->findChild<DShader *>();
        if (!editor || !QTest::qWaitForWindowExposed(editor))
            return false;
        auto *text = editor->findChild<MEditor *>(QStringLiteral("sourceEdit"));
        text->selectAll();
        text->insertPlainText(source);
        MTestDialogScript script;
        script.answer(0); // "Save"
        editor->findChild<QAction *>(QStringLiteral("actionSave"))->trigger();
        if (script.requests().size() != (broken ? 1 : 0)
            || (broken && script.requests().at(0).text != QLatin1String("An error occurred during compilation.")))
            return false;
        editor->close();
        return true;
    }

    // The brush engine of that name chosen in the engine dialog a command opens.
    void chooseEngine(const char *command, const QString &description)
    {
        MTestModalDriver::onNextDialog("DBrushEngine", [description](QDialog *dialog) {
            auto *view = dialog->findChild<QTableView *>(QStringLiteral("tableView"));
            view->setCurrentIndex(MTestEffectList::cellOf(view, description));
            dialog->findChild<QPushButton *>(QStringLiteral("okButton"))->click();
        });
        action(command)->trigger();
    }

    // A stroke with the current brush, as the tool makes it.
    bool strokeWith(const QString &tool)
    {
        m_painting.paintWith(6.0, 1.0, QColor(20, 40, 200));
        return MTestMainWindow::strokeWithTool(m_painting.window(), tool);
    }

    // The one refusal the command showed: the name and the first error.
    void checkRefusal(const MTestDialogScript &script, const QString &text)
    {
        QCOMPARE(script.requests().size(), 1);
        const MWidgetUtility::DialogRequest &request = script.requests().at(0);
        QCOMPARE(request.icon, QMessageBox::Critical);
        QCOMPARE(request.text, text);
        QVERIFY2(request.informativeText.startsWith(QStringLiteral("line ")), qPrintable(request.informativeText));
    }

    struct Document
    {
        QImage pixels;
        int steps = 0;
        int index = 0;
        bool modified = false;
        QString title;
    };
    Document document() const
    {
        return {MTestMainWindow::layerPixels(canvas()), canvas()->undoStack()->count(), canvas()->undoStack()->index(),
                canvas()->isModified(), m_painting.window()->windowTitle()};
    }
    void checkUnchanged(const Document &before)
    {
        const Document after = document();
        QCOMPARE(after.pixels, before.pixels);
        QCOMPARE(after.steps, before.steps);
        QCOMPARE(after.index, before.index);
        QVERIFY(!after.modified);
        QCOMPARE(after.title, before.title);
        QVERIFY(!after.title.contains(QStringLiteral("Modified")));
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_painting.open(QSize(W, H)));
        m_painting.paintWith(14.0, 1.0, Qt::red);
        QVERIFY(MTestMainWindow::drag(m_painting.view(), QPointF(-30, 0), QPointF(30, 0), 6));
        QVERIFY(MTestMainWindow::paintedPixels(MTestMainWindow::layerPixels(canvas())) > 0);
    }

    void cleanupTestCase() { m_painting.close(); }

    void brokenEffectIsRefused()
    {
        MShader *broken = saveBroken("actionNewShader", QStringLiteral("broken"), kBrokenEffect);
        QVERIFY(broken);
        QCOMPARE(broken->source(), kBrokenEffect);
        // Saved: no "Modified" in the title to start from.
        QVERIFY(canvas()->saveToFile(m_folder.filePath(QStringLiteral("painting.kxd"))));
        QTRY_VERIFY(!m_painting.window()->windowTitle().contains(QStringLiteral("Modified")));
        const Document before = document();
        const QString refusal = QStringLiteral("The effect tests/broken does not compile: it cannot be used.");

        // Chosen in the effect list, its settings asked for with the list's button.
        m_painting.window()->showPanel(m_painting.window()->findChild<QDockWidget *>(QStringLiteral("shaderDockWidget")));
        QTableView *list = m_painting.window()->shaderWidget()->tableView();
        const QModelIndex cell = MTestEffectList::cellOf(list, QStringLiteral("broken"));
        QVERIFY(cell.isValid());
        list->scrollTo(cell);
        QTRY_VERIFY(list->viewport()->rect().contains(list->visualRect(cell).center()));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, list->visualRect(cell).center());
        QCOMPARE(effects()->current(), broken);
        auto *button = m_painting.window()->shaderWidget()->findChild<QToolButton *>(QStringLiteral("btnApplyShader"));
        QVERIFY(button && button->isEnabled());
        {
            MTestDialogScript script;
            // Were the settings opened, their "Apply" would bake the effect in.
            bool opened = false;
            MTestModalDriver::onNextDialog("DShaderParams", [](QDialog *dialog) {
                MTestModalDriver::click(dialog->findChild<QPushButton *>(QStringLiteral("applyButton")));
            }, &opened);
            QTest::mouseClick(button, Qt::LeftButton);
            checkRefusal(script, refusal);
            QVERIFY2(script.requests().at(0).informativeText.startsWith(QStringLiteral("line 3 col ")),
                     qPrintable(script.requests().at(0).informativeText));
            QVERIFY(script.requests().at(0).informativeText.contains(QStringLiteral("undefinedThing")));
            QVERIFY(!opened);
            // The next dialog is no business of this one.
            QTest::qWait(200);
            QVERIFY(!opened);
        }
        QVERIFY(!canvas()->layers()->current()->hasShader());
        checkUnchanged(before);

        // A layer that names it, as one read from a file saved before the
        // effect broke: applying it is refused alike.
        MTextureLayer *layer = canvas()->layers()->current();
        layer->set_shaderId(broken->id(), effects());
        {
            // The box itself, as the painter sees it.
            QString text;
            QString informative;
            bool shown = false;
            MTestModalDriver::onNextDialog("QMessageBox", [&](QDialog *dialog) {
                auto *box = qobject_cast<QMessageBox *>(dialog);
                QVERIFY(box);
                text = box->text();
                informative = box->informativeText();
                MTestScreenshot::keep(box->grab(), QStringLiteral("brokeneffect-refusal.png"));
                box->accept();
            }, &shown);
            action("actionRasterizeShader")->trigger();
            QVERIFY(shown);
            QCOMPARE(text, refusal);
            QVERIFY2(informative.startsWith(QStringLiteral("line 3 col ")), qPrintable(informative));
        }
        layer->set_shaderId(QString(), effects());
        checkUnchanged(before);

        // Dropped on the canvas from the list.
        {
            std::unique_ptr<QMimeData> mime(list->model()->mimeData({cell}));
            QVERIFY(mime);
            MWidget *view = m_painting.view();
            const QPoint at = view->rect().center();
            QDragEnterEvent enter(at, Qt::CopyAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(view, &enter);
            QVERIFY(enter.isAccepted());
            MTestDialogScript script;
            QDropEvent dropped(at, Qt::CopyAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(view, &dropped);
            checkRefusal(script, refusal);
        }
        QVERIFY(!canvas()->layers()->current()->hasShader());
        checkUnchanged(before);
        MTestScreenshot::keep(m_painting.window()->grab(), QStringLiteral("brokeneffect-window.png"));
    }

    void brokenEngineIsNotSetOnABrush()
    {
        MShader *engine = saveBroken("actionNew_brush_engine", QStringLiteral("broken engine"), kBrokenEngine);
        QVERIFY(engine);
        MBrush *brush = m_painting.brushes()->currentBrush();
        QVERIFY(brush);
        const QString engineBefore = brush->shaderId();
        MTestDialogScript script;
        chooseEngine("actionSet_brush_engine", QStringLiteral("broken engine"));
        checkRefusal(script, QStringLiteral("The brush engine tests/broken engine does not compile: it cannot be used."));
        QVERIFY(script.requests().at(0).informativeText.startsWith(QStringLiteral("line 4 col ")));
        QCOMPARE(brush->shaderId(), engineBefore);

        // A brush that names it, as one saved before the engine broke: its
        // stroke is refused alike, and nothing is painted.
        brush->set_shaderId(engine->id(), effects());
        QVERIFY(canvas()->saveToFile(m_folder.filePath(QStringLiteral("painting.kxd"))));
        const Document before = document();
        {
            MTestDialogScript stroke;
            QVERIFY(MTestMainWindow::drag(m_painting.view(), QPointF(-30, 40), QPointF(30, 40), 6));
            checkRefusal(stroke, QStringLiteral("The brush engine tests/broken engine does not compile: it cannot be used."));
        }
        checkUnchanged(before);
        brush->set_shaderId(engineBefore, effects());
    }

    void engineBrokenInTheEditorIsRefused_data()
    {
        QTest::addColumn<QString>("tool");
        for (const char *tool : {"brush", "brush line", "line", "comic strip", "stroke selection"})
            QTest::newRow(tool) << QString::fromLatin1(tool);
    }

    // A brush engine set on the brush and painted with by every tool, then
    // broken in the editor and saved anyway: each tool that strokes with
    // the brush refuses it in the box the brush shows, and paints nothing,
    // with the program it had before or any other.
    void engineBrokenInTheEditorIsRefused()
    {
        QFETCH(QString, tool);
        MBrush *brush = m_painting.brushes()->currentBrush();
        QVERIFY(brush);
        const QString description = QStringLiteral("edited engine %1").arg(tool);
        QVERIFY(newInEditor("actionNew_brush_engine", description));
        QVERIFY(typeAndSave(kEngine, false));
        {
            MTestDialogScript script;
            chooseEngine("actionSet_brush_engine", description);
            QCOMPARE(script.requests().size(), 1); // "Brush engine ... assigned to brush."
            QCOMPARE(script.requests().at(0).icon, QMessageBox::Information);
        }
        QVERIFY(!brush->shaderId().isEmpty());
        QCOMPARE(effects()->find(brush->shaderId())->description(), description);
        {
            // Painted with as it compiles.
            MTestDialogScript script;
            const QImage before = MTestMainWindow::layerPixels(canvas());
            QVERIFY(strokeWith(tool));
            QCOMPARE(script.requests().size(), 0);
            QVERIFY2(MTestMainWindow::layerPixels(canvas()) != before, "nothing was painted with the engine");
        }

        chooseEngine("actionEdit_brush_engine", description);
        QVERIFY(typeAndSave(kEngineBroken, true));
        QVERIFY(canvas()->saveToFile(m_folder.filePath(QStringLiteral("painting.kxd"))));
        QTRY_VERIFY(!m_painting.window()->windowTitle().contains(QStringLiteral("Modified")));
        const Document before = document();
        {
            MTestDialogScript script;
            QVERIFY(strokeWith(tool));
            // The brush's line is two presses, each refused.
            if (tool == QLatin1String("brush line") && script.requests().size() == 2)
                QCOMPARE(script.requests().at(1).text, script.requests().at(0).text);
            else
                checkRefusal(script, QStringLiteral("The brush engine tests/%1 does not compile: it cannot be used.")
                                         .arg(description));
            QCOMPARE(script.requests().at(0).text,
                     QStringLiteral("The brush engine tests/%1 does not compile: it cannot be used.").arg(description));
            QVERIFY2(script.requests().at(0).informativeText.startsWith(QStringLiteral("line 2 col ")),
                     qPrintable(script.requests().at(0).informativeText));
        }
        checkUnchanged(before);
        brush->set_shaderId(QString(), effects());
    }

    // The comic strip printed and the selection stroked with a brush
    // engine, the engine then saved with errors, and a good one made and set
    // in its place, as a painter goes on: the broken engine is refused by
    // both, and the good one paints with both. The program the broken
    // engine replaced was drawn with: its going must not break the draws
    // that follow.
    void comicStripThenStrokeSelection()
    {
        MBrush *brush = m_painting.brushes()->currentBrush();
        QVERIFY(brush);
        const QString refusal = QStringLiteral("The brush engine tests/%1 does not compile: it cannot be used.");
        const auto paints = [this](const QString &tool) {
            MTestDialogScript script;
            const QImage before = MTestMainWindow::layerPixels(canvas());
            const int steps = canvas()->undoStack()->index();
            return strokeWith(tool) && script.requests().isEmpty()
                && MTestMainWindow::layerPixels(canvas()) != before && canvas()->undoStack()->index() == steps + 1;
        };
        // A layer of its own: the lines of earlier cases lie where these go.
        action("actionNewLayer")->trigger();
        // A new engine that compiles, set on the brush and painted with by both.
        const auto paintWithNew = [&](const QString &description) {
            if (!newInEditor("actionNew_brush_engine", description) || !typeAndSave(kEngine, false))
                return false;
            {
                MTestDialogScript script;
                chooseEngine("actionSet_brush_engine", description);
            }
            return effects()->find(brush->shaderId())->description() == description
                && paints(QStringLiteral("comic strip")) && paints(QStringLiteral("stroke selection"));
        };
        const QString first = QStringLiteral("comic then stroke");
        QVERIFY(paintWithNew(first));

        chooseEngine("actionEdit_brush_engine", first);
        QVERIFY(typeAndSave(kEngineBroken, true));
        QVERIFY(canvas()->saveToFile(m_folder.filePath(QStringLiteral("painting.kxd"))));
        QTRY_VERIFY(!m_painting.window()->windowTitle().contains(QStringLiteral("Modified")));
        const Document before = document();
        for (const QString &tool : {QStringLiteral("comic strip"), QStringLiteral("stroke selection")}) {
            MTestDialogScript script;
            QVERIFY(strokeWith(tool));
            checkRefusal(script, refusal.arg(first));
        }
        checkUnchanged(before);
        // Both undone, so that the same lines painted again show.
        canvas()->undoStack()->undo();
        canvas()->undoStack()->undo();

        QVERIFY(paintWithNew(QStringLiteral("comic then stroke again")));
        brush->set_shaderId(QString(), effects());
    }

    void unusableEffectIsKeptAndTold_data()
    {
        QTest::addColumn<bool>("broken");
        QTest::newRow("not in the library") << false;
        QTest::newRow("does not compile") << true;
    }

    // A document saved with a layer's effect that cannot be drawn since:
    // opened, the painter is told once which layer and effect; the layer
    // keeps the id, which a save writes back; applying it is refused in
    // words; undone back onto the layer and dropped by a merge, it is told.
    void unusableEffectIsKeptAndTold()
    {
        QFETCH(bool, broken);
        QString id = MParamList::newItemId();
        QString named = id;
        QString why = QStringLiteral("is not in the effect library");
        if (broken) {
            MShader *effect = saveBroken("actionNewShader", QStringLiteral("kept broken"), kBrokenEffect);
            QVERIFY(effect);
            id = effect->id();
            named = QStringLiteral("tests/kept broken");
            why = QStringLiteral("does not compile");
        }
        const int layers = canvas()->layers()->count();
        action("actionNewLayer")->trigger();
        const QString layerName = canvas()->layers()->current()->name();
        canvas()->layers()->current()->setShaderState({id, {}, true});
        const QString path = m_folder.filePath(QStringLiteral("kept effect.kxd"));
        QVERIFY(canvas()->saveToFile(path));
        const QString told = QStringLiteral("layer \"%1\": the effect %2 %3").arg(layerName, named, why);
        const auto checkTold = [&](const MWidgetUtility::DialogRequest &request) {
            QCOMPARE(request.kind, MWidgetUtility::MessageDialog);
            QCOMPARE(request.icon, QMessageBox::Warning);
            QVERIFY2(request.text.contains(told), qPrintable(request.text));
        };
        {
            MTestDialogScript script;
            script.answerFile(path);
            action("actionFileOpen")->trigger();
            QTRY_VERIFY(!canvas()->storage()->isLoading());
            QTRY_COMPARE(script.requests().size(), 2);
            checkTold(script.requests().at(1));
            QVERIFY(script.requests().at(1).text.startsWith(
                QStringLiteral("These layers are drawn without their effects, which the document keeps:")));
            QTest::qWait(200);
            QCOMPARE(script.requests().size(), 2);
        }
        QCOMPARE(canvas()->layers()->count(), layers + 1);
        MTextureLayer *layer = canvas()->layers()->current();
        QCOMPARE(layer->shaderId(), id);

        // Saved again, the file names the effect still.
        const QString again = m_folder.filePath(QStringLiteral("kept effect again.kxd"));
        QVERIFY(MTestSavedDocument::saveAs(m_painting.window(), again));
        QFile file(again);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        const QByteArray utf16(reinterpret_cast<const char *>(id.utf16()), id.size() * 2);
        QByteArray bigEndian;
        for (const QChar c : id)
            bigEndian.append(char(c.unicode() >> 8)).append(char(c.unicode() & 0xff));
        QVERIFY2(bytes.contains(bigEndian) || bytes.contains(utf16), "the saved file lost the effect");

        // Applied: refused in words, nothing changed.
        {
            MTestDialogScript script;
            const int steps = canvas()->undoStack()->count();
            action("actionRasterizeShader")->trigger();
            QCOMPARE(script.requests().size(), 1);
            QCOMPARE(script.requests().at(0).icon, QMessageBox::Critical);
            QVERIFY2(script.requests().at(0).text.contains(named), qPrintable(script.requests().at(0).text));
            QCOMPARE(canvas()->undoStack()->count(), steps);
            QCOMPARE(layer->shaderId(), id);
        }
        // Removed, then undone back: told again.
        {
            MTestDialogScript script;
            action("actionRemoveShaderPreview")->trigger();
            QVERIFY(!layer->hasShader());
            QCOMPARE(script.requests().size(), 0);
            action("actionUndo")->trigger();
            QCOMPARE(layer->shaderId(), id);
            QTRY_COMPARE(script.requests().size(), 1);
            checkTold(script.requests().at(0));
        }
        // Merged down: the painter hears what was dropped.
        {
            MTestDialogScript script;
            action("actionMergeLayerWithLower")->trigger();
            QCOMPARE(canvas()->layers()->count(), layers);
            QTRY_COMPARE(script.requests().size(), 1);
            checkTold(script.requests().at(0));
            QVERIFY(script.requests().at(0).text.startsWith(
                QStringLiteral("The layers were merged without the effects that could not be drawn:")));
        }
        canvas()->undoStack()->clear();
        QVERIFY(canvas()->saveToFile(m_folder.filePath(QStringLiteral("painting.kxd"))));
    }
};

QTEST_MAIN(TestBrokenEffectEndToEnd)
#include "tst_brokeneffectendtoend.moc"
