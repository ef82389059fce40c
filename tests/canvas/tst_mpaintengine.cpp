/*
 * Tests the paint engine and the GPU device's passes on a 2000 by 2000 test canvas, with the
 * canvas context made current before each test. passesLeaveTheStateTheyFound sets unusual GL
 * state, runs one pass and compares a snapshot of the state taken before and after. Further tests
 * check computeMvp's viewport and y-down projection, and that drawing with matchLevel stays within
 * per-channel limits of drawing without it. The rest cover layerTextureAt's fallback to the empty
 * texture and the caching of the paper texture.
 */
#include "mcanvas.h"
#include "mgpudevice.h"
#include "mlogger.h"
#include "mopengl.h"
#include "mpaintengine.h"
#include "mpaintparams.h"
#include "msettings.h"
#include "mtestcanvas.h"
#include "mtesteffect.h"
#include "mtestfolder.h"
#include "mtestglcontext.h"
#include "mtestlogwatch.h"
#include "mtexture.h"
#include "mtexturetile.h"
#include "mtextureutility.h"
#include "mtransform.h"

#include <QOpenGLContext>
#include <QOpenGLFunctions_3_3_Core>
#include <QOpenGLTexture>
#include <QOpenGLVertexArrayObject>
#include <QTest>

#include <cmath>
#include <memory>

using namespace MTestCanvas;

namespace {
// Canvas area of a band across the tile at cell (0, 0).
const QRect band(-6, 100, 512, 50);
} // namespace

class TestMPaintEngine : public QObject
{
    Q_OBJECT

public:
    // QTEST_MAIN calls this before it creates the application object, so the shared GL contexts
    // are prepared before any context exists.
    static void initMain() { MTestGLContext::prepareSharedContexts(); }

private:
    std::unique_ptr<MCanvas> canvas;
    MPaintEngine *engine = nullptr;

    // Adds a tile at the given canvas point and gives it a texture at once, so a pass has a real
    // GL texture to read and write; (10, 10) falls in the tile at cell (0, 0).
    MTextureTile *tile(MTextureLayer *layer, const QPointF &at = QPointF(10, 10))
    {
        auto *t = layer->addTile(at);
        t->ensureTexture();
        return t;
    }

private slots:
    void initTestCase()
    {
        canvas = MTestCanvas::createDocument(QSize(2000, 2000));
        QVERIFY(canvas);
        engine = canvas->paintEngine();
        QVERIFY(engine->isReady());
    }

    void init()
    {
        // reset leaves one layer and the append adds a second, so layers 0 and 1 exist in every
        // test.
        canvas->reset();
        canvas->layerEdits()->appendLayer();
        // Later GL calls in each test go to the canvas context, which glState and the framebuffer
        // setup below rely on.
        canvas->makeCurrent();
    }

    void cleanupTestCase()
    {
        canvas.reset();
    }

    void passesLeaveTheStateTheyFound_data()
    {
        QTest::addColumn<QString>("pass");
        QTest::newRow("blit") << QStringLiteral("blit");
        QTest::newRow("fill") << QStringLiteral("fill");
        QTest::newRow("effect into a texture") << QStringLiteral("effect");
        QTest::newRow("layer onto a target") << QStringLiteral("layer");
    }

    // Blend, framebuffer, viewport, scissor and sampler state that no pass
    // sets up for itself is still there after the pass.
    void passesLeaveTheStateTheyFound()
    {
        QFETCH(QString, pass);
        // The 3.3 core functions give the framebuffer, sampler and separate blend calls the setup
        // needs.
        auto *f = canvas->context()->versionFunctions<QOpenGLFunctions_3_3_Core>();
        QVERIFY(f && f->initializeOpenGLFunctions());
        // Painting the band gives the tile at (10, 10) content before it is fetched.
        paintRect(canvas->layers()->at(0), band, qRgba(0, 0, 0, 255));
        MTextureTile *own = tile(canvas->layers()->at(0));
        // The first two textures back the draw and read framebuffers; the third receives the
        // effect pass.
        std::unique_ptr<QOpenGLTexture> drawTarget(createEmptyTexture(512, 512));
        std::unique_ptr<QOpenGLTexture> readTarget(createEmptyTexture(512, 512));
        std::unique_ptr<QOpenGLTexture> output(createEmptyTexture(512, 512));
        // Two complete framebuffers let draw and read bindings point at different real objects, so
        // a pass that rebinds either one shows up in the snapshot.
        GLuint framebuffers[2] = {};
        f->glGenFramebuffers(2, framebuffers);
        const QOpenGLTexture *targets[2] = {drawTarget.get(), readTarget.get()};
        for (int i = 0; i < 2; ++i) {
            f->glBindFramebuffer(GL_FRAMEBUFFER, framebuffers[i]);
            f->glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, targets[i]->textureId(), 0);
            QCOMPARE(f->glCheckFramebufferStatus(GL_FRAMEBUFFER), GLenum(GL_FRAMEBUFFER_COMPLETE));
        }
        GLuint sampler = 0;
        f->glGenSamplers(1, &sampler);

        // Each value here differs from what a pass would likely use: blending off but with an odd
        // function and equation, split draw and read framebuffers, an offset viewport, scissor on,
        // a sampler on units 0 to 3 and unit 5 active.
        f->glDisable(GL_BLEND);
        f->glBlendFuncSeparate(GL_DST_COLOR, GL_ZERO, GL_ONE, GL_ONE_MINUS_DST_ALPHA);
        f->glBlendEquationSeparate(GL_FUNC_REVERSE_SUBTRACT, GL_MAX);
        f->glBindFramebuffer(GL_DRAW_FRAMEBUFFER, framebuffers[0]);
        f->glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffers[1]);
        f->glViewport(5, 6, 70, 80);
        f->glEnable(GL_SCISSOR_TEST);
        f->glScissor(1, 2, 300, 400);
        for (GLuint unit = 0; unit < 4; ++unit)
            f->glBindSampler(unit, sampler);
        f->glActiveTexture(GL_TEXTURE5);

        // The snapshot is taken after all the setup, so any state a pass changes and does not
        // restore makes the comparison fail.
        const QVector<int> before = MTestGLContext::glState();

        MGpuDevice *device = canvas->gpuDevice();
        MShaderProgramList *programs = canvas->shaderProgramList();
        QOpenGLVertexArrayObject *vertexArray = canvas->gpuDevice()->vertexArrayObject();
        if (pass == QLatin1String("blit")) {
            device->blitTile(own, own, GL_ONE, GL_ZERO, QStringLiteral("blit"), 1.0);
        } else if (pass == QLatin1String("fill")) {
            device->fillTile(own, nullptr, Qt::red, QStringLiteral("fill"), false);
        } else if (pass == QLatin1String("effect")) {
            device->renderEffectToTexture(own, canvas->layers()->at(0), canvas->layers()->at(-1), output.get(), GL_ONE, GL_ZERO,
                                          QStringLiteral("basic"), 1.0, 1.0);
        } else {
            // The layer pass is driven through applyProgram with hand-filled params over a 512 by
            // 512 viewport at a pixel ratio of 1.
            MPaintParams params;
            params.context = canvas->context();
            params.parts = canvas->parts();
            params.programList = programs;
            params.vertexArray = vertexArray;
            params.setProgramName(QStringLiteral("basic"));
            params.viewport = QRectF(0, 0, 512, 512);
            params.useDevicePixelRatio = false;
            params.layer = canvas->layers()->at(0);
            engine->applyProgram(&params);
        }
        // Made current again so glState reads the same context the snapshot came from.
        canvas->makeCurrent();
        QCOMPARE(MTestGLContext::glState(), before);

        // The state is put back to defaults and the objects deleted, so later tests on the shared
        // canvas start from a plain context.
        f->glDisable(GL_SCISSOR_TEST);
        f->glBlendFuncSeparate(GL_ONE, GL_ZERO, GL_ONE, GL_ZERO);
        f->glBlendEquation(GL_FUNC_ADD);
        f->glBindFramebuffer(GL_FRAMEBUFFER, canvas->context()->defaultFramebufferObject());
        for (GLuint unit = 0; unit < 4; ++unit)
            f->glBindSampler(unit, 0);
        f->glActiveTexture(GL_TEXTURE0);
        f->glDeleteSamplers(1, &sampler);
        f->glDeleteFramebuffers(2, framebuffers);
        drawTarget->destroy();
        readTarget->destroy();
        output->destroy();
        QVERIFY_GL_CLEAN();
    }

    void viewportWithoutPixelRatio()
    {
        MPaintParams params;
        params.viewport = QRectF(3, 4, 50, 60);
        params.useDevicePixelRatio = false;
        QMatrix4x4 mvp;
        // computeMvp sets the GL viewport itself, read back below, and fills the matrix.
        engine->computeMvp(&params, mvp);
        GLint viewport[4] = {};
        canvas->context()->functions()->glGetIntegerv(GL_VIEWPORT, viewport);
        QCOMPARE(QRect(viewport[0], viewport[1], viewport[2], viewport[3]), QRect(3, 4, 50, 60));
        // y grows downwards: the viewport's top-left corner is (-1, 1).
        QVERIFY(QLineF(mvp.map(QPointF(3, 4)), QPointF(-1, 1)).length() < 1e-5);
        // The far corner is (3 + 50, 4 + 60) = (53, 64), and it maps to (1, -1).
        QVERIFY(QLineF(mvp.map(QPointF(53, 64)), QPointF(1, -1)).length() < 1e-5);
    }

    // A view below zoom 1 reads each tile from the one level nearest its
    // scale instead of blending the two around it. From zoom 1 up it shows
    // exactly what blending showed. Below, painted layers differ by a few
    // levels per channel at most; only along the document's edge, where a
    // reduced level mixes in what lies beyond it, by more.
    void matchedLevelStaysCloseToBlendedLevels_data()
    {
        QTest::addColumn<double>("scale");
        QTest::addColumn<double>("rotation");
        QTest::addColumn<int>("inside");
        QTest::addColumn<int>("edge");
        // At zoom 1 and above, both ways must give identical pixels, so both limits are 0.
        QTest::newRow("zoom 1") << 1.0 << 0.0 << 0 << 0;
        QTest::newRow("zoom 1, turned") << 1.0 << 30.0 << 0 << 0;
        QTest::newRow("zoom 2, turned") << 2.0 << 15.0 << 0 << 0;
        // Below zoom 1, pixels inside may differ by up to 4 per channel and edge pixels by up to
        // 16.
        QTest::newRow("0.9") << 0.9 << 0.0 << 4 << 16;
        QTest::newRow("0.6") << 0.6 << 0.0 << 4 << 16;
        QTest::newRow("fitted, 0.37") << 0.37 << 0.0 << 4 << 16;
        QTest::newRow("0.2, turned") << 0.2 << 20.0 << 4 << 16;
    }

    void matchedLevelStaysCloseToBlendedLevels()
    {
        QFETCH(double, scale);
        QFETCH(double, rotation);
        QFETCH(int, inside);
        QFETCH(int, edge);
        // A 2000 by 2000 area centred on the canvas origin.
        const QRect painted(-1000, -1000, 2000, 2000);
        canvas->paper()->setPaintedRect(painted);
        // A third layer is added, while only layers 0 and 1 are painted.
        canvas->layerEdits()->appendLayer();
        // An opaque ground of soft gradients, and a half-transparent layer
        // of soft-edged strokes over it, as a brush leaves them.
        paintPixels(canvas->layers()->at(0), painted, [](const QPoint &p) {
            // Red stays within 120 ± 80, so 40 to 200, and green within 100 ± 60, so 40 to 160;
            // both vary slowly, as gradients.
            const int r = 120 + int(80 * std::sin(p.x() / 90.0) * std::cos(p.y() / 130.0));
            const int g = 100 + int(60 * std::cos((p.x() + p.y()) / 170.0));
            return qRgba(r, g, 140, 255);
        });
        paintPixels(canvas->layers()->at(1), painted, [](const QPoint &p) {
            const double wave = 300.0 * std::sin(p.x() / 260.0);
            // The distance to wavy lines repeating every 400 pixels, from 0 to 200; adding 4000
            // keeps fmod's argument positive, since p.y() is at least -1000 and the wave at least
            // -300.
            const double distance = std::abs(std::fmod(p.y() - wave + 4000.0, 400.0) - 200.0);
            // A Gaussian edge of width 14 pixels with a peak alpha of 0.8.
            const double alpha = 0.8 * std::exp(-distance * distance / (2.0 * 14.0 * 14.0));
            const int a = int(alpha * 255.0 + 0.5);
            // Each colour channel is scaled by a / 255, so no channel exceeds alpha.
            return qRgba(a * 30 / 255, a * 60 / 255, a * 200 / 255, a);
        });
        MTestGLContext view;
        QVERIFY(view.isValid());
        QOpenGLVertexArrayObject vertexArray;
        QVERIFY(vertexArray.create());
        const QSize size(640, 480);
        const QRectF viewport(QPointF(0, 0), size);
        MTransform transform;
        // The translation puts canvas point (150, 90) at the view centre (320, 240); rotation and
        // scale are then applied, the scale about that centre.
        transform.setTranslation(viewport.center() - QPointF(150, 90));
        transform.setRotation(rotation);
        transform.setScale(scale, viewport.center());
        // Both renders use the same params except matchLevel, and each clears the target first so
        // nothing of the previous render remains.
        auto render = [&](bool matchLevel) {
            view.makeCurrent();
            view.bindTarget(size.width(), size.height());
            QOpenGLFunctions *f = view.context()->functions();
            // The mid-grey clear reads back as (128, 128, 128), which the check below tells apart
            // from painted layers.
            f->glClearColor(0.5f, 0.5f, 0.5f, 1.0f);
            f->glClear(GL_COLOR_BUFFER_BIT);
            MPaintParams params;
            params.context = view.context();
            params.parts = canvas->parts();
            params.rect = canvas->paper()->paintedRect();
            params.programList = canvas->shaderProgramList();
            params.vertexArray = &vertexArray;
            params.viewport = viewport;
            params.transform = &transform;
            params.useDevicePixelRatio = false;
            params.matchLevel = matchLevel;
            canvas->renderer()->draw(&params);
            // Made current again before reading back, as draw may leave another context current.
            view.makeCurrent();
            return view.readTarget();
        };
        const QImage blended = render(false);
        const QImage matched = render(true);
        // The view shows the layers, not only the clear colour.
        QVERIFY(matched.pixel(320, 240) != qRgb(128, 128, 128));
        // Inside: more than 3 view pixels within the document's edge.
        const QTransform toCanvas = transform.matrix().inverted();
        // Three view pixels in canvas units: at scale 0.2 this is 15 canvas pixels.
        const double margin = 3.0 / scale;
        const QRectF within = QRectF(painted).adjusted(margin, margin, -margin, -margin);
        for (int y = 0; y < size.height(); ++y) {
            for (int x = 0; x < size.width(); ++x) {
                const QRgb a = matched.pixel(x, y);
                const QRgb b = blended.pixel(x, y);
                // The largest difference over the four channels, including alpha.
                const int difference = qMax(qMax(qAbs(qRed(a) - qRed(b)), qAbs(qGreen(a) - qGreen(b))),
                                            qMax(qAbs(qBlue(a) - qBlue(b)), qAbs(qAlpha(a) - qAlpha(b))));
                // Each pixel is judged by its centre, mapped back onto the canvas; pixels outside
                // the painted area get the edge limit.
                const bool in = within.contains(toCanvas.map(QPointF(x + 0.5, y + 0.5)));
                QVERIFY2(difference <= (in ? inside : edge),
                         qPrintable(QStringLiteral("%1 pixel %2,%3 is %4, blending levels gave %5")
                                        .arg(in ? "inside" : "edge")
                                        .arg(x)
                                        .arg(y)
                                        .arg(a, 8, 16)
                                        .arg(b, 8, 16)));
            }
        }
        vertexArray.destroy();
    }

    void layerTextureAt()
    {
        const unsigned int empty = engine->emptyTexture()->textureId();
        // With no layer, and with a layer that has no tile at the point, the engine returns the
        // empty texture.
        QCOMPARE(engine->layerTextureAt(nullptr, QPointF()), empty);
        QCOMPARE(engine->layerTextureAt(canvas->layers()->at(0), QPointF(10, 10)), empty);
        // The lookup does not create a tile as a side effect.
        QCOMPARE(canvas->layers()->at(0)->tileCount(), 0);
        MTextureTile *t = tile(canvas->layers()->at(0));
        // (499, 499) falls in the same tile as (10, 10), so that tile's texture is returned.
        QCOMPARE(engine->layerTextureAt(canvas->layers()->at(0), QPointF(499, 499)), t->textureId());
    }

    void paperTextureIsBuiltOnce()
    {
        QImage paper(8, 8, QImage::Format_ARGB32);
        paper.fill(Qt::gray);
        // A new paper tile marks the paper texture as out of date.
        canvas->paper()->setPaperTile(paper);
        QVERIFY(!engine->isPaperUpToDate());
        engine->createPaperTexture();
        QVERIFY(engine->isPaperUpToDate());
        QOpenGLTexture *built = engine->paperTexture();
        // While the paper is up to date, building again keeps the same texture object.
        engine->createPaperTexture();
        QCOMPARE(engine->paperTexture(), built);
        // After resetPaper the texture is built again, and its width follows the 8 by 8 image.
        engine->resetPaper();
        engine->createPaperTexture();
        QVERIFY(engine->isPaperUpToDate());
        QCOMPARE(engine->paperTexture()->width(), 8);
    }
};

QTEST_MAIN(TestMPaintEngine)
#include "tst_mpaintengine.moc"
