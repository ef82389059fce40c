/*
 * Checks the pool that keeps textures given back by tiles so that later tiles can reuse them. A
 * reused texture must read back like a fresh one at every mip level, and the number of textures
 * kept stays within a bound that keepAtLeast can raise. Each shared context has its own pool,
 * whose textures go with the context, and a loaded document builds its tiles on the textures of
 * the tiles it replaced. One test context, one layer and the pool made for that context last the
 * whole run; cleanup empties the layer and the pool after each test.
 */
#include "mcanvas.h"
#include "mlogger.h"
#include "mopengl.h"
#include "mtestcanvas.h"
#include "mtestfolder.h"
#include "mtestglcontext.h"
#include "mtestpixels.h"
#include "mtexturelayer.h"
#include "mtexturepool.h"
#include "mtexturetile.h"
#include "mundostack.h"

#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QOpenGLFunctions_3_3_Core>
#include <QOpenGLTexture>
#include <QSet>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using MTestPixels::randomBytes;

namespace {

// Every texel of one level, in the order the texture keeps them.
QByteArray levelBytes(MTextureTile *tile, int level)
{
    // glGetTexImage is only reached through the desktop 3.3 core functions, not through the plain
    // or extra function sets.
    auto *f = QOpenGLContext::currentContext()->versionFunctions<QOpenGLFunctions_3_3_Core>();
    // Each level halves the side: a 512 tile at level 3 has a side of 64 and needs 64 * 64 * 4 =
    // 16384 bytes.
    const int side = tile->tileSize() >> level;
    // The buffer is pre-filled with a non-zero byte, so a level that was not written cannot pass
    // for a transparent one.
    QByteArray texels(side * side * 4, '\x7f');
    f->glBindTexture(GL_TEXTURE_2D, tile->textureId());
    // Rows are packed with no padding, so the read fills exactly side * side * 4 bytes.
    f->glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // Both sides of each comparison are read in the same BGRA byte order, so only equality matters
    // here.
    f->glGetTexImage(GL_TEXTURE_2D, level, GL_BGRA, GL_UNSIGNED_BYTE, texels.data());
    f->glBindTexture(GL_TEXTURE_2D, 0);
    return texels;
}

QVector<QByteArray> allLevels(MTextureTile *tile)
{
    QVector<QByteArray> levels;
    // Reads as many levels as the tile's texture was made with, from level 0 down.
    for (int level = 0; level < tile->texture()->mipLevels(); ++level)
        levels << levelBytes(tile, level);
    return levels;
}

} // namespace

class TestMTexturePool : public QObject
{
    Q_OBJECT

private:
    // The shared test context is current for every test unless a test makes another one current.
    std::unique_ptr<MTestGLContext> gl;
    std::unique_ptr<MTextureLayer> layer;
    // The pool made for gl's context in initTestCase; MTexturePool::current() returns it while
    // that context is current.
    MTexturePool *pool = nullptr;

    // A tile at a cell of its own, painted with noise at every level.
    MTextureTile *noiseTile(int cell, quint32 seed)
    {
        // Cells are 500 canvas units apart, so cell * 500 + 250 lands in the middle of cell
        // `cell`, and different cells give different tiles.
        auto *tile = layer->addTile(QPointF(cell * 500 + 250, 250));
        // Noise for every level at 4 bytes a texel; a given seed always gives the same bytes.
        const QByteArray levels = randomBytes(seed, int(MTextureTile::levelsBytes(tile->tileSize(), 4)));
        // nullptr on failure lets callers catch it with QVERIFY.
        return tile->createTextureWithLevels(levels.constData()) ? tile : nullptr;
    }

public:
    // QTEST_MAIN calls initMain before the application object exists, which is when the shared
    // contexts have to be set up.
    static void initMain() { MTestGLContext::prepareSharedContexts(); }

private slots:
    void initTestCase()
    {
        QVERIFY(MOpenGL::instance()->initialize());
        gl.reset(new MTestGLContext());
        QVERIFY(gl->isValid());
        // Constructing the pool for a context is enough to make it that context's current pool, as
        // the next line checks.
        pool = new MTexturePool(gl->context());
        QCOMPARE(MTexturePool::current(), pool);
        layer.reset(new MTextureLayer());
    }

    void cleanup()
    {
        // A test may leave another context current, so this one is made current before its
        // textures are touched.
        gl->makeCurrent();
        layer->clear();
        // A raised bound is dropped first, so that the following clear starts from the default.
        pool->keepAtLeast(0);
        pool->clear();
        QVERIFY_GL_CLEAN();
    }

    void cleanupTestCase()
    {
        layer.reset();
        gl.reset();
    }

    // A tile made on a texture another tile left full of noise holds, at
    // every level that is sampled, what a tile on a fresh texture holds.
    void aKeptTextureComesBackAsANewOne_data()
    {
        QTest::addColumn<QString>("made");
        QTest::newRow("transparent") << QStringLiteral("transparent");
        QTest::newRow("from pixels") << QStringLiteral("pixels");
        QTest::newRow("with every level") << QStringLiteral("levels");
    }

    void aKeptTextureComesBackAsANewOne()
    {
        QFETCH(QString, made);
        // Builds a tile in one of three ways; each must give the same levels on a reused texture
        // as on a fresh one.
        const auto make = [&made](MTextureTile *tile) {
            if (made == QLatin1String("transparent"))
                return tile->ensureTexture();
            if (made == QLatin1String("pixels")) {
                const QByteArray pixels = randomBytes(5, tile->byteSize());
                return tile->createTextureFrom(pixels.constData()) && tile->generateMipmaps();
            }
            const QByteArray levels = randomBytes(6, int(MTextureTile::levelsBytes(tile->tileSize(), 4)));
            return tile->createTextureWithLevels(levels.constData());
        };
        auto *fresh = layer->addTile(QPointF(250, 250));
        QVERIFY(make(fresh));
        // The reference: what a tile on a texture that never held anything contains at each level.
        const QVector<QByteArray> expected = allLevels(fresh);

        MTextureTile *old = noiseTile(1, 9);
        QVERIFY(old);
        const GLuint oldTexture = old->textureId();
        // Giving the noise tile's texture back puts it in the pool, which is why the count becomes
        // 1.
        old->releaseTexture();
        QCOMPARE(pool->count(), 1);
        auto *reused = layer->addTile(QPointF(2 * 500 + 250, 250));
        QVERIFY(make(reused));
        // The next tile takes the kept texture instead of making one: the pool is empty again and
        // the id is the noise tile's.
        QCOMPARE(pool->count(), 0);
        QCOMPARE(reused->textureId(), oldTexture);
        // A reused texture must not need a mipmap rebuild, so every level has to be right as soon
        // as the tile is made.
        QVERIFY(!reused->mipmapsDirty());
        const QVector<QByteArray> levels = allLevels(reused);
        QCOMPARE(levels.size(), expected.size());
        for (int level = 0; level < levels.size(); ++level)
            QVERIFY2(levels.at(level) == expected.at(level), qPrintable(QStringLiteral("level %1").arg(level)));
        QVERIFY_GL_CLEAN();
    }

    // Released textures past the bound are freed; a load raises the bound
    // for as many tiles as it makes, until it ends.
    void keepsNoMoreThanItsBound()
    {
        const int limit = MTexturePool::DefaultLimit;
        // Three tiles more than the bound, so clearing the layer gives back three more textures
        // than the pool may keep.
        for (int i = 0; i < limit + 3; ++i)
            QVERIFY(noiseTile(i, quint32(i)));
        layer->clear();
        QCOMPARE(pool->count(), limit);
        // With the bound raised, the first `limit` tiles take kept textures and the other 10 make
        // new ones, which leaves the pool empty.
        pool->keepAtLeast(limit + 10);
        for (int i = 0; i < limit + 10; ++i)
            QVERIFY(noiseTile(i, quint32(i)));
        QCOMPARE(pool->count(), 0);
        layer->clear();
        // All limit + 10 textures given back are kept while the raised bound holds.
        QCOMPARE(pool->count(), limit + 10);
        pool->keepAtLeast(0);
        // Lowering the bound frees the 10 textures past the default at once.
        QCOMPARE(pool->count(), limit);
        QVERIFY_GL_CLEAN();
    }

    // A document's context frees what its pool kept before it goes.
    void aDocumentsContextFreesWhatItKept()
    {
        // The context shares with the global share context, so gl's context sees the same texture
        // names; that is what makes the glIsTexture check below meaningful.
        QOpenGLContext *context = MOpenGL::createSharedContext(QOpenGLContext::globalShareContext());
        QVERIFY(context);
        QOffscreenSurface *surface = MOpenGL::createOffscreenSurface(context);
        QVERIFY(surface && context->makeCurrent(surface));
        // While the new context is current, current() returns that context's own pool, not the
        // test pool.
        MTexturePool *own = MTexturePool::current();
        QVERIFY(own && own != pool);
        MTextureLayer documentLayer;
        auto *tile = documentLayer.addTile(QPointF(250, 250));
        QVERIFY(tile->ensureTexture());
        const GLuint texture = tile->textureId();
        documentLayer.clear();
        // The cleared tile's texture stays in the document context's pool instead of being
        // deleted.
        QCOMPARE(own->count(), 1);
        gl->makeCurrent();
        // Destroying the document's context must delete the textures its pool kept and leave gl's
        // context current.
        MOpenGL::destroyContext(context, surface);
        QCOMPARE(QOpenGLContext::currentContext(), gl->context());
        QVERIFY(!gl->context()->functions()->glIsTexture(texture));
    }

    // A document read over another makes its tiles on the textures of the
    // tiles it replaced, fresh ones only past them, with every pixel read.
    void aDocumentReadOverAnotherTakesItsTextures()
    {
        const std::unique_ptr<MCanvas> canvas = MTestCanvas::createDocument(QSize(1000, 1000));
        QVERIFY(canvas);
        canvas->makeCurrent();
        MTexturePool *documentPool = MTexturePool::current();
        QVERIFY(documentPool);
        // Eight tiles more than the default bound, so the load only reuses every replaced texture
        // if it raises the bound for as many tiles as it reads.
        const int tiles = MTexturePool::DefaultLimit + 8;
        // One row of 500-unit cells gives exactly one tile per cell, `tiles` tiles in all, as
        // checked below.
        const QRect area(0, 0, tiles * 500, 500);
        MTestCanvas::paintPixels(canvas->layers()->at(0), area, [](const QPoint &p) {
            // The colour changes from pixel to pixel, so a tile read into the wrong place or not
            // read at all shows up in the comparison.
            const uint v = uint(p.x() * 7 + p.y() * 13) & 0x7F;
            return qRgba(int(v), int(v / 2), int(v / 4), 0x80);
        });
        QCOMPARE(canvas->layers()->at(0)->tileCount(), tiles);
        const QImage saved = MTestCanvas::layerImage(canvas->layers()->at(0), area);
        MTestFolder folder;
        const QString path = folder.filePath(QStringLiteral("wide.kxd"));
        QVERIFY(canvas->saveToFile(path));

        // The texture ids of the painted tiles before the load; these are the ones the load must
        // take over.
        QSet<GLuint> replaced;
        for (int i = 0; i < tiles; ++i)
            replaced << canvas->layers()->at(0)->tile(i)->textureId();
        // Every texture the document holds, whatever layer made it.
        const auto heldTextures = [&canvas]() {
            QSet<GLuint> held;
            QList<MTextureLayer *> layers{canvas->strokeLayer(), canvas->selection()->layer()};
            for (int row = 0; row < canvas->layers()->count(); ++row)
                layers << canvas->layers()->at(row);
            for (MTextureLayer *layer : layers) {
                for (int i = 0; i < layer->tileCount(); ++i)
                    held << layer->tile(i)->textureId();
            }
            // Tiles without a texture report id 0, which is not a texture.
            held.remove(0);
            return held;
        };

        QSignalSpy finished(canvas.get(), &MCanvas::loadingFinished);
        QVERIFY(canvas->startLoading(path));
        // Loading can end before startLoading returns; the wait only runs while it is still going.
        if (canvas->storage()->isLoading())
            QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 60000);
        canvas->makeCurrent();
        // The pool ends empty: the load took every texture the replaced tiles gave back.
        QCOMPARE(documentPool->count(), 0);
        const QSet<GLuint> held = heldTextures();
        // Every replaced texture is held again by some layer of the loaded document.
        QCOMPARE(QSet<GLuint>(held).intersect(replaced), replaced);
        // No more textures are held than one per painted tile plus the selection layer's tiles, so
        // fresh textures were made only beyond the replaced ones.
        QCOMPARE(held.size(), tiles + canvas->selection()->layer()->tileCount());
        QCOMPARE(MTestCanvas::layerImage(canvas->layers()->at(0), area), saved);
        canvas->shutDown();
    }
};

QTEST_MAIN(TestMTexturePool)
#include "tst_mtexturepool.moc"
