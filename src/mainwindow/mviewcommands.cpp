/*
 * Runs the View menu for one main window: the layout of its docks and tool bars, its opacity, full
 * screen, zoom, and the placing and flipping of the view's canvas. It is parented to the window
 * and wired in the constructor, so each action calls one of its methods; the zoom bar feeds
 * setScale without being kept. restoreLayout chooses between the stored layout and the default one
 * built by restoreDefaultLayout. The Panels and Toolbars menus are rebuilt each time they open,
 * and full screen keeps the layout it hides so that it can bring it back.
 */
#include "mviewcommands.h"

#include "msettings.h"
#include "mtool.h"
#include "mtools.h"
#include "mwidget.h"

#include <QAction>
#include <QDockWidget>
#include <QGuiApplication>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QScrollBar>
#include <QToolBar>

MViewCommands::MViewCommands(QMainWindow *window, const Form &form, MWidget *view, QScrollBar *zoomBar)
    : QObject(window)
    , m_window(window)
    , ui(form)
    , m_view(view)
{
    connect(zoomBar, &QScrollBar::valueChanged, this, &MViewCommands::setScale);
    connect(ui.menuToolBars, &QMenu::aboutToShow, this, &MViewCommands::onMenuToolBarsAboutToShow);
    connect(ui.menuPanels, &QMenu::aboutToShow, this, &MViewCommands::onMenuPanelsAboutToShow);
    // qOverload picks the dock overload; the bool one serves the Panels menu.
    connect(m_view->tools(), &MTools::showPanel, this, qOverload<QDockWidget *>(&MViewCommands::showPanel));
    connect(ui.actionWindowTransparency, &QAction::triggered, this, &MViewCommands::windowTransparency);
    connect(ui.actionDecreaseWindowTransparency, &QAction::triggered, this, &MViewCommands::decreaseWindowTransparency);
    connect(ui.actionIncreaseWindowTransparency, &QAction::triggered, this, &MViewCommands::increaseWindowTransparency);
    connect(ui.actionFullScreen, &QAction::toggled, this, &MViewCommands::fullScreen);
    connect(ui.actionRestoreDefaultLayout, &QAction::triggered, this, &MViewCommands::restoreDefaultLayout);
    connect(ui.actionAdjustToWidth, &QAction::triggered, this, &MViewCommands::adjustToWidth);
    connect(ui.actionAdjustToHeight, &QAction::triggered, this, &MViewCommands::adjustToHeight);
    connect(ui.actionViewAllCanvas, &QAction::triggered, this, &MViewCommands::viewAllCanvas);
    connect(ui.actionResetCanvasPosition, &QAction::triggered, this, &MViewCommands::resetCanvasPosition);
    connect(ui.actionFlipHorizontal, &QAction::triggered, this, &MViewCommands::flipHorizontal);
    connect(ui.actionFlipVertical, &QAction::triggered, this, &MViewCommands::flipVertical);
    connect(ui.actionDraw_tiles, &QAction::toggled, this, &MViewCommands::drawTiles);
}

void MViewCommands::restoreLayout()
{
    MSettings *settings = MSettings::instance();
    // The first use is cleared before the layout is chosen, so later runs restore the stored
    // layout whenever keeping layouts is on.
    const bool useDefault = settings->firstUse() || !settings->saveLayout();
    settings->set_firstUse(false);
    if (useDefault) {
        QScreen *screen = m_window->screen() ? m_window->screen() : QGuiApplication::primaryScreen();
        if (screen)
            m_window->setGeometry(screen->availableGeometry().adjusted(50, 50, -50, -50));
        restoreDefaultLayout();
        return;
    }
    m_window->restoreGeometry(settings->value(QStringLiteral("geometry")).toByteArray());
    m_window->restoreState(settings->value(QStringLiteral("windowState")).toByteArray());
}

void MViewCommands::restoreDefaultLayout()
{
    m_view->tools()->hideToolWidgets();
    const QList<QDockWidget *> docks = m_window->findChildren<QDockWidget *>();
    const QList<QDockWidget *> rightDocks{ui.colorDockWidget, ui.colorPaletteDockWidget, ui.brushDockWidget,
                                          ui.brushSettingsDockWidget};
    // Every dock, floating or not, is docked again from scratch: the colour, palette, brush and
    // brush settings panels to the right, the rest to the left.
    for (QDockWidget *dock : docks) {
        if (dock->isFloating())
            dock->setFloating(false);
        m_window->removeDockWidget(dock);
        m_window->addDockWidget(rightDocks.contains(dock) ? Qt::RightDockWidgetArea : Qt::LeftDockWidgetArea, dock);
    }
    // Brush settings are split off under the brush panel before the brush, palette and effect
    // panels join the colour panel as tabs.
    m_window->splitDockWidget(ui.brushDockWidget, ui.brushSettingsDockWidget, Qt::Vertical);
    m_window->tabifyDockWidget(ui.colorDockWidget, ui.brushDockWidget);
    m_window->tabifyDockWidget(ui.colorDockWidget, ui.colorPaletteDockWidget);
    m_window->tabifyDockWidget(ui.colorDockWidget, ui.shaderDockWidget);
    for (QDockWidget *dock : {ui.brushDockWidget, ui.colorDockWidget, ui.colorPaletteDockWidget, ui.shaderDockWidget,
                              ui.brushSettingsDockWidget})
        dock->show();
    ui.mainToolBar->show();
    ui.toolsToolBar->show();
    ui.brushToolBar->show();
    placeDefaultToolBars();
    m_view->tools()->activate(MTool::BrushTool, true);
}

void MViewCommands::placeDefaultToolBars()
{
    // Tools go to the left edge, the others along the top in this order; addToolBar moves a bar
    // that is already in the window.
    m_window->addToolBar(Qt::LeftToolBarArea, ui.toolsToolBar);
    for (QToolBar *bar : {ui.mainToolBar, ui.layerToolBar, ui.brushToolBar, ui.selectionToolBar, ui.shapeToolBar,
                          ui.gridToolBar, ui.symmetryToolBar, ui.textToolBar, ui.lineToolBar, ui.imageToolBar,
                          ui.perspectiveToolBar, ui.fillToolBar, ui.fillSelectionToolBar, ui.gradientToolBar})
        m_window->addToolBar(Qt::TopToolBarArea, bar);
}

void MViewCommands::restoreDefaultToolBars()
{
    // Unlike placeDefaultToolBars, this puts every listed bar at the top, the comic strip and
    // ruler bars included, and then leaves only the main and layer bars visible.
    const QList<QToolBar *> bars{ui.mainToolBar, ui.layerToolBar, ui.brushToolBar, ui.selectionToolBar,
                                 ui.lineToolBar, ui.shapeToolBar, ui.textToolBar, ui.fillToolBar,
                                 ui.fillSelectionToolBar, ui.gradientToolBar, ui.imageToolBar,
                                 ui.symmetryToolBar, ui.gridToolBar, ui.perspectiveToolBar,
                                 ui.comicStripToolBar, ui.rullerToolBar};
    for (QToolBar *bar : bars) {
        m_window->removeToolBar(bar);
        m_window->addToolBar(Qt::TopToolBarArea, bar);
    }
    for (QToolBar *bar : bars)
        bar->setVisible(bar == ui.mainToolBar || bar == ui.layerToolBar);
}

void MViewCommands::onMenuPanelsAboutToShow()
{
    // Rebuilt on each opening so it lists the docks that exist now with their current visibility;
    // clear() deletes the actions of the last opening along with their connections.
    ui.menuPanels->clear();
    const QList<QDockWidget *> docks = m_window->findChildren<QDockWidget *>();
    for (QDockWidget *dock : docks) {
        QAction *action = ui.menuPanels->addAction(dock->windowTitle());
        action->setCheckable(true);
        action->setChecked(dock->isVisible());
        // The dock rides in the action's data, as showPanel(bool) finds it through sender().
        action->setData(QVariant::fromValue(dock));
        connect(action, &QAction::toggled, this, qOverload<bool>(&MViewCommands::showPanel));
    }
}

void MViewCommands::onMenuToolBarsAboutToShow()
{
    ui.menuToolBars->clear();
    const QList<QToolBar *> bars = m_window->findChildren<QToolBar *>();
    // These items only show a bar; none hides one.
    for (QToolBar *bar : bars) {
        QAction *action = ui.menuToolBars->addAction(bar->windowTitle());
        connect(action, &QAction::triggered, bar, &QWidget::show);
    }
}

void MViewCommands::bringToFront(QDockWidget *dock)
{
    // tabifiedDockWidgets lists the other docks in this one's tab group; raising then makes it the
    // visible tab.
    const QList<QDockWidget *> tabs = m_window->tabifiedDockWidgets(dock);
    if (!tabs.isEmpty())
        m_window->tabifyDockWidget(tabs.first(), dock);
    dock->raise();
}

void MViewCommands::showPanel(QDockWidget *dock)
{
    if (!dock)
        return;
    dock->show();
    bringToFront(dock);
}

void MViewCommands::showPanel(bool visible)
{
    auto *action = qobject_cast<QAction *>(sender());
    // Null when called other than from a Panels menu action, and then nothing happens.
    auto *dock = action ? action->data().value<QDockWidget *>() : nullptr;
    if (!dock)
        return;
    dock->setVisible(visible);
    if (visible)
        bringToFront(dock);
}

void MViewCommands::switchLayoutDirection()
{
    // The whole application flips, taking the window's current direction as the one to leave.
    QGuiApplication::setLayoutDirection(m_window->layoutDirection() == Qt::LeftToRight ? Qt::RightToLeft : Qt::LeftToRight);
}

void MViewCommands::setScale(int value)
{
    // The zoom bar counts in percent: 150 gives a scale of 1.5.
    m_view->setScale(value / 100.0);
}

void MViewCommands::windowTransparency()
{
    // Only an exactly opaque window switches to the stored value; any other opacity goes back to
    // 1.0. A stored 1.0 makes the toggle change nothing visible.
    m_window->setWindowOpacity(m_window->windowOpacity() == 1.0 ? m_windowOpacityValue : 1.0);
}

void MViewCommands::increaseWindowTransparency()
{
    // Adds 0.1 to the stored opacity, kept within 0.2 and 1.0: 0.95 gives 1.0. The window takes it
    // at once, even if it was opaque.
    m_windowOpacityValue = qMax(qMin(m_windowOpacityValue + 0.1, 1.0), 0.2);
    m_window->setWindowOpacity(m_windowOpacityValue);
}

void MViewCommands::decreaseWindowTransparency()
{
    // Takes 0.1 off, with the same bounds: 0.25 gives 0.2.
    m_windowOpacityValue = qMax(qMin(m_windowOpacityValue - 0.1, 1.0), 0.2);
    m_window->setWindowOpacity(m_windowOpacityValue);
}

void MViewCommands::fullScreen(bool checked)
{
    setFullScreenBars(checked);
}

void MViewCommands::setFullScreenBars(bool on)
{
    if (on) {
        // The layout is saved before anything is hidden, so leaving full screen can bring back the
        // docks and bars as they were.
        m_fullScreenGeometry = m_window->saveGeometry();
        m_fullScreenState = m_window->saveState();
        for (QDockWidget *dock : m_window->findChildren<QDockWidget *>())
            dock->hide();
        for (QMenuBar *bar : m_window->findChildren<QMenuBar *>()) {
            // Only the menu bar named menuBar stays visible.
            if (bar->objectName() != QLatin1String("menuBar"))
                bar->hide();
        }
        for (QToolBar *bar : m_window->findChildren<QToolBar *>())
            bar->hide();
        // Changing the flags hides the window, so it has to be shown again after.
        m_window->setWindowFlags(m_window->windowFlags() | Qt::FramelessWindowHint);
        m_window->showFullScreen();
        m_fullScreen = true;
    } else if (m_fullScreen) {
        // Only a window that is in full screen goes back: the saved layout is
        // older than anything the user arranged since.
        m_fullScreen = false;
        m_window->setWindowFlags(m_window->windowFlags() & ~Qt::FramelessWindowHint);
        m_window->showNormal();
        if (!m_fullScreenGeometry.isEmpty())
            m_window->restoreGeometry(m_fullScreenGeometry);
        if (!m_fullScreenState.isEmpty())
            m_window->restoreState(m_fullScreenState);
        // All menu bars come back, not only those hidden on entry.
        for (QMenuBar *bar : m_window->findChildren<QMenuBar *>())
            bar->show();
    }
    // The main tool bar follows the state: hidden in full screen, shown otherwise, even when the
    // restored state had it hidden.
    ui.mainToolBar->setVisible(!m_fullScreen);
}

void MViewCommands::adjustToWidth() { m_view->adjustToWidth(); }
void MViewCommands::adjustToHeight() { m_view->adjustToHeight(); }
void MViewCommands::viewAllCanvas() { m_view->fitToView(); }
void MViewCommands::resetCanvasPosition() { m_view->resetCanvas(); }
void MViewCommands::flipHorizontal() { m_view->flip(Qt::Horizontal); }
void MViewCommands::flipVertical() { m_view->flip(Qt::Vertical); }

void MViewCommands::drawTiles(bool checked)
{
    MSettings::instance()->set_drawTiles(checked);
    // The setting is stored, then the view repaints so the change shows at once.
    m_view->repaintView();
}
