#pragma once

#include "mevent.h"

#include <QHash>
#include <QPointF>
#include <QVector>

#include <functional>

class MLowPassFilter;
class MSmoothFilter;
class MTablet;
class QMouseEvent;

// Turns the view's mouse events into stroke samples: canvas position, time
// and distance to the sample before, speed, direction, and the pen's
// pressure and tilt when a tablet pen is down. A drag's positions are
// smoothed and joined by a spline one event behind the pointer; its samples
// go to the delivery handed at construction, the press, hover and release
// samples are returned to the caller, who decides where each goes.
//
// The framework makes a mouse event of every tablet event the view leaves
// alone: the pen's state is read from the tablet the view watches, so a
// tablet event and its mouse twin give one sample, not two.
class MInputSampler
{
public:
    using Delivery = std::function<void(MEvent *sample)>;
    // Nanoseconds of a monotonic clock.
    using Clock = std::function<qint64()>;

    explicit MInputSampler(Delivery deliver);
    ~MInputSampler();
    MInputSampler(const MInputSampler &) = delete;
    MInputSampler &operator=(const MInputSampler &) = delete;

    void setClock(Clock clock) { m_clock = std::move(clock); }
    // The pen's state read into every sample; none reads the mouse alone.
    void setTablet(const MTablet *tablet) { m_tablet = tablet; }
    // How much of each new position a drag's smoothing takes (0 < alpha <= 1).
    void setPositionSmoothing(double alpha);

    // A button went down: the gesture's button, held until the release.
    void pressButton(int button);
    void releaseButton() { m_buttonDown = false; }
    bool buttonDown() const { return m_buttonDown; }
    int pressedButton() const { return m_pressedButton; }
    // Drops the gesture: no button is held, and the next press starts afresh.
    void clear();
    // The gesture's drag moved the view instead: its release adds no way.
    void viewMoved() { m_viewMoved = true; }

    // The sample of an event at a canvas position; false when a move
    // travelled less than the minimum, or than the tool's size when it has one.
    bool fill(const QMouseEvent *e, const QPointF &canvasPosition, double toolSize);
    // The sample last filled.
    MEvent &sample() { return m_event; }

    // The press's sample, which starts a gesture.
    MEvent *press(const QMouseEvent *e, const QPointF &canvasPosition);
    // A drag's event: smoothed into the gesture, whose spline delivers the
    // segment that ends at the event before. False when it was too short.
    bool drag(const QMouseEvent *e, const QPointF &canvasPosition, double toolSize);
    // The pen lifted: the segment still held back and the way to the release
    // point are delivered; the release's sample is returned.
    MEvent *release(const QMouseEvent *e, const QPointF &canvasPosition, double toolSize);
    // The pointer held still with the button down: the stroke is delivered up
    // to the pointer itself, and the smoothing starts again from there.
    void reachRestingPointer();

private:
    void filterInputs(MEvent *e);
    void resetInputFilters();
    QVector<MEvent> splineSegment() const;
    void appendToGesture(const MEvent &e);
    void finishGesture(const MEvent &release);
    void startClock() { m_clockStart = m_clock(); }
    bool clockValid() const { return m_clockStart >= 0; }

    Delivery m_deliver;
    Clock m_clock;
    qint64 m_clockStart = -1;
    const MTablet *m_tablet = nullptr;
    MEvent m_event;
    QVector<MEvent> m_gesture;
    QPointF m_lastCanvasPosition;
    int m_pressedButton = 0;
    bool m_buttonDown = false;
    bool m_viewMoved = false;
    double m_totalTime = 0.0;
    double m_totalDistance = 0.0;
    double m_minimumMove = 0.2;
    MSmoothFilter *m_speedFilter;
    MSmoothFilter *m_distanceFilter;
    QHash<int, MLowPassFilter *> m_inputFilters;
};
