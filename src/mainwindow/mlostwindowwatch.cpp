#include "mlostwindowwatch.h"

#if __has_include(<xcb/xcb.h>)
#include <xcb/xcb.h>
#define KALMI_HAVE_XCB_EVENTS 1
#endif

MLostWindowWatch::MLostWindowWatch(QWidget *window, std::function<void()> lost)
    : m_window(window)
    , m_lost(std::move(lost))
{
}

bool MLostWindowWatch::nativeEventFilter(const QByteArray &eventType, void *message, long *)
{
#ifdef KALMI_HAVE_XCB_EVENTS
    if (m_told || !m_window || eventType != "xcb_generic_event_t")
        return false;
    const auto *event = static_cast<const xcb_generic_event_t *>(message);
    if ((event->response_type & ~0x80) != XCB_DESTROY_NOTIFY)
        return false;
    const auto *destroyed = static_cast<const xcb_destroy_notify_event_t *>(message);
    // The framework makes a window anew under another id (its flags
    // changed): only the id the window has now counts.
    if (destroyed->window != xcb_window_t(m_window->internalWinId()) || !m_window->isVisible())
        return false;
    m_told = true;
    if (m_lost)
        m_lost();
#else
    Q_UNUSED(eventType)
    Q_UNUSED(message)
#endif
    return false;
}
