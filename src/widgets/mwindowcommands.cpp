/*
 * Collects the actions a window answers to and searches them for a key sequence. of() keeps each
 * QAction under the window whose parent chain does not reach another top-level window first, with
 * menus not counted as windows. triggerShortcut() and holder() both walk that list in findChildren
 * order and act on the first match.
 */
#include "mwindowcommands.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QWidget>

namespace {
bool ownedByAnotherWindow(const QAction *action, const QWidget *window)
{
    // Walks up from the action's parent and stops at the window itself, so an action parented to
    // the window, or to one of its menus, counts as the window's own.
    for (const QObject *owner = action->parent(); owner && owner != window; owner = owner->parent()) {
        const auto *widget = qobject_cast<const QWidget *>(owner);
        if (widget && widget->isWindow() && !qobject_cast<const QMenu *>(widget))
            return true;
    }
    return false;
}
} // namespace

QList<QAction *> MWindowCommands::of(const QWidget *window)
{
    QList<QAction *> commands;
    if (!window)
        return commands;
    for (QAction *action : window->findChildren<QAction *>()) {
        if (!ownedByAnotherWindow(action, window))
            commands << action;
    }
    return commands;
}

bool MWindowCommands::triggerShortcut(const QWidget *window, const QKeySequence &keys)
{
    if (keys.isEmpty())
        return false;
    for (QAction *action : of(window)) {
        const Qt::ShortcutContext context = action->shortcutContext();
        if (!action->isEnabled() || !action->isVisible() || !action->shortcuts().contains(keys)
            || (context != Qt::WindowShortcut && context != Qt::ApplicationShortcut))
            continue;
        action->trigger();
        return true;
    }
    return false;
}

QAction *MWindowCommands::holder(const QWidget *window, const QKeySequence &keys, const QAction *except)
{
    if (keys.isEmpty())
        return nullptr;
    for (QAction *action : of(window)) {
        if (action != except && action->isVisible() && action->shortcuts().contains(keys))
            return action;
    }
    return nullptr;
}
