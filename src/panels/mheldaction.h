#pragma once

#include <QAction>
#include <QToolButton>

// A panel's property that holds one of the main window's actions, set by name
// from a form: the action, the button that shows it (if any) and the
// property's change signal.
class MHeldAction
{
public:
    // Holds the action, puts it on the button and reports it; an action held
    // already changes nothing.
    template <class Owner>
    static void set(Owner *owner, QAction *&held, QAction *action, void (Owner::*changed)(QAction *),
                    QToolButton *button = nullptr)
    {
        if (held == action)
            return;
        held = action;
        if (button)
            button->setDefaultAction(action);
        emit(owner->*changed)(action);
    }
};
