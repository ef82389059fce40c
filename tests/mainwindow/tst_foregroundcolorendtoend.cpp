// One current colour in the real window: the brush, a shape's fill and a
// text's fill are all the colour the colour panel shows, from the first
// start and after a restart whose last run painted in another colour,
// before the painter picks any colour.

#include "mcanvas.h"
#include "mcolorlist.h"
#include "mcolorwidget.h"
#include "mmainwindow.h"
#include "mshapetool.h"
#include "mtestglcontext.h"
#include "mtestlibraries.h"
#include "mtestmainwindow.h"
#include "mtestscreenshot.h"
#include "mtexttool.h"
#include "mtools.h"
#include "mundostack.h"
#include "mwidget.h"

#include <QHash>
#include <QTest>

#include <memory>

namespace {
constexpr int W = 500;
constexpr int H = 360;

// The colour most of the pixels a tool changed have, their alpha aside.
QColor dominantChange(const QImage &before, const QImage &after)
{
    // Counts only pixels that differ from before and are at least half opaque, so faint
    // antialiased edges are left out; the alpha bits are forced to 0xff so one colour is counted
    // once whatever its alpha.
    QHash<QRgb, int> counts;
    for (int y = 0; y < after.height(); ++y) {
        for (int x = 0; x < after.width(); ++x) {
            const QRgb pixel = after.pixel(x, y);
            if (pixel != before.pixel(x, y) && qAlpha(pixel) >= 128)
                ++counts[pixel | 0xff000000u];
        }
    }
    // On a tie the first key met in hash order wins. With no changed pixels the result is an
    // invalid QColor, which near() rejects.
    QRgb most = 0;
    int highest = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (it.value() > highest) {
            highest = it.value();
            most = it.key();
        }
    }
    return highest > 0 ? QColor::fromRgb(most) : QColor();
}

// Allows up to 2 per channel, so 218 or 222 matches 220 but 223 does not; an invalid first colour
// never matches.
bool near(const QColor &a, const QColor &b)
{
    return a.isValid() && qAbs(a.red() - b.red()) <= 2 && qAbs(a.green() - b.green()) <= 2
           && qAbs(a.blue() - b.blue()) <= 2;
}
} // namespace

class TestForegroundColorEndToEnd : public QObject
{
    Q_OBJECT

private:
    // Each openWindow replaces it, and resetting it destroys the window; the restart case relies
    // on that.
    std::unique_ptr<MMainWindow> window;

    MCanvas *canvas() const { return window->view()->canvas(); }
    QImage layer() const { return MTestMainWindow::layerPixels(canvas()); }

    // A new MMainWindow on each call; the previous one, if any, is destroyed by reset before this
    // returns.
    bool openWindow()
    {
        window.reset(new MMainWindow(MTestLibraries::forWindow()));
        return MTestMainWindow::show(window.get(), QSize(1100, 800));
    }

    // The colour each tool painted with, by its name: a brush stroke, a
    // shape and a text, each placed as Return places it.
    QMap<QString, QColor> paintWithEachTool()
    {
        // Any step that fails returns an empty map, which the size check of 3 in the test then
        // catches.
        QMap<QString, QColor> painted;
        // Each tool's before image is taken right before it acts, so only that tool's pixels count
        // as its change.
        QImage before = layer();
        if (!MTestMainWindow::strokeWithTool(window.get(), QStringLiteral("brush")))
            return {};
        painted.insert(QStringLiteral("brush"), dominantChange(before, layer()));

        before = layer();
        if (!MTestMainWindow::chooseTool(window.get(), "actionShapeTool", MTool::ShapeTool))
            return {};
        // A click in view coordinates places the shape, which stays pending until apply() commits
        // it to the layer.
        MTestMainWindow::click(window->view(), QPointF(-120, -60));
        auto *shape = window->tools()->tool<MShapeTool>(MTool::ShapeTool);
        if (!shape->hasItem())
            return {};
        shape->apply();
        painted.insert(QStringLiteral("shape"), dominantChange(before, layer()));

        before = layer();
        if (!MTestMainWindow::chooseTool(window.get(), "actionTextTool", MTool::TextTool))
            return {};
        auto *text = window->tools()->tool<MTextTool>(MTool::TextTool);
        text->setTextHeight(90);
        // A press and release at one point places the text box at that point.
        if (!MTestMainWindow::dragAndHold(window->view(), QPointF(100, -60), QPointF(100, -60)))
            return {};
        text->setText(QStringLiteral("Zz"));
        // setText only gives an item once the box exists; without it apply() would paint nothing.
        if (!text->hasItem())
            return {};
        text->apply();
        painted.insert(QStringLiteral("text"), dominantChange(before, layer()));
        return painted;
    }

public:
    // QTEST_MAIN calls initMain before the application object is built, so the contexts are
    // prepared first.
    static void initMain() { MTestGLContext::prepareSharedContexts(); }

private slots:
    void init() { QVERIFY(MTestMainWindow::prepare(QSize(W, H))); }

    void cleanup()
    {
        // Marks the history clean before the window is destroyed, so it goes with no unsaved
        // changes left.
        if (window)
            canvas()->undoStack()->setClean();
        window.reset();
    }

    void toolsPaintInThePanelsColor_data()
    {
        QTest::addColumn<QColor>("lastRun");
        // An invalid colour means there was no earlier run.
        QTest::newRow("fresh home") << QColor();
        QTest::newRow("restart after a run that painted in red") << QColor(220, 30, 30);
    }

    void toolsPaintInThePanelsColor()
    {
        QFETCH(QColor, lastRun);
        // The earlier run paints in lastRun, checks all three tools used it, then closes its
        // window, so the next openWindow is the restart.
        if (lastRun.isValid()) {
            QVERIFY(openWindow());
            window->colors()->setColor(lastRun);
            const QMap<QString, QColor> before = paintWithEachTool();
            QCOMPARE(before.size(), 3);
            for (const QColor &color : before)
                QVERIFY2(near(color, lastRun), qPrintable(color.name()));
            canvas()->undoStack()->setClean();
            window.reset();
        }
        QVERIFY(openWindow());
        auto *panel = window->findChild<MColorWidget *>();
        QVERIFY(panel);
        const QColor shown = panel->color();
        // The panel and the colour list must agree before anything is painted.
        QCOMPARE(window->colors()->currentColor(), shown);

        const QMap<QString, QColor> painted = paintWithEachTool();
        // The file name takes the row's tag, e.g. foreground-fresh home.png.
        MTestScreenshot::keep(window->grab(), QStringLiteral("foreground-%1.png").arg(QTest::currentDataTag()));
        QCOMPARE(painted.size(), 3);
        for (auto it = painted.cbegin(); it != painted.cend(); ++it) {
            QVERIFY2(near(it.value(), shown), qPrintable(QStringLiteral("%1 painted %2, the panel shows %3")
                                                             .arg(it.key(), it.value().name(), shown.name())));
        }
    }
};

QTEST_MAIN(TestForegroundColorEndToEnd)
#include "tst_foregroundcolorendtoend.moc"
