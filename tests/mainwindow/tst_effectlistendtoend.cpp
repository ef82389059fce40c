// A painter puts an effect on a layer from the effect list of the real
// window, by dragging it onto the canvas or by its button, turns a value in
// the effect settings dialog and watches the canvas follow; undo takes the
// effect off again.

#include "mlibraries.h"
#include "mcanvas.h"
#include "mfieldpanel.h"
#include "mmainwindow.h"
#include "mshader.h"
#include "mshaderlist.h"
#include "mshaderwidget.h"
#include "mtestcanvas.h"
#include "mtesteffectlist.h"
#include "mtestglcontext.h"
#include "mtestmainwindow.h"
#include "mtestmodaldriver.h"
#include "mtexturelayer.h"
#include "mtransform.h"
#include "mundostack.h"
#include "mwidget.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDockWidget>
#include <QMimeData>
#include <QPushButton>
#include <QSlider>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include <memory>

namespace {
constexpr int W = 300;
constexpr int H = 200;

// Passes for the layer's starting paint (220, 10, 10) and fails for any colour whose red is 180 or
// less or whose green or blue reaches 60.
bool isRed(const QColor &c)
{
    return c.red() > 180 && c.green() < 60 && c.blue() < 60;
}

// Needs all three channels within 12 of each other and red between 30 and 120. The starting red
// fails because red and green differ by 210.
bool isGrey(const QColor &c)
{
    return qAbs(c.red() - c.green()) < 12 && qAbs(c.green() - c.blue()) < 12 && c.red() > 30 && c.red() < 120;
}
} // namespace

// One window serves every test function, opened in initTestCase and freed in cleanupTestCase. Each
// row therefore starts from the layer the previous row left, and must undo its effect so the next
// row finds the layer red and bare.
class TestEffectListEndToEnd : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<MMainWindow> window;

    QAction *action(const char *name) const { return window->findChild<QAction *>(QString::fromLatin1(name)); }
    MCanvas *canvas() const { return window->view()->canvas(); }
    QDockWidget *dock() const { return window->findChild<QDockWidget *>(QStringLiteral("shaderDockWidget")); }

    // Samples the view at document point (0, 0), the centre of the painted rectangle.
    QColor shownAtCentre() const { return MTestMainWindow::shownAt(window->view(), QPointF(0, 0)); }

    // Clicks the effect's row in the effect list; its cell in the list.
    QModelIndex clickEffect(const QString &description)
    {
        return MTestEffectList::click(window->shaderWidget()->tableView(), description);
    }

public:
    // QTEST_MAIN calls this before the application object exists, so the shared-context setup runs
    // before any window is opened.
    static void initMain() { MTestGLContext::prepareSharedContexts(); }

private slots:
    void initTestCase()
    {
        window = MTestMainWindow::open(QSize(W, H), QSize(1200, 800));
        QVERIFY(window);
        window->showPanel(dock());
        canvas()->makeCurrent();
        // Covers the whole painted area in opaque red. QTRY_VERIFY below waits until the view has
        // redrawn it.
        MTestCanvas::paintRect(canvas()->layers()->current(), canvas()->paper()->paintedRect().toRect(), qRgba(220, 10, 10, 255));
        canvas()->refresh();
        QTRY_VERIFY(isRed(shownAtCentre()));
    }

    void cleanupTestCase() { window.reset(); }

    void effectOnALayerTunedAndUndone_data()
    {
        QTest::addColumn<bool>("drop"); // else the list's apply button
        QTest::addColumn<int>("undoSteps");
        // Dropping puts the effect on as one undo step and the settings change adds a second. The
        // button path is expected to add only one step in all.
        QTest::newRow("dropped from the list") << true << 2;
        QTest::newRow("the list's button") << false << 1;
    }
    void effectOnALayerTunedAndUndone()
    {
        QFETCH(bool, drop);
        QFETCH(int, undoSteps);
        MTextureLayer *layer = canvas()->layers()->current();
        const QModelIndex row = clickEffect(QStringLiteral("grayscale"));
        QVERIFY(row.isValid());
        QCOMPARE(window->libraries()->shaders()->current()->description(), QStringLiteral("grayscale"));
        QVERIFY(action("actionPreviewShader")->isEnabled());
        // Baseline for the undo-index comparison after the effect and its settings are in place.
        const int steps = canvas()->undoStack()->index();

        if (drop) {
            // The model builds fresh mime data for the row; unique_ptr frees it once both events
            // have been sent.
            std::unique_ptr<QMimeData> mime(window->shaderWidget()->tableView()->model()->mimeData({row}));
            QVERIFY(mime);
            MWidget *view = window->view();
            const QPoint at = view->rect().center();
            QDragEnterEvent enter(at, Qt::CopyAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(view, &enter);
            // The view must accept the enter event, as in a real drag, before the drop is
            // delivered.
            QVERIFY(enter.isAccepted());
            QDropEvent dropped(at, Qt::CopyAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(view, &dropped);
            QVERIFY(layer->hasShader());
            QTRY_VERIFY2(isGrey(shownAtCentre()), qPrintable(shownAtCentre().name()));
            QVERIFY(action("actionEdit_layer_effect_settings")->isEnabled());
        }

        QColor whileOpen;
        bool played = false;
        // The dialog is modal, so the handler must be registered before the trigger or click below
        // opens it. It runs while the dialog is up, and played records that it did.
        MTestModalDriver::onNextDialog("DShaderParams", [&](QDialog *dialog) {
            if (!drop)
                QTRY_VERIFY(isGrey(shownAtCentre()));
            auto *panel = dialog->findChild<MFieldPanel *>(QStringLiteral("panelWidget"));
            QSlider *amount = panel && panel->editor("amount") ? panel->editor("amount")->findChild<QSlider *>()
                                                                : nullptr;
            QVERIFY(amount);
            // No grey at all: the layer's own colour shows again.
            amount->setFocus();
            // Home sends the slider to its minimum, which the layer's stored amount of 0.0
            // confirms afterwards.
            QTest::keyClick(amount, Qt::Key_Home);
            // Read while the dialog is still open, to show the canvas follows the slider live.
            whileOpen = shownAtCentre();
            MTestModalDriver::click(dialog->findChild<QPushButton *>(QStringLiteral("previewButton")));
        }, &played);
        if (drop)
            action("actionEdit_layer_effect_settings")->trigger();
        else
            window->shaderWidget()->findChild<QToolButton *>(QStringLiteral("btnApplyShader"))->click();
        QVERIFY(played);
        QVERIFY2(isRed(whileOpen), qPrintable(whileOpen.name()));
        QVERIFY(layer->hasShader());
        QCOMPARE(layer->shaderValues()->value("amount").toDouble(), 0.0);
        QCOMPARE(canvas()->undoStack()->index(), steps + undoSteps);

        // The settings go back first, then the effect itself.
        action("actionUndo")->trigger();
        // With two steps, the first undo takes back only the amount change: the effect stays and
        // grey returns.
        if (undoSteps == 2) {
            QVERIFY(layer->hasShader());
            QTRY_VERIFY(isGrey(shownAtCentre()));
            action("actionUndo")->trigger();
        }
        QVERIFY(!layer->hasShader());
        QVERIFY(!action("actionEdit_layer_effect_settings")->isEnabled());
        QTRY_VERIFY(isRed(shownAtCentre()));
    }

    void screenshotWithTheEffectList()
    {
        // Leaves the tint row selected, so it shows in the screenshot.
        clickEffect(QStringLiteral("tint"));
        const QImage shot = window->grab().toImage();
        QVERIFY(!shot.isNull());
        // The save result is not checked; only a non-empty grab and a visible dock are required.
        shot.save(QStringLiteral("/tmp/g29effects-effectlist.png"));
        QVERIFY(dock()->isVisible());
    }
};

QTEST_MAIN(TestEffectListEndToEnd)
#include "tst_effectlistendtoend.moc"
