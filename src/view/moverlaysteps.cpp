#include "moverlaysteps.h"

#include "mframetarget.h"
#include "mviewport.h"

#include <QPainter>
#include <QVector>

#include <utility>

namespace {
// While steps come at least this often, the picture under the overlay is
// kept for them.
constexpr qint64 keepPictureMs = 1000;
} // namespace

MOverlaySteps::MOverlaySteps(MFrameTarget *target)
    : m_target(target)
{
}

void MOverlaySteps::ask(const QRegion &area)
{
    m_asked.start();
    m_area |= area;
}

QRegion MOverlaySteps::take(const QRect &bounds)
{
    return std::exchange(m_area, QRegion()) & bounds;
}

void MOverlaySteps::frameDrawn(bool sampled, bool partial, const QRect &drawn, const QTransform &matrix)
{
    const bool keep = sampled && m_asked.isValid() && m_asked.elapsed() < keepPictureMs;
    m_pictureKept = keep && (!partial || m_pictureKept) && m_target->keep(drawn);
    m_keptMatrix = matrix;
    if (!keep)
        m_target->dropKept();
}

bool MOverlaySteps::canStep(const QTransform &matrix) const
{
    return m_pictureKept && m_keptMatrix == matrix && m_target->hasKept();
}

void MOverlaySteps::paint(const QRegion &area, int viewHeight, double ratio,
                          const std::function<void(QPainter *)> &drawOverlay, unsigned int into)
{
    // Each rectangle is drawn with a clip of its own: a clip of several
    // rectangles draws lines faint into the multisampled target. The copies
    // go together, as a software driver hands each switch of target to all
    // its threads.
    const QVector<QRect> parts = area.rectCount() <= MViewPort::mostOverlayParts
                                     ? QVector<QRect>(area.begin(), area.end())
                                     : QVector<QRect>{area.boundingRect()};
    QVector<QRect> device;
    for (const QRect &part : parts)
        device << MFrameTarget::deviceArea(part, viewHeight, ratio);
    QPainter painter(m_target->paintDevice());
    painter.beginNativePainting();
    for (const QRect &r : qAsConst(device))
        m_target->restore(r);
    painter.endNativePainting();
    for (const QRect &part : parts) {
        painter.setClipRect(part);
        drawOverlay(&painter);
    }
    painter.beginNativePainting();
    for (const QRect &r : qAsConst(device))
        m_target->resolve(r, into);
    m_target->bind();
    painter.endNativePainting();
    painter.end();
    ++m_count;
}
