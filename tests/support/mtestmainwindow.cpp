/*
 * Drives the real main window in tests: prepare() and show() make a fresh window and wait until it
 * can paint. The input helpers map document points through the view's transform into mouse, pen or
 * tool events. Dialog helpers arm MTestModalDriver before triggering the action, because the modal
 * dialog opens inside the trigger, and then check the page's painted rectangle. Most waits go
 * through QTest::qWaitFor, so a helper returns false instead of hanging when the window never
 * reaches the expected state.
 */
#include "mtestmainwindow.h"

#include "mcanvas.h"
#include "mcomicstriptool.h"
#include "mevent.h"
#include "mfreedmemory.h"
#include "mfield.h"
#include "mlibraries.h"
#include "mlinetool.h"
#include "mmainwindow.h"
#include "mpaper.h"
#include "mtestdialogscript.h"
#include "mtestlibraries.h"
#include "mtestmodaldriver.h"
#include "mproxymodel.h"
#include "msettings.h"
#include "mshape.h"
#include "mshapelist.h"
#include "mshapewidget.h"
#include "mtestcanvas.h"
#include "mtestview.h"
#include "mtool.h"
#include "mtools.h"
#include "mtransform.h"
#include "mwidget.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QAction>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QTableView>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QMouseEvent>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QPainterPath>
#include <QPushButton>
#include <QPropertyAnimation>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTabletEvent>
#include <QTest>
#include <QWindow>

#include <algorithm>
#include <unistd.h>

namespace MTestMainWindow {

bool prepare(const QSize &documentSize)
{
    // The program's documents, views and compiled programs share one group
    // of contexts; without it a new document's passes use programs of
    // another context, fail, and land nothing.
    if (!QCoreApplication::testAttribute(Qt::AA_ShareOpenGLContexts)) {
        qWarning("The main window needs shared OpenGL contexts: MTestGLContext::prepareSharedContexts() in initMain");
        return false;
    }
    // Settings start empty on every call, and a zero text duration keeps on-canvas messages from
    // holding the test up.
    MSettings::instance()->clear();
    MSettings::instance()->set_textDuration(0);
    return MTestView::prepare(documentSize);
}

QColor shownAt(MWidget *view, const QPointF &docPoint)
{
    // Queued changes reach the document first; the grab itself repaints.
    QCoreApplication::processEvents();
    const QImage frame = view->grabFramebuffer();
    const QPoint point = view->transform()->map(docPoint).toPoint();
    // The grab is in device pixels while the transform gives logical ones. For example, at ratio 2
    // a document point mapped to (50, 40) reads pixel (100, 80).
    return frame.pixelColor(point * frame.devicePixelRatio());
}

bool zoomSettled(MWidget *view)
{
    // Each step of the zoom draws a frame: a machine busy with other work
    // may take many times the zoom's own length.
    return QTest::qWaitFor([view] {
        // Only running animations of the view's own scale property count, and polling lasts up to
        // 30 seconds. With no such child animations, the first poll already succeeds.
        const QList<QPropertyAnimation *> animations = view->findChildren<QPropertyAnimation *>();
        return std::none_of(animations.begin(), animations.end(), [view](const QPropertyAnimation *animation) {
            return animation->targetObject() == view && animation->propertyName() == "scale"
                && animation->state() == QAbstractAnimation::Running;
        });
    }, 30000);
}

bool show(MMainWindow *window, const QSize &size)
{
    MWidget *view = window->view();
    // The view starts its zoom to the fitted scale in its first frame.
    const bool firstFrameDue = !window->isVisible();
    // The spy is attached before show(), so a frame swapped while showing or during the waits
    // below still counts.
    QSignalSpy frames(view, &QOpenGLWidget::frameSwapped);
    window->resize(size);
    window->show();
    if (!QTest::qWaitForWindowExposed(window))
        return false;
    MCanvas *canvas = view->canvas();
    if (!QTest::qWaitFor([canvas] { return canvas->isGlReady() && canvas->layers()->current(); }))
        return false;
    // Only a window that was hidden before this call waits, for up to 20 seconds, for its first
    // frame. An already visible window goes straight to the zoom check.
    if (firstFrameDue && frames.isEmpty() && !frames.wait(20000))
        return false;
    // Aim the pointer only once the view is at its fitted zoom.
    return zoomSettled(view);
}

std::unique_ptr<MMainWindow> open(const QSize &documentSize, const QSize &windowSize)
{
    if (!prepare(documentSize))
        return nullptr;
    // Every window gets the same shared libraries object. When show() fails, the unique_ptr
    // destroys the window before null is returned.
    std::unique_ptr<MMainWindow> window(new MMainWindow(MTestLibraries::forWindow()));
    if (!show(window.get(), windowSize))
        return nullptr;
    return window;
}

void printComicStrip(MMainWindow *window)
{
    window->tools()->activate(MTool::ComicStripTool, true);
    auto *comic = window->tools()->tool<MComicStripTool>(MTool::ComicStripTool);
    comic->set_rows(2);
    comic->set_columns(2);
    // Each setter is called through a member pointer with 10, giving equal margins on four sides
    // and equal row and column gaps.
    for (auto set : {&MComicStripTool::set_topMargin, &MComicStripTool::set_bottomMargin,
                     &MComicStripTool::set_leftMargin, &MComicStripTool::set_rightMargin, &MComicStripTool::set_rowGap,
                     &MComicStripTool::set_colGap})
        (comic->*set)(10);
    comic->setup();
    comic->print();
}

bool strokeWithTool(MMainWindow *window, const QString &tool)
{
    MWidget *view = window->view();
    const auto click = [view](const QPointF &at, Qt::KeyboardModifiers modifiers) {
        const QPointF p = view->transform()->map(at);
        mouse(view, QEvent::MouseButtonPress, p, Qt::LeftButton, Qt::LeftButton, modifiers);
        mouse(view, QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::NoButton, modifiers);
    };
    // The brush tool is activated first for every name, so an unknown name also returns false with
    // the brush tool active.
    window->tools()->activate(MTool::BrushTool, true);
    // Twenty moves along y = 60 from x -100 to 100; false when either end maps outside the view.
    if (tool == QLatin1String("brush"))
        return drag(view, QPointF(-100, 60), QPointF(100, 60), 20);
    if (tool == QLatin1String("brush line")) {
        click(QPointF(-100, 70), Qt::ControlModifier);
        click(QPointF(100, 70), Qt::NoModifier);
        return true;
    }
    if (tool == QLatin1String("line")) {
        // Two clicks at (-150, -100) and (150, 100) make one single line, after which the brush
        // tool is restored.
        window->tools()->activate(MTool::LineTool, true);
        window->tools()->tool<MLineTool>(MTool::LineTool)->set_lineType(MLineTool::SingleLineType);
        click(QPointF(-150, -100), Qt::NoModifier);
        click(QPointF(150, 100), Qt::NoModifier);
        window->tools()->activate(MTool::BrushTool, true);
        return true;
    }
    if (tool == QLatin1String("comic strip")) {
        printComicStrip(window);
        window->tools()->activate(MTool::BrushTool, true);
        return true;
    }
    if (tool == QLatin1String("stroke selection")) {
        QPainterPath outline;
        outline.addRect(QRectF(-120, -90, 240, 180));
        // The rectangle spans (-120, -90) to (120, 90). The clip path is reset right after the
        // command, so the outline applies only to that stroke.
        view->canvas()->setClipPath(outline);
        window->findChild<QAction *>(QStringLiteral("actionStrokeSelection"))->trigger();
        view->canvas()->resetClipPath();
        return true;
    }
    return false;
}

void mouse(QWidget *widget, QEvent::Type type, const QPointF &pos, Qt::MouseButton button,
           Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers)
{
    // The global position is taken from the local point rounded to whole pixels. sendEvent
    // delivers synchronously, so the widget has handled the event on return.
    QMouseEvent e(type, pos, widget->mapToGlobal(pos.toPoint()), button, buttons, modifiers);
    QApplication::sendEvent(widget, &e);
}

void pen(MWidget *view, QEvent::Type type, const QPointF &docPoint, double pressure)
{
    QWidget *top = view->window();
    const QPointF local = view->transform()->map(docPoint);
    const QPointF inWindow = view->mapTo(top, local.toPoint());
    const QPointF global = view->mapToGlobal(local.toPoint());
    // A press carries (Left, Left), a move (None, Left) and a release (Left, None), as button and
    // held buttons.
    const Qt::MouseButton button = type == QEvent::TabletMove ? Qt::NoButton : Qt::LeftButton;
    const Qt::MouseButtons buttons = type == QEvent::TabletRelease ? Qt::NoButton : Qt::LeftButton;
    QTabletEvent tablet(type, inWindow, global, QTabletEvent::Stylus, QTabletEvent::Pen, pressure, 0, 0, 0, 0, 0,
                        Qt::NoModifier, 1, button, buttons);
    // The event is sent to the window handle rather than the widget, so it goes through the
    // window's own dispatch to the widget under the pen.
    QApplication::sendEvent(top->windowHandle(), &tablet);
    if (tablet.isAccepted())
        return;
    // Any type other than press or move becomes a release. The fallback mouse event is marked as
    // synthesized by Qt, as mouse events made from tablet input are.
    const QEvent::Type mouseType = type == QEvent::TabletPress   ? QEvent::MouseButtonPress
                                   : type == QEvent::TabletMove ? QEvent::MouseMove
                                                                : QEvent::MouseButtonRelease;
    QMouseEvent mouse(mouseType, inWindow, inWindow, global, button, buttons, Qt::NoModifier,
                      Qt::MouseEventSynthesizedByQt);
    QApplication::sendEvent(top->windowHandle(), &mouse);
}

bool floatBar(QToolBar *bar, const QPoint &screen)
{
    // The handle lies across the start of the bar.
    const QPoint handle = bar->orientation() == Qt::Horizontal ? QPoint(3, bar->height() / 2) : QPoint(bar->width() / 2, 3);
    const QPoint from = bar->mapToGlobal(handle);
    mouse(bar, QEvent::MouseButtonPress, handle, Qt::LeftButton, Qt::LeftButton);
    // Twenty moves walk in a straight line in screen coordinates, and each is mapped back through
    // the bar's current position, so the path stays right once the bar moves as a floating window.
    // For example, from (100, 50) to (300, 250), move 10 lands at (200, 150).
    for (int i = 1; i <= 20; ++i) {
        const QPoint at = from + (screen - from) * i / 20;
        mouse(bar, QEvent::MouseMove, bar->mapFromGlobal(at), Qt::NoButton, Qt::LeftButton);
    }
    mouse(bar, QEvent::MouseButtonRelease, bar->mapFromGlobal(screen), Qt::LeftButton, Qt::NoButton);
    // Waits up to 5 seconds for the bar to float and show, then for its window to be exposed.
    return QTest::qWaitFor([bar] { return bar->isFloating() && bar->isVisible(); }, 5000)
        && QTest::qWaitForWindowExposed(bar);
}

namespace {
bool dragWith(MWidget *view, const QPointF &docFrom, const QPointF &docTo, int steps, int holds,
              Qt::KeyboardModifiers modifiers)
{
    const QPointF from = view->transform()->map(docFrom);
    const QPointF to = view->transform()->map(docTo);
    // Both ends are checked before any input, so an out-of-view drag sends nothing and leaves no
    // press pending.
    if (!view->rect().contains(from.toPoint()) || !view->rect().contains(to.toPoint()))
        return false;
    mouse(view, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton, modifiers);
    // Moves follow a straight line in view coordinates, and the last one lands exactly on the end.
    // For example, 4 steps from (0, 0) to (40, 20) give (10, 5), (20, 10), (30, 15) and (40, 20).
    // With zero steps and holds, only the press and release are sent.
    for (int i = 1; i <= steps; ++i)
        mouse(view, QEvent::MouseMove, from + (to - from) * (double(i) / steps), Qt::NoButton, Qt::LeftButton,
              modifiers);
    for (int i = 0; i < holds; ++i)
        mouse(view, QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton, modifiers);
    mouse(view, QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton, modifiers);
    return true;
}
} // namespace

void click(MWidget *view, const QPointF &docPoint)
{
    // Unlike drag(), a click does not check that the point lies in the view.
    const QPointF p = view->transform()->map(docPoint);
    mouse(view, QEvent::MouseButtonPress, p, Qt::LeftButton, Qt::LeftButton);
    mouse(view, QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::NoButton);
}

bool drag(MWidget *view, const QPointF &docFrom, const QPointF &docTo, int steps)
{
    return dragWith(view, docFrom, docTo, steps, 0, Qt::NoModifier);
}

bool dragAndHold(MWidget *view, const QPointF &docFrom, const QPointF &docTo, Qt::KeyboardModifiers modifiers)
{
    // The view's curve smoothing holds back the last samples of a gesture.
    return dragWith(view, docFrom, docTo, 20, 4, modifiers);
}

bool toolGesture(MTool *tool, const QPointF &from, const QPointF &to, Qt::KeyboardModifiers modifiers)
{
    // One event object serves both calls: only its type and position change, so the button and
    // modifiers carry over to the move. The move's result is not checked.
    MEvent e;
    e.button = Qt::LeftButton;
    e.modifiers = modifiers;
    e.type = MEvent::Press;
    e.inputs[MEnum::biPositionX] = from.x();
    e.inputs[MEnum::biPositionY] = from.y();
    if (!tool->mousePressEvent(&e))
        return false;
    e.type = MEvent::Move;
    e.inputs[MEnum::biPositionX] = to.x();
    e.inputs[MEnum::biPositionY] = to.y();
    tool->mouseMoveEvent(&e);
    return true;
}

bool newDocument(MMainWindow *window, const QSize &size)
{
    MTestDialogScript script;
    script.answer(1); // "Don't save", should the page be modified
    bool ran = false;
    // The handler must be armed before the action triggers, since the modal dialog opens inside
    // trigger(). ran tells whether the handler actually ran.
    MTestModalDriver::onNextDialog("DNewDocument", [size](QDialog *dialog) {
        dialog->findChild<QSpinBox *>(QStringLiteral("sbWidth"))->setValue(size.width());
        dialog->findChild<QSpinBox *>(QStringLiteral("sbHeight"))->setValue(size.height());
        dialog->findChild<QPushButton *>(QStringLiteral("btnCreate"))->click();
    }, &ran);
    window->findChild<QAction *>(QStringLiteral("actionFileNew"))->trigger();
    // Success needs the handler to have run, the new page's painted rectangle to have exactly the
    // requested size, and the refitting zoom to have finished.
    return ran && window->view()->canvas()->paper()->paintedRect().size() == QSizeF(size)
        && zoomSettled(window->view());
}

bool focusView(MWidget *view)
{
    // At most 50 attempts of up to 100 ms each, about 5 seconds in all; a view that already has
    // focus skips the loop.
    for (int attempt = 0; attempt < 50 && !view->hasFocus(); ++attempt) {
        view->window()->activateWindow();
        view->setFocus();
        if (QTest::qWaitFor([view] { return view->hasFocus(); }, 100))
            break;
    }
    return view->hasFocus();
}

int paintedPixels(const QImage &image)
{
    int count = 0;
    // Each pixel with non-zero alpha counts once, whatever its colour, so a faint antialiased edge
    // counts as much as a solid one.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += qAlpha(image.pixel(x, y)) > 0;
    return count;
}

int paintedRows(const QImage &image, int x)
{
    int rows = 0;
    for (int y = 0; y < image.height(); ++y)
        rows += qAlpha(image.pixel(x, y)) > 0;
    return rows;
}

QImage layerPixels(MCanvas *canvas, int row)
{
    // Pixels are read with the canvas's context current. A negative row picks the current layer,
    // and the painted rectangle is rounded to whole pixels.
    canvas->makeCurrent();
    return MTestCanvas::layerImage(canvas->layers()->at(row < 0 ? canvas->layers()->currentRow() : row), canvas->paper()->paintedRect().toRect());
}

bool trigger(MMainWindow *window, const char *actionName)
{
    auto *command = window->findChild<QAction *>(QLatin1String(actionName));
    // A missing or disabled action is reported rather than triggered, since QAction ignores a
    // trigger while disabled.
    if (!command || !command->isEnabled())
        return false;
    command->trigger();
    return true;
}

bool chooseCommand(MMainWindow *window, const char *menuName, const char *actionName)
{
    auto *menu = window->findChild<QMenu *>(QLatin1String(menuName));
    auto *command = window->findChild<QAction *>(QLatin1String(actionName));
    // The command must be a direct action of this menu; one inside a submenu fails here.
    if (!menu || !command || !menu->actions().contains(command))
        return false;
    QMenuBar *bar = window->menuBar();
    QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->actionGeometry(menu->menuAction()).center());
    // Each wait uses the default qWaitFor timeout, and the enabled state is checked again once the
    // menu is open.
    if (!QTest::qWaitFor([menu] { return menu->isVisible(); }) || !command->isEnabled())
        return false;
    QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, menu->actionGeometry(command).center());
    return QTest::qWaitFor([menu] { return !menu->isVisible(); });
}

bool chooseTool(MMainWindow *window, const char *toolAction, int toolId)
{
    auto *action = window->findChild<QAction *>(QLatin1String(toolAction));
    auto *bar = window->findChild<QToolBar *>(QStringLiteral("toolsToolBar"));
    // A missing action or bar, a disabled action, or an action with no button on the bar all give
    // false without a click.
    QWidget *button = action && action->isEnabled() && bar ? bar->widgetForAction(action) : nullptr;
    if (!button)
        return false;
    QTest::mouseClick(button, Qt::LeftButton);
    // Success is judged by the tool that became current, not by the click landing.
    return window->tools()->currentToolId() == toolId;
}

bool changePaper(MMainWindow *window, const QSize &size)
{
    bool ran = false;
    // As in newDocument(), the handler is armed before the action opens the modal dialog. Unlike
    // there, no save prompt is answered and no zoom is waited for.
    MTestModalDriver::onNextDialog("DPaper", [size](QDialog *dialog) {
        dialog->findChild<QCheckBox *>(QStringLiteral("cbLock"))->setChecked(false);
        dialog->findChild<QSpinBox *>(QStringLiteral("widthSpinBox"))->setValue(size.width());
        dialog->findChild<QSpinBox *>(QStringLiteral("heightSpinBox"))->setValue(size.height());
        dialog->findChild<QPushButton *>(QStringLiteral("btnOk"))->click();
    }, &ran);
    window->findChild<QAction *>(QStringLiteral("actionChangePaper"))->trigger();
    return ran && window->view()->canvas()->paper()->paintedRect().size() == QSizeF(size);
}

QStringList barContents(const QToolBar *bar)
{
    QStringList contents;
    for (QAction *action : bar->actions()) {
        QWidget *widget = bar->widgetForAction(action);
        // The checks run in order: a label, then a tool button without a default action, then any
        // other widget by class and object name. Tool buttons with a default action, and actions
        // without a widget, fall to the action text.
        if (auto *label = qobject_cast<QLabel *>(widget))
            contents << (label->text().isEmpty() ? QStringLiteral("|") : QStringLiteral("label ") + label->text());
        else if (auto *button = qobject_cast<QToolButton *>(widget); button && !button->defaultAction())
            contents << QStringLiteral("button ") + button->text();
        else if (widget && !qobject_cast<QToolButton *>(widget))
            contents << QString::fromLatin1(widget->metaObject()->className()) + QLatin1Char(' ') + widget->objectName();
        else
            contents << QStringLiteral("action ") + action->text();
    }
    return contents;
}

QString chooseShape(MMainWindow *window, const QString &description)
{
    auto *button = window->findChild<QToolButton *>(QStringLiteral("shapeChooserButton"));
    if (!button || !button->isVisible())
        return QString();
    // showMenu() returns only once the popup closes, so this timer fires with the popup open and
    // the captured references still live. It types the description into the filter, clicks row 0
    // of the filtered model in the description column, and closes the menu. Without a shape panel
    // it only closes the menu.
    QTimer::singleShot(200, [&]() {
        QWidget *popup = QApplication::activePopupWidget();
        auto *widget = popup ? popup->findChild<MShapeWidget *>() : nullptr;
        if (!widget) {
            button->menu()->close();
            return;
        }
        QTest::keyClicks(widget->findChild<QLineEdit *>(QStringLiteral("filterEdit")), description);
        auto *table = widget->findChild<QTableView *>(QStringLiteral("tableView"));
        const int column = window->libraries()->shapes()->column("description")->index();
        const QRect cell = table->visualRect(widget->proxyModel()->index(0, column));
        QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
        button->menu()->close();
    });
    button->showMenu();
    // Read after the menu has closed, so this is the shape the click chose, or the one current
    // before when nothing was picked.
    return window->libraries()->shapes()->currentShape()->description();
}

qint64 residentBytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    // The second field of statm is the resident size in pages, multiplied here by the page size.
    // An unreadable file or a missing field gives 0.
    return statm.readAll().split(' ').value(1).toLongLong() * sysconf(_SC_PAGESIZE);
}

qint64 settledResidentBytes(MCanvas *canvas)
{
    // Waits past the quiet period that freed memory waits for, plus 250 ms, then runs five rounds
    // of event processing with 50 ms waits so queued work can run.
    QTest::qWait(int(MFreedMemory::QuietMsecs) + 250);
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QTest::qWait(50);
    }
    canvas->makeCurrent();
    // glFinish makes the driver complete pending GL work, and events are processed once more
    // before the resident size is read.
    canvas->context()->functions()->glFinish();
    QCoreApplication::processEvents();
    return residentBytes();
}

} // namespace MTestMainWindow
