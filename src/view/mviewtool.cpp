/*
 * A tool that shows a hand cursor: a press stores the view position, marks a drag and shows the
 * closed hand; a release ends the drag and shows the open hand; updateCursor picks the hand by the
 * drag flag.
 */
#include "mviewtool.h"

#include "mevent.h"
#include "mtools.h"
#include "mviewport.h"

bool MViewTool::mousePressEvent(MEvent *event)
{
    m_lastPosition = event->viewPosition;
    m_dragging = true;
    if (MViewPort *view = this->view())
        view->setViewCursor(Qt::ClosedHandCursor);
    return true;
}

void MViewTool::mouseReleaseEvent(MEvent *)
{
    m_dragging = false;
    if (MViewPort *view = this->view())
        view->setViewCursor(Qt::OpenHandCursor);
}

bool MViewTool::updateCursor(const QPointF &, double)
{
    setCursor(m_dragging ? Qt::ClosedHandCursor : Qt::OpenHandCursor);
    return true;
}
