#include "msamplerouter.h"

#include "mcontrol.h"
#include "mtool.h"
#include "mtools.h"

MSampleRouter::MSampleRouter(const QList<MControl *> &controls, std::function<void()> controlTook)
    : m_controls(controls)
    , m_controlTook(std::move(controlTook))
{
}

MTools *MSampleRouter::tools() const
{
    return m_tools;
}

void MSampleRouter::setTools(MTools *tools)
{
    m_tools = tools;
}

// Without a registry, or before any tool is built, there is no current tool:
// nothing holds samples back.
double MSampleRouter::toolSize() const
{
    MTool *tool = m_tools ? m_tools->currentTool() : nullptr;
    return tool ? tool->size() : 0.0;
}

void MSampleRouter::route(MEvent *e)
{
    if (toolSize() != 0.0) {
        if (e->type == MEvent::Press) {
            m_heldPress = *e;
            return;
        }
        if (m_pressPending && e->type == MEvent::Release) {
            // A click that never travelled the tool's size: the tool gets the
            // press it was waiting for, then the release, so its gesture ends.
            m_pressPending = false;
            deliver(&m_heldPress);
            deliver(e);
            return;
        }
    }
    if (m_pressPending) {
        e->type = MEvent::Press;
        m_pressPending = false;
    }
    deliver(e);
}

void MSampleRouter::deliver(MEvent *e)
{
    m_lastPosition = e->canvasPosition();
    for (MControl *control : m_controls) {
        if (control->dispatch(e)) {
            m_controlTook();
            return;
        }
    }
    MTools *tools = m_tools;
    if (!tools) {
        m_pressDelivered = false;
        return;
    }
    switch (e->type) {
    case MEvent::Press:
        tools->mousePressEvent(e);
        m_pressDelivered = true;
        break;
    case MEvent::Hover:
        tools->mouseHoverEvent(e);
        break;
    case MEvent::Move:
        tools->mouseMoveEvent(e);
        break;
    case MEvent::Release:
        if (m_pressDelivered) {
            tools->mouseReleaseEvent(e);
            m_pressDelivered = false;
        }
        break;
    default:
        break;
    }
}
