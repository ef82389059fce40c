#include "mactionshortcuts.h"

#include "msettings.h"
#include "msettingsformat.h"

#include <QAction>
#include <QSettings>
#include <QWidget>

void MActionShortcuts::load(QWidget *widget)
{
    if (!widget)
        return;
    const QList<QAction *> actions = widget->findChildren<QAction *>();
    if (actions.isEmpty())
        return;
    QSettings store;
    store.beginGroup(QStringLiteral("Action"));
    for (QAction *action : actions) {
        const QString name = action->objectName();
        if (name.isEmpty())
            continue;
        MSettings::instance()->setDefaultShortcut(action, action->shortcut());
        // An action without an entry keeps its built-in shortcut; an empty
        // entry is a shortcut the painter cleared.
        if (!store.contains(name))
            continue;
        // Stored as portable text, so read back as portable text: native text
        // would lose the shortcut under a translation.
        action->setShortcut(QKeySequence::fromString(store.value(name).toString(), QKeySequence::PortableText));
    }
    store.endGroup();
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
        store.setValue(name, action->shortcut().toString(QKeySequence::PortableText));
    }
    store.endGroup();
    MSettingsFormat::sync(store);
}
