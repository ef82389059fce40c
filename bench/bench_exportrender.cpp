// What the render of File > Export as image costs for a painted layer of
// 8000 x 8000 pixels beside one of 2000 x 2000, in one run, rounds
// alternating the two, the layer plain and with invert live: the time per
// pixel of each, the longest the window's thread went without its events
// (the largest gap between the ticks of a 10 ms timer) and how soon the
// progress dialog showed, the window's own progress handing the events over
// between the render's bands; and the longest gap of the time line's export of
// the large picture as one frame, its file written. Medians with their ranges,
// and the load.

#include "benchpainted.h"
#include "mcanvas.h"
#include "mdocumentevents.h"
#include "mdocumentrenderer.h"
#include "mlayerstack.h"
#include "mpaintengine.h"
#include "mpaper.h"
#include "mshaderlist.h"
#include "msloweffects.h"
#include "mtestcanvas.h"
#include "mtestdocumentview.h"
#include "mtesteffect.h"
#include "mtestglcontext.h"
#include "mtexturelayer.h"
#include "mworkprogress.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPainterPath>
#include <QProgressDialog>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <memory>
#include <vector>

namespace {
constexpr int rounds = 3;
const QString kInvert = QStringLiteral("vec4 layer = texture(f_currentLayerTexture, v_texCoords0);\n"
                                       "f_color = vec4(layer.a - layer.rgb, layer.a) * f_opacity;\n");

struct Figures
{
    std::vector<double> nsPerPixel;
    std::vector<double> longestGap;
    std::vector<double> progressShown;
};

// One render of the whole picture as Export asks for it; false when none came.
bool renderOnce(MTestDocumentView *view, const QString &effect, MShaderList *effects, Figures *figures)
{
    MCanvas *canvas = view->canvas();
    MTextureLayer *layer = canvas->layers()->at(0);
    layer->set_shaderId(effect, effects);
    BenchPainted::settle(view);
    MWorkProgress progress(view);
    canvas->parts().events->setProgress(&progress);
    qint64 shown = -1;
    const QRectF painted = canvas->paper()->paintedRect();
    QImage image;
    BenchPainted::GapWatch gaps;
    gaps.watch([&]() {
        image = canvas->renderer()->renderToImage(QStringLiteral("basic"), int(painted.width()), int(painted.height()),
                                                  QPainterPath(), true, true, {});
    }, [&shown](qint64 now) {
        if (shown < 0 && qobject_cast<QProgressDialog *>(QApplication::activeModalWidget()))
            shown = now;
    });
    canvas->parts().events->setProgress(nullptr);
    if (image.isNull()) {
        std::fprintf(stderr, "No render of %d x %d pixels (the log says why)\n", int(painted.width()),
                     int(painted.height()));
        return false;
    }
    figures->nsPerPixel.push_back(double(gaps.took) / (painted.width() * painted.height()));
    figures->longestGap.push_back(double(gaps.longest) / 1e6);
    figures->progressShown.push_back(shown < 0 ? -1.0 : double(shown) / 1e6);
    return true;
}

// The time line's export of the picture as one frame, its file written: the
// longest gap between the window's events; false when nothing was written.
bool exportFrameOnce(MTestDocumentView *view, const QString &folder, std::vector<double> *longestGap)
{
    MCanvas *canvas = view->canvas();
    canvas->layers()->at(0)->set_shaderId(QString(), nullptr);
    BenchPainted::settle(view);
    MWorkProgress progress(view);
    canvas->parts().events->setProgress(&progress);
    bool told = false;
    MFileResult result;
    BenchPainted::GapWatch gaps;
    gaps.watch([&]() { result = canvas->renderer()->exportLayersAsPng(folder, QStringLiteral("f-"), false, false, &told); });
    canvas->parts().events->setProgress(nullptr);
    if (!result.isDone()) {
        std::fprintf(stderr, "No frame written: %s\n", qPrintable(result.reason));
        return false;
    }
    longestGap->push_back(double(gaps.longest) / 1e6);
    return true;
}
} // namespace

int main(int argc, char **argv)
{
    MTestGLContext::prepareSharedContexts();
    QApplication application(argc, argv);
    if (!BenchCanvas::prepare(2000))
        return 1;
    MShaderList effects;
    auto *invert = new MTestEffect(QStringLiteral("{5A1C0D1E-0000-4000-8000-000000000301}"), kInvert);
    effects.append(invert);
    auto small = BenchPainted::document(2000, &effects);
    auto large = BenchPainted::document(8000, &effects);
    if (!small || !large)
        return 1;
    std::printf("Render for Export of painted layers of 2000 x 2000 and 8000 x 8000, plain and with invert live, "
                "%d rounds alternated; load %s\n",
                rounds, qPrintable(BenchFigures::loadAverages()));
    std::fflush(stdout);
    // Warm-up: the driver builds its code for the programs on first use.
    Figures warm;
    for (const QString &effect : {QString(), invert->id()}) {
        if (!renderOnce(small.get(), effect, &effects, &warm))
            return 1;
    }
    // [effect][large]
    Figures figures[2][2];
    for (int round = 0; round < rounds; ++round) {
        const bool smallFirst = round % 2 == 0;
        for (int withEffect = 0; withEffect < 2; ++withEffect) {
            for (int i = 0; i < 2; ++i) {
                const bool isLarge = (i == 0) != smallFirst;
                if (!renderOnce(isLarge ? large.get() : small.get(), withEffect ? invert->id() : QString(), &effects,
                                &figures[withEffect][isLarge]))
                    return 1;
            }
        }
    }
    for (int withEffect = 0; withEffect < 2; ++withEffect) {
        const char *kind = withEffect ? "invert live" : "plain";
        for (int isLarge = 0; isLarge < 2; ++isLarge) {
            const Figures &f = figures[withEffect][isLarge];
            std::printf("%s, %s: %s per pixel, longest gap %s, progress shown after %s (-1: never)\n",
                        isLarge ? "8000 x 8000" : "2000 x 2000", kind, qPrintable(BenchPainted::range(f.nsPerPixel, "ns")),
                        qPrintable(BenchPainted::range(f.longestGap, "ms")),
                        qPrintable(BenchPainted::range(f.progressShown, "ms")));
        }
        std::printf("%s, per pixel 8000 / 2000: %.2fx\n", kind,
                    BenchFigures::median(figures[withEffect][1].nsPerPixel)
                        / BenchFigures::median(figures[withEffect][0].nsPerPixel));
    }
    // The time line's export of the large picture, its file written too.
    QTemporaryDir frames;
    std::vector<double> frameGaps;
    for (int round = 0; round < rounds; ++round) {
        if (!frames.isValid() || !exportFrameOnce(large.get(), frames.path(), &frameGaps))
            return 1;
    }
    std::printf("8000 x 8000, the time line's export of one frame, written: longest gap %s\n",
                qPrintable(BenchPainted::range(frameGaps, "ms")));
    std::printf("load after: %s\n", qPrintable(BenchFigures::loadAverages()));
    large->shutDown();
    small->shutDown();
    return 0;
}
