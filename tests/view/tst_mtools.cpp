/*
 * Tests MTools, the registry that holds tools, binds them to a main window's actions, option bars
 * and docks by object name, and routes input to them. init builds a window with one action per
 * ToolId key, named "action" plus the key. It adds option bars named by lowerFirst(key) plus
 * "Bar", a hidden zoom dock and an extra mesh bar. It then puts four FakeTools into a fresh
 * registry before init binds the window. The FakeTools log every event they get and answer
 * presses, keys and cursor requests from their flags, so each test reads the routing from the
 * logs. Painting tools form exclusive group 0 and guides form non-exclusive group 1.
 */
#include "mevent.h"
#include "mgridtool.h"
#include "minterfaceitem.h"
#include "msettings.h"
#include "mtestdocumentview.h"
#include "mtestglcontext.h"
#include "mtestview.h"
#include "mtool.h"
#include "mtools.h"
#include "mwidget.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QDockWidget>
#include <QKeyEvent>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMetaEnum>
#include <QMouseEvent>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QWheelEvent>
#include <QWidgetAction>

#include <memory>

namespace {

// Notes what reaches it; takes presses and keys and claims the cursor as told.
class FakeTool : public MTool
{
public:
    // The cursor shape lets the cursor tests tell which tool last set it.
    explicit FakeTool(ToolId id, Qt::CursorShape shape = Qt::CrossCursor)
        : MTool(id)
        , shape(shape)
    {
    }
    // Flags each test sets: whether a press or key is taken, and whether updateCursor claims the
    // cursor.
    bool takesPress = false;
    bool takesKey = false;
    bool claimsCursor = true;
    Qt::CursorShape shape;
    // Every event the tool received, in order, by name; the tests join and compare it.
    QStringList log;

    // Returning true takes the press, and the routing tests expect the rest of that gesture to
    // follow it.
    bool mousePressEvent(MEvent *) override
    {
        log << QStringLiteral("press");
        return takesPress;
    }
    void mouseMoveEvent(MEvent *) override { log << QStringLiteral("move"); }
    void mouseReleaseEvent(MEvent *) override { log << QStringLiteral("release"); }
    void mouseHoverEvent(MEvent *) override { log << QStringLiteral("hover"); }
    void mouseDoubleClickEvent(MEvent *) override { log << QStringLiteral("double"); }
    void wheelEvent(QWheelEvent *) override { log << QStringLiteral("wheel"); }
    bool keyPressEvent(QKeyEvent *) override
    {
        log << QStringLiteral("key");
        return takesKey;
    }
    // Always sets its own cursor, even when it then returns false, so a declining tool can still
    // leave its shape on the view.
    bool updateCursor(const QPointF &, double) override
    {
        setCursor(shape);
        return claimsCursor;
    }
};

// An editor action that counts how often its menu asked it to refresh.
class CountingWidgetAction : public QWidgetAction
{
    Q_OBJECT
public:
    using QWidgetAction::QWidgetAction;
    // Number of showWidget calls; opening the menu is expected to add one.
    int shown = 0;
public slots:
    void showWidget() { ++shown; }
};

// Name of the ToolId enumerator with this value, such as "GridTool" for MTool::GridTool; the
// window's object names are built from it.
QString keyOf(int toolId)
{
    const QMetaEnum e = QMetaEnum::fromType<MTool::ToolId>();
    return QString::fromLatin1(e.valueToKey(toolId));
}

// Lower-cases only the first character, so "GridTool" becomes "gridTool" and its bar is
// "gridToolBar"; the string must not be empty.
QString lowerFirst(QString s)
{
    s[0] = s[0].toLower();
    return s;
}

} // namespace

class TestMTools : public QObject
{
    Q_OBJECT

public:
    static void initMain() { MTestGLContext::prepareSharedContexts(); }

private:
    // Rebuilt by init for every test; holds every action, bar and dock the registry binds to.
    std::unique_ptr<QMainWindow> window;
    // Brush and line stand for painting tools, symmetry and ruler for guides
    // that may take presses; the grid, pan, rotate and zoom tools are the
    // registry's own.
    std::unique_ptr<FakeTool> brush, line, symmetry, ruler;
    // tools aliases this registry. theRegistryOwnsItsToolsAndGoesWhole resets the registry early
    // and clears tools to match.
    std::unique_ptr<MTools> registry;
    MTools *tools = nullptr;

    // Finds an action by the name init gave it, e.g. "actionLineTool".
    QAction *action(int toolId) const
    {
        return window->findChild<QAction *>(QStringLiteral("action") + keyOf(toolId));
    }
    // Finds an option bar, e.g. "lineToolBar"; null for tools init gave no bar.
    QToolBar *bar(int toolId) const
    {
        return window->findChild<QToolBar *>(lowerFirst(keyOf(toolId)) + QStringLiteral("Bar"));
    }

    // An initialised MEvent of the given type, for calling the registry's handlers directly
    // without a view.
    static MEvent event(int type)
    {
        MEvent e;
        e.init();
        e.type = type;
        return e;
    }

private slots:
    void initTestCase()
    {
        // Registered so QSignalSpy can record toolChanged and showPanel, and so the widget
        // property's value can be read.
        qRegisterMetaType<MTool *>();
        qRegisterMetaType<QDockWidget *>();
        qRegisterMetaType<MWidget *>();
        QVERIFY(MTestView::prepare(QSize(100, 80)));
        // The layer thumbnails along the view's edge would take the
        // gestures aimed at the view's corner.
        MSettings::instance()->set_showThumbnails(false);
    }

    // A main window with an action for every tool key, option bars for some
    // tools and one tool dock, as the application names them.
    void init()
    {
        MSettings::instance()->setShowGrid(false);
        window.reset(new QMainWindow);
        const QMetaEnum e = QMetaEnum::fromType<MTool::ToolId>();
        for (int i = 0; i < e.keyCount(); ++i) {
            // Actions are made for every enumerator, including ids with no tool, so tests can
            // check what the registry does with actions it cannot bind.
            auto *a = new QAction(QString::fromLatin1(e.key(i)), window.get());
            a->setObjectName(QStringLiteral("action") + QString::fromLatin1(e.key(i)));
            a->setCheckable(e.value(i) != MTool::ZoomTool); // the registry makes it so
            window->addAction(a);
        }
        // Option bars exist only for these five tools.
        for (int id : {MTool::BrushTool, MTool::LineTool, MTool::GridTool, MTool::SymmetryTool, MTool::RullerTool}) {
            auto *b = new QToolBar(window.get());
            b->setObjectName(lowerFirst(keyOf(id)) + QStringLiteral("Bar"));
            window->addToolBar(b);
        }
        // Found by the registry as the zoom tool's only dock; it starts hidden so auto-showing can
        // be seen.
        auto *dock = new QDockWidget(window.get());
        dock->setObjectName(QStringLiteral("zoomToolDockWidget"));
        window->addDockWidget(Qt::LeftDockWidgetArea, dock);
        dock->hide();
        // Named the way an option bar for MeshTool would be, but MeshTool has no tool here; the
        // registry neither hides this bar nor returns it from toolBar.
        auto *stray = new QToolBar(window.get());
        stray->setObjectName(QStringLiteral("meshToolBar"));
        window->addToolBar(stray);

        // Each fake has its own cursor, so the cursor test can tell which one set the view's.
        brush.reset(new FakeTool(MTool::BrushTool, Qt::CrossCursor));
        line.reset(new FakeTool(MTool::LineTool, Qt::IBeamCursor));
        symmetry.reset(new FakeTool(MTool::SymmetryTool, Qt::SizeAllCursor));
        ruler.reset(new FakeTool(MTool::RullerTool, Qt::PointingHandCursor));
        registry.reset(new MTools);
        tools = registry.get();
        // The fakes are put in before init, which builds the registry's own tools beside them and
        // binds the window.
        for (FakeTool *t : {brush.get(), line.get(), symmetry.get(), ruler.get()})
            tools->setTool(t);
        tools->init(window.get());
    }

    void cleanup()
    {
        // The registry goes first, while the fakes and the window it refers to still exist; it
        // does not own the fakes, so they are deleted here.
        registry.reset();
        tools = nullptr;
        brush.reset();
        line.reset();
        symmetry.reset();
        ruler.reset();
        window.reset();
    }

    void initialisationBindsActionsBarsAndDocks()
    {
        // Bound actions carry their tool's id in the VAN_TOOLID property. The mesh action, which
        // has no tool, gets none and joins no group.
        QCOMPARE(action(MTool::LineTool)->property("VAN_TOOLID").toInt(), 4);
        QCOMPARE(action(MTool::RullerTool)->property("VAN_TOOLID").toInt(), 17);
        QVERIFY(!action(MTool::MeshTool)->property("VAN_TOOLID").isValid());
        // Group 0 is exclusive and holds painting tools such as line and pan. Group 1 holds guides
        // such as grid and symmetry and lets several be on at once.
        QActionGroup *exclusive = tools->actionGroup(0);
        QActionGroup *guides = tools->actionGroup(1);
        QVERIFY(exclusive->isExclusive());
        QVERIFY(!guides->isExclusive());
        QCOMPARE(action(MTool::LineTool)->actionGroup(), exclusive);
        QCOMPARE(action(MTool::PanTool)->actionGroup(), exclusive);
        QCOMPARE(action(MTool::GridTool)->actionGroup(), guides);
        QCOMPARE(action(MTool::SymmetryTool)->actionGroup(), guides);
        QVERIFY(!action(MTool::MeshTool)->actionGroup());
        QCOMPARE(tools->item(MTool::GridTool)->toolAction(), action(MTool::GridTool));
        QCOMPARE(tools->item(MTool::GridTool)->property("toolAction").value<QAction *>(), action(MTool::GridTool));
        QCOMPARE(tools->property("currentToolId").toInt(), int(MTool::BrushTool));
        // The widget property reflects set_widget; the view is shut down before it leaves scope.
        MTestDocumentView view;
        tools->set_widget(&view);
        QCOMPARE(tools->property("widget").value<MWidget *>(), &view);
        view.shutDown();
        // Every tool is built, so every tool's action can switch it on.
        QVERIFY(action(MTool::GradientTool)->isEnabled());
        QVERIFY(action(MTool::ZoomTool)->isEnabled());
        // Only the brush tool, switched on at the end, shows its bar.
        QVERIFY(!bar(MTool::BrushTool)->isHidden());
        for (int id : {MTool::LineTool, MTool::GridTool, MTool::SymmetryTool, MTool::RullerTool})
            QVERIFY2(bar(id)->isHidden(), qPrintable(keyOf(id)));
        // The mesh bar is left as it was.
        QVERIFY(!window->findChild<QToolBar *>(QStringLiteral("meshToolBar"))->isHidden());
        QCOMPARE(tools->toolBar(MTool::GridTool), bar(MTool::GridTool));
        QCOMPARE(tools->item(MTool::ZoomTool)->docks().size(), 1);
        QVERIFY(action(MTool::BrushTool)->isChecked());
        QCOMPARE(tools->currentTool(), brush.get());
        QVERIFY(brush->visible());
        QCOMPARE(tools->item(MTool::BrushTool)->description(), QStringLiteral("Brush tool"));
        QCOMPARE(tools->item(MTool::RullerTool)->group(), 1);
        // A registry that has built no tool leaves their actions disabled.
        {
            // A registry with no tools, bound to the same window's actions, disables them,
            // gradient and brush alike.
            MTools bare;
            bare.createInterfaceItems();
            bare.bindActions(window.get());
            QVERIFY(!action(MTool::GradientTool)->isEnabled());
            QVERIFY(!action(MTool::BrushTool)->isEnabled());
        }
    }

    void missingToolsAreNullAndIgnored()
    {
        // An item whose tool is gone.
        delete tools->tool(MTool::GradientTool);
        // After the deletion, GradientTool's item stays but tool() returns null. MeshTool has no
        // tool, and 99 and −1 are out of range. For each of these ids, activation does nothing and
        // the brush stays current.
        for (int id : {int(MTool::MeshTool), 99, -1, int(MTool::GradientTool)}) {
            QVERIFY(!tools->tool(id));
            QVERIFY(!tools->toolBar(id == MTool::GradientTool ? MTool::MeshTool : id));
            tools->activate(id, true);
            QCOMPARE(tools->currentToolId(), int(MTool::BrushTool));
            QVERIFY(!tools->tool(id));
        }
        // The typed lookup returns null when the tool is not of the type asked for.
        QVERIFY(!tools->tool<MGridTool>(MTool::PanTool));
        QVERIFY(tools->tool<MGridTool>(MTool::GridTool));
        QVERIFY(!tools->item(MTool::GradientTool)->active());
        QVERIFY(tools->item(MTool::BrushTool)->active());
    }

    void activationSwitchesTheExclusiveGroup()
    {
        QSignalSpy changed(tools, &MTools::toolChanged);
        QStringList order;
        connect(tools->item(MTool::BrushTool), &MInterfaceItem::activeChanged, this,
                [&order](bool on) { order << QStringLiteral("brush %1").arg(on); });
        connect(tools->item(MTool::LineTool), &MInterfaceItem::activeChanged, this,
                [&order](bool on) { order << QStringLiteral("line %1").arg(on); });
        // The new tool is switched on before the old one is switched off, and the registry emits a
        // single toolChanged carrying the new tool; the option bars swap with the choice.
        tools->activate(MTool::LineTool, true);
        QCOMPARE(order, QStringList({QStringLiteral("line 1"), QStringLiteral("brush 0")}));
        QCOMPARE(tools->currentToolId(), int(MTool::LineTool));
        QCOMPARE(tools->currentTool(), line.get());
        QVERIFY(line->visible());
        QVERIFY(!brush->visible());
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.first().first().value<MTool *>(), line.get());
        QVERIFY(action(MTool::LineTool)->isChecked());
        QVERIFY(!action(MTool::BrushTool)->isChecked());
        QVERIFY(bar(MTool::BrushTool)->isHidden());
        QVERIFY(!bar(MTool::LineTool)->isHidden());
    }

    void toolActionsActivateByTheirId_data()
    {
        QTest::addColumn<int>("toolId");
        QTest::addColumn<int>("expectedCurrent");
        QTest::addColumn<bool>("brushStaysOn");
        // Painting tools replace the brush as the current tool; guides are switched on beside it
        // and leave the current tool as it was.
        QTest::newRow("painting tool") << int(MTool::PanTool) << int(MTool::PanTool) << false;
        QTest::newRow("another painting tool") << int(MTool::LineTool) << int(MTool::LineTool) << false;
        QTest::newRow("action made checkable by the registry") << int(MTool::ZoomTool) << int(MTool::ZoomTool) << false;
        QTest::newRow("guide") << int(MTool::GridTool) << int(MTool::BrushTool) << true;
        QTest::newRow("second guide") << int(MTool::RullerTool) << int(MTool::BrushTool) << true;
    }

    void toolActionsActivateByTheirId()
    {
        QFETCH(int, toolId);
        QFETCH(int, expectedCurrent);
        QFETCH(bool, brushStaysOn);
        // Triggering the action activates the tool whose id it carries.
        action(toolId)->trigger();
        QVERIFY(tools->item(toolId)->active());
        QVERIFY(tools->tool(toolId)->visible());
        QCOMPARE(tools->currentToolId(), expectedCurrent);
        QCOMPARE(action(MTool::BrushTool)->isChecked(), brushStaysOn);
        QCOMPARE(tools->item(MTool::BrushTool)->active(), brushStaysOn);
        QCOMPARE(brush->visible(), brushStaysOn);
        // A guide's action switches it off again; the exclusive group keeps its choice.
        action(toolId)->trigger();
        const bool guide = tools->item(toolId)->group() == 1;
        QCOMPARE(tools->item(toolId)->active(), !guide);
        QCOMPARE(tools->tool(toolId)->visible(), !guide);
    }

    void actionsWithoutAToolIdAreIgnored()
    {
        QAction *a = action(MTool::PanTool);
        // An id that does not convert to an int makes the trigger do nothing.
        a->setProperty("VAN_TOOLID", QStringLiteral("not a number"));
        a->trigger();
        QCOMPARE(tools->currentToolId(), int(MTool::BrushTool));
        QVERIFY(!tools->item(MTool::PanTool)->active());
    }

    void repeatedActivationIsSilent()
    {
        // The grid is switched on first, so the later activate(GridTool, true) repeats a state
        // already held.
        tools->activate(MTool::GridTool, true);
        QSignalSpy registry(tools, &MTools::toolChanged);
        QSignalSpy item(tools->item(MTool::BrushTool), &MInterfaceItem::activeChanged);
        QSignalSpy tool(brush.get(), &MTool::toolChanged);
        QSignalSpy grid(tools->tool(MTool::GridTool), &MTool::toolChanged);
        // Each call asks for a state already held: the brush is current, the grid is on and the
        // line is off, so no signal fires anywhere.
        tools->activate(MTool::BrushTool, true);
        tools->activate(MTool::GridTool, true);
        tools->activate(MTool::LineTool, false);
        QCOMPARE(registry.count() + item.count() + tool.count() + grid.count(), 0);
        // Hidden bars stay hidden until their tool is switched off and on again.
        tools->hideToolWidgets();
        QVERIFY(bar(MTool::BrushTool)->isHidden());
        QVERIFY(bar(MTool::GridTool)->isHidden());
        tools->activate(MTool::BrushTool, true);
        QVERIFY(bar(MTool::BrushTool)->isHidden());
        tools->activate(MTool::PanTool, true);
        tools->activate(MTool::BrushTool, true);
        QVERIFY(!bar(MTool::BrushTool)->isHidden());
    }

    void autoShownDocksStayWhenTheToolGoes()
    {
        auto *dock = window->findChild<QDockWidget *>(QStringLiteral("zoomToolDockWidget"));
        QSignalSpy shown(tools, &MTools::showPanel);
        // Activating the zoom tool shows its hidden dock and emits showPanel with that dock.
        tools->activate(MTool::ZoomTool, true);
        QVERIFY(!dock->isHidden());
        QCOMPARE(shown.count(), 1);
        QCOMPARE(shown.first().first().value<QDockWidget *>(), dock);
        // Switching away leaves the auto-shown dock open.
        tools->activate(MTool::BrushTool, true);
        QVERIFY(!tools->item(MTool::ZoomTool)->active());
        QVERIFY(!dock->isHidden());
        // Found hidden again on the next activation: shown and announced again.
        dock->hide();
        // With autoShow off, the hidden dock stays hidden on activation.
        tools->item(MTool::ZoomTool)->set_autoShow(false);
        tools->activate(MTool::ZoomTool, true);
        QVERIFY(dock->isHidden());
        tools->item(MTool::ZoomTool)->set_autoShow(true);
        tools->activate(MTool::BrushTool, true);
        tools->activate(MTool::ZoomTool, true);
        QCOMPARE(shown.count(), 2);
        // hideToolWidgets hides docks as well as bars.
        tools->hideToolWidgets();
        QVERIFY(dock->isHidden());
    }

    void pressesGoToGuidesFirst_data()
    {
        QTest::addColumn<bool>("symmetryShown");
        QTest::addColumn<bool>("symmetryTakes");
        QTest::addColumn<bool>("rulerShown");
        QTest::addColumn<bool>("rulerTakes");
        QTest::addColumn<bool>("brushTakes");
        QTest::addColumn<QString>("brushLog");
        QTest::addColumn<QString>("symmetryLog");
        QTest::addColumn<QString>("rulerLog");
        // A tool that takes the press logs the whole gesture, a guide that declines logs only the
        // press, and a tool never offered the gesture logs nothing.
        const QString gesture = QStringLiteral("press move move release");
        const QString none;
        QTest::newRow("no guide shown") << false << true << false << true << true << gesture << none << none;
        // The current painting tool gets the whole gesture whether its press returns true or
        // false; it is where a gesture goes when no guide takes it.
        QTest::newRow("current tool declines, keeps the gesture")
            << false << false << false << false << false << gesture << none << none;
        QTest::newRow("guide declines") << true << false << false << false << true << gesture
                                        << QStringLiteral("press") << none;
        QTest::newRow("guide takes") << true << true << false << false << true << none << gesture << none;
        // Symmetry is asked before the ruler and takes the gesture, so the ruler is never asked.
        QTest::newRow("two guides take: lower id first")
            << true << true << true << true << true << none << gesture << none;
        // Symmetry declines and logs only its press; the ruler takes the gesture, so the brush
        // gets none of it.
        QTest::newRow("first declines, second takes")
            << true << false << true << true << true << none << QStringLiteral("press") << gesture;
        // The hidden symmetry guide is skipped. The shown ruler declines, so the brush gets the
        // gesture.
        QTest::newRow("hidden guide is not asked") << false << true << true << false << false << gesture << none
                                                   << QStringLiteral("press");
    }

    void pressesGoToGuidesFirst()
    {
        QFETCH(bool, symmetryShown);
        QFETCH(bool, symmetryTakes);
        QFETCH(bool, rulerShown);
        QFETCH(bool, rulerTakes);
        QFETCH(bool, brushTakes);
        QFETCH(QString, brushLog);
        QFETCH(QString, symmetryLog);
        QFETCH(QString, rulerLog);
        tools->activate(MTool::SymmetryTool, symmetryShown);
        tools->activate(MTool::RullerTool, rulerShown);
        tools->activate(MTool::GridTool, true); // never takes a press
        symmetry->takesPress = symmetryTakes;
        ruler->takesPress = rulerTakes;
        brush->takesPress = brushTakes;
        // A press, two moves and a release go straight to the registry's handlers, as a view would
        // deliver them.
        for (int type : {MEvent::Press, MEvent::Move, MEvent::Move, MEvent::Release}) {
            MEvent e = event(type);
            if (type == MEvent::Press)
                tools->mousePressEvent(&e);
            else if (type == MEvent::Move)
                tools->mouseMoveEvent(&e);
            else
                tools->mouseReleaseEvent(&e);
        }
        QCOMPARE(brush->log.join(QLatin1Char(' ')), brushLog);
        QCOMPARE(symmetry->log.join(QLatin1Char(' ')), symmetryLog);
        QCOMPARE(ruler->log.join(QLatin1Char(' ')), rulerLog);
    }

    // The canvas view hands its gestures to the registry, which routes them.
    void aGuideHoldsAGestureMadeOnTheView()
    {
        MTestDocumentView view;
        view.resize(300, 200);
        tools->set_widget(&view);
        tools->activate(MTool::SymmetryTool, true);
        symmetry->takesPress = true;
        auto send = [&view](QEvent::Type type, const QPointF &p, Qt::MouseButtons buttons) {
            QMouseEvent e(type, p, view.mapToGlobal(p.toPoint()), buttons ? Qt::LeftButton : Qt::NoButton,
                          buttons, Qt::NoModifier);
            QApplication::sendEvent(&view, &e);
        };
        // A move with no button arrives as the brush's hover. The press, the moves and the release
        // reach the symmetry guide, which holds the gesture to its end.
        send(QEvent::MouseMove, QPointF(10, 10), Qt::NoButton);
        send(QEvent::MouseButtonPress, QPointF(20, 20), Qt::LeftButton);
        for (int x = 30; x <= 90; x += 10)
            send(QEvent::MouseMove, QPointF(x, 20), Qt::LeftButton);
        QMouseEvent up(QEvent::MouseButtonRelease, QPointF(90, 20), view.mapToGlobal(QPoint(90, 20)), Qt::LeftButton,
                       Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(&view, &up);
        QCOMPARE(brush->log, QStringList{QStringLiteral("hover")});
        // The number of moves is not fixed here; only that the press comes first and the release
        // last, each once.
        QVERIFY(symmetry->log.size() >= 3);
        QCOMPARE(symmetry->log.first(), QStringLiteral("press"));
        QCOMPARE(symmetry->log.last(), QStringLiteral("release"));
        QCOMPARE(symmetry->log.count(QStringLiteral("press")), 1);
        QCOMPARE(symmetry->log.count(QStringLiteral("release")), 1);
        view.shutDown();
    }

    void hoverDoubleClickAndWheelReachTheCurrentToolOnly()
    {
        tools->activate(MTool::SymmetryTool, true);
        symmetry->takesPress = true;
        MEvent before = event(MEvent::Move);
        tools->mouseMoveEvent(&before); // no press yet: nobody
        MEvent hover = event(MEvent::Hover);
        tools->mouseHoverEvent(&hover);
        MEvent twice = event(MEvent::DoubleClick);
        tools->mouseDoubleClickEvent(&twice);
        QWheelEvent wheel(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        // The brush logs hover, double-click and wheel in the order sent, while the shown guide
        // that takes presses gets none of them.
        tools->wheelEvent(&wheel);
        QCOMPARE(brush->log, QStringList({QStringLiteral("hover"), QStringLiteral("double"), QStringLiteral("wheel")}));
        QVERIFY(symmetry->log.isEmpty());
    }

    void keysGoToGuidesFirst_data()
    {
        QTest::addColumn<bool>("guideShown");
        QTest::addColumn<bool>("guideTakes");
        QTest::addColumn<QStringList>("brushLog");
        QTest::addColumn<QStringList>("guideLog");
        const QStringList key{QStringLiteral("key")};
        // A shown guide that takes the key stops it there, one that declines passes it on to the
        // current tool, and a hidden guide is not asked.
        QTest::newRow("guide takes") << true << true << QStringList() << key;
        QTest::newRow("guide declines") << true << false << key << key;
        QTest::newRow("guide hidden") << false << true << key << QStringList();
    }

    void keysGoToGuidesFirst()
    {
        QFETCH(bool, guideShown);
        QFETCH(bool, guideTakes);
        QFETCH(QStringList, brushLog);
        QFETCH(QStringList, guideLog);
        tools->activate(MTool::RullerTool, guideShown);
        ruler->takesKey = guideTakes;
        QKeyEvent key(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        tools->keyPressEvent(&key);
        QCOMPARE(brush->log, brushLog);
        QCOMPARE(ruler->log, guideLog);
    }

    void cursorComesFromGuidesThenThePaintingTool_data()
    {
        QTest::addColumn<bool>("gridShown");
        QTest::addColumn<bool>("symmetryShown");
        QTest::addColumn<bool>("symmetryClaims");
        QTest::addColumn<int>("expected");
        // When the grid is shown it sets the cursor first and wins, even over a guide on a handle.
        // A shown guide wins only when its updateCursor returns true; otherwise the painting
        // tool's shape ends up on the view.
        QTest::newRow("painting tool alone") << false << false << false << int(Qt::CrossCursor);
        QTest::newRow("visible grid wins") << true << false << false << int(Qt::ArrowCursor);
        QTest::newRow("guide off its handles") << false << true << false << int(Qt::CrossCursor);
        QTest::newRow("grid asked before a guide on a handle")
            << true << true << true << int(Qt::ArrowCursor);
        QTest::newRow("guide on a handle") << false << true << true << int(Qt::SizeAllCursor);
    }

    void cursorComesFromGuidesThenThePaintingTool()
    {
        QFETCH(bool, gridShown);
        QFETCH(bool, symmetryShown);
        QFETCH(bool, symmetryClaims);
        QFETCH(int, expected);
        // With no view yet, updateCursor returns false.
        QVERIFY(!tools->updateCursor(QPointF(5, 5), 1.0)); // no view yet
        MTestDocumentView view;
        tools->set_widget(&view);
        tools->activate(MTool::GridTool, gridShown);
        tools->activate(MTool::SymmetryTool, symmetryShown);
        symmetry->claimsCursor = symmetryClaims;
        brush->claimsCursor = false; // its answer does not matter
        // WaitCursor is none of the expected shapes, so the result shows which tool set the
        // cursor.
        view.setCursor(Qt::WaitCursor);
        QVERIFY(tools->updateCursor(QPointF(5, 5), 1.0));
        QCOMPARE(int(view.cursor().shape()), expected);
        // With nothing visible the registry leaves the cursor to the view.
        tools->activate(MTool::GridTool, false);
        tools->activate(MTool::SymmetryTool, false);
        tools->hideToolWidgets();
        // The brush itself is hidden too, so no tool is visible and updateCursor returns false.
        brush->activate(false);
        QVERIFY(!tools->updateCursor(QPointF(5, 5), 1.0));
        view.shutDown();
    }

    void theViewIsForgottenWhenItGoes()
    {
        QSignalSpy changed(tools, &MTools::widgetChanged);
        {
            MTestDocumentView view;
            tools->set_widget(&view);
            // Setting the same view twice emits widgetChanged once. Destroying the view clears it
            // and emits the second signal.
            tools->set_widget(&view);
            QCOMPARE(tools->view(), &view);
            // Every tool of the registry, the current one or not, acts on
            // the view and its document.
            for (MTool *tool : {static_cast<MTool *>(brush.get()), tools->tool(MTool::PanTool)}) {
                QCOMPARE(tool->tools(), tools);
                QCOMPARE(tool->view(), &view);
                QCOMPARE(tool->document(), view.canvas());
            }
            view.shutDown();
        }
        // Once the view is shut down and destroyed, the registry and all its tools have dropped
        // the view and its document.
        QVERIFY(!tools->view());
        for (MTool *tool : {static_cast<MTool *>(brush.get()), tools->tool(MTool::PanTool)}) {
            QVERIFY(!tool->view());
            QVERIFY(!tool->document());
        }
        QCOMPARE(changed.count(), 2);
        tools->refresh(); // nothing to repaint, no crash
    }

    void theRegistryOwnsItsToolsAndGoesWhole()
    {
        // The registry's own tools are its children.
        QPointer<MTool> grid = tools->tool(MTool::GridTool);
        QVERIFY(grid);
        QCOMPARE(grid->parent(), tools);
        // A replaced tool of the registry's own is deleted.
        auto *other = new MGridTool(MTool::GridTool, tools);
        // Putting in another grid tool deletes the registry-owned one it replaces.
        tools->setTool(other);
        QVERIFY(!grid);
        QCOMPARE(tools->tool(MTool::GridTool), other);
        QPointer<MTool> pan = tools->tool(MTool::PanTool);
        MTestDocumentView view;
        tools->set_widget(&view);
        MViewPort *seen = nullptr;
        MTools *goingRegistry = tools;
        // The slot runs while pan is being destroyed and reads the registry's view. A non-null
        // answer shows the tools go before the registry clears its state.
        connect(pan, &QObject::destroyed, this, [&seen, goingRegistry]() { seen = goingRegistry->view(); });
        registry.reset();
        tools = nullptr;
        // Deleting the registry deletes the tools it owns.
        QVERIFY(!pan);
        QCOMPARE(seen, &view); // the registry is still whole while its tools go
        view.shutDown();
        // A tool the registry does not own outlives it.
        QCOMPARE(brush->toolId(), int(MTool::BrushTool));
    }

    void optionWidgets()
    {
        QWidget parent;
        QToolBar bar;
        // addLabel appends an empty label, at least 3 pixels wide, to the bar as a spacer.
        MTools::addLabel(&parent, &bar);
        auto *spacer = qobject_cast<QLabel *>(bar.widgetForAction(bar.actions().last()));
        QVERIFY(spacer);
        QVERIFY(spacer->text().isEmpty());
        QCOMPARE(spacer->minimumWidth(), 3);
        // The option action takes its text, tooltip and parent as given.
        QAction *option = MTools::createOptionAction(QStringLiteral("Lock"), QStringLiteral("Lock control points"),
                                                     QStringLiteral(":/icons/lock-on.ico"), &parent);
        QCOMPARE(option->text(), QStringLiteral("Lock"));
        QCOMPARE(option->toolTip(), QStringLiteral("Lock control points"));
        QCOMPARE(option->parent(), &parent);

        auto *editor = new CountingWidgetAction(&parent);
        // The button shows the title as its text and tooltip, and opens at once a menu it owns
        // that holds only the editor action.
        QToolButton *button = MTools::createOptionMenuButton(&parent, QStringLiteral(":/icons/stroke.ico"),
                                                             QStringLiteral("Stroke style"), editor);
        QCOMPARE(button->text(), QStringLiteral("Stroke style"));
        QCOMPARE(button->toolTip(), QStringLiteral("Stroke style"));
        QCOMPARE(button->popupMode(), QToolButton::InstantPopup);
        QPointer<QMenu> menu = button->menu();
        QVERIFY(menu);
        QCOMPARE(menu->parent(), button);
        QCOMPARE(menu->actions(), QList<QAction *>{editor});
        // Opening the menu refreshes the editor first.
        emit menu->aboutToShow();
        QCOMPARE(editor->shown, 1);
        // The menu goes with its button, without waiting for an event loop
        // (a restart inside the process runs none after the window).
        delete button;
        // The menu is a child of the button, so it is deleted at once with it.
        QVERIFY(!menu);
    }

    void interfaceItemSetters()
    {
        MInterfaceItem item(MTool::GridTool, 1);
        QSignalSpy icon(&item, &MInterfaceItem::iconChanged);
        QSignalSpy active(&item, &MInterfaceItem::activeChanged);
        // Neither icon set emits iconChanged; set_active emits only on a real change.
        item.set_icon(QIcon());
        item.set_icon(QIcon(QStringLiteral(":/icons/logo/logo.png")));
        QCOMPARE(icon.count(), 0);
        item.set_active(true);
        item.set_active(true);
        QCOMPARE(active.count(), 1);
        // A fresh item auto-shows its docks and has no action until it is bound.
        QVERIFY(item.autoShow());
        QVERIFY(!item.toolAction());
    }

    // A registered factory builds its tool in every registry made after,
    // beside the tools put in before, and its bar builder gets the window.
    // Last, since the registration stays for the whole program.
    void registeredFactoriesBuildTheirTools()
    {
        // Static, so the capture-free bar builder can record the window it was given.
        static QMainWindow *barWindow = nullptr;
        // Builds a FakeTool with a wait cursor, which marks it as factory-made, and parents it to
        // the object passed in.
        const MTools::ToolFactory make = [](int id, QObject *parent) -> MTool * {
            auto *tool = new FakeTool(MTool::ToolId(id), Qt::WaitCursor);
            tool->setParent(parent);
            return tool;
        };
        // Registering with no factory is refused, and no tool is built for that id.
        QVERIFY(!MTools::registerTool(MTool::MeshTool, nullptr));
        QVERIFY(!tools->tool(MTool::MeshTool));
        // cleanup and init then build a new registry, which uses the factory for MeshTool and
        // calls the bar builder with the new window.
        QVERIFY(MTools::registerTool(MTool::MeshTool, make, [](MTools *, QMainWindow *w) { barWindow = w; }));
        cleanup();
        init();
        auto *mesh = dynamic_cast<FakeTool *>(tools->tool(MTool::MeshTool));
        QVERIFY(mesh);
        QCOMPARE(mesh->parent(), tools);
        QCOMPARE(mesh->shape, Qt::WaitCursor);
        QCOMPARE(barWindow, window.get());
        // The tool put in before init keeps its place beside the factory-built one.
        QCOMPARE(tools->tool(MTool::BrushTool), brush.get());
    }
};

// QTEST_MAIN supplies main and calls initMain first; the moc include serves the Q_OBJECT classes
// declared in this file.
QTEST_MAIN(TestMTools)
#include "tst_mtools.moc"
