// An effect saved with a GLSL error, as a painter makes one in the real
// window, refused in words wherever it would be used: previewed from the
// effect list, applied to a layer that names it, dropped on the canvas, set
// as a brush's engine and painted with. The document's pixels, history and
// saved state stay as they were.

#include "dshader.h"
#include "mbrush.h"
#include "mbrushlist.h"
#include "mcanvas.h"
#include "meditor.h"
#include "mlibraries.h"
#include "mmainwindow.h"
#include "mshader.h"
#include "mshaderlist.h"
#include "mshaderwidget.h"
#include "mtestdialogscript.h"
#include "mtesteffectlist.h"
#include "mtestfolder.h"
#include "mtestglcontext.h"
#include "mtestmainwindow.h"
#include "mtestmodaldriver.h"
#include "mtestpaintingwindow.h"
#include "mtestscreenshot.h"
#include "mtexturelayer.h"
#include "mundostack.h"
#include "mwidget.h"
#include "mwidgetutility.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDockWidget>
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
} // namespace

class TestBrokenEffectEndToEnd : public QObject
{
    Q_OBJECT

private:
    MTestPaintingWindow m_painting;
    MTestFolder m_folder;

    QAction *action(const char *name) const { return m_painting.window()->findChild<QAction *>(name); }
    MCanvas *canvas() const { return m_painting.canvas(); }
    MShaderList *effects() const { return m_painting.window()->libraries()->shaders(); }

    // Made from the menu, its source typed over in the editor and saved
    // although the check fails, as the painter answers "Save".
    MShader *saveBroken(const char *command, const QString &description, const QString &source)
    {
        bool named = false;
        MTestModalDriver::onNextDialog("DShaderName", [&](QDialog *dialog) {
            dialog->findChild<QComboBox *>(QStringLiteral("editGroup"))->setCurrentText(QStringLiteral("tests"));
            MTestModalDriver::typeOver(dialog->findChild<QLineEdit *>(QStringLiteral("editDescription")), description);
            MTestModalDriver::click(dialog->findChild<QPushButton *>(QStringLiteral("btnOk")));
        }, &named);
        action(command)->trigger();
        DShader *editor = m_painting.window()->findChild<DShader *>();
        if (!named || !editor || !QTest::qWaitForWindowExposed(editor))
            return nullptr;
        auto *text = editor->findChild<MEditor *>(QStringLiteral("sourceEdit"));
        text->selectAll();
        text->insertPlainText(source);
        MTestDialogScript script;
        script.answer(0); // "Save"
        editor->findChild<QAction *>(QStringLiteral("actionSave"))->trigger();
        if (script.requests().size() != 1
            || script.requests().at(0).text != QLatin1String("An error occured during compilation."))
            return nullptr;
        editor->close();
        for (int row = 0; row < effects()->count(); ++row)
            if (effects()->shaderAt(row)->description() == description)
                return effects()->shaderAt(row);
        return nullptr;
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

public:
    static void initMain() { MTestGLContext::prepareSharedContexts(); }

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
        MTestModalDriver::onNextDialog("DBrushEngine", [](QDialog *dialog) {
            auto *view = dialog->findChild<QTableView *>(QStringLiteral("tableView"));
            view->setCurrentIndex(MTestEffectList::cellOf(view, QStringLiteral("broken engine")));
            dialog->findChild<QPushButton *>(QStringLiteral("okButton"))->click();
        });
        action("actionSet_brush_engine")->trigger();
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
};

QTEST_MAIN(TestBrokenEffectEndToEnd)
#include "tst_brokeneffectendtoend.moc"
