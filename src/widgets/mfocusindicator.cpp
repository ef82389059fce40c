/*
 * Draws a ring of kRing pixels in the highlight colour over the widget that took keyboard focus
 * inside one window, but only for focus reached by Tab, Backtab or a shortcut. It filters events
 * application-wide and picks those of its window's widgets. Focus for any other reason, or a mouse
 * or tablet press, hides the ring. The ring is a child of the window, masked to a frame and raised
 * above its siblings, and it is placed again, queued, after its target or the window moves,
 * resizes, shows, hides or relays out.
 */
#include "mfocusindicator.h"

#include <QApplication>
#include <QDockWidget>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QPainter>

namespace {
constexpr int kRing = 2;

// Inside a dock tabbed behind another: the focus there cannot be seen.
bool behindDockTab(const QWidget *widget)
{
    // Walks up to the window, so docks in other windows are never checked.
    for (const QWidget *w = widget; w && !w->isWindow(); w = w->parentWidget()) {
        if (qobject_cast<const QDockWidget *>(w) && w->visibleRegion().isEmpty())
            return true;
    }
    return false;
}
} // namespace

MFocusIndicator::MFocusIndicator(QWidget *window) : QWidget(window)
{
    setObjectName(QStringLiteral("focusIndicator"));
    // Clicks pass through the ring to the widget beneath it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    hide();
    window->installEventFilter(this);
    // Focus events go to the focused widget, not to the window, so only an application-wide filter
    // sees them.
    qApp->installEventFilter(this);
}

bool MFocusIndicator::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::FocusIn: {
        auto *widget = qobject_cast<QWidget *>(watched);
        // Focus in any other window leaves the ring as it is.
        if (!widget || widget->window() != parentWidget())
            break;
        switch (static_cast<QFocusEvent *>(event)->reason()) {
        case Qt::TabFocusReason:
        case Qt::BacktabFocusReason:
            step(widget, static_cast<QFocusEvent *>(event)->reason() == Qt::TabFocusReason);
            break;
        case Qt::ShortcutFocusReason:
            follow(widget);
            break;
        case Qt::ActiveWindowFocusReason:
        case Qt::PopupFocusReason:
            // Back from another window or a menu: the ring is where it was.
            if (m_target && m_target != widget)
                follow(widget);
            break;
        default:
            follow(nullptr);
            break;
        }
        break;
    }
    case QEvent::KeyPress: {
        // A window the display has not made active gets no focus events,
        // yet Tab moves its focus all the same: the ring goes with it.
        const int key = static_cast<QKeyEvent *>(event)->key();
        auto *widget = qobject_cast<QWidget *>(watched);
        if ((key != Qt::Key_Tab && key != Qt::Key_Backtab) || !widget || widget->window() != parentWidget()
            || parentWidget()->isActiveWindow())
            break;
        const QPointer<QWidget> before = parentWidget()->focusWidget();
        const bool forward = key == Qt::Key_Tab;
        // Queued, so it runs after Tab has been handled; the ring moves only if the focus moved.
        QMetaObject::invokeMethod(
            this,
            [this, before, forward]() {
                QWidget *now = parentWidget()->focusWidget();
                if (now && now != before)
                    step(now, forward);
            },
            Qt::QueuedConnection);
        break;
    }
    case QEvent::MouseButtonPress:
    case QEvent::TabletPress:
        // A press anywhere in the window hides the ring while it is shown.
        if (m_target && watched->isWidgetType() && static_cast<QWidget *>(watched)->window() == parentWidget())
            follow(nullptr);
        break;
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::LayoutRequest:
        if (m_target && (watched == m_target || watched == parentWidget()))
            QMetaObject::invokeMethod(this, &MFocusIndicator::place, Qt::QueuedConnection);
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void MFocusIndicator::step(QWidget *widget, bool forward)
{
    // Tab passes over the controls of a dock tabbed behind another, as it
    // does over hidden ones.
    QWidget *target = widget;
    if (behindDockTab(widget)) {
        target = nullptr;
        // Searches the focus chain in Tab's direction for the first control Tab could stop on that
        // is not behind a dock tab; coming back round to the start widget means there is none.
        for (QWidget *w = forward ? widget->nextInFocusChain() : widget->previousInFocusChain(); w && w != widget;
             w = forward ? w->nextInFocusChain() : w->previousInFocusChain()) {
            if ((w->focusPolicy() & Qt::TabFocus) && w->isVisible() && w->isEnabled() && w->window() == parentWidget()
                && !w->focusProxy() && !behindDockTab(w)) {
                target = w;
                break;
            }
        }
        if (target)
            target->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    }
    // When no other control was found, target is null and the ring hides.
    follow(target);
}

void MFocusIndicator::follow(QWidget *widget)
{
    m_target = widget;
    place();
}

void MFocusIndicator::place()
{
    QWidget *target = m_target;
    // The window itself gets no ring, as its frame would run round the whole window.
    if (!target || !target->isVisible() || target == parentWidget()) {
        hide();
        return;
    }
    // The ring is a child of the window, so the target's corner is mapped into the window's
    // coordinates.
    const QRect area(target->mapTo(parentWidget(), QPoint(0, 0)), target->size());
    setGeometry(area);
    // Only the ring covers the widget: the rest of it takes its own
    // paint, its OpenGL frames included.
    setMask(QRegion(rect()).subtracted(QRegion(rect().adjusted(kRing, kRing, -kRing, -kRing))));
    raise();
    show();
    update();
}

void MFocusIndicator::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // The whole rectangle is filled; the mask cuts it to the frame. For a 100 by 30 target the
    // paint shows outside the inner 96 by 26.
    painter.fillRect(rect(), palette().color(QPalette::Active, QPalette::Highlight));
}
