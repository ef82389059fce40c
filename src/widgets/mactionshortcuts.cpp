/*
 * Reads and writes the shortcuts of named actions in the "Action" group of the application's
 * settings, keyed by object name. Loading records each action's current shortcut as its default
 * before a stored one replaces it. The single-action load then clears a key that another command
 * of the window already holds.
 */
#include "mactionshortcuts.h"

#include "mlogger.h"
#include "msettings.h"
#include "msettingsformat.h"
#include "mwindowcommands.h"

#include <QAction>
#include <QSettings>
#include <QWidget>

void MActionShortcuts::loadOne(QAction *action, QSettings &store)
{
    const QString name = action->objectName();
    if (name.isEmpty())
        return;
    // The default is taken from the action as it is now, so this must come before any stored
    // shortcut is put on it; unnamed actions get no default.
    MSettings::instance()->setDefaultShortcut(action, action->shortcut());
    // An action without an entry keeps its built-in shortcut; an empty
    // entry is a shortcut the painter cleared.
    if (!store.contains(name))
        return;
    // Stored as portable text, so read back as portable text: native text
    // would lose the shortcut under a translation.
    action->setShortcut(QKeySequence::fromString(store.value(name).toString(), QKeySequence::PortableText));
}

void MActionShortcuts::load(QWidget *widget)
{
    if (!widget)
        return;
    const QList<QAction *> actions = widget->findChildren<QAction *>();
    // With no actions to read, the settings are never opened.
    if (actions.isEmpty())
        return;
    QSettings store;
    store.beginGroup(QStringLiteral("Action"));
    for (QAction *action : actions)
        loadOne(action, store);
    store.endGroup();
}

void MActionShortcuts::load(QAction *action, const QWidget *window)
{
    if (!action)
        return;
    QSettings store;
    store.beginGroup(QStringLiteral("Action"));
    loadOne(action, store);
    store.endGroup();
    const QKeySequence keys = action->shortcut();
    // The check comes only after the stored shortcut is on, so it uses the key the action would
    // really answer to.
    if (const QAction *holder = MWindowCommands::holder(window, keys, action)) {
        MLogger::log(QStringLiteral("The shortcut %1 stays with %2; %3 gets none")
                         .arg(keys.toString(QKeySequence::PortableText), holder->objectName(), action->objectName()));
        action->setShortcut(QKeySequence());
    }
}

void MActionShortcuts::save(QWidget *widget)
{
    if (!widget)
        return;
    const QList<QAction *> actions = widget->findChildren<QAction *>();
    QSettings store;
    store.beginGroup(QStringLiteral("Action"));
    for (QAction *action : actions) {
        const QString name = action->objectName();
        if (name.isEmpty())
            continue;
        // Every named action is written, an empty shortcut as empty text, which loading reads back
        // as a cleared shortcut rather than as a missing entry.
        store.setValue(name, action->shortcut().toString(QKeySequence::PortableText));
    }
    store.endGroup();
    MSettingsFormat::sync(store);
}
