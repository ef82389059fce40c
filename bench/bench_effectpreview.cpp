// What a view frame of a layer with an effect costs as views draw it now
// (the effect's loops bounded, the effect drawn in parts, each waited for)
// beside the path before (the program as written, drawn whole), and the
// bounded program drawn whole (what the bound alone costs): a painted
// 2000 x 2000 layer in a 1920 x 1080 view at zoom 1 and 0.5, under a blur
// that loops and a colour effect that does not. Rounds alternate the two
// paths; medians with their ranges, and the machine's load.

#include "benchfigures.h"
#include "benchcanvas.h"
#include "mcanvas.h"
#include "mdocumentrenderer.h"
#include "mpaintparams.h"
#include "mshaderlist.h"
#include "mshaderprogramlist.h"
#include "msloweffects.h"
#include "mpaintengine.h"
#include "mtestcanvas.h"
#include "mtestdocumentview.h"
#include "mtesteffect.h"
#include "mtexturelayer.h"
#include "mtransform.h"

#include <QElapsedTimer>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QOpenGLShaderProgram>
#include <QOpenGLVertexArrayObject>

#include <cstdio>
#include <vector>

namespace {
constexpr int documentSize = 2000;
constexpr int rounds = 9;  // alternated: each path runs this often

const QString kBlur = QStringLiteral("float texel = 1.0 / f_textureSize;\n"
                                     "vec4 sum = vec4(0.0);\n"
                                     "float weights = 0.0;\n"
                                     "for (int i = -3; i <= 3; ++i) {\n"
                                     "    for (int j = -3; j <= 3; ++j) {\n"
                                     "        vec2 offset = vec2(i, j) / 3.0;\n"
                                     "        float weight = exp(-2.0 * dot(offset, offset));\n"
                                     "        sum += texture(f_currentLayerTexture, v_texCoords0 + offset * 2.0 * texel)"
                                     " * weight;\n"
                                     "        weights += weight;\n"
                                     "    }\n"
                                     "}\n"
                                     "f_color = sum / weights * f_opacity;\n");
const QString kInvert = QStringLiteral("vec4 layer = texture(f_currentLayerTexture, v_texCoords0);\n"
                                       "f_color = vec4(layer.a - layer.rgb, layer.a) * f_opacity;\n");

QString range(const std::vector<double> &v)
{
    return QStringLiteral("%1 ms [%2-%3]")
        .arg(BenchFigures::median(v), 0, 'f', 1)
        .arg(BenchFigures::percentile(v, 0.0), 0, 'f', 1)
        .arg(BenchFigures::percentile(v, 1.0), 0, 'f', 1);
}

int measure(MTestDocumentView &view)
{
    MCanvas *canvas = view.canvas();
    MShaderList effects;
    canvas->setEffects(&effects);
    canvas->makeCurrent();
    MTestCanvas::paintRect(canvas->layers()->at(0), canvas->paper()->paintedRect().toRect(),
                           qRgba(200, 100, 60, 255));
    MShaderProgramList *programs = canvas->shaderProgramList();

    // Each effect twice: as compiled now, and with its program rebuilt from
    // the source as written (the path before).
    struct Effect
    {
        const char *name;
        QString body;
        MTestEffect *now = nullptr;
        MTestEffect *before = nullptr;
    };
    std::vector<Effect> cases{{"blur (loops)", kBlur}, {"invert (no loop)", kInvert}};
    int serial = 0;
    for (Effect &e : cases) {
        e.now = new MTestEffect(QStringLiteral("{5A1C0D1E-0000-4000-8000-0000000001%1}").arg(++serial, 2, 10,
                                                                                              QLatin1Char('0')),
                                e.body);
        e.before = new MTestEffect(QStringLiteral("{5A1C0D1E-0000-4000-8000-0000000001%1}").arg(++serial, 2, 10,
                                                                                                 QLatin1Char('0')),
                                   e.body);
        effects.append(e.now);
        effects.append(e.before);
        view.makeCurrent();
        if (!programs->programFor(e.now->id()) || !programs->programFor(e.before->id()))
            return 1;
        QOpenGLShaderProgram *old = programs->program(e.before->id());
        old->removeAllShaders();
        if (!old->addShaderFromSourceFile(QOpenGLShader::Vertex, QStringLiteral(":/shaders/basic_vert.glsl"))
            || !old->addShaderFromSourceCode(QOpenGLShader::Fragment, e.before->buildFragmentSource(nullptr))
            || !old->link()) {
            std::fprintf(stderr, "the program as written does not build\n");
            return 1;
        }
    }

    view.makeCurrent();
    QOpenGLVertexArrayObject vertexArray;
    vertexArray.create();
    QOpenGLFunctions *f = view.context()->functions();
    MTextureLayer *layer = canvas->layers()->at(0);
    // One view frame of the layer under the effect, finished.
    const auto frameMs = [&](MTestEffect *effect, bool bounded) {
        layer->set_shaderId(effect->id(), &effects);
        view.makeCurrent();
        MPaintParams params;
        params.context = view.context();
        params.parts = canvas->parts();
        params.rect = canvas->paper()->paintedRect();
        params.programList = programs;
        params.viewport = QRectF(QPointF(0, 0), QSizeF(view.size()));
        params.transform = view.transform();
        params.vertexArray = &vertexArray;
        params.matchLevel = true;
        params.limitEffectTime = bounded;
        f->glFinish();
        QElapsedTimer timer;
        timer.start();
        f->glClearColor(0.5f, 0.5f, 0.5f, 1.0f);
        f->glClear(GL_COLOR_BUFFER_BIT);
        canvas->renderer()->draw(&params);
        f->glFinish();
        return double(timer.nsecsElapsed()) / 1e6;
    };

    std::printf("effect preview, a painted %d x %d layer in a 1920 x 1080 view; load %s\n", documentSize, documentSize,
                qPrintable(BenchFigures::loadAverages()));
    for (const double scale : {1.0, 0.5}) {
        view.setScale(scale);
        view.transform()->setCentre(canvas->paper()->paintedRect().center());
        for (const Effect &e : cases) {
            // Warm-up: the driver builds its code for each program on first use.
            frameMs(e.now, true);
            frameMs(e.before, false);
            std::vector<double> now;
            std::vector<double> whole;
            std::vector<double> before;
            for (int round = 0; round < rounds; ++round) {
                // Each order in turn, so that no path always follows another.
                const int order = round % 3;
                for (int i = 0; i < 3; ++i) {
                    switch ((order + i) % 3) {
                    case 0:
                        now.push_back(frameMs(e.now, true));
                        break;
                    case 1:
                        whole.push_back(frameMs(e.now, false));
                        break;
                    default:
                        before.push_back(frameMs(e.before, false));
                        break;
                    }
                }
            }
            const bool off = canvas->paintEngine()->slowEffects()->isSwitchedOff(layer->shaderState());
            std::printf("zoom %.2f %-18s now (bounded loops, in parts): %s | bounded loops, whole: %s | before (loops as"
                        " written, whole): %s | now/before %.2fx, whole/before %.2fx%s\n",
                        scale, e.name, qPrintable(range(now)), qPrintable(range(whole)), qPrintable(range(before)),
                        BenchFigures::median(now) / BenchFigures::median(before),
                        BenchFigures::median(whole) / BenchFigures::median(before), off ? " (switched off!)" : "");
            std::fflush(stdout);
        }
    }
    std::printf("load after: %s\n", qPrintable(BenchFigures::loadAverages()));
    layer->set_shaderId(QString(), &effects);
    view.shutDown();
    return 0;
}
} // namespace

int main(int argc, char **argv)
{
    return BenchCanvas::run<MTestDocumentView>(argc, argv, documentSize, measure);
}
