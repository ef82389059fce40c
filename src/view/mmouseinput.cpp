#include "mmouseinput.h"

#include "mcontrol.h"
#include "mframepacer.h"
#include "minputsampler.h"
#include "mmousefunctions.h"
#include "msamplerouter.h"
#include "mtools.h"
#include "mtransform.h"
#include "mwheelandkeys.h"

#include <QApplication>
#include <QMouseEvent>
#include <QScopedValueRollback>

#include <cmath>

namespace {
// Halves go up, as for pixel steps of a pan.
double roundHalfUp(double v)
{
    return std::floor(v + 0.5);
}
} // namespace

MMouseInput::MMouseInput(const Parts &parts, View view, int restInterval)
    : m_parts(parts)
    , m_view(std::move(view))
{
    m_restTimer.setSingleShot(true);
    m_restTimer.setTimerType(Qt::PreciseTimer);
    m_restTimer.setInterval(restInterval);
    MInputSampler *sampler = m_parts.sampler;
    QObject::connect(&m_restTimer, &QTimer::timeout, &m_restTimer, [sampler] { sampler->reachRestingPointer(); });
}

void MMouseInput::press(QMouseEvent *e)
{
    // Another button while a gesture is held ends that gesture as its
    // release would, before anything this press sets off (a panel, a dialog)
    // changes the document; the press itself begins nothing, and the buttons'
    // releases end nothing more.
    const bool another = (e->buttons() & ~Qt::MouseButtons(e->button())) != Qt::NoButton;
    finishHeld();
    if (another) {
        m_releaseDone = true;
        if (e->button() == Qt::RightButton && e->modifiers().testFlag(Qt::ControlModifier))
            m_view.contextPanel(e->localPos());
        return;
    }
    const QScopedValueRollback<bool> handling(m_handling, true);
    m_held = true;
    m_releaseDone = false;
    m_pointer = e->localPos();
    m_modifiers = e->modifiers();
    m_view.focus();
    m_parts.pacer->restartClock();
    m_parts.sampler->pressButton(int(e->button()));
    m_lastViewPosition = e->localPos();
    m_parts.router->expectPress();
    if (e->button() == Qt::RightButton && e->modifiers().testFlag(Qt::ControlModifier)) {
        m_view.contextPanel(e->localPos());
        // The panel swallowed the release: no button is held and no gesture runs.
        clearGesture();
        return;
    }
    if (m_parts.keys->spaceDown() && e->button() == Qt::LeftButton)
        return;
    MFramePacer *pacer = m_parts.pacer;
    MEvent *sample = m_parts.sampler->press(e, m_parts.transform->mapFromView(e->localPos()));
    const bool stroking = m_view.stroking();
    const bool fullBefore = pacer->wholeWanted();
    const QRectF paintedBefore = m_view.paintedRect();
    pacer->beginStroke();
    m_view.route(sample);
    if (!stroking && m_view.stroking())
        requestStrokeEdgeFrame(pacer->dirtyArea(), fullBefore, paintedBefore);
    else
        m_view.repaint();
}

void MMouseInput::clearGesture()
{
    m_held = false;
    m_restTimer.stop();
    m_parts.router->forgetPress();
    m_parts.sampler->clear();
}

void MMouseInput::move(QMouseEvent *e)
{
    const QScopedValueRollback<bool> handling(m_handling, true);
    m_pointer = e->localPos();
    m_modifiers = e->modifiers();
    MInputSampler *sampler = m_parts.sampler;
    MSampleRouter *router = m_parts.router;
    const QPointF canvasPosition = m_parts.transform->mapFromView(e->localPos());
    if (!sampler->buttonDown()) {
        if (sampler->fill(e, canvasPosition, router->toolSize()))
            router->deliver(&sampler->sample());
        return;
    }
    const QPointF step = e->localPos() - m_lastViewPosition;
    const QPointF panDelta(roundHalfUp(step.x()), roundHalfUp(step.y()));
    if (panDelta.x() != 0.0 || panDelta.y() != 0.0)
        m_lastViewPosition = e->localPos();
    const int button = sampler->pressedButton();
    const int function = m_parts.functions->function(-1, button, int(e->modifiers()));
    if (function == MMouseFunctions::CanvasDrag || (m_parts.keys->spaceDown() && button == Qt::LeftButton)) {
        m_parts.transform->translate(panDelta);
        sampler->viewMoved();
        m_view.repaint();
        return;
    }
    if (sampler->drag(e, canvasPosition, router->toolSize()))
        m_restTimer.start();
}

void MMouseInput::release(QMouseEvent *e)
{
    const QScopedValueRollback<bool> handling(m_handling, true);
    m_restTimer.stop();
    MInputSampler *sampler = m_parts.sampler;
    m_held = false;
    if (m_releaseDone) {
        // The gesture already ended: the last button up closes it.
        if (e->buttons() == Qt::NoButton) {
            m_releaseDone = false;
            sampler->releaseButton();
        }
        return;
    }
    if (!(m_parts.keys->spaceDown() && sampler->pressedButton() == Qt::LeftButton)) {
            MFramePacer *pacer = m_parts.pacer;
        const bool stroking = m_view.stroking();
        const bool fullBefore = pacer->wholeWanted();
        const QRectF paintedBefore = m_view.paintedRect();
        MEvent *sample = sampler->release(e, m_parts.transform->mapFromView(e->localPos()), m_parts.router->toolSize());
        // The stroke ends with the last button up.
        if (stroking && e->buttons() == Qt::NoButton)
            presentStrokeEnd();
        m_view.route(sample);
        if (stroking && !m_view.stroking())
            requestStrokeEdgeFrame(pacer->strokeArea() | pacer->dirtyArea(), fullBefore, paintedBefore);
        else
            m_view.repaint();
    }
    sampler->releaseButton();
}

void MMouseInput::finishHeld()
{
    if (m_handling) {
        // A modal dialog the gesture's own event opened takes the release:
        // nothing ends the gesture later either.
        if (QApplication::activeModalWidget())
            m_held = false;
        return;
    }
    if (!m_held)
        return;
    // A tool's drag (not a stroke) leaves an item its release does not
    // place: it lands now, on the layer it was dragged over.
    const bool toolDrag = !m_view.stroking() && m_parts.router->pressDelivered();
    QMouseEvent release(QEvent::MouseButtonRelease, m_pointer, Qt::MouseButton(m_parts.sampler->pressedButton()),
                        Qt::NoButton, m_modifiers);
    this->release(&release);
    m_releaseDone = true;
    MTools *tools = m_parts.router->tools();
    if (toolDrag && tools)
        tools->placeDraggedItem();
}

void MMouseInput::finishDragBeforeLayerChange()
{
    if (m_held && !m_view.stroking() && m_parts.router->pressDelivered())
        finishHeld();
}

void MMouseInput::doubleClick(QMouseEvent *e)
{
    MInputSampler *sampler = m_parts.sampler;
    if (!sampler->fill(e, m_parts.transform->mapFromView(e->localPos()), m_parts.router->toolSize()))
        return;
    MEvent *sample = &sampler->sample();
    for (MControl *control : *m_parts.controls) {
        if (control->mouseDoubleClickEvent(sample)) {
            m_view.repaint();
            return;
        }
    }
    if (MTools *tools = m_parts.router->tools())
        tools->mouseDoubleClickEvent(sample);
    m_view.repaint();
}

// The press that starts a stroke and the release that ends it change the
// view only where the stroke drew and where the controls that hide during a
// stroke are: that frame is composited over those areas alone, unless
// something asked for the whole view or the document grew. A whole frame of
// a large view costs a software driver several times more.
void MMouseInput::requestStrokeEdgeFrame(const QRect &area, bool fullBefore, const QRectF &paintedBefore)
{
    if (fullBefore || area.isEmpty() || m_view.paintedRect() != paintedBefore) {
        m_view.repaint();
        return;
    }
    m_parts.pacer->requestEdgeFrame(area | controlsArea());
}

// Where the controls that hide during a stroke are.
QRect MMouseInput::controlsArea() const
{
    QRect area;
    for (MControl *control : *m_parts.controls) {
        if (control->visible())
            area |= control->rect().toAlignedRect().adjusted(-2, -2, 2, 2);
    }
    return area;
}

// The pen lifted: its last segment is shown at once, the stroke still drawn
// over its layer as while the pen was down. Merging it into the layer, with
// its undo records, costs a software driver a pass per tile; the frame after
// the merge (the stroke's edge frame) shows the merged layer.
void MMouseInput::presentStrokeEnd()
{
    MFramePacer *pacer = m_parts.pacer;
    const QRect shown = m_view.shownArea();
    if (pacer->wholeWanted() || pacer->waitingWhole() || !m_view.stroking() || shown.isEmpty())
        return;
    // The controls a stroke hides come back with it.
    const QRect frame = (pacer->dirtyArea() | controlsArea()) & shown;
    if (frame.isEmpty())
        return;
    pacer->setDirtyArea(frame);
    m_view.paintPenLifted(frame);
}
