#pragma once

#include <QAbstractNativeEventFilter>
#include <QPointer>
#include <QWidget>

#include <functional>

// Watches a window's native window on the X server: destroyed by another
// program (a window tool, a session going) while the window still means to
// show, the program would go on without a window and keep its single-
// instance lock. The function given is called once when that happens.
class MLostWindowWatch : public QAbstractNativeEventFilter
{
public:
    MLostWindowWatch(QWidget *window, std::function<void()> lost);

    bool nativeEventFilter(const QByteArray &eventType, void *message, long *result) override;

private:
    QPointer<QWidget> m_window;
    std::function<void()> m_lost;
    bool m_told = false;
};
