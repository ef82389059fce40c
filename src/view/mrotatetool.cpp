/*
 * Turns the view about the painted paper's centre as the pointer is dragged, and draws a dotted
 * protractor there. The protractor has a fixed horizontal line, a line at the current rotation, an
 * arc between them and the angle as text. Each move adds the angle swept about that centre, from
 * the previous pointer position to the current one, to the view transform's rotation.
 */
#include "mrotatetool.h"

#include "mevent.h"
#include "mpaper.h"
#include "mtools.h"
#include "mtransform.h"
#include "mviewport.h"

#include <QLineF>
#include <QPainter>

#include <cmath>

namespace {
QPointF shownCentre(MViewPort *view, const MPaper *paper)
{
    return view->transform()->map(paper->paintedRect().center());
}
} // namespace

MRotateTool::MRotateTool(ToolId toolId, QObject *parent)
    : MViewTool(toolId, parent)
{
}

void MRotateTool::paint(QPainter *painter)
{
    MViewPort *view = this->view();
    if (!visible() || !view)
        return;
    const QPointF c = shownCentre(view, paper());
    const double rotation = view->transform()->rotation();
    // Converts degrees to radians for cos and sin.
    const double r = rotation * M_PI / 180.0;
    painter->save();
    // The centre is already in view coordinates, so drawing is done untransformed.
    painter->resetTransform();
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setPen(QPen(QBrush(Qt::darkGray), 1.0, Qt::DotLine));
    painter->setBrush(Qt::NoBrush);
    painter->drawLine(QLineF(c, c + QPointF(200.0, 0.0)));
    painter->drawLine(QLineF(c, c + 200.0 * QPointF(std::cos(r), std::sin(r))));
    // Truncates to whole degrees and wraps. For example, 270 gives 270 and is shown as 90 with a
    // positive (anticlockwise) arc, while 30 gives a negative arc of -480 sixteenths. Either way
    // the arc follows the rotated line.
    const int l = int(rotation) % 360;
    const QRectF square(c.x() - 50.0, c.y() - 50.0, 100.0, 100.0);
    int shown = l;
    if (l > 180) {
        shown = 360 - l;
        painter->drawArc(square, 0, shown * 16);
    } else {
        painter->drawArc(square, 0, -l * 16);
    }
    painter->drawText(QPoint(int(c.x() + 30.0), int(c.y() + 15.0)), QStringLiteral("%1°").arg(shown));
    painter->restore();
}

void MRotateTool::mouseMoveEvent(MEvent *event)
{
    MViewPort *view = this->view();
    if (!view)
        return;
    const QPointF c = shownCentre(view, paper());
    // angleTo returns the anticlockwise angle, from 0 to 360, from the current pointer ray to the
    // previous one.
    double a = QLineF(c, event->viewPosition).angleTo(QLineF(c, m_lastPosition));
    // The shorter way round: a small turn against the clock is a small
    // negative step, not almost a full turn added to the rotation.
    if (a > 180.0)
        a -= 360.0;
    MTransform *transform = view->transform();
    transform->setRotation(transform->rotation() + a);
    // The next move measures from here, so the steps add up to the whole drag.
    m_lastPosition = event->viewPosition;
    emit toolChanged(this);
}

bool MRotateTool::updateCursor(const QPointF &viewPosition, double scale)
{
    MViewTool::updateCursor(viewPosition, scale);
    // Takes no cursor part while dragging, so the rotation gesture keeps it.
    return !dragging();
}
