/*
 * Holds back frame requests that come within one interval of the last frame, and gathers their
 * areas for the frame that a single-shot timer asks for. It also tracks the dirty and stroke areas
 * that decide whether the next frame may recomposite only part of the view. Both request and
 * beginFrame clear what was waiting.
 */
#include "mframepacer.h"

#include <QTimer>

#include <cmath>

MFramePacer::MFramePacer(FrameRequest request, QObject *parent)
    : QObject(parent)
    , m_request(std::move(request))
    , m_timer(new QTimer(this))
{
    m_timer->setSingleShot(true);
    m_timer->setTimerType(Qt::PreciseTimer);
    connect(m_timer, &QTimer::timeout, this, &MFramePacer::paintWaiting);
}

bool MFramePacer::throttle(const QRect &area)
{
    // A request exactly one interval after the last frame waits too.
    const double interval = 1000.0 / m_frameRate;
    if (m_clock.isValid() && double(m_clock.elapsed()) <= interval) {
        if (area.isEmpty())
            m_waitingWhole = true;
        else
            m_waitingArea |= area;
        if (!m_timer->isActive())
            m_timer->start(qMax(0, int(std::ceil(interval - double(m_clock.elapsed())))));
        return false;
    }
    request(area);
    return true;
}

void MFramePacer::request(const QRect &area)
{
    m_timer->stop();
    // An empty area, or a wait for the whole view, widens the request to the whole view.
    m_request(area.isEmpty() || m_waitingWhole ? QRect() : area | m_waitingArea);
    m_waitingArea = QRect();
    m_waitingWhole = false;
    m_clock.restart();
}

void MFramePacer::framePainted()
{
    m_timer->stop();
    m_waitingArea = QRect();
    m_waitingWhole = false;
}

void MFramePacer::paintWaiting()
{
    if (m_waitingWhole || !m_waitingArea.isEmpty())
        request(m_waitingWhole ? QRect() : m_waitingArea);
}

void MFramePacer::changed(const QRect &area, bool stroke)
{
    if (area.isEmpty() || !stroke) {
        m_whole = true;
        return;
    }
    m_dirtyArea |= area;
    m_strokeArea |= area;
}

void MFramePacer::requestEdgeFrame(const QRect &area)
{
    m_whole = false;
    m_dirtyArea = area;
    m_edgeFrame = true;
    request(area);
}

QRect MFramePacer::beginFrame(const QRect &view, bool stroking, bool tiling, const QTransform &matrix)
{
    const QRect dirty = m_dirtyArea & view;
    // A frame draws alone only with a dirty part inside the view, during a stroke or an edge
    // frame, without tiling, and with the same matrix as the frame painted last.
    const bool alone = !m_whole && !dirty.isEmpty() && (stroking || m_edgeFrame) && !tiling && matrix == m_paintedMatrix;
    m_whole = false;
    m_paintingEdgeFrame = m_edgeFrame;
    m_edgeFrame = false;
    framePainted();
    m_paintedMatrix = matrix;
    m_dirtyArea = QRect();
    return alone ? dirty : QRect();
}
