/*
 * Maps an input value to a contribution through a curve of control points in the unit square.
 * Points are kept sorted by x and turned by buildSpline into a natural cubic spline, stored as one
 * coefficient record per knot. evaluate looks a unit position up in those records, mappedValue
 * scales between the x and y ranges, and apply adds or multiplies the result into a value by
 * interpolation type. Each method here that changes the points ends by rebuilding the segments,
 * either directly or through sortPoints.
 */
#include "mcurve.h"

#include "mbrushinputinfolist.h"
#include "menum.h"

#include <QtMath>

#include <algorithm>

namespace {
// Far outside the unit square: they hold the curve flat beyond the end points.
constexpr double kGuardDistance = 100000.0;
// Caps the knots, guards included, at kMaxSegments + 1, so a curve has at most ten spline
// segments; buildSpline drops points beyond that.
constexpr int kMaxSegments = 10;
// Knots closer than this in x are one knot: a zero-width interval would divide by zero.
constexpr double kKnotTolerance = 1e-9;

bool lessX(const QPointF &a, const QPointF &b)
{
    return a.x() < b.x();
}

QPointF unitPoint(const QPointF &point)
{
    return QPointF(qBound(0.0, point.x(), 1.0), qBound(0.0, point.y(), 1.0));
}
} // namespace

// The interpolationType argument is not read: Add is chosen for the angle and both offset settings
// and Multiply for every other setting. The x range comes from the input's declared minimum and
// maximum.
MCurve::MCurve(int setting, int input, int interpolationType, QObject *parent)
    : QObject(parent)
    , m_setting(setting)
    , m_input(input)
{
    Q_UNUSED(interpolationType)
    const bool additive = setting == MEnum::bsAngle || setting == MEnum::bsOffsetX || setting == MEnum::bsOffsetY;
    m_interpolationType = additive ? Add : Multiply;
    const MBrushInputInfo info = MBrushInputInfoList::info(input);
    m_xMin = info.minimum();
    m_xMax = info.maximum();
    setDefaultPoints();
}

MCurve::MCurve(int interpolationType, QObject *parent)
    : QObject(parent)
    , m_interpolationType(interpolationType)
{
    setDefaultPoints();
}

void MCurve::setDefaultPoints()
{
    init(LineAscending4);
}

void MCurve::copyFrom(const MCurve *other)
{
    // Null and self-copies do nothing.
    if (!other || other == this)
        return;
    m_input = other->m_input;
    m_setting = other->m_setting;
    m_interpolationType = other->m_interpolationType;
    m_modulo = other->m_modulo;
    m_xMin = other->m_xMin;
    m_xMax = other->m_xMax;
    m_yMin = other->m_yMin;
    m_yMax = other->m_yMax;
    m_points = other->m_points;
    // Sorting and rebuilding here, rather than copying the segments, builds m_segments from the
    // points this curve now holds.
    std::stable_sort(m_points.begin(), m_points.end(), lessX);
    buildSpline();
}

MCurve &MCurve::operator=(const MCurve &other)
{
    copyFrom(&other);
    return *this;
}

// ---------------------------------------------------------------- ranges

void MCurve::normalizeRanges()
{
    // Equal bounds widen the maximum by 0.01 and reversed bounds swap, so a single-bound setter
    // never leaves a range of zero or negative width. Example: yMin 2 with yMax 1 becomes 1 to 2.
    if (m_xMin == m_xMax)
        m_xMax = m_xMin + 0.01;
    else if (m_xMin > m_xMax)
        std::swap(m_xMin, m_xMax);
    if (m_yMin == m_yMax)
        m_yMax = m_yMin + 0.01;
    else if (m_yMin > m_yMax)
        std::swap(m_yMin, m_yMax);
}

void MCurve::setXMin(double value)
{
    m_xMin = value;
    normalizeRanges();
}

void MCurve::setXMax(double value)
{
    m_xMax = value;
    normalizeRanges();
}

void MCurve::setYMin(double value)
{
    m_yMin = value;
    normalizeRanges();
}

void MCurve::setYMax(double value)
{
    m_yMax = value;
    normalizeRanges();
}

void MCurve::setRanges(double xMin, double xMax, double yMin, double yMax)
{
    // Unlike the single-bound setters, this clears the points and does not normalize. buildSpline
    // with no points leaves no segments, so mappedValue returns its input unchanged until points
    // are set again.
    m_points.clear();
    m_xMin = xMin;
    m_xMax = xMax;
    m_yMin = yMin;
    m_yMax = yMax;
    buildSpline();
}

// The place of a value in its range, 0 to 1; a range of zero width (which
// setRanges may store) maps everything to its start.
double MCurve::unitPosition(double value, double minimum, double maximum)
{
    if (maximum == minimum)
        return 0.0;
    // A reversed range is handled by clamping between the smaller and the larger bound. Example:
    // value 2 in the range 10 to 0 stays 2 and gives (2 − 10) / (0 − 10) = 0.8.
    const double clamped = qBound(qMin(minimum, maximum), value, qMax(minimum, maximum));
    return (clamped - minimum) / (maximum - minimum);
}

// ---------------------------------------------------------------- points

void MCurve::addPoint(const QPointF &point)
{
    // Clamped into the unit square first; sortPoints then rebuilds the spline.
    m_points.append(unitPoint(point));
    sortPoints();
}

void MCurve::setPoints(const QVector<QPointF> &points)
{
    m_points.clear();
    m_points.reserve(points.size());
    for (const QPointF &point : points)
        m_points.append(unitPoint(point));
    std::stable_sort(m_points.begin(), m_points.end(), lessX);
    buildSpline();
}

void MCurve::addRangePoint(double x, double y)
{
    addPoint(QPointF(unitPosition(x, m_xMin, m_xMax), unitPosition(y, m_yMin, m_yMax)));
}

void MCurve::setPoint(int index, const QPointF &point, bool sort)
{
    if (index < 0 || index >= m_points.size())
        return;
    // Stored as given, without the clamp that addPoint and setPoints apply; with sort false the
    // index stays where the caller put it, but the spline is still rebuilt.
    m_points[index] = point;
    if (sort)
        sortPoints();
    else
        buildSpline();
}

void MCurve::removePoint(int index)
{
    // Removing from a two-point curve does nothing, so this never leaves fewer than two points.
    if (m_points.size() <= 2 || index < 0 || index >= m_points.size())
        return;
    m_points.removeAt(index);
    sortPoints();
}

void MCurve::invertX()
{
    // Mirrors within the unit square; re-sorting restores x order after the flip.
    for (QPointF &point : m_points)
        point.setX(1.0 - point.x());
    sortPoints();
}

void MCurve::invertY()
{
    for (QPointF &point : m_points)
        point.setY(1.0 - point.y());
    sortPoints();
}

void MCurve::sortPoints()
{
    if (m_points.isEmpty())
        return;
    std::stable_sort(m_points.begin(), m_points.end(), lessX);
    buildSpline();
}

void MCurve::init(int initType)
{
    switch (initType) {
    case LineAscending2:
        m_points = {{0, 0}, {1, 1}};
        break;
    case LineDescending2:
        m_points = {{0, 1}, {1, 0}};
        break;
    case LineAscending3:
        m_points = {{0, 0}, {0.5, 0.5}, {1, 1}};
        break;
    case LineDescending3:
        m_points = {{0, 1}, {0.5, 0.5}, {1, 0}};
        break;
    case LineDescending4:
        m_points = {{0, 1}, {0.33, 0.66}, {0.66, 0.33}, {1, 0}};
        break;
    case CurveAscending3:
        m_points = {{0, 0}, {0.5, 0.25}, {1, 1}};
        break;
    case CurveDescending3:
        m_points = {{0, 1}, {0.5, 0.75}, {1, 0}};
        break;
    case CurveAscending4:
        m_points = {{0, 0}, {0.25, 0.125}, {0.75, 0.875}, {1, 1}};
        break;
    case CurveDescending4:
        m_points = {{0, 1}, {0.25, 0.875}, {0.75, 0.125}, {1, 0}};
        break;
    case GaussianCurve:
        m_points = {{0, 0}, {0.25, 0.25}, {0.5, 1}, {0.75, 0.25}, {1, 0}};
        break;
    // Any unknown init type falls back to the four-point rising line.
    case LineAscending4:
    default:
        m_points = {{0, 0}, {0.33, 0.33}, {0.66, 0.66}, {1, 1}};
        break;
    }
    buildSpline();
}

// ---------------------------------------------------------------- spline

void MCurve::buildSpline()
{
    m_segments.clear();
    m_segmentCount = 0;
    if (m_points.size() < 2)
        return;

    QVector<QPointF> knots;
    knots.reserve(m_points.size() + 2);
    knots.append(QPointF(m_points.first().x() - kGuardDistance, m_points.first().y()));
    knots.append(m_points);
    knots.append(QPointF(m_points.last().x() + kGuardDistance, m_points.last().y()));
    // Example: 4 points give 6 knots, and min(5, 10) + 1 keeps all 6. 12 points give 14 knots, cut
    // to 11, so the right guard and the last two points are dropped.
    knots.resize(qMin(knots.size() - 1, kMaxSegments) + 1);
    // A point moved to NaN by hand must not poison the whole curve.
    knots.erase(std::remove_if(knots.begin(), knots.end(),
                               [](const QPointF &k) { return !qIsFinite(k.x()) || !qIsFinite(k.y()); }),
                knots.end());
    // Sorted again because setPoint without sorting can leave the points out of x order.
    std::stable_sort(knots.begin(), knots.end(), lessX);

    // Points sharing one x become one knot at their mean height.
    QVector<double> x, a;
    int groupSize = 0;
    for (const QPointF &knot : qAsConst(knots)) {
        // Example: two knots at one x with heights 0.2 and 0.6 give groupSize 2 and a = 0.2 + (0.6
        // − 0.2) / 2 = 0.4, a running mean.
        if (!x.isEmpty() && knot.x() - x.last() < kKnotTolerance) {
            ++groupSize;
            a.last() += (knot.y() - a.last()) / groupSize;
        } else {
            x.append(knot.x());
            a.append(knot.y());
            groupSize = 1;
        }
    }
    const int n = x.size() - 1;
    // When every knot collapses onto one x there is no interval and no segment, and evaluate then
    // returns its input.
    if (n < 1)
        return;

    QVector<double> h(n), alpha(n, 0.0), mu(n + 1, 0.0), z(n + 1, 0.0), b(n + 1, 0.0), c(n + 1, 0.0), d(n + 1, 0.0);
    // A natural cubic spline solve: h holds interval widths and alpha the right-hand side. The
    // forward sweep over mu and z and the back substitution below yield c, half the second
    // derivative, with c[0] and c[n] left at zero for free ends.
    for (int j = 0; j < n; ++j)
        h[j] = x[j + 1] - x[j];
    for (int j = 1; j < n; ++j)
        alpha[j] = 3.0 / h[j] * (a[j + 1] - a[j]) - 3.0 / h[j - 1] * (a[j] - a[j - 1]);
    for (int j = 1; j < n; ++j) {
        const double l = 2.0 * (x[j + 1] - x[j - 1]) - h[j - 1] * mu[j - 1];
        mu[j] = h[j] / l;
        z[j] = (alpha[j] - h[j - 1] * z[j - 1]) / l;
    }
    for (int j = n - 1; j >= 0; --j) {
        c[j] = z[j] - mu[j] * c[j + 1];
        // b and d follow from c, so each segment reaches the next knot's height with a matching
        // slope.
        b[j] = (a[j + 1] - a[j]) / h[j] - h[j] * (c[j + 1] + 2.0 * c[j]) / 3.0;
        d[j] = (c[j + 1] - c[j]) / (3.0 * h[j]);
    }

    m_segmentCount = n;
    m_segments.resize(n + 1);
    for (int j = 0; j <= n; ++j)
        m_segments[j] = {a[j], b[j], c[j], d[j], x[j]};
    // The last record is used beyond the last knot (when the right guard knot
    // was left out): it holds the last knot's value.
    m_segments[n] = {a[n], 0.0, 0.0, 0.0, x[n]};
}

double MCurve::evaluate(double u) const
{
    // With fewer than two points or no segments the curve is the identity on u.
    if (m_points.size() < 2 || m_segments.isEmpty())
        return u;
    int i = 0;
    // A linear scan stops at the first segment whose next knot lies beyond u, or at the flat last
    // record when u is at or past the last knot.
    while (i < m_segmentCount && !(m_segments.at(i + 1).x > u))
        ++i;
    const Segment &s = m_segments.at(i);
    const double t = u - s.x;
    const double y = ((s.d * t + s.c) * t + s.b) * t + s.a;
    // The spline can overshoot between knots, so the result is clamped to 0..1.
    return qBound(0.0, y, 1.0);
}

double MCurve::mappedValue(double x) const
{
    if (m_points.size() < 2)
        return x;
    // Example: input range 0 to 10, y range 0 to 2 and x = 5 give unit position 0.5; if the curve
    // returns 0.25 there, the result is 0.25 × 2 + 0 = 0.5.
    return evaluate(unitPosition(x, m_xMin, m_xMax)) * (m_yMax - m_yMin) + m_yMin;
}

double MCurve::apply(double x, double value) const
{
    double contribution;
    if (m_interpolationType == Sinus) {
        // Sinus ignores the points: one full sine period spans the x range, and its absolute value
        // scales the y range. Example: x a quarter of the way along gives |sin(π/2)| = 1, so yMax.
        // The phase is not clamped, so x outside the range keeps oscillating.
        const double phase = m_xMax == m_xMin ? 0.0 : (x - m_xMin) / (m_xMax - m_xMin);
        contribution = qAbs(qSin(phase * 2.0 * M_PI)) * (m_yMax - m_yMin) + m_yMin;
    } else {
        contribution = mappedValue(x);
    }
    // Add and Sinus add the contribution and Multiply scales by it; any other type leaves the
    // value unchanged.
    switch (m_interpolationType) {
    case Add:
    case Sinus:
        return value + contribution;
    case Multiply:
        return value * contribution;
    default:
        return value;
    }
}
