// The images of the layers under and over a stroke's layer: a frame drawn
// through them shows what drawing every layer shows, after any change of
// what they were made of, and they are made again only then.

#include "mcanvas.h"
#include "menum.h"
#include "mlayercache.h"
#include "mpaintengine.h"
#include "mpaintparams.h"
#include "msettings.h"
#include "mtestcanvas.h"
#include "mtestglcontext.h"
#include "mtexturelayer.h"
#include "mtransform.h"

#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QOpenGLVertexArrayObject>
#include <QTest>

#include <functional>
#include <memory>

using namespace MTestCanvas;

namespace {
const QSize viewSize(600, 420);
const QColor background(40, 44, 52);
using Change = std::function<void(MCanvas *, MTransform *)>;
} // namespace

Q_DECLARE_METATYPE(Change)

class TestMLayerCache : public QObject
{
    Q_OBJECT

public:
    static void initMain() { MTestGLContext::prepareSharedContexts(); }

private:
    std::unique_ptr<MCanvas> canvas;
    std::unique_ptr<MTestGLContext> view;
    std::unique_ptr<QOpenGLVertexArrayObject> vertexArray;
    std::unique_ptr<MLayerCache> cache;
    MTransform transform;

    // One frame of the view, through the images or layer by layer.
    QImage frame(bool cached, bool build = true, const QRect &scissor = QRect())
    {
        view->makeCurrent();
        view->bindTarget(viewSize.width(), viewSize.height());
        QOpenGLFunctions *f = view->context()->functions();
        f->glClearColor(GLfloat(background.redF()), GLfloat(background.greenF()), GLfloat(background.blueF()), 1.0f);
        f->glClear(GL_COLOR_BUFFER_BIT);
        // A partial frame draws within its area only.
        if (!scissor.isEmpty()) {
            f->glEnable(GL_SCISSOR_TEST);
            f->glScissor(scissor.x(), viewSize.height() - scissor.bottom() - 1, scissor.width(), scissor.height());
        }
        MPaintParams params;
        params.context = view->context();
        params.parts = canvas->parts();
        params.rect = canvas->paper()->paintedRect();
        params.programList = canvas->shaderProgramList();
        params.vertexArray = vertexArray.get();
        params.viewport = QRectF(QPointF(0, 0), viewSize);
        params.transform = &transform;
        params.useDevicePixelRatio = false;
        params.matchLevel = true;
        if (!cached || !cache->draw(&params, background, build))
            canvas->renderer()->draw(&params);
        view->makeCurrent();
        f->glDisable(GL_SCISSOR_TEST);
        return view->readTarget();
    }

private slots:
    void init()
    {
        canvas = MTestCanvas::createDocument(QSize(1200, 900));
        QVERIFY(canvas);
        view.reset(new MTestGLContext());
        QVERIFY(view->isValid());
        vertexArray.reset(new QOpenGLVertexArrayObject());
        QVERIFY(vertexArray->create());
        cache.reset(new MLayerCache());
        canvas->makeCurrent();
        canvas->paper()->setPaperType(MEnum::Colored);
        canvas->paper()->setPaperColor(QColor(250, 245, 235));
        while (canvas->layers()->count() < 8)
            canvas->layerEdits()->appendLayer();
        // Overlapping half-transparent bands, a different colour on each.
        const QRect painted = canvas->paper()->paintedRect().toRect();
        for (int row = 0; row < canvas->layers()->count(); ++row) {
            const QRect band(painted.left() + 60 + row * 110, painted.top() + 40, 420, painted.height() - 80);
            paintRect(canvas->layers()->at(row), band, qRgba(20 * row, 90, 200 - 30 * row, 128 + 20 * row) & 0xffffffff);
        }
        for (int row = 0; row < canvas->layers()->count(); ++row) {
            const QRect band(painted.left() + 30, painted.top() + 80 + row * 95, painted.width() - 60, 90);
            paintPixels(canvas->layers()->at(row), band, [row](const QPoint &p) {
                const int a = 60 + (p.x() * 7 + row * 31) % 160;
                return qRgba(a * 200 / 255, a * (40 + row * 30) / 255, a * 90 / 255, a);
            });
        }
        canvas->layers()->setCurrentRow(3);
        paintRect(canvas->strokeLayer(), QRect(painted.left() + 200, painted.top() + 300, 600, 60),
                  qRgba(10, 10, 120, 255));
        canvas->setStrokeInProgress(true);
        transform.reset();
        transform.setTranslation(QPointF(viewSize.width() / 2.0, viewSize.height() / 2.0)
                                 - canvas->paper()->paintedRect().center());
        transform.setScale(0.45, QPointF(viewSize.width() / 2.0, viewSize.height() / 2.0));
    }

    void cleanup()
    {
        if (canvas)
            canvas->setStrokeInProgress(false);
        if (view) {
            view->makeCurrent();
            cache->release();
            vertexArray->destroy();
        }
        cache.reset();
        vertexArray.reset();
        view.reset();
        canvas.reset();
    }

    // Each change between two frames of a stroke: the frame through the
    // images equals the frame drawn layer by layer, and only the images
    // that show what changed are made again. The images stop a layer short
    // of the stroke's (row 3) on each side: rows 0-1 and 5-7.
    void followsEveryChange_data()
    {
        QTest::addColumn<Change>("change");
        QTest::addColumn<int>("belowBuilds");
        QTest::addColumn<int>("aboveBuilds");
        QTest::newRow("nothing") << Change([](MCanvas *, MTransform *) {}) << 0 << 0;
        QTest::newRow("the stroke goes on") << Change([](MCanvas *c, MTransform *) {
            paintRect(c->strokeLayer(), QRect(-100, 200, 300, 40), qRgba(120, 0, 0, 255));
        }) << 0 << 0;
        QTest::newRow("a lower layer's opacity")
            << Change([](MCanvas *c, MTransform *) { c->layers()->at(0)->setOpacity(0.3); }) << 1 << 0;
        QTest::newRow("a lower layer hidden")
            << Change([](MCanvas *c, MTransform *) { c->layers()->at(1)->setVisible(false); }) << 1 << 0;
        QTest::newRow("a lower layer's pixels") << Change([](MCanvas *c, MTransform *) {
            paintRect(c->layers()->at(1), QRect(-300, -200, 200, 200), qRgba(0, 200, 0, 255));
        }) << 1 << 0;
        QTest::newRow("a lower layer emptied")
            << Change([](MCanvas *c, MTransform *) { c->clearLayer(c->layers()->at(0)); }) << 1 << 0;
        QTest::newRow("an upper layer's opacity")
            << Change([](MCanvas *c, MTransform *) { c->layers()->at(5)->setOpacity(0.5); }) << 0 << 1;
        QTest::newRow("an upper layer hidden")
            << Change([](MCanvas *c, MTransform *) { c->layers()->at(7)->setVisible(false); }) << 0 << 1;
        QTest::newRow("an upper layer's pixels") << Change([](MCanvas *c, MTransform *) {
            paintRect(c->layers()->at(6), QRect(100, 0, 250, 150), qRgba(200, 0, 200, 200));
        }) << 0 << 1;
        QTest::newRow("two upper layers swapped") << Change([](MCanvas *c, MTransform *) {
            c->layerEdits()->moveUpLayer(5);
            c->layers()->setCurrentRow(3);
        }) << 0 << 1;
        // Drawn onto the image over the stroke rather than making it again.
        QTest::newRow("a layer added on top") << Change([](MCanvas *c, MTransform *) {
            const int current = c->layers()->currentRow();
            c->layerEdits()->appendLayer();
            paintRect(c->layers()->at(c->layers()->count() - 1), QRect(-500, -400, 400, 300), qRgba(0, 0, 0, 160));
            c->layers()->setCurrentRow(current);
        }) << 0 << 0;
        // The same layers over the stroke's, one row lower.
        QTest::newRow("a lower layer removed") << Change([](MCanvas *c, MTransform *) {
            c->layerEdits()->removeLayer(0);
            c->layers()->setCurrentRow(2);
        }) << 1 << 0;
        // The stroke stays on its layer whichever layer is current.
        QTest::newRow("another current layer")
            << Change([](MCanvas *c, MTransform *) { c->layers()->setCurrentRow(5); }) << 0 << 0;
        // The layer it passed is drawn on its own; the one under it goes
        // onto the image under it: neither image is made again.
        QTest::newRow("the stroke's layer moved up")
            << Change([](MCanvas *c, MTransform *) { c->layerEdits()->moveUpLayer(3); }) << 0 << 0;
        QTest::newRow("the stroke's layer moved down")
            << Change([](MCanvas *c, MTransform *) { c->layerEdits()->moveDownLayer(3); }) << 0 << 0;
        QTest::newRow("the paper's colour")
            << Change([](MCanvas *c, MTransform *) { c->paper()->setPaperColor(QColor(200, 220, 255)); }) << 1 << 0;
        QTest::newRow("no paper")
            << Change([](MCanvas *c, MTransform *) { c->paper()->setPaperType(MEnum::Transparent); }) << 1 << 0;
        QTest::newRow("the view zoomed") << Change([](MCanvas *, MTransform *t) {
            t->setScale(0.6, QPointF(100, 100));
        }) << 1 << 1;
    }

    void followsEveryChange()
    {
        QFETCH(Change, change);
        QFETCH(int, belowBuilds);
        QFETCH(int, aboveBuilds);
        const QImage first = frame(true);
        QVERIFY_GL_CLEAN();
        QCOMPARE_IMAGES(first, frame(false), 2);
        QCOMPARE(cache->belowBuilds(), 1);
        QCOMPARE(cache->aboveBuilds(), 1);
        canvas->makeCurrent();
        change(canvas.get(), &transform);
        const QImage cached = frame(true);
        const QImage drawn = frame(false);
        // The group over the stroke is blended apart from what is under it:
        // rounded differently, by a level or two where layers overlap.
        QCOMPARE_IMAGES(cached, drawn, 2);
        QCOMPARE(cache->belowBuilds(), 1 + belowBuilds);
        QCOMPARE(cache->aboveBuilds(), 1 + aboveBuilds);
    }

    // A partial frame, at zoom 1 and zoomed out: within its area it shows
    // what drawing every layer shows, and nothing outside it.
    void partialFrameKeepsToItsArea_data()
    {
        QTest::addColumn<double>("scale");
        QTest::newRow("zoom 1") << 1.0;
        QTest::newRow("zoomed out") << 0.45;
    }

    void partialFrameKeepsToItsArea()
    {
        QFETCH(double, scale);
        transform.setScale(scale, QPointF(viewSize.width() / 2.0, viewSize.height() / 2.0));
        frame(true);
        const QRect area(101, 57, 203, 151);
        const QImage cached = frame(true, true, area);
        const QImage drawn = frame(false, true, area);
        QCOMPARE_IMAGES(cached, drawn, 2);
        QCOMPARE(cached.pixelColor(area.left() - 1, area.top() + 10), background);
        QCOMPARE(cached.pixelColor(area.right() + 1, area.top() + 10), background);
        QVERIFY(cached.pixelColor(area.left(), area.top() + 10) != background);
    }

    // The frame of the press makes no image: it draws layer by layer until
    // a later frame has made them.
    void pressFrameMakesNoImage()
    {
        const QImage press = frame(true, false);
        QCOMPARE(cache->belowBuilds(), 0);
        QCOMPARE(cache->aboveBuilds(), 0);
        QCOMPARE_IMAGES(press, frame(false), 0);
        frame(true);
        QCOMPARE(cache->belowBuilds(), 1);
    }

    // Between strokes the images are made about the current layer, once a
    // frame shows what the frame before it showed: a frame of a pan, which
    // changes each time, draws layer by layer and makes none. A change of
    // the current layer alone makes none again.
    void betweenStrokesAboutTheCurrentLayer()
    {
        canvas->setStrokeInProgress(false);
        const QImage drawn = frame(false);
        for (const double scale : {0.5, 0.55, 0.45}) {
            transform.setScale(scale, QPointF(viewSize.width() / 2.0, viewSize.height() / 2.0));
            frame(true);
        }
        QCOMPARE(cache->belowBuilds() + cache->aboveBuilds(), 0);
        QCOMPARE(cache->imageFrames(), 0);
        QCOMPARE_IMAGES(frame(true), drawn, 2);
        QCOMPARE(cache->belowBuilds(), 1);
        QCOMPARE(cache->aboveBuilds(), 1);
        QCOMPARE(cache->imageFrames(), 1);

        canvas->makeCurrent();
        MTextureLayer *current = canvas->layers()->current();
        paintRect(current, QRect(-200, -150, 300, 200), qRgba(0, 120, 0, 255));
        current->setOpacity(0.6);
        QCOMPARE_IMAGES(frame(true), frame(false), 2);
        canvas->layers()->at(3)->setVisible(false);
        QCOMPARE_IMAGES(frame(true), frame(false), 2);
        QCOMPARE(cache->belowBuilds(), 1);
        QCOMPARE(cache->aboveBuilds(), 1);

        // Another current layer splits the layers elsewhere; the two layers
        // it went past go onto the image under it.
        canvas->layers()->setCurrentRow(5);
        frame(true);
        QCOMPARE_IMAGES(frame(true), frame(false), 2);
        QCOMPARE(cache->belowBuilds(), 1);
        QCOMPARE(cache->extensions(), 1);
        QCOMPARE(cache->aboveBuilds(), 2);
    }

    // A layer pasted over the top one and undone, then the top one moved
    // down, between strokes: each frame equals one drawn layer by layer, and
    // neither image is made again.
    void pastedUndoneAndMovedDownKeepsTheImages()
    {
        canvas->setStrokeInProgress(false);
        const int top = canvas->layers()->count() - 1;
        canvas->layers()->setCurrentRow(top);
        frame(true);
        frame(true);
        const int below = cache->belowBuilds();
        const int above = cache->aboveBuilds();
        QVERIFY(below > 0);
        canvas->makeCurrent();
        QVERIFY(canvas->layerEdits()->appendLayer());
        paintRect(canvas->layers()->at(top + 1), QRect(-300, -200, 400, 300), qRgba(0, 0, 160, 160));
        canvas->layers()->setCurrentRow(top + 1);
        QCOMPARE_IMAGES(frame(true), frame(false), 2);
        frame(true);
        canvas->makeCurrent();
        canvas->layerEdits()->removeLayer(top + 1);
        canvas->layers()->setCurrentRow(top);
        QCOMPARE_IMAGES(frame(true), frame(false), 2);
        frame(true);
        canvas->makeCurrent();
        canvas->layerEdits()->moveDownLayer(top);
        QCOMPARE(canvas->layers()->currentRow(), top - 1);
        QCOMPARE_IMAGES(frame(true), frame(false), 2);
        QCOMPARE_IMAGES(frame(true), frame(false), 2);
        QCOMPARE(cache->belowBuilds(), below);
        QCOMPARE(cache->aboveBuilds(), above);
    }
};

QTEST_MAIN(TestMLayerCache)
#include "tst_mlayercache.moc"
