#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QRect>
#include <QTransform>

#include <functional>

class QTimer;

// Paces the view's frames and keeps what the next one draws: a request that
// may wait (a stroke's stamps) asks for a frame at most so many times a
// second. What the waiting requests asked for is kept and drawn by the frame
// the interval's end brings, so that no stamp is missed. During a stroke a
// frame recomposites only what the stroke changed, unless something asked
// for the whole view since the last frame.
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

    // A change of an area of the view (the whole of it when empty): only a
    // stroke's change may be drawn alone.
    void changed(const QRect &area, bool stroke);
    void wantWhole() { m_whole = true; }
    bool wholeWanted() const { return m_whole; }
    // All a stroke changed since its press, and what changed since the last frame.
    void beginStroke() { m_strokeArea = QRect(); }
    QRect strokeArea() const { return m_strokeArea; }
    QRect dirtyArea() const { return m_dirtyArea; }
    void setDirtyArea(const QRect &area) { m_dirtyArea = area; }
    // Asks at once for the frame that starts or ends a stroke, drawn over
    // the area alone.
    void requestEdgeFrame(const QRect &area);
    // The frame about to be painted: the part of the view it draws alone,
    // empty when it draws all of it. A frame draws alone only what a stroke
    // changed (or the frame of a stroke's edge) while the view did not move.
    QRect beginFrame(const QRect &view, bool stroking, bool tiling, const QTransform &matrix);
    // The frame being painted is the one of a stroke's press or release.
    bool paintingEdgeFrame() const { return m_paintingEdgeFrame; }

private:
    void paintWaiting();

    FrameRequest m_request;
    QElapsedTimer m_clock;
    QTimer *m_timer;
    QRect m_waitingArea;
    bool m_waitingWhole = false;
    double m_frameRate = 50.0;
    bool m_whole = true;
    QRect m_dirtyArea;
    QRect m_strokeArea;
    bool m_edgeFrame = false;
    bool m_paintingEdgeFrame = false;
    QTransform m_paintedMatrix;
};
