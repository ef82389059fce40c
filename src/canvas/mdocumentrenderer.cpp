#include "mdocumentrenderer.h"

#include "masidejob.h"
#include "mdocumentevents.h"
#include "mdocumenthold.h"
#include "meffectrun.h"
#include "mgeometry.h"
#include "mgpudevice.h"
#include "mlargeimage.h"
#include "mlayerstack.h"
#include "mlogger.h"
#include "mmemoryshortage.h"
#include "mpaintengine.h"
#include "mpaintparams.h"
#include "mpaper.h"
#include "mprogressrelay.h"
#include "msavefile.h"
#include "mselection.h"
#include "mtexturelayer.h"
#include "mtransform.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QImageWriter>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QOpenGLFunctions>
#include <QPolygonF>
#include <QScopeGuard>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

MDocumentRenderer::MDocumentRenderer(const MDocumentParts &parts)
    : m_parts(parts)
{
}

void MDocumentRenderer::draw(MPaintParams *params)
{
    m_parts.flushStrokes();
    m_parts.paintEngine->renderPaper(params);
    m_parts.paintEngine->renderLayers(params);
    m_parts.paintEngine->renderSelection(params);
}

QImage MDocumentRenderer::renderToImage(const QString &programName, int width, int height,
                                        const QPainterPath &clipPath, bool drawBackground, bool drawAllLayers,
                                        const QList<MTextureLayer *> &layers, QString *why, bool *told)
{
    QList<MTextureLayer *> drawn = layers;
    // The current layer alone is drawn as the view shows it, its live
    // effect with it.
    const bool current = !drawAllLayers && drawn.isEmpty() && m_parts.layers->current();
    if (current)
        drawn.append(m_parts.layers->current());
    const auto program = [&](const MTextureLayer *layer) {
        return current && layer->hasShader() && layer->isShaderActive() ? layer->shaderId() : programName;
    };
    // The rows drawn with their effects.
    QList<int> rows = drawAllLayers ? MEffectRun::shownRows(m_parts) : QList<int>();
    for (MTextureLayer *layer : qAsConst(drawn)) {
        if (!drawAllLayers && layer && layer->hasShader() && program(layer) == layer->shaderId())
            rows << m_parts.layers->indexOf(layer);
    }
    return renderToImage(width, height, clipPath, drawBackground, rows, [&](MPaintParams *params) {
        params->setProgramName(programName);
        if (drawAllLayers) {
            m_parts.paintEngine->renderLayers(params);
            return;
        }
        for (MTextureLayer *layer : qAsConst(drawn)) {
            params->layer = layer;
            params->opacity = 1.0;
            params->setProgramName(program(layer));
            // An effect may read the layer under it, as in the view.
            params->underLayer = params->programName() != programName
                ? m_parts.layers->at(m_parts.layers->indexOf(layer) - 1)
                : nullptr;
            m_parts.paintEngine->applyProgram(params);
        }
    }, why, told);
}

QImage MDocumentRenderer::renderToImage(int width, int height, const QPainterPath &clipPath, bool drawBackground,
                                        const QList<int> &effectRows,
                                        const std::function<void(MPaintParams *)> &drawLayers, QString *why,
                                        bool *told)
{
    const auto refuse = [why](const QString &message) {
        const QString line = MLogger::systemError(message);
        if (why)
            *why = line;
        return QImage();
    };
    if (!m_parts.finishLoading())
        return QImage();
    MEffectRun run(m_parts, renderStep());
    if (!run.admit(effectRows)) {
        if (told)
            *told = true;
        if (why)
            *why = run.refusal();
        return QImage();
    }
    if (!m_parts.device->makeCurrent())
        return refuse(QStringLiteral("Unable to make current context"));
    // The image shows every stamp placed so far.
    m_parts.flushStrokes();
    // A size the driver cannot render would give a blank or broken image
    // that looks like a success.
    const int limit = maximumRenderSize();
    if (width <= 0 || height <= 0 || width > limit || height > limit) {
        return refuse(QStringLiteral("Unable to render an image of %1 x %2 pixels (the limit is %3)")
                          .arg(width)
                          .arg(height)
                          .arg(limit));
    }
    // Within whole pixels, one for one as the full render draws them: a
    // limited render is a crop of the full one, never a resampled copy.
    const QRectF source = clipPath.isEmpty() ? m_parts.paper->paintedRect() : QRectF(clipPixels(clipPath));
    if (!clipPath.isEmpty() && source.isEmpty())
        return refuse(QStringLiteral("Unable to render an image of the selection: it holds no whole pixel"));
    QOpenGLFramebufferObjectFormat format;
    format.setSamples(0);
    format.setMipmap(false);
    format.setInternalTextureFormat(GL_RGBA8);
    format.setTextureTarget(GL_TEXTURE_2D);
    format.setAttachment(QOpenGLFramebufferObject::NoAttachment);
    // The picture is drawn in bands of rows, each whole and read back
    // before the next: a large one, or one with slow effects, leaves the
    // window answering between them, and may be cancelled there. The frame
    // buffer holds one band, which draws the tiles it covers and no others.
    const int rows = qBound(1, bandPixels / width, height);
    const int bands = (height + rows - 1) / rows;
    QOpenGLFramebufferObject target(width, rows, format);
    if (!target.isValid() || MMemoryShortage::failsNow(MMemoryShortage::FrameBuffer) || !target.bind()) {
        // Of a size and format the driver takes: it found no room for it.
        MMemoryShortage::note();
        return refuse(QStringLiteral("Not enough memory for a frame buffer of %1 x %2 pixels").arg(width).arg(height));
    }
    MPaintParams params;
    params.context = m_parts.device->context();
    params.parts = m_parts;
    params.programList = m_parts.device->programs();
    params.vertexArray = m_parts.device->vertexArrayObject();
    params.viewport = QRectF(0, 0, width, height);
    params.useDevicePixelRatio = false;
    params.rect = source;
    MTransform transform;
    transform.reset();
    const QPointF outputCentre = params.viewport.center();
    transform.setTranslation(outputCentre - transform.map(source.center()));
    double scale = 1.0;
    MGeometry::fitRect(source, params.viewport, scale);
    transform.setScale(scale, outputCentre);
    params.transform = &transform;
    const QPointF translation = transform.translation();

    QImage image = MLargeImage::make(width, height, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull()) {
        MMemoryShortage::note();
        return refuse(QStringLiteral("Not enough memory for an image of %1 x %2 pixels").arg(width).arg(height));
    }
    QByteArray band(int(qint64(width) * rows * 4), Qt::Uninitialized);
    for (int i = 0; i < bands; ++i) {
        // Before the first band too: the progress counts from the start.
        if (!run.advance(i, bands)) {
            // The painter cancelled it: nothing more to tell.
            if (told)
                *told = true;
            if (why)
                *why = QCoreApplication::translate("MCanvas", "Cancelled");
            return QImage();
        }
        // The window's frames drew in contexts of their own meanwhile.
        if (!m_parts.device->makeCurrent() || !target.bind())
            return refuse(QStringLiteral("Unable to make current context"));
        // The band's rows of the picture, moved up by whole pixels to the
        // frame buffer's: each pixel drawn as in one pass over the picture.
        const int top = i * rows;
        const int count = qMin(rows, height - top);
        params.viewport = QRectF(0, 0, width, count);
        transform.setTranslation(translation - QPointF(0, top));
        QOpenGLFunctions *f = m_parts.device->context()->functions();
        f->glViewport(0, 0, width, count);
        f->glEnable(GL_SCISSOR_TEST);
        f->glScissor(0, 0, width, count);
        f->glClearColor(0, 0, 0, 0);
        f->glClear(GL_COLOR_BUFFER_BIT);
        if (drawBackground)
            m_parts.paintEngine->renderPaper(&params);
        drawLayers(&params);
        // Whatever was drawn, paper and all layers alike, is cut to a
        // selection that is no rectangle in one pass, so that every way of
        // rendering it gives the same pixels.
        if (!clipPath.isEmpty() && !isRectangle(clipPath))
            m_parts.paintEngine->renderSelectionMask(&params);
        m_parts.device->makeCurrent();
        target.bind();
        f->glDisable(GL_SCISSOR_TEST);
        f->glPixelStorei(GL_PACK_ALIGNMENT, 4);
        // Read as the image holds its pixels, one 32-bit ARGB word each:
        // the rows need only their order turned, the frame buffer's going
        // from the bottom up.
        f->glReadPixels(0, 0, width, count, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, band.data());
        const size_t rowBytes = size_t(width) * 4;
        for (int y = 0; y < count; ++y)
            std::memcpy(image.scanLine(top + y), band.constData() + size_t(count - 1 - y) * rowBytes, rowBytes);
    }
    target.release();
    run.advance(bands, bands);
    return image;
}

int MDocumentRenderer::maximumRenderSize()
{
    return m_parts.device->makeCurrent() ? m_parts.device->maximumRenderSize() : 0;
}

QRect MDocumentRenderer::clipPixels(const QPainterPath &clipPath)
{
    const QRectF bounds = clipPath.boundingRect();
    // The pixels the bounds hold at least half of, as a selection's outline counts them.
    const auto edge = [](double v) { return int(std::floor(v + 0.5)); };
    const QPoint topLeft(edge(bounds.left()), edge(bounds.top()));
    return QRect(topLeft, QSize(edge(bounds.right()) - topLeft.x(), edge(bounds.bottom()) - topLeft.y()));
}

bool MDocumentRenderer::isRectangle(const QPainterPath &path)
{
    const QList<QPolygonF> polygons = path.toFillPolygons();
    if (polygons.size() != 1)
        return false;
    QPolygonF corners = polygons.first();
    if (corners.size() > 1 && corners.first() == corners.last())
        corners.removeLast();
    if (corners.size() != 4)
        return false;
    // Four corners, each edge along an axis.
    for (int i = 0; i < 4; ++i) {
        const QPointF &a = corners.at(i);
        const QPointF &b = corners.at((i + 1) % 4);
        if (!qFuzzyCompare(a.x(), b.x()) && !qFuzzyCompare(a.y(), b.y()))
            return false;
    }
    return true;
}

QString MDocumentRenderer::renderStep()
{
    return QCoreApplication::translate("MCanvas", "Render the picture");
}

QImage MDocumentRenderer::flattenedImage(const QString &programName)
{
    const QRectF painted = m_parts.paper->paintedRect();
    return renderToImage(programName, int(painted.width()), int(painted.height()), QPainterPath(), true, true, {});
}

QImage MDocumentRenderer::grabLayerSized(MTextureLayer *layer, const QString &programName, int width, int height)
{
    return renderToImage(programName, width, height, QPainterPath(), false, false, {layer});
}

QImage MDocumentRenderer::grabLayer(MTextureLayer *layer, const QString &programName)
{
    const QRectF painted = m_parts.paper->paintedRect();
    return grabLayerSized(layer, programName, int(painted.width()), int(painted.height()));
}

QRectF MDocumentRenderer::layerBoundingRect(MTextureLayer *layer)
{
    if (!m_parts.finishLoading())
        return QRectF();
    if (!layer)
        return QRectF();
    const QImage image = grabLayer(layer, QStringLiteral("basic"));
    int minX = image.width();
    int minY = image.height();
    int maxX = 0;
    int maxY = 0;
    for (int y = 0; y < image.height(); ++y) {
        const quint32 *row = reinterpret_cast<const quint32 *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (row[x] == 0)
                continue;
            minX = qMin(minX, x);
            maxX = qMax(maxX, x);
            minY = qMin(minY, y);
            maxY = qMax(maxY, y);
        }
    }
    if (minX > maxX || minY > maxY)
        return QRectF();
    const QRectF painted = m_parts.paper->paintedRect();
    return QRectF(painted.left() + minX, painted.top() + minY, maxX - minX + 1, maxY - minY + 1);
}

QImage MDocumentRenderer::copyImage(bool selectionOnly, QString *why)
{
    if (!m_parts.finishLoading())
        return QImage();
    MTextureLayer *layer = m_parts.layers->current();
    if (!layer)
        return QImage();
    QImage image;
    if (selectionOnly) {
        const QPainterPath path = m_parts.selection->path();
        const QRect pixels = clipPixels(path);
        image = renderToImage(QStringLiteral("blit"), pixels.width(), pixels.height(), path, false, false, {layer},
                              why);
    } else {
        const QRectF painted = m_parts.paper->paintedRect();
        image = renderToImage(QStringLiteral("blit"), int(painted.width()), int(painted.height()), QPainterPath(),
                              false, false, {layer}, why);
    }
    return image;
}

QImage MDocumentRenderer::frameImage(int row, bool background, QString *why, bool *told)
{
    const QRectF painted = m_parts.paper->paintedRect();
    QList<int> rows{row};
    if (background && row != 0)
        rows << 0;
    return renderToImage(int(painted.width()), int(painted.height()), QPainterPath(), false, rows,
                         [this, row, background](MPaintParams *params) {
                             params->firstLayerAsBackground = background;
                             m_parts.paintEngine->renderFrame(params, row);
                         }, why, told);
}

int MDocumentRenderer::exportedFrameCount(bool background) const
{
    if (!m_parts.isValid() || m_parts.layers->count() == 0)
        return 0;
    return m_parts.layers->count() - (background ? 1 : 0);
}

QString MDocumentRenderer::frameFileName(const QString &baseName, int number)
{
    return baseName + QStringLiteral("%1.png").arg(number, 4, 10, QLatin1Char('0'));
}

namespace {
// The path as it lies on the disk: links followed as far as the path
// exists, the rest as written.
QString resolvedPath(const QString &path)
{
    QString existing = QDir::cleanPath(path);
    QStringList rest;
    while (!QFileInfo::exists(existing)) {
        const QString up = QFileInfo(existing).path();
        if (up == existing)
            break;
        rest.prepend(QFileInfo(existing).fileName());
        existing = up;
    }
    QString resolved = QFileInfo(existing).canonicalFilePath();
    if (resolved.isEmpty())
        resolved = existing;
    return rest.isEmpty() ? resolved : QDir::cleanPath(resolved + QLatin1Char('/') + rest.join(QLatin1Char('/')));
}

bool isWithin(const QString &path, const QString &root)
{
    return path == root || path.startsWith(root.endsWith(QLatin1Char('/')) ? root : root + QLatin1Char('/'));
}
} // namespace

QString MDocumentRenderer::frameNamePrefix(const QString &baseName)
{
    return baseName.mid(baseName.lastIndexOf(QLatin1Char('/')) + 1);
}

QString MDocumentRenderer::frameFolder(const QString &folder, const QString &baseName)
{
    const QString root = QDir::cleanPath(QDir(folder).absolutePath());
    // The last part of a frame's path is its file name, never "." or "..".
    const QString frame = QDir::cleanPath(root + QLatin1Char('/') + frameFileName(baseName, 1));
    const QString landing = QFileInfo(frame).path();
    if (!isWithin(landing, root) || !isWithin(resolvedPath(landing), resolvedPath(root)))
        return QString();
    return landing;
}

MFileResult MDocumentRenderer::exportLayersAsPng(const QString &folder, const QString &baseName, bool reverse,
                                                  bool background, bool *told)
{
    const auto refuse = [&folder](const QString &why) {
        return MFileResult(WriteNotOpened, MLogger::systemError(
                                   QStringLiteral("Unable to export layers to %1: %2").arg(folder, why)));
    };
    if (!m_parts.isValid() || m_parts.layers->count() == 0)
        return refuse(QStringLiteral("no layer to export"));
    // The frames are of one document: nothing replaces it between two.
    const MDocumentHold hold(m_parts.events);
    if (!QFileInfo(folder).isDir())
        return refuse(QStringLiteral("no such folder"));
    const QString landing = frameFolder(folder, baseName);
    if (landing.isEmpty())
        return refuse(QStringLiteral("the file name prefix %1 leads out of the folder").arg(baseName));
    if (!QFileInfo(landing).isDir())
        return refuse(QStringLiteral("no such folder %1").arg(landing));
    const QString namePrefix = frameNamePrefix(baseName);
    const int count = m_parts.layers->count();
    // The background is under every frame, not a frame of its own: the time
    // line plays the rows above it.
    const int first = background ? 1 : 0;
    // Every frame is checked before anything is written: the effects its
    // render runs, its size, and what stands at its name.
    QList<int> rows;
    for (int row = first; row < count; ++row)
        rows << row;
    if (background)
        rows << 0;
    {
        MEffectRun check(m_parts, renderStep());
        if (!check.admit(rows)) {
            if (told)
                *told = true;
            return MFileResult(WriteNotOpened, check.refusal());
        }
    }
    const QRectF painted = m_parts.paper->paintedRect();
    const int limit = maximumRenderSize();
    if (painted.width() < 1 || painted.height() < 1 || painted.width() > limit || painted.height() > limit) {
        return refuse(QStringLiteral("frames of %1 x %2 pixels are past the largest the driver renders, %3")
                          .arg(painted.width())
                          .arg(painted.height())
                          .arg(limit));
    }
    // Each frame is written beside its name, which it takes only once all
    // are written: a refusal, a failure or a Cancel on the way leaves the
    // folder as it was.
    std::vector<std::unique_ptr<MSaveFile>> files;
    QStringList paths;
    for (int row = count - 1; row >= first; --row) {
        const int number = reverse ? row - first + 1 : count - row;
        const QString path = landing + QLatin1Char('/') + frameFileName(namePrefix, number);
        auto file = std::make_unique<MSaveFile>(path);
        if (!file->open(QIODevice::WriteOnly))
            return refuse(QStringLiteral("unable to save %1: %2").arg(path, file->errorString()));
        files.push_back(std::move(file));
        paths << path;
    }
    // The frames are one step to the painter: one progress runs across
    // them, each frame's render and write a share of it, and ends once the
    // last frame is written, or with a Cancel or a failure on the way.
    MDocumentEvents *events = m_parts.events;
    MProgressHandler *window = events ? events->progressHandler() : nullptr;
    const qint64 frames = count - first;
    constexpr qint64 share = 1000;
    qint64 frame = 0;
    QString shownStep;
    bool ended = false;
    // A Cancel ends the whole export, even one clicked as a frame's render
    // ended, whose run no longer asks.
    bool cancelled = false;
    MProgressRelay shares(window, [&](const QString &step, qint64 done, qint64 total) {
        if (cancelled)
            return false;
        if (total < 0)
            return window->step(step, done, total);
        // A frame's render ending is not the end of the export.
        const qint64 overall = frame * share + qBound<qint64>(0, done, total) * (share - 1) / qMax<qint64>(1, total);
        shownStep = step;
        const bool going = window->step(step, overall, frames * share);
        cancelled = !going;
        ended = !going;
        return going;
    });
    if (events && window)
        events->setProgress(&shares);
    const auto restore = qScopeGuard([&]() {
        if (events && window) {
            events->setProgress(window);
            if (!ended && !shownStep.isEmpty())
                window->step(shownStep, 1, 1);
        }
    });
    for (int row = count - 1, i = 0; row >= first; --row, ++i) {
        frame = i;
        QString why;
        bool frameTold = false;
        const QImage image = frameImage(row, background, &why, &frameTold);
        // An effect its door refused, or the painter's Cancel: told already.
        if (frameTold) {
            if (told)
                *told = true;
            return MFileResult(WriteNotOpened, why);
        }
        if (image.isNull())
            return refuse(QStringLiteral("unable to render the frame of %1").arg(paths.at(i)));
        // Encoding a large frame takes seconds: it goes on a thread of its
        // own, the window answering meanwhile and the progress going on. A
        // Cancel then ends the export once the frame is written.
        MSaveFile *file = files.at(size_t(i)).get();
        bool written = false;
        bool stopped = false;
        QString reason;
        MAsideJob::run(
            [&]() {
                QImageWriter writer(file, "png");
                written = writer.write(image) && !file->hasError();
                if (!written)
                    reason = file->hasError() ? file->errorString() : writer.errorString();
            },
            [&]() {
                if (!stopped && events && !events->progress(renderStep(), share - 1, share))
                    stopped = true;
            });
        if (!written) {
            return MFileResult(WriteIncomplete, MLogger::systemError(QStringLiteral("Unable to save %1: %2")
                                                                         .arg(paths.at(i), reason)));
        }
        if (stopped || cancelled) {
            MLogger::log(QStringLiteral("Export of the frames cancelled after %1 of %2").arg(i + 1).arg(frames));
            if (told)
                *told = true;
            return MFileResult(WriteNotOpened, QCoreApplication::translate("MCanvas", "Cancelled"));
        }
    }
    MFileResult result;
    for (size_t i = 0; i < files.size(); ++i) {
        // The first one missing says why.
        if (!files.at(i)->commit() && result.isDone()) {
            result = MFileResult(WriteIncomplete, MLogger::systemError(QStringLiteral("Unable to save %1: %2")
                                                                           .arg(paths.at(int(i)),
                                                                                files.at(i)->errorString())));
        }
    }
    return result;
}
