#pragma once

#include "mmainwindow.h"

#include <QLatin1String>

#include <memory>

// The real main window on the test's libraries, made anew whenever a test
// asks, for tests that make, close and make again windows in turn on the
// settings the test left. Used as a pointer to the window of the moment.
class MTestWindowInTurn
{
public:
    MTestWindowInTurn();
    ~MTestWindowInTurn();

    // A new window in place of the one before; shown when asked, and then
    // false when it never got on screen.
    bool make(bool show = false);
    // Closes the window as the painter would, its document left unmodified;
    // false when it refused to close.
    bool close();
    // The window goes without being asked.
    void reset();

    MMainWindow *get() const { return m_window.get(); }
    MMainWindow *operator->() const { return m_window.get(); }
    explicit operator bool() const { return bool(m_window); }

    // The window's child of that object name.
    template <class T>
    T *child(const char *name) const
    {
        return m_window->findChild<T *>(QLatin1String(name));
    }

private:
    std::unique_ptr<MMainWindow> m_window;
};
