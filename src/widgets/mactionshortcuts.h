#pragma once

class QAction;
class QSettings;
class QWidget;

// The shortcuts of the named actions below a widget, kept in the settings'
// group "Action" as portable text. Loading also keeps each action's built-in
// shortcut (MSettings::defaultShortcut).
class MActionShortcuts
{
public:
    static void load(QWidget *widget);
    static void save(QWidget *widget);
    // One named action the window made after its shortcuts were loaded (one
    // of a list that grows): loaded as above, but a key another command of
    // the window holds already stays with that command and the action gets
    // none, so that no key answers to two commands.
    static void load(QAction *action, const QWidget *window);

private:
    static void loadOne(QAction *action, QSettings &store);
};
