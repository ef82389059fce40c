/*
 * Drives the gradient tool inside one opened main window: the option bar is checked first, then a
 * selection is made, the tool's default stops are dragged onto its edges, a middle stop is added
 * and Return rasterizes the result. The window is created once in initTestCase and released in
 * cleanupTestCase, so every slot shares its tools, colours and canvas. QtTest runs the slots in
 * declaration order, which means optionBar's final Linear and Pad settings are the ones the drag
 * test paints with.
 */
#include "mcanvas.h"
#include "mcolorlist.h"
#include "menumedit.h"
#include "mgradientitem.h"
#include "mgradienttool.h"
#include "mmainwindow.h"
#include "mtestglcontext.h"
#include "mtestmainwindow.h"
#include "mtestpixels.h"
#include "mtestscreenshot.h"
#include "mtools.h"
#include "mtransform.h"
#include "mundostack.h"
#include "mwidget.h"

#include <QAction>
#include <QComboBox>
#include <QPainter>
#include <QTest>
#include <QToolBar>

#include <memory>

// The gradient tool in the real window: a rectangular selection, the
// gradient's end points dragged onto its edges, an inner stop added with
// Control, Return, and only the selection holds the gradient.
namespace {
constexpr int W = 600;
constexpr int H = 400;
// Canvas coordinates centred on the origin, with edges at x = -100 and 100 and y = -60 and 60; its
// 200 by 120 area is the expected painted count later.
const QRectF selected(-100, -60, 200, 120);
} // namespace

class TestGradientTool : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<MMainWindow> window;

    MWidget *view() const { return window->view(); }
    MCanvas *canvas() const { return view()->canvas(); }
    MGradientTool *tool() const { return window->tools()->tool<MGradientTool>(MTool::GradientTool); }
    QAction *action(const char *name) const { return window->findChild<QAction *>(QString::fromLatin1(name)); }
    QImage layer() const { return MTestMainWindow::layerPixels(canvas()); }
    // Layer images start at the paper's painted top-left corner, so that corner is subtracted to
    // get the image position; with a corner at (-300, -200), canvas (0, 0) reads image pixel (300,
    // 200).
    QRgb pixel(const QImage &image, const QPointF &canvasPoint) const
    {
        return image.pixel((canvasPoint - canvas()->paper()->paintedRect().topLeft()).toPoint());
    }
    // Maps the canvas point through the view's transform and presses and releases at the same
    // spot, so there is no drag; the modifiers go with both events.
    void click(const QPointF &at, Qt::KeyboardModifiers modifiers)
    {
        const QPointF p = view()->transform()->map(at);
        MTestMainWindow::mouse(view(), QEvent::MouseButtonPress, p, Qt::LeftButton, Qt::LeftButton, modifiers);
        MTestMainWindow::mouse(view(), QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::NoButton, modifiers);
    }
public:
    // QTEST_MAIN calls initMain before it constructs the application, so this runs before any
    // window or context exists.
    static void initMain() { MTestGLContext::prepareSharedContexts(); }

private slots:
    void initTestCase()
    {
        window = MTestMainWindow::open(QSize(W, H), QSize(1400, 900));
        QVERIFY(window);
        // This green becomes the colour of the stop added with Control, and of the middle pixel
        // sample.
        window->colors()->setColor(QColor(0, 255, 0));
    }

    void cleanupTestCase() { window.reset(); }

    // The bar as the painter reads it; its choosers set the tool's type and spread.
    void optionBar()
    {
        QToolBar *bar = window->tools()->toolBar(MTool::GradientTool);
        // The bar stays hidden until the gradient tool is chosen.
        QVERIFY(bar && bar->isHidden());
        QCOMPARE(MTestMainWindow::barContents(bar),
                 QStringList({"label GRADIENT:", "|", "label Type", "|", "MEnumEdit gradientTypeEdit", "|", "label Spread",
                              "|", "MEnumEdit gradientSpreadEdit", "|", "action Rasterize", "action Remove",
                              "action Reset", "action Transparent color"}));
        const QList<QPair<QString, QString>> tips{{"Rasterize", "Rasterize current gradient"},
                                                  {"Remove", "Remove selected gradient point"},
                                                  {"Reset", "Reset gradient points"},
                                                  {"Transparent color", "Transparent color"}};
        // For each tip, the last action with a matching text must carry that tooltip and an icon;
        // its text names the failure.
        for (const auto &tip : tips) {
            QAction *found = nullptr;
            for (QAction *a : bar->actions())
                found = a->text() == tip.first ? a : found;
            QVERIFY2(found && found->toolTip() == tip.second && !found->icon().isNull(), qPrintable(tip.first));
        }
        for (const char *name : {"gradientTypeEdit", "gradientSpreadEdit"}) {
            auto *edit = window->findChild<MEnumEdit *>(QString::fromLatin1(name));
            QCOMPARE(edit->maximumWidth(), 150);
            QCOMPARE(edit->findChild<QComboBox *>()->count(), 3);
        }
        // Setting the editors must reach the tool; they are then put back to Linear and Pad, which
        // the next slot's pixel expectations assume.
        window->findChild<MEnumEdit *>(QStringLiteral("gradientTypeEdit"))->setValue(MGradientTool::Radial);
        window->findChild<MEnumEdit *>(QStringLiteral("gradientSpreadEdit"))->setValue(MGradientTool::ReflectSpread);
        QCOMPARE(tool()->type(), int(MGradientTool::Radial));
        QCOMPARE(tool()->spread(), int(MGradientTool::ReflectSpread));
        window->findChild<MEnumEdit *>(QStringLiteral("gradientTypeEdit"))->setValue(MGradientTool::Linear);
        window->findChild<MEnumEdit *>(QStringLiteral("gradientSpreadEdit"))->setValue(MGradientTool::PadSpread);
    }

    void dragAGradientAcrossTheSelection()
    {
        QVERIFY(MTestMainWindow::chooseTool(window.get(), "actionSelectionTool", MTool::SelectionTool));
        QVERIFY(MTestMainWindow::dragAndHold(view(), selected.topLeft(), selected.bottomRight()));
        const QRectF bounds = canvas()->selection()->path().boundingRect();
        // The selection path may differ from the dragged rectangle by under 2 units on each side.
        QVERIFY2(qAbs(bounds.left() - selected.left()) < 2 && qAbs(bounds.right() - selected.right()) < 2,
                 qPrintable(QStringLiteral("%1 %2").arg(bounds.left()).arg(bounds.right())));

        QVERIFY(MTestMainWindow::chooseTool(window.get(), "actionGradientTool", MTool::GradientTool));
        QVERIFY(window->tools()->toolBar(MTool::GradientTool)->isVisible());
        // The default stops, red to blue over the middle half of the document,
        // made by the tool's first frame on the view.
        view()->update();
        // The stops only appear after a frame is painted, so this polls instead of comparing once.
        QTRY_COMPARE(tool()->count(), 2);
        QCOMPARE(tool()->item(0)->point(), QPointF(-150, 0));
        QCOMPARE(tool()->item(1)->point(), QPointF(150, 0));
        // Grab each end by its handle and lay it on an edge of the selection.
        QVERIFY(MTestMainWindow::dragAndHold(view(), QPointF(-150, 0), QPointF(-100, 0)));
        QVERIFY(MTestMainWindow::dragAndHold(view(), QPointF(150, 0), QPointF(100, 0)));
        QVERIFY2(QLineF(tool()->item(0)->point(), QPointF(-100, 0)).length() < 2,
                 qPrintable(QString::number(tool()->item(0)->point().x())));
        QVERIFY2(QLineF(tool()->item(1)->point(), QPointF(100, 0)).length() < 2,
                 qPrintable(QString::number(tool()->item(1)->point().x())));
        // Control adds a stop in the current colour where the click projects.
        click(QPointF(0, 40), Qt::ControlModifier);
        QCOMPARE(tool()->count(), 3);
        // Clicking at (0, 40) projects onto the horizontal gradient line, so the new stop lies
        // level with the start.
        QVERIFY(qAbs(tool()->item(2)->point().y() - tool()->item(0)->point().y()) < 1);
        QCOMPARE(tool()->item(2)->color(), QColor(0, 255, 0));
        // Adding and moving stops records no undo step; only rasterizing does.
        QCOMPARE(canvas()->undoStack()->count(), 0);

        // The picture: the gradient inside the selection, its line and stops.
        view()->update();
        MTestScreenshot::keepSettled([&] {
            QImage shot = window->grab().toImage();
            QPainter painter(&shot);
            // Draws the view's framebuffer over the window grab, at the view's offset within the
            // window.
            painter.drawImage(view()->mapTo(window.get(), QPoint(0, 0)), view()->grabFramebuffer());
            painter.end();
            return shot;
        }, QStringLiteral("kalmidraw-gradient.png"));

        QVERIFY(MTestMainWindow::focusView(view()));
        QTest::keyClick(view(), Qt::Key_Return);
        QCOMPARE(canvas()->undoStack()->count(), 1);
        QCOMPARE(canvas()->undoStack()->text(0), QStringLiteral("Rasterize gradient"));
        // Rasterizing hands control to the brush tool and hides the gradient bar.
        QCOMPARE(window->tools()->currentToolId(), int(MTool::BrushTool));
        QVERIFY(action("actionBrushTool")->isChecked());
        QVERIFY(!window->tools()->toolBar(MTool::GradientTool)->isVisible());

        const QImage pixels = layer();
        // Only the selection changed, all of it.
        const int painted = MTestMainWindow::paintedPixels(pixels);
        // 24000 pixels expected, with 640 of slack, about one pixel ring around the selection's
        // perimeter.
        QVERIFY2(qAbs(painted - 200 * 120) <= 2 * (200 + 120), qPrintable(QString::number(painted)));
        // Each point lies outside the selection, 50 units beyond a side edge or 10 beyond the top
        // or bottom edge.
        for (const QPointF &outside : {QPointF(-150, 0), QPointF(150, 0), QPointF(0, -70), QPointF(0, 70)})
            QCOMPARE(qAlpha(pixel(pixels, outside)), 0);
        const QPointF start = tool()->item(0)->point(), middle = tool()->item(2)->point();
        // One unit inside the red end at x = -99 is nearly pure red; 98 units along the
        // green-to-blue half, at x = 98, is nearly pure blue.
        const struct { QPointF at; QRgb expected; } samples[] = {
            {start + QPointF(1, -50), qRgb(250, 5, 0)}, {middle + QPointF(0, 50), qRgb(0, 255, 0)},
            {QPointF(98, 0), qRgb(0, 5, 250)}};
        for (const auto &sample : samples) {
            const QRgb p = pixel(pixels, sample.at);
            QVERIFY2(MTestPixels::near(p, sample.expected, 12), qPrintable(MTestPixels::text(p)));
        }

        // One step: undone, the layer is empty again.
        canvas()->undoStack()->undo();
        // A single undo empties the layer, so rasterizing was one step.
        QCOMPARE(MTestMainWindow::paintedPixels(layer()), 0);
        // The stops wait for the next time the tool is chosen.
        QVERIFY(MTestMainWindow::chooseTool(window.get(), "actionGradientTool", MTool::GradientTool));
        // Undo leaves the three stops in place, including the added green one.
        QCOMPARE(tool()->count(), 3);
    }
};

QTEST_MAIN(TestGradientTool)
#include "tst_gradienttool.moc"
