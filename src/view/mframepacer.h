#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QRect>

#include <functional>

class QTimer;

// Paces the view's frames: a request that may wait (a stroke's stamps) asks
// for a frame at most so many times a second. What the waiting requests
// asked for is kept and drawn by the frame the interval's end brings, so
// that no stamp is missed.
class MFramePacer : public QObject
{
    Q_OBJECT
public:
    // Asks the framework for a frame of the area in view coordinates; an
    // empty area asks for the whole view.
    using FrameRequest = std::function<void(const QRect &area)>;

    MFramePacer(FrameRequest request, QObject *parent);

    double frameRate() const { return m_frameRate; }
    void setFrameRate(double rate) { m_frameRate = qMax(rate, 1.0); }
    // A request that may wait: false when it came within an interval of the
    // last frame, its area then kept for the frame at the interval's end.
    bool throttle(const QRect &area);
    // A frame of the area at once, together with whatever was waiting.
    void request(const QRect &area);
    // The frame being painted draws what was waiting: asking again later
    // would find nothing dirty and redraw the whole view.
    void framePainted();
    bool waitingWhole() const { return m_waitingWhole; }
    // The interval counts from now, as after a frame.
    void restartClock() { m_clock.restart(); }

private:
    void paintWaiting();

    FrameRequest m_request;
    QElapsedTimer m_clock;
    QTimer *m_timer;
    QRect m_waitingArea;
    bool m_waitingWhole = false;
    double m_frameRate = 50.0;
};
