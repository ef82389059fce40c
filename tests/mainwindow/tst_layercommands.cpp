/*
 * Drives the main window's layer, paper, selection and view actions on one window opened for the
 * whole test case and shared by every test, so each test first resets the canvas itself, mostly
 * through twoLayers. twoLayers builds a known two-layer document and clears the undo stack, so
 * each later count holds only the steps the tested action adds. layers() reads pixels at two fixed
 * points and sums up each layer as a short word, and rows compare against these words. Tests then
 * check that summary, the undo count, the dialog requests MTestDialogScript catches and the status
 * bar message.
 */
#include "mcanvas.h"
#include "mlogger.h"
#include "mmainwindow.h"
#include "mopengl.h"
#include "msettings.h"
#include "mtestcanvas.h"
#include "mtestdialogscript.h"
#include "mtestglcontext.h"
#include "mtestmainwindow.h"
#include "mtexturelayer.h"
#include "mtransform.h"
#include "mundostack.h"
#include "mwidget.h"

#include <QAction>
#include <QMenu>
#include <QStatusBar>
#include <QTest>

#include <memory>

using namespace MTestCanvas;

namespace {
constexpr int W = 300;
constexpr int H = 200;
// Both colours are fully opaque and far apart, so an exact pixel match tells them apart.
const QRgb red = qRgba(200, 20, 20, 255);
const QRgb blue = qRgba(20, 30, 210, 255);
} // namespace

// The layer, paper and view commands of the main window, driven through
// their actions on a two-layer document: red on the lower layer, blue on the
// upper one, the upper one current.
class TestLayerCommands : public QObject
{
    Q_OBJECT

private:
    // Created in initTestCase and destroyed in cleanupTestCase, so canvas state left by one test
    // is still there for the next.
    std::unique_ptr<MMainWindow> window;

    MCanvas *canvas() const { return window->view()->canvas(); }
    // Looks the action up by objectName among the window's descendants.
    QAction *action(const QString &name) const { return window->findChild<QAction *>(name); }

    // Sits 10 px inside the painted rectangle's top-left corner. twoLayers paints a 20 x 20 square
    // starting 5 px before this point, from +5 to +24, so the point lies inside it.
    QPoint redPoint() const { return canvas()->paper()->paintedRect().toRect().topLeft() + QPoint(10, 10); }
    // QRect::bottomRight is the last pixel, so this point is 11 px in from the far edges and lies
    // inside the blue square painted from 5 px before it.
    QPoint bluePoint() const { return canvas()->paper()->paintedRect().toRect().bottomRight() - QPoint(10, 10); }

    // One word per layer, bottom first: its colours ("r", "b", "rb" or "-"),
    // then "h" when hidden and "l" when locked; "*" marks the current layer.
    QString layers() const
    {
        MCanvas *c = canvas();
        // Made current before any pixel is read, as twoLayers also does before painting.
        c->makeCurrent();
        QStringList words;
        for (int row = 0; row < c->layers()->count(); ++row) {
            MTextureLayer *layer = c->layers()->at(row);
            QString word;
            // Only an exact match counts. A colour changed by blending reads as "-", so a merge
            // that altered pixels would fail the row.
            if (pixelAt(layer, redPoint()) == red)
                word += QLatin1Char('r');
            if (pixelAt(layer, bluePoint()) == blue)
                word += QLatin1Char('b');
            if (word.isEmpty())
                word = QStringLiteral("-");
            if (!layer->visible())
                word += QLatin1Char('h');
            if (layer->locked())
                word += QLatin1Char('l');
            // For example, after hiding all layers but the current top one the result is "rh b*".
            if (row == c->layers()->currentRow())
                word += QLatin1Char('*');
            words.append(word);
        }
        return words.join(QLatin1Char(' '));
    }

    void twoLayers()
    {
        MCanvas *c = canvas();
        QVERIFY(c->makeCurrent());
        // Reset leaves layer 0 to paint red. appendLayer then adds layer 1 above it and makes it
        // current, which the final check confirms as "r b*".
        c->reset();
        paintRect(c->layers()->at(0), QRect(redPoint() - QPoint(5, 5), QSize(20, 20)), red);
        c->layerEdits()->appendLayer();
        paintRect(c->layers()->at(1), QRect(bluePoint() - QPoint(5, 5), QSize(20, 20)), blue);
        // Clearing undo here drops the painting and the appended layer from the stack, so
        // layerCommands can expect exactly 0 or 1 step.
        c->undoStack()->clear();
        QCOMPARE(layers(), QStringLiteral("r b*"));
    }

public:
    // QTEST_MAIN calls initMain before it creates the application, so the shared GL contexts exist
    // before any widget does.
    static void initMain() { MTestGLContext::prepareSharedContexts(); }

private slots:
    void initTestCase()
    {
        window = MTestMainWindow::open(QSize(W, H), QSize(1000, 700));
        QVERIFY(window);
    }

    void cleanupTestCase() { window.reset(); }

    // Over two layers, the top one current, so that each can act.
    void builtCommandsAreEnabled()
    {
        twoLayers();
        const QStringList built{"actionNewLayer", "actionDuplicateLayer", "actionMergeLayerWithLower",
                                "actionIncreasePaperSize", "actionFlipHorizontal", "actionPaper_auto_extension"};
        for (const QString &name : built) {
            QVERIFY2(action(name)->isEnabled(), qPrintable(name));
        }
    }

    void layerCommands_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("after");
        QTest::addColumn<bool>("undoable");

        // The new layer goes above the current one and becomes current. Prepend puts it at the
        // bottom instead.
        QTest::newRow("new") << "actionNewLayer" << "r b -*" << true;
        QTest::newRow("prepend") << "actionPrependLayer" << "-* r b" << true;
        QTest::newRow("duplicate") << "actionDuplicateLayer" << "r b b*" << true;
        QTest::newRow("remove") << "actionRemoveLayer" << "r*" << true;
        // The action toggles visibility, so on the visible current layer it hides it.
        QTest::newRow("show") << "actionShowLayer" << "r bh*" << true;
        QTest::newRow("lock") << "actionLockLayer" << "r bl*" << true;
        QTest::newRow("merge lower") << "actionMergeLayerWithLower" << "rb*" << true;
        // The top layer has no upper neighbour, so nothing changes and no undo step is pushed.
        QTest::newRow("merge upper (top layer)") << "actionMergeLayerWithUpper" << "r b*" << false;
        // Up is towards the last row, the layer drawn over the others.
        QTest::newRow("move up (top layer)") << "actionMoveLayerUp" << "r b*" << false;
        QTest::newRow("move down") << "actionMoveLayerDown" << "b* r" << true;
        QTest::newRow("hide except") << "actionHideLayersExcept" << "rh b*" << true;
        QTest::newRow("hide all") << "actionHideAllLayers" << "rh bh*" << true;
        QTest::newRow("lock all") << "actionLockAllLayers" << "rl bl*" << true;
        // Changing the current layer is not an undo step. Previous from row 1 and next wrapping
        // round from the top both land on row 0.
        QTest::newRow("previous") << "actionPreviousLayer" << "r* b" << false;
        QTest::newRow("next wraps") << "actionNextLayer" << "r* b" << false;
    }

    // Each command's effect on the layers, and the one undo step that takes
    // it back and brings it again.
    void layerCommands()
    {
        QFETCH(QString, name);
        QFETCH(QString, after);
        QFETCH(bool, undoable);
        twoLayers();
        MUndoStack *stack = canvas()->undoStack();

        action(name)->trigger();
        QCOMPARE(layers(), after);
        QCOMPARE(stack->count(), undoable ? 1 : 0);
        if (!undoable)
            return;
        // Undo restores the layers; which one is current is the document's choice.
        stack->undo();
        // The marker is dropped because the current row after undo is left to the document.
        QCOMPARE(layers().remove(QLatin1Char('*')), QStringLiteral("r b"));
        stack->redo();
        // The fetched copy of after is changed in place, and it is not used again.
        QCOMPARE(layers().remove(QLatin1Char('*')), after.remove(QLatin1Char('*')));
    }

    // Show, unlock and removal of empty layers need the opposite state first.
    void restoringCommands()
    {
        twoLayers();
        action("actionHideAllLayers")->trigger();
        action("actionLockAllLayers")->trigger();
        action("actionNewLayer")->trigger();
        // The layer added after hiding and locking all is visible and unlocked, so only the two
        // older layers carry "hl".
        QCOMPARE(layers(), QStringLiteral("rhl bhl -*"));
        action("actionShowAllLayers")->trigger();
        action("actionUnlockAllLayers")->trigger();
        QCOMPARE(layers(), QStringLiteral("r b -*"));
        action("actionRemoveEmptyLayers")->trigger();
        // Only the empty "-" layer goes. The single undo below brings the count back to three.
        QCOMPARE(layers().remove(QLatin1Char('*')), QStringLiteral("r b"));
        canvas()->undoStack()->undo();
        QCOMPARE(canvas()->layers()->count(), 3);
    }

    void guardedCommands_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("guarded");
        const QStringList guarded{"actionDuplicateLayer", "actionRemoveLayer", "actionShowLayer",
                                  "actionLockLayer", "actionMergeLayerWithLower", "actionMergeLayerWithUpper",
                                  "actionMoveLayerUp", "actionMoveLayerDown", "actionHideLayersExcept"};
        // Each guarded row's tag is its action name.
        for (const QString &name : guarded)
            QTest::newRow(qPrintable(name)) << name << true;
        QTest::newRow("actionNewLayer") << "actionNewLayer" << false;
        QTest::newRow("actionHideAllLayers") << "actionHideAllLayers" << false;
    }

    // Without a current layer the guarded commands say so and change nothing.
    void guardedCommands()
    {
        QFETCH(QString, name);
        QFETCH(bool, guarded);
        twoLayers();
        // Row -1 leaves the document with no current layer.
        canvas()->layers()->setCurrentRow(-1);
        const QString before = layers();
        MTestDialogScript script;
        action(name)->trigger();
        if (!guarded) {
            QVERIFY(script.requests().isEmpty());
            // Unguarded commands still act without a current layer, for example New adds a layer,
            // so the summary must differ.
            QVERIFY(layers() != before);
            return;
        }
        QCOMPARE(script.requests().size(), 1);
        QCOMPARE(script.requests().first().icon, QMessageBox::Critical);
        QCOMPARE(script.requests().first().title, QStringLiteral("Layers"));
        QCOMPARE(script.requests().first().text, QStringLiteral("Please select a layer."));
        QCOMPARE(layers(), before);
        QCOMPARE(canvas()->undoStack()->count(), 0);
    }

    void paperSteps_data()
    {
        QTest::addColumn<QSize>("paper");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QSize>("after");
        QTest::addColumn<QString>("message");

        // The rows fit a step of 40 px on width and 40·h/w on height, kept about the centre. For
        // 300 x 200 that gives 340 x 226.67, with edges at y −13.33 and 213.33 that widen to 228
        // whole pixels.
        QTest::newRow("increase") << QSize(1000, 500) << "actionIncreasePaperSize" << QSize(1040, 520)
                                  << "Paper size = [1040, 520]";
        QTest::newRow("decrease") << QSize(1000, 500) << "actionDecreasePaperSize" << QSize(960, 480)
                                  << "Paper size = [960, 480]";
        // Fractions of a pixel widen the rectangle to whole pixels.
        QTest::newRow("fraction") << QSize(300, 200) << "actionIncreasePaperSize" << QSize(340, 228)
                                  << "Paper size = [340, 228]";
        // 41 x 10 would shrink to one pixel wide.
        QTest::newRow("too small") << QSize(41, 10) << "actionDecreasePaperSize" << QSize(41, 10) << "";
        // Half a pixel of height still covers two whole pixels.
        QTest::newRow("two pixels") << QSize(42, 10) << "actionDecreasePaperSize" << QSize(2, 2)
                                    << "Paper size = [2, 2]";
    }

    void paperSteps()
    {
        QFETCH(QSize, paper);
        QFETCH(QString, name);
        QFETCH(QSize, after);
        QFETCH(QString, message);
        MCanvas *c = canvas();
        QVERIFY(c->makeCurrent());
        c->reset();
        // Places the paper at the origin with the row's size before the step.
        c->updatePaintedRect(QRectF(QPointF(0, 0), QSizeF(paper)));
        c->undoStack()->clear();
        window->statusBar()->clearMessage();
        const QPointF centre = c->paper()->paintedRect().center();

        action(name)->trigger();
        QCOMPARE(c->paper()->paintedRect().size(), QSizeF(after));
        QCOMPARE(window->statusBar()->currentMessage(), message);
        // An empty message marks a refused step, which pushes no undo step.
        QCOMPARE(c->undoStack()->count(), message.isEmpty() ? 0 : 1);
        // Widening to whole pixels may move the centre, but by at most one pixel.
        QVERIFY(qAbs(c->paper()->paintedRect().center().x() - centre.x()) <= 1);
        if (!message.isEmpty()) {
            c->undoStack()->undo();
            QCOMPARE(c->paper()->paintedRect().size(), QSizeF(paper));
        }
    }

    void paperToSelection()
    {
        MCanvas *c = canvas();
        QVERIFY(c->makeCurrent());
        c->reset();
        const QRectF before = c->paper()->paintedRect();
        {
            // Without a selection it says so, and changes nothing.
            MTestDialogScript script;
            action("actionAdjustPaperToSelection")->trigger();
            QCOMPARE(script.requests().size(), 1);
        }
        // Checked after the script is gone: the refusal left the paper as it was.
        QCOMPARE(c->paper()->paintedRect(), before);
        QCOMPARE(c->undoStack()->count(), 0);

        paintRect(c->layers()->at(0), QRect(50, 40, 30, 20), red);
        // Red is painted on layer 0, the only layer after reset, and this selects that layer's
        // painted bounds.
        action("actionSelect_layer_bounding_rect")->trigger();
        QVERIFY(!c->selection()->path().isEmpty());
        action("actionAdjustPaperToSelection")->trigger();
        QVERIFY(c->paper()->paintedRect() != before);
        QVERIFY(c->paper()->paintedRect().contains(QRectF(50, 40, 30, 20)));
    }

    // The check mark follows the document's new value, also out of step.
    void autoExtension()
    {
        MCanvas *c = canvas();
        QAction *a = action("actionPaper_auto_extension");
        c->paper()->setAutoExtent(false);
        {
            // Blocked so that unchecking does not run the action's handler: the mark and the
            // document both start off.
            const QSignalBlocker blocker(a);
            a->setChecked(false);
        }
        a->trigger();
        QVERIFY(c->paper()->autoExtent());
        QVERIFY(a->isChecked());
        // Now the document is off while the mark is on. The next trigger must turn the document on
        // and set the mark to match it.
        c->paper()->setAutoExtent(false);
        a->trigger(); // the mark was on, the document off
        QVERIFY(c->paper()->autoExtent());
        QVERIFY(a->isChecked());
        a->trigger();
        QVERIFY(!c->paper()->autoExtent());
        QVERIFY(!a->isChecked());
    }

    // The selection commands reach the selection tool.
    void selectionCommands()
    {
        const QStringList names{"actionSelectAll", "actionResetSelection", "actionInvertSelection",
                                "actionNextSelection", "actionPreviousSelection", "actionFillSelection",
                                "actionStrokeSelection"};
        for (const QString &name : names) {
            QVERIFY2(action(name)->isEnabled(), qPrintable(name));
        }
        twoLayers();
        MCanvas *c = canvas();
        action("actionSelectAll")->trigger();
        // The one-pixel inset allows the selection bounds to fall a pixel short on each side.
        QVERIFY(c->selection()->path().boundingRect().contains(c->paper()->paintedRect().adjusted(1, 1, -1, -1)));

        // Filling covers the empty corner of the upper layer, as one undo step.
        const QPoint corner = c->paper()->paintedRect().toRect().topLeft() + QPoint(2, 2);
        // This corner is 2 px in, before the red square begins 5 px in, and lies on layer 1, so it
        // starts transparent.
        QCOMPARE(qAlpha(pixelAt(c->layers()->at(1), corner)), 0);
        // The count is taken just before filling, so the check below needs exactly one added step
        // whatever came earlier.
        const int steps = c->undoStack()->count();
        action("actionFillSelection")->trigger();
        QVERIFY(qAlpha(pixelAt(c->layers()->at(1), corner)) > 0);
        QCOMPARE(c->undoStack()->count(), steps + 1);
        c->undoStack()->undo();
        QCOMPARE(qAlpha(pixelAt(c->layers()->at(1), corner)), 0);

        action("actionResetSelection")->trigger();
        QVERIFY(c->selection()->path().isEmpty());
    }

    // The view commands move the view only: the pixels stay.
    void viewCommands()
    {
        twoLayers();
        MTransform *t = window->view()->transform();
        const QString before = layers();
        action("actionFlipHorizontal")->trigger();
        QVERIFY(t->isFlippedHorizontally());
        action("actionFlipHorizontal")->trigger();
        QVERIFY(!t->isFlippedHorizontally());
        action("actionFlipVertical")->trigger();
        QVERIFY(t->isFlippedVertically());
        action("actionFlipVertical")->trigger();
        // The second vertical flip leaves the view unflipped, and the layer pixels are the same as
        // before.
        QCOMPARE(layers(), before);
        // The flips changed only the view, so no undo step was pushed.
        QCOMPARE(canvas()->undoStack()->count(), 0);
    }
};

// The macro creates the application, after initMain, and runs the private slots in order on one
// test object.
QTEST_MAIN(TestLayerCommands)
#include "tst_layercommands.moc"
