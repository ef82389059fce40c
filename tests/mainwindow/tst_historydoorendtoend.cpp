// Every change to the document passes its history, in the real window, from
// the controls outside the menus too: whatever ends a held stroke lands it as
// its release would; the context panel's boxes and slider and the paper
// dialog's colour, kind and size are one undo step each, mark the document
// modified (Quit asks) and undo exactly; a new paper size is the size asked.

#include "dcontext.h"
#include "mcanvas.h"
#include "mlayerlistcontrol.h"
#include "menum.h"
#include "mmainwindow.h"
#include "mtestcanvas.h"
#include "mtestdialogscript.h"
#include "mtestfolder.h"
#include "mtestglcontext.h"
#include "mtestmainwindow.h"
#include "mtestmodaldriver.h"
#include "mtestpaintingwindow.h"
#include "mtestsaveddocument.h"
#include "mtestscreenshot.h"
#include "mtexturelayer.h"
#include "mtool.h"
#include "mtools.h"
#include "mtransform.h"
#include "mundostack.h"
#include "mwidget.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QMessageBox>
#include <QMetaEnum>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QSettings>
#include <QTest>

namespace {
// Page size, in pixels, passed to prepare for the painting window.
constexpr int W = 400;
constexpr int H = 300;
// Pure enough green that inked can tell the stroke from white or transparent paper.
const QColor ink(30, 180, 40);
// The stroke: held from its start to its middle when the gesture is cut,
// then dragged on to its end and released.
const QPointF sFrom(-150, 0), sMiddle(0, 0), sTo(150, 0);
// Sample points between the stroke's ends and its middle: -80 lies in the part drawn before the
// cut, 80 in the part dragged after it.
const QPointF firstHalf(-80, 0), secondHalf(80, 0);

// Anti-aliased edges still pass if green dominates; paper, whether white or transparent, fails on
// green or on red.
bool inked(QRgb pixel)
{
    return qGreen(pixel) > 120 && qRed(pixel) < 100 && qBlue(pixel) < 100;
}
} // namespace

class TestHistoryDoorEndToEnd : public QObject
{
    Q_OBJECT

private:
    MTestPaintingWindow m_painting;
    MTestFolder m_folder;
    // Numbers saved files so that each data row writes its own document.
    int m_saved = 0;

    MMainWindow *window() const { return m_painting.window(); }
    MWidget *view() const { return m_painting.view(); }
    MCanvas *canvas() const { return m_painting.canvas(); }
    MUndoStack *history() const { return canvas()->undoStack(); }
    // Index 1 is the upper layer once twoLayers has run.
    MTextureLayer *top() const { return canvas()->layers()->at(1); }

    // The document point is mapped through the view's transform at the moment each event is sent,
    // not once per gesture.
    void mouse(QEvent::Type type, const QPointF &doc, Qt::MouseButton button, Qt::MouseButtons buttons,
               Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        MTestMainWindow::mouse(view(), type, view()->transform()->map(doc), button, buttons, modifiers);
    }

    // Twenty evenly spaced moves with the left button held. They exclude from and end exactly on
    // to, so consecutive drags join without a gap.
    void dragOn(const QPointF &from, const QPointF &to)
    {
        for (int i = 1; i <= 20; ++i)
            mouse(QEvent::MouseMove, from + (to - from) * (i / 20.0), Qt::NoButton, Qt::LeftButton);
    }

    // Two empty layers, the upper one current, a clean history.
    void twoLayers()
    {
        // The canvas is made current before the layer edit, which appends the second layer. The
        // history is cleared afterwards so that appending is not counted as a step and the
        // document starts unmodified.
        canvas()->reset();
        QVERIFY(canvas()->makeCurrent());
        QVERIFY(canvas()->layerEdits()->appendLayer());
        canvas()->layers()->setCurrentRow(1);
        history()->clear();
        QVERIFY(!canvas()->isModified());
    }

    // One word per layer, bottom first: "s" and "S" for the stroke's halves.
    QString words() const
    {
        QStringList list;
        // Subtracting the painted rectangle's top-left turns a document point into a layer pixel.
        // For example, a corner at (-200, -150) puts firstHalf at pixel (120, 150).
        const QPoint corner = canvas()->paper()->paintedRect().toRect().topLeft();
        for (const QImage &image : MTestSavedDocument::layers(canvas())) {
            QString word;
            if (inked(image.pixel((firstHalf - corner).toPoint())))
                word += QLatin1Char('s');
            if (inked(image.pixel((secondHalf - corner).toPoint())))
                word += QLatin1Char('S');
            list << (word.isEmpty() ? QStringLiteral("-") : word);
        }
        return list.join(QLatin1Char(' '));
    }


    // What the controls below change: the upper layer's flags and opacity,
    // the paper's kind, colour and size.
    QString state() const
    {
        // Before and after values are compared as one string, so any changed field shows in the
        // failure message.
        const MPaper *paper = canvas()->paper();
        return QStringLiteral("visible %1 locked %2 opacity %3 paper %4 %5 %6 x %7 extending %8")
            .arg(top()->visible())
            .arg(top()->locked())
            .arg(top()->opacity())
            .arg(paper->paperType())
            .arg(paper->paperColor().name(QColor::HexArgb))
            .arg(paper->paintedRect().width())
            .arg(paper->paintedRect().height())
            .arg(paper->autoExtent());
    }

    // Ctrl and the right button on the canvas (other buttons held), the
    // panel played by the script.
    bool contextPanel(const std::function<void(DContext *)> &script, Qt::MouseButtons held = Qt::NoButton)
    {
        // Set by the driver only if the panel was actually handled, so the result is false when no
        // panel opened. Only a press is sent, with held added to its buttons, which lets the cut
        // test keep the left button down.
        bool ran = false;
        MTestModalDriver::onNextDialog("DContext", [script](QDialog *dialog) {
            MTestScreenshot::keep(dialog->grab(), QStringLiteral("context panel %1.png")
                                                      .arg(QString::fromLatin1(QTest::currentDataTag())));
            script(static_cast<DContext *>(dialog));
        }, &ran);
        // The panel takes the right button's release.
        mouse(QEvent::MouseButtonPress, QPointF(40, 40), Qt::RightButton, held | Qt::RightButton, Qt::ControlModifier);
        return ran;
    }

    // Edit > Change paper, the dialog played by the script, then Ok.
    bool paperDialog(const std::function<void(QDialog *)> &script)
    {
        // The script edits the dialog, then Ok accepts it, so each change goes through the
        // dialog's accept path.
        bool ran = false;
        MTestModalDriver::onNextDialog("DPaper", [script](QDialog *dialog) {
            script(dialog);
            dialog->findChild<QPushButton *>(QStringLiteral("btnOk"))->click();
        }, &ran);
        window()->findChild<QAction *>(QStringLiteral("actionChangePaper"))->trigger();
        return ran;
    }

    // Quit, its question answered by Escape: the question asked, if any.
    QString quitAsks()
    {
        // Escape dismisses the question, cancelling the quit, so the window stays open. An empty
        // result means no box was shown.
        QString asked;
        MTestModalDriver::onNextDialog("QMessageBox", [&asked](QDialog *dialog) {
            asked = static_cast<QMessageBox *>(dialog)->informativeText();
            QTest::keyClick(dialog, Qt::Key_Escape);
        });
        window()->findChild<QAction *>(QStringLiteral("actionFileExit"))->trigger();
        return asked;
    }

public:
    static void initMain() { MTestGLContext::prepareSharedContexts(); }

private slots:
    void initTestCase()
    {
        QVERIFY(m_folder.isValid());
        // The Remove layer key is written between prepare and show. dragDuringACommand requires
        // every command it tests to have a shortcut.
        QVERIFY(m_painting.prepare(QSize(W, H)));
        // Remove layer has no key of its own.
        QSettings().setValue(QStringLiteral("Action/actionRemoveLayer"), QStringLiteral("Ctrl+Shift+F1"));
        QVERIFY(m_painting.show(QSize(1000, 700)));
        m_painting.paintWith(4.0, 1.0, ink);
    }

    void cleanupTestCase() { m_painting.close(); }

    // What ends a gesture while a stroke is held lands the stroke there as
    // its release would, on its layer, as its own step: the rest of the
    // drag paints nothing.
    void gestureCutDuringAHeldStroke_data()
    {
        QTest::addColumn<QString>("cut");
        QTest::newRow("Ctrl+right-click") << "context";
        QTest::newRow("right press") << "right";
        QTest::newRow("middle press") << "middle";
        QTest::newRow("focus to another window") << "focus";
    }

    // The other window lives for the whole test row, so the focus case can activate it. In every
    // case the drag continues afterwards and is released normally.
    void gestureCutDuringAHeldStroke()
    {
        QFETCH(QString, cut);
        twoLayers();
        QWidget other;
        mouse(QEvent::MouseButtonPress, sFrom, Qt::LeftButton, Qt::LeftButton);
        dragOn(sFrom, sMiddle);
        QVERIFY(canvas()->strokeInProgress());
        if (cut == QLatin1String("context")) {
            QVERIFY(contextPanel([](DContext *panel) { QTest::keyClick(panel, Qt::Key_Escape); }, Qt::LeftButton));
        } else if (cut == QLatin1String("focus")) {
            other.setWindowTitle(QStringLiteral("another window"));
            other.resize(200, 100);
            other.show();
            other.activateWindow();
            QTRY_VERIFY(!view()->hasFocus());
        } else {
            const Qt::MouseButton button = cut == QLatin1String("right") ? Qt::RightButton : Qt::MiddleButton;
            // The second button is pressed and released while the left one stays down, just as a
            // hand would do it.
            mouse(QEvent::MouseButtonPress, sMiddle, button, Qt::LeftButton | button);
            mouse(QEvent::MouseButtonRelease, sMiddle, button, Qt::LeftButton);
        }
        dragOn(sMiddle, sTo);
        mouse(QEvent::MouseButtonRelease, sTo, Qt::LeftButton, Qt::NoButton);
        QVERIFY(!canvas()->strokeInProgress());
        MTestScreenshot::keep(window()->grab(), QStringLiteral("cut %1.png").arg(cut));

        // Exactly one brush step, and only the first half inked on the upper layer: nothing after
        // the cut painted, and the lower layer stayed empty.
        QCOMPARE(history()->count(), 1);
        QVERIFY2(history()->text(0).startsWith(QLatin1String("Brush stroke")), qPrintable(history()->text(0)));
        QVERIFY(canvas()->isModified());
        QVERIFY2(window()->windowTitle().contains(QLatin1String("Modified")), qPrintable(window()->windowTitle()));
        QCOMPARE(words(), QStringLiteral("- s"));
        // No layer is left with an empty transparent tile.
        QCOMPARE(MTestCanvas::transparentTiles(canvas()), QStringList());

        // Saving and reloading must give the same layers, so the landed stroke is really stored.
        const QString path = m_folder.filePath(QStringLiteral("cut %1.kxd").arg(++m_saved));
        QVERIFY(MTestSavedDocument::saveAs(window(), path));
        QVERIFY(canvas()->loadFromFile(path));
        QCOMPARE(words(), QStringLiteral("- s"));
        QCOMPARE(MTestCanvas::transparentTiles(canvas()), QStringList());
        // Gives focus back to the view, which the focus row took away, before the next row.
        QVERIFY(MTestMainWindow::focusView(view()));
    }

    // Each control changes the document as one step of its history.
    void controlOutsideTheMenus_data()
    {
        // The expected step is the history text of the single entry the control must add.
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("step");
        QTest::newRow("context panel Visible") << "visible" << "Layer property change";
        QTest::newRow("context panel Locked") << "locked" << "Layer property change";
        QTest::newRow("context panel Opacity") << "opacity" << "Layer property change";
        QTest::newRow("layer strip eye") << "strip eye" << "Layer property change";
        QTest::newRow("layer strip lock") << "strip lock" << "Layer property change";
        QTest::newRow("paper colour") << "colour" << "Change paper";
        QTest::newRow("paper colour transparent black") << "clear colour" << "Change paper";
        QTest::newRow("paper kind") << "kind" << "Change paper";
        QTest::newRow("paper auto-extension") << "auto-extension" << "Change paper";
        QTest::newRow("paper size") << "size" << "Resize painted rectangle: 300, 200";
    }

    void controlOutsideTheMenus()
    {
        QFETCH(QString, control);
        QFETCH(QString, step);
        twoLayers();
        const QString before = state();
        if (control == QLatin1String("visible") || control == QLatin1String("locked")) {
            const char *box = control == QLatin1String("visible") ? "visibleCheckBox" : "lockedCheckBox";
            QVERIFY(contextPanel([box](DContext *panel) {
                MTestModalDriver::click(panel->findChild<QCheckBox *>(QLatin1String(box)));
            }));
        } else if (control == QLatin1String("opacity")) {
            // Two Down keys lower the opacity by two slider steps; Escape then closes the panel.
            QVERIFY(contextPanel([](DContext *panel) {
                auto *slider = panel->findChild<QSlider *>(QStringLiteral("opacitySlider"));
                slider->setFocus();
                QTest::keyClick(slider, Qt::Key_Down);
                QTest::keyClick(slider, Qt::Key_Down);
                QTest::keyClick(panel, Qt::Key_Escape);
            }));
        } else if (control.startsWith(QLatin1String("strip"))) {
            MLayerListControl *strip = nullptr;
            // Keeps the first layer-list control among the view's controls.
            for (MControl *each : view()->controls())
                strip = strip ? strip : qobject_cast<MLayerListControl *>(each);
            QVERIFY(strip);
            const int icon = control == QLatin1String("strip eye") ? MLayerListControl::VisibilityIcon
                                                                    : MLayerListControl::LockIcon;
            // Targets the icon on square 1, the upper layer's entry in the strip.
            const QPointF at = strip->iconRect(strip->squareRect(1), icon).center();
            MTestMainWindow::mouse(view(), QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
            MTestMainWindow::mouse(view(), QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
        } else if (control == QLatin1String("colour") || control == QLatin1String("clear colour")) {
            const QColor colour = control == QLatin1String("colour") ? QColor(0, 255, 0) : QColor(0, 0, 0, 0);
            // The colour picker inside the dialog is answered by a script created within the
            // callback, so it covers only this colour request.
            QVERIFY(paperDialog([colour](QDialog *dialog) {
                MTestDialogScript script;
                script.answerColor(colour);
                dialog->findChild<QPushButton *>(QStringLiteral("btnEditColor"))->click();
            }));
        } else if (control == QLatin1String("kind")) {
            QVERIFY(paperDialog([](QDialog *dialog) {
                auto *kind = dialog->findChild<QComboBox *>(QStringLiteral("cbPaperType"));
                kind->setCurrentIndex(kind->findData(int(MEnum::Transparent)));
            }));
        } else if (control == QLatin1String("auto-extension")) {
            // Toggled from its own action, not the dialog, yet it is still expected as a "Change
            // paper" step.
            window()->findChild<QAction *>(QStringLiteral("actionPaper_auto_extension"))->trigger();
        } else {
            QVERIFY(paperDialog([](QDialog *dialog) {
                // Unlocked, so that width and height can be set independently to 300 by 200, as
                // named in the step text.
                dialog->findChild<QCheckBox *>(QStringLiteral("cbLock"))->setChecked(false);
                dialog->findChild<QSpinBox *>(QStringLiteral("widthSpinBox"))->setValue(300);
                dialog->findChild<QSpinBox *>(QStringLiteral("heightSpinBox"))->setValue(200);
            }));
        }
        const QString after = state();
        QVERIFY2(after != before, qPrintable(after));
        QCOMPARE(history()->count(), 1);
        QCOMPARE(history()->text(0), step);
        QVERIFY(canvas()->isModified());
        QVERIFY2(window()->windowTitle().contains(QLatin1String("Modified")), qPrintable(window()->windowTitle()));
        QCOMPARE(quitAsks(), QStringLiteral("Do you want to save modifications?"));
        QVERIFY(window()->isVisible());
        MTestScreenshot::keep(window()->grab(), QStringLiteral("%1.png").arg(control));

        // Undo must restore every field exactly, and redo must return to the changed state.
        history()->undo();
        QCOMPARE(state(), before);
        history()->redo();
        QCOMPARE(state(), after);
        QVERIFY(MTestMainWindow::focusView(view()));
    }

    // A tool's drag under way on the upper layer when a command's key comes
    // (one that changes the document, or the current layer) lands there, as
    // its own step before the command's; the rest of the drag and its
    // release place nothing more.
    void dragDuringACommand_data()
    {
        QTest::addColumn<QString>("tool");
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("step");
        // The command is a step of the history.
        QTest::addColumn<bool>("acts");
        const struct
        {
            const char *tool;
            const char *step;
        } tools[] = {{"Gradient", "Rasterize gradient"}, {"Shape", "Add a shape"}, {"Line", "Brush stroke"}};
        for (const auto &tool : tools) {
            for (const char *command : {"actionRemoveLayer", "actionNextLayer", "actionMoveLayerDown"})
                QTest::newRow(qPrintable(QStringLiteral("%1 drag, %2").arg(QLatin1String(tool.tool), QLatin1String(command).mid(6))))
                    << QString::fromLatin1(tool.tool) << QString::fromLatin1(command) << QString::fromLatin1(tool.step)
                    << (QLatin1String(command) != QLatin1String("actionNextLayer"));
        }
    }

    void dragDuringACommand()
    {
        QFETCH(QString, tool);
        QFETCH(QString, command);
        QFETCH(QString, step);
        QFETCH(bool, acts);
        twoLayers();
        const QMetaEnum ids = QMetaEnum::fromType<MTool::ToolId>();
        // The tool name gives both the action and the enum key, for example "Gradient" giving
        // actionGradientTool and the ToolId key GradientTool.
        const QByteArray key = (tool + QStringLiteral("Tool")).toLatin1();
        QVERIFY(MTestMainWindow::chooseTool(window(), QByteArray("action" + key).constData(), ids.keyToValue(key.constData())));
        auto *action = window()->findChild<QAction *>(command);
        QVERIFY(action && !action->shortcut().isEmpty());

        mouse(QEvent::MouseButtonPress, sFrom, Qt::LeftButton, Qt::LeftButton);
        dragOn(sFrom, sMiddle);
        QVERIFY(MTestMainWindow::focusView(view()));
        // The first key of the shortcut is split into its key and modifier bits. For example,
        // Ctrl+Shift+F1 is clicked as Key_F1 with Ctrl and Shift held.
        const int pressed = action->shortcut()[0];
        QTest::keyClick(view(), Qt::Key(pressed & ~Qt::KeyboardModifierMask),
                        Qt::KeyboardModifiers(pressed & Qt::KeyboardModifierMask));
        dragOn(sMiddle, sTo);
        mouse(QEvent::MouseButtonRelease, sTo, Qt::LeftButton, Qt::NoButton);
        MTestScreenshot::keep(window()->grab(), QStringLiteral("%1.png").arg(QString::fromLatin1(QTest::currentDataTag())));

        // The drag lands first, as step 0, and the command follows as step 1 only when it acts.
        QCOMPARE(history()->count(), acts ? 2 : 1);
        QCOMPARE(history()->text(0), step);
        if (acts) {
            QVERIFY2(history()->text(1) != step, qPrintable(history()->text(1)));
            // The command undone: the drag's item on the upper layer alone.
            history()->undo();
        } else {
            // Next layer moved the current row down to the lower layer without adding a step.
            QCOMPARE(canvas()->layers()->currentRow(), 0);
        }
        QCOMPARE(canvas()->layers()->count(), 2);
        QCOMPARE(MTestMainWindow::paintedPixels(MTestMainWindow::layerPixels(canvas(), 0)), 0);
        QVERIFY(MTestMainWindow::paintedPixels(MTestMainWindow::layerPixels(canvas(), 1)) > 0);
        // Undoing the drag's own step leaves the upper layer empty again.
        history()->undo();
        QCOMPARE(MTestMainWindow::paintedPixels(MTestMainWindow::layerPixels(canvas(), 1)), 0);
        // The brush is restored for the rows that follow.
        window()->tools()->activate(MTool::BrushTool, true);
    }

    // The paper dialog gives exactly the size asked about the old centre:
    // Select all and Copy give that many pixels.
    void paperSizeAsAsked_data()
    {
        QTest::addColumn<QSize>("from");
        QTest::addColumn<bool>("lock");
        QTest::addColumn<QSize>("asked");
        QTest::newRow("even to odd, locked") << QSize(1000, 1000) << true << QSize(401, 401);
        QTest::newRow("even to odd, unlocked") << QSize(1000, 1000) << false << QSize(301, 301);
        QTest::newRow("odd to even, locked") << QSize(401, 401) << true << QSize(400, 400);
        QTest::newRow("odd to even, unlocked") << QSize(301, 401) << false << QSize(300, 400);
        QTest::newRow("down to 1 x 1, locked") << QSize(200, 20000) << true << QSize(1, 1);
        QTest::newRow("down to 1 x 1, unlocked") << QSize(200, 20000) << false << QSize(1, 1);
    }

    void paperSizeAsAsked()
    {
        QFETCH(QSize, from);
        QFETCH(bool, lock);
        QFETCH(QSize, asked);
        twoLayers();
        QVERIFY(MTestMainWindow::changePaper(window(), from));
        // The centre is taken before resizing; the new rectangle must keep it within half a pixel.
        const QPointF centre = canvas()->paper()->paintedRect().center();
        QSize shown;
        QVERIFY(paperDialog([&shown, lock, asked](QDialog *dialog) {
            dialog->findChild<QCheckBox *>(QStringLiteral("cbLock"))->setChecked(lock);
            auto *width = dialog->findChild<QSpinBox *>(QStringLiteral("widthSpinBox"));
            auto *height = dialog->findChild<QSpinBox *>(QStringLiteral("heightSpinBox"));
            // Height is set before width, and both spin boxes are read back afterwards, so any
            // change the lock makes to the other box is caught in shown.
            height->setValue(asked.height());
            width->setValue(asked.width());
            shown = QSize(width->value(), height->value());
        }));
        QCOMPARE(shown, asked);
        const QRectF painted = canvas()->paper()->paintedRect();
        QCOMPARE(painted.size(), QSizeF(asked));
        // An odd change in size cannot keep the centre exactly. For example, going from 1000 to
        // 401 removes 599 pixels, which would need 299.5 on each side, so a tolerance of 0.5 is
        // allowed.
        QVERIFY2(qAbs(painted.center().x() - centre.x()) <= 0.5 && qAbs(painted.center().y() - centre.y()) <= 0.5,
                 qPrintable(QStringLiteral("centre %1, %2").arg(painted.center().x()).arg(painted.center().y())));

        // Filling the layer gives the copy content. The clipboard is cleared first so that a stale
        // image cannot match, and QTRY_COMPARE waits for the copy to arrive.
        canvas()->layerEdits()->fill(ink);
        QApplication::clipboard()->clear();
        window()->findChild<QAction *>(QStringLiteral("actionSelectAll"))->trigger();
        window()->findChild<QAction *>(QStringLiteral("actionCopy"))->trigger();
        QTRY_COMPARE(QApplication::clipboard()->image().size(), asked);
    }
};

// Calls initMain, which prepares the shared GL contexts, before the application object is created.
QTEST_MAIN(TestHistoryDoorEndToEnd)
#include "tst_historydoorendtoend.moc"
