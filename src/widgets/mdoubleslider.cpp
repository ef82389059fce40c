/*
 * Keeps a real value in step with an integer QSlider of 0 to steps positions, mapping one to the
 * other either linearly or along a logarithmic curve. A user's drag reaches sliderValueChanged,
 * which turns the position into m_value and emits valueChanged; setting the value from code goes
 * through placeHandle, which cuts the slider connection while it moves the handle. The minimum and
 * maximum setters keep the range non-empty by pushing the other bound one unit away, so positionOf
 * never divides by zero for the widget's own range.
 */
#include "mdoubleslider.h"

#include "mconnector.h"

#include <QHBoxLayout>
#include <QSlider>
#include <QToolTip>

#include <cmath>

MDoubleSlider::MDoubleSlider(QWidget *parent)
    : QWidget(parent), m_slider(new QSlider(Qt::Horizontal, this)), m_sliderConnection(new MConnector(this))
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_slider);
    // The track has steps + 1 integer positions, 0 to 100, and both ends map exactly to minimum
    // and maximum in valueAt.
    m_slider->setRange(0, steps);
    m_slider->setSingleStep(1);
    m_slider->setTracking(m_sliderTracking);
    connectSlider();
}

void MDoubleSlider::connectSlider()
{
    m_sliderConnection->add(connect(m_slider, &QSlider::valueChanged, this, &MDoubleSlider::sliderValueChanged));
}

int MDoubleSlider::position() const
{
    return m_slider->value();
}

int MDoubleSlider::positionOf(double value, double minimum, double maximum, bool logarithmic)
{
    // t is the value's fraction of the range; with minimum 2 and maximum 6, the value 3 gives t
    // 0.25 and a linear position of 25.
    const double t = (value - minimum) / (maximum - minimum);
    double position = steps * t;
    if (logarithmic) {
        // The curve maps t 0 to position 0 and t 1 to 10 * log(base^10) / log(base) = 100, so the
        // logarithmic mode fills the same 0 to 100 track.
        const double span = std::pow(logarithmBase, 10.0) - 1.0;
        position = 10.0 * std::log(span * t + 1.0) / std::log(logarithmBase);
    }
    // Truncation means a value between two positions lands on the lower one; reading it back with
    // valueAt gives that position's value, not the original.
    return int(position); // toward zero
}

double MDoubleSlider::valueAt(int position, double minimum, double maximum, bool logarithmic)
{
    // Both ends give the bounds themselves, not a rounding away from them.
    if (position <= 0)
        return minimum;
    if (position >= steps)
        return maximum;
    double t = double(position) / steps;
    // Inverse of the curve in positionOf: position 100 would give t 1. Positions 0 and 100 never
    // get here because of the early returns.
    if (logarithmic)
        t = (std::pow(logarithmBase, position / 10.0) - 1.0) / (std::pow(logarithmBase, 10.0) - 1.0);
    return (maximum - minimum) * t + minimum;
}

double MDoubleSlider::clamped(double value) const
{
    return qMax(m_minimum, qMin(value, m_maximum));
}

void MDoubleSlider::placeHandle()
{
    // Without disconnecting, setValue would call sliderValueChanged, which would overwrite m_value
    // with the truncated position's value and emit valueChanged a second time.
    m_sliderConnection->disconnectAll();
    m_slider->setValue(positionOf(m_value, m_minimum, m_maximum, m_isLogarithmic));
    connectSlider();
}

void MDoubleSlider::set_value(double value)
{
    value = clamped(value);
    // Compared after clamping, so a value outside the range that clamps to the current value emits
    // nothing.
    if (value == m_value)
        return;
    m_value = value;
    placeHandle();
    emit valueChanged(value);
}

void MDoubleSlider::sliderValueChanged(int position)
{
    // valueAt always returns a value within minimum and maximum, so no clamp is needed here; every
    // position change emits, with no comparison against the old value.
    m_value = valueAt(position, m_minimum, m_maximum, m_isLogarithmic);
    if (m_toolTip)
        QToolTip::showText(mapToGlobal(QPoint(0, 0)), QStringLiteral("%1").arg(m_value));
    emit valueChanged(m_value);
}

void MDoubleSlider::set_minimum(double value)
{
    if (value == m_minimum)
        return;
    m_minimum = value;
    // set_maximum(value + 1) sees a maximum above the new minimum and does not call back, so
    // maximumChanged is emitted before minimumChanged. Clamping m_value here emits no
    // valueChanged.
    if (value >= m_maximum)
        set_maximum(value + 1.0);
    m_value = clamped(m_value);
    placeHandle();
    emit minimumChanged(value);
}

void MDoubleSlider::set_maximum(double value)
{
    if (value == m_maximum)
        return;
    m_maximum = value;
    // Mirror of set_minimum: the minimum moves one unit below the new maximum, and minimumChanged
    // is emitted first.
    if (value <= m_minimum)
        set_minimum(value - 1.0);
    m_value = clamped(m_value);
    placeHandle();
    emit maximumChanged(value);
}

void MDoubleSlider::set_isLogarithmic(bool value)
{
    if (value == m_isLogarithmic)
        return;
    m_isLogarithmic = value;
    emit isLogarithmicChanged(value);
}

void MDoubleSlider::set_toolTip(bool value)
{
    if (value == m_toolTip)
        return;
    m_toolTip = value;
    emit toolTipChanged(value);
}

void MDoubleSlider::set_sliderTracking(bool value)
{
    if (value == m_sliderTracking)
        return;
    m_sliderTracking = value;
    m_slider->setTracking(value);
    emit sliderTrackingChanged(value);
}
