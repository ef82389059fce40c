/*
 * Checks where the main window puts its panels and bars, using a test rig that builds and closes
 * windows over one shared settings object. It covers the first start, what a later start takes
 * back from the stored geometry and window state, the Restore default layout command, the
 * transparency actions and full screen. Each test makes its window and then finds docks, bars and
 * actions by object name. Most checks compare the sorted name lists returned by the helpers below.
 */
#include "mmainwindow.h"
#include "msettings.h"
#include "mtestwindowrig.h"

#include <QAction>
#include <QDockWidget>
#include <QMenuBar>
#include <QScreen>
#include <QTest>
#include <QToolBar>

// Where the window puts its panels and bars, at the first start, the next
// ones and on request, and how it looks full screen and see-through.
namespace {

// The object names of the window's children of that class not hidden,
// sorted.
template <class T>
QStringList visibleChildren(QMainWindow *window)
{
    // Uses isHidden, the widget's own hidden flag, rather than isVisible, so the answer does not
    // depend on whether the window or any parent is shown.
    QStringList names;
    for (T *child : window->findChildren<T *>()) {
        if (!child->isHidden())
            names.append(child->objectName());
    }
    // Sorted so that a check compares sets of names, not whatever order findChildren returns.
    names.sort();
    return names;
}

QStringList visibleDocks(QMainWindow *window)
{
    return visibleChildren<QDockWidget>(window);
}

QStringList visibleToolBars(QMainWindow *window)
{
    return visibleChildren<QToolBar>(window);
}

} // namespace

class TestWindowLayout : public MTestWindowRig
{
    Q_OBJECT

private slots:
    // ------------------------------------------------------------ layout

    void firstRunUsesTheDefaultLayout()
    {
        // firstUse must hold before the first window exists and turn false once it is made.
        QVERIFY(MSettings::instance()->firstUse());
        QVERIFY(window.make());
        QVERIFY(!MSettings::instance()->firstUse());
        // Only the five right-hand panels are shown; the three left-hand ones checked below exist
        // but stay hidden.
        QCOMPARE(visibleDocks(window.get()), QStringList({"brushDockWidget", "brushSettingsDockWidget", "colorDockWidget",
                                                          "colorPaletteDockWidget", "shaderDockWidget"}));
        for (const char *name : {"colorDockWidget", "colorPaletteDockWidget", "brushDockWidget", "brushSettingsDockWidget",
                                 "shaderDockWidget"})
            QCOMPARE(window->dockWidgetArea(window.child<QDockWidget>(name)), Qt::RightDockWidgetArea);
        for (const char *name : {"undoDockWidget", "thumbnailDockWidget", "gradientDockWidget"})
            QCOMPARE(window->dockWidgetArea(window.child<QDockWidget>(name)), Qt::LeftDockWidgetArea);
        QCOMPARE(visibleToolBars(window.get()), QStringList({"brushToolBar", "layerToolBar", "mainToolBar", "toolsToolBar"}));
        QScreen *screen = window->screen();
        // The first window takes the screen's available area less 50 pixels on each edge: with
        // 1920x1040 available at the origin, that is 1820x940 at (50, 50).
        QCOMPARE(window->geometry(), screen->availableGeometry().adjusted(50, 50, -50, -50));
    }

    void nextRunRestoresTheStoredLayout_data()
    {
        // Each row closes a first window, which stores its layout, then starts a second one with
        // saveLayout on or off.
        QTest::addColumn<bool>("saveLayout");
        QTest::newRow("layout saved") << true;
        QTest::newRow("layout not saved") << false;
    }

    void nextRunRestoresTheStoredLayout()
    {
        QFETCH(bool, saveLayout);
        QVERIFY(window.make(true));
        const QRect defaultGeometry = window->geometry();
        const QRect moved(70, 60, 900, 640);
        window->setGeometry(moved);
        window.child<QDockWidget>("undoDockWidget")->show();
        window.child<QDockWidget>("shaderDockWidget")->hide();
        window->addToolBar(Qt::BottomToolBarArea, window.child<QToolBar>("gridToolBar"));
        window.child<QToolBar>("gridToolBar")->show();
        window->addToolBar(Qt::RightToolBarArea, window.child<QToolBar>("toolsToolBar"));
        // A geometry change may reach the window only after the window system answers, so the
        // check waits before close stores it.
        QTRY_COMPARE(window->geometry(), moved);
        QVERIFY(window.close());
        // Both are stored by the close above, and saveLayout is set only afterwards, so the
        // setting can only decide whether the next start reads them.
        QVERIFY(!MSettings::instance()->value("geometry").toByteArray().isEmpty());
        QVERIFY(!MSettings::instance()->value("windowState").toByteArray().isEmpty());

        MSettings::instance()->set_saveLayout(saveLayout);
        QVERIFY(window.make(true));
        // With the layout saved, everything arranged above returns; without it, the window comes
        // back to the geometry and panels of a start with no stored layout.
        QCOMPARE(window->geometry(), saveLayout ? moved : defaultGeometry);
        QCOMPARE(window.child<QDockWidget>("undoDockWidget")->isVisible(), saveLayout);
        QCOMPARE(window.child<QDockWidget>("shaderDockWidget")->isVisible(), !saveLayout);
        // Option bars go back to the top, hidden, at every start; the tools
        // bar keeps its stored place.
        QCOMPARE(window->toolBarArea(window.child<QToolBar>("gridToolBar")), Qt::TopToolBarArea);
        QVERIFY(!window.child<QToolBar>("gridToolBar")->isVisible());
        QCOMPARE(window->toolBarArea(window.child<QToolBar>("toolsToolBar")), saveLayout ? Qt::RightToolBarArea : Qt::LeftToolBarArea);
    }

    void restoreDefaultLayoutCommand()
    {
        QVERIFY(window.make(true));
        auto *brushes = window.child<QDockWidget>("brushDockWidget");
        // Three kinds of change are undone below: a floating panel, a hidden default panel plus an
        // extra one shown, and a panel moved to the other side.
        brushes->setFloating(true);
        window.child<QDockWidget>("colorDockWidget")->hide();
        window.child<QDockWidget>("gradientDockWidget")->show();
        window->addDockWidget(Qt::LeftDockWidgetArea, window.child<QDockWidget>("colorPaletteDockWidget"));
        // The command docks the floating panel again, puts the moved panel back on the right and
        // hides the gradient panel shown above.
        window.child<QAction>("actionRestoreDefaultLayout")->trigger();
        QVERIFY(!brushes->isFloating());
        QCOMPARE(window->dockWidgetArea(window.child<QDockWidget>("colorPaletteDockWidget")), Qt::RightDockWidgetArea);
        // Only the five default panels come back.
        QCOMPARE(visibleDocks(window.get()), QStringList({"brushDockWidget", "brushSettingsDockWidget", "colorDockWidget",
                                                          "colorPaletteDockWidget", "shaderDockWidget"}));
    }

    // ------------------------------------------------------------ transparency

    void transparency_data()
    {
        // Each row gives the presses, the level the window keeps and the opacity it shows.
        QTest::addColumn<QString>("presses");
        QTest::addColumn<double>("stored");
        QTest::addColumn<double>("opacity");
        // i: more opaque, d: more transparent, t: on/off.
        QTest::newRow("nothing") << "" << 0.8 << 1.0;
        QTest::newRow("on") << "t" << 0.8 << 0.8;
        QTest::newRow("on and off") << "tt" << 0.8 << 1.0;
        // The level starts at 0.8 and moves 0.1 per press within 0.2 to 1.0. Five increases stop
        // at 1.0 and ten decreases stop at 0.2. Eight decreases reach the floor, so one increase
        // after them gives 0.3.
        QTest::newRow("increase five times") << "iiiii" << 1.0 << 1.0;
        QTest::newRow("decrease ten times") << "dddddddddd" << 0.2 << 0.2;
        // A decrease also turns transparency on, so the opacity follows the level. A toggle off
        // shows 1.0, while the lowered level is kept for the next toggle on.
        QTest::newRow("decrease, then off") << "dt" << 0.7 << 1.0;
        QTest::newRow("decrease, off, on") << "dtt" << 0.7 << 0.7;
        QTest::newRow("floor, then up") << "ddddddddi" << 0.3 << 0.3;
    }

    void transparency()
    {
        QFETCH(QString, presses);
        QFETCH(double, stored);
        QFETCH(double, opacity);
        QVERIFY(window.make());
        const QHash<QChar, QAction *> actions{{'i', window.child<QAction>("actionIncreaseWindowTransparency")},
                                              {'d', window.child<QAction>("actionDecreaseWindowTransparency")},
                                              {'t', window.child<QAction>("actionWindowTransparency")}};
        for (QChar press : presses)
            actions.value(press)->trigger();
        // The kept level is compared to within rounding only, unlike the shown opacity below.
        QVERIFY(qAbs(window->windowOpacityValue() - stored) < 1e-9);
        // The window keeps its opacity in 1/255 steps.
        QVERIFY2(qAbs(window->windowOpacity() - opacity) <= 1.0 / 255.0, qPrintable(QString::number(window->windowOpacity())));
    }

    // ------------------------------------------------------------ full screen

    void fullScreenHidesAndRestores()
    {
        QVERIFY(window.make(true));
        window.child<QDockWidget>("undoDockWidget")->show();
        // Taken before any change, so leaving full screen can be checked to give back exactly
        // these lists.
        const QStringList docks = visibleDocks(window.get());
        const QStringList bars = visibleToolBars(window.get());
        auto *action = window.child<QAction>("actionFullScreen");

        // Escape outside full screen changes nothing.
        QTest::keyClick(window.get(), Qt::Key_Escape);
        QVERIFY(!action->isChecked());
        QCOMPARE(visibleDocks(window.get()), docks);

        // Checking the action switches to full screen without a key press. Every panel and bar
        // goes, the menu bar stays, and the window becomes frameless.
        action->setChecked(true);
        QVERIFY(visibleDocks(window.get()).isEmpty());
        QVERIFY(visibleToolBars(window.get()).isEmpty());
        QVERIFY(window->menuBar()->isVisible());
        QVERIFY(window->windowFlags().testFlag(Qt::FramelessWindowHint));
        QVERIFY(window->isFullScreen());

        // Escape now leaves full screen and unchecks the action, bringing back the frame and the
        // panels and bars recorded above.
        QTest::keyClick(window.get(), Qt::Key_Escape);
        QVERIFY(!action->isChecked());
        QVERIFY(!window->windowFlags().testFlag(Qt::FramelessWindowHint));
        QVERIFY(!window->isFullScreen());
        QCOMPARE(visibleDocks(window.get()), docks);
        QCOMPARE(visibleToolBars(window.get()), bars);
        QVERIFY(window.child<QToolBar>("mainToolBar")->isVisible());
    }

    void layoutArrangedAfterFullScreenIsKept()
    {
        QVERIFY(window.make(true));
        auto *action = window.child<QAction>("actionFullScreen");
        // Entering and leaving at once, with nothing arranged in between.
        action->setChecked(true);
        action->setChecked(false);
        // Arranged after leaving full screen: closing must not bring back
        // the layout saved when full screen was entered.
        window.child<QDockWidget>("undoDockWidget")->show();
        window.child<QDockWidget>("colorDockWidget")->hide();
        QVERIFY(window.close());
        // The new window starts from the layout stored by this close.
        QVERIFY(window.make());
        QVERIFY(!window.child<QDockWidget>("undoDockWidget")->isHidden());
        QVERIFY(window.child<QDockWidget>("colorDockWidget")->isHidden());
    }
};

QTEST_MAIN(TestWindowLayout)
#include "tst_windowlayout.moc"
