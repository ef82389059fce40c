/*
 * Builds every sample in one reused event, m_event, through fill. fill measures the time and
 * distance since the last accepted position and keeps running totals for the gesture. press, drag
 * and release wrap fill to keep the gesture list. A drag's sample goes through per-input low-pass
 * filters and is appended to the gesture. Each append delivers a cubic Hermite segment with
 * Catmull-Rom tangents between the two middle points of the last four. finishGesture and
 * reachRestingPointer flush the segment still held back by appending their end point twice.
 */
#include "minputsampler.h"

#include "mlowpassfilter.h"
#include "msmoothfilter.h"
#include "mtablet.h"

#include <QElapsedTimer>
#include <QMouseEvent>
#include <QVector2D>

namespace {
void setCanvasPosition(MEvent &e, const QPointF &p)
{
    e.inputs[MEnum::biPositionX] = p.x();
    e.inputs[MEnum::biPositionY] = p.y();
}

// The function-local clock starts on first use, so the values are nanoseconds since the first
// sample ever asked for the time.
qint64 monotonicNanoseconds()
{
    static QElapsedTimer clock;
    if (!clock.isValid())
        clock.start();
    return clock.nsecsElapsed();
}
} // namespace

MInputSampler::MInputSampler(Delivery deliver)
    : m_deliver(std::move(deliver))
    , m_clock(monotonicNanoseconds)
    , m_speedFilter(new MSmoothFilter(1.0, 0.007, 1.0))
    , m_distanceFilter(new MSmoothFilter(1.0, 0.007, 1.0))
{
    m_event.init();
    // Only these five inputs are smoothed by filterInputs. Every other input of a drag sample
    // passes through unchanged.
    m_inputFilters.insert(MEnum::biPositionX, new MLowPassFilter(0.5));
    m_inputFilters.insert(MEnum::biPositionY, new MLowPassFilter(0.5));
    m_inputFilters.insert(MEnum::biDirectionX, new MLowPassFilter(0.15));
    m_inputFilters.insert(MEnum::biDirectionY, new MLowPassFilter(0.15));
    m_inputFilters.insert(MEnum::biPressure, new MLowPassFilter(0.15));
}

MInputSampler::~MInputSampler()
{
    qDeleteAll(m_inputFilters);
    delete m_speedFilter;
    delete m_distanceFilter;
}

void MInputSampler::setPositionSmoothing(double alpha)
{
    // An alpha out of range, such as 0 or 1.5, leaves both position filters as they are.
    if (alpha <= 0.0 || alpha > 1.0)
        return;
    m_inputFilters.value(MEnum::biPositionX)->setAlpha(alpha);
    m_inputFilters.value(MEnum::biPositionY)->setAlpha(alpha);
}

void MInputSampler::pressButton(int button)
{
    m_pressedButton = button;
    m_buttonDown = true;
}

void MInputSampler::clear()
{
    m_buttonDown = false;
    m_pressedButton = 0;
    m_gesture.resize(0);
    // A negative start marks the clock as invalid, so the next move's time to previous is zero.
    m_clockStart = -1;
}

bool MInputSampler::fill(const QMouseEvent *e, const QPointF &position, double size)
{
    // init clears the whole event on each call, so no field carries over from the previous sample
    // unless this method sets it again.
    m_event.init();
    m_event.button = m_pressedButton;
    m_event.inputSource = 1;
    m_event.viewPosition = e->localPos();
    setCanvasPosition(m_event, position);
    m_event.modifiers = e->modifiers();
    double *in = m_event.inputs;
    switch (e->type()) {
    case QEvent::MouseButtonPress:
        m_buttonDown = true;
        m_event.type = MEvent::Press;
        m_lastCanvasPosition = position;
        m_totalTime = 0.0;
        m_totalDistance = 0.0;
        in[MEnum::biTimeToPrevious] = in[MEnum::biTotalTime] = 0.0;
        in[MEnum::biDistanceToPrevious] = in[MEnum::biTotalDistance] = 0.0;
        in[MEnum::biDirectionX] = in[MEnum::biDirectionY] = 0.0;
        // The speed filter is reset so the new gesture's speeds do not blend with the last
        // gesture's.
        in[MEnum::biSpeed] = 2.0;
        m_speedFilter->reset();
        // The first move's time is measured from the press.
        startClock();
        break;
    case QEvent::MouseMove:
    case QEvent::MouseButtonRelease: {
        const bool release = e->type() == QEvent::MouseButtonRelease;
        if (release) {
            m_buttonDown = false;
            m_event.type = MEvent::Release;
        } else {
            m_event.type = m_buttonDown ? MEvent::Move : MEvent::Hover;
        }
        const QVector2D d(position - m_lastCanvasPosition);
        const double dist = double(d.length());
        // A move of zero length normalizes to a zero vector in Qt, so a release at the last point
        // gets direction 0, 0.
        const QVector2D direction = d.normalized();
        in[MEnum::biDirectionX] = double(direction.x());
        in[MEnum::biDirectionY] = double(direction.y());
        // A release is never dropped. A dropped move leaves m_lastCanvasPosition and the clock
        // alone, so with a tool size of 5, small steps keep being dropped until the pointer is 5
        // or more from the last accepted point.
        if (!release && (dist < m_minimumMove || (size != 0.0 && dist < size)))
            return false;
        double t = 0.0;
        if (clockValid())
            t = double(m_clock() - m_clockStart) / 1000000.0;
        // A gesture whose clock was dropped (the context panel took the
        // release) starts again from no elapsed time.
        if (!release && t <= 0.0)
            t = 0.0;
        in[MEnum::biTimeToPrevious] = t;
        m_totalTime += t;
        const double f = m_distanceFilter->filter(dist, m_totalTime / 1000.0);
        in[MEnum::biDistanceToPrevious] = f;
        // With no elapsed time the speed keeps the value init gave, which avoids a division by
        // zero.
        if (t != 0.0)
            in[MEnum::biSpeed] = m_speedFilter->filter(f / t, m_totalTime / 1000.0);
        m_totalDistance += f;
        in[MEnum::biTotalTime] = m_totalTime;
        in[MEnum::biTotalDistance] = m_totalDistance;
        // A release ends the gesture's time but does not restart the clock; only a move makes its
        // own position the next reference.
        if (release) {
            m_totalTime = 0.0;
        } else {
            m_lastCanvasPosition = position;
            startClock();
        }
        break;
    }
    case QEvent::MouseButtonDblClick:
        m_event.type = MEvent::DoubleClick;
        break;
    default:
        break;
    }
    // When the tablet pen is on, it overrides the source, the device and the pressure and tilt
    // inputs of whatever sample the mouse event produced.
    if (m_tablet && m_tablet->on()) {
        m_event.inputSource = 2;
        m_event.pointerType = m_tablet->pointerType();
        m_event.device = m_tablet->device();
        in[MEnum::biPressure] = m_tablet->pressure();
        in[MEnum::biTangentialPressure] = m_tablet->tangentialPressure();
        in[MEnum::biXTilt] = double(m_tablet->xTilt());
        in[MEnum::biYTilt] = double(m_tablet->yTilt());
    }
    return true;
}

MEvent *MInputSampler::press(const QMouseEvent *e, const QPointF &canvasPosition)
{
    // fill's result is ignored here, because a press is never dropped. The filters are reset so
    // the drag's smoothing starts at this press and not at the last gesture's values.
    fill(e, canvasPosition, 0.0);
    m_viewMoved = false;
    m_gesture.resize(0);
    m_gesture.append(m_event);
    resetInputFilters();
    return &m_event;
}

bool MInputSampler::drag(const QMouseEvent *e, const QPointF &canvasPosition, double toolSize)
{
    if (!fill(e, canvasPosition, toolSize))
        return false;
    // Only drag samples are smoothed. The press and the release samples go out unfiltered.
    filterInputs(&m_event);
    appendToGesture(m_event);
    return true;
}

MEvent *MInputSampler::release(const QMouseEvent *e, const QPointF &canvasPosition, double toolSize)
{
    fill(e, canvasPosition, toolSize);
    // The copy is put back after the flush, so the returned pointer holds the release's sample
    // whatever the handling of the delivered samples did to m_event in between.
    const MEvent release = m_event;
    finishGesture(release);
    m_event = release;
    return &m_event;
}

void MInputSampler::filterInputs(MEvent *e)
{
    // Each filter keeps its own history, so filtering the same event twice would advance it twice.
    for (auto it = m_inputFilters.cbegin(); it != m_inputFilters.cend(); ++it)
        e->inputs[it.key()] = it.value()->filter(e->inputs[it.key()]);
}

void MInputSampler::resetInputFilters()
{
    for (MLowPassFilter *filter : qAsConst(m_inputFilters))
        filter->reset();
}

QVector<MEvent> MInputSampler::splineSegment() const
{
    QVector<MEvent> result;
    const int n = m_gesture.size();
    // Fewer than four points give no segment. After the phantom is prepended, the first drag alone
    // still yields nothing.
    if (n < 4)
        return result;
    const MEvent &p0 = m_gesture.at(n - 4);
    const MEvent &p1 = m_gesture.at(n - 3);
    const MEvent &p2 = m_gesture.at(n - 2);
    const MEvent &p3 = m_gesture.at(n - 1);
    const QPointF a = p0.canvasPosition(), b = p1.canvasPosition(), c = p2.canvasPosition(), d = p3.canvasPosition();
    // Over fewer than 10 canvas units the segment is just its two end samples, unbent.
    if (QVector2D(c - b).length() < 10.0f) {
        result << p1 << p2;
        return result;
    }
    // t = 0 gives h00 = 1 and position b; t = 1 gives h01 = 1 and position c. Each segment's last
    // sample is therefore the next segment's first, and that point is delivered twice.
    for (int i = 0; i <= 3; ++i) {
        const double t = i / 3.0;
        const double t2 = t * t, t3 = t2 * t;
        const double h00 = 2 * t3 - 3 * t2 + 1, h01 = 3 * t2 - 2 * t3, h10 = t3 - 2 * t2 + t, h11 = t3 - t2;
        MEvent sample(p1, p2, t);
        setCanvasPosition(sample, h00 * b + h01 * c + h10 * (c - a) / 2.0 + h11 * (d - b) / 2.0);
        result << sample;
    }
    return result;
}

// The spline runs one event behind the pointer: each event delivers the
// segment that ends at the event before it.
void MInputSampler::appendToGesture(const MEvent &e)
{
    // The press is mirrored through itself to give the first segment a starting tangent: a press
    // at (10,10) and a first move at (14,10) give a phantom at (6,10). The press is retyped as a
    // move, so its delivered samples are moves.
    if (m_gesture.size() == 1) {
        MEvent phantom = m_gesture.first();
        setCanvasPosition(phantom, 2.0 * phantom.canvasPosition() - e.canvasPosition());
        m_gesture.first().type = MEvent::Move;
        m_gesture.prepend(phantom);
    }
    m_gesture.append(e);
    const QVector<MEvent> segment = splineSegment();
    // Each sample is copied, so the delivery gets a pointer to a local it may change.
    for (MEvent sample : segment)
        m_deliver(&sample);
}

// The segment still held back and the way from the filtered pointer to the
// release point itself are delivered before the release; a gesture of its
// press alone gets the way from the press to the release point, a click
// that never moved or a drag that moved the view none.
void MInputSampler::finishGesture(const MEvent &release)
{
    if (m_gesture.isEmpty())
        return;
    // The pen's last pressure and tilt, not the lifted pen's.
    MEvent end = m_gesture.last();
    setCanvasPosition(end, release.canvasPosition());
    end.type = MEvent::Move;
    // A press alone gets a path to the release only if the view did not move and the release lies
    // at least m_minimumMove away. With the phantom, the two appends leave phantom, press, end,
    // end, which yields the segment from the press to the release.
    const bool moved = m_gesture.size() > 1
        || (!m_viewMoved
            && QVector2D(end.canvasPosition() - m_gesture.first().canvasPosition()).length() >= m_minimumMove);
    if (moved) {
        // The first append delivers the segment held back, and the second delivers the one that
        // reaches the release point. The repeated end point sets the last tangent to half the
        // final step.
        appendToGesture(end);
        appendToGesture(end);
    }
    m_gesture.resize(0);
}

void MInputSampler::reachRestingPointer()
{
    // Three points mean the phantom, the press and at least one move.
    if (!m_buttonDown || m_gesture.size() < 3)
        return;
    MLowPassFilter *x = m_inputFilters.value(MEnum::biPositionX);
    MLowPassFilter *y = m_inputFilters.value(MEnum::biPositionY);
    if (!x->hasSample() || !y->hasSample())
        return;
    // The pointer is rebuilt from the filters' lastRawValue, not from the smoothed position that
    // lags behind it.
    const QPointF pointer(x->lastRawValue(), y->lastRawValue());
    MEvent end = m_gesture.last();
    setCanvasPosition(end, pointer);
    end.type = MEvent::Move;
    appendToGesture(end);
    appendToGesture(end);
    // Resetting and then seeding each filter with the pointer makes the next drag smooth from the
    // resting point instead of catching up to it.
    x->reset();
    y->reset();
    x->filter(pointer.x());
    y->filter(pointer.y());
}
