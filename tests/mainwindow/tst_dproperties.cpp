// The document properties dialog and its colour histogram.

#include "dproperties.h"
#include "mcanvas.h"
#include "menum.h"
#include "mhistogram.h"
#include "mhistogramchart.h"
#include "mlogger.h"
#include "mopengl.h"
#include "mtestcanvas.h"
#include "mtestglcontext.h"

#include <QCheckBox>
#include <QLabel>
#include <QTest>

#include <memory>

using namespace MTestCanvas;

// Each slot gets a freshly painted canvas from init, and cleanup drops it. The histogram figures
// checked below all follow from the three 4 x 10 stripes that init paints.
class TestProperties : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<MCanvas> canvas;

    // Finds a child widget of the dialog by its object name and type.
    template <class T>
    static T *child(QWidget &dialog, const char *name)
    {
        return dialog.findChild<T *>(QLatin1String(name));
    }

public:
    static void initMain() { MTestGLContext::prepareSharedContexts(); }

private slots:
    void initTestCase()
    {
        // Runs once for the whole case; if OpenGL does not initialise, no slot runs.
        QVERIFY(MOpenGL::instance()->initialize());
    }

    // Three opaque stripes of pure red, green and blue over a 12 x 10
    // document, all of one grey level, on two layers.
    void init()
    {
        canvas = createDocument(QSize(12, 10));
        QVERIFY(canvas);
        canvas->paper()->setPaperType(MEnum::Transparent);
        // The stripes are placed from the painted page's top-left corner, so they stay on the page
        // wherever the page sits.
        const QRect area = canvas->paper()->paintedRect().toRect();
        // Columns 0 to 3: 40 red pixels.
        paintRect(canvas->layers()->at(0), QRect(area.topLeft(), QSize(4, 10)), qRgba(240, 0, 0, 255));
        paintRect(canvas->layers()->at(0), QRect(area.topLeft() + QPoint(4, 0), QSize(4, 10)), qRgba(0, 240, 0, 255));
        // The blue stripe goes on a second layer, so the dialog must count the layers together;
        // this gives 2 in layersLabel.
        canvas->layerEdits()->appendLayer();
        paintRect(canvas->layers()->at(1), QRect(area.topLeft() + QPoint(8, 0), QSize(4, 10)), qRgba(0, 0, 240, 255));
    }

    void cleanup() { canvas.reset(); }

    void countsAndLevels()
    {
        DProperties dialog;
        dialog.setDocument(canvas->paper(), canvas->layers(), canvas->renderer());
        QCOMPARE(child<QLabel>(dialog, "widthLabel")->text(), QStringLiteral("12"));
        QCOMPARE(child<QLabel>(dialog, "heightLabel")->text(), QStringLiteral("10"));
        QCOMPARE(child<QLabel>(dialog, "layersLabel")->text(), QStringLiteral("2"));
        MHistogram *h = dialog.histogram();
        // 64 levels of four values each: 240 / 4 = 60, 80 / 4 = 20.
        QCOMPARE(h->count(), 64);
        // 240 falls in level 60, 0 in level 0; the grey (240 / 3 = 80) in level 20.
        QCOMPARE(h->at(60)->redCount(), 40);
        // The green and blue stripes, 2 x 40 pixels, have no red.
        QCOMPARE(h->at(0)->redCount(), 80);
        QCOMPARE(h->at(60)->greenCount(), 40);
        QCOMPARE(h->at(60)->blueCount(), 40);
        // Every one of the 120 pixels has one channel at 240 and two at 0.
        QCOMPARE(h->at(20)->grayCount(), 120);
        int total = 0;
        for (int i = 0; i < h->count(); ++i)
            total += h->at(i)->redCount();
        // Each of the 12 x 10 pixels is counted once in the red channel.
        QCOMPARE(total, 120);
        // The scale is 80, not the grey 120, so grey starts unticked. 80 is the level-0 count of
        // any one colour channel.
        QCOMPARE(h->maxValue(), 80);
    }

    // The channels shown set the scale; the counts stay.
    void channelsSetTheScale_data()
    {
        QTest::addColumn<QStringList>("clicks");
        QTest::addColumn<int>("maxValue");
        // Clicking toggles a box, so this ticks grey, and its 120 at level 20 becomes the largest
        // count shown.
        QTest::newRow("gray added") << QStringList{"cbGrayScale"} << 120;
        // Unticking all three colour channels leaves nothing shown, so the scale is 0.
        QTest::newRow("all off") << QStringList{"cbRedChannel", "cbGreenChannel", "cbBlueChannel"} << 0;
        QTest::newRow("red only") << QStringList{"cbGreenChannel", "cbBlueChannel"} << 80;
    }

    void channelsSetTheScale()
    {
        QFETCH(QStringList, clicks);
        QFETCH(int, maxValue);
        DProperties dialog;
        dialog.setDocument(canvas->paper(), canvas->layers(), canvas->renderer());
        for (const QString &name : clicks)
            dialog.findChild<QCheckBox *>(name)->click();
        QCOMPARE(dialog.histogram()->maxValue(), maxValue);
        // Hiding channels changes only the scale; the red count at level 60 is still 40.
        QCOMPARE(dialog.histogram()->at(60)->redCount(), 40);
        if (maxValue == 0) {
            // Only the white background is painted.
            MHistogramChart chart;
            chart.setHistogram(dialog.histogram());
            chart.resize(64, 40);
            const QImage picture = chart.grab().toImage();
            // Near the bottom of a 40-high chart, where any bar would start.
            QCOMPARE(picture.pixel(10, 35), qRgb(255, 255, 255));
        }
    }

    void nullImageLeavesTheHistogramEmpty()
    {
        MHistogram h;
        // A null image yields no levels at all, rather than 64 empty ones.
        h.compute(QImage());
        QCOMPARE(h.count(), 0);
        QCOMPARE(h.maxValue(), 0);
    }

    // The bars stand on the bottom edge, as high as their share of the largest count.
    void chartPaintsBars()
    {
        DProperties dialog;
        dialog.setDocument(canvas->paper(), canvas->layers(), canvas->renderer());
        MHistogramChart chart;
        chart.setHistogram(dialog.histogram());
        // 64 columns for 64 levels, so the checks read column x as level x; 80 rows, so a bar at
        // half the scale covers rows 40 to 79.
        chart.resize(64, 80);
        const QImage picture = chart.grab().toImage();
        // Level 60: red, green and blue each 40 of 80, half the height.
        QVERIFY(picture.pixel(60, 79) != qRgb(255, 255, 255));
        // Still inside a bar that starts at row 40.
        QVERIFY(picture.pixel(60, 45) != qRgb(255, 255, 255));
        // Above the top of the bar.
        QCOMPARE(picture.pixel(60, 35), qRgb(255, 255, 255));
        // Level 30 holds nothing.
        QCOMPARE(picture.pixel(30, 79), qRgb(255, 255, 255));
    }
};

QTEST_MAIN(TestProperties)
#include "tst_dproperties.moc"
