/*
 * Helpers for view tests: setting up OpenGL and the default document size, sending synthetic mouse
 * input, and reading a view's frames back as images. Reading back works the same way for both
 * sources: a blit from the chosen framebuffer into a plain offscreen buffer, then a copy to a
 * QImage. The view's context is made current for the read and released afterwards, and the view's
 * own framebuffer is bound again.
 */
#include "mtestview.h"

#include "mlogger.h"
#include "mopengl.h"
#include "msettings.h"
#include "mwidget.h"

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QOpenGLContext>
#include <QOpenGLExtraFunctions>
#include <QOpenGLFramebufferObject>
#include <QWidget>

namespace MTestView {

bool prepare(const QSize &documentSize)
{
    // Nothing is written to the settings when OpenGL fails, so a false result leaves them as they
    // were.
    if (!MOpenGL::instance()->initialize())
        return false;
    MSettings::instance()->set_defaultWidth(documentSize.width());
    MSettings::instance()->set_defaultHeight(documentSize.height());
    return true;
}

void mouse(QWidget *widget, int type, const QPointF &position, Qt::MouseButton button, Qt::MouseButtons buttons)
{
    // The global position comes from the widget's mapping, so handlers that read either position
    // see the same point.
    QMouseEvent event(QEvent::Type(type), position, widget->mapToGlobal(position.toPoint()), button, buttons,
                      Qt::NoModifier);
    // sendEvent delivers synchronously: the widget has handled the event when this returns.
    QApplication::sendEvent(widget, &event);
}

void click(QWidget *widget, const QPointF &position)
{
    // The press carries the left button in its buttons; the release carries none, as a real
    // release does.
    mouse(widget, QEvent::MouseButtonPress, position, Qt::LeftButton, Qt::LeftButton);
    mouse(widget, QEvent::MouseButtonRelease, position, Qt::LeftButton, Qt::NoButton);
}

namespace {
QImage readBack(MWidget *view, unsigned int framebuffer)
{
    // The blit and the buffer object need the view's context current, or they would act on
    // whatever context was current before.
    view->makeCurrent();
    QOpenGLExtraFunctions *f = view->context()->extraFunctions();
    // The size is in device pixels: a view of 800 x 600 at a ratio of 2 gives 1600 x 1200, the
    // real size of its buffers.
    const QSize size = view->size() * view->devicePixelRatioF();
    QOpenGLFramebufferObject copy(size);
    // The frame buffer may be multisampled: the blit resolves it.
    f->glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
    f->glBindFramebuffer(GL_DRAW_FRAMEBUFFER, copy.handle());
    // Source and target rectangles have the same size. A multisample resolve needs that, and
    // GL_NEAREST, so no scaling happens.
    f->glBlitFramebuffer(0, 0, size.width(), size.height(), 0, 0, size.width(), size.height(), GL_COLOR_BUFFER_BIT,
                         GL_NEAREST);
    // The view's default framebuffer is bound again, so painting after the read-back does not land
    // in the temporary copy.
    f->glBindFramebuffer(GL_FRAMEBUFFER, view->defaultFramebufferObject());
    const QImage image = copy.toImage();
    view->doneCurrent();
    return image;
}
} // namespace

QImage lastFrame(MWidget *view)
{
    return readBack(view, view->defaultFramebufferObject());
}

QImage frameTarget(MWidget *view)
{
    // A frame target object of 0 means the view has none, and the result is then a null QImage.
    return view->frameTargetObject() == 0 ? QImage() : readBack(view, view->frameTargetObject());
}

} // namespace MTestView
