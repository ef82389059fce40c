/*
 * Gives tests a standalone OpenGL 3.3 core context on an offscreen surface with a reusable
 * framebuffer target, plus static helpers. prepareSharedContexts must run before the application
 * object is made, so that contexts share resources. glState and glErrors inspect whatever context
 * is current. bindTarget makes this context current and binds a target of the requested size,
 * which readTarget and readTargetRows then read back. compareImages checks a read-back against an
 * expected image within a per-channel tolerance.
 */
#include "mtestglcontext.h"

#include "mopengl.h"
#include "mtextureutility.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLExtraFunctions>
#include <QOpenGLFramebufferObject>
#include <QOpenGLFunctions>
#include <QSurfaceFormat>

#include <cstdlib>

void MTestGLContext::prepareSharedContexts()
{
    // Qt honours this attribute only when it is set before the application object exists.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QSurfaceFormat::setDefaultFormat(MOpenGL::defaultFormat());
}

QVector<int> MTestGLContext::glState()
{
    QOpenGLExtraFunctions *f = QOpenGLContext::currentContext()->extraFunctions();
    QVector<int> values;
    // The order is fixed, so two snapshots can be compared element by element to catch state
    // changed by the code under test.
    for (GLenum name : {GL_BLEND_SRC_RGB, GL_BLEND_DST_RGB, GL_BLEND_SRC_ALPHA, GL_BLEND_DST_ALPHA, GL_BLEND_EQUATION_RGB,
                        GL_BLEND_EQUATION_ALPHA, GL_DRAW_FRAMEBUFFER_BINDING, GL_READ_FRAMEBUFFER_BINDING,
                        GL_ACTIVE_TEXTURE}) {
        GLint value = 0;
        f->glGetIntegerv(name, &value);
        values << value;
    }
    GLint box[4] = {};
    f->glGetIntegerv(GL_VIEWPORT, box);
    values << box[0] << box[1] << box[2] << box[3];
    f->glGetIntegerv(GL_SCISSOR_BOX, box);
    values << box[0] << box[1] << box[2] << box[3];
    values << f->glIsEnabled(GL_BLEND) << f->glIsEnabled(GL_SCISSOR_TEST);
    GLfloat clear[4] = {};
    f->glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
    // The clear colour is scaled to 0..255 and rounded, so float noise does not make equal
    // snapshots differ.
    for (GLfloat channel : clear)
        values << qRound(channel * 255);
    GLint active = 0;
    f->glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
    // The loop switches the active unit to read each unit's sampler binding. The saved unit is
    // restored afterwards so the snapshot does not itself change state.
    for (GLenum unit = 0; unit < 4; ++unit) {
        GLint bound = 0;
        f->glActiveTexture(GL_TEXTURE0 + unit);
        f->glGetIntegerv(GL_SAMPLER_BINDING, &bound);
        values << bound;
    }
    f->glActiveTexture(GLenum(active));
    return values;
}

QString MTestGLContext::glErrors()
{
    QOpenGLContext *context = QOpenGLContext::currentContext();
    if (!context)
        return QStringLiteral("no current OpenGL context");
    QStringList errors;
    // The error queue is drained, with a cap of 16 entries to bound the loop. For example, 0x502
    // reads "OpenGL error 0x0502", and no errors gives an empty string.
    for (GLenum error = context->functions()->glGetError(); error != GL_NO_ERROR && errors.size() < 16;
         error = context->functions()->glGetError())
        errors.append(QStringLiteral("OpenGL error 0x%1").arg(error, 4, 16, QLatin1Char('0')));
    return errors.join(QStringLiteral(", "));
}

MTestGLContext::MTestGLContext()
{
    QSurfaceFormat format;
    format.setVersion(3, 3);
    format.setProfile(QSurfaceFormat::CoreProfile);
    format.setDepthBufferSize(24);
    format.setStencilBufferSize(8);

    m_context.reset(new QOpenGLContext());
    m_context->setFormat(format);
    // Sharing with the global context lets this context see textures made by the application's
    // contexts.
    if (QOpenGLContext::globalShareContext())
        m_context->setShareContext(QOpenGLContext::globalShareContext());
    // On a failed create or an invalid surface, the constructor returns early without setting
    // m_valid.
    if (!m_context->create())
        return;
    m_surface.reset(new QOffscreenSurface(QGuiApplication::primaryScreen()));
    m_surface->setFormat(m_context->format());
    m_surface->create();
    if (!m_surface->isValid())
        return;
    const QSurfaceFormat actual = m_context->format();
    // The driver may grant a different version than requested, so the granted format is checked
    // for at least 3.3.
    m_valid = m_context->makeCurrent(m_surface.get())
              && (actual.majorVersion() > 3 || (actual.majorVersion() == 3 && actual.minorVersion() >= 3));
}

MTestGLContext::~MTestGLContext()
{
    // The framebuffer is released only with the context current, because deleting it needs that
    // context.
    if (m_context && m_surface && m_context->makeCurrent(m_surface.get())) {
        m_target.reset();
        m_context->doneCurrent();
    }
}

bool MTestGLContext::makeCurrent()
{
    return m_context && m_surface && m_context->makeCurrent(m_surface.get());
}

bool MTestGLContext::bindTarget(int width, int height)
{
    if (!makeCurrent())
        return false;
    // Making a target binds texture 0 on the active unit: keep the one we have.
    if (!m_target || m_target->size() != QSize(width, height))
        m_target.reset(new QOpenGLFramebufferObject(width, height, QOpenGLFramebufferObject::NoAttachment, GL_TEXTURE_2D, GL_RGBA8));
    if (!m_target->isValid() || !m_target->bind())
        return false;
    // Stored as the view's target is.
    matchTileStorage(m_context->extraFunctions());
    return true;
}

QImage MTestGLContext::readTarget() const
{
    if (!m_target)
        return QImage();
    // The true argument flips the image, so row 0 is the top of the picture.
    return m_target->toImage(true).convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

QImage MTestGLContext::readTargetRows() const
{
    if (!m_target || !m_context)
        return QImage();
    // These rows are raw GL order, with the bottom row first, so an image built from them is
    // upside down compared with readTarget.
    QImage rows(m_target->width(), m_target->height(), QImage::Format_RGBA8888_Premultiplied);
    m_target->bind();
    QOpenGLFunctions *f = m_context->functions();
    // An alignment of 4 matches the 4-byte RGBA pixels, so the rows pack without padding into the
    // image's scanlines.
    f->glPixelStorei(GL_PACK_ALIGNMENT, 4);
    f->glReadPixels(0, 0, rows.width(), rows.height(), GL_RGBA, GL_UNSIGNED_BYTE, rows.bits());
    return rows;
}

bool MTestGLContext::compareImages(const QImage &actual, const QImage &expected, int tolerance, QString *message)
{
    if (actual.size() != expected.size()) {
        if (message)
            *message = QStringLiteral("size %1x%2, expected %3x%4")
                           .arg(actual.width()).arg(actual.height()).arg(expected.width()).arg(expected.height());
        return false;
    }
    // Both images are converted to one format so their pixels compare directly.
    const QImage a = actual.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage e = expected.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < a.height(); ++y) {
        const QRgb *ra = reinterpret_cast<const QRgb *>(a.constScanLine(y));
        const QRgb *re = reinterpret_cast<const QRgb *>(e.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            const QRgb pa = ra[x], pe = re[x];
            // The pixel's difference is its largest single-channel gap. For #80ff0000 against
            // #7eff0000 the difference is 2, which fails at tolerance 1.
            const int diff = std::max({std::abs(qRed(pa) - qRed(pe)), std::abs(qGreen(pa) - qGreen(pe)),
                                       std::abs(qBlue(pa) - qBlue(pe)), std::abs(qAlpha(pa) - qAlpha(pe))});
            // Only the first pixel beyond tolerance, in row order, is reported.
            if (diff > tolerance) {
                if (message)
                    *message = QStringLiteral("pixel (%1, %2) is #%3, expected #%4")
                                   .arg(x).arg(y)
                                   .arg(pa, 8, 16, QLatin1Char('0'))
                                   .arg(pe, 8, 16, QLatin1Char('0'));
                return false;
            }
        }
    }
    return true;
}
