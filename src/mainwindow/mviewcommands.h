/*
 * Declares the object behind a main window's view and window commands. The constructor receives
 * the window, a copy of the form's menus, actions, panels and tool bars, the document view and its
 * zoom scroll bar, and every command works through these. The public members let the window
 * restore its layout and tool bars, switch the bars for full screen, bring up a panel and switch
 * layout direction. The remaining commands are private, so only the object itself calls them. Its
 * own state is the last window opacity, whether full screen is on, and the geometry and state
 * saved when full screen was entered.
 */
#pragma once

#include <QByteArray>
#include <QObject>

class MWidget;
class QAction;
class QDockWidget;
class QMainWindow;
class QMenu;
class QScrollBar;
class QToolBar;

// How the window shows the document and itself: zoom, flips and fitting of
// the view, the panels and tool bars and their layouts, full screen and the
// window's transparency.
class MViewCommands : public QObject
{
    Q_OBJECT
public:
    // What of the window's form the commands act on, under the form's names.
    struct Form
    {
        QMenu *menuToolBars = nullptr;
        QMenu *menuPanels = nullptr;
        QAction *actionWindowTransparency = nullptr;
        QAction *actionDecreaseWindowTransparency = nullptr;
        QAction *actionIncreaseWindowTransparency = nullptr;
        QAction *actionFullScreen = nullptr;
        QAction *actionRestoreDefaultLayout = nullptr;
        QAction *actionAdjustToWidth = nullptr;
        QAction *actionAdjustToHeight = nullptr;
        QAction *actionViewAllCanvas = nullptr;
        QAction *actionResetCanvasPosition = nullptr;
        QAction *actionFlipHorizontal = nullptr;
        QAction *actionFlipVertical = nullptr;
        QAction *actionDraw_tiles = nullptr;
        QDockWidget *colorDockWidget = nullptr;
        QDockWidget *colorPaletteDockWidget = nullptr;
        QDockWidget *brushDockWidget = nullptr;
        QDockWidget *brushSettingsDockWidget = nullptr;
        QDockWidget *shaderDockWidget = nullptr;
        QToolBar *mainToolBar = nullptr;
        QToolBar *toolsToolBar = nullptr;
        QToolBar *brushToolBar = nullptr;
        QToolBar *layerToolBar = nullptr;
        QToolBar *selectionToolBar = nullptr;
        QToolBar *shapeToolBar = nullptr;
        QToolBar *gridToolBar = nullptr;
        QToolBar *symmetryToolBar = nullptr;
        QToolBar *textToolBar = nullptr;
        QToolBar *lineToolBar = nullptr;
        QToolBar *imageToolBar = nullptr;
        QToolBar *perspectiveToolBar = nullptr;
        QToolBar *fillToolBar = nullptr;
        QToolBar *fillSelectionToolBar = nullptr;
        QToolBar *gradientToolBar = nullptr;
        QToolBar *comicStripToolBar = nullptr;
        QToolBar *rullerToolBar = nullptr;
    };

    MViewCommands(QMainWindow *window, const Form &form, MWidget *view, QScrollBar *zoomBar);

    // Returns the stored value as it is, with nothing computed; it is 0.8 until a transparency
    // command changes it.
    double windowOpacityValue() const { return m_windowOpacityValue; }
    void restoreLayout();
    void restoreDefaultToolBars();
    void setFullScreenBars(bool on);
    void showPanel(QDockWidget *dock);
    void switchLayoutDirection();

private:
    void setScale(int value);
    void adjustToWidth();
    void adjustToHeight();
    void viewAllCanvas();
    void resetCanvasPosition();
    void flipHorizontal();
    void flipVertical();
    void drawTiles(bool checked);
    void windowTransparency();
    void decreaseWindowTransparency();
    void increaseWindowTransparency();
    void fullScreen(bool checked);
    void restoreDefaultLayout();
    void placeDefaultToolBars();
    void onMenuToolBarsAboutToShow();
    void onMenuPanelsAboutToShow();
    void bringToFront(QDockWidget *dock);
    // Private overload of the public showPanel: it takes a visibility flag rather than a panel.
    void showPanel(bool visible);

    QMainWindow *m_window;
    // Holds a copy of the caller's Form, made at construction. Only the pointers are copied, so
    // changes to the caller's struct afterwards are not seen here.
    const Form ui;
    MWidget *m_view;
    double m_windowOpacityValue = 0.8;
    // Starts false, so the first full screen command is an entry into full screen.
    bool m_fullScreen = false;
    // The window geometry and state when full screen was last entered.
    QByteArray m_fullScreenGeometry;
    QByteArray m_fullScreenState;
};
