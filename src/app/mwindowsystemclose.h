#pragma once

#include <QByteArray>

// Recognises the window system's request to close a window (a window
// manager's close button) among a window's native events. Qt drops that
// request for a window a modal dialog blocks, before the window's close
// event: a window that must keep it sees it here first.
class MWindowSystemClose
{
public:
    // Whether the native event (as QWidget::nativeEvent hands it) asks the
    // window it came to to close.
    static bool isRequest(const QByteArray &eventType, void *message);
};
