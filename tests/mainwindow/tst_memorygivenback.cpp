#include "mcanvas.h"
#include "mdocumentparts.h"
#include "mlayeredits.h"
#include "mlayerstack.h"
#include "mdocumentstorage.h"
#include "mfreedmemory.h"
#include "mmainwindow.h"
#include "mpaper.h"
#include "mtestcanvas.h"
#include "mtestdialogscript.h"
#include "mtestfolder.h"
#include "mtestglcontext.h"
#include "mtestmainwindow.h"
#include "mtexturelayer.h"
#include "mtexturepool.h"
#include "mtexturetile.h"
#include "mundostack.h"
#include "mwidget.h"

#include <QAction>
#include <QClipboard>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <memory>
#include <vector>

// What is gone gives its memory back: the pixels of layers no step can bring
// back any more, and of a document closed, leave the process's resident
// memory, as the system counts it, in the real main window.
namespace {
constexpr qint64 kMegabyte = 1 << 20;
const QSize kPage(4000, 3000);

// Premultiplied noise that no driver or allocator shares between tiles.
QImage noise(const QSize &size, quint64 seed)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    quint64 state = seed | 1;
    for (int y = 0; y < size.height(); ++y) {
        auto *line = reinterpret_cast<quint32 *>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            state ^= state << 13;
            state ^= state >> 7;
            state ^= state << 17;
            const quint32 alpha = 64 + (state & 191);
            const quint32 grey = ((state >> 8) & 255) * alpha / 255;
            line[x] = (alpha << 24) | (grey << 16) | (grey << 8) | grey;
        }
    }
    return image;
}

// Read back, and not all transparent.
bool holdsPixels(MTextureTile *tile)
{
    std::vector<quint64> pixels((size_t(tile->byteSize()) + 7) / 8, 0);
    return tile->readPixels(pixels.data())
        && std::any_of(pixels.cbegin(), pixels.cend(), [](quint64 word) { return word != 0; });
}
} // namespace

class TestMemoryGivenBack : public QObject
{
    Q_OBJECT

public:
    static void initMain() { MTestGLContext::prepareSharedContexts(); }

private:
    std::unique_ptr<MMainWindow> m_window;

    MCanvas *canvas() const { return m_window->view()->canvas(); }

    bool trigger(const char *name) { return MTestMainWindow::trigger(m_window.get(), name); }

    // The resident memory once the window's queued work (disposed steps,
    // the undo writer) is done, and what waits for strokes to pause (the
    // heap's give-back, the spare textures' cut) has run.
    qint64 settledResident()
    {
        QTest::qWait(int(MFreedMemory::QuietMsecs) + 250);
        for (int i = 0; i < 5; ++i) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
            QTest::qWait(50);
        }
        canvas()->makeCurrent();
        canvas()->context()->functions()->glFinish();
        QCoreApplication::processEvents();
        return MTestMainWindow::residentBytes();
    }

private slots:
    void initTestCase()
    {
        m_window = MTestMainWindow::open(kPage, QSize(1200, 800));
        QVERIFY(m_window);
    }

    void cleanupTestCase() { m_window.reset(); }

    // Pictures pasted in new layers, every layer removed, and a new
    // document: no step can bring those layers back.
    void removedLayersGiveTheirMemoryBack()
    {
        QVERIFY(MTestMainWindow::newDocument(m_window.get(), kPage));
        const qint64 start = settledResident();
        QGuiApplication::clipboard()->setImage(noise(QSize(2000, 2000), 7));
        const int pastes = 30;
        for (int i = 0; i < pastes; ++i)
            QVERIFY(trigger("actionPasteInNewLayer"));
        QCOMPARE(canvas()->layers()->count(), pastes + 1);
        // The pictures landed: every tile under one holds some of it.
        QRect picture(QPoint(), QSize(2000, 2000));
        picture.moveCenter(canvas()->paper()->paintedRect().center().toPoint());
        canvas()->makeCurrent();
        for (int row : {1, pastes}) {
            MTextureLayer *pasted = canvas()->layers()->at(row);
            int under = 0;
            for (int i = 0; i < pasted->tileCount(); ++i) {
                MTextureTile *tile = pasted->tile(i);
                if (!tile->rect().intersects(picture))
                    continue;
                ++under;
                QVERIFY2(holdsPixels(tile), qPrintable(QStringLiteral("layer %1: the tile at %2, %3 is empty")
                                                                .arg(row)
                                                                .arg(tile->rect().x())
                                                                .arg(tile->rect().y())));
            }
            QVERIFY(under >= 16);
        }
        const qint64 peak = settledResident();
        while (canvas()->layers()->count() > 0)
            QVERIFY(trigger("actionRemoveLayer"));
        const qint64 removed = settledResident();
        QVERIFY(MTestMainWindow::newDocument(m_window.get(), kPage));
        const qint64 renewed = settledResident();
        qInfo("resident memory: %lld MB at the start, %lld MB after %d pastes, %lld MB with every layer removed, "
              "%lld MB in a new document",
              start / kMegabyte, peak / kMegabyte, pastes, removed / kMegabyte, renewed / kMegabyte);
        // The heap keeps up to MFreedMemory::KeptBytes free as it is, and the
        // pool its spare textures: the margin a closed document has below.
        QVERIFY2(renewed - start < 150 * kMegabyte,
                 qPrintable(QStringLiteral("%1 MB more than at the start").arg((renewed - start) / kMegabyte)));
    }

    // A New keeps the closed page's spare textures for the new page's first
    // strokes, which would otherwise make fresh ones page by page; all but a
    // few go once strokes have paused.
    void spareTexturesWaitForStrokesToPause()
    {
        QVERIFY(MTestMainWindow::newDocument(m_window.get(), kPage));
        canvas()->makeCurrent();
        // Tiles with textures over the whole page, more than the pool keeps.
        MTextureLayer *layer = canvas()->layers()->current();
        const QRectF page = canvas()->paper()->paintedRect();
        QSet<MTextureTile *> tiles;
        for (qreal y = page.top(); y < page.bottom(); y += 256)
            for (qreal x = page.left(); x < page.right(); x += 256)
                tiles.insert(layer->addTile(QPointF(x, y)));
        tiles.remove(nullptr);
        QVERIFY(tiles.size() > MTexturePool::DefaultLimit);
        for (MTextureTile *tile : qAsConst(tiles))
            QVERIFY(tile->ensureTexture());
        // Strokes go on through the New and after it, however long a loaded
        // machine takes over the New: the spares stay while they do.
        QTimer painting;
        QObject::connect(&painting, &QTimer::timeout, [] { MFreedMemory::strokeRan(); });
        MFreedMemory::strokeRan();
        painting.start(100);
        QVERIFY(MTestMainWindow::newDocument(m_window.get(), kPage));
        const MTexturePool *pool = MTexturePool::of(canvas()->context());
        QVERIFY(pool);
        QTest::qWait(int(2 * MFreedMemory::QuietMsecs));
        QCOMPARE(pool->count(), MTexturePool::DefaultLimit);
        painting.stop();
        QTRY_COMPARE_WITH_TIMEOUT(pool->count(), MTexturePool::KeptForNextDocument, 10000);
    }

    // A large document opened, then a new one, three times: each new
    // document holds about what the one before the first open did, soon
    // after it is made (the painter does nothing meanwhile).
    void closedDocumentGivesItsMemoryBack()
    {
        MTestFolder folder;
        const QString path = folder.filePath(QStringLiteral("large.kxd"));
        {
            // Six layers of noise over the whole page: about 290 MB of pixels.
            const std::unique_ptr<MCanvas> made = MTestCanvas::createDocument(kPage);
            QVERIFY(made);
            made->makeCurrent();
            while (made->layers()->count() < 6)
                QVERIFY(made->layerEdits()->appendLayer());
            std::vector<uchar> pixels(size_t(512 * 512 * 4));
            quint64 seed = 11;
            for (int row = 0; row < made->layers()->count(); ++row) {
                QSet<MTextureTile *> tiles;
                made->layers()->at(row)->tilesInRect(made->paper()->paintedRect(), tiles);
                for (MTextureTile *tile : qAsConst(tiles)) {
                    const QImage piece = noise(QSize(512, 512), ++seed);
                    std::copy(piece.constBits(), piece.constBits() + pixels.size(), pixels.begin());
                    QVERIFY(tile->ensureTexture() && tile->setData(pixels.data()));
                }
            }
            QVERIFY(made->saveToFile(path));
            made->shutDown();
        }
        QVERIFY(MTestMainWindow::newDocument(m_window.get(), kPage));
        const qint64 first = settledResident();
        constexpr qint64 margin = 150 * kMegabyte;
        for (int round = 0; round < 3; ++round) {
            {
                // As the painter opens it, and looks at it once it is in.
                MTestDialogScript script;
                script.answerFile(path);
                QVERIFY(trigger("actionFileOpen"));
                QTRY_VERIFY_WITH_TIMEOUT(canvas()->fileName() == path && !canvas()->storage()->isLoading(), 60000);
            }
            QCOMPARE(canvas()->layers()->count(), 6);
            QTest::qWait(2000);
            const qint64 opened = settledResident();
            QVERIFY(MTestMainWindow::newDocument(m_window.get(), kPage));
            QElapsedTimer since;
            since.start();
            qint64 renewed = settledResident();
            while (renewed - first >= margin && since.elapsed() < 20000)
                renewed = settledResident();
            qInfo("round %d: %lld MB in the first new document, %lld MB with the document open, %lld MB in a new "
                  "document %lld ms after it was made",
                  round + 1, first / kMegabyte, opened / kMegabyte, renewed / kMegabyte, qint64(since.elapsed()));
            QVERIFY2(renewed - first < margin,
                     qPrintable(QStringLiteral("round %1: %2 MB more than in the first new document, 20 s after")
                                    .arg(round + 1)
                                    .arg((renewed - first) / kMegabyte)));
        }
    }
};

QTEST_MAIN(TestMemoryGivenBack)
#include "tst_memorygivenback.moc"
