/*
 * Checks single texture tiles of a layer: how a tile's texture is made, filled, read back and
 * given up, and how creation failures are logged. It also checks that reads keep the caller's
 * framebuffer bindings and that an image of any size is scaled onto the whole tile. Further tests
 * check how the smaller mip levels follow level 0: rebuilt whole or only where level 0 changed,
 * only as far down as a view asks, or left stale when the current context's pool turns mipmaps
 * off. The last group checks which 64-texel blocks a painted rectangle marks for undo and how a
 * layer shuts its textures down. All tests share one test context and one layer; cleanup makes the
 * context current again and clears the layer, so each test starts with no tiles.
 */
#include "mlogger.h"
#include "mtestglcontext.h"
#include "mtestlogwatch.h"
#include "mtestpixels.h"
#include "mtexturelayer.h"
#include "mtexturepool.h"
#include "mtexturetile.h"
#include "mundolayer.h"

#include <QOpenGLContext>
#include <QOpenGLExtraFunctions>
#include <QOpenGLTexture>
#include <QLoggingCategory>
#include <QTest>

#include <memory>

using MTestPixels::randomBytes;
using MTestPixels::tileBytes;

class TestMTextureTile : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<MTestGLContext> gl;
    std::unique_ptr<MTextureLayer> layer;

    // The default point lies in cell (0, 0); tests that need a second tile pass a point in another
    // cell, such as (700, 10) or (900, 10).
    MTextureTile *newTile(const QPointF &at = QPointF(10, 10))
    {
        auto *tile = layer->addTile(at);
        return tile;
    }

    // Every byte of one mip level, read through a frame buffer.
    QByteArray levelBytes(MTextureTile *tile, int level)
    {
        // Reads through a framebuffer attachment instead of glGetTexImage, so only the extra
        // functions are needed.
        QOpenGLExtraFunctions *f = gl->context()->extraFunctions();
        const int size = tile->tileSize() >> level;
        // Pre-filled with a non-zero byte, so texels left unread cannot pass for transparent ones.
        QByteArray bytes(size * size * 4, '\x7f');
        GLuint framebuffer = 0;
        f->glGenFramebuffers(1, &framebuffer);
        f->glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        // The mip level is chosen by attaching that level of the texture as the colour target.
        f->glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, tile->textureId(), level);
        f->glReadPixels(0, 0, size, size, GL_RGBA, GL_UNSIGNED_BYTE, bytes.data());
        f->glBindFramebuffer(GL_FRAMEBUFFER, 0);
        // The temporary framebuffer is unbound and deleted, so the read leaves no GL object
        // behind.
        f->glDeleteFramebuffers(1, &framebuffer);
        return bytes;
    }

    // New random texels over an area of level 0, the smaller levels marked stale there.
    void patchLevelZero(MTextureTile *tile, const QRect &area, quint32 seed)
    {
        QOpenGLExtraFunctions *f = gl->context()->extraFunctions();
        const QByteArray patch = randomBytes(seed, area.width() * area.height() * 4);
        f->glBindTexture(GL_TEXTURE_2D, tile->textureId());
        // Only level 0 is written; the smaller levels still hold the old content until they are
        // rebuilt.
        f->glTexSubImage2D(GL_TEXTURE_2D, 0, area.x(), area.y(), area.width(), area.height(), GL_RGBA,
                           GL_UNSIGNED_BYTE, patch.constData());
        f->glBindTexture(GL_TEXTURE_2D, 0);
        // Records which part of level 0 changed, so the rebuild that follows can be limited to
        // that area.
        tile->markMipmapsDirty(area);
    }

    // The levels, each as a rebuild of the whole chain from level 0 makes it.
    void compareWithWholeRebuild(MTextureTile *tile)
    {
        const int levels = tile->texture()->mipLevels();
        // Snapshot of every level as the partial rebuild left it.
        QVector<QByteArray> partial;
        for (int level = 0; level < levels; ++level)
            partial << levelBytes(tile, level);
        // Marking the whole tile dirty makes the next generateMipmaps rebuild the whole chain from
        // level 0.
        tile->markMipmapsDirty();
        QVERIFY(tile->generateMipmaps());
        // Starts at level 1 because a rebuild never changes level 0.
        for (int level = 1; level < levels; ++level)
            QVERIFY2(levelBytes(tile, level) == partial.at(level), qPrintable(QString::number(level)));
    }

private slots:
    void initTestCase()
    {
        // The traces checked here are developer output, off by default.
        QLoggingCategory::setFilterRules(QStringLiteral("kalmi.*.debug=true"));
        gl.reset(new MTestGLContext());
        QVERIFY(gl->isValid());
        layer.reset(new MTextureLayer());
    }

    void cleanup()
    {
        // creationFailureIsTheTilesOwnLine and shutDownReleasesTextures leave no context current
        // part of the way through, so the context is made current before the layer's textures are
        // freed.
        gl->makeCurrent();
        layer->clear();
        QCOMPARE(layer->tileCount(), 0);
        QVERIFY_GL_CLEAN();
    }

    void cleanupTestCase()
    {
        layer.reset();
        gl.reset();
    }

    void textureLifecycle()
    {
        MTextureTile *tile = newTile();
        // A new tile has no texture until ensureTexture is called; its id is 0 until then.
        QVERIFY(!tile->isValid());
        QCOMPARE(tile->textureId(), 0u);
        // 512 * 512 texels at 4 bytes each.
        QCOMPARE(tile->byteSize(), 1048576);
        QVERIFY(tile->ensureTexture());
        QVERIFY(tile->isValid());
        const GLuint id = tile->textureId();
        QVERIFY(id != 0);
        // A second ensureTexture on a tile that already has a texture keeps the same id instead of
        // making another.
        QVERIFY(tile->ensureTexture());
        QCOMPARE(tile->textureId(), id);    // made once
        QCOMPARE(tile->texture()->width(), 512);
        // A new texture is transparent.
        QCOMPARE(tileBytes(tile), QByteArray(tile->byteSize(), '\0'));
        // After releasing, the tile has neither a texture nor a valid state, but it can get a
        // texture again.
        tile->releaseTexture();
        QVERIFY(!tile->isValid());
        QCOMPARE(tile->texture(), nullptr);
        QVERIFY(tile->ensureTexture());
        QVERIFY_GL_CLEAN();
    }

    void dataRoundTrip()
    {
        MTextureTile *tile = newTile();
        QVERIFY(tile->ensureTexture());
        const QByteArray pixels = randomBytes(11, tile->byteSize());
        // setData takes a full tile of bytes, byteSize() long, and the read-back must return them
        // unchanged.
        QVERIFY(tile->setData(pixels.constData()));
        QVERIFY_GL_CLEAN();
        QCOMPARE(tileBytes(tile), pixels);
        QVERIFY_GL_CLEAN();
    }

    void nullDataChangesNothing()
    {
        MTextureTile *tile = newTile();
        QVERIFY(tile->ensureTexture());
        const QByteArray pixels = randomBytes(12, tile->byteSize());
        QVERIFY(tile->setData(pixels.constData()));
        const MTestLogWatch log;
        // A null buffer is refused with one logged line, and the texture keeps the earlier pixels.
        QVERIFY(!tile->setData(nullptr));
        QCOMPARE(log.count(QStringLiteral("System error: This function request a non null buffer.")), 1);
        QCOMPARE(tileBytes(tile), pixels);
        QVERIFY_GL_CLEAN();
    }

    // Why a tile could not be made is the line the tile logged, told once;
    // only where no tile said anything is a line logged for it.
    void creationFailureIsTheTilesOwnLine()
    {
        MTextureTile *tile = newTile();
        const QByteArray pixels = randomBytes(15, tile->byteSize());
        // With no current context the texture cannot be made, which forces the failure path.
        gl->context()->doneCurrent();
        const MTestLogWatch log;
        QVERIFY(!tile->createTextureFrom(pixels.constData()));
        const QString line = QStringLiteral("System error: Unable to instanciate texture.");
        // The tile already logged this line when creation failed; creationFailure returns it
        // without logging it again, so the count stays at 1.
        QCOMPARE(MTextureTile::creationFailure(tile), line);
        QCOMPARE(log.count(line), 1);
        // With no tile to speak for, creationFailure logs the line itself, which raises the count
        // to 2.
        QCOMPARE(MTextureTile::creationFailure(nullptr), line);
        QCOMPARE(log.count(line), 2);
        QVERIFY(gl->makeCurrent());
    }

    // A tile without a texture must not write into whatever texture is bound.
    void dataWithoutTextureTouchesNoOtherTexture()
    {
        MTextureTile *owner = newTile(QPointF(10, 10));
        QVERIFY(owner->ensureTexture());
        const QByteArray pixels = randomBytes(13, owner->byteSize());
        QVERIFY(owner->setData(pixels.constData()));
        // The owner's texture is left bound, so a write that goes to whatever is bound would land
        // on the owner's pixels.
        owner->texture()->bind();

        MTextureTile *bare = newTile(QPointF(900, 10));
        const QByteArray other = randomBytes(14, bare->byteSize());
        // The bare tile has no texture: setData fails, the owner's pixels stay as they were, and
        // readPixels fails too.
        QVERIFY(!bare->setData(other.constData()));
        QCOMPARE(tileBytes(owner), pixels);
        QByteArray sink(bare->byteSize(), '\0');
        QVERIFY(!bare->readPixels(sink.data()));
        QVERIFY_GL_CLEAN();
    }

    void readBackKeepsTheCallersFramebuffers()
    {
        MTextureTile *tile = newTile();
        QVERIFY(tile->ensureTexture());
        // Binds a small target of the test context, so the caller holds a non-zero framebuffer, as
        // checked below.
        QVERIFY(gl->bindTarget(8, 8));
        QOpenGLExtraFunctions *f = gl->context()->extraFunctions();
        GLint drawBefore = 0, readBefore = 0;
        f->glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &drawBefore);
        f->glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &readBefore);
        QVERIFY(drawBefore != 0);
        // The read-back may bind its own framebuffer; the draw and read bindings must be the
        // caller's again afterwards.
        QVERIFY(!tileBytes(tile).isEmpty());
        GLint drawAfter = 0, readAfter = 0;
        f->glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &drawAfter);
        f->glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &readAfter);
        QCOMPARE(drawAfter, drawBefore);
        QCOMPARE(readAfter, readBefore);
        QVERIFY_GL_CLEAN();
    }

    // Any image fills the whole tile: it is scaled to exactly the tile size.
    void imageFillsTheTile_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("tile size") << QSize(512, 512);
        QTest::newRow("smaller square") << QSize(64, 64);
        QTest::newRow("wide") << QSize(300, 100);
        QTest::newRow("tall") << QSize(7, 900);
    }

    void imageFillsTheTile()
    {
        QFETCH(QSize, size);
        MTextureTile *tile = newTile();
        QVERIFY(tile->ensureTexture());
        QImage image(size, QImage::Format_ARGB32);
        // A single colour reads back the same whatever filter the scaling uses, so any texel that
        // differs shows a part of the tile the image did not cover.
        image.fill(qRgba(200, 100, 50, 255));
        QVERIFY(tile->setImage(image));
        QVERIFY_GL_CLEAN();
        const QByteArray pixels = tileBytes(tile);
        QCOMPARE(pixels.size(), tile->byteSize());
        for (int i = 0; i < pixels.size(); i += 4) {
            const int r = uchar(pixels[i]), g = uchar(pixels[i + 1]), b = uchar(pixels[i + 2]), a = uchar(pixels[i + 3]);
            if (r != 200 || g != 100 || b != 50 || a != 255)
                QFAIL(qPrintable(QStringLiteral("pixel %1 is %2 %3 %4 %5").arg(i / 4).arg(r).arg(g).arg(b).arg(a)));
        }
        // A full chain for a 512 side runs from 512 down to 1, which is log2(512) + 1 = 10 levels.
        QCOMPARE(tile->texture()->mipLevels(), 10);
    }

    // An image lands whatever the tile held before: no texture, its own
    // painted one, or one a painted tile gave back to the pool. Every level
    // shows the image once the smaller ones are brought up to date, none of
    // the earlier pixels.
    void imageReplacesWhatTheTileHeld_data()
    {
        QTest::addColumn<QString>("before");
        QTest::newRow("no texture") << "none";
        QTest::newRow("its own, painted") << "own";
        QTest::newRow("one the pool kept, painted") << "pooled";
        QTest::newRow("a null image") << "null";
    }

    void imageReplacesWhatTheTileHeld()
    {
        QFETCH(QString, before);
        // A pool for the test context, so that a released texture is kept and can be reused within
        // this test.
        MTexturePool pool(gl->context());
        MTextureTile *tile = newTile();
        const QByteArray noise = randomBytes(11, tile->tileSize() * tile->tileSize() * 4);
        auto paint = [&](MTextureTile *painted) {
            QVERIFY(painted->ensureTexture());
            QVERIFY(painted->setData(noise.constData()));
            QVERIFY(painted->generateMipmaps());
        };
        if (before == "own")
            paint(tile);
        if (before == "pooled") {
            MTextureTile *other = newTile(QPointF(700, 10));
            paint(other);
            // The painted tile gives its texture back, and the pool keeps it with the noise still
            // in it.
            other->releaseTexture();
            QCOMPARE(pool.count(), 1);
        }
        QImage image(QSize(64, 64), QImage::Format_ARGB32);
        image.fill(qRgba(200, 100, 50, 255));
        if (before == "null") {
            // A null image is refused and leaves the tile without a texture.
            QVERIFY(!tile->setImage(QImage()));
            QVERIFY(!tile->isValid());
            return;
        }
        QVERIFY(tile->setImage(image));
        QVERIFY(tile->isValid());
        // The image went onto the kept texture, which leaves the pool empty.
        if (before == "pooled")
            QCOMPARE(pool.count(), 0);
        // Brings the smaller levels up to date, so no level may still show the earlier noise.
        tile->updateMipmaps();
        QVERIFY_GL_CLEAN();
        for (int level = 0; level < tile->texture()->mipLevels(); ++level) {
            const QByteArray bytes = levelBytes(tile, level);
            for (int i = 0; i < bytes.size(); i += 4)
                if (uchar(bytes[i]) != 200 || uchar(bytes[i + 1]) != 100 || uchar(bytes[i + 2]) != 50
                    || uchar(bytes[i + 3]) != 255)
                    QFAIL(qPrintable(QStringLiteral("level %1, pixel %2").arg(level).arg(i / 4)));
        }
    }

    // The document whose context is current says whether tiles keep
    // their smaller levels (through the context's pool).
    void mipmapsFollowTheDocument()
    {
        MTextureTile *tile = newTile();
        // With no texture there is nothing to build from, so the call fails.
        QVERIFY(!tile->generateMipmaps());
        QVERIFY(tile->ensureTexture());
        QVERIFY(tile->generateMipmaps());
        {
            MTexturePool pool(gl->context());
            // While this pool with mipmaps off exists for the current context, the tile refuses to
            // build its smaller levels.
            pool.setMipmaps(false);
            QVERIFY(!tile->generateMipmaps());
        }
        // Once that pool is gone, generation works again.
        QVERIFY(tile->generateMipmaps());
        QVERIFY_GL_CLEAN();
    }

    // A cleared tile is transparent at every level at once, so that a view
    // zoomed out rebuilds nothing for it; without mipmaps it stays to build.
    void clearEmptiesEveryLevel_data()
    {
        QTest::addColumn<bool>("painted");
        QTest::addColumn<bool>("mipmaps");
        QTest::newRow("new tile") << false << true;
        QTest::newRow("painted tile") << true << true;
        QTest::newRow("painted tile, mipmaps off") << true << false;
    }

    void clearEmptiesEveryLevel()
    {
        QFETCH(bool, painted);
        QFETCH(bool, mipmaps);
        MTextureTile *tile = newTile();
        QVERIFY(tile->ensureTexture());
        // A fresh texture's smaller levels are already up to date.
        QVERIFY(!tile->mipmapsDirty());
        if (painted) {
            const QByteArray noise = randomBytes(7, tile->tileSize() * tile->tileSize() * 4);
            QVERIFY(tile->setData(noise.constData()));
            QVERIFY(tile->generateMipmaps());
        }
        {
            MTexturePool pool(gl->context());
            pool.setMipmaps(mipmaps);
            QVERIFY(tile->clear());
        }
        // With mipmaps on, clearing leaves nothing to rebuild; with them off, the smaller levels
        // are left marked stale.
        QCOMPARE(tile->mipmapsDirty(), !mipmaps);
        // With mipmaps off only level 0 is cleared, so it is the only level checked.
        const int levels = mipmaps ? tile->texture()->mipLevels() : 1;
        // Checks that a chain with more than one level really exists when mipmaps are on, so the
        // loop checks more than level 0.
        QVERIFY(levels > 1 || !mipmaps);
        for (int level = 0; level < levels; ++level) {
            const QByteArray bytes = levelBytes(tile, level);
            QVERIFY2(bytes.count('\0') == bytes.size(), qPrintable(QString::number(level)));
        }
        QVERIFY_GL_CLEAN();
    }

    // Rebuilding only the changed areas gives every level exactly what a
    // rebuild of the whole chain gives.
    void mipmapAreaMatchesWholeRebuild_data()
    {
        QTest::addColumn<QList<QRect>>("areas");
        QTest::newRow("one block") << QList<QRect>{{64, 128, 64, 64}};
        QTest::newRow("odd edges") << QList<QRect>{{3, 5, 70, 9}};
        // The last texel of a 512 tile, where each level's bottom-right corner is rebuilt.
        QTest::newRow("corner texel") << QList<QRect>{{511, 511, 1, 1}};
        QTest::newRow("two apart") << QList<QRect>{{0, 0, 5, 5}, {301, 200, 97, 33}};
        QTest::newRow("whole texture") << QList<QRect>{{0, 0, 512, 512}};
    }

    void mipmapAreaMatchesWholeRebuild()
    {
        QFETCH(QList<QRect>, areas);
        MTextureTile *tile = newTile();
        QVERIFY(tile->ensureTexture());
        const int size = tile->tileSize();
        QCOMPARE(size, 512);
        // Starts from a noisy level 0 with a consistent chain, so a stale texel in any smaller
        // level shows up.
        QVERIFY(tile->setData(randomBytes(3, size * size * 4).constData()));
        QVERIFY(tile->generateMipmaps());
        // A different seed for each area, so two patches never write the same bytes.
        quint32 seed = 11;
        for (const QRect &area : areas)
            patchLevelZero(tile, area, seed++);
        // Rebuilds only the areas marked dirty, and afterwards none are left.
        QVERIFY(tile->generateMipmaps());
        QVERIFY(!tile->mipmapsDirty());
        compareWithWholeRebuild(tile);
        QVERIFY_GL_CLEAN();
    }

    // A view reads only the levels down to the one its scale needs: those
    // are rebuilt, the smaller ones wait, still stale, for a view that reads
    // them, and every level ends up as a rebuild of the whole chain makes it.
    void levelsRebuildOnlyAsFarAsAsked_data()
    {
        QTest::addColumn<QList<QRect>>("areas");
        QTest::addColumn<QList<int>>("asked");
        QTest::newRow("one area, level 1 then all") << QList<QRect>{{64, 128, 64, 64}} << QList<int>{1, 100};
        QTest::newRow("one area, 2 then 5 then all") << QList<QRect>{{3, 5, 70, 9}} << QList<int>{2, 5, 100};
        QTest::newRow("whole texture, 1 then 3") << QList<QRect>{{0, 0, 512, 512}} << QList<int>{1, 3, 100};
        QTest::newRow("second change between asks") << QList<QRect>{{0, 0, 5, 5}, {301, 200, 97, 33}}
                                                     << QList<int>{2, -1, 4, 100};
    }

    void levelsRebuildOnlyAsFarAsAsked()
    {
        QFETCH(QList<QRect>, areas);
        QFETCH(QList<int>, asked);
        MTextureTile *tile = newTile();
        QVERIFY(tile->ensureTexture());
        const int size = tile->tileSize();
        const int levels = tile->texture()->mipLevels();
        QVERIFY(tile->setData(randomBytes(3, size * size * 4).constData()));
        QVERIFY(tile->generateMipmaps());
        quint32 seed = 11;
        int next = 0;
        QVector<QByteArray> before;
        // Patches the next area and snapshots every level: level 0 new, the smaller ones still
        // stale.
        auto change = [&] {
            patchLevelZero(tile, areas.at(next++), seed++);
            before.clear();
            for (int level = 0; level < levels; ++level)
                before << levelBytes(tile, level);
        };
        change();
        int built = 0;
        for (int last : asked) {
            // -1: the next area changes before the next ask.
            if (last < 0) {
                change();
                continue;
            }
            // Asks for the levels down to `last`; a value past the chain, such as 100, asks for
            // all of them.
            tile->updateMipmaps(last);
            // With 10 levels an ask of 100 reaches level 9, while an ask of 2 reaches level 2 and
            // leaves levels 3 to 9 as they were.
            const int reached = qMin(last, levels - 1);
            // The tile stays dirty while any level below the one reached is still stale.
            QCOMPARE(tile->mipmapsDirty(), reached < levels - 1);
            // Past the levels asked for, nothing was touched.
            for (int level = reached + 1; level < levels; ++level)
                QVERIFY2(levelBytes(tile, level) == before.at(level), qPrintable(QString::number(level)));
            // Keeps the deepest level reached by any ask; the final 100 in each row takes it to
            // the last level.
            built = qMax(built, reached);
        }
        QCOMPARE(built, levels - 1);
        QVERIFY(!tile->mipmapsDirty());
        // After asks in steps and a change between them, the result must still equal a rebuild of
        // the whole chain.
        compareWithWholeRebuild(tile);
        QVERIFY_GL_CLEAN();
    }

    // Tile at cell (0, 0): its texture covers canvas (-6, -6) to (506, 506).
    void touchedBlocks_data()
    {
        QTest::addColumn<QList<QRectF>>("rects");
        QTest::addColumn<int>("blocks");
        QTest::newRow("inside one block") << QList<QRectF>{{0, 0, 10, 10}} << 1;
        QTest::newRow("across a block edge") << QList<QRectF>{{52, 0, 10, 10}} << 2;
        QTest::newRow("across a block corner") << QList<QRectF>{{50, 50, 20, 20}} << 4;
        QTest::newRow("the border counts") << QList<QRectF>{{-6, -6, 1, 1}} << 1;
        QTest::newRow("whole texture") << QList<QRectF>{{-100, -100, 1000, 1000}} << 64;
        QTest::newRow("outside") << QList<QRectF>{{600, 600, 5, 5}} << 0;
        QTest::newRow("same block twice") << QList<QRectF>{{0, 0, 5, 5}, {10, 10, 5, 5}} << 1;
        QTest::newRow("two apart") << QList<QRectF>{{0, 0, 5, 5}, {300, 300, 5, 5}} << 2;
        // Canvas 57.5 is texel 63.5 (6 texels of border are added), still inside the first block,
        // which ends at texel 64.
        QTest::newRow("fraction of a pixel") << QList<QRectF>{{57.5, 57.5, 0.25, 0.25}} << 1;
    }

    void touchedBlocks()
    {
        QFETCH(QList<QRectF>, rects);
        QFETCH(int, blocks);
        MTextureTile *tile = newTile();
        for (const QRectF &rect : rects)
            tile->markSubTiles(rect);
        QCOMPARE(tile->touchedBlocks().size(), blocks);
        // Each touched block gets one tile in the undo layer.
        QCOMPARE(tile->undoLayer()->tileCount(), blocks);
        for (MTile *block : tile->touchedBlocks()) {
            QCOMPARE(block->rect().width(), 64);
            QVERIFY(QRect(0, 0, 512, 512).contains(block->rect()));
        }
        // Resetting the undo layer forgets the touched blocks and empties the undo layer.
        tile->resetUndoLayer();
        QVERIFY(tile->touchedBlocks().isEmpty());
        QCOMPARE(tile->undoLayer()->tileCount(), 0);
    }

    void shutDownReleasesTextures()
    {
        MTextureTile *tile = newTile();
        QVERIFY(tile->ensureTexture());
        // With no context current, the layer's shutDown cannot free textures; it only logs the
        // debug line expected below.
        gl->context()->doneCurrent();
        QTest::ignoreMessage(QtDebugMsg, "mtexturelayer::MTextureLayer::shutDown no current context during shutdown !");
        layer->shutDown();
        // The first shutDown, without a context, left the texture in place.
        QVERIFY(tile->isValid());
        QVERIFY(gl->makeCurrent());
        layer->shutDown();
        QVERIFY(!tile->isValid());
        // Shutting down frees the tile's texture but keeps the tile in the layer.
        QCOMPARE(layer->tileCount(), 1);
        QVERIFY_GL_CLEAN();
    }
};

QTEST_MAIN(TestMTextureTile)
#include "tst_mtexturetile.moc"
