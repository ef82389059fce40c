/*
 * Keeps the tools a window uses and routes work to them. Tools register a factory and an optional
 * bar builder in a process-wide list. init() builds each registered tool, makes interface items
 * from itemTable, binds window actions, toolbars and docks to them by object names derived from
 * the ToolId enumeration keys, runs the bar builders and switches the brush tool on. Items in
 * group 0 are exclusive tools, one of them current; group 1 items are guides that can be on
 * together and, while visible, get first claim on presses, keys and cursor updates. A press, its
 * moves and its release all stay with the tool that took the press.
 */
#include "mtools.h"

#include "mbrushlist.h"
#include "mevent.h"
#include "msettings.h"
#include "minterfaceitem.h"
#include "mtool.h"
#include "mutility.h"
#include "mviewport.h"

#include <QAction>
#include <QActionGroup>
#include <QDockWidget>
#include <QKeyEvent>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMetaEnum>
#include <QPainter>
#include <QScopedValueRollback>
#include <QToolBar>
#include <QToolButton>
#include <QWidgetAction>

namespace {

// One entry of the process-wide list: the id it answers to, the factory createTools() calls with
// that id and the registry as parent, and an optional builder init() runs once the window is
// bound.
struct Registration
{
    int toolId;
    MTools::ToolFactory create;
    MTools::BarBuilder buildBar;
};

// Filled by the tools' registrations while the core loads, before any
// registry is built; in registration order.
QVector<Registration> &registrations()
{
    // A function-local static exists from its first use, so registrations made during static
    // initialisation find it whatever order they run in.
    static QVector<Registration> list;
    return list;
}

// A row of itemTable: the tool id, the group (0 for exclusive tools, 1 for guides), an icon
// resource path and an untranslated description marked for the MTools context.
struct ItemEntry
{
    MTool::ToolId id;
    int group;
    const char *icon;
    const char *description;
};

// createInterfaceItems() makes one item per row; an id left out here gets no item, so nothing
// named after it is ever bound and activate() ignores it even if a tool is registered for it.
const ItemEntry itemTable[] = {
    {MTool::BrushTool, 0, ":/icons/tools/brush-tool.ico", QT_TRANSLATE_NOOP("MTools", "Brush tool")},
    {MTool::SelectionTool, 0, ":/icons/tools/selection-tool.ico", QT_TRANSLATE_NOOP("MTools", "Selection tool")},
    {MTool::LineTool, 0, ":/icons/tools/line-tool.ico", QT_TRANSLATE_NOOP("MTools", "Line tool")},
    {MTool::FillTool, 0, ":/icons/tools/fill-tool.ico", QT_TRANSLATE_NOOP("MTools", "Fill tool")},
    {MTool::FillSelectionTool, 0, ":/icons/tools/fillselection-tool.ico",
     QT_TRANSLATE_NOOP("MTools", "Fill selection tool")},
    {MTool::ShapeTool, 0, ":/icons/tools/shape-tool.ico", QT_TRANSLATE_NOOP("MTools", "Shape tool")},
    {MTool::TextTool, 0, ":/icons/tools/text-tool.ico", QT_TRANSLATE_NOOP("MTools", "Text tool")},
    {MTool::ImageTool, 0, ":/icons/tools/image-tool.ico", QT_TRANSLATE_NOOP("MTools", "Image tool")},
    {MTool::GradientTool, 0, ":/icons/tools/gradient-tool.ico", QT_TRANSLATE_NOOP("MTools", "Gradient tool")},
    {MTool::PanTool, 0, ":/icons/tools/pan-tool.ico", QT_TRANSLATE_NOOP("MTools", "Pan tool")},
    {MTool::RotateTool, 0, ":/icons/tools/rotate-tool.ico", QT_TRANSLATE_NOOP("MTools", "Rotate tool")},
    {MTool::ZoomTool, 0, ":/icons/tools/zoom-tool.ico", QT_TRANSLATE_NOOP("MTools", "Zoom tool")},
    {MTool::GridTool, 1, ":/icons/tools/grid-tool.ico", QT_TRANSLATE_NOOP("MTools", "Grid tool")},
    {MTool::PerspectiveTool, 1, ":/icons/tools/perspective-tool.ico",
     QT_TRANSLATE_NOOP("MTools", "Perspective tool")},
    {MTool::SymmetryTool, 1, ":/icons/tools/symmetry-tool.ico", QT_TRANSLATE_NOOP("MTools", "Symmetry tool")},
    {MTool::ComicStripTool, 1, ":/icons/tools/comicstrip-tool.ico", QT_TRANSLATE_NOOP("MTools", "Comic strip tool")},
    {MTool::RullerTool, 1, ":/icons/tools/ruller-tool.ico", QT_TRANSLATE_NOOP("MTools", "Ruller tool")},
};

// Calls f(item, key) for every key of the tool enumeration that has an item, in value order.
template <class F>
void forEachToolKey(const QHash<int, MInterfaceItem *> &items, F f)
{
    const QMetaObject &mo = MTool::staticMetaObject;
    // When MTool's meta-object has no enumerator of that name the index is negative and f is never
    // called.
    const int index = mo.indexOfEnumerator("ToolId");
    if (index < 0)
        return;
    const QMetaEnum toolIds = mo.enumerator(index);
    for (int i = 0; i < toolIds.keyCount(); ++i) {
        // Items are keyed by the enumerator's integer value; a key with no item gives null and is
        // skipped.
        MInterfaceItem *item = items.value(toolIds.value(i));
        if (item)
            f(item, toolIds.key(i));
    }
}

} // namespace

// Refuses only a null factory. An earlier entry with the same id is overwritten in place and keeps
// its position, otherwise the entry is appended; position matters because createTools() and init()
// walk the list in order.
bool MTools::registerTool(int toolId, ToolFactory create, BarBuilder buildBar)
{
    if (!create)
        return false;
    QVector<Registration> &list = registrations();
    for (Registration &entry : list) {
        if (entry.toolId == toolId) {
            entry = {toolId, create, buildBar};
            return true;
        }
    }
    list.append({toolId, create, buildBar});
    return true;
}

MTools::MTools(QObject *parent)
    : QObject(parent)
{
}

MBrushList *MTools::brushes() const
{
    return m_brushes;
}

void MTools::setBrushes(MBrushList *brushes)
{
    m_brushes = brushes;
}

MTools::~MTools()
{
    // Tools go while the registry is still whole, since they may ask it for
    // the view on their way out.
    const QMap<int, MTool *> tools = m_tools;
    m_tools.clear();
    m_pressedTool = nullptr;
    for (MTool *tool : tools) {
        // Drops the destroyed handler, so deleting the tool does not call forgetTool() on a
        // registry being torn down.
        disconnect(tool, &QObject::destroyed, this, nullptr);
        // Only tools parented to the registry are deleted; any other tool is left to whoever owns
        // it.
        if (tool->parent() == this)
            delete tool;
    }
    // Items are made without a parent in createInterfaceItems(), so the registry deletes them
    // itself, after the tools.
    qDeleteAll(m_items);
    m_items.clear();
}

QString MTools::helpPage(const MTool *tool)
{
    if (!tool)
        return QString();
    // Uses the runtime class name, so a subclass gives its own page; mid(1) drops the first
    // character whatever it is, e.g. "MLineTool" gives "linetool".
    return QString::fromLatin1(tool->metaObject()->className()).mid(1).toLower();
}

// Order matters: tools must exist before bindActions() enables their actions, items before
// anything is bound to them, and bar builders run after the bars are bound because they find them
// through toolBar().
void MTools::init(QMainWindow *window)
{
    createTools();
    createInterfaceItems();
    bindActions(window);
    bindToolBars(window);
    bindDockWidgets(window);
    for (const Registration &entry : registrations()) {
        if (entry.buildBar)
            entry.buildBar(this, window);
    }
    // Switched on after the actions are bound, so the brush action ends checked; nothing happens
    // if the brush tool has no tool or item.
    activate(MTool::BrushTool, true);
    // "Show grid" of the preferences shows or hides the grid as its button does.
    connect(MSettings::instance(), &MSettings::showGridChanged, this,
            [this](bool on) { activate(MTool::GridTool, on); });
}

void MTools::createTools()
{
    // Ids that already have a tool are skipped, so a second call, or one after setTool(), replaces
    // nothing; setTool() ignores a null result from a factory.
    for (const Registration &entry : registrations()) {
        if (!m_tools.contains(entry.toolId))
            setTool(entry.create(entry.toolId, this));
    }
}

MTool *MTools::tool(int toolId) const
{
    return m_tools.value(toolId, nullptr);
}

MTool *MTools::currentTool() const
{
    // Until a group-0 tool is switched on this asks for id 0, the initial m_currentToolId.
    return tool(m_currentToolId);
}

QToolBar *MTools::toolBar(int toolId) const
{
    MInterfaceItem *item = m_items.value(toolId);
    if (!item || item->toolBars().isEmpty())
        return nullptr;
    // Only the first bound widget counts, and the cast gives null when that widget is not a
    // QToolBar.
    return qobject_cast<QToolBar *>(item->toolBars().first());
}

// The new tool gets the registry and the current view, its toolChanged repaints the view, and its
// destruction removes it from the table; the item's action is enabled because the id now has a
// tool.
void MTools::setTool(MTool *tool)
{
    if (!tool)
        return;
    const int id = tool->toolId();
    MTool *old = m_tools.value(id, nullptr);
    // Setting the same tool again is a no-op, so the tool just passed is never deleted as the old
    // one.
    if (old == tool)
        return;
    if (old) {
        // Cutting every connection first keeps the old tool's signals, destroyed among them, from
        // reaching the registry while it is deleted or detached.
        disconnect(old, nullptr, this, nullptr);
        forgetTool(old);
        if (old->parent() == this)
            delete old;
        else
            old->setContext(nullptr, nullptr);
    }
    m_tools.insert(id, tool);
    tool->setContext(this, m_widget);
    connect(tool, &MTool::toolChanged, this, &MTools::refresh);
    connect(tool, &QObject::destroyed, this, [this, tool]() { forgetTool(tool); });
    if (MInterfaceItem *item = m_items.value(id)) {
        if (item->toolAction())
            item->toolAction()->setEnabled(true);
    }
}

// Searches by pointer, not by toolId(): it also runs from the destroyed signal, when only the
// QObject part of the tool is left. m_pressedTool is cleared so later moves and releases never
// reach a deleted tool.
void MTools::forgetTool(MTool *tool)
{
    for (auto it = m_tools.begin(); it != m_tools.end(); ++it) {
        if (it.value() == tool) {
            m_tools.erase(it);
            break;
        }
    }
    if (m_pressedTool == tool)
        m_pressedTool = nullptr;
}

bool MTools::isVisibleGuide(MTool *tool) const
{
    MInterfaceItem *item = m_items.value(tool->toolId());
    // A guide is a tool whose item is in group 1 and which reports itself visible.
    return item && item->group() == 1 && tool->visible();
}

// Can be called again: existing items are kept and groups are only added up to two. The first
// group made is exclusive, giving one current group-0 tool; the second is not, so guides can be on
// together.
void MTools::createInterfaceItems()
{
    for (const ItemEntry &entry : itemTable) {
        if (m_items.contains(entry.id))
            continue;
        auto *item = new MInterfaceItem(entry.id, entry.group);
        item->set_icon(QIcon(QString::fromLatin1(entry.icon)));
        // tr() runs in the MTools context the table marked its strings with, so they are found in
        // the translations.
        item->set_description(tr(entry.description));
        m_items.insert(entry.id, item);
    }
    while (m_actionGroups.size() < 2) {
        auto *group = new QActionGroup(this);
        group->setExclusive(m_actionGroups.isEmpty());
        m_actionGroups.append(group);
    }
}

void MTools::bindActions(QMainWindow *window)
{
    const QList<QAction *> actions = window->findChildren<QAction *>();
    if (actions.isEmpty())
        return;
    // An action binds to an item when its object name is "action" followed by the key, e.g.
    // "actionLineTool". Each match becomes checkable, joins its item's group and carries the id in
    // a dynamic property that onActionToggled() reads back. Of several matching actions, the last
    // becomes the item's toolAction.
    forEachToolKey(m_items, [&](MInterfaceItem *item, const char *key) {
        // The keys start upper-cased already.
        const QString name = QStringLiteral("action") + QString::fromLatin1(key);
        for (QAction *action : actions) {
            if (action->objectName() != name)
                continue;
            item->set_toolAction(action);
            action->setProperty("VAN_TOOLID", item->toolId());
            // Switching tools on and off is the check state of their actions.
            action->setCheckable(true);
            m_actionGroups.value(item->group())->addAction(action);
            // Qt::UniqueConnection keeps a second bindActions() call from connecting the same
            // action twice, which would switch its tool twice per toggle.
            connect(action, &QAction::toggled, this, &MTools::onActionToggled, Qt::UniqueConnection);
            // A tool not built yet cannot be switched on.
            action->setEnabled(tool(item->toolId()) != nullptr);
        }
    });
}

void MTools::bindToolBars(QMainWindow *window)
{
    const QList<QToolBar *> bars = window->findChildren<QToolBar *>();
    // Bars are named from the key through MUtility::lowerFirst() with "Bar" appended; a matching
    // bar is hidden here and shown only while activate() has its tool on.
    forEachToolKey(m_items, [&](MInterfaceItem *item, const char *key) {
        const QString name = MUtility::lowerFirst(QString::fromLatin1(key)) + QStringLiteral("Bar");
        for (QToolBar *bar : bars) {
            if (bar->objectName() != name)
                continue;
            item->addToolBar(bar);
            bar->setVisible(false);
        }
    });
}

void MTools::bindDockWidgets(QMainWindow *window)
{
    const QList<QDockWidget *> docks = window->findChildren<QDockWidget *>();
    // Docks are matched like bars, with "DockWidget" appended, but are left visible or hidden as
    // they are.
    forEachToolKey(m_items, [&](MInterfaceItem *item, const char *key) {
        const QString name = MUtility::lowerFirst(QString::fromLatin1(key)) + QStringLiteral("DockWidget");
        for (QDockWidget *dock : docks) {
            if (dock->objectName() == name)
                item->addDock(dock);
        }
    });
}

void MTools::addLabel(QWidget *parent, QToolBar *bar)
{
    // An empty label at least 3 pixels wide, giving a gap on the bar; parent owns it.
    auto *label = new QLabel(QString(), parent);
    label->setMinimumWidth(3);
    bar->addWidget(label);
}

QAction *MTools::createOptionAction(const QString &text, const QString &toolTip, const QString &iconPath,
                                    QObject *parent)
{
    auto *action = new QAction(QIcon(iconPath), text, parent);
    action->setToolTip(toolTip);
    return action;
}

QToolButton *MTools::createOptionMenuButton(QWidget *parent, const QString &iconPath, const QString &text,
                                            QWidgetAction *action)
{
    auto *button = new QToolButton(parent);
    button->setIcon(QIcon(iconPath));
    button->setText(text);
    button->setToolTip(text);
    button->setPopupMode(QToolButton::InstantPopup);
    // Showing a menu does not make the button own it: as its child it goes
    // with the button, even when no event loop runs after that.
    auto *menu = new QMenu(button);
    menu->addAction(action);
    // The slot is looked up by name in the action's meta-object, so any QWidgetAction can be
    // passed and only those with a showWidget() slot get it called before the menu opens.
    if (action && action->metaObject()->indexOfSlot("showWidget()") >= 0)
        connect(menu, SIGNAL(aboutToShow()), action, SLOT(showWidget()));
    button->setMenu(menu);
    return button;
}

// Hides only the widgets; item states and action checks stay, so a later activate(id, true) on an
// item still marked active does nothing and does not show them again.
void MTools::hideToolWidgets()
{
    for (MTool *tool : qAsConst(m_tools)) {
        MInterfaceItem *item = m_items.value(tool->toolId());
        if (!item)
            continue;
        for (QDockWidget *dock : item->docks())
            dock->hide();
        for (QWidget *bar : item->toolBars())
            bar->hide();
    }
}

void MTools::mousePressEvent(MEvent *event)
{
    // Guides are asked first, in ascending id, and the first that takes the press keeps the moves
    // and release. The table is copied so a tool that adds or removes tools while handling the
    // press does not break the loop.
    const QMap<int, MTool *> tools = m_tools;
    for (MTool *tool : tools) {
        if (isVisibleGuide(tool) && tool->mousePressEvent(event)) {
            m_pressedTool = tool;
            return;
        }
    }
    // The current tool holds the gesture whether or not it took the press.
    m_pressedTool = currentTool();
    if (m_pressedTool)
        m_pressedTool->mousePressEvent(event);
}

void MTools::mouseMoveEvent(MEvent *event)
{
    // Moves and releases go only to m_pressedTool, which is set at press and cleared by
    // forgetTool(); before any press they are dropped.
    if (m_pressedTool)
        m_pressedTool->mouseMoveEvent(event);
}

void MTools::mouseReleaseEvent(MEvent *event)
{
    if (m_pressedTool)
        m_pressedTool->mouseReleaseEvent(event);
}

void MTools::mouseHoverEvent(MEvent *event)
{
    // Hover, double click and wheel skip the guides and go to the current tool alone.
    if (MTool *tool = currentTool())
        tool->mouseHoverEvent(event);
}

void MTools::mouseDoubleClickEvent(MEvent *event)
{
    if (MTool *tool = currentTool())
        tool->mouseDoubleClickEvent(event);
}

void MTools::wheelEvent(QWheelEvent *event)
{
    if (MTool *tool = currentTool())
        tool->wheelEvent(event);
}

void MTools::keyPressEvent(QKeyEvent *event)
{
    // m_keyHandling stays true through the whole dispatch and is restored on every return, so
    // placeDraggedItem() reached from inside a key handler leaves the drag to the tool.
    const QScopedValueRollback<bool> handling(m_keyHandling, true);
    const QMap<int, MTool *> tools = m_tools;
    for (MTool *tool : tools) {
        if (isVisibleGuide(tool) && tool->keyPressEvent(event))
            return;
    }
    if (MTool *tool = currentTool())
        tool->keyPressEvent(event);
}

void MTools::placeDraggedItem()
{
    // A key the tool takes during the drag (Return among them) places the
    // item itself.
    MTool *tool = currentTool();
    // Acts only when the current tool is also the one holding the press; a call while a key is
    // handled, or while finishDrag() is already running, is refused through m_keyHandling.
    if (!tool || tool != m_pressedTool || m_keyHandling)
        return;
    const QScopedValueRollback<bool> handling(m_keyHandling, true);
    tool->finishDrag();
}

bool MTools::placePendingItem()
{
    if (MTool *tool = currentTool(); tool && tool->hasPendingItem())
        tool->placePendingItem();
    // Asks again after placing, so the result is false after a placement and true when the tool
    // still shows its item.
    return hasPendingItem();
}

bool MTools::hasPendingItem() const
{
    const MTool *tool = currentTool();
    return tool && tool->hasPendingItem();
}

void MTools::paint(QPainter *painter)
{
    // What one tool clips or transforms is put back before the next paints.
    const QMap<int, MTool *> tools = m_tools;
    for (MTool *tool : tools) {
        painter->save();
        tool->paint(painter);
        painter->restore();
    }
}

// The view is followed through its viewObject()'s destroyed signal: the old view's handler is
// dropped before switching, and the new one clears m_widget, hands null to the tools and announces
// the change.
void MTools::set_widget(MViewPort *widget)
{
    if (widget == m_widget)
        return;
    if (m_widget)
        disconnect(m_widget->viewObject(), &QObject::destroyed, this, nullptr);
    m_widget = widget;
    // A view deleted while current must not be handed to the tools.
    if (widget) {
        widget->setTools(this);
        connect(widget->viewObject(), &QObject::destroyed, this, [this]() {
            m_widget = nullptr;
            handContext(nullptr);
            emit widgetChanged(nullptr);
        });
    }
    handContext(widget);
    emit widgetChanged(widget);
}

QObject *MTools::viewObject() const
{
    return m_widget ? m_widget->viewObject() : nullptr;
}

void MTools::handContext(MViewPort *view)
{
    // Every tool gets this registry and the view, or null; setTool() does the same for a tool
    // added later.
    for (MTool *tool : qAsConst(m_tools))
        tool->setContext(this, view);
}

void MTools::refresh()
{
    // Every tool's toolChanged lands here; without a view nothing is repainted.
    if (m_widget)
        m_widget->repaintView();
}

// Does nothing without both an item and a tool for the id, or when the item is already in the
// asked state. For group 0 it first emits currentToolAboutToChange with m_endingHeld set, so a
// handler that switches another group-0 tool on is refused.
void MTools::activate(int toolId, bool on)
{
    MInterfaceItem *item = m_items.value(toolId);
    MTool *tool = this->tool(toolId);
    if (!item || !tool || item->active() == on)
        return;
    // The tool being left places what the painter held with it; one that then
    // hands over to another tool (the gradient to the brush) gives way to the
    // change under way, else two tools would stay switched on and marked.
    if (on && item->group() == 0 && m_endingHeld)
        return;
    if (item->group() == 0) {
        const QScopedValueRollback<bool> ending(m_endingHeld, true);
        emit currentToolAboutToChange();
    }
    item->set_active(on);
    // Switching a group-0 tool off leaves m_currentToolId as it was, so currentTool() still
    // returns that tool.
    if (on && item->group() == 0)
        m_currentToolId = toolId;
    tool->activate(on);
    if (on)
        emit toolChanged(tool);
    // setChecked emits toggled, which comes back through onActionToggled(); the item already has
    // its new state, so that call returns at once. Checking a group-0 action unchecks the previous
    // one in its exclusive group, which switches that tool off the same way.
    if (QAction *action = item->toolAction())
        action->setChecked(on);
    for (QWidget *bar : item->toolBars()) {
        bar->setVisible(on);
        bar->adjustSize();
    }
    // Only docks hidden at that moment are shown and announced through showPanel; docks already
    // visible are left alone.
    if (on && item->autoShow()) {
        for (QDockWidget *dock : item->docks()) {
            if (!dock->isHidden())
                continue;
            dock->setVisible(true);
            emit showPanel(dock);
        }
    }
}

// A visible guide that claims the position sets the cursor. Otherwise the first visible group-0
// tool in id order sets it, whatever its updateCursor() returns. False without a view, or when
// neither kind of tool is found.
bool MTools::updateCursor(const QPointF &viewPosition, double scale)
{
    if (!m_widget)
        return false;
    const QMap<int, MTool *> tools = m_tools;
    for (MTool *tool : tools) {
        if (isVisibleGuide(tool) && tool->updateCursor(viewPosition, scale)) {
            m_widget->setViewCursor(tool->cursor());
            return true;
        }
    }
    for (MTool *tool : tools) {
        MInterfaceItem *item = m_items.value(tool->toolId());
        if (item && item->group() == 0 && tool->visible()) {
            tool->updateCursor(viewPosition, scale);
            m_widget->setViewCursor(tool->cursor());
            return true;
        }
    }
    return false;
}

void MTools::onActionToggled(bool checked)
{
    auto *action = qobject_cast<QAction *>(sender());
    if (!action)
        return;
    bool ok = false;
    // The id comes from the property set in bindActions(); an action without it, or whose value is
    // not a number, is ignored.
    const int id = action->property("VAN_TOOLID").toInt(&ok);
    if (ok)
        activate(id, checked);
}
