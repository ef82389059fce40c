#pragma once

class QWidget;

// The shortcuts of the named actions below a widget, kept in the settings'
// group "Action" as portable text. Loading also keeps each action's built-in
// shortcut (MSettings::defaultShortcut).
class MActionShortcuts
{
public:
    static void load(QWidget *widget);
    static void save(QWidget *widget);
};
