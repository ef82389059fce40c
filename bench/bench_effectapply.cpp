// What Effects > Apply of invert costs on a painted layer of 8000 x 8000
// pixels beside one of 1000 x 1000, in one run, rounds alternating the two:
// the time per pixel of each, and the longest the window's thread went
// without its events meanwhile (the largest gap between the ticks of a
// 10 ms timer), the window's own progress handing them over between parts,
// and how long the view's first frame after it takes, which draws the layer
// changed; the same from the Cancel of an 8000 x 8000 Apply at half to its
// end, the take-back included.
// Beside them, the 8000 x 8000 Apply without a progress handler, in one go
// as it ran before it went in parts. Medians with their ranges, the load,
// and the peak resident memory.

#include "benchpainted.h"
#include "mcanvas.h"
#include "mdocumentevents.h"
#include "mlayeredits.h"
#include "mlayerstack.h"
#include "mpaintengine.h"
#include "mpaper.h"
#include "mshaderlist.h"
#include "msloweffects.h"
#include "mtestcanvas.h"
#include "mtestdocumentview.h"
#include "mtesteffect.h"
#include "mtestglcontext.h"
#include "mtestmemory.h"
#include "mtestprogress.h"
#include "mtexturelayer.h"
#include "mworkprogress.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <cstdio>
#include <memory>
#include <vector>

namespace {
constexpr int rounds = 5;
const QString kInvert = QStringLiteral("vec4 layer = texture(f_currentLayerTexture, v_texCoords0);\n"
                                       "f_color = vec4(layer.a - layer.rgb, layer.a) * f_opacity;\n");

struct Figures
{
    std::vector<double> nsPerPixel;
    std::vector<double> longestGap;
    // The view's first frame after the Apply, which draws the changed layer.
    std::vector<double> frameAfter;
};

// One Apply of the effect, undone after; false when it did not apply.
bool applyOnce(MTestDocumentView *view, const QString &effect, MShaderList *effects, bool inParts, Figures *figures)
{
    MCanvas *canvas = view->canvas();
    MTextureLayer *layer = canvas->layers()->at(0);
    layer->set_shaderId(effect, effects);
    BenchPainted::settle(view);
    MWorkProgress progress(view);
    canvas->parts().events->setProgress(inParts ? &progress : nullptr);
    bool applied = false;
    BenchPainted::GapWatch gaps;
    gaps.watch([&]() { applied = canvas->layerEdits()->applyEffect(); });
    canvas->parts().events->setProgress(nullptr);
    if (!applied || layer->hasShader()) {
        const QRectF painted = canvas->paper()->paintedRect();
        std::fprintf(stderr, "The Apply on %d x %d pixels was not done (the log says why)\n", int(painted.width()),
                     int(painted.height()));
        return false;
    }
    QElapsedTimer frame;
    frame.start();
    view->repaint();
    figures->frameAfter.push_back(double(frame.nsecsElapsed()) / 1e6);
    const QRectF painted = canvas->paper()->paintedRect();
    figures->nsPerPixel.push_back(double(gaps.took) / (painted.width() * painted.height()));
    figures->longestGap.push_back(double(gaps.longest) / 1e6);
    canvas->undo();
    return layer->hasShader();
}

// An Apply cancelled at half its parts: longestGap holds the longest the
// window went without its events from the Cancel to the end of the Apply,
// frameAfter the view's next frame; false when the Cancel did not leave
// the layer as it was.
bool cancelOnce(MTestDocumentView *view, const QString &effect, MShaderList *effects, Figures *figures)
{
    MCanvas *canvas = view->canvas();
    MTextureLayer *layer = canvas->layers()->at(0);
    layer->set_shaderId(effect, effects);
    BenchPainted::settle(view);
    QElapsedTimer clock;
    qint64 cancelled = -1;
    qint64 lastEvents = -1;
    qint64 longest = 0;
    MWorkProgress window(view);
    MTestProgress progress(canvas->parts().events, [&](const QString &, qint64 done, qint64 total) {
        if (cancelled < 0 && done * 2 >= total && done < total) {
            cancelled = clock.nsecsElapsed();
            lastEvents = cancelled;
            return false;
        }
        window.pass();
        return true;
    }, [&]() { window.pass(); });
    bool applied = false;
    BenchPainted::GapWatch gaps;
    clock.start();
    gaps.watch([&]() { applied = canvas->layerEdits()->applyEffect(); },
               [&](qint64) {
                   if (lastEvents < 0)
                       return;
                   const qint64 now = clock.nsecsElapsed();
                   longest = qMax(longest, now - lastEvents);
                   lastEvents = now;
               });
    if (lastEvents >= 0)
        longest = qMax(longest, clock.nsecsElapsed() - lastEvents);
    if (applied || cancelled < 0 || !layer->hasShader()) {
        std::fprintf(stderr, "The Apply was not cancelled as asked\n");
        return false;
    }
    figures->longestGap.push_back(double(longest) / 1e6);
    QElapsedTimer frame;
    frame.start();
    view->repaint();
    figures->frameAfter.push_back(double(frame.nsecsElapsed()) / 1e6);
    return true;
}
} // namespace

int main(int argc, char **argv)
{
    MTestGLContext::prepareSharedContexts();
    QApplication application(argc, argv);
    if (!BenchCanvas::prepare(1000))
        return 1;
    MShaderList effects;
    auto *invert = new MTestEffect(QStringLiteral("{5A1C0D1E-0000-4000-8000-000000000201}"), kInvert);
    effects.append(invert);
    auto small = BenchPainted::document(1000, &effects);
    auto large = BenchPainted::document(8000, &effects);
    if (!small || !large)
        return 1;
    std::printf("Apply of invert, painted layers of 1000 x 1000 and 8000 x 8000, %d rounds alternated; load %s\n",
                rounds, qPrintable(BenchFigures::loadAverages()));
    std::fflush(stdout);
    // Warm-up: the driver builds its code for the program on first use.
    Figures warm;
    if (!applyOnce(small.get(), invert->id(), &effects, true, &warm)
        || !applyOnce(large.get(), invert->id(), &effects, true, &warm))
        return 1;
    Figures smallFigures;
    Figures largeFigures;
    Figures largeWhole;
    Figures largeCancelled;
    for (int round = 0; round < rounds; ++round) {
        const bool smallFirst = round % 2 == 0;
        for (int i = 0; i < 2; ++i) {
            const bool isSmall = (i == 0) == smallFirst;
            if (!applyOnce(isSmall ? small.get() : large.get(), invert->id(), &effects, true,
                           isSmall ? &smallFigures : &largeFigures))
                return 1;
        }
        // The path before, one go, in every other round: it holds the window throughout.
        if (round % 2 == 1 && !applyOnce(large.get(), invert->id(), &effects, false, &largeWhole))
            return 1;
        if (!cancelOnce(large.get(), invert->id(), &effects, &largeCancelled))
            return 1;
    }
    std::printf("1000 x 1000, in parts: %s per pixel, longest gap %s, the view's next frame %s\n",
                qPrintable(BenchPainted::range(smallFigures.nsPerPixel, "ns")), qPrintable(BenchPainted::range(smallFigures.longestGap, "ms")),
                qPrintable(BenchPainted::range(smallFigures.frameAfter, "ms")));
    std::printf("8000 x 8000, in parts: %s per pixel, longest gap %s, the view's next frame %s\n",
                qPrintable(BenchPainted::range(largeFigures.nsPerPixel, "ns")), qPrintable(BenchPainted::range(largeFigures.longestGap, "ms")),
                qPrintable(BenchPainted::range(largeFigures.frameAfter, "ms")));
    std::printf("8000 x 8000, one go (before): %s per pixel, longest gap %s, the view's next frame %s\n",
                qPrintable(BenchPainted::range(largeWhole.nsPerPixel, "ns")), qPrintable(BenchPainted::range(largeWhole.longestGap, "ms")),
                qPrintable(BenchPainted::range(largeWhole.frameAfter, "ms")));
    std::printf("8000 x 8000, cancelled at half: longest gap from the Cancel %s, the view's next frame %s\n",
                qPrintable(BenchPainted::range(largeCancelled.longestGap, "ms")),
                qPrintable(BenchPainted::range(largeCancelled.frameAfter, "ms")));
    std::printf("per pixel, 8000 / 1000 in parts: %.2fx; in parts / one go at 8000: %.2fx\n",
                BenchFigures::median(largeFigures.nsPerPixel) / BenchFigures::median(smallFigures.nsPerPixel),
                BenchFigures::median(largeFigures.nsPerPixel) / BenchFigures::median(largeWhole.nsPerPixel));
    std::printf("load after: %s; peak resident %lld MB\n", qPrintable(BenchFigures::loadAverages()),
                MTestMemory::peakResident() >> 20);
    large->shutDown();
    small->shutDown();
    return 0;
}
