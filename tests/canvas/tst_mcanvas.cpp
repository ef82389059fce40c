/*
 * Tests a document canvas against a real OpenGL context. Each case paints pixels into layers
 * through the test helpers, then draws, flattens or renders the document, and compares the result
 * pixel by pixel with an image built in plain code. One canvas is created in initTestCase and
 * shared by every case. Before each case, init resets it and gives it a new effect list, painted
 * rectangle, paper type and stroke state, so anything init does not reset carries over into the
 * next case. drawAsView draws the document the way a view would, in a second context, at one view
 * pixel per canvas pixel unless a case supplies its own transform. Other cases check sizes, undo
 * steps, signals, saved files and shutdown.
 */
#include "mcanvas.h"
#include "mdocumentdescription.h"
#include "mfolders.h"
#include "mlogger.h"
#include "mopengl.h"
#include "mpaintengine.h"
#include "mpaintparams.h"
#include "mshaderlist.h"
#include "mshaderprogramlist.h"
#include "mstrokes.h"
#include "mtestcanvas.h"
#include "mtesteffect.h"
#include "mtestfolder.h"
#include "mtestglcontext.h"
#include "mtestlogwatch.h"
#include "mtransform.h"
#include "mundostack.h"

#include <QOpenGLContext>
#include <QOpenGLVertexArrayObject>
#include <QSignalSpy>
#include <QTest>

#include <functional>
#include <memory>

using namespace MTestCanvas;

using Drawn = QVector<QPair<int, double>>;
// Registers the row list with the meta-type system so that layerStack_data can store it in a
// column and QFETCH can read it back.
Q_DECLARE_METATYPE(Drawn)

namespace {
// The document is 200 x 120, centred on the origin: it spans the four tiles
// around (0, 0).
constexpr int W = 200;
// Both sizes are also the size of every expected image. Because the painted rectangle is set to
// (-100, -60, W, H), view pixel (x, y) shows canvas point (x - 100, y - 60).
constexpr int H = 120;
// In view pixels the red rectangle spans x 70 to 149 and y 40 to 89; for example, canvas (-30,
// -20) lands at view (70, 40).
const QRect red(-30, -20, 80, 50);
// Overlaps the red rectangle over canvas x 20 to 49 and y 10 to 29, and also reaches past it to x
// 59 and y 39.
const QRect blue(20, 10, 40, 30);
// Opaque, so the value is the same whether or not it is premultiplied.
const QRgb redPixel = qRgba(200, 40, 40, 255);
// Half transparent, so wherever it is used as a pixel value it is first passed through
// premultiplied.
const QColor blueColor(0, 0, 255, 128);

// Builds a W x H reference image by calling the callback once per pixel with view coordinates. The
// format is premultiplied, so callbacks must return premultiplied values.
QImage expectedImage(const std::function<QRgb(const QPoint &)> &pixel)
{
    QImage image(W, H, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            image.setPixel(x, y, pixel(QPoint(x, y)));
    return image;
}

// The first layer (the blue rectangle's pixels replace the red ones) over a background.
QRgb layerOver(QRgb background, const QPoint &canvas)
{
    // Blue is tested first because paintFirstLayer paints blue after red, so blue replaces red in
    // the overlap. For example, canvas (30, 15) lies in both rectangles and yields blue.
    if (blue.contains(canvas))
        return over(background, premultiplied(blueColor));
    if (red.contains(canvas))
        return over(background, redPixel);
    return background;
}

} // namespace

// Each case sets the canvas up, draws it, and compares the drawing with an expected image. Most
// cases work in the coordinates described at W and H.
class TestMCanvas : public QObject
{
    Q_OBJECT

private:
    // The system effects, afresh for every case, with what a case adds.
    std::unique_ptr<MShaderList> effects;
    // Shared by every case and reset in init, because building a canvas compiles every shader
    // program.
    std::unique_ptr<MCanvas> canvas;
    // The document's size is the painted rectangle the cases start from.
    MDocumentSettings settings;
    // A separate context used only by drawAsView, so view drawing is tested outside the document's
    // own context.
    std::unique_ptr<MTestGLContext> view;
    // Created in the view's context and passed to every view draw as its vertex array.
    std::unique_ptr<QOpenGLVertexArrayObject> viewArray;

    // Paints red and then blue into layer 0. The document's context is made current first, because
    // the painting helpers work in whichever context is current.
    void paintFirstLayer()
    {
        canvas->makeCurrent();
        paintRect(canvas->layers()->at(0), red, redPixel);
        paintRect(canvas->layers()->at(0), blue, premultiplied(blueColor));
    }

    // The document drawn the way the canvas view draws it, in a context of
    // its own, at one view pixel per canvas pixel.
    QImage drawAsView(const std::function<void(MPaintParams &)> &tweak = {})
    {
        // Binds a W x H target and clears it to fully transparent, so any pixel the renderer does
        // not draw reads back as 0.
        view->makeCurrent();
        view->bindTarget(W, H);
        QOpenGLFunctions *f = view->context()->functions();
        f->glClearColor(0, 0, 0, 0);
        f->glClear(GL_COLOR_BUFFER_BIT);
        MTransform transform;
        // Moves the painted rectangle's top-left corner to view (0, 0): with the default
        // rectangle, canvas (-100, -60) maps to view pixel (0, 0).
        transform.setTranslation(-canvas->paper()->paintedRect().topLeft());
        MPaintParams params;
        params.context = view->context();
        params.parts = canvas->parts();
        params.rect = canvas->paper()->paintedRect();
        params.programList = canvas->shaderProgramList();
        params.vertexArray = viewArray.get();
        params.viewport = QRectF(0, 0, W, H);
        params.transform = &transform;
        // The tweak runs after every default is set, so a case can replace any field. When it
        // replaces the transform, the transform it points to must outlive the draw call.
        if (tweak)
            tweak(params);
        canvas->renderer()->draw(&params);
        // Made current again before reading back, because the draw may leave another context
        // current, for example while an effect loads its textures in the document's context.
        view->makeCurrent();
        return view->readTarget();
    }

public:
    // QTest calls initMain before it creates the application object, so the context preparation
    // happens before any context exists.
    static void initMain() { MTestGLContext::prepareSharedContexts(); }

private slots:
    void initTestCase()
    {
        // OpenGL must be initialized before the canvas below is created; isGlReady then confirms
        // the canvas set up its context.
        QVERIFY(MOpenGL::instance()->initialize());
        settings.size = QSize(W, H);
        view.reset(new MTestGLContext());
        QVERIFY(view->isValid());
        viewArray.reset(new QOpenGLVertexArrayObject());
        QVERIFY(viewArray->create());
        // One document for every case, reset before each: making one costs
        // the compilation of every program.
        canvas.reset(new MCanvas(nullptr, MCanvas::UserDocument, settings));
        QVERIFY(canvas->isGlReady());
    }

    void init()
    {
        // A fresh, empty effect list for each case, handed to the canvas before reset, so effects
        // a case appends never reach the next case.
        effects = std::make_unique<MShaderList>();
        canvas->setEffects(effects.get());
        // Reset restores defaults that include a coloured paper (see appendUndoRedoAndReset). The
        // lines that follow then set the state the cases assume: a transparent paper, the default
        // rectangle, an empty undo stack and an idle, opaque, non-erasing stroke layer.
        canvas->reset();
        canvas->paper()->setPaintedRect(QRectF(-100, -60, W, H));
        canvas->undoStack()->clear();
        canvas->paper()->setPaperType(MEnum::Transparent);
        canvas->setStrokeInProgress(false);
        canvas->strokeLayer()->setEraserMode(false);
        canvas->strokeLayer()->setOpacity(1.0);
    }

    void cleanup()
    {
        // Released after each case. The canvas is not detached from the list here, so the next
        // init must hand it a new list before anything draws.
        effects.reset();
    }

    void cleanupTestCase()
    {
        // The canvas is destroyed before the view. The vertex array was created in the view's
        // context, so that context is made current before the array is released.
        canvas.reset();
        view->makeCurrent();
        viewArray.reset();
        view.reset();
    }

    // Runs first: the document names count user documents only.
    void aNewDocument()
    {
        // Only the canvas from initTestCase existed before this case, so it holds number 1; any
        // user document created earlier would shift every expected name.
        QCOMPARE(canvas->fileName(), QStringLiteral("new document 1.kxd"));
        // A scratch document gets no file name and does not advance the counter: the next user
        // document still receives number 2.
        MCanvas scratch(nullptr, MCanvas::ScratchDocument);
        QVERIFY(scratch.fileName().isEmpty());
        const MCanvas first(nullptr, MCanvas::UserDocument, settings);
        QCOMPARE(first.fileName(), QStringLiteral("new document 2.kxd"));
        // A temporary that is destroyed at once still takes number 3, so numbers are handed out at
        // construction.
        QCOMPARE(MCanvas(nullptr, MCanvas::UserDocument, settings).fileName(), QStringLiteral("new document 3.kxd"));
        QCOMPARE(first.layers()->count(), 1);
        QCOMPARE(first.layers()->currentRow(), 0);
        QCOMPARE(first.layers()->at(0)->name(), QStringLiteral("Layer 1"));
        QCOMPARE(first.undoStack()->count(), 0);
        QVERIFY(!first.isModified());
        QVERIFY(first.isNew());
        QCOMPARE(first.paper()->paintedRect(), QRectF(-100, -60, 200, 120));
        // A new document starts with a coloured paper, unlike the transparent one init gives the
        // shared canvas.
        QCOMPARE(first.paper()->paperType(), int(MEnum::Colored));
        QCOMPARE(first.paper()->paperColor(), QColor(Qt::white));
        QVERIFY(first.selection()->clipStroke());
        QVERIFY(!first.selection()->hasSelection());
        // The margin is 0 on a new document but 20 after reset (see appendUndoRedoAndReset).
        QCOMPARE(first.paper()->paintMargin(), 0.0);
        QVERIFY(first.strokes()->isValid());
        QVERIFY(first.paintEngine()->isReady());
        // The limit bounds how many undo steps the stack keeps.
        QCOMPARE(first.undoStack()->undoLimit(), 32);
    }

    // Every paper kind under the same layer, whether the view shows its
    // checkerboard or not.
    void flattenedImage_data()
    {
        QTest::addColumn<int>("paperType");
        QTest::addColumn<bool>("showEmptyPaper");
        QTest::addColumn<QString>("paperName");
        // The paper name is left empty except for the image paper, which needs a file saved under
        // that name.
        QTest::newRow("coloured") << int(MEnum::Colored) << true << QString();
        QTest::newRow("transparent, checkerboard on screen") << int(MEnum::Transparent) << true << QString();
        QTest::newRow("transparent without checkerboard") << int(MEnum::Transparent) << false << QString();
        QTest::newRow("paper image") << int(MEnum::Paper) << true << QStringLiteral("fixture-paper.png");
    }

    // Flattens the document over each paper type and checks that the result never depends on how
    // the view last drew it.
    void flattenedImage()
    {
        QFETCH(int, paperType);
        QFETCH(bool, showEmptyPaper);
        QFETCH(QString, paperName);
        // A small paper whose pixels say where they are, so a shifted or
        // stretched repeat shows.
        QImage paper(7, 5, QImage::Format_ARGB32);
        // Each pixel's colour encodes its x and y, so a shifted or scaled repeat of the paper
        // changes the colours that appear. For example, (2, 1) holds qRgba(60, 40, 100, 255).
        for (int y = 0; y < paper.height(); ++y)
            for (int x = 0; x < paper.width(); ++x)
                paper.setPixel(x, y, qRgba(30 * x, 40 * y, 100, 255));
        if (!paperName.isEmpty()) {
            // The file is saved into the user's papers folder under the row's name, so that
            // setPaperName can find and load it.
            QVERIFY(paper.save(MFolders::papersDirectory(MFolders::UserPath) + paperName));
            canvas->paper()->setPaperName(paperName);
            QCOMPARE(canvas->paper()->paperName(), paperName);
        }
        canvas->paper()->setPaperColor(QColor(10, 200, 30));
        canvas->paper()->setPaperType(MEnum::PaperType(paperType));
        paintFirstLayer();
        // The view shows the document first, its checkerboard or not.
        drawAsView([&](MPaintParams &params) { params.showEmptyPaper = showEmptyPaper; });
        // Created before the flatten, so it counts only messages logged from here on.
        const MTestLogWatch log;
        const QImage image = canvas->renderer()->flattenedImage(QStringLiteral("basic"));
        QCOMPARE(image.size(), QSize(W, H));
        const QImage expected = expectedImage([&](const QPoint &p) {
            // A transparent paper keeps a background of 0, so only the layer shows.
            QRgb background = 0;
            if (paperType == MEnum::Colored)
                background = qRgba(10, 200, 30, 255);
            else if (paperType == MEnum::Paper)
                background = paper.pixel(p.x() % 7, p.y() % 5);
            // The view's checkerboard never reaches an image: a transparent
            // paper stays transparent.
            return layerOver(background, p + QPoint(-100, -60));
        });
        // Image pixel (80, 45) is canvas (-20, -15): inside red but outside blue, so it must be
        // red over the background.
        QCOMPARE_IMAGES(image, expected, 1);
        QCOMPARE(log.count(QStringLiteral("System error")), 0);
    }

    // A paper type that needs an image draws nothing without one, quietly.
    void paperWithoutImage()
    {
        // Selecting the paper type before clearing the tile means an empty tile of the current
        // type is what the flatten sees.
        canvas->paper()->setPaperType(MEnum::Paper);
        canvas->paper()->setPaperTile(QImage());
        const MTestLogWatch log;
        const QImage image = canvas->renderer()->flattenedImage(QStringLiteral("basic"));
        // Zero tolerance: every pixel must be exactly transparent. Layer 0 is empty here, so only
        // the paper could have drawn.
        QCOMPARE_IMAGES(image, expectedImage([](const QPoint &) { return QRgb(0); }), 0);
        QCOMPARE(log.count(QStringLiteral("System error")), 0);
    }

    // The source (painted rectangle or clip path bounds) is fitted and
    // centred in the output.
    void renderToImage_data()
    {
        QTest::addColumn<QRectF>("clip");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QRect>("sourceInOutput"); // where canvas pixels land, at scale 1
        // An 80 x 50 source fills an output of the same size at scale 1, starting at (0, 0).
        QTest::newRow("clip path, same size") << QRectF(red) << red.size() << QRect(QPoint(0, 0), red.size());
        // The scale stays 1 because the heights match. The width is centred: (160 - 80) / 2 = 40.
        QTest::newRow("clip path, wider output") << QRectF(red) << QSize(160, 50) << QRect(QPoint(40, 0), red.size());
        // A null clip selects the painted rectangle as the source. It is centred vertically: (180
        // - 120) / 2 = 30.
        QTest::newRow("painted rectangle, taller output") << QRectF() << QSize(200, 180)
                                                         << QRect(QPoint(0, 30), QSize(W, H));
    }

    void renderToImage()
    {
        QFETCH(QRectF, clip);
        QFETCH(QSize, size);
        QFETCH(QRect, sourceInOutput);
        paintFirstLayer();
        QPainterPath path;
        // An empty path means "no clip", and the render then uses the painted rectangle as its
        // source.
        if (!clip.isNull())
            path.addRect(clip);
        const QRectF source = clip.isNull() ? canvas->paper()->paintedRect() : clip;
        // The same three values (false, true, {}) are passed in every row; only the path and the
        // size vary.
        const QImage image = canvas->renderer()->renderToImage(QStringLiteral("basic"), size.width(), size.height(), path, false,
                                                   true, {});
        // Around the source the rest of the document shows, up to the painted rectangle.
        QImage expected(size, QImage::Format_ARGB32_Premultiplied);
        for (int y = 0; y < size.height(); ++y) {
            for (int x = 0; x < size.width(); ++x) {
                // Maps output pixel (x, y) back to a canvas point. In the wider row, output x = 0
                // gives 0 - 40 - 30 = -70, which is inside the painted rectangle, so the document
                // still shows there.
                const QPoint c = QPoint(x, y) - sourceInOutput.topLeft() + source.topLeft().toPoint();
                // Outside the painted rectangle nothing is drawn, and the pixel stays 0.
                expected.setPixel(x, y, canvas->paper()->paintedRect().contains(c) ? layerOver(0, c) : 0);
            }
        }
        QCOMPARE_IMAGES(image, expected, 1);
    }

    // A picture too large for one band is drawn in several, each drawing
    // the tiles it covers: every pixel as painted, across tile and band
    // edges that fall anywhere, the layer plain or with an effect.
    void bandedRenderDrawsEveryTile_data()
    {
        QTest::addColumn<bool>("inverted");
        QTest::newRow("plain") << false;
        QTest::newRow("inverted") << true;
    }
    // Renders a page large enough to need several bands and checks every pixel, with and without
    // an inverting effect.
    void bandedRenderDrawsEveryTile()
    {
        QFETCH(bool, inverted);
        // About five bands, their edges and the tiles' apart.
        const QRect page(-757, -343, 1500, 700);
        canvas->paper()->setPaintedRect(page);
        const auto pattern = [](const QPoint &p) {
            // Gives each canvas point its own opaque colour, so a missing, shifted or repeated
            // tile changes the result. The 5000 offsets keep the negative coordinates positive
            // before the conversion.
            const quint32 h = quint32(p.x() + 5000) * 2654435761u ^ quint32(p.y() + 5000) * 40503u;
            return qRgba(int(h & 0xff), int((h >> 8) & 0xff), int((h >> 16) & 0xff), 255);
        };
        canvas->makeCurrent();
        paintPixels(canvas->layers()->at(0), page, pattern);
        if (inverted) {
            auto *effect = new MTestEffect(QStringLiteral("{5A1C0D1E-0000-4000-8000-000000000004}"),
                                           QStringLiteral("vec4 c = texture(f_currentLayerTexture, v_texCoords0);\n"
                                                          "f_color = vec4(c.a - c.rgb, c.a) * f_opacity;\n"));
            effects->append(effect);
            // Setting the shader id on the layer is what makes the appended effect draw it.
            canvas->layers()->at(0)->set_shaderId(effect->id(), effects.get());
        }
        const QImage image = canvas->renderer()->flattenedImage(QStringLiteral("basic"));
        QCOMPARE(image.size(), page.size());
        QImage expected(page.size(), QImage::Format_ARGB32_Premultiplied);
        for (int y = 0; y < page.height(); ++y) {
            for (int x = 0; x < page.width(); ++x) {
                // Image pixel (0, 0) is page corner (-757, -343), so the expected image is the
                // pattern shifted by the page's top-left corner.
                const QRgb p = pattern(QPoint(x, y) + page.topLeft());
                expected.setPixel(x, y, inverted ? qRgba(255 - qRed(p), 255 - qGreen(p), 255 - qBlue(p), 255) : p);
            }
        }
        // The plain render must match exactly; the inverted render is allowed a tolerance of 1 for
        // the shader's arithmetic.
        QCOMPARE_IMAGES(image, expected, inverted ? 1 : 0);
    }

    void renderRefusesImpossibleSizes_data()
    {
        QTest::addColumn<QSize>("size");
        // A height of one million is expected to exceed what the renderer can allocate.
        QTest::newRow("beyond the driver") << QSize(1, 1000000);
        QTest::newRow("empty") << QSize(0, 10);
        QTest::newRow("negative") << QSize(10, -4);
    }

    // Impossible sizes must give a null image and exactly one logged error each.
    void renderRefusesImpossibleSizes()
    {
        QFETCH(QSize, size);
        const MTestLogWatch log;
        QVERIFY(canvas->renderer()->renderToImage(QStringLiteral("basic"), size.width(), size.height(), QPainterPath(), true, true,
                                      {})
                    .isNull());
        // One render has been refused, so exactly one matching error has been logged.
        QCOMPARE(log.count(QStringLiteral("System error: Unable to render an image of")), 1);
        // The same limit applies when the size comes from the paper rather than from the
        // arguments: a 100000-wide document cannot be flattened either, and a second error is
        // logged.
        canvas->setPaperSize(QSize(100000, 50));
        QVERIFY(canvas->renderer()->flattenedImage(QStringLiteral("basic")).isNull());
        QCOMPARE(log.count(QStringLiteral("System error: Unable to render an image of")), 2);
    }

    void layerBoundingRect_data()
    {
        QTest::addColumn<QRect>("painted"); // empty: nothing painted
        QTest::addColumn<QRectF>("expected");
        // An empty painted rectangle means nothing is painted, and the bounds must be a null
        // rectangle.
        QTest::newRow("empty layer") << QRect() << QRectF();
        QTest::newRow("top-left pixel") << QRect(-100, -60, 1, 1) << QRectF(-100, -60, 1, 1);
        QTest::newRow("across tiles") << red << QRectF(red);
        // The painted rectangle ends at x 100 and y 60, so (80, 50, 100, 100) is cut to 20 x 10.
        QTest::newRow("cut by the painted rectangle") << QRect(80, 50, 100, 100) << QRectF(80, 50, 20, 10);
        // Paint that lies entirely outside the painted rectangle counts as nothing.
        QTest::newRow("outside") << QRect(300, 300, 10, 10) << QRectF();
    }

    void layerBoundingRect()
    {
        QFETCH(QRect, painted);
        QFETCH(QRectF, expected);
        canvas->makeCurrent();
        // Alpha 1 is the faintest non-zero value, so any pixel that is not fully transparent must
        // count toward the bounds.
        if (!painted.isEmpty())
            paintRect(canvas->layers()->at(0), painted, qRgba(0, 0, 0, 1));
        const QRectF bounds = canvas->renderer()->layerBoundingRect(canvas->layers()->at(0));
        QCOMPARE(bounds, expected);
        QCOMPARE(bounds.isNull(), expected.isNull());
        // A null layer gives a null rectangle rather than a failure.
        QVERIFY(canvas->renderer()->layerBoundingRect(nullptr).isNull());
    }

    // Zoomed in, panned or rotated, every part of the document the view
    // shows is drawn, in the cells at the view's edges too.
    void viewShowsEveryCellInSight_data()
    {
        QTest::addColumn<double>("scale");
        QTest::addColumn<double>("rotation");
        QTest::addColumn<QPointF>("pan"); // view pixels, after the scale
        // At scale 4 around the view's centre, the view shows only the middle of the document,
        // where the four tiles meet.
        QTest::newRow("zoomed in on the tiles' corner") << 4.0 << 0.0 << QPointF();
        QTest::newRow("panned to the view's corner") << 1.0 << 0.0 << QPointF(150, 90);
        QTest::newRow("zoomed in near an edge") << 3.0 << 0.0 << QPointF(-250, 140);
        QTest::newRow("rotated") << 1.0 << 30.0 << QPointF();
        QTest::newRow("zoomed in and rotated") << 3.0 << 45.0 << QPointF(40, -20);
    }

    // Checks that, for each transform, every view pixel inside the document is drawn and every
    // pixel outside is not.
    void viewShowsEveryCellInSight()
    {
        QFETCH(double, scale);
        QFETCH(double, rotation);
        QFETCH(QPointF, pan);
        const QRgb colour = qRgba(30, 160, 90, 255);
        canvas->makeCurrent();
        const QRectF document = canvas->paper()->paintedRect();
        // The whole document is filled with one opaque colour, so any undrawn cell appears as a
        // transparent hole.
        paintRect(canvas->layers()->at(0), document.toRect(), colour);
        MTransform transform;
        transform.setTranslation(-document.topLeft());
        transform.setRotation(rotation);
        // Scale and rotation are applied about the view's centre (100, 60), and the pan is added
        // afterward in view pixels.
        transform.setScale(scale, QPointF(W / 2, H / 2));
        transform.translate(pan);
        const QImage image = drawAsView([&](MPaintParams &params) { params.transform = &transform; });
        int shown = 0;
        const QImage expected = expectedImage([&](const QPoint &p) {
            // Maps the pixel's centre, not its corner, back into document coordinates.
            const QPointF at = transform.mapFromView(QPointF(p) + QPointF(0.5, 0.5));
            // Pixels on the document's edge are filtered: left out.
            if (document.adjusted(1.5, 1.5, -1.5, -1.5).contains(at))
                return ++shown, colour;
            if (!document.adjusted(-1.5, -1.5, 1.5, 1.5).contains(at))
                return QRgb(0);
            // Within 1.5 document units of the edge the expected pixel is taken from the image
            // itself, so filtering there can give any value.
            return image.pixel(p);
        });
        // At least one pixel must be fully inside the document; otherwise the comparison would
        // test nothing.
        QVERIFY(shown > 0);
        QCOMPARE_IMAGES(image, expected, 1);
    }

    // At one view pixel per canvas pixel a full-opacity layer is drawn by a
    // lean program of its own, the layer carrying a stroke by the general
    // one: the layer must not change when a stroke begins on it. The top
    // layer holds every alpha with colours up to it over an opaque gradient,
    // and is painted beyond the document, which the view must not show.
    void zoomOneLayerIsKeptWhenAStrokeBegins_data()
    {
        QTest::addColumn<QPoint>("pan");
        QTest::newRow("document at the view's origin") << QPoint();
        QTest::newRow("view's top and left past the document") << QPoint(23, 17);
        QTest::newRow("view's bottom and right past the document") << QPoint(-31, -9);
    }

    // Draws the view twice, idle and with a stroke in progress, and requires identical images and
    // nothing outside the document.
    void zoomOneLayerIsKeptWhenAStrokeBegins()
    {
        QFETCH(QPoint, pan);
        // Adds a second layer and makes it current, so the stroke below begins on the top layer.
        canvas->layerEdits()->appendLayer();
        canvas->layers()->setCurrentRow(1);
        const QRect document = canvas->paper()->paintedRect().toRect();
        canvas->makeCurrent();
        paintPixels(canvas->layers()->at(0), document, [&](const QPoint &p) {
            const QPoint d = p - document.topLeft();
            // An opaque gradient. For example, document offset (100, 20) gives qRgba(127, 40, 64,
            // 255).
            return qRgba(d.x() * 255 / W, d.y() * 2, (d.x() * 3 + d.y() * 5) % 256, 255);
        });
        // Painted 40 pixels beyond the document on every side, so any drawing past the document
        // edge shows.
        paintPixels(canvas->layers()->at(1), document.adjusted(-40, -40, 40, 40), [&](const QPoint &p) {
            const QPoint d = p - document.topLeft() + QPoint(40, 40);
            const int a = (d.x() + d.y() * 7) % 256;
            // Each colour channel is a times a value at most 255, divided by 255, so no channel
            // exceeds a and the pixel is valid premultiplied. The last channel, a - a / 3, also
            // stays at or below a.
            return qRgba(a * (d.x() % 256) / 255, a * ((d.y() * 9) % 256) / 255, a - a / 3, a);
        });
        MTransform transform;
        // The pan moves the document inside the view. With (23, 17), view columns 0 to 22 and rows
        // 0 to 16 lie outside the document.
        transform.setTranslation(-canvas->paper()->paintedRect().topLeft() + QPointF(pan));
        auto draw = [&](bool stroke) {
            canvas->setStrokeInProgress(stroke);
            return drawAsView([&](MPaintParams &params) { params.transform = &transform; });
        };
        const QImage copied = draw(false);
        const QImage general = draw(true);
        // Puts the stroke state back before comparing, so a failed comparison cannot leave a
        // stroke in progress.
        canvas->setStrokeInProgress(false);
        // Zero tolerance: starting a stroke must not change any pixel.
        QCOMPARE_IMAGES(copied, general, 0);
        // The document's rectangle in view pixels, at (0, 0) moved by the pan.
        const QRect shown = document.translated(-document.topLeft() + pan);
        for (int y = 0; y < H; ++y) {
            for (int x = 0; x < W; ++x) {
                if (!shown.contains(x, y))
                    QCOMPARE(copied.pixel(x, y), QRgb(0));
            }
        }
    }

    // Three layers in bands that overlap: which are drawn, in what order and
    // how strongly.
    void layerStack_data()
    {
        QTest::addColumn<int>("currentRow");
        QTest::addColumn<bool>("timeLine");
        QTest::addColumn<bool>("previousFrame");
        QTest::addColumn<bool>("background");
        QTest::addColumn<bool>("hideMiddle");
        QTest::addColumn<double>("middleOpacity");
        QTest::addColumn<Drawn>("drawn"); // rows and opacities, bottom first
        using D = Drawn;
        QTest::newRow("all") << 2 << false << false << false << false << 1.0 << D{{0, 0.5}, {1, 1.0}, {2, 1.0}};
        QTest::newRow("opacity") << 2 << false << false << false << false << 0.25 << D{{0, 0.5}, {1, 0.25}, {2, 1.0}};
        QTest::newRow("hidden") << 2 << false << false << false << true << 1.0 << D{{0, 0.5}, {2, 1.0}};
        QTest::newRow("no opacity") << 2 << false << false << false << false << 0.0 << D{{0, 0.5}, {2, 1.0}};
        QTest::newRow("time line") << 1 << true << false << false << false << 1.0 << D{{1, 1.0}};
        QTest::newRow("time line, hidden frame") << 1 << true << false << false << true << 1.0 << D{};
        QTest::newRow("previous frame") << 1 << true << true << false << false << 1.0 << D{{1, 1.0}, {2, 0.4}};
        QTest::newRow("previous frame of the last row") << 2 << true << true << false << false << 1.0 << D{{2, 1.0}};
        QTest::newRow("background") << 2 << true << false << true << false << 1.0 << D{{0, 0.5}, {2, 1.0}};
        QTest::newRow("background drawn twice") << 0 << true << false << true << false << 1.0 << D{{0, 0.5}, {0, 0.5}};
    }

    // Draws three overlapping layers under the row's settings and compares the view with the
    // listed layers composited bottom first.
    void layerStack()
    {
        QFETCH(int, currentRow);
        QFETCH(bool, timeLine);
        QFETCH(bool, previousFrame);
        QFETCH(bool, background);
        QFETCH(bool, hideMiddle);
        QFETCH(double, middleOpacity);
        QFETCH(Drawn, drawn);
        canvas->layerEdits()->appendLayer();
        canvas->layerEdits()->appendLayer();
        // Layer 0 covers canvas x -100 to 19, layer 1 covers -40 to 79, and layer 2 covers 20 to
        // 99. Each pair overlaps by 60 pixels.
        const QRect bands[3] = {QRect(-100, -60, 120, 120), QRect(-40, -60, 120, 120), QRect(20, -60, 80, 120)};
        const QRgb colours[3] = {qRgba(200, 0, 0, 255), premultiplied(QColor(0, 200, 0, 160)), qRgba(0, 0, 200, 255)};
        canvas->makeCurrent();
        for (int row = 0; row < 3; ++row)
            paintRect(canvas->layers()->at(row), bands[row], colours[row]);
        // Layer 0 always draws at half opacity, which is why every expected row that shows it uses
        // 0.5.
        canvas->layers()->at(0)->setOpacity(0.5);
        canvas->layers()->at(1)->setOpacity(middleOpacity);
        canvas->layers()->at(1)->setVisible(!hideMiddle);
        // In the time line rows only the current row is drawn, plus row current + 1 at 0.4 when
        // the previous frame is shown; row 2 has no row after it, so nothing is added.
        canvas->layers()->setCurrentRow(currentRow);

        const QImage image = drawAsView([&](MPaintParams &params) {
            params.timeLineMode = timeLine;
            params.showPreviousFrame = previousFrame;
            params.firstLayerAsBackground = background;
        });
        const QImage expected = expectedImage([&](const QPoint &p) {
            QRgb result = 0;
            for (const auto &layer : drawn) {
                // Bands are in canvas coordinates, so the view pixel is shifted by (-100, -60)
                // before testing it.
                if (bands[layer.first].contains(p + QPoint(-100, -60)))
                    result = over(result, scaled(colours[layer.first], layer.second));
            }
            return result;
        });
        // A tolerance of 2, which leaves room for rounding across up to three composited layers.
        QCOMPARE_IMAGES(image, expected, 2);
    }

    // While a stroke is in progress the current layer shows the stroke
    // merged in, even over its own effect.
    void strokeInProgress_data()
    {
        QTest::addColumn<bool>("inProgress");
        QTest::addColumn<bool>("eraser");
        QTest::addColumn<double>("strokeOpacity");
        QTest::newRow("no stroke") << false << false << 1.0;
        QTest::newRow("paint") << true << false << 0.5;
        QTest::newRow("eraser") << true << true << 0.5;
    }

    // Checks that while a stroke is in progress the current layer draws its plain pixels with the
    // stroke merged in, in place of its effect.
    void strokeInProgress()
    {
        QFETCH(bool, inProgress);
        QFETCH(bool, eraser);
        QFETCH(double, strokeOpacity);
        auto *effect = new MTestEffect(QStringLiteral("{5A1C0D1E-0000-4000-8000-000000000001}"),
                                       QStringLiteral("f_color = vec4(0.0, 0.0, 0.0, 1.0);"));
        effects->append(effect);
        canvas->layers()->at(0)->set_shaderId(effect->id(), effects.get());
        paintFirstLayer();
        const QRect stroke(-60, -40, 70, 60);
        const QRgb strokePixel = qRgba(0, 100, 0, 200);
        paintRect(canvas->strokeLayer(), stroke, strokePixel);
        canvas->strokeLayer()->setEraserMode(eraser);
        canvas->strokeLayer()->setOpacity(strokeOpacity);
        canvas->setStrokeInProgress(inProgress);
        const QImage image = drawAsView();
        const QImage expected = expectedImage([&](const QPoint &p) {
            const QPoint c = p + QPoint(-100, -60);
            if (!inProgress)
                return qRgba(0, 0, 0, 255); // the effect
            const QRgb layer = layerOver(0, c);
            if (!stroke.contains(c))
                return layer;
            // The stroke's alpha scaled by the stroke opacity. For example, 200 / 255 times 0.5 is
            // about 0.39, so an eraser leaves about 0.61 of the layer's pixel.
            const double a = qAlpha(strokePixel) / 255.0 * strokeOpacity;
            // When painting, the stroke pixel is scaled by the opacity and composited over the
            // layer.
            return eraser ? scaled(layer, 1.0 - a) : over(layer, scaled(strokePixel, strokeOpacity));
        });
        QCOMPARE_IMAGES(image, expected, 2);
    }

    // With the effect active the view is all black; once the effect is switched off, the layer
    // must draw with the basic program.
    void effectSwitchedOffDrawsBasic()
    {
        auto *effect = new MTestEffect(QStringLiteral("{5A1C0D1E-0000-4000-8000-000000000002}"),
                                       QStringLiteral("f_color = vec4(0.0, 0.0, 0.0, 1.0);"));
        effects->append(effect);
        canvas->layers()->at(0)->set_shaderId(effect->id(), effects.get());
        paintFirstLayer();
        // Zero tolerance here because the effect returns a constant colour.
        QCOMPARE_IMAGES(drawAsView(), expectedImage([](const QPoint &) { return qRgba(0, 0, 0, 255); }), 0);
        canvas->layers()->at(0)->set_isShaderActive(false);
        QCOMPARE_IMAGES(drawAsView(), expectedImage([](const QPoint &p) { return layerOver(0, p + QPoint(-100, -60)); }),
                       1);
    }

    // Loading an effect's textures happens in the document's context; the
    // view's pass must go on in its own.
    void effectTexturesLoadDuringAViewPass()
    {
        // A temporary folder that holds the effect's texture file.
        const MTestFolder folder;
        QImage texture(4, 4, QImage::Format_ARGB32);
        texture.fill(qRgba(255, 0, 0, 255));
        QVERIFY(texture.save(folder.filePath(QStringLiteral("red.png"))));
        auto *effect = new MTestEffect(QStringLiteral("{5A1C0D1E-0000-4000-8000-000000000003}"),
                                       QStringLiteral("f_color = texture(u_paint, vec2(0.5)) * texture(f_currentLayerTexture, v_texCoords0).a;"));
        effect->addTexture("u_paint", folder.filePath(QStringLiteral("red.png")));
        effects->append(effect);
        canvas->layers()->at(0)->set_shaderId(effect->id(), effects.get());
        canvas->makeCurrent();
        paintRect(canvas->layers()->at(0), red, qRgba(0, 0, 0, 255));
        // Before any draw the textures are pending; after the view pass they must be loaded and
        // the pending flag cleared.
        QVERIFY(effect->texturesModified());
        // The textures load during this pass, which runs in the view's context; drawAsView makes
        // the view current again before reading back.
        const QImage image = drawAsView();
        QVERIFY(!effect->texturesModified());
        QCOMPARE_IMAGES(image, expectedImage([](const QPoint &p) {
                            return red.contains(p + QPoint(-100, -60)) ? qRgba(255, 0, 0, 255) : QRgb(0);
                        }),
                        0);
    }

    // The outline of a pixel selection: selected pixels next to unselected ones.
    void selectionOutline_data()
    {
        QTest::addColumn<bool>("pathSelection");
        QTest::newRow("pixel selection") << false;
        QTest::newRow("path selection") << true;
    }

    // For each kind of selection, checks which pixels the view draws as the selection's outline.
    void selectionOutline()
    {
        QFETCH(bool, pathSelection);
        const QRect selected(-50, -30, 60, 40);
        if (pathSelection) {
            QPainterPath path;
            path.addRect(QRectF(selected));
            // A path selection is set as the clip path; the view must draw no outline for it.
            canvas->setClipPath(path);
        } else {
            canvas->makeCurrent();
            // A pixel selection is painted into the selection layer and then flagged, so the view
            // reads its outline from those pixels.
            paintRect(canvas->selection()->layer(), selected, qRgba(0, 0, 0, 255));
            canvas->selection()->setHasSelection(true);
        }
        QVERIFY(canvas->selection()->hasSelection());
        const QImage image = drawAsView();
        // The outline is the one-pixel ring of selected pixels that touch unselected ones, which
        // is the selected rectangle minus this inner rectangle.
        const QRect inner = selected.adjusted(1, 1, -1, -1);
        const QImage expected = expectedImage([&](const QPoint &p) {
            const QPoint c = p + QPoint(-100, -60);
            // For the pixel selection, the expected outline is drawn in qRgba(0, 179, 0, 179);
            // everything else must be 0.
            const bool edge = !pathSelection && selected.contains(c) && !inner.contains(c);
            return edge ? qRgba(0, 179, 0, 179) : QRgb(0);
        });
        QCOMPARE_IMAGES(image, expected, 1);
    }

    void setPaperSize_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QRectF>("expected");
        QTest::addColumn<QString>("text");
        QTest::newRow("larger") << QSize(300, 100) << QRectF(-150, -50, 300, 100)
                                << QStringLiteral("Resize painted rectangle: 300, 100");
        // A zero size becomes 1 x 1 at (0, 0), and the recorded child step names the 1 x 1 size.
        QTest::newRow("zero") << QSize(0, 0) << QRectF(0, 0, 1, 1) << QStringLiteral("Resize painted rectangle: 1, 1");
        // Odd sizes centre with integer halves: 51 / 2 = 25 and 33 / 2 = 16, giving a left of -25
        // and a top of -16.
        QTest::newRow("odd") << QSize(51, 33) << QRectF(-25, -16, 51, 33)
                             << QStringLiteral("Resize painted rectangle: 51, 33");
    }

    // Resizes the paper and checks the new rectangle, the signal, the undo macro and its child
    // step, and undo and redo.
    void setPaperSize()
    {
        QFETCH(QSize, size);
        QFETCH(QRectF, expected);
        QFETCH(QString, text);
        QSignalSpy changed(canvas.get(), &MCanvas::paintedRectChanged);
        canvas->setPaperSize(size);
        QCOMPARE(canvas->paper()->paintedRect(), expected);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(canvas->undoStack()->count(), 1);
        QCOMPARE(canvas->undoStack()->text(0),
                 QStringLiteral("Set canvas size: %1, %2").arg(size.width()).arg(size.height()));
        // The macro is named after the requested size, while its first child is named after the
        // size actually applied.
        QCOMPARE(canvas->undoStack()->command(0)->child(0)->text(), text);
        canvas->undo();
        QCOMPARE(canvas->paper()->paintedRect(), QRectF(-100, -60, W, H));
        canvas->redo();
        QCOMPARE(canvas->paper()->paintedRect(), expected);
        // After undo and redo, no macro may be left open on the stack.
        QVERIFY(!MTestCanvas::macroOpen(canvas.get()));
    }

    void cropKeepsTheSelection()
    {
        QPainterPath selection;
        selection.addRect(-10, -10, 20, 20);
        canvas->setClipPath(selection);
        // The second argument, true, is passed here; the selection path must come through the
        // resize unchanged.
        canvas->setPaperSize(QSize(100, 60), true);
        QCOMPARE(canvas->paper()->paintedRect(), QRectF(-50, -30, 100, 60));
        QCOMPARE(canvas->selection()->path(), selection);
        QVERIFY(canvas->selection()->hasSelection());
    }

    // Checks that tiny changes to the painted rectangle are ignored, and that updates are snapped
    // outward to whole pixels.
    void setPaintedRectComparesFuzzily()
    {
        QSignalSpy changed(canvas.get(), &MCanvas::paintedRectChanged);
        QSignalSpy refreshed(canvas.get(), qOverload<bool, const QRectF &>(&MCanvas::refresh));
        // An offset of 1e-13 counts as no change: neither paintedRectChanged nor refresh is
        // emitted.
        canvas->paper()->setPaintedRect(QRectF(-100 + 1e-13, -60, W, H));
        QCOMPARE(changed.count(), 0);
        QCOMPARE(refreshed.count(), 0);
        canvas->paper()->setPaintedRect(QRectF(-100, -60, W, H + 1));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(refreshed.count(), 1);
        // A null rectangle records no undo step.
        canvas->updatePaintedRect(QRectF());
        QCOMPARE(canvas->undoStack()->count(), 0);
        canvas->updatePaintedRect(QRectF(0.5, 0.5, 10, 10));
        // Snapped outward to whole pixels: the left edge 0.5 goes down to 0 and the right edge
        // 10.5 goes up to 11.
        QCOMPARE(canvas->paper()->paintedRect(), QRectF(0, 0, 11, 11));
    }

    // The painted rectangle never grows past what a document file can hold,
    // however it is asked to, and a document at the limit reads back whole.
    void paintedRectStaysWhereTheFileHoldsIt_data()
    {
        // The coordinate limit from the document description. Rows are written in terms of L, so
        // the test does not depend on its value.
        const double L = MDocumentDescription::CoordinateLimit;
        QTest::addColumn<QRectF>("asked");
        QTest::addColumn<QRectF>("kept");
        QTest::addColumn<bool>("limited");
        QTest::newRow("at the limit") << QRectF(-L, -L, 2 * L, 2 * L) << QRectF(-L, -L, 2 * L, 2 * L) << false;
        // The asked right edge lies past L, so it is cut to L; the left edge of -500 is kept,
        // giving a width of L + 500.
        QTest::newRow("grown to the right") << QRectF(-500, -500, 1.20052e6, 1000) << QRectF(-500, -500, L + 500, 1000)
                                            << true;
        // The left edge -L - 300 and top edge -L - 1 are cut to -L. The right edge -L - 300 + L +
        // 400 = 100 and the bottom edge -L - 1 + L + 61 = 60 are kept.
        QTest::newRow("grown up and left") << QRectF(-L - 300, -L - 1, L + 400, L + 61)
                                           << QRectF(-L, -L, L + 100, L + 60) << true;
        // A rectangle that cannot be placed within the limit leaves the rectangle unchanged, but
        // the caller is still told it was limited.
        QTest::newRow("not finite") << QRectF(qInf(), 0, 10, 10) << QRectF(-100, -60, W, H) << true;
        QTest::newRow("wholly outside") << QRectF(3 * L, 0, 10, 10) << QRectF(-100, -60, W, H) << true;
    }

    // Checks that the painted rectangle is clamped when set, when recorded as an undo step, and
    // after a save and reload.
    void paintedRectStaysWhereTheFileHoldsIt()
    {
        QFETCH(QRectF, asked);
        QFETCH(QRectF, kept);
        QFETCH(bool, limited);
        // paintedRectLimited must fire once per clamped request and never for a rectangle that
        // already fits.
        QSignalSpy told(canvas.get(), &MCanvas::paintedRectLimited);
        canvas->paper()->setPaintedRect(asked);
        QCOMPARE(canvas->paper()->paintedRect(), kept);
        QCOMPARE(told.count(), limited ? 1 : 0);

        // The recorded resize is kept within the limit too.
        canvas->paper()->setPaintedRect(QRectF(-100, -60, W, H));
        canvas->updatePaintedRect(asked);
        QCOMPARE(canvas->paper()->paintedRect(), kept);
        // A request that ends at the current rectangle must record no step.
        QCOMPARE(canvas->undoStack()->count(), kept == QRectF(-100, -60, W, H) ? 0 : 1);

        MTestFolder folder;
        const QString path = folder.filePath(QStringLiteral("limit.kxd"));
        QVERIFY(canvas->saveToFile(path));
        // The rectangle is set back to the default before loading, so the comparison shows that
        // the size comes from the file.
        canvas->paper()->setPaintedRect(QRectF(-100, -60, W, H));
        QVERIFY(canvas->loadFromFile(path));
        QCOMPARE(canvas->paper()->paintedRect(), kept);
    }

    // A resize to the rectangle the document already has is no step to undo.
    void unchangedResizeRecordsNothing()
    {
        // Checks that a resize to the current rectangle records no undo step, while a real change
        // records exactly one.
        QPainterPath selection;
        selection.addRect(-100, -60, W, H);
        canvas->setClipPath(selection);
        // The selection matches the document exactly, so fitting the paper to it changes nothing.
        canvas->adjustPaperToSelection();
        canvas->updatePaintedRect(QRectF(-100, -60, W, H));
        QCOMPARE(canvas->undoStack()->count(), 0);
        selection = QPainterPath();
        selection.addRect(-10, -10, 20, 30);
        canvas->setClipPath(selection);
        canvas->adjustPaperToSelection();
        QCOMPARE(canvas->undoStack()->count(), 1);
        QCOMPARE(canvas->paper()->paintedRect(), QRectF(-10, -10, 20, 30));
        // Clears the clip path set here.
        canvas->resetClipPath();
    }

    // A new paper image (as a document file brings) replaces the old one on screen.
    void paperTileReplacesThePaper()
    {
        // Checks that setting a new paper tile replaces the old one in the flattened image.
        canvas->paper()->setPaperType(MEnum::Paper);
        QImage paper(4, 4, QImage::Format_ARGB32);
        paper.fill(qRgba(255, 0, 0, 255));
        canvas->paper()->setPaperTile(paper);
        // Pixel (3, 3) lies inside the first repeat of the 4 x 4 tile.
        QCOMPARE(canvas->renderer()->flattenedImage(QStringLiteral("basic")).pixel(3, 3), qRgba(255, 0, 0, 255));
        paper.fill(qRgba(0, 0, 255, 255));
        canvas->paper()->setPaperTile(paper);
        QCOMPARE(canvas->renderer()->flattenedImage(QStringLiteral("basic")).pixel(3, 3), qRgba(0, 0, 255, 255));
    }

    // Checks that paper names are trimmed, that tiles are loaded and converted, and that a missing
    // file is ignored.
    void paperName()
    {
        QImage paper(4, 4, QImage::Format_RGB32);
        paper.fill(Qt::darkCyan);
        QVERIFY(paper.save(MFolders::papersDirectory(MFolders::UserPath) + QStringLiteral("cyan.png")));
        QSignalSpy refreshed(canvas.get(), qOverload<bool, const QRectF &>(&MCanvas::refresh));
        // Surrounding spaces are trimmed. The file is then loaded and converted to the
        // premultiplied format, with a single refresh.
        canvas->paper()->setPaperName(QStringLiteral("  cyan.png "));
        QCOMPARE(canvas->paper()->paperName(), QStringLiteral("cyan.png"));
        QCOMPARE(canvas->paper()->paperTile().format(), QImage::Format_ARGB32_Premultiplied);
        QCOMPARE(refreshed.count(), 1);
        // A name with no file behind it changes nothing: the previous name and tile stay, and no
        // refresh is emitted.
        canvas->paper()->setPaperName(QStringLiteral("missing.png"));
        QCOMPARE(canvas->paper()->paperName(), QStringLiteral("cyan.png"));
        QCOMPARE(canvas->paper()->paperTile().pixelColor(1, 1), QColor(Qt::darkCyan));
        QCOMPARE(refreshed.count(), 1);
    }

    // Checks that appending a layer marks the document modified and can be undone and redone, and
    // that reset restores every default.
    void appendUndoRedoAndReset()
    {
        QSignalSpy modified(canvas.get(), &MCanvas::modifiedChanged);
        canvas->layerEdits()->appendLayer();
        QCOMPARE(canvas->layers()->count(), 2);
        QCOMPARE(canvas->layers()->currentRow(), 1);
        QCOMPARE(canvas->layers()->at(1)->name(), QStringLiteral("Layer 2"));
        QVERIFY(canvas->isModified());
        QVERIFY(modified.count() > 0);
        canvas->undo();
        QCOMPARE(canvas->layers()->count(), 1);
        canvas->redo();
        QCOMPARE(canvas->layers()->count(), 2);
        canvas->setPaperSize(QSize(40, 40));
        // Created after the resize, so it counts only the signals emitted by reset.
        QSignalSpy reset(canvas.get(), &MCanvas::layerListReset);
        canvas->reset();
        QCOMPARE(canvas->layers()->count(), 1);
        QCOMPARE(canvas->undoStack()->count(), 0);
        QCOMPARE(canvas->paper()->paintedRect(), QRectF(-100, -60, W, H));
        QCOMPARE(canvas->paper()->paperType(), int(MEnum::Colored));
        QVERIFY(canvas->paper()->autoExtent());
        // Reset gives a margin of 20 and automatic extent, unlike the margin of 0 on a newly made
        // document.
        QCOMPARE(canvas->paper()->paintMargin(), 20.0);
        QVERIFY(reset.count() >= 1);
    }

    // Checks that shutDown releases the layers, the context, the strokes and the paint engine, and
    // that later renders fail with a logged error.
    void shutDownReleasesEverything()
    {
        // A local canvas, separate from the shared one, so shutting it down leaves later cases
        // unaffected.
        MCanvas document;
        document.makeCurrent();
        paintRect(document.layers()->at(0), red, redPixel);
        document.shutDown();
        QVERIFY(!document.isGlReady());
        QCOMPARE(document.layers()->count(), 0);
        QCOMPARE(document.context(), nullptr);
        QVERIFY(!document.strokes()->isValid());
        QVERIFY(!document.paintEngine()->isReady());
        const MTestLogWatch log;
        // With no context left, flattening fails with a null image and exactly one logged error.
        QVERIFY(document.renderer()->flattenedImage(QStringLiteral("basic")).isNull());
        QCOMPARE(log.count(QStringLiteral("System error: Unable to make current context")), 1);
    }
};

// Creates the application, calls initMain first, and runs every private slot in declaration order,
// which aNewDocument depends on.
QTEST_MAIN(TestMCanvas)
#include "tst_mcanvas.moc"
