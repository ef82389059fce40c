/*
 * Sets a paint request back to its defaults, gives the device pixel ratio it draws at, and makes
 * its context current on its own surface.
 */
#include "mpaintparams.h"

#include <QGuiApplication>
#include <QOpenGLContext>

MPaintParams::MPaintParams(QObject *parent)
    : QObject(parent)
{
    // The constructor goes through reset, so a new params and a reset one start equal.
    reset();
}

void MPaintParams::reset()
{
    context = nullptr;
    parts = MDocumentParts();
    rect = QRectF();
    clipToPaintedRect = true;
    layer = nullptr;
    underLayer = nullptr;
    m_programName.clear();
    programList = nullptr;
    opacity = 1.0;
    smoothPixels = true;
    viewport = QRectF(0, 0, 1, 1);
    transform = nullptr;
    clipToSelection = false;
    timeLineMode = false;
    showPreviousFrame = false;
    firstLayerAsBackground = false;
    vertexArray = nullptr;
    useDevicePixelRatio = true;
    matchLevel = false;
    levelScale = 0.0;
    limitEffectTime = false;
    showEmptyPaper = false;
    showTiling = false;
}

double MPaintParams::pixelRatio() const
{
    // Without an application object, or with useDevicePixelRatio off, one device pixel per logical
    // pixel.
    return useDevicePixelRatio && qApp ? qApp->devicePixelRatio() : 1.0;
}

bool MPaintParams::makeCurrent()
{
    // A context without a surface answers false rather than being made current.
    if (!context || !context->surface())
        return false;
    return context->makeCurrent(context->surface());
}
