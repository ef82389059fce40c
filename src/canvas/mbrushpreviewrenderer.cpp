/*
 * Draws a sample stroke of a brush into an image for brush previews. render copies the brush into
 * a plain sample and sets up a scratch canvas that uses the brush's effects. It strokes one sine
 * period across it, renders the painted area and scales that into the requested size inside a
 * 5-pixel margin. preview caches the image on the brush, and update redraws it with a
 * grey-and-white pair of colours.
 */
#include "mbrushpreviewrenderer.h"

#include "mbrush.h"
#include "mcanvas.h"
#include "mevent.h"
#include "mgeometry.h"
#include "mlogger.h"
#include "mopengl.h"

#include <QGuiApplication>
#include <QPainter>

#include <cmath>

namespace {
const QColor kPreviewColor(128, 128, 128);

// A plain copy, so that the sample stroke neither mixes colours nor erases
// and shows the brush's own shape, at a radius the picture can hold.
void copyForTheSample(const MBrush *brush, MBrush *sample)
{
    sample->copyFrom(brush);
    sample->setCompositionMode(0);
    sample->setInheritAlphaCurrent(false);
    sample->setInheritAlphaUnder(false);
    sample->setEraser(false);
    sample->setColorAbsorbtionRate(0.0);
    sample->setColorFlowingRate(1.0);
    // Clamped to the range 1 to 10: a radius of 25 becomes 10 and a radius of 0.3 becomes 1.
    const double radius = qMax(qMin(brush->radius(), 10.0), 1.0);
    sample->setBaseValue(MEnum::bsRadius, radius);
}

// One sine period, pressure 0.6 to 1.0, one sample every 50 ms.
void strokeTheSample(MCanvas *canvas, MBrush *sample, const QSize &size, const QColor &first, const QColor &second)
{
    const double r = sample->radius();
    // Leaves r + 5 free on each side. For a 200×100 picture with r = 10, length is 170 and
    // amplitude is 35.
    const double length = size.width() - 2 * (r + 5);
    const double amplitude = (size.height() - 2 * (r + 5)) / 2;
    const int samples = 40;
    const MStrokePaint paint{sample, first, second};
    MEvent event;
    float previousX = 0.0f;
    float previousY = 0.0f;
    double totalDistance = 0.0;
    for (int i = 0; i <= samples; ++i) {
        const double s = std::sin(2 * M_PI * i / samples);
        // x runs from -length/2 to +length/2 around 0, and y oscillates around half the height.
        const double x = length * i / samples - length / 2;
        const double y = amplitude * s + size.height() / 2.0;
        // The press has no previous point, so its direction and distance are zero.
        const float dx = i == 0 ? 0.0f : float(x) - previousX;
        const float dy = i == 0 ? 0.0f : float(y) - previousY;
        const double d = std::sqrt(double(dx) * dx + double(dy) * dy);
        totalDistance += d;
        previousX = float(x);
        previousY = float(y);
        // Forty-one events: a press, 39 moves and a release.
        event.type = i == 0 ? MEvent::Press : i == samples ? MEvent::Release : MEvent::Move;
        // With s between -1 and 1, pressure runs from 0.6 to 1.0.
        event.inputs[MEnum::biPressure] = 0.8 + 0.2 * s;
        event.inputs[MEnum::biPositionX] = x;
        event.inputs[MEnum::biPositionY] = y;
        event.inputs[MEnum::biDirectionX] = dx;
        event.inputs[MEnum::biDirectionY] = dy;
        event.inputs[MEnum::biDistanceToPrevious] = d;
        // Distance per millisecond, since each sample is 50 ms after the last.
        event.inputs[MEnum::biSpeed] = d / 50;
        event.inputs[MEnum::biTimeToPrevious] = 50;
        event.inputs[MEnum::biTotalTime] = 50.0 * i;
        event.inputs[MEnum::biTotalDistance] = totalDistance;
        canvas->stroke(&event, 0, paint);
    }
}
} // namespace

QImage MBrushPreviewRenderer::render(const MBrush *brush, const QSize &size, const QColor &first, const QColor &second)
{
    if (!brush)
        return QImage();
    // Drawing needs OpenGL contexts, which only a GUI application can make,
    // and the driver's limits (texture units) that the stamping pass binds by.
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()) || !MOpenGL::instance()->initialize()) {
        MLogger::systemError(QStringLiteral("Unable to draw a brush preview without OpenGL"));
        return QImage();
    }

    // The stroke uses a local copy, so the caller's brush is never changed.
    MBrush sample;
    copyForTheSample(brush, &sample);

    // A scratch document shares the scratch program list instead of compiling its own and does not
    // take a new-document name.
    MCanvas canvas(nullptr, MCanvas::ScratchDocument);
    // The engine is the brush's: found where the brush finds it.
    canvas.setEffects(brush->effects());
    canvas.initializeGL();
    if (!canvas.makeCurrent())
        return QImage();
    // The painted rectangle starts empty and extends itself, so the rectangle read back after the
    // stroke is what the stroke covered plus the 10-unit margin.
    canvas.paper()->setPaintedRect(QRectF());
    canvas.paper()->setAutoExtentSilently(true);
    canvas.paper()->setPaintMargin(10.0);
    canvas.paper()->setPaperType(MEnum::Colored);
    // Transparent paper, so only the stroke's pixels appear in the image.
    canvas.paper()->setPaperColor(Qt::transparent);
    strokeTheSample(&canvas, &sample, size, first, second);

    const QRectF painted = canvas.paper()->paintedRect();
    // The painted area is rendered at its own size with the "basic" program and scaled afterwards.
    const QImage rendered = canvas.renderer()->renderToImage(QStringLiteral("basic"), int(painted.width()),
                                                             int(painted.height()), QPainterPath(), true, true, {});

    // The result always has the requested size, and it stays fully transparent when nothing could
    // be rendered.
    QImage result(size, QImage::Format_ARGB32_Premultiplied);
    result.fill(Qt::transparent);
    if (!rendered.isNull()) {
        double scale = 1.0;
        // The painted area is fitted into the picture less 5 pixels on each side; the scale it
        // reports is not used here.
        const QRectF target = MGeometry::fitRect(painted, QRect(QPoint(0, 0), size).adjusted(5, 5, -5, -5), scale);
        QPainter painter(&result);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
        painter.drawImage(target, rendered);
    }
    // Called before the canvas leaves scope, so its GL resources go while its context can still be
    // made current.
    canvas.shutDown();
    return result;
}

QImage MBrushPreviewRenderer::render(const MBrush *brush, const QColor &first, const QColor &second)
{
    return render(brush, previewSize(), first, second);
}

QImage MBrushPreviewRenderer::preview(MBrush *brush)
{
    if (!brush)
        return QImage();
    // A brush is rendered only the first time its preview is asked for; update forces a redraw.
    if (brush->preview().isNull())
        update(brush);
    return brush->preview();
}

void MBrushPreviewRenderer::update(MBrush *brush)
{
    if (brush)
        brush->setPreview(render(brush, kPreviewColor, Qt::white));
}
