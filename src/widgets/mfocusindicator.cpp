#include "mfocusindicator.h"

#include <QApplication>
#include <QFocusEvent>
#include <QPainter>

namespace {
constexpr int kRing = 2;
} // namespace

MFocusIndicator::MFocusIndicator(QWidget *window) : QWidget(window)
{
    setObjectName(QStringLiteral("focusIndicator"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    hide();
    window->installEventFilter(this);
    qApp->installEventFilter(this);
}

bool MFocusIndicator::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::FocusIn: {
        auto *widget = qobject_cast<QWidget *>(watched);
        if (!widget || widget->window() != parentWidget())
            break;
        switch (static_cast<QFocusEvent *>(event)->reason()) {
        case Qt::TabFocusReason:
        case Qt::BacktabFocusReason:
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
    case QEvent::MouseButtonPress:
    case QEvent::TabletPress:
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

void MFocusIndicator::follow(QWidget *widget)
{
    m_target = widget;
    place();
}

void MFocusIndicator::place()
{
    QWidget *target = m_target;
    if (!target || !target->isVisible() || target == parentWidget()) {
        hide();
        return;
    }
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
    painter.fillRect(rect(), palette().color(QPalette::Active, QPalette::Highlight));
}
