/*
 * Shared setup for end-to-end tests that open a large tiled document in a real main window. Before
 * each test, init makes a fresh folder and window, and cleanup destroys the window. saveFixture
 * paints three layers of one-colour tiles and saves them. holdLoads installs a read hold on the
 * canvas storage before openWithKeys drives Ctrl+O, so a test sees a load stopped partway until
 * release. cellColour and cellOf let a test map a canvas point back to the colour it should show.
 */
#include "mtestmuralrig.h"

#include "mcanvas.h"
#include "mdocumentstorage.h"
#include "menum.h"
#include "mmainwindow.h"
#include "mtestcanvas.h"
#include "mtestdialogscript.h"
#include "mtestfolder.h"
#include "mtestglcontext.h"
#include "mtestlibraries.h"
#include "mtestmainwindow.h"
#include "mtexturelayer.h"
#include "mtexturetile.h"
#include "mwidget.h"

#include <QAction>
#include <QByteArray>
#include <QColor>
#include <QElapsedTimer>
#include <QTest>

#include <algorithm>
#include <climits>
#include <cmath>

// A point's grid cell comes from cellOf; for example, the tile centred at (-1250, 750) is in cell
// (-3, 1).
const QRectF MTestMuralRig::painted(-1250, -1000, 2500, 2000);
const QRgb MTestMuralRig::paper = qRgb(230, 220, 200);

MTestMuralRig::MTestMuralRig() = default;

MTestMuralRig::~MTestMuralRig() = default;

void MTestMuralRig::initMain()
{
    MTestGLContext::prepareSharedContexts();
}

void MTestMuralRig::initTestCase()
{
    QVERIFY(MTestMainWindow::prepare(QSize(400, 300)));
}

void MTestMuralRig::init()
{
    folder.reset(new MTestFolder());
    window.reset(new MMainWindow(MTestLibraries::forWindow()));
    QVERIFY(MTestMainWindow::show(window.get(), QSize(1200, 800)));
}

void MTestMuralRig::cleanup()
{
    window.reset();
}

QRgb MTestMuralRig::cellColour(int row, const QPoint &cell)
{
    // Each of the 3 x 6 x 4 tiles gets its own colour. Red is 20..220 across x from -3 to 2, green
    // is 30..180 across y from -2 to 1, and blue is 40..200 across rows; cell (-3, -2) on row 0 is
    // (20, 30, 40) at alpha 160 before premultiplying.
    return MTestCanvas::premultiplied(QColor(40 * (cell.x() + 3) + 20, 50 * (cell.y() + 2) + 30, 80 * row + 40, 160));
}

QPoint MTestMuralRig::cellOf(const QPointF &point)
{
    // floor, not truncation, so negative coordinates fall in the right cell: x = -250 gives -1,
    // where truncation would give 0.
    return QPoint(int(std::floor(point.x() / 500)), int(std::floor(point.y() / 500)));
}

QString MTestMuralRig::text(QRgb pixel)
{
    return QStringLiteral("%1,%2,%3").arg(qRed(pixel)).arg(qGreen(pixel)).arg(qBlue(pixel));
}

MCanvas *MTestMuralRig::canvas() const
{
    return window->view()->canvas();
}

QAction *MTestMuralRig::command(const char *name) const
{
    return window->findChild<QAction *>(QLatin1String(name));
}

void MTestMuralRig::holdLoads()
{
    // Only the first 2 * layerCount = 6 places in the load order may be read at first.
    readable = std::make_shared<std::atomic<int>>(2 * layerCount);
    furthestRead = std::make_shared<std::atomic<int>>(-1);
    auto since = std::make_shared<QElapsedTimer>();
    since->start();
    auto limit = readable;
    auto furthest = furthestRead;
    // The lambda holds its own copies of the shared counters, so it stays valid even if the rig
    // replaces readable or furthestRead. An index past the limit is refused until 30 s after the
    // hold began; after that every read passes, so a test that never releases fails instead of
    // hanging.
    canvas()->storage()->setLoadingReadHold([limit, furthest, since](int index) {
        if (index >= *limit && since->elapsed() < 30000)
            return false;
        *furthest = std::max(furthest->load(), index);
        return true;
    });
}

// Needs holdLoads to have run first, since readable is null until then; INT_MAX lets every later
// index through the hold.
void MTestMuralRig::release()
{
    *readable = INT_MAX;
}

bool MTestMuralRig::openWithKeys(const QString &path)
{
    MTestDialogScript script;
    script.answerFile(path);
    QTest::keyClick(window.get(), Qt::Key_O, Qt::ControlModifier);
    // Exactly one dialog, the file chooser answered with path, must have been shown, and the
    // storage must still be loading.
    return script.requests().size() == 1 && canvas()->storage()->isLoading();
}

QString MTestMuralRig::openHeldMural()
{
    const QString path = folder->filePath(QStringLiteral("mural.kxd"));
    saveFixture(path);
    // The view needs focus so the key press reaches the window; the hold is installed only after
    // the fixture is saved, so the save itself is never held back.
    if (!MTestMainWindow::focusView(window->view()))
        return QString();
    holdLoads();
    return openWithKeys(path) ? path : QString();
}

void MTestMuralRig::saveFixture(const QString &path)
{
    MCanvas *document = canvas();
    // The document's context is made current before tiles create and fill their textures.
    document->makeCurrent();
    while (document->layers()->count() < layerCount)
        document->layerEdits()->appendLayer();
    document->paper()->setPaintedRect(painted);
    document->paper()->setPaperType(MEnum::Colored);
    document->paper()->setPaperColor(QColor(paper));
    for (int row = 0; row < layerCount; ++row) {
        for (int y = -2; y < 2; ++y) {
            for (int x = -3; x < 3; ++x) {
                auto *tile = document->layers()->at(row)->addTile(QPointF(x * 500 + 250, y * 500 + 250));
                const QRgb colour = cellColour(row, QPoint(x, y));
                const uchar rgba[4] = {uchar(qRed(colour)), uchar(qGreen(colour)), uchar(qBlue(colour)),
                                       uchar(qAlpha(colour))};
                // Each tile's bytes repeat the colour's R, G, B, A in that order for the whole
                // byteSize.
                QByteArray pixels(tile->byteSize(), Qt::Uninitialized);
                for (int i = 0; i < pixels.size(); ++i)
                    pixels[i] = char(rgba[i % 4]);
                // QVERIFY in this void helper returns only from the helper, so a caller that goes
                // on must check QTest::currentTestFailed itself.
                QVERIFY(tile->ensureTexture() && tile->setData(pixels.constData()));
            }
        }
    }
    QVERIFY(document->saveToFile(path));
    // After saving, the document is reset so the window holds a new, unmodified document before
    // the test opens the file.
    document->reset();
    QVERIFY(!document->isModified());
}
