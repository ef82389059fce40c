/*
 * End-to-end test of the real main window: it picks a brush, adds a layer, chooses layers by
 * clicking squares in the view's layer strip and colours by clicking swatches in the palette dock,
 * then paints strokes with synthetic mouse events. It then hides the upper layer, checks the view
 * and the thumbnail dock, saves through a scripted file dialog and reopens the file from the
 * recent-files menu. All slots share the window member, and openWindow must run before any helper
 * that reads it. Colour checks go through census. Names, visibility and layer pixels read after
 * reopening must equal those captured before saving.
 */
#include "mbrush.h"
#include "mbrushlist.h"
#include "mcanvas.h"
#include "mcolorlist.h"
#include "mcolorpalettewidget.h"
#include "mlayerlistcontrol.h"
#include "mlogger.h"
#include "mlibraries.h"
#include "mmainwindow.h"
#include "mtestlibraries.h"
#include "mopengl.h"
#include "mpalettelist.h"
#include "msettings.h"
#include "mswatchlistpanel.h"
#include "mswatchlistwidget.h"
#include "mtestcanvas.h"
#include "mtestdialogscript.h"
#include "mtestfolder.h"
#include "mtestglcontext.h"
#include "mtestmainwindow.h"
#include "mtestscreenshot.h"
#include "mtestview.h"
#include "mtexturelayer.h"
#include "mthumbnailwidget.h"
#include "mtransform.h"
#include "mwidget.h"

#include <QAction>
#include <QApplication>
#include <QDockWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QTest>

#include <memory>

// Two layers painted in two colours picked from the palette dock, the upper
// one hidden with its icon in the layer strip, saved, and read back.
namespace {
// Used only in initTestCase, as the default width and height of a new document.
constexpr int W = 400;
constexpr int H = 300;

using MTestView::click;
using MTestView::mouse;

// Counts the pixels of a colour (premultiplied, opaque) and of anything else.
struct Census
{
    int matching = 0;
    int other = 0;
};

// Transparent pixels are skipped. A pixel matches when its red, green and blue each differ from
// the colour by less than 40, so (230, 20, 20) counts as red against (255, 0, 0), while (200, 0,
// 0) counts as other, since its red differs by 55.
Census census(const QImage &image, QRgb color)
{
    Census result;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            if (qAlpha(p) == 0)
                continue;
            const bool close = qAbs(qRed(p) - qRed(color)) < 40 && qAbs(qGreen(p) - qGreen(color)) < 40
                               && qAbs(qBlue(p) - qBlue(color)) < 40;
            (close ? result.matching : result.other) += 1;
        }
    }
    return result;
}
} // namespace

class TestLayersAndPalette : public QObject
{
    Q_OBJECT

private:
    // Reset both between saving and reopening and in cleanupTestCase, which destroys the window
    // each time.
    std::unique_ptr<MMainWindow> window;

    void openWindow()
    {
        window.reset(new MMainWindow(MTestLibraries::forWindow()));
        QVERIFY(MTestMainWindow::show(window.get(), QSize(1400, 900)));
    }

    // Returns the first layer-list control among the view's controls, or null; the test verifies
    // it is not null before stroke dereferences it.
    MLayerListControl *layerList() const
    {
        for (MControl *control : window->view()->controls()) {
            if (auto *list = qobject_cast<MLayerListControl *>(control))
                return list;
        }
        return nullptr;
    }

    // The canvas is made current before its layer is read. The image is cropped to the paper's
    // painted rect, so images taken before saving and after reopening cover the same area and can
    // be compared directly.
    QImage layerPixels(int row) const
    {
        MCanvas *canvas = window->view()->canvas();
        canvas->makeCurrent();
        return MTestCanvas::layerImage(canvas->layers()->at(row), canvas->paper()->paintedRect().toRect());
    }

    // A click on a swatch of the palette dock's strip.
    void pickSwatch(int index)
    {
        MSwatchListPanel *strip = window->colorPaletteWidget()->swatches()->panel();
        // Waits until the dock's strip is shown and laid out taller than 40 px, because cellRect
        // on a strip not yet sized could give a point outside it.
        QTRY_VERIFY(strip->isVisible() && strip->height() > 40);
        const QRect cell = strip->cellRect(index);
        QVERIFY2(strip->rect().contains(cell.center()), "the swatch is out of sight");
        QTest::mouseClick(strip, Qt::LeftButton, Qt::NoModifier, cell.center());
    }

    // Maps canvas points to view pixels through the view's transform. It refuses points outside
    // the view, or on the layer strip, where a press would reach the strip instead of painting. It
    // then sends a press, 40 evenly spaced moves and a release; from (-150, -100) to (-40, -100),
    // the 20th move lands at (-95, -100) in canvas terms.
    void stroke(const QPointF &fromCanvas, const QPointF &toCanvas)
    {
        MWidget *view = window->view();
        const QPointF from = view->transform()->map(fromCanvas);
        const QPointF to = view->transform()->map(toCanvas);
        QVERIFY2(view->rect().contains(from.toPoint()) && view->rect().contains(to.toPoint()),
                 "the document is out of the view");
        QVERIFY2(!layerList()->rect().contains(from) && !layerList()->rect().contains(to),
                 "the stroke would start on the layer strip");
        mouse(view, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
        for (int i = 1; i <= 40; ++i)
            mouse(view, QEvent::MouseMove, from + (to - from) * (i / 40.0), Qt::NoButton, Qt::LeftButton);
        mouse(view, QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
    }

public:
    // Qt Test calls initMain before QTEST_MAIN constructs the application, so the shared contexts
    // are prepared before any window exists.
    static void initMain() { MTestGLContext::prepareSharedContexts(); }

private slots:
    void initTestCase()
    {
        QVERIFY(MOpenGL::instance()->initialize());
        MSettings *settings = MSettings::instance();
        // Cleared so values from earlier runs do not leak in; paletteIndex 0 selects the palette
        // that the test later checks is named "Default palette".
        settings->clear();
        settings->set_textDuration(0);
        settings->set_defaultWidth(W);
        settings->set_defaultHeight(H);
        settings->set_thumbnailSize(100);
        settings->set_paletteIndex(0);
    }

    void cleanupTestCase() { window.reset(); }

    void twoLayersPaintedHiddenSavedAndReopened()
    {
        MTestFolder folder;
        openWindow();
        MCanvas *canvas = window->view()->canvas();
        MWidget *view = window->view();
        MLayerListControl *list = layerList();
        QVERIFY(list);
        MBrushList *brushes = window->libraries()->brushes();
        // If several brushes share the description, the last one becomes current; if none does,
        // the current brush keeps its place and only its radius changes.
        for (int i = 0; i < brushes->rowCount(); ++i) {
            if (brushes->brush(i)->description() == QLatin1String("hard pencil"))
                brushes->setCurrentRow(i);
        }
        brushes->currentBrush()->setRadius(6);

        // The second layer, then the bottom one chosen in the strip.
        canvas->layerEdits()->appendLayer();
        QCOMPARE(canvas->layers()->count(), 2);
        // appendLayer leaves the new layer current at row 1, so the click on square 0 is what
        // moves the selection to the bottom layer.
        QCOMPARE(canvas->layers()->currentRow(), 1);
        click(view, list->squareRect(0).center());
        QCOMPARE(canvas->layers()->currentRow(), 0);

        // The default palette: ten greys, then pure red first of the hues
        // and pure blue eight hues later.
        window->showPanel(window->findChild<QDockWidget *>(QStringLiteral("colorPaletteDockWidget")));
        MPalette *palette = window->libraries()->palettes()->current();
        QCOMPARE(palette->name(), QStringLiteral("Default palette"));
        // The swatch indices are checked against the palette before clicking, so a changed palette
        // fails here rather than at the paint checks.
        QCOMPARE(palette->colorAt(10), QColor(255, 0, 0));
        QCOMPARE(palette->colorAt(42), QColor(0, 0, 255));
        pickSwatch(10);
        QCOMPARE(window->colors()->currentColor(), QColor(255, 0, 0));
        // The red stroke runs along y = -100 on the left and the blue one along y = 100 on the
        // right, so they never overlap and the cross checks below can demand zero matches.
        stroke(QPointF(-150, -100), QPointF(-40, -100));

        click(view, list->squareRect(1).center());
        QCOMPARE(canvas->layers()->currentRow(), 1);
        pickSwatch(42);
        QCOMPARE(window->colors()->currentColor(), QColor(0, 0, 255));
        stroke(QPointF(40, 100), QPointF(150, 100));

        const QImage bottom = layerPixels(0);
        const QImage top = layerPixels(1);
        const Census redBelow = census(bottom, qRgb(255, 0, 0));
        const Census blueAbove = census(top, qRgb(0, 0, 255));
        // At least 200 matching pixels are required, and off-colour pixels such as blended edges
        // must stay under a quarter of them; for example, 800 matching pixels allow up to 199
        // others.
        QVERIFY2(redBelow.matching > 200 && redBelow.other < redBelow.matching / 4, "the bottom layer is red");
        QVERIFY2(blueAbove.matching > 200 && blueAbove.other < blueAbove.matching / 4, "the top layer is blue");
        QCOMPARE(census(bottom, qRgb(0, 0, 255)).matching, 0);
        QCOMPARE(census(top, qRgb(255, 0, 0)).matching, 0);

        // The eye beside the current (upper) layer's square hides it.
        click(view, list->iconRect(list->squareRect(1), MLayerListControl::VisibilityIcon).center());
        QVERIFY(!canvas->layers()->at(1)->visible());
        QVERIFY(canvas->layers()->at(0)->visible());
        const QString bottomName = canvas->layers()->at(0)->name();
        const QString topName = canvas->layers()->at(1)->name();
        QVERIFY(bottomName != topName);

        // The view no longer shows the blue stroke; the thumbnail dock shows
        // the upper layer alone.
        auto *thumbnailDock = window->findChild<QDockWidget *>(QStringLiteral("thumbnailDockWidget"));
        window->showPanel(thumbnailDock);
        window->resizeDocks({thumbnailDock}, {240}, Qt::Horizontal);
        // Until the dock is laid out at its width and its picture drawn.
        QTest::qWaitFor(
            [&] { return census(window->thumbnailWidget()->grabFramebuffer(), qRgb(0, 0, 255)).matching > 5; });
        const QImage frame = view->grabFramebuffer();
        // Maps a canvas rect to view pixels and crops the grabbed frame; the rect (30, 85, 130,
        // 30) covers the blue stroke from x 40 to 150 at y 100, with margin for its radius of 6.
        const auto onView = [view, &frame](const QRectF &canvasRect) {
            return frame.copy(view->transform()->mapRect(canvasRect).toRect());
        };
        QCOMPARE(census(onView(QRectF(30, 85, 130, 30)), qRgb(0, 0, 255)).matching, 0);
        QVERIFY(census(onView(QRectF(-160, -115, 130, 30)), qRgb(255, 0, 0)).matching > 100);
        QCOMPARE(window->thumbnailWidget()->layerIndex(), 1);
        const QImage thumbnail = window->thumbnailWidget()->grabFramebuffer();
        QVERIFY(census(thumbnail, qRgb(0, 0, 255)).matching > 5);
        QCOMPARE(census(thumbnail, qRgb(255, 0, 0)).matching, 0);
        // The window's grab leaves out what the view paints over its GL
        // frame (the strip's names and icons): the view's own frame goes on top.
        QImage shot = window->grab().toImage();
        QPainter(&shot).drawImage(view->mapTo(window.get(), QPoint(0, 0)), frame);
        MTestScreenshot::keep(shot, QStringLiteral("kalmidraw-layers-and-palette.png"));

        const QString path = folder.filePath(QStringLiteral("layers.kxd"));
        {
            MTestDialogScript script;
            script.answerFile(path);
            window->findChild<QAction *>(QStringLiteral("actionFileSave"))->trigger();
            QVERIFY(QFileInfo::exists(path));
            QVERIFY(window->close());
        }
        window.reset();

        openWindow();
        canvas = window->view()->canvas();
        // value(0) yields null when the menu has no entries, so the QVERIFY fails cleanly instead
        // of dereferencing null.
        QAction *entry = window->findChild<QMenu *>(QStringLiteral("menuRecentFiles"))->actions().value(0);
        QVERIFY(entry);
        entry->trigger();
        QCOMPARE(canvas->fileName(), path);
        QCOMPARE(canvas->layers()->count(), 2);
        QCOMPARE(canvas->layers()->at(0)->name(), bottomName);
        QCOMPARE(canvas->layers()->at(1)->name(), topName);
        QVERIFY(canvas->layers()->at(0)->visible());
        QVERIFY(!canvas->layers()->at(1)->visible());
        // Exact equality: the saved and reopened layers must hold the very same pixels, not just
        // similar colours.
        QCOMPARE(layerPixels(0), bottom);
        QCOMPARE(layerPixels(1), top);
    }
};

QTEST_MAIN(TestLayersAndPalette)
#include "tst_layersandpalette.moc"
