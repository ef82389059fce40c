/*
 * A pan tool: each move translates the view by the pointer's step since the last move, rounded to
 * whole pixels with halves going up, then reports the tool changed.
 */
#include "mpantool.h"

#include "mevent.h"
#include "mtools.h"
#include "mtransform.h"
#include "mviewport.h"

#include <cmath>

MPanTool::MPanTool(ToolId toolId, QObject *parent)
    : MViewTool(toolId, parent)
{
}

void MPanTool::mouseMoveEvent(MEvent *event)
{
    MViewPort *view = this->view();
    if (!view)
        return;
    const QPointF d = event->viewPosition - m_lastPosition;
    m_step = QPointF(std::floor(d.x() + 0.5), std::floor(d.y() + 0.5));
    m_lastPosition = event->viewPosition;
    view->transform()->translate(m_step);
    emit toolChanged(this);
}
