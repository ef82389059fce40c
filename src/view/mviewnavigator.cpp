/*
 * Moves the view's transform to zoom, rotate, flip, pan and step by key, relative to the painted
 * rect the caller supplies. Animated zooms animate the view's "scale" property, so the view's own
 * setter applies each step; m_animation tracks the running zoom and m_settling marks a fit started
 * by settle(). The held callback tells whether the painter still holds input; a fit asked for
 * meanwhile waits in m_settleWaits until settleWaiting() runs it.
 */
#include "mviewnavigator.h"

#include "mgeometry.h"
#include "mtransform.h"

#include <QEasingCurve>
#include <QParallelAnimationGroup>
#include <QPropertyAnimation>
#include <QWidget>

// Parented to the view, so it is deleted with the view.
MViewNavigator::MViewNavigator(MTransform *transform, QWidget *view, std::function<QRectF()> paintedRect,
                               std::function<bool()> held)
    : QObject(view)
    , m_transform(transform)
    , m_view(view)
    , m_paintedRect(std::move(paintedRect))
    , m_held(std::move(held))
{
}

QPointF MViewNavigator::viewCentre() const
{
    return QPointF(m_view->width() / 2.0, m_view->height() / 2.0);
}

bool MViewNavigator::setScale(double s)
{
    // No change when the scale is already s and the painted rect is centred.
    if (s == m_transform->scale() && centred())
        return false;
    // A fit still running while the painter holds input is stopped and deferred, and this scale is
    // not applied.
    if (m_settling && m_animation && m_held()) {
        m_settleWaits = true;
        m_settling = false;
        m_animation->stop();
        return false;
    }
    const QSignalBlocker blocker(m_transform);
    const QPointF middle = viewCentre();
    // The reset drops rotation, flips and pan; the painted rect is then centred and scaled about
    // the view centre, with the transform's signals blocked throughout.
    m_transform->reset();
    m_transform->translate(middle - m_paintedRect().center());
    m_transform->setScale(s, middle);
    return true;
}

bool MViewNavigator::centred() const
{
    // Centred means no rotation, no flip and the painted rect's centre within 0.01 pixel of the
    // view centre.
    if (m_transform->rotation() != 0.0 || m_transform->isFlippedHorizontally() || m_transform->isFlippedVertically())
        return false;
    const QPointF offset = m_transform->map(m_paintedRect().center()) - viewCentre();
    return qAbs(offset.x()) < 0.01 && qAbs(offset.y()) < 0.01;
}

void MViewNavigator::flip(Qt::Orientation orientation)
{
    const QPointF middle = viewCentre();
    // The document point under the view centre is noted before flipping and translated back under
    // the centre afterwards; only the flip is silenced, so the final translate notifies listeners.
    const QPointF shown = m_transform->mapFromView(middle);
    {
        const QSignalBlocker blocker(m_transform);
        if (orientation == Qt::Horizontal)
            m_transform->flipHorizontal();
        else
            m_transform->flipVertical();
    }
    m_transform->translate(middle - m_transform->map(shown));
}

bool MViewNavigator::setRotation(double r)
{
    // Returns false when nothing changes, true after a change made with the transform's signals
    // blocked.
    if (r == m_transform->rotation())
        return false;
    const QSignalBlocker blocker(m_transform);
    m_transform->setRotation(r);
    return true;
}

bool MViewNavigator::setTranslation(const QPointF &p)
{
    if (p == m_transform->translation())
        return false;
    const QSignalBlocker blocker(m_transform);
    m_transform->setTranslation(p);
    return true;
}

bool MViewNavigator::animating() const
{
    return !m_animation.isNull();
}

void MViewNavigator::adjustToWidth()
{
    zoomToSide(m_view->width(), m_paintedRect().width());
}

void MViewNavigator::adjustToHeight()
{
    zoomToSide(m_view->height(), m_paintedRect().height());
}

void MViewNavigator::zoomToSide(double viewSide, double canvasSide)
{
    // A margin of 30 on each side.
    const double room = viewSide - 60;
    // A view 1000 wide and a painted rect 500 wide give room 940 and a target scale of 1.88; views
    // 60 or narrower, or a zero side, do nothing.
    if (room < 1 || canvasSide == 0)
        return;
    animate(false, room / canvasSide);
}

void MViewNavigator::settle()
{
    // While input is held the fit only waits; m_settling is set after animate(), which clears it.
    if (m_held()) {
        m_settleWaits = true;
        return;
    }
    m_settleWaits = false;
    animate(true, 1.0);
    m_settling = true;
}

bool MViewNavigator::settleWaiting()
{
    // Runs a waiting fit once input is released; false when none waits or input is still held.
    if (!m_settleWaits || m_held())
        return false;
    settle();
    return true;
}

void MViewNavigator::animate(bool fit, double target)
{
    // A zoom asked for replaces a fit of the view's own.
    m_settling = false;
    m_settleWaits = false;
    // Two zooms under way would each set the scale in turn, and the one
    // ending last would win whichever was asked last.
    if (m_animation)
        m_animation->stop();
    const double start = m_transform->scale();
    if (fit) {
        // The fit works within the view less 30 pixels on each side.
        const QRectF bounds = QRectF(m_view->rect()).adjusted(30, 30, -30, -30);
        MGeometry::fitRect(m_paintedRect(), bounds, target);
    }
    // A child of the view itself: the zoom goes with the view.
    auto *group = new QParallelAnimationGroup(m_view);
    auto *animation = new QPropertyAnimation(m_view, "scale", group);
    animation->setStartValue(start);
    animation->setEndValue(target);
    animation->setDuration(animationDuration);
    // Zooming in overshoots a little and comes back; zooming out or staying at the same scale runs
    // linearly.
    animation->setEasingCurve(target > start ? QEasingCurve::OutBack : QEasingCurve::Linear);
    group->addAnimation(animation);
    m_animation = group;
    // Only the zoom's end is followed, never its destruction: the view's own
    // teardown destroys it once the view is no longer whole.
    connect(group, &QAbstractAnimation::finished, this, [this, group] {
        // A group that is no longer the tracked one cannot clear m_animation or emit settled for
        // the current zoom.
        if (m_animation != group)
            return;
        m_animation.clear();
        m_settling = false;
        emit settled();
    });
    group->start(QAbstractAnimation::DeleteWhenStopped);
}

void MViewNavigator::wheelRotate(int delta)
{
    // Wheel up turns 10 degrees one way and wheel down the other, about the painted rect's centre.
    const double rotation = m_transform->rotation() + (delta > 0 ? -10.0 : 10.0);
    m_transform->setCentre(m_paintedRect().center());
    // Truncated, then reduced keeping the sign: -370 gives -10.
    m_transform->setRotation(double(int(rotation) % 360));
}

void MViewNavigator::wheelZoom(int delta, const QPointF &viewPosition)
{
    // A running fit is stopped, so it cannot undo the wheel's zoom.
    if (m_settling && m_animation)
        m_animation->stop();
    m_settling = false;
    m_settleWaits = false;
    // Each step multiplies the scale by 1.2 or by 0.8.
    const double s = m_transform->scale() * (delta > 0 ? 1.2 : 0.8);
    const QRectF canvasRect = m_paintedRect();
    // While the scaled rect fits the view the zoom goes through the view's "scale" property,
    // otherwise it keeps the point under the pointer. A 500 by 400 rect in an 800 by 600 view
    // zooming to 1.6 gives 800 by 640, taller than the view, so it zooms about the pointer.
    if (canvasRect.width() * s <= m_view->width() && canvasRect.height() * s <= m_view->height())
        m_view->setProperty("scale", s);
    else
        m_transform->setScale(s, viewPosition);
}

void MViewNavigator::wheelTranslateVertical(int delta)
{
    const QPointF t = m_transform->translation();
    // A zero delta counts as downward; each step moves the view 30 pixels.
    m_transform->setTranslation(QPointF(t.x(), t.y() + (delta <= 0 ? 30.0 : -30.0)));
}

void MViewNavigator::wheelTranslateHorizontal(int delta)
{
    const QPointF t = m_transform->translation();
    m_transform->setTranslation(QPointF(t.x() + (delta <= 0 ? 30.0 : -30.0), t.y()));
}

bool MViewNavigator::keyStep(int key, bool control)
{
    // Left and Right move the content by 10 pixels, 200 with Control; Up and Down move it by 10
    // and Page Up and Page Down by 200. Any other key returns false and moves nothing.
    switch (key) {
    case Qt::Key_Left:
        m_transform->translate(QPointF(control ? 200 : 10, 0));
        return true;
    case Qt::Key_Right:
        m_transform->translate(QPointF(control ? -200 : -10, 0));
        return true;
    case Qt::Key_Up:
        m_transform->translate(QPointF(0, 10));
        return true;
    case Qt::Key_Down:
        m_transform->translate(QPointF(0, -10));
        return true;
    case Qt::Key_PageUp:
        m_transform->translate(QPointF(0, 200));
        return true;
    case Qt::Key_PageDown:
        m_transform->translate(QPointF(0, -200));
        return true;
    default:
        return false;
    }
}
