/*
 * Filters key events on a placing tool's own widgets so that its confirm and Escape keys reach the
 * tool rather than a window shortcut or the focused field, and focus goes back to the canvas.
 */
#include "mplacingkeys.h"

#include "mplacingtool.h"
#include "mtools.h"
#include "mviewport.h"

#include <QKeyEvent>
#include <QWidget>

MPlacingKeys::MPlacingKeys(MPlacingTool *tool, QObject *parent)
    : QObject(parent)
    , m_tool(tool)
{
}

void MPlacingKeys::watch(QWidget *widget, MPlacingTool *tool)
{
    // One filter, parented to the widget, serves it and all its children and is destroyed with it;
    // widgets created after this call are not watched.
    auto *keys = new MPlacingKeys(tool, widget);
    QList<QWidget *> widgets = widget->findChildren<QWidget *>();
    widgets.prepend(widget);
    for (QWidget *w : qAsConst(widgets)) {
        // Widgets that never take focus never receive key events, so they need no filter.
        if (w->focusPolicy() != Qt::NoFocus)
            w->installEventFilter(keys);
    }
}

bool MPlacingKeys::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::ShortcutOverride && type != QEvent::KeyPress)
        return QObject::eventFilter(watched, event);
    auto *key = static_cast<QKeyEvent *>(event);
    const MTools *tools = m_tool->tools();
    if (!tools || tools->currentTool() != m_tool || !m_tool->takesKey(key))
        return QObject::eventFilter(watched, event);
    // Accepting the override keeps the window's shortcuts from the key; the
    // press that follows is the tool's.
    if (type == QEvent::ShortcutOverride) {
        key->accept();
        return true;
    }
    if (MViewPort *view = m_tool->view())
        view->focusView();
    m_tool->keyPressEvent(key);
    // Returning true keeps the field from also acting on the key.
    return true;
}
