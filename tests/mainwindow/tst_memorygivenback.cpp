#include "mcanvas.h"
#include "mlayerstack.h"
#include "mfreedmemory.h"
#include "mmainwindow.h"
#include "mpaper.h"
#include "mtestglcontext.h"
#include "mtestmainwindow.h"
#include "mtestmemory.h"
#include "mtexturelayer.h"
#include "mtexturepool.h"
#include "mtexturetile.h"
#include "mwidget.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <memory>
#include <vector>

// What is gone gives its memory back: the pixels of layers no step can bring
// back any more leave the process's resident memory, as the system counts
// it, in the real main window, and the textures a closed page leaves spare
// go once strokes pause.
namespace {
constexpr qint64 kMegabyte = 1 << 20;
const QSize kPage(4000, 3000);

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

    qint64 settledResident() { return MTestMainWindow::settledResidentBytes(canvas()); }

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
        QGuiApplication::clipboard()->setImage(MTestMemory::noise(QSize(2000, 2000), 7));
        // 16 layers of 16 MB each: a margin past the bound below were they kept.
        const int pastes = 16;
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
};

QTEST_MAIN(TestMemoryGivenBack)
#include "tst_memorygivenback.moc"
