#pragma once

#include <QHash>
#include <QMap>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QVector>

class MBrushList;
class MCanvas;
class MColorList;
class MEvent;
class MInterfaceItem;
class MTool;
class MViewPort;
class QAction;
class QActionGroup;
class QDockWidget;
class QKeyEvent;
class QMainWindow;
class QMenu;
class QPainter;
class QToolBar;
class QToolButton;
class QWheelEvent;
class QWidget;
class QWidgetAction;

// A tool registry, owned by its window: creates and owns the tools, keeps an
// interface item per tool, knows the current tool and the canvas view, hands
// the view and its document to the tools, switches tools with their actions,
// option bars and docks, and routes the view's input to the tools.
class MTools : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int currentToolId READ currentToolId NOTIFY currentToolIdChanged)
    // The view as an object, for whatever reads the registry's properties.
    Q_PROPERTY(QObject *widget READ viewObject NOTIFY widgetChanged)
public:
    using ToolFactory = MTool *(*)(int toolId, QObject *parent);
    // Fills the tool's option bar (found with toolBar()) once the window is bound.
    using BarBuilder = void (*)(MTools *tools, QMainWindow *window);

    explicit MTools(QObject *parent = nullptr);
    ~MTools() override;

    // How every registry makes the tool of an id and fills its option bar;
    // the tools register themselves while the core loads, and a second
    // registration of an id replaces the first. Registries build the tools in
    // registration order.
    static bool registerTool(int toolId, ToolFactory create, BarBuilder buildBar = nullptr);

    // The painter's colours the window hands on to the tools, null when none;
    // handed before init(), as the tools follow them from the start.
    MColorList *colors() const { return m_colors; }
    void setColors(MColorList *colors) { m_colors = colors; }
    // The view the tools act on, null when none.
    MViewPort *view() const { return m_widget; }
    QObject *viewObject() const;
    // The brush library the tools paint with, null when none.
    MBrushList *brushes() const;
    void setBrushes(MBrushList *brushes);
    // The help page of a tool: its class name without the prefix letter, in
    // lower case ("MBrushTool" has "brushtool"); empty for no tool.
    static QString helpPage(const MTool *tool);

    // Builds the tools, the interface items and everything bound to them.
    void init(QMainWindow *window);

    // Null for an id without a tool; never adds an entry.
    MTool *tool(int toolId) const;
    template <class T>
    T *tool(int toolId) const
    {
        return qobject_cast<T *>(tool(toolId));
    }
    MTool *currentTool() const;
    int currentToolId() const { return m_currentToolId; }
    // The first option bar bound to the tool, null when none.
    QToolBar *toolBar(int toolId) const;
    MInterfaceItem *item(int toolId) const { return m_items.value(toolId); }
    QActionGroup *actionGroup(int group) const { return m_actionGroups.value(group); }
    // Puts a tool in the table under its id, replacing (and, when the registry
    // owns it, deleting) the tool that was there.
    void setTool(MTool *tool);

    void hideToolWidgets();

    void createInterfaceItems();
    void bindActions(QMainWindow *window);
    void bindToolBars(QMainWindow *window);
    void bindDockWidgets(QMainWindow *window);
    static void addLabel(QWidget *parent, QToolBar *bar);
    static QAction *createOptionAction(const QString &text, const QString &toolTip, const QString &iconPath,
                                       QObject *parent);
    static QToolButton *createOptionMenuButton(QWidget *parent, const QString &iconPath, const QString &text,
                                               QWidgetAction *action);

    void mousePressEvent(MEvent *event);
    void mouseMoveEvent(MEvent *event);
    void mouseReleaseEvent(MEvent *event);
    void mouseHoverEvent(MEvent *event);
    void mouseDoubleClickEvent(MEvent *event);
    void wheelEvent(QWheelEvent *event);
    void keyPressEvent(QKeyEvent *event);
    // A drag of the current tool ended before a change of the document: the
    // tool ends it its own way (MTool::finishDrag), on the layer it was
    // dragged over, before the change.
    void placeDraggedItem();
    // The item the current tool shows and has not placed (MTool::
    // hasPendingItem) is placed as its own step, before a command takes the
    // document as a whole; true when one still shows after it.
    bool placePendingItem();
    bool hasPendingItem() const;
    void paint(QPainter *painter);

public slots:
    void set_widget(MViewPort *widget);
    void refresh();
    void activate(int toolId, bool on);
    bool updateCursor(const QPointF &viewPosition, double scale);

signals:
    void currentToolIdChanged(int value);
    void widgetChanged(MViewPort *widget);
    void showPanel(QDockWidget *dock);
    void showText(const QString &text);
    // A notice for the painter, shown whether instructions are or not.
    void told(const QString &text);
    void toolChanged(MTool *tool);
    // The current tool is about to be switched off or another switched on:
    // whatever the painter still holds ends first, with the tool it began with.
    void currentToolAboutToChange();

private slots:
    void onActionToggled(bool checked);

private:
    void createTools();
    bool isVisibleGuide(MTool *tool) const;
    void forgetTool(MTool *tool);
    void handContext(MViewPort *view);

    int m_currentToolId = 0;
    MViewPort *m_widget = nullptr;
    MColorList *m_colors = nullptr;
    // By ascending id, so guides are always asked in the same order.
    QMap<int, MTool *> m_tools;
    MTool *m_pressedTool = nullptr;
    // A tool is handling a key: what it changes is its own doing.
    bool m_keyHandling = false;
    // What the painter held is being ended before the tool in hand changes.
    bool m_endingHeld = false;
    QHash<int, MInterfaceItem *> m_items;
    QVector<QActionGroup *> m_actionGroups;
    QPointer<MBrushList> m_brushes;
};
