/*
 * Copies a tile's texture back into a CPU buffer tile. init makes, in one context, a set of
 * pixel-pack buffers, each large enough for one tile, and the MFrameBuffer tied to that context.
 * download makes the context current, runs init on first use, and attaches the texture to a
 * framebuffer. It then reads the pixels through a pack buffer that it maps, or straight into the
 * tile's memory when the 3.3 core functions are missing, and restores the caller's read, draw and
 * pack bindings. release deletes the buffers and, in the framebuffer's own context, its
 * framebuffer, after which init may run again.
 */
#include "mtexturetransfert.h"

#include "mbuffertile.h"
#include "mframebuffer.h"
#include "mlogger.h"
#include "mopengl.h"
#include "mtexturetile.h"

#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QOpenGLFunctions_3_3_Core>

#include <cstring>
#include <memory>

// The value-initialising new[] zero-fills m_buffers, so every name is 0 until init, as it is again
// after release.
MTextureTransfert::MTextureTransfert(int tileSize, int border, int bytesPerPixel, QObject *parent)
    : QObject(parent)
    , m_tileSize(tileSize)
    , m_border(border)
    , m_bytesPerPixel(bytesPerPixel)
    , m_buffers(new unsigned int[size_t(m_bufferCount)]())
{
}

// No context is current here: the GL objects go with release() or with their context.
MTextureTransfert::~MTextureTransfert()
{
    delete m_frameBuffer;
    delete[] m_buffers;
}

bool MTextureTransfert::makeCurrent(QOpenGLContext *context)
{
    // Nothing is done when the context is already current; otherwise it needs its own surface, and
    // a context without one fails here with a log entry.
    if (QOpenGLContext::currentContext() == context)
        return true;
    if (context->surface() && context->makeCurrent(context->surface()))
        return true;
    MLogger::systemError(QStringLiteral("Unable to make current context"));
    return false;
}

bool MTextureTransfert::init(QOpenGLContext *context)
{
    // Once initialised, this returns true at once for whatever context is passed, and the buffers
    // made first stay in use.
    if (m_initialized)
        return true;
    if (!context) {
        MLogger::systemError(QStringLiteral("Need a current context"));
        return false;
    }
    if (!makeCurrent(context))
        return false;
    QOpenGLFunctions *f = context->functions();
    adoptContext(context);
    f->glGenBuffers(m_bufferCount, m_buffers);
    for (int i = 0; i < m_bufferCount; ++i) {
        f->glBindBuffer(GL_PIXEL_PACK_BUFFER, m_buffers[i]);
        // Each buffer holds one tile: with the defaults, 4 × 512 × 512 = 1,048,576 bytes, so four
        // buffers reserve 4 MiB, left undefined until a read fills them.
        f->glBufferData(GL_PIXEL_PACK_BUFFER, qopengl_GLsizeiptr(m_bytesPerPixel) * m_tileSize * m_tileSize, nullptr,
                        GL_STREAM_READ);
    }
    // Unbound so that later reads in this context write to client memory rather than into a pack
    // buffer.
    f->glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    m_initialized = true;
    return true;
}

void MTextureTransfert::release(QOpenGLContext *context)
{
    if (!m_initialized)
        return;
    if (!context) {
        MLogger::systemError(QStringLiteral("Need a current context"));
        return;
    }
    if (!makeCurrent(context))
        return;
    QOpenGLFunctions *f = context->functions();
    // Another context's framebuffer name may stand for one of this context's.
    if (context == m_context) {
        // The GL framebuffer is detached and deleted only in its own context; from any other
        // context, only the wrapper below is freed.
        m_frameBuffer->detachTexture(0);
        m_frameBuffer->deleteFramebuffer();
    }
    f->glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    f->glDeleteBuffers(m_bufferCount, m_buffers);
    // Zeroed names let a later init start as if from construction.
    std::memset(m_buffers, 0, sizeof(unsigned int) * size_t(m_bufferCount));
    delete m_frameBuffer;
    m_frameBuffer = nullptr;
    m_context = nullptr;
    m_initialized = false;
}

// A framebuffer for transfers in this context; the previous one, if any, died
// with its own context (the pack buffers, shared, stay).
void MTextureTransfert::adoptContext(QOpenGLContext *context)
{
    delete m_frameBuffer;
    m_frameBuffer = new MFrameBuffer();
    m_context = context;
}

bool MTextureTransfert::download(QOpenGLContext *context, unsigned int texture, MBufferTile *tile)
{
    if (!tile) {
        MLogger::systemError(QStringLiteral("Invalid buffer"));
        return false;
    }
    // The read always fills tileSize × tileSize pixels, so a tile of another size or depth is
    // refused before anything is bound.
    if (tile->tileSize() != m_tileSize || tile->bytesPerPixel() != m_bytesPerPixel) {
        MLogger::systemError(QStringLiteral("Wrong buffer format"));
        return false;
    }
    if (!context) {
        MLogger::systemError(QStringLiteral("Need a current context"));
        return false;
    }
    if (!makeCurrent(context) || !tile->allocate())
        return false;
    if (!init(context)) {
        MLogger::systemError(QStringLiteral("Error during initialisation"));
        return false;
    }
    // m_context is a QPointer that turns null when the framebuffer's context is destroyed while
    // the buffers stay initialised; the current context then takes over with a new framebuffer.
    if (!m_context)
        adoptContext(context);
    QOpenGLFunctions *f = context->functions();
    // Framebuffers belong to one context; pack buffers are shared.
    std::unique_ptr<MFrameBuffer> foreign(context == m_context ? nullptr : new MFrameBuffer());
    MFrameBuffer *frameBuffer = foreign ? foreign.get() : m_frameBuffer;

    // Saved so the bindings changed by the attach and the read are put back on every path below.
    GLint readFramebuffer = 0, drawFramebuffer = 0, packBuffer = 0;
    f->glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &readFramebuffer);
    f->glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &drawFramebuffer);
    f->glGetIntegerv(GL_PIXEL_PACK_BUFFER_BINDING, &packBuffer);

    bool result = false;
    if (!frameBuffer->attachTexture(texture, 0)) {
        MLogger::systemError(QStringLiteral("Unable to attach texture"));
    } else if (auto *core = context->versionFunctions<QOpenGLFunctions_3_3_Core>(); core && core->initializeOpenGLFunctions()) {
        // With a pack buffer bound, the null pointer given to glReadPixels is an offset of 0 into
        // the buffer at m_currentBuffer.
        core->glBindBuffer(GL_PIXEL_PACK_BUFFER, m_buffers[m_currentBuffer]);
        // Pending errors are cleared so that the glGetError below reports only this read.
        MOpenGL::clearGlErrors();
        core->glReadPixels(0, 0, m_tileSize, m_tileSize, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        // A failed read would map whatever the buffer held before.
        const GLenum error = core->glGetError();
        if (error != GL_NO_ERROR) {
            MLogger::systemError(QStringLiteral("Error during texture pixel read: %1").arg(QString::number(error, 16).toUpper()));
        } else if (const void *mapped = core->glMapBuffer(GL_PIXEL_PACK_BUFFER, GL_READ_ONLY)) {
            std::memcpy(tile->data(), mapped, size_t(tile->byteSize()));
            core->glUnmapBuffer(GL_PIXEL_PACK_BUFFER);
            result = true;
        }
        core->glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    } else {
        // Without the core functions, the read goes straight into the tile's memory and counts as
        // success without an error check.
        f->glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
        f->glReadPixels(0, 0, m_tileSize, m_tileSize, GL_RGBA, GL_UNSIGNED_BYTE, tile->data());
        result = true;
    }
    // Runs on every path, even after a failed attach; a temporary framebuffer is deleted in this
    // context before the unique_ptr frees its wrapper.
    frameBuffer->detachTexture(0);
    if (foreign)
        foreign->deleteFramebuffer();

    f->glBindFramebuffer(GL_READ_FRAMEBUFFER, GLuint(readFramebuffer));
    f->glBindFramebuffer(GL_DRAW_FRAMEBUFFER, GLuint(drawFramebuffer));
    f->glBindBuffer(GL_PIXEL_PACK_BUFFER, GLuint(packBuffer));
    return result;
}

bool MTextureTransfert::downloadTile(QOpenGLContext *context, MTextureTile *textureTile, MBufferTile *tile)
{
    if (!textureTile) {
        MLogger::systemError(QStringLiteral("Need a texture tile"));
        return false;
    }
    // Only the texture name comes from the texture tile; every check and the read itself are done
    // by download.
    return download(context, textureTile->textureId(), tile);
}
