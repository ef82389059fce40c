/*
 * Zooms the view by dragging: the scale taken at the press is multiplied on each move by one plus
 * or minus the step's length over 400, about the painted rect's centre.
 */
#include "mzoomtool.h"

#include "mevent.h"
#include "mpaper.h"
#include "mtools.h"
#include "mtransform.h"
#include "mviewport.h"

#include <QVector2D>

#include <cmath>

MZoomTool::MZoomTool(ToolId toolId, QObject *parent)
    : MViewTool(toolId, parent)
{
}

bool MZoomTool::mousePressEvent(MEvent *event)
{
    // Each move scales this press-time value, not the current scale.
    if (MViewPort *view = this->view())
        m_startScale = view->transform()->scale();
    return MViewTool::mousePressEvent(event);
}

void MZoomTool::mouseMoveEvent(MEvent *event)
{
    MViewPort *view = this->view();
    if (!view || !dragging())
        return;
    const QPointF p = event->viewPosition;
    const QVector2D v(p - m_lastPosition);
    // A 40-pixel step gives 0.1, so the scale becomes 1.1 or 0.9 times the start.
    const double f = double(v.length()) / 400.0;
    const float d1 = QVector2D::dotProduct(QVector2D(float(p.x()), float(p.y() + 200.0)), v);
    const float d2 = QVector2D::dotProduct(QVector2D(float(p.x() + 200.0), float(p.y())), v);
    // Inside the view, steps down or right mostly come out positive and zoom in; steps up or left
    // zoom out.
    const float decisive = std::abs(d1) > std::abs(d2) ? d1 : d2;
    const double sign = decisive > 0.0f ? 1.0 : -1.0;
    MTransform *transform = view->transform();
    transform->setScale((sign * f + 1.0) * m_startScale, transform->map(paper()->paintedRect().center()));
    emit toolChanged(this);
}
