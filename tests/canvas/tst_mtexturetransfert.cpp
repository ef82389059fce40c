/*
 * Checks that MTextureTransfert::downloadTile copies a texture tile's bytes into an MBufferTile
 * exactly, refuses bad input with one logged reason, and can be released and set up again. One
 * context, one MTextureLayer and one transfer object serve every test, and each test adds its
 * tiles through randomTile. Cleanup releases the transfer in that context and clears the layer, so
 * the next test starts with no tiles and an uninitialized transfer. The last test uses a second
 * context to check that framebuffers stay with the context that made them.
 */
#include "mbuffertile.h"
#include "mlogger.h"
#include "mtestglcontext.h"
#include "mtestlogwatch.h"
#include "mtestpixels.h"
#include "mtexturelayer.h"
#include "mtexturetile.h"
#include "mtexturetransfert.h"

#include <QOpenGLContext>
#include <QOpenGLExtraFunctions>
#include <QTest>

#include <cstring>
#include <memory>

class TestMTextureTransfert : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<MTestGLContext> gl;
    std::unique_ptr<MTextureLayer> layer;
    std::unique_ptr<MTextureTransfert> transfers;

    // A tile whose texture holds random bytes, and those bytes.
    MTextureTile *randomTile(quint32 seed, QByteArray &pixels)
    {
        // Each new tile is placed 500 further along x than the one before, based on the current
        // tile count: the third tile of a test (count 2) lands at (1010, 10).
        auto *tile = layer->addTile(QPointF(10 + 500 * layer->tileCount(), 10));
        // A null return fails the caller's QVERIFY; pixels is left unset in that case.
        if (!tile->ensureTexture())
            return nullptr;
        // The random bytes match the tile's own byte size, so a full download can be compared with
        // them byte for byte.
        pixels = MTestPixels::randomBytes(seed, tile->byteSize());
        return tile->setData(pixels.constData()) ? tile : nullptr;
    }

    static QByteArray bytes(const MBufferTile &tile)
    {
        return QByteArray(reinterpret_cast<const char *>(tile.data()), int(tile.byteSize()));
    }

private slots:
    void initTestCase()
    {
        gl.reset(new MTestGLContext());
        QVERIFY(gl->isValid());
        layer.reset(new MTextureLayer());
        transfers.reset(new MTextureTransfert());
    }

    void cleanup()
    {
        // A test may leave another context current, and release needs a current context (a null
        // one only logs an error), so this context is made current first.
        gl->makeCurrent();
        // Releasing sets the transfer back to uninitialized, so each test's first download sets it
        // up again.
        transfers.get()->release(gl->context());
        layer->clear();
        QVERIFY_GL_CLEAN();
    }

    void cleanupTestCase()
    {
        // Destroyed in reverse order of creation, with the context last.
        transfers.reset();
        layer.reset();
        gl.reset();
    }

    // The bytes come through the pack buffer exactly, for tile after tile,
    // and the caller's bindings are left as they were.
    void downloadCopiesTheTexture()
    {
        MTextureTransfert *transfert = transfers.get();
        // Puts the caller's own target in place first, so the bindings recorded below are the ones
        // downloadTile must restore.
        QVERIFY(gl->bindTarget(8, 8));
        QOpenGLExtraFunctions *f = gl->context()->extraFunctions();
        GLint drawBefore = 0, readBefore = 0;
        f->glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &drawBefore);
        f->glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &readBefore);
        // Three tiles with different seeds go through the same transfer object, which stays
        // initialized between downloads.
        for (quint32 seed = 1; seed <= 3; ++seed) {
            QByteArray pixels;
            MTextureTile *tile = randomTile(seed, pixels);
            QVERIFY(tile);
            MBufferTile buffer(512, 6, 4);
            QVERIFY(transfert->downloadTile(gl->context(), tile, &buffer));
            QVERIFY(bytes(buffer) == pixels);
        }
        QVERIFY(transfert->isInitialized());
        GLint drawAfter = 0, readAfter = 0, pack = -1;
        f->glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &drawAfter);
        f->glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &readAfter);
        // pack starts at -1, so a query that writes nothing cannot pass as 0.
        f->glGetIntegerv(GL_PIXEL_PACK_BUFFER_BINDING, &pack);
        QCOMPARE(drawAfter, drawBefore);
        QCOMPARE(readAfter, readBefore);
        QCOMPARE(pack, 0);
        QVERIFY_GL_CLEAN();
    }

    void refusals_data()
    {
        QTest::addColumn<int>("bufferSize");    // 0: no buffer tile
        QTest::addColumn<bool>("withContext");
        QTest::addColumn<bool>("withTexture");
        QTest::addColumn<QString>("message");
        // Each row drops one precondition, and a 256 buffer against the 512 tile counts as the
        // wrong format.
        QTest::newRow("no buffer") << 0 << true << true << QStringLiteral("Invalid buffer");
        QTest::newRow("smaller buffer") << 256 << true << true << QStringLiteral("Wrong buffer format");
        QTest::newRow("no context") << 512 << false << true << QStringLiteral("Need a current context");
        QTest::newRow("no texture tile") << 512 << true << false << QStringLiteral("Need a texture tile");
    }

    // A refused transfer says why and leaves the buffer's bytes alone.
    void refusals()
    {
        QFETCH(int, bufferSize);
        QFETCH(bool, withContext);
        QFETCH(bool, withTexture);
        QFETCH(QString, message);
        QByteArray pixels;
        MTextureTile *tile = randomTile(7, pixels);
        QVERIFY(tile);
        // A bufferSize of 0 means no buffer tile at all, so downloadTile gets null.
        std::unique_ptr<MBufferTile> buffer(bufferSize ? new MBufferTile(bufferSize, 6, 4) : nullptr);
        if (buffer) {
            QVERIFY(buffer->allocate());
            // The buffer is filled with 0x55 so that any byte a refused download writes shows up
            // in the comparison below.
            std::memset(buffer->data(), 0x55, size_t(buffer->byteSize()));
        }
        // The watch starts just before the call, so only the refusal's own messages are counted.
        const MTestLogWatch log;
        QVERIFY(!transfers.get()->downloadTile(withContext ? gl->context() : nullptr,
                                                               withTexture ? tile : nullptr, buffer.get()));
        QCOMPARE(log.count(QStringLiteral("System error: %1").arg(message)), 1);
        if (buffer)
            QVERIFY(bytes(*buffer) == QByteArray(int(buffer->byteSize()), '\x55'));
        QVERIFY_GL_CLEAN();
    }

    void releaseAndInitializeAgain()
    {
        MTextureTransfert *transfert = transfers.get();
        QByteArray pixels;
        MTextureTile *tile = randomTile(21, pixels);
        QVERIFY(tile);
        MBufferTile buffer(512, 6, 4);
        QVERIFY(transfert->downloadTile(gl->context(), tile, &buffer));
        {
            const MTestLogWatch log;
            // Without a context nothing can be deleted, so the release logs its error and leaves
            // the transfer initialized.
            transfert->release(nullptr);
            QCOMPARE(log.count(QStringLiteral("System error: Need a current context")), 1);
            QVERIFY(transfert->isInitialized());
        }
        transfert->release(gl->context());
        QVERIFY(!transfert->isInitialized());
        const MTestLogWatch log;
        transfert->release(nullptr);    // nothing to release: silent
        QCOMPARE(log.lines().size(), 0);
        // Zeroed so the bytes compared below can only come from the new download.
        std::memset(buffer.data(), 0, size_t(buffer.byteSize()));
        QVERIFY(transfert->downloadTile(gl->context(), tile, &buffer));
        QVERIFY(transfert->isInitialized());
        QVERIFY(bytes(buffer) == pixels);
        QVERIFY_GL_CLEAN();
    }

    // The framebuffer belongs to the context that made it: releasing in
    // another context deletes none of that context's own framebuffers, and
    // once the making context is gone, transfers elsewhere still read true
    // pixels.
    void framebufferStaysWithItsContext()
    {
        MTextureTransfert *transfert = transfers.get();
        QByteArray pixels;
        MTextureTile *tile = randomTile(31, pixels);
        QVERIFY(tile);
        QOpenGLExtraFunctions *f = gl->context()->extraFunctions();
        {
            MTestGLContext other;
            QVERIFY(other.isValid());
            MBufferTile buffer(512, 6, 4);
            // The first download runs in the other context.
            QVERIFY(transfert->downloadTile(other.context(), tile, &buffer));
            QVERIFY(bytes(buffer) == pixels);

            // Switches back to the shared context before downloading and querying its
            // framebuffers.
            QVERIFY(gl->makeCurrent());
            std::memset(buffer.data(), 0, size_t(buffer.byteSize()));
            QVERIFY(transfert->downloadTile(gl->context(), tile, &buffer));
            QVERIFY(bytes(buffer) == pixels);
            GLuint names[4] = {};
            // Generating only reserves names; binding each one creates the framebuffer object, so
            // glIsFramebuffer then reports it.
            f->glGenFramebuffers(4, names);
            for (GLuint name : names)
                f->glBindFramebuffer(GL_FRAMEBUFFER, name);
            f->glBindFramebuffer(GL_FRAMEBUFFER, 0);
            QVector<GLuint> existing;
            // Collects every name, from 1 up to the last one generated, that is a framebuffer in
            // this context, no matter who made it.
            for (GLuint name = 1; name <= names[3]; ++name)
                if (f->glIsFramebuffer(name))
                    existing.append(name);
            // Releasing here must leave every framebuffer collected above in place.
            transfert->release(gl->context());
            for (GLuint name : qAsConst(existing))
                QVERIFY2(f->glIsFramebuffer(name), qPrintable(QString::number(name)));
            f->glDeleteFramebuffers(4, names);

            // The other context still gets a working download after the release in this one.
            QVERIFY(transfert->downloadTile(other.context(), tile, &buffer));
        }
        // other is destroyed at the end of the block, and the download below must still read the
        // true pixels.
        QVERIFY(gl->makeCurrent());
        MBufferTile buffer(512, 6, 4);
        QVERIFY(transfert->downloadTile(gl->context(), tile, &buffer));
        QVERIFY(bytes(buffer) == pixels);
        QVERIFY_GL_CLEAN();
    }

public:
    // QTEST_MAIN calls a static initMain before the application object exists, so this setup runs
    // first.
    static void initMain() { MTestGLContext::prepareSharedContexts(); }
};

QTEST_MAIN(TestMTextureTransfert)
#include "tst_mtexturetransfert.moc"
