// Paste in new layer of a picture one pixel high and 100,000 wide, beside the
// same paste of a square of as many pixels and of a square over as many tiles
// (the baselines), in the same run. Each figure is the median of the runs,
// the undo that follows each run not counted.

#include "benchfigures.h"
#include "mcanvas.h"
#include "mtestcanvas.h"
#include "mtestglcontext.h"
#include "mundostack.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QOpenGLContext>
#include <QOpenGLFunctions>

#include <cmath>
#include <cstdio>
#include <vector>

namespace {
double pasteMs(MCanvas &canvas, const QImage &image, int runs)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        canvas.makeCurrent();
        QElapsedTimer timer;
        timer.start();
        canvas.layerEdits()->appendImage(QPointF(0, 0), image);
        canvas.context()->functions()->glFinish();
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
        canvas.undo();
    }
    return BenchFigures::median(times);
}

QImage picture(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(200, 40, 90));
    return image;
}
} // namespace

int main(int argc, char **argv)
{
    MTestGLContext::prepareSharedContexts();
    QGuiApplication application(argc, argv);
    const std::unique_ptr<MCanvas> document = MTestCanvas::createDocument(QSize(1000, 1000));
    if (!document) {
        std::fprintf(stderr, "no OpenGL 3.3 context\n");
        return 1;
    }
    MCanvas &canvas = *document;
    const int wide = 100000;
    const int tiles = (wide + 499) / 500;
    const int samePixels = int(std::lround(std::sqrt(double(wide))));
    const int sameTiles = int(std::lround(std::sqrt(double(tiles)))) * 500;
    const int runs = 5;
    std::printf("paste in a new layer, median of %d runs (load %.2f)\n", runs, BenchFigures::loadAverage());
    const double wideMs = pasteMs(canvas, picture(wide, 1), runs);
    const double pixelsMs = pasteMs(canvas, picture(samePixels, samePixels), runs);
    const double tilesMs = pasteMs(canvas, picture(sameTiles, sameTiles), runs);
    std::printf("%d x 1: %8.1f ms | %d x %d (as many pixels): %8.1f ms | %d x %d (as many tiles): %8.1f ms\n", wide,
                wideMs, samePixels, samePixels, pixelsMs, sameTiles, sameTiles, tilesMs);
    canvas.undoStack()->clear();
    canvas.shutDown();
    return 0;
}
