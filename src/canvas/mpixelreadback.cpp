/*
 * Reads a texture tile's pixels into a GL pixel pack buffer and hands the bytes to a caller later.
 * start makes the buffer in the current context, records that context and its surface, and has the
 * tile read into it. finish maps the buffer, passes the pointer to use and releases the buffer.
 * finish and release both work through inContext, which switches to the recorded context only when
 * the current one does not share with it, then restores the previous one.
 */
#include "mpixelreadback.h"

#include "mlogger.h"
#include "mmemoryshortage.h"
#include "mopengl.h"
#include "mtexturetile.h"

#include <QOpenGLContext>
#include <QOpenGLExtraFunctions>

MPixelReadback::~MPixelReadback()
{
    release();
}

bool MPixelReadback::start(MTextureTile *tile, const QRect &area)
{
    release();
    QOpenGLContext *context = QOpenGLContext::currentContext();
    if (!tile || !context || area.isEmpty())
        return false;
    QOpenGLExtraFunctions *f = context->extraFunctions();
    // For example, a 64 x 32 area at 4 bytes per pixel needs 8192 bytes.
    m_bytes = area.width() * area.height() * tile->bytesPerPixel();
    GLint bound = 0;
    f->glGetIntegerv(GL_PIXEL_PACK_BUFFER_BINDING, &bound);
    f->glGenBuffers(1, &m_buffer);
    f->glBindBuffer(GL_PIXEL_PACK_BUFFER, m_buffer);
    MOpenGL::clearGlErrors();
    f->glBufferData(GL_PIXEL_PACK_BUFFER, m_bytes, nullptr, GL_STREAM_READ);
    // Errors were cleared just before, so only this allocation's out-of-memory error counts as
    // failure.
    const bool allocated = f->glGetError() != GL_OUT_OF_MEMORY;
    f->glBindBuffer(GL_PIXEL_PACK_BUFFER, GLuint(bound));
    // Recorded before the checks so that release can delete the buffer in its own context.
    m_context = context;
    m_surface = context->surface();
    m_area = area;
    if (!allocated) {
        MMemoryShortage::note();
        release();
        return false;
    }
    if (!tile->readPixelsToBuffer(m_buffer, area)) {
        release();
        return false;
    }
    return true;
}

bool MPixelReadback::finish(const std::function<bool(const uchar *)> &use)
{
    if (!m_buffer)
        return false;
    bool done = false;
    inContext([&](bool current) {
        if (!current)
            return;
        QOpenGLExtraFunctions *f = QOpenGLContext::currentContext()->extraFunctions();
        GLint bound = 0;
        f->glGetIntegerv(GL_PIXEL_PACK_BUFFER_BINDING, &bound);
        f->glBindBuffer(GL_PIXEL_PACK_BUFFER, m_buffer);
        MOpenGL::clearGlErrors();
        const auto *pixels = static_cast<const uchar *>(f->glMapBufferRange(GL_PIXEL_PACK_BUFFER, 0, m_bytes, GL_MAP_READ_BIT));
        if (pixels) {
            // The pointer is valid only inside use: the buffer is unmapped right after.
            done = use(pixels);
            f->glUnmapBuffer(GL_PIXEL_PACK_BUFFER);
        } else if (MMemoryShortage::noteGlError(f->glGetError())) {
            MLogger::systemError(QStringLiteral("Not enough memory to map the pack buffer of a tile's pixels"));
        } else {
            MLogger::systemError(QStringLiteral("Error during texture pixel read: the pack buffer cannot be mapped"));
        }
        f->glBindBuffer(GL_PIXEL_PACK_BUFFER, GLuint(bound));
    });
    // Released whether or not mapping worked, so each start serves at most one finish.
    release();
    return done;
}

void MPixelReadback::release()
{
    if (!m_buffer)
        return;
    inContext([this](bool current) {
        if (current)
            QOpenGLContext::currentContext()->extraFunctions()->glDeleteBuffers(1, &m_buffer);
    });
    // Without its context the buffer went with it.
    m_buffer = 0;
    m_bytes = 0;
    m_area = QRect();
}

void MPixelReadback::inContext(const std::function<void(bool)> &run)
{
    QOpenGLContext *previous = QOpenGLContext::currentContext();
    if (previous && m_context && QOpenGLContext::areSharing(previous, m_context)) {
        run(true);
        return;
    }
    QSurface *previousSurface = previous ? previous->surface() : nullptr;
    // When the recorded context cannot be made current, run gets false and no context is switched.
    const bool current = m_context && m_surface && m_context->makeCurrent(m_surface);
    run(current);
    if (!current)
        return;
    if (previous)
        previous->makeCurrent(previousSurface);
    else
        m_context->doneCurrent();
}
