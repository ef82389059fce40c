/*
 * Keeps a multisampled frame buffer with a paint device drawing into it, a single-sampled
 * composite buffer, and a multisampled copy of the picture under the overlay. ensure makes the
 * target again when its size or ratio changes, and drops the copy then. resolve, keep and restore
 * all go through copyArea, each clipping its area to the target's size first. Each GL step needs a
 * current context.
 */
#include "mframetarget.h"

#include "mtextureutility.h"

#include <QOpenGLContext>
#include <QOpenGLExtraFunctions>
#include <QOpenGLFramebufferObject>
#include <QOpenGLPaintDevice>

#include <cmath>

namespace {
// A painter's draws land in the target, whatever a native pass bound between them.
class TargetPaintDevice : public QOpenGLPaintDevice
{
public:
    TargetPaintDevice(QOpenGLFramebufferObject *target, double ratio)
        : QOpenGLPaintDevice(target->size())
        , m_target(target)
    {
        setDevicePixelRatio(ratio);
    }

    // Called by the paint engine before it draws, so a painter's draws go back to the target after
    // another pass bound a different frame buffer.
    void ensureActiveTarget() override { m_target->bind(); }

private:
    QOpenGLFramebufferObject *m_target;
};
} // namespace

MFrameTarget::MFrameTarget(int samples)
    : m_samples(samples)
{
}

MFrameTarget::~MFrameTarget() = default;

bool MFrameTarget::ensure(const QSize &deviceSize, double devicePixelRatio, bool *fresh)
{
    *fresh = false;
    if (deviceSize.isEmpty() || !QOpenGLContext::currentContext())
        return false;
    // The same size and ratio with a device already made keep the picture, and fresh stays false.
    if (m_target && m_target->size() == deviceSize && m_device
        && m_device->devicePixelRatioF() == devicePixelRatio)
        return true;
    // The device points into the old target and the copy has its size, so both go before the
    // target is replaced.
    m_device.reset();
    m_kept.reset();
    QOpenGLFramebufferObjectFormat format;
    format.setSamples(m_samples);
    format.setAttachment(QOpenGLFramebufferObject::CombinedDepthStencil);
    m_target.reset(new QOpenGLFramebufferObject(deviceSize, format));
    // After a failure no target is held, so isValid is false and handle is 0.
    if (!m_target->isValid()) {
        m_target.reset();
        return false;
    }
    m_device.reset(new TargetPaintDevice(m_target.get(), devicePixelRatio));
    *fresh = true;
    return true;
}

bool MFrameTarget::isValid() const
{
    return m_target != nullptr;
}

unsigned int MFrameTarget::handle() const
{
    return m_target ? m_target->handle() : 0;
}

void MFrameTarget::bind()
{
    if (m_target)
        m_target->bind();
}

QPaintDevice *MFrameTarget::paintDevice() const
{
    return m_device.get();
}

namespace {
// Copies the area between two frame buffers, whatever the scissor, and leaves
// the one copied into bound.
void copyArea(unsigned int from, unsigned int into, const QRect &r)
{
    QOpenGLExtraFunctions *f = QOpenGLContext::currentContext()->extraFunctions();
    f->glBindFramebuffer(GL_READ_FRAMEBUFFER, from);
    f->glBindFramebuffer(GL_DRAW_FRAMEBUFFER, into);
    // An empty area copies nothing but still leaves into bound.
    if (!r.isEmpty()) {
        // A blit keeps to the scissor: a partial frame's must not cut it.
        const bool scissor = f->glIsEnabled(GL_SCISSOR_TEST);
        f->glDisable(GL_SCISSOR_TEST);
        // The rectangle is the same on both sides, as a blit that resolves a multisampled buffer
        // into a single-sampled one requires.
        f->glBlitFramebuffer(r.x(), r.y(), r.x() + r.width(), r.y() + r.height(), r.x(), r.y(), r.x() + r.width(),
                             r.y() + r.height(), GL_COLOR_BUFFER_BIT, GL_NEAREST);
        if (scissor)
            f->glEnable(GL_SCISSOR_TEST);
    }
    f->glBindFramebuffer(GL_FRAMEBUFFER, into);
}
} // namespace

void MFrameTarget::resolve(const QRect &area, unsigned int into)
{
    if (!m_target || !QOpenGLContext::currentContext())
        return;
    // Clipping keeps the blit inside both buffers: the area (-5,0,20,10) on a 100x100 target
    // copies (0,0,15,10).
    copyArea(m_target->handle(), into, area & QRect(QPoint(0, 0), m_target->size()));
}

bool MFrameTarget::keep(const QRect &area)
{
    if (!m_target || !QOpenGLContext::currentContext())
        return false;
    if (!m_kept || m_kept->size() != m_target->size()) {
        QOpenGLFramebufferObjectFormat format;
        format.setSamples(m_target->format().samples());
        // The internal format matches the target too, since a blit between multisampled buffers
        // needs formats that agree.
        format.setInternalTextureFormat(m_target->format().internalTextureFormat());
        m_kept.reset(new QOpenGLFramebufferObject(m_target->size(), format));
        if (!m_kept->isValid()) {
            m_kept.reset();
            // A failure also binds the target again, so the caller finds the target bound either
            // way.
            m_target->bind();
            return false;
        }
    }
    copyArea(m_target->handle(), m_kept->handle(), area & QRect(QPoint(0, 0), m_target->size()));
    // copyArea left the copy bound.
    m_target->bind();
    return true;
}

void MFrameTarget::restore(const QRect &area)
{
    if (!m_target || !m_kept || !QOpenGLContext::currentContext())
        return;
    copyArea(m_kept->handle(), m_target->handle(), area & QRect(QPoint(0, 0), m_target->size()));
}

void MFrameTarget::dropKept()
{
    m_kept.reset();
}

void MFrameTarget::release()
{
    m_kept.reset();
    m_composite.reset();
    m_device.reset();
    m_target.reset();
}

QOpenGLFramebufferObject *MFrameTarget::composite(const QSize &size, double devicePixelRatio)
{
    // Only a ratio of exactly 1.0 gets a composite; 2.0 or 1.5 gets null.
    if (devicePixelRatio != 1.0)
        return nullptr;
    // A change of size makes a new buffer, with no depth or stencil attached.
    if (!m_composite || m_composite->size() != size) {
        m_composite.reset(new QOpenGLFramebufferObject(size, QOpenGLFramebufferObject::NoAttachment, GL_TEXTURE_2D,
                                                       GL_RGBA8));
        if (!m_composite->isValid()) {
            m_composite.reset();
            return nullptr;
        }
        // Outside a partial frame's scissor it is never copied: nothing of
        // an earlier frame is needed in it.
        m_composite->bind();
        matchTileStorage(QOpenGLContext::currentContext()->extraFunctions());
    }
    return m_composite.get();
}

QRect MFrameTarget::deviceArea(const QRect &area, int viewHeight, double ratio)
{
    // Rows are flipped to count from the bottom and scaled, with the origin floored and the size
    // ceiled: the area (10,20,30,40) in a view 100 high at ratio 2 gives x 20, y (100-59-1)*2 =
    // 80, width 60 and height 80.
    return QRect(int(std::floor(area.x() * ratio)), int(std::floor((viewHeight - area.bottom() - 1) * ratio)),
                 int(std::ceil(area.width() * ratio)), int(std::ceil(area.height() * ratio)));
}
