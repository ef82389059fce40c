/*
 * Checks the bucket fill tool inside a real canvas view, driven through the MTestToolRig harness.
 * Before each test, init resets the threshold and pattern options and paints a closed ink ring
 * with an empty middle and a faint patch on the current layer, then empties the undo stack. The
 * tests press inside or outside the ring and read pixels of the current layer. They cover the
 * single undo step, threshold clamping and its signal, patterns from the list and from files, the
 * option bar, the cross cursor shared with the wand and the stored threshold. The pattern list
 * belongs to the test and is handed to the tool once, after the bars are built.
 */
#include "mcanvas.h"
#include "mcolorlist.h"
#include "mevent.h"
#include "mfilltool.h"
#include "mpatternlist.h"
#include "msettings.h"
#include "msliderspinbox.h"
#include "mtestcanvas.h"
#include "mtestdialogscript.h"
#include "mtesttool.h"
#include "mtesttoolrig.h"
#include "mtestview.h"
#include "mtexturelayer.h"
#include "mtools.h"
#include "mundostack.h"
#include "mwidget.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QMainWindow>
#include <QSignalSpy>
#include <QTest>
#include <QToolBar>

using namespace MTestCanvas;

// The bucket in a real canvas view (never shown, so view and canvas
// positions agree). The document spans (-200, -150) to (199, 149); a closed
// square ring of paint surrounds an empty middle.
namespace {
// Opaque black, so ring pixels read back equal to ink.
const QRgb ink = qRgba(0, 0, 0, 255);
const QColor paint(20, 160, 40);
// Spans -50..49 on both axes. init then clears the rect inset by 4 (-46..45), which leaves a wall
// 4 pixels thick.
const QRect ringOuter(-50, -50, 100, 100);
// (0, 0) is in the empty middle of the ring.
const QPoint inside(0, 0);
// (-120, 0) is inside the document but outside the ring, so a fill started inside must never reach
// it.
const QPoint outside(-120, 0);
// A faint patch inside the ring: alpha 60 differs from the empty seed by 60.
const QRect patch(10, 10, 10, 10);
// Colour channels no larger than alpha, a valid premultiplied value.
const QRgb faint = qRgba(60, 60, 60, 60);
} // namespace

class TestMFillTool : public MTestToolRig
{
    Q_OBJECT

public:
    TestMFillTool()
        : MTestToolRig(MTool::FillTool)
    {
    }

private:
    // Entry 0 is "No pattern"; the other entries carry images the tests compare against.
    MPatternList m_patterns;

    MFillTool *tool() const { return tools()->tool<MFillTool>(MTool::FillTool); }

    // Reads the current layer, the one init painted and the one the bucket fills.
    QRgb at(const QPoint &p) const
    {
        canvas()->makeCurrent();
        return pixelAt(canvas()->layers()->current(), p);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(MTestView::prepare(QSize(400, 300)));
        // Clears every stored FillTool value, so earlier runs cannot change the threshold or
        // pattern options.
        MSettings::instance()->beginGroup(QStringLiteral("FillTool"));
        MSettings::instance()->remove(QString());
        MSettings::instance()->endGroup();
        MTestTool::initRegistry(tools(), &window, QStringLiteral("FillTool"));
        QVERIFY(tool());
        // As the window does: after the bars are built.
        tool()->setPatterns(&m_patterns);
        // Set once; every fill is checked against premultiplied(paint).
        colors()->setColor(paint);
    }

    void init()
    {
        openView(QSize(700, 500));
        // 125 is above the patch's difference of 60, so a default fill also covers the patch.
        tool()->set_threshold(125);
        // With no pattern and pattern colours off, a fill is plain paint.
        tool()->clearPattern();
        tool()->set_usePatternColor(false);
        canvas()->makeCurrent();
        MTextureLayer *layer = canvas()->layers()->current();
        QVERIFY(layer);
        paintRect(layer, ringOuter, ink);
        // Clears the inside of the ring, leaving ink only in the 4-pixel wall.
        paintRect(layer, ringOuter.adjusted(4, 4, -4, -4), 0);
        paintRect(layer, patch, faint);
        undo()->clear();
    }

    void cleanup() { closeView(); }

    void aClickFillsTheRegionAsOneStep()
    {
        QVERIFY(press(inside));
        QCOMPARE(undo()->count(), 1);
        QCOMPARE(undo()->text(0), QStringLiteral("Fill"));
        const QRgb filled = premultiplied(paint);
        QCOMPARE(at(inside), filled);
        // (-45, 44) is the first hole pixel next to the wall, so the fill reaches the wall's edge.
        QCOMPARE(at(QPoint(-45, 44)), filled);
        // (-48, 0) is in the wall, which stays ink, so the fill stops at the ring.
        QCOMPARE(at(QPoint(-48, 0)), ink);
        QCOMPARE(at(outside), QRgb(0));
        canvas()->undo();
        QCOMPARE(at(inside), QRgb(0));
        QCOMPARE(at(QPoint(-48, 0)), ink);
        canvas()->redo();
        QCOMPARE(at(inside), filled);
        // The same colour again changes nothing and records nothing.
        QVERIFY(press(inside));
        // The second fill with the same colour changes no pixel, and the count stays at 1.
        QCOMPARE(undo()->count(), 1);
        QVERIFY(!QApplication::overrideCursor());
    }

    void clicksThatFillNothing_data()
    {
        QTest::addColumn<QPoint>("point");
        QTest::addColumn<int>("button");
        QTest::addColumn<bool>("taken");
        // (300, 0) is past the document's right edge at 199. The press is taken but fills nothing.
        QTest::newRow("outside the painted rectangle") << QPoint(300, 0) << int(Qt::LeftButton) << true;
        // Other buttons are not taken at all.
        QTest::newRow("right button") << inside << int(Qt::RightButton) << false;
        QTest::newRow("middle button") << inside << int(Qt::MiddleButton) << false;
    }

    void clicksThatFillNothing()
    {
        QFETCH(QPoint, point);
        QFETCH(int, button);
        QFETCH(bool, taken);
        QCOMPARE(press(point, Qt::NoModifier, Qt::MouseButton(button)), taken);
        QCOMPARE(undo()->count(), 0);
        QCOMPARE(at(inside), QRgb(0));
        QVERIFY(!QApplication::overrideCursor());
    }

    // The patch differs from the empty seed by 60. Thresholds up to 59 leave its alpha at 60; 125
    // and 255 fill it to 255.
    void thresholdDecidesWhatMatches_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<bool>("asDouble");
        QTest::addColumn<int>("stored");
        QTest::addColumn<bool>("patchFilled");
        QTest::newRow("below the patch") << 30.0 << false << 30 << false;
        QTest::newRow("above the patch") << 125.0 << false << 125 << true;
        QTest::newRow("exact") << 0.0 << false << 0 << false;
        // Past a byte the threshold stays at the widest, not its low byte.
        QTest::newRow("256") << 256.0 << false << 255 << true;
        // Negative values clamp to 0.
        QTest::newRow("negative") << -3.0 << false << 0 << false;
        // The bar path takes a double and truncates it, so 59.9 becomes 59, which still leaves the
        // patch.
        QTest::newRow("from the bar, truncated") << 59.9 << true << 59 << false;
        QTest::newRow("from the bar, too large") << 300.7 << true << 255 << true;
    }

    void thresholdDecidesWhatMatches()
    {
        QFETCH(double, value);
        QFETCH(bool, asDouble);
        QFETCH(int, stored);
        QFETCH(bool, patchFilled);
        // Starts from a different value (10 when 125 is expected, else 125), so the set under test
        // always changes the value and emits exactly once.
        tool()->set_threshold(stored == 125 ? 10 : 125);
        QSignalSpy changed(tool(), &MFillTool::thresholdChanged);
        if (asDouble)
            tool()->setThreshold(value);
        else
            tool()->set_threshold(int(value));
        QCOMPARE(tool()->threshold(), stored);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.first().first().toInt(), stored);
        QVERIFY(press(inside));
        QCOMPARE(at(inside), premultiplied(paint));
        // Alpha 255 means the patch was filled with paint; 60 means the faint patch was left as it
        // was.
        QCOMPARE(qAlpha(at(patch.center())), patchFilled ? 255 : 60);
    }

    void patternsFillTheRegion()
    {
        // Entry 5 must carry a real image for the fill to use.
        MPatternItem *item = m_patterns.at(5);
        QVERIFY(item && !item->image().isNull());
        QSignalSpy changed(tool(), &MFillTool::patternImageChanged);
        tool()->setPattern(5);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(tool()->patternImage(), item->image());
        QVERIFY(press(inside));
        // The pattern repeats from the document's top-left corner and
        // scales the colour by its alpha.
        const QImage pattern = item->image();
        // The painted rect starts at the document's top-left (-200, -150). With x ≥ -20, x - left
        // is at least 180, so the modulo never goes negative.
        const QRect painted = canvas()->paper()->paintedRect().toRect();
        int transparent = 0, opaque = 0;
        for (int y = -20; y < -10; ++y) {
            for (int x = -20; x < 0; ++x) {
                // Pattern coordinates run from the document corner, e.g. x = -20 gives (-20 + 200)
                // % width.
                const QRgb source = pattern.pixel((x - painted.left()) % pattern.width(),
                                                  (y - painted.top()) % pattern.height());
                const QRgb got = at(QPoint(x, y));
                QCOMPARE(qAlpha(got), qAlpha(source));
                // Green is scaled by the pattern alpha with integer division: paint green 160 at
                // alpha 128 gives 160 * 128 / 255 = 80.
                QCOMPARE(qGreen(got), paint.green() * qAlpha(source) / 255);
                (qAlpha(source) == 0 ? transparent : opaque) += 1;
            }
        }
        // The checked area must hold both clear and solid pattern pixels, so both cases above were
        // really compared.
        QVERIFY(transparent > 0 && opaque > 0);
        // "No pattern" and the clear command both announce a plain fill.
        tool()->setPattern(0);
        QVERIFY(tool()->patternImage().isNull());
        QCOMPARE(changed.count(), 2);
        // Setting an image and then clearing emits twice, bringing the count to 4.
        tool()->setPattern(item->image());
        tool()->clearPattern();
        QCOMPARE(changed.count(), 4);
        // Index 99 lies past the list; nothing changes and nothing is emitted.
        tool()->setPattern(99);
        QCOMPARE(changed.count(), 4);
    }

    void patternsLoadFromFiles()
    {
        // Files go to a folder made for this test, so nothing outside it is touched.
        MTestFolder folder;
        QImage image(4, 4, QImage::Format_ARGB32);
        image.fill(Qt::red);
        const QString good = folder.filePath(QStringLiteral("dots.png"));
        QVERIFY(image.save(good));
        const QString bad = folder.writeFile(QStringLiteral("broken.png"), "not an image");
        QSignalSpy changed(tool(), &MFillTool::patternImageChanged);
        MTestDialogScript script;
        // The dialog script answers the next file dialogs in order: the good file, then the broken
        // one, then no answer, which counts as a cancel.
        script.answerFile(good).answerFile(bad);
        tool()->loadPattern();
        // The dialog asks for images.
        QCOMPARE(script.requests().first().title, QStringLiteral("Images"));
        QCOMPARE(tool()->patternImage().size(), QSize(4, 4));
        QCOMPARE(changed.count(), 1);
        // A successful load remembers the file's folder for later dialogs.
        QCOMPARE(MSettings::instance()->lastFilesDir(), QFileInfo(good).absolutePath());
        // A file that does not load leaves the pattern.
        tool()->loadPattern();
        QCOMPARE(tool()->patternImage().size(), QSize(4, 4));
        // Cancelled: nothing.
        tool()->loadPattern();
        // The broken file and the cancel both leave the signal count at 1; all three calls opened
        // a dialog.
        QCOMPARE(changed.count(), 1);
        QCOMPARE(script.requests().size(), 3);
    }

    void optionBarDrivesTheTool()
    {
        QToolBar *bar = tools()->toolBar(MTool::FillTool);
        QVERIFY(bar);
        auto *threshold = window.findChild<MSliderSpinbox *>(QStringLiteral("fillThresholdEdit"));
        auto *patterns = window.findChild<QComboBox *>(QStringLiteral("patternBox"));
        auto *colors = window.findChild<QCheckBox *>(QStringLiteral("usePatternColorBox"));
        QVERIFY(threshold && patterns && colors);
        QCOMPARE(threshold->minimum(), 1.0);
        QCOMPARE(threshold->maximum(), 255.0);
        // The threshold is shown as a plain count, and the slider updates the tool while it is
        // dragged.
        QVERIFY(!threshold->isPercentage());
        QVERIFY(threshold->sliderTracking());
        QCOMPARE(threshold->maximumWidth(), 150);
        threshold->set_value(40);
        QCOMPARE(tool()->threshold(), 40);
        // Values above the range are clamped to 255 on the way into the tool.
        threshold->set_value(400);
        QCOMPARE(tool()->threshold(), 255);

        MPatternList *list = &m_patterns;
        // The box lists every pattern in the list, in the same order, so box index i is list entry
        // i.
        QCOMPARE(patterns->count(), list->count());
        QCOMPARE(patterns->itemText(0), QStringLiteral("No pattern"));
        QCOMPARE(patterns->itemText(7), QStringLiteral("Chess board 2"));
        QVERIFY(!patterns->itemIcon(7).isNull());
        // Emitting activated directly imitates a user picking an entry.
        emit patterns->activated(2);
        QCOMPARE(tool()->patternImage(), list->at(2)->image());
        emit patterns->activated(0);
        QVERIFY(tool()->patternImage().isNull());

        // The check box sets usePatternColor both ways.
        colors->setChecked(true);
        QVERIFY(tool()->usePatternColor());
        colors->setChecked(false);
        QVERIFY(!tool()->usePatternColor());

        // Each action is keyed as text|tool tip, so both texts are checked at once.
        QStringList texts;
        for (QAction *action : bar->actions())
            texts << action->text() + QLatin1Char('|') + action->toolTip();
        QVERIFY(texts.contains(QStringLiteral("Load pattern|Load a pattern file")));
        QVERIFY(texts.contains(QStringLiteral("Clear pattern|Clear pattern")));
        tool()->setPattern(3);
        // Triggering the Clear pattern action removes the pattern set just before.
        for (QAction *action : bar->actions()) {
            if (action->text() == QLatin1String("Clear pattern"))
                action->trigger();
        }
        QVERIFY(tool()->patternImage().isNull());

        // The bar shows only while the bucket is the active tool, and comes back when it is chosen
        // again.
        QVERIFY(!bar->isHidden());
        tools()->activate(MTool::BrushTool, true);
        QVERIFY(bar->isHidden());
        tools()->activate(MTool::FillTool, true);
        QVERIFY(!bar->isHidden());
    }

    void bucketAndWandShowACross_data()
    {
        QTest::addColumn<int>("toolId");
        QTest::newRow("bucket") << int(MTool::FillTool);
        QTest::newRow("wand") << int(MTool::FillSelectionTool);
    }

    void bucketAndWandShowACross()
    {
        QFETCH(int, toolId);
        MTool *t = tools()->tool(toolId);
        QVERIFY(t);
        // Both tools report a change for a point inside the document at scale 1.0 and show a
        // cross.
        QVERIFY(t->updateCursor(QPointF(10, 10), 1.0));
        QCOMPARE(t->cursor().shape(), Qt::CrossCursor);
    }

    void thresholdIsKeptInTheSettings()
    {
        {
            // Destroying the first instance before building the next checks that the threshold is
            // read back from the settings.
            MFillTool first(MTool::FillTool);
            first.set_threshold(77);
        }
        QCOMPARE(MFillTool(MTool::FillTool).threshold(), 77);
        // A stored value out of range is clamped to 255 when a new tool reads it.
        MSettings::instance()->setValue(QStringLiteral("FillTool/threshold"), 512.5);
        QCOMPARE(MFillTool(MTool::FillTool).threshold(), 255);
    }
};

QTEST_MAIN(TestMFillTool)
#include "tst_mfilltool.moc"
