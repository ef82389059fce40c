#include "mcanvas.h"
#include "mdocumentstorage.h"
#include "mlayeredits.h"
#include "mlayerstack.h"
#include "mmainwindow.h"
#include "mpaper.h"
#include "mtestcanvas.h"
#include "mtestdialogscript.h"
#include "mtestfolder.h"
#include "mtestglcontext.h"
#include "mtestmainwindow.h"
#include "mtestmemory.h"
#include "mtexturelayer.h"
#include "mtexturetile.h"
#include "mwidget.h"

#include <QElapsedTimer>
#include <QImage>
#include <QSet>
#include <QTest>

#include <algorithm>
#include <memory>
#include <vector>

// A document closed leaves the process's resident memory, as the system
// counts it, in the real main window: its pixels, textures and images do
// not wait for the next New.
namespace {
constexpr qint64 kMegabyte = 1 << 20;
const QSize kPage(4000, 3000);
} // namespace

class TestClosedDocumentMemory : public QObject
{
    Q_OBJECT

public:
    static void initMain() { MTestGLContext::prepareSharedContexts(); }

private:
    std::unique_ptr<MMainWindow> m_window;

    MCanvas *canvas() const { return m_window->view()->canvas(); }

    bool trigger(const char *name) { return MTestMainWindow::trigger(m_window.get(), name); }

private slots:
    void initTestCase()
    {
        m_window = MTestMainWindow::open(kPage, QSize(1200, 800));
        QVERIFY(m_window);
    }

    void cleanupTestCase() { m_window.reset(); }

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
                    const QImage piece = MTestMemory::noise(QSize(512, 512), ++seed);
                    std::copy(piece.constBits(), piece.constBits() + pixels.size(), pixels.begin());
                    QVERIFY(tile->ensureTexture() && tile->setData(pixels.data()));
                }
            }
            QVERIFY(made->saveToFile(path));
            made->shutDown();
        }
        QVERIFY(MTestMainWindow::newDocument(m_window.get(), kPage));
        const qint64 first = MTestMainWindow::settledResidentBytes(canvas());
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
            QVERIFY(MTestMainWindow::zoomSettled(m_window->view()));
            QVERIFY(MTestMainWindow::shownAt(m_window->view(), canvas()->paper()->paintedRect().center()).isValid());
            const qint64 opened = MTestMainWindow::settledResidentBytes(canvas());
            QVERIFY(MTestMainWindow::newDocument(m_window.get(), kPage));
            QElapsedTimer since;
            since.start();
            qint64 renewed = MTestMainWindow::settledResidentBytes(canvas());
            while (renewed - first >= margin && since.elapsed() < 20000)
                renewed = MTestMainWindow::settledResidentBytes(canvas());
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

QTEST_MAIN(TestClosedDocumentMemory)
#include "tst_closeddocumentmemory.moc"
