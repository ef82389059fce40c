/*
 * Drives the real main window with synthetic mouse events to check the line tool, single and
 * polyline, and the perspective guide that bends a line towards a vanishing point. Helpers outside
 * the class build mouse events and deliver them synchronously, and every test point is written in
 * canvas coordinates and mapped into the view first. One window, opened in initTestCase and
 * destroyed in cleanupTestCase, serves both tests, and they run in declaration order. So the
 * second test inherits the first one's undo steps and its line tool, and it measures the history
 * from a saved count. Results are read from the undo stack and from the alpha of single pixels on
 * the current layer.
 */
#include "mcanvas.h"
#include "mcolorlist.h"
#include "menumedit.h"
#include "mlinetool.h"
#include "mmainwindow.h"
#include "mperspectivetool.h"
#include "mtestcanvas.h"
#include "mtestglcontext.h"
#include "mtestmainwindow.h"
#include "mtestscreenshot.h"
#include "mtexturelayer.h"
#include "mtool.h"
#include "mtools.h"
#include "mtransform.h"
#include "mundostack.h"
#include "mwidget.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QMenu>
#include <QMouseEvent>
#include <QScreen>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include <memory>

// The line tool and the perspective guide in the real window, chosen and
// used with the mouse as a painter would.
namespace {
// Window size passed as the first size to MTestMainWindow::open.
constexpr int W = 600;
constexpr int H = 400;

void mouse(QWidget *w, QEvent::Type type, const QPointF &p, Qt::MouseButton button, Qt::MouseButtons buttons,
           Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    // The global position comes from the rounded local point, so it may differ from p by a
    // fraction of a pixel.
    QMouseEvent e(type, p, w->mapToGlobal(p.toPoint()), button, buttons, modifiers);
    // sendEvent delivers at once, so the tool has reacted before this returns and no event loop
    // needs to run.
    QApplication::sendEvent(w, &e);
}

// After the release the button mask is empty, as Qt itself reports once the last button is up.
void click(QWidget *w, const QPointF &p, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    mouse(w, QEvent::MouseButtonPress, p, Qt::LeftButton, Qt::LeftButton, modifiers);
    mouse(w, QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::NoButton, modifiers);
}

void hover(QWidget *w, const QPointF &p)
{
    // A move with no button held is what the line tool's preview follows; each click is preceded
    // by a hover so the tool sees the pointer where the click lands.
    mouse(w, QEvent::MouseMove, p, Qt::NoButton, Qt::NoButton);
}
} // namespace

class TestLineAndPerspective : public QObject
{
    Q_OBJECT

private:
    // Owned here and reset in cleanupTestCase, so the window is gone before the application object
    // is.
    std::unique_ptr<MMainWindow> window;

    MWidget *view() const { return window->view(); }
    MCanvas *canvas() const { return view()->canvas(); }
    // Canvas to widget coordinates through the view's current transform; a pan or zoom between
    // calls changes the result.
    QPointF onView(const QPointF &canvasPoint) const { return view()->transform()->map(canvasPoint); }

    // True when anything at all is painted at the point, whatever its colour.
    bool painted(const QPointF &canvasPoint) const
    {
        // The pixel read is done with the canvas's context made current.
        canvas()->makeCurrent();
        return qAlpha(MTestCanvas::pixelAt(canvas()->layers()->current(), canvasPoint.toPoint())) > 0;
    }

    // Clicks the tool's button in the tools bar.
    void chooseTool(const char *actionName)
    {
        // A QVERIFY failure here returns only from this helper; the calling test carries on and
        // fails on its own later checks.
        auto *action = window->findChild<QAction *>(QLatin1String(actionName));
        QVERIFY(action && action->isEnabled());
        auto *bar = window->findChild<QToolBar *>(QStringLiteral("toolsToolBar"));
        QWidget *button = bar->widgetForAction(action);
        QVERIFY(button && button->isVisible());
        QTest::mouseClick(button, Qt::LeftButton);
    }

    // Picks the combo entry whose item data equals type; an unknown type makes findData return -1,
    // which clears the selection.
    void chooseLineType(int type)
    {
        auto *edit = window->findChild<MEnumEdit *>(QStringLiteral("lineTypeEdit"));
        QVERIFY(edit && edit->isVisible());
        auto *combo = edit->findChild<QComboBox *>();
        combo->setCurrentIndex(combo->findData(type));
    }

public:
    // QTEST_MAIN calls this before it creates the application, the point at which shared GL
    // contexts must be prepared.
    static void initMain() { MTestGLContext::prepareSharedContexts(); }

private slots:
    void initTestCase()
    {
        window = MTestMainWindow::open(QSize(W, H), QSize(1900, 1000));
        QVERIFY(window);
        // Set once, so every stroke in both tests uses this colour.
        window->colors()->setColor(QColor(20, 40, 180));
    }

    void cleanupTestCase() { window.reset(); }

    void singleLineAndPolyline()
    {
        chooseTool("actionLineTool");
        // Choosing the tool swaps the option bars: the line bar shows and the brush bar hides.
        QCOMPARE(window->tools()->currentToolId(), int(MTool::LineTool));
        auto *lineBar = window->findChild<QToolBar *>(QStringLiteral("lineToolBar"));
        QVERIFY(lineBar->isVisible());
        QVERIFY(!window->findChild<QToolBar *>(QStringLiteral("brushToolBar"))->isVisible());

        // A single line: two clicks.
        click(view(), onView(QPointF(-250, -150)));
        hover(view(), onView(QPointF(-50, -120)));
        click(view(), onView(QPointF(-50, -120)));
        MUndoStack *undo = canvas()->undoStack();
        // The whole line is one undo step, named as a brush stroke.
        QCOMPARE(undo->count(), 1);
        QCOMPARE(undo->text(0), QString("Brush stroke"));
        // Points along (-250, -150) to (-50, -120), direction (200, 30): t = 0.5 gives (-150,
        // -135), so (-150, -100) lies 35 units off the line.
        for (double t : {0.1, 0.5, 0.9})
            QVERIFY(painted(QPointF(-250, -150) + (QPointF(200, 30) * t)));
        QVERIFY(!painted(QPointF(-150, -100)));

        // A polyline: clicks, the pointer, and a Control-click to finish.
        chooseLineType(MLineTool::PolyLineType);
        // Each vertex is hovered and then clicked, building the path (-250, 0) to (-50, 0) to
        // (-50, 150).
        for (const QPointF &p : {QPointF(-250, 0), QPointF(-50, 0), QPointF(-50, 150)}) {
            hover(view(), onView(p));
            click(view(), onView(p));
        }
        // The pointer rests on (-250, 150) without a click; this last segment is the dashed
        // preview in the screenshot.
        hover(view(), onView(QPointF(-250, 150)));
        // The polyline in progress, dashed, with the line bar.
        view()->update();
        MTestScreenshot::keepSettled([&] { return window->screen()->grabWindow(window->winId()); },
                                     QStringLiteral("kalmidraw-line-preview.png"));
        // The checks below expect the hovered segment to (-250, 150) to be kept, not the
        // Control-click point (200, 180), and no closing edge back down x = -250.
        click(view(), onView(QPointF(200, 180)), Qt::ControlModifier);
        // The polyline, however many segments it has, adds a single step.
        QCOMPARE(undo->count(), 2);
        for (const QPointF &p : {QPointF(-150, 0), QPointF(-50, 75), QPointF(-150, 150)})
            QVERIFY(painted(p));
        QVERIFY(!painted(QPointF(-250, 75)));
        QVERIFY(!painted(QPointF(-150, 75)));
        QVERIFY(!painted(QPointF(200, 180)));
    }

    // With the guide shown, a line drawn slightly off the horizon lands on it.
    void lineAlignedToThePerspective()
    {
        // The line tool is chosen first; choosing the perspective tool then shows the guide while
        // the line tool stays current.
        chooseTool("actionLineTool");
        chooseLineType(MLineTool::SingleLineType);
        chooseTool("actionPerspectiveTool");
        auto *perspective = window->tools()->tool<MPerspectiveTool>(MTool::PerspectiveTool);
        QVERIFY(perspective->visible());
        QCOMPARE(window->tools()->currentToolId(), int(MTool::LineTool));
        QVERIFY(window->findChild<QToolBar *>(QStringLiteral("perspectiveToolBar"))->isVisible());
        QVERIFY(window->findChild<QToolBar *>(QStringLiteral("lineToolBar"))->isVisible());
        // The guide's first point starts at the canvas origin.
        QCOMPARE(perspective->point(0), QPointF(0, 0));

        // Counted from here because the history still holds the first test's steps.
        const int before = canvas()->undoStack()->count();
        click(view(), onView(QPointF(20, -60)));
        hover(view(), onView(QPointF(250, -20)));
        click(view(), onView(QPointF(250, -20)));
        QCOMPARE(canvas()->undoStack()->count(), before + 1);
        // From (20, -60) towards the right vanishing point (2000, 0), the
        // direction nearest the segment: about (251, -53).
        const QLineF aligned(QPointF(20, -60), QPointF(251.0, -53.0));
        // Sampled along the snapped line; the raw segment's midpoint (135, -40) and its clicked
        // end (250, -20) must stay empty, so the drawn line did move.
        for (double t : {0.2, 0.5, 0.95})
            QVERIFY(painted(aligned.pointAt(t)));
        QVERIFY(!painted(QPointF(250, -20)));
        QVERIFY(!painted(QPointF(135, -40)));

        // What the painter sees: the guide, its box and its option bar.
        view()->update();
        // The screen's copy, so the view's overlays are in it.
        MTestScreenshot::keepSettled([&] { return window->screen()->grabWindow(window->winId()); },
                                     QStringLiteral("kalmidraw-perspective-window.png"));
        auto *button = window->findChild<QToolButton *>(QStringLiteral("perspectiveSettingsButton"));
        QVERIFY(button && button->isVisible());
        QMenu *menu = button->menu();
        // Opens the settings menu just below the button; the popup shows asynchronously, so
        // QTRY_VERIFY waits for it.
        menu->popup(button->mapToGlobal(QPoint(0, button->height())));
        QTRY_VERIFY(menu->isVisible());
        MTestScreenshot::keep(menu->grab(), QStringLiteral("kalmidraw-perspective-panel.png"));
        menu->hide();
    }
};

// Creates the application after initMain and runs the private slots in the order declared.
QTEST_MAIN(TestLineAndPerspective)
#include "tst_lineandperspective.moc"
