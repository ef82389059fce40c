/*
 * Tests MGpuDevice against one shared 2000x2000 document: context scopes and the switch and finish
 * counts they cost, tile blits with blend factors, opacity and selection clipping, fills, effect
 * passes into a texture or back into a tile, mipmap rebuilds, refusal of null targets, and
 * textures loaded per effect. initTestCase builds the canvas once, and init gives each case a
 * fresh effect list, a reset document with an extra layer, and the canvas current. Expected
 * pictures are built pixel by pixel by image() over the 512x512 canvas area of the tile at cell
 * (0, 0) and compared with a small tolerance.
 */
#include "mcanvas.h"
#include "mframebuffer.h"
#include "mgpudevice.h"
#include "menum.h"
#include "mlogger.h"
#include "mshaderlist.h"
#include "mtestcanvas.h"
#include "mtesteffect.h"
#include "mtestfolder.h"
#include "mtestglcontext.h"
#include "mtestlogwatch.h"
#include "mtexture.h"
#include "mtexturetile.h"
#include "mtextureutility.h"

#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions_3_3_Core>
#include <QOpenGLTexture>
#include <QTest>

#include <functional>
#include <memory>

using namespace MTestCanvas;

namespace {
// Canvas areas of the texture of the tile at cell (0, 0) and of its left half.
const QRect tileArea(-6, -6, 512, 512);
// The tile area starts at canvas (-6, -6), so this covers canvas columns -6 to 249.
const QRect leftHalf(-6, -6, 256, 512);
// A band the full width of the tile, canvas rows 100 to 149.
const QRect band(-6, 100, 512, 50);
const QRgb source = qRgba(10, 180, 30, 200);
const QRgb destination = qRgba(100, 0, 50, 255);

// Calls pixel with the canvas point of each texture pixel: texture (0, 0) asks for canvas (-6,
// -6), texture (511, 511) for (505, 505).
QImage image(const std::function<QRgb(const QPoint &)> &pixel)
{
    // Premultiplied ARGB, the format readTexture converts its rows to.
    QImage result(512, 512, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < 512; ++y)
        for (int x = 0; x < 512; ++x)
            result.setPixel(x, y, pixel(QPoint(x, y) + tileArea.topLeft()));
    return result;
}

} // namespace

// Cases share one canvas and its device; state one case leaves, such as painted tiles or effects,
// is cleared by init and cleanup.
class TestMGpuDevice : public QObject
{
    Q_OBJECT

public:
    static void initMain() { MTestGLContext::prepareSharedContexts(); }

private:
    // The system effects, afresh for every case, with what a case adds.
    std::unique_ptr<MShaderList> effects;
    std::unique_ptr<MCanvas> canvas;
    // The canvas's own device, fetched once in initTestCase.
    MGpuDevice *device = nullptr;

    // The texture is ensured at once so the device has a GL texture to draw into or read from.
    MTextureTile *tile(MTextureLayer *layer, const QPointF &at = QPointF(10, 10))
    {
        auto *t = layer->addTile(at);
        t->ensureTexture();
        return t;
    }

    // Reads a 512x512 texture by attaching it to a temporary framebuffer; the framebuffer is
    // detached, released and deleted so no binding outlives the read.
    QImage readTexture(unsigned int id)
    {
        canvas->makeCurrent();
        MFrameBuffer frameBuffer;
        frameBuffer.attachTexture(id);
        // RGBA8888 matches the byte order of GL_RGBA with GL_UNSIGNED_BYTE.
        QImage rows(512, 512, QImage::Format_RGBA8888_Premultiplied);
        canvas->context()->functions()->glReadPixels(0, 0, 512, 512, GL_RGBA, GL_UNSIGNED_BYTE, rows.bits());
        frameBuffer.detachTexture();
        frameBuffer.release();
        frameBuffer.deleteFramebuffer();
        return rows.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    }

    // Every blit in these cases uses the "blit" program.
    void blit(MTextureTile *to, MTextureTile *from, int src, int dst, double opacity = 1.0)
    {
        device->blitTile(to, from, src, dst, QStringLiteral("blit"), opacity);
    }

private slots:
    void initTestCase()
    {
        canvas = MTestCanvas::createDocument(QSize(2000, 2000));
        QVERIFY(canvas);
        device = canvas->gpuDevice();
        QVERIFY(device->isGlReady() && device->isReady());
    }

    void init()
    {
        // A fresh effect list for each case, so effects a case appends never reach the next one.
        effects = std::make_unique<MShaderList>();
        canvas->setEffects(effects.get());
        canvas->reset();
        // The extra layer gives the cases the second layer they use as at(1).
        canvas->layerEdits()->appendLayer();
        canvas->makeCurrent();
    }

    void cleanup()
    {
        // Dropping the list after each case also frees the textures its effects loaded, as the
        // last case checks.
        effects.reset();
    }

    void cleanupTestCase()
    {
        // The canvas and its contexts go before the application shuts down.
        canvas.reset();
    }

    // What is current before a scope, inside it and after it, and how many
    // context changes it costs.
    void scopes_data()
    {
        // The switch counts: nothing current costs one change and the device stays current;
        // another context costs two, in and back out; the device already current costs none.
        QTest::addColumn<QString>("before"); // "nothing", "other" or "device"
        QTest::addColumn<bool>("nested");
        QTest::addColumn<int>("switches");
        QTest::newRow("nothing current: the device stays current") << "nothing" << false << 1;
        QTest::newRow("another context current: put back") << "other" << false << 2;
        QTest::newRow("already current: free") << "device" << false << 0;
        QTest::newRow("nested in a scope: free inside") << "other" << true << 2;
    }

    void scopes()
    {
        QFETCH(QString, before);
        QFETCH(bool, nested);
        QFETCH(int, switches);
        MTestGLContext other;
        QVERIFY(other.isValid());
        // In the "other" rows the freshly made test context is left current.
        if (before == QLatin1String("nothing"))
            other.context()->doneCurrent();
        else if (before == QLatin1String("device"))
            QVERIFY(device->makeCurrent());
        QSurface *otherSurface = other.context()->surface();
        // Switches are counted from here, so the setup above does not count.
        const int start = device->counts().switches;
        {
            const MGpuDevice::Scope outer(device);
            QVERIFY(outer.isCurrent());
            QCOMPARE(QOpenGLContext::currentContext(), device->context());
            if (nested) {
                // The inner scope finds the device already current and must cost no further
                // switch.
                const int inside = device->counts().switches;
                {
                    const MGpuDevice::Scope inner(device);
                    QVERIFY(inner.isCurrent());
                }
                QCOMPARE(device->counts().switches, inside);
                QCOMPARE(QOpenGLContext::currentContext(), device->context());
            }
        }
        // For "other" the two switches are into the device at the outer scope and back out at its
        // end; nesting adds none.
        QCOMPARE(device->counts().switches - start, switches);
        if (before == QLatin1String("other")) {
            QCOMPARE(QOpenGLContext::currentContext(), other.context());
            QCOMPARE(other.context()->surface(), otherSurface);
        } else {
            QCOMPARE(QOpenGLContext::currentContext(), device->context());
        }
        // Later cases expect the canvas current.
        canvas->makeCurrent();
    }

    // A device without a context makes nothing current and counts nothing.
    void scopeWithoutAContext()
    {
        // A device built with empty parts has no context to make current.
        MGpuDevice idle({});
        QVERIFY(!idle.makeCurrent());
        const MGpuDevice::Scope scope(&idle);
        QVERIFY(!scope.isCurrent());
        // The failed scope leaves the main device's context current.
        QCOMPARE(QOpenGLContext::currentContext(), device->context());
        QCOMPARE(idle.counts().switches, 0);
    }

    // Readers wait only for what the device drew since they last waited;
    // making current what already is costs no change.
    void counts()
    {
        // A first finish clears any pending drawing so the counts below start from a known
        // baseline.
        device->finishForReaders();
        const MGpuDevice::Counts start = device->counts();
        // Making the current context current again costs no switch, and finishing with nothing
        // drawn costs no finish.
        QVERIFY(device->makeCurrent());
        device->finishForReaders();
        QCOMPARE(device->counts().switches, start.switches);
        QCOMPARE(device->counts().finishes, start.finishes);
        MTextureTile *to = tile(canvas->layers()->at(0));
        // One blit, then two finishes: only the first waits, since nothing was drawn in between.
        blit(to, tile(canvas->layers()->at(1)), GL_ONE, GL_ZERO);
        device->finishForReaders();
        device->finishForReaders();
        QCOMPARE(device->counts().finishes, start.finishes + 1);
        // A clear is new drawing, so the next finish counts again.
        device->clearTile(to);
        device->finishForReaders();
        QCOMPARE(device->counts().finishes, start.finishes + 2);
        QCOMPARE(device->counts().switches, start.switches);

        // A reader in another context waits in the device's and keeps its own.
        device->fillTile(to, Qt::red);
        MTestGLContext reader;
        QVERIFY(reader.isValid());
        // With the reader current, the finish costs two switches: into the device's context to
        // wait, and back to the reader.
        device->finishForReaders();
        QCOMPARE(device->counts().finishes, start.finishes + 3);
        QCOMPARE(device->counts().switches, start.switches + 2);
        QCOMPARE(QOpenGLContext::currentContext(), reader.context());
        canvas->makeCurrent();
    }

    // Source: a band of colour over transparent; destination: its left half
    // painted. Selection (when on): the left 100 columns fully, the next 100
    // half, the rest not at all.
    void blits_data()
    {
        QTest::addColumn<int>("srcFactor");
        QTest::addColumn<int>("dstFactor");
        QTest::addColumn<bool>("nullSource");
        QTest::addColumn<double>("opacity");
        // Rows with selection 2 paint the selection layer; rows with 1 switch the selection on but
        // leave it unpainted.
        QTest::addColumn<int>("selection"); // 0 none, 1 clip without a selection tile, 2 clip with one
        QTest::newRow("copy") << GL_ONE << GL_ZERO << false << 1.0 << 0;
        QTest::newRow("over") << GL_ONE << GL_ONE_MINUS_SRC_ALPHA << false << 1.0 << 0;
        QTest::newRow("copy at half opacity") << GL_ONE << GL_ZERO << false << 0.5 << 0;
        QTest::newRow("null source clears") << GL_ONE << GL_ZERO << true << 1.0 << 0;
        QTest::newRow("clip without a selection tile") << GL_ONE << GL_ZERO << false << 1.0 << 1;
        QTest::newRow("clip to the selection") << GL_ONE << GL_ZERO << false << 1.0 << 2;
    }

    void blits()
    {
        QFETCH(int, srcFactor);
        QFETCH(int, dstFactor);
        QFETCH(bool, nullSource);
        QFETCH(double, opacity);
        QFETCH(int, selection);
        // The destination has its left half painted; the source gets the band unless the row tests
        // a null source.
        MTextureTile *to = tile(canvas->layers()->at(0));
        paintRect(canvas->layers()->at(0), leftHalf, destination);
        MTextureTile *from = nullptr;
        if (!nullSource) {
            from = tile(canvas->layers()->at(1));
            paintRect(canvas->layers()->at(1), band, source);
        }
        // Texture columns 0 to 99 are fully selected and columns 100 to 199 are selected at alpha
        // 128.
        const QRect full(-6, -6, 100, 512);
        const QRect half(94, -6, 100, 512);
        if (selection > 0)
            canvas->selection()->setHasSelection(true);
        if (selection == 2) {
            paintRect(canvas->selection()->layer(), full, qRgba(0, 0, 0, 255));
            paintRect(canvas->selection()->layer(), half, qRgba(0, 0, 0, 128));
        }
        blit(to, from, srcFactor, dstFactor, opacity);
        // The selection is switched off so it does not clip later cases.
        canvas->selection()->setHasSelection(false);
        const QImage expected = image([&](const QPoint &p) {
            // Worked case "copy at half opacity": in the band the tile becomes the source scaled
            // by 0.5, outside it transparent, since GL_ZERO drops the old pixel.
            const QRgb before = leftHalf.contains(p) ? destination : 0;
            QRgb drawn = from && band.contains(p) ? scaled(source, opacity) : 0;
            // With the selection on but no selection tile nothing is selected, so the tile keeps
            // its old pixels.
            if (selection == 1)
                return before;
            if (selection == 2) {
                if (full.contains(p))
                    return drawn;
                // In the half-selected columns the result is the drawn colour scaled by 128/255,
                // with nothing of the old pixel kept.
                if (half.contains(p))
                    return scaled(drawn, 128 / 255.0);
                return before;
            }
            return dstFactor == GL_ZERO ? drawn : over(before, drawn);
        });
        // A tolerance of one per channel covers rounding in the blend.
        QCOMPARE_IMAGES(tileImage(to), expected, 1);
        QVERIFY_GL_CLEAN();
    }

    // The mipmaps follow the new pixels once a pass that samples them asks,
    // and only then.
    void blitRebuildsMipmaps()
    {
        MTextureTile *to = tile(canvas->layers()->at(0));
        MTextureTile *from = tile(canvas->layers()->at(1));
        paintRect(canvas->layers()->at(1), tileArea, qRgba(0, 0, 200, 200));
        // Levels are brought up to date first, so the dirty flag seen next comes from the blit
        // alone.
        to->updateMipmaps();
        QVERIFY(!to->mipmapsDirty());
        blit(to, from, GL_ONE, GL_ZERO);
        QVERIFY(to->mipmapsDirty());
        to->updateMipmaps();
        QVERIFY(!to->mipmapsDirty());
        // Reading a mip level back needs glGetTexImage from the desktop 3.3 core functions.
        auto *f = canvas->context()->versionFunctions<QOpenGLFunctions_3_3_Core>();
        QVERIFY(f && f->initializeOpenGLFunctions());
        QImage level(256, 256, QImage::Format_RGBA8888_Premultiplied);
        f->glBindTexture(GL_TEXTURE_2D, to->textureId());
        // Level 1 is 256x256; the whole tile was painted one colour, so its corners must hold that
        // colour too.
        f->glGetTexImage(GL_TEXTURE_2D, 1, GL_RGBA, GL_UNSIGNED_BYTE, level.bits());
        f->glBindTexture(GL_TEXTURE_2D, 0);
        const QImage argb = level.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        QCOMPARE(argb.pixel(0, 0), qRgba(0, 0, 200, 200));
        QCOMPARE(argb.pixel(255, 255), qRgba(0, 0, 200, 200));
    }

    void fills_data()
    {
        QTest::addColumn<bool>("clip");
        QTest::addColumn<bool>("selectionTile");
        QTest::newRow("everywhere") << false << false;
        QTest::newRow("inside the selection") << true << true;
        QTest::newRow("no selection tile") << true << false;
    }

    void fills()
    {
        QFETCH(bool, clip);
        QFETCH(bool, selectionTile);
        MTextureTile *target = tile(canvas->layers()->at(0));
        paintRect(canvas->layers()->at(0), leftHalf, destination);
        MTextureTile *selection = nullptr;
        // The selection is painted at alpha 40, yet the expected picture fills every selected
        // pixel with the full colour.
        const QRect selected(100, 100, 200, 50);
        if (selectionTile) {
            selection = tile(canvas->selection()->layer());
            paintRect(canvas->selection()->layer(), selected, qRgba(0, 0, 0, 40));
        }
        const QColor colour(0, 0, 255, 128);
        device->fillTile(target, selection, colour, QStringLiteral("fill"), clip);
        const QImage expected = image([&](const QPoint &p) {
            // Without clipping the fill covers the whole tile; with clipping only selected pixels
            // change, and with no selection tile none do.
            if (!clip || (selectionTile && selected.contains(p)))
                return premultiplied(colour);
            return leftHalf.contains(p) ? destination : QRgb(0);
        });
        QCOMPARE_IMAGES(tileImage(target), expected, 1);
        QVERIFY_GL_CLEAN();
    }

    void effectIntoATexture_data()
    {
        QTest::addColumn<int>("row");
        QTest::newRow("bottom row: no layer under") << 0;
        QTest::newRow("second row") << 1;
    }

    // An effect pass reads the tile and the layer under it.

    void effectIntoATexture()
    {
        QFETCH(int, row);
        // The effect writes the under layer's alpha to red and the current layer's alpha to green,
        // so each channel shows one input.
        auto *effect = new MTestEffect(QStringLiteral("{7E000000-0000-4000-8000-000000000001}"),
                                       QStringLiteral("f_color = vec4(texture(f_underLayerTexture, v_texCoords0).a,"
                                                      " texture(f_currentLayerTexture, v_texCoords0).a, 0.0, 1.0);"));
        effects->append(effect);
        paintRect(canvas->layers()->at(0), leftHalf, qRgba(0, 0, 0, 255));
        paintRect(canvas->layers()->at(1), band, qRgba(0, 0, 0, 255));
        MTextureTile *own = tile(canvas->layers()->at(row));
        std::unique_ptr<QOpenGLTexture> output(createEmptyTexture(512, 512));
        // For row 0 the layer under is at(-1), which the expected picture treats as no layer, so
        // red stays 0.
        device->renderEffectToTexture(own, canvas->layers()->at(row), canvas->layers()->at(row - 1), output.get(), GL_ONE, GL_ZERO,
                                      effect->id(), 1.0, 1.0);
        const QImage expected = image([&](const QPoint &p) {
            const bool under = row == 1 && leftHalf.contains(p);
            const bool current = row == 0 ? leftHalf.contains(p) : band.contains(p);
            return qRgba(under ? 255 : 0, current ? 255 : 0, 0, 255);
        });
        // The output's rows are the tile's rows.
        QCOMPARE_IMAGES(readTexture(output->textureId()), expected, 0);
        // The canvas is made current again before the output texture is destroyed.
        canvas->makeCurrent();
        output->destroy();
        QVERIFY_GL_CLEAN();
    }

    void strokeBackIntoTheTile()
    {
        MTextureTile *target = tile(canvas->layers()->at(0));
        paintRect(canvas->layers()->at(0), leftHalf, destination);
        paintRect(canvas->strokeLayer(), band, source);
        // The stroke layer at opacity 0.5 is drawn over the tile: in the band the result is the
        // source at half strength over whatever the layer held.
        device->renderEffectToTile(target, canvas->layers()->at(0), canvas->layers()->at(-1), GL_ONE, GL_ZERO, QStringLiteral("stroke"),
                                   1.0, 0.5);
        const QImage expected = image([&](const QPoint &p) {
            const QRgb layer = leftHalf.contains(p) ? destination : 0;
            return band.contains(p) ? over(layer, scaled(source, 0.5)) : layer;
        });
        // A tolerance of two covers rounding from halving and blending.
        QCOMPARE_IMAGES(tileImage(target), expected, 2);
    }

    // Where an effect discards, the tile is left transparent, never with what
    // an earlier operation left in the device's scratch texture.
    void discardedFragmentsLeaveNoStalePixels()
    {
        // Fragments with texture x above 0.5 are discarded, so only the left 256 columns are
        // written.
        auto *effect = new MTestEffect(QStringLiteral("{7E000000-0000-4000-8000-000000000002}"),
                                       QStringLiteral("if (v_texCoords0.x > 0.5) discard;\n"
                                                      "f_color = vec4(1.0, 0.0, 0.0, 1.0);"));
        effects->append(effect);
        // Filling another tile green first leaves green in the device's scratch texture, which
        // must not leak into the target.
        MTextureTile *other = tile(canvas->layers()->at(0), QPointF(900, 10));
        device->fillTile(other, nullptr, Qt::green, QStringLiteral("fill"), false);
        MTextureTile *target = tile(canvas->layers()->at(0));
        device->renderEffectToTile(target, canvas->layers()->at(0), canvas->layers()->at(-1), GL_ONE, GL_ZERO, effect->id(), 1.0, 1.0);
        const QImage expected = image([&](const QPoint &p) {
            // Left 256 texture columns red, the rest transparent, and no green anywhere.
            return p.x() - tileArea.left() < 256 ? qRgba(255, 0, 0, 255) : QRgb(0);
        });
        QCOMPARE_IMAGES(tileImage(target), expected, 0);
    }

    // The "stroke" program merges the stroke layer into the layer tile.

    void nullTargetsAreRefused()
    {
        // All three calls with no destination, including an effect pass with a null output
        // texture, log the same null-destination message.
        const MTestLogWatch log;
        blit(nullptr, nullptr, GL_ONE, GL_ZERO);
        device->fillTile(nullptr, nullptr, Qt::red, QStringLiteral("fill"), false);
        device->renderEffectToTexture(tile(canvas->layers()->at(0)), canvas->layers()->at(0), canvas->layers()->at(-1), nullptr, GL_ONE, GL_ZERO,
                                      QStringLiteral("basic"), 1, 1);
        QCOMPARE(log.count(QStringLiteral("System error: try to blit on a null destination tile")), 3);
        // Layer 7 does not exist in this document, so the pass logs that it has no current layer.
        device->renderEffectToTexture(tile(canvas->layers()->at(0)), canvas->layers()->at(7), canvas->layers()->at(6), device->workTexture(), GL_ONE,
                                      GL_ZERO, QStringLiteral("basic"), 1, 1);
        QCOMPARE(log.count(QStringLiteral("System error: no current layer")), 1);
    }

    // Two layers whose effects use textures of their own: reloading one
    // effect's textures must leave the other's alone; a device that goes
    // away has the effects load again wherever they are drawn next.
    void effectTexturesBelongToTheirEffect()
    {
        const MTestFolder folder;
        QImage red(8, 8, QImage::Format_ARGB32);
        red.fill(qRgba(255, 0, 0, 255));
        QImage green(8, 8, QImage::Format_ARGB32);
        green.fill(qRgba(0, 255, 0, 255));
        QVERIFY(red.save(folder.filePath(QStringLiteral("red.png"))));
        QVERIFY(green.save(folder.filePath(QStringLiteral("green.png"))));
        // Each effect shows its own texture's colour wherever its layer is opaque.
        const QString body = QStringLiteral("f_color = texture(u_paint, vec2(0.5)) * texture(f_currentLayerTexture, v_texCoords0).a;");
        auto *first = new MTestEffect(QStringLiteral("{7E000000-0000-4000-8000-000000000003}"), body);
        first->addTexture("u_paint", folder.filePath(QStringLiteral("red.png")));
        auto *second = new MTestEffect(QStringLiteral("{7E000000-0000-4000-8000-000000000004}"), body);
        second->addTexture("u_paint", folder.filePath(QStringLiteral("green.png")));
        effects->append(first);
        effects->append(second);
        // Transparent paper and a 40x10 painted rect make the flattened image 40x10, with layer 0
        // on columns 0 to 19 and layer 1 on 20 to 39.
        canvas->paper()->setPaperType(MEnum::Transparent);
        canvas->paper()->setPaintedRect(QRectF(0, 0, 40, 10));
        paintRect(canvas->layers()->at(0), QRect(0, 0, 20, 10), qRgba(0, 0, 0, 255));
        paintRect(canvas->layers()->at(1), QRect(20, 0, 20, 10), qRgba(0, 0, 0, 255));
        canvas->layers()->at(0)->set_shaderId(first->id(), effects.get());
        canvas->layers()->at(1)->set_shaderId(second->id(), effects.get());
        auto check = [&]() {
            const QImage image = canvas->renderer()->flattenedImage(QStringLiteral("basic"));
            QCOMPARE(image.pixel(5, 5), qRgba(255, 0, 0, 255));
            QCOMPARE(image.pixel(25, 5), qRgba(0, 255, 0, 255));
        };
        check();
        // Drawing loads the textures and clears the modified flag, and the device holds one
        // texture for the first effect.
        QVERIFY(!first->texturesModified());
        QCOMPARE(device->effectTextures(first).size(), 1);
        // Reloading one effect's texture must leave the other's colour in place.
        second->setTexturesModified(true);
        check();
        first->setTexturesModified(true);
        check();

        // Another document that drew the same effects goes away.
        {
            MCanvas other(nullptr, MCanvas::ScratchDocument);
            other.setEffects(effects.get());
            other.paper()->setPaintedRect(QRectF(0, 0, 40, 10));
            other.makeCurrent();
            paintRect(other.layers()->at(0), QRect(0, 0, 40, 10), qRgba(0, 0, 0, 255));
            other.layers()->at(0)->set_shaderId(first->id(), effects.get());
            first->setTexturesModified(true);
            QCOMPARE(other.renderer()->flattenedImage(QStringLiteral("basic")).pixel(5, 5), qRgba(255, 0, 0, 255));
            // Once the scratch document shuts down, the first effect is left marked as modified so
            // it loads again where it is next drawn.
            other.shutDown();
        }
        QVERIFY(first->texturesModified());
        canvas->makeCurrent();
        check();

        // The library going frees what its effects had loaded.
        const MShader *gone = first;
        effects.reset();
        // effectTextures takes a non-const pointer, hence the cast; once the list is gone the
        // device holds nothing for the effect.
        QVERIFY(device->effectTextures(const_cast<MShader *>(gone)).isEmpty());
        QVERIFY_GL_CLEAN();
    }
};

// QTEST_MAIN calls initMain before it builds the application.
QTEST_MAIN(TestMGpuDevice)
#include "tst_mgpudevice.moc"
