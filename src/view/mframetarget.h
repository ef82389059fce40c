#pragma once

#include <QRect>
#include <QSize>

#include <memory>

class QOpenGLFramebufferObject;
class QOpenGLPaintDevice;
class QPaintDevice;

// The view's multisampled frame, kept from one frame to the next: a frame
// draws into it, then resolves into the widget's own frame buffer only the
// area it drew. Resolving a whole large view costs a software driver about as
// much as drawing a stroke's frame.
class MFrameTarget
{
public:
    explicit MFrameTarget(int samples);
    ~MFrameTarget();

    // A target of that many device pixels, with the current context; false
    // when none can be made (frames then draw into the widget's own). Fresh
    // tells whether it was made now, holding nothing of earlier frames.
    bool ensure(const QSize &deviceSize, double devicePixelRatio, bool *fresh);
    bool isValid() const;
    // The target's frame buffer object; 0 without one.
    unsigned int handle() const;
    // Binds the target, when there is one.
    void bind();
    // What a painter draws into the target with.
    QPaintDevice *paintDevice() const;
    // Copies the area (device pixels, rows from the bottom, as a scissor box)
    // into the frame buffer given, leaving that one bound.
    void resolve(const QRect &area, unsigned int into);
    // An area of a view that high, in its own coordinates, as device pixels
    // the way resolve takes them.
    static QRect deviceArea(const QRect &area, int viewHeight, double ratio);
    // The single-sampled target of the view's size where frames of whole
    // pixels are composited before they are copied into the multisampled
    // one; made when missing, null at another ratio than one (whole canvas
    // pixels are whole device pixels only there) or when none can be made.
    QOpenGLFramebufferObject *composite(const QSize &size, double devicePixelRatio);
    // A copy of the target's picture under the overlay, for frames that
    // draw the overlay alone over it. Keep copies the area (as resolve takes
    // it) of the target into the copy, made when missing; false when none
    // can be made. Restore copies the area of the copy back into the target.
    // Both leave the target bound.
    bool keep(const QRect &area);
    bool hasKept() const { return m_kept != nullptr; }
    void restore(const QRect &area);
    void dropKept();
    // Gives the GL objects back, with their context current.
    void release();

private:
    int m_samples;
    std::unique_ptr<QOpenGLFramebufferObject> m_target;
    std::unique_ptr<QOpenGLPaintDevice> m_device;
    std::unique_ptr<QOpenGLFramebufferObject> m_composite;
    // Multisampled as the target, so that a restored area is the very picture.
    std::unique_ptr<QOpenGLFramebufferObject> m_kept;
};
