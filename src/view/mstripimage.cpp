#include "mstripimage.h"

#include "mglstateguard.h"
#include "mpaintengine.h"
#include "mpaintparams.h"
#include "mtexturelayer.h"

#include <QOpenGLContext>
#include <QOpenGLExtraFunctions>
#include <QOpenGLFramebufferObject>

bool MStripImage::Square::operator==(const Square &other) const
{
    return layer && !unsettled && !other.unsettled && layer == other.layer && pixels == other.pixels && color == other.color
        && opacity == other.opacity && revision == other.revision && tiles == other.tiles;
}

MStripImage::MStripImage() = default;

MStripImage::~MStripImage() = default;

void MStripImage::release()
{
    m_target.reset();
    m_squares.clear();
}

bool MStripImage::draw(MPaintParams *params, const QSize &deviceSize, const QRectF &page,
                       const QVector<Square> &squares, const std::function<bool(int)> &drawSquare)
{
    if (!params || !params->context || !params->parts.isValid() || deviceSize.isEmpty())
        return false;
    QOpenGLExtraFunctions *f = params->context->extraFunctions();
    QRect bounds;
    for (const Square &square : squares)
        bounds |= square.pixels.adjusted(-1, -1, 1, 1);
    const bool whole = !m_target || m_target->size() != deviceSize || page != m_page;
    // Binding another frame buffer makes a software driver run what the
    // frame drew so far: a frame whose squares the image holds binds none.
    if (whole || m_squares != squares) {
        // Making a frame buffer object binds another: the frame's is put back.
        const MGlStateGuard frame;
        if (whole) {
            m_squares.clear();
            m_page = page;
            if (!m_target || m_target->size() != deviceSize)
                m_target.reset(new QOpenGLFramebufferObject(deviceSize, QOpenGLFramebufferObject::NoAttachment,
                                                            GL_TEXTURE_2D, GL_RGBA8));
            if (!m_target->isValid()) {
                m_target.reset();
                return false;
            }
        }
        f->glBindFramebuffer(GL_FRAMEBUFFER, m_target->handle());
        f->glDisable(GL_SCISSOR_TEST);
        f->glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
        if (whole)
            f->glClear(GL_COLOR_BUFFER_BIT);
        // The frame's rows run bottom-up; a pixel more on each side takes
        // in what a thumbnail's edges blend into.
        const auto clear = [&](const QRect &pixels) {
            const QRect area = pixels.adjusted(-1, -1, 1, 1);
            f->glEnable(GL_SCISSOR_TEST);
            f->glScissor(area.x(), deviceSize.height() - area.bottom() - 1, area.width(), area.height());
            f->glClear(GL_COLOR_BUFFER_BIT);
            f->glDisable(GL_SCISSOR_TEST);
        };
        // What the image holds and the frame no longer shows goes first:
        // a thumbnail that moved may come where another was.
        for (const Square &held : qAsConst(m_squares)) {
            if (!squares.contains(held))
                clear(held.pixels);
        }
        QVector<Square> held = squares;
        for (int i = 0; i < squares.size(); ++i) {
            if (m_squares.contains(squares.at(i)))
                continue;
            clear(squares.at(i).pixels);
            held[i].unsettled = !drawSquare(i);
            ++m_squaresDrawn;
        }
        m_squares = held;
    }
    if (bounds.isEmpty())
        return true;
    // Over the frame within the strip's squares only, and within the
    // frame's own scissor when it draws a part of the view.
    const MGlStateGuard state;
    QRect area(bounds.x(), deviceSize.height() - bounds.bottom() - 1, bounds.width(), bounds.height());
    if (f->glIsEnabled(GL_SCISSOR_TEST)) {
        GLint box[4] = {0, 0, 0, 0};
        f->glGetIntegerv(GL_SCISSOR_BOX, box);
        area &= QRect(box[0], box[1], box[2], box[3]);
        if (area.isEmpty())
            return true;
    }
    f->glEnable(GL_SCISSOR_TEST);
    f->glScissor(area.x(), area.y(), area.width(), area.height());
    params->parts.paintEngine->renderViewTexture(params, m_target->texture(), true);
    return true;
}
