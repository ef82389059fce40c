/*
 * Owns the current main window in a unique_ptr. Each make replaces the window, close asks it to
 * close before dropping it, and reset drops it without asking.
 */
#include "mtestwindowinturn.h"

#include "mtestlibraries.h"

#include <QTest>

MTestWindowInTurn::MTestWindowInTurn() = default;

MTestWindowInTurn::~MTestWindowInTurn() = default;

bool MTestWindowInTurn::make(bool show)
{
    // The new window is built before reset deletes the old one, so for a moment both exist.
    m_window.reset(new MMainWindow(MTestLibraries::forWindow()));
    if (!show)
        return true;
    m_window->show();
    return QTest::qWaitForWindowExposed(m_window.get());
}

bool MTestWindowInTurn::close()
{
    // The result of close() is read before the window is destroyed, and the window is dropped
    // whether it agreed to close or not.
    const bool closed = m_window->close();
    m_window.reset();
    return closed;
}

void MTestWindowInTurn::reset()
{
    m_window.reset();
}
