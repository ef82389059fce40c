/*
 * Drives the layer-properties command of a real main window on a document whose first layer is
 * painted red all over, so the colour shown at the canvas centre tells whether the layer's name,
 * opacity or visibility changed. Every test shares that one window, and each ends by undoing its
 * edits or removing what it added, so the next one again starts from a single visible red layer.
 * Each dialog is answered by a handler registered with MTestModalDriver before the action that
 * opens it, because triggering blocks until the dialog closes.
 */
#include "mcanvas.h"
#include "mlayerlistcontrol.h"
#include "mmainwindow.h"
#include "mtestcanvas.h"
#include "mtestglcontext.h"
#include "mtestmainwindow.h"
#include "mtestmodaldriver.h"
#include "mtestscreenshot.h"
#include "mtexturelayer.h"
#include "mundostack.h"
#include "mwidget.h"

#include <QAction>
#include <QCheckBox>
#include <QDialog>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <memory>

// The layer-properties command of the real window, used as a painter would:
// the dialog edits the current layer live, Ok makes one undo step, and the
// picture in the view follows.
namespace {
constexpr int W = 300;
constexpr int H = 200;


// The painted colour 220,10,10 passes; any colour with green or blue at 60 or above fails, so a
// faded or hidden layer reads as not red.
bool isRed(const QColor &c)
{
    return c.red() > 180 && c.green() < 60 && c.blue() < 60;
}
} // namespace

class TestLayerProperties : public QObject
{
    Q_OBJECT

private:
    // Owns the window for the whole run; cleanupTestCase resets it.
    std::unique_ptr<MMainWindow> window;

    QAction *action(const char *name) const { return window->findChild<QAction *>(QString::fromLatin1(name)); }

    QColor shownAtCentre() const { return MTestMainWindow::shownAt(window->view(), QPointF(0, 0)); }

    // Returns the first view control that is a layer list, or null, which
    // fromTheLayerListOnTheCanvas checks.
    MLayerListControl *layerList() const
    {
        for (MControl *control : window->view()->controls())
            if (auto *list = qobject_cast<MLayerListControl *>(control))
                return list;
        return nullptr;
    }

public:
    static void initMain() { MTestGLContext::prepareSharedContexts(); }

private slots:
    void initTestCase()
    {
        window = MTestMainWindow::open(QSize(W, H), QSize(1000, 700));
        QVERIFY(window);

        MCanvas *canvas = window->view()->canvas();
        canvas->makeCurrent();
        // The whole painted rect of the paper is filled, so the centre point sampled by
        // shownAtCentre lies on red; QTRY_VERIFY then retries until the view has redrawn.
        MTestCanvas::paintRect(canvas->layers()->current(), canvas->paper()->paintedRect().toRect(), qRgba(220, 10, 10, 255));
        canvas->refresh();
        QTRY_VERIFY(isRed(shownAtCentre()));
    }

    void cleanupTestCase() { window.reset(); }

    void commandIsReachable()
    {
        QVERIFY(action("actionEditLayer")->isEnabled());
    }

    void renameAndFadeThenUndo()
    {
        MCanvas *canvas = window->view()->canvas();
        MTextureLayer *layer = canvas->layers()->current();
        const QString oldName = layer->name();
        // Read before the dialog, so the one step Ok pushes sits at index steps and its text can
        // be read there.
        const int steps = canvas->undoStack()->index();
        bool played = false;
        MTestModalDriver::onNextDialog("DLayerEdit", [&](QDialog *dialog) {
            MTestModalDriver::typeOver(dialog->findChild<QLineEdit *>("nameEdit"), QStringLiteral("Sky"));
            // The spin box is nested inside the opacity widget; typing 50 gives an opacity of 0.5,
            // as checked below.
            auto *opacity = dialog->findChild<QWidget *>("opacityEdit")->findChild<QDoubleSpinBox *>();
            MTestModalDriver::typeOver(opacity, QStringLiteral("50"));
            MTestModalDriver::click(dialog->findChild<QPushButton *>("btnOk"));
        }, &played);
        action("actionEditLayer")->trigger();
        QVERIFY(played);
        QCOMPARE(layer->name(), QStringLiteral("Sky"));
        QCOMPARE(layer->opacity(), 0.5);
        QCOMPARE(canvas->undoStack()->index(), steps + 1);
        QCOMPARE(canvas->undoStack()->text(steps), QStringLiteral("Layer property change"));
        // Half the red over the paper.
        const QColor faded = shownAtCentre();
        QVERIFY2(!isRed(faded) && faded.red() > faded.green() + 40, qPrintable(faded.name()));

        action("actionUndo")->trigger();
        QCOMPARE(layer->name(), oldName);
        QCOMPARE(layer->opacity(), 1.0);
        QVERIFY(isRed(shownAtCentre()));
        // Redo is checked to restore the name; the undo after it leaves the layer as it was for
        // the next tests.
        action("actionRedo")->trigger();
        QCOMPARE(layer->name(), QStringLiteral("Sky"));
        action("actionUndo")->trigger();
    }

    // Hiding shows at once, before Ok; Cancel brings the layer back.
    void hideShowsAtOnce()
    {
        MCanvas *canvas = window->view()->canvas();
        const int steps = canvas->undoStack()->index();
        // Cancel runs first and must undo the live hide; Ok then keeps it. Both show a non-red
        // centre while the dialog is open, and only Ok adds a step, so the history grows by
        // exactly one.
        for (const char *button : {"btnCancel", "btnOk"}) {
            QColor whileOpen;
            MTestModalDriver::onNextDialog("DLayerEdit", [&](QDialog *dialog) {
                MTestModalDriver::click(dialog->findChild<QCheckBox *>("visibleCheckBox"));
                whileOpen = shownAtCentre();
                MTestModalDriver::click(dialog->findChild<QPushButton *>(QString::fromLatin1(button)));
            });
            action("actionEditLayer")->trigger();
            QVERIFY2(whileOpen.isValid() && !isRed(whileOpen), qPrintable(whileOpen.name()));
        }
        QVERIFY(!canvas->layers()->current()->visible());
        QVERIFY(!isRed(shownAtCentre()));
        QCOMPARE(canvas->undoStack()->index(), steps + 1);
        // Undoing the hide leaves the layer visible and red for the tests after it.
        action("actionUndo")->trigger();
        QVERIFY(canvas->layers()->current()->visible());
        QVERIFY(isRed(shownAtCentre()));
    }

    void fromTheLayerListOnTheCanvas_data()
    {
        QTest::addColumn<bool>("doubleClick");
        QTest::newRow("edit icon") << false;
        QTest::newRow("double click") << true;
    }

    // The view's layer list asks for the dialog of the layer under the
    // pointer: the current one's edit icon, or a double click on any.
    void fromTheLayerListOnTheCanvas()
    {
        QFETCH(bool, doubleClick);
        MCanvas *canvas = window->view()->canvas();
        // A second layer is appended and made current, so row 1 carries the edit icon of the
        // current layer and row 0 tests a double click on a layer that is not current.
        canvas->layerEdits()->appendLayer();
        canvas->layers()->setCurrentRow(1);
        MLayerListControl *list = layerList();
        QVERIFY(list);
        window->view()->update();
        const int row = doubleClick ? 0 : 1;
        // Clicking waits until the row's square is on screen, or the press would miss it.
        QTRY_VERIFY(list->isOnScreen(list->squareRect(row)));
        const int steps = canvas->undoStack()->index();
        const QString name = doubleClick ? QStringLiteral("Clicked twice") : QStringLiteral("Iconed");
        bool played = false;
        MTestModalDriver::onNextDialog("DLayerEdit", [&](QDialog *dialog) {
            MTestScreenshot::keep(window->grab(), QStringLiteral("layerlist-window.png"));
            MTestScreenshot::keep(dialog->grab(), QStringLiteral("layerlist-dialog.png"));
            MTestModalDriver::typeOver(dialog->findChild<QLineEdit *>("nameEdit"), name);
            MTestModalDriver::click(dialog->findChild<QPushButton *>("btnOk"));
        }, &played);
        const QRectF square = list->squareRect(row);
        const QPointF at = doubleClick ? square.center() : list->iconRect(square, MLayerListControl::EditIcon).center();
        using MTestMainWindow::mouse;
        // A press and release, then a double-click event and a second release, the order in which
        // a double click is delivered.
        mouse(window->view(), QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
        mouse(window->view(), QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
        if (doubleClick) {
            mouse(window->view(), QEvent::MouseButtonDblClick, at, Qt::LeftButton, Qt::LeftButton);
            mouse(window->view(), QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
        }
        QVERIFY(played);
        QCOMPARE(canvas->layers()->at(row)->name(), name);
        QCOMPARE(canvas->undoStack()->index(), steps + 1);
        QCOMPARE(canvas->undoStack()->text(steps), QStringLiteral("Layer property change"));
        // Undoing the rename and removing the appended layer leave one layer again.
        action("actionUndo")->trigger();
        QVERIFY(canvas->layers()->at(row)->name() != name);
        canvas->layerEdits()->removeLayer(canvas->layers()->count() - 1);
    }

    // Ctrl and the right button bring the context panel up where they were
    // pressed; the view goes on taking strokes after it.
    void ctrlRightButtonOpensTheContextPanel()
    {
        MWidget *view = window->view();
        // The centre of the view in its own coordinates; it is mapped to global coordinates below
        // to compare with the dialog's centre, allowing a Manhattan distance below 400.
        const QPointF at(view->width() * 0.5, view->height() * 0.5);
        QPoint shownAt;
        bool played = false;
        MTestModalDriver::onNextDialog("DContext", [&](QDialog *dialog) {
            shownAt = dialog->geometry().center();
            MTestScreenshot::keep(dialog->grab(), QStringLiteral("context-panel.png"));
            dialog->reject();
        }, &played);
        MTestMainWindow::mouse(view, QEvent::MouseButtonPress, at, Qt::RightButton, Qt::RightButton, Qt::ControlModifier);
        QVERIFY(played);
        const QPoint pressed = view->mapToGlobal(at.toPoint());
        QVERIFY2((shownAt - pressed).manhattanLength() < 400, qPrintable(QStringLiteral("%1,%2 against %3,%4")
                     .arg(shownAt.x()).arg(shownAt.y()).arg(pressed.x()).arg(pressed.y())));
        // The right-button press opened the panel without starting a stroke.
        QVERIFY(!view->canvas()->strokeInProgress());
    }
};

QTEST_MAIN(TestLayerProperties)
#include "tst_layerproperties.moc"
