#pragma once

#include <QStringList>
#include <QTimer>

// Turns down, while it watches, any modal dialog that shows: a dialog a
// command should not have opened fails the test by its class name instead
// of waiting for an answer that never comes.
class MTestUnexpectedDialogs
{
public:
    MTestUnexpectedDialogs();

    void start();
    void stop();
    // The class names of the dialogs turned down, in order.
    const QStringList &shown() const { return m_shown; }

private:
    QTimer m_watch;
    QStringList m_shown;
};
