/*
 * Exercises the colour panel against a freshly built colour list, checking that its six sliders,
 * its strip of colour rows, its generator combo box and its gradient picker all read from and
 * write to that list. makePanel rebuilds the list and the panel together, and the panel only ever
 * reaches the list through the pointer it was given. init clears the stored settings so that list
 * lengths and panel indices start from their defaults. cleanup destroys the panel. The spies check
 * signal counts, so that a change made on one side reaches the other side once and does not echo
 * back.
 */
#include "mcolorgradientwidget.h"
#include "mcolorlist.h"
#include "mcolorlistwidget.h"
#include "mcolorslider.h"
#include "mcolorwidget.h"
#include "menum.h"
#include "mgenerator.h"
#include "msettings.h"

#include <QComboBox>
#include <QSignalSpy>
#include <QTest>

#include <memory>

// Declared here and registered in initTestCase so that signal arguments of this type can be held
// in a QVariant, for example by a QSignalSpy.
Q_DECLARE_METATYPE(Qt::KeyboardModifiers)

// The colour panel, its sliders and its strip, always against the one colour
// list the whole program shares.
class TestMColorWidget : public QObject
{
    Q_OBJECT

private:
    // The painter's colours; they outlive the panel.
    std::unique_ptr<MColorList> colors;
    // Declared after colors, so the member destructors run in reverse order and the panel goes
    // first, never holding a pointer to a list that is already destroyed.
    std::unique_ptr<MColorWidget> panel;

    // A fresh colour list with the given history, oldest first, and a shown panel.
    void makePanel(const QList<QColor> &history = {})
    {
        // The old panel is destroyed before colors is replaced on the next line; the other order
        // would leave it pointing at a deleted list for a moment.
        panel.reset();
        colors.reset(new MColorList);
        MColorList *list = colors.get();
        // Entries are added oldest first, so the last element of history becomes the newest entry,
        // which stripHistory expects in the first history cell.
        for (const QColor &c : history)
            list->updateColorList(c);
        // The panel is built only after the history is filled, so its strip starts with the
        // history row already present.
        panel.reset(new MColorWidget(list));
        panel->resize(260, 420);
        panel->show();
        // Clicks and grabs below depend on the strip's real geometry, which is known only once the
        // window is exposed.
        QVERIFY(QTest::qWaitForWindowExposed(panel.get()));
    }

    MColorList *list() const { return colors.get(); }
    MColorListWidget *strip() const { return panel->colorListWidget(); }

    // The centre of cell i of a strip row with the given number of cells.
    QPoint cellCentre(int row, int i, int cells, int rows) const
    {
        // For example, a 240 by 90 strip with 4 cells and 3 rows gives w = 60 and r = 30, so cell
        // 1 of row 2 is centred at (90, 75).
        const double w = strip()->width() / double(cells);
        const double r = strip()->height() / double(rows);
        return QPointF(i * w + w / 2, row * r + r / 2).toPoint();
    }

private slots:
    void initTestCase() { qRegisterMetaType<Qt::KeyboardModifiers>(); }

    void init()
    {
        // Settings persist between tests, so values such as the colour list length or the gradient
        // panel index set by one test would otherwise leak into the next.
        MSettings::instance()->clear();
    }

    // Only the panel is dropped here; the colour list is replaced by the next makePanel.
    void cleanup() { panel.reset(); }

    void sliderColours()
    {
        makePanel();
        // The colour is set through the list, not the panel, so every value below shows the panel
        // following the list.
        list()->setColor(QColor(10, 20, 30));
        QCOMPARE(panel->color(), QColor(10, 20, 30));
        QCOMPARE(panel->redSlider()->value(), 10);
        // Each RGB slider's gradient runs its own channel from 0 to 255 while the other two
        // channels stay as they are in the colour.
        QCOMPARE(panel->redSlider()->colors(), QVector<QColor>({QColor(0, 20, 30), QColor(255, 20, 30)}));
        QCOMPARE(panel->greenSlider()->colors(), QVector<QColor>({QColor(10, 0, 30), QColor(10, 255, 30)}));
        QCOMPARE(panel->blueSlider()->colors(), QVector<QColor>({QColor(10, 20, 0), QColor(10, 20, 255)}));
        const QColor hsv = QColor(10, 20, 30).toHsv();
        // For (10, 20, 30) the maximum channel is blue at 30 and the minimum is 10, so hue = 60 *
        // ((10 - 20) / 20 + 4) = 210, value = 30, and saturation = 20 / 30 * 255, which is about
        // 170.
        QCOMPARE(panel->hueSlider()->value(), 210);
        QCOMPARE(panel->saturationSlider()->value(), hsv.hsvSaturation());
        QCOMPARE(panel->valueSlider()->value(), 30);
        // The saturation slider starts at saturation 0 and keeps the colour's hue and value.
        QCOMPARE(panel->saturationSlider()->firstColor(), QColor::fromHsv(210, 0, 30));
        QCOMPARE(panel->valueSlider()->lastColor(), QColor::fromHsv(210, hsv.hsvSaturation(), 255));
        // The hue slider always shows the whole circle, red to red.
        QCOMPARE(panel->hueSlider()->colors().size(), 7);
        // rgb() is compared rather than the QColor itself, so any difference in how the two end
        // stops are specified does not count.
        QCOMPARE(panel->hueSlider()->firstColor().rgb(), panel->hueSlider()->lastColor().rgb());
    }

    // The RGB sliders keep the colour's alpha; the HSV sliders make it opaque.
    void slidersAndAlpha_data()
    {
        QTest::addColumn<QString>("slider");
        QTest::addColumn<int>("value");
        QTest::addColumn<QColor>("expected");
        // This matches the colour the test sets on its list. In HSV it has value 200, hue 60 * 50
        // / 150 = 20 and saturation about 191, and the rows below are built from those values.
        const QColor start(200, 100, 50, 128);
        QTest::newRow("red") << "red" << 0 << QColor(0, 100, 50, 128);
        QTest::newRow("green") << "green" << 255 << QColor(200, 255, 50, 128);
        QTest::newRow("blue") << "blue" << 7 << QColor(200, 100, 7, 128);
        QTest::newRow("hue") << "hue" << 120 << QColor::fromHsv(120, start.hsvSaturation(), start.value(), 255);
        // With saturation 0, the value of 200 gives the grey (200, 200, 200).
        QTest::newRow("saturation") << "saturation" << 0 << QColor::fromHsv(start.hsvHue(), 0, 200, 255);
        QTest::newRow("value") << "value" << 100 << QColor::fromHsv(start.hsvHue(), start.hsvSaturation(), 100, 255);
    }

    void slidersAndAlpha()
    {
        QFETCH(QString, slider);
        QFETCH(int, value);
        QFETCH(QColor, expected);
        makePanel();
        list()->setColor(QColor(200, 100, 50, 128));
        QSignalSpy listSpy(list(), &MColorList::colorChanged);
        QSignalSpy panelSpy(panel.get(), &MColorWidget::colorChanged);
        const QList<MColorSlider *> sliders{panel->hueSlider(), panel->saturationSlider(), panel->valueSlider(),
                                            panel->redSlider(), panel->greenSlider(), panel->blueSlider()};
        // The name list has the same order as sliders, so indexOf picks the matching slider; the
        // tooltip check on the next line confirms the match.
        MColorSlider *s = sliders.value(QStringList({"hue", "saturation", "value", "red", "green", "blue"}).indexOf(slider));
        QCOMPARE(s->toolTip().toLower(), slider);
        s->setValue(value);
        QCOMPARE(list()->currentColor().rgba(), expected.rgba());
        // A slider changes only the foreground colour; the background colour keeps its white
        // default.
        QCOMPARE(list()->secondColor(), QColor(Qt::white));
        // One change each way: the panel's own writes do not come back.
        QCOMPARE(listSpy.count(), 1);
        QCOMPARE(panelSpy.count(), 1);
        // The slider keeps the value it was given, so the panel's own update does not move it to a
        // rounded value.
        QCOMPARE(s->value(), value);
    }

    // A grey has no hue of its own: the hue slider keeps the one it shows,
    // and the saturation slider makes the colour of that hue it reads.
    void greyKeepsTheHueItShows()
    {
        makePanel();
        // A saturated blue first, so the hue slider shows 240 before the grey, which has no hue,
        // is set.
        list()->setColor(QColor::fromHsv(240, 255, 255));
        list()->setColor(QColor(128, 128, 128));
        QCOMPARE(panel->hueSlider()->value(), 240);
        // The end of the saturation gradient uses the kept hue 240 and the grey's value of 128.
        QCOMPARE(panel->saturationSlider()->lastColor().rgb(), QColor::fromHsv(240, 255, 128).rgb());
        panel->saturationSlider()->setValue(200);
        QCOMPARE(list()->currentColor().rgb(), QColor::fromHsv(240, 200, 128).rgb());
        panel->hueSlider()->setValue(120);
        QCOMPARE(list()->currentColor().rgb(), QColor::fromHsv(120, 200, 128).rgb());
    }

    void sliderColourList_data()
    {
        QTest::addColumn<QVector<QColor>>("colors");
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QVector<QColor>>("expected");
        const QColor a(Qt::red), b(Qt::green), c(Qt::blue);
        // Setting the first colour of an empty list appends it rather than failing.
        QTest::newRow("first of empty appends") << QVector<QColor>() << "first" << QVector<QColor>{c};
        QTest::newRow("first replaces") << QVector<QColor>{a, b} << "first" << QVector<QColor>{c, b};
        QTest::newRow("last of empty appends") << QVector<QColor>() << "last" << QVector<QColor>{c};
        // In a one-colour list the only colour is also the last, but setLastColor appends a second
        // colour instead of replacing it.
        QTest::newRow("last of one grows to two") << QVector<QColor>{a} << "last" << QVector<QColor>{a, c};
        QTest::newRow("last replaces") << QVector<QColor>{a, b} << "last" << QVector<QColor>{a, c};
    }

    void sliderColourList()
    {
        QFETCH(QVector<QColor>, colors);
        QFETCH(QString, operation);
        QFETCH(QVector<QColor>, expected);
        MColorSlider slider;
        slider.setColors(colors);
        if (operation == "first")
            slider.setFirstColor(QColor(Qt::blue));
        else
            slider.setLastColor(QColor(Qt::blue));
        QCOMPARE(slider.colors(), expected);
    }

    void sliderGradient()
    {
        MColorSlider slider;
        // A new slider has a black to white gradient.
        QCOMPARE(slider.colors(), QVector<QColor>({Qt::black, Qt::white}));
        slider.setColors({});
        // With no colours, firstColor and lastColor return invalid colours instead of failing.
        QVERIFY(!slider.firstColor().isValid());
        QVERIFY(!slider.lastColor().isValid());
        slider.setColors({Qt::red, Qt::green, Qt::blue});
        const QGradientStops stops = slider.gradient().stops();
        QCOMPARE(stops.size(), 3);
        // Three colours are spaced evenly, so the middle stop sits at 0.5.
        QCOMPARE(stops.at(1).first, 0.5);
        QCOMPARE(stops.at(2).second, QColor(Qt::blue));
        QLinearGradient g;
        g.setStops({{0.0, Qt::white}, {0.9, Qt::black}});
        slider.setGradient(g);
        // setGradient takes only the stop colours; the 0.9 position is not kept in the colour
        // list.
        QCOMPARE(slider.colors(), QVector<QColor>({Qt::white, Qt::black}));

        // Drawn: the gradient spans the groove between the edges; the
        // handle sits in the middle.
        slider.setColors({Qt::red, Qt::blue});
        slider.resize(100, 14);
        slider.setRange(0, 100);
        slider.setValue(50);
        const QImage image = slider.grab().toImage();
        // Both sample points lie 3 or 4 pixels in from the edges on the middle row, away from the
        // central handle. The loose limits allow for groove insets and blending.
        const QColor left = image.pixelColor(3, 7);
        const QColor right = image.pixelColor(96, 7);
        QVERIFY2(left.red() > 200 && left.blue() < 50, qPrintable(left.name()));
        QVERIFY2(right.blue() > 180 && right.red() < 75, qPrintable(right.name()));
    }

    // Row 1 of the strip holds at most ten generated colours; a click on
    // one makes it the current colour.
    void stripRowPerGenerator_data()
    {
        QTest::addColumn<int>("generator");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("name");
        // The counts are what each generator makes for the base colour (30, 140, 90), for example
        // 63 for analogous. The strip shows at most ten of them.
        QTest::newRow("random offset") << int(MEnum::RandomOffsetGenerator) << 25 << "Random offset";
        QTest::newRow("analogous") << int(MEnum::AnalogousGenerator) << 63 << "Analogous";
        QTest::newRow("complementary") << int(MEnum::ComplementaryGenerator) << 2 << "Complementary";
        QTest::newRow("split complementary") << int(MEnum::SplitComplementaryGenerator) << 3 << "Split complementary";
        QTest::newRow("triadic") << int(MEnum::TriadicGenerator) << 3 << "Triadic";
        QTest::newRow("tetradic") << int(MEnum::TetradicGenerator) << 4 << "Tetradic";
        QTest::newRow("monochrome") << int(MEnum::MonochromeGenerator) << 10 << "Monochrome";
    }

    void stripRowPerGenerator()
    {
        QFETCH(int, generator);
        QFETCH(int, count);
        QFETCH(QString, name);
        makePanel();
        list()->setColor(QColor(30, 140, 90));
        QComboBox *combo = panel->generatorCombo();
        // The combo box lists the seven generators, and after cleared settings the first one is
        // selected.
        QCOMPARE(combo->count(), 7);
        QCOMPARE(combo->currentIndex(), 0);
        // The selection is first moved elsewhere so that the next call really changes the index,
        // even for generator 0, which is already current.
        combo->setCurrentIndex(generator == 0 ? 1 : 0);
        combo->setCurrentIndex(generator);
        QCOMPARE(combo->currentText(), name);
        MGenerator *g = strip()->generator();
        QCOMPARE(int(g->colorGenerator()), generator);
        QCOMPARE(g->baseColor(), QColor(30, 140, 90));
        QCOMPARE(g->colorList().size(), count);
        // For example, analogous with 63 colours shows 10 cells, and complementary with 2 colours
        // shows 2.
        const int cells = qMin(count, 10);
        const QVector<QColor> generated = g->colorList();
        // The empty history leaves two rows.
        QTest::mouseClick(strip(), Qt::LeftButton, Qt::NoModifier, cellCentre(1, cells - 1, cells, 2));
        QCOMPARE(list()->currentColor(), generated.at(cells - 1));
        // Row 0 shows the foreground colour and does nothing.
        const QColor current = list()->currentColor();
        // (5, 3) lies in the top-left corner, inside row 0.
        QTest::mouseClick(strip(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 3));
        QCOMPARE(list()->currentColor(), current);
        const QImage image = strip()->grab().toImage();
        // Row 0 is painted in the current foreground colour.
        QCOMPARE(image.pixelColor(5, 3).rgb(), current.rgb());
    }

    void stripHistory()
    {
        const QList<QColor> history{QColor(1, 0, 0), QColor(2, 0, 0), QColor(3, 0, 0), QColor(4, 0, 0)};
        makePanel(history);
        // Three rows; the history newest first.
        QTest::mouseClick(strip(), Qt::LeftButton, Qt::NoModifier, cellCentre(2, 0, 4, 3));
        QCOMPARE(list()->currentColor(), QColor(4, 0, 0));
        QTest::mouseClick(strip(), Qt::LeftButton, Qt::NoModifier, cellCentre(2, 3, 4, 3));
        QCOMPARE(list()->currentColor(), QColor(1, 0, 0));
        // Choosing a history colour also makes it the generator's base colour.
        QCOMPARE(strip()->generator()->baseColor(), QColor(1, 0, 0));
        QImage image = strip()->grab().toImage();
        // Cell 1 holds the second newest entry.
        QCOMPARE(image.pixelColor(cellCentre(2, 1, 4, 3)), QColor(3, 0, 0));

        // A shorter setting keeps and shows the newest entries, newest first.
        MSettings::instance()->set_colorListLength(2);
        image = strip()->grab().toImage();
        QCOMPARE(image.pixelColor(cellCentre(2, 0, 2, 3)), QColor(4, 0, 0));
        QCOMPARE(image.pixelColor(cellCentre(2, 1, 2, 3)), QColor(3, 0, 0));
        QTest::mouseClick(strip(), Qt::LeftButton, Qt::NoModifier, cellCentre(2, 0, 2, 3));
        QCOMPARE(list()->currentColor(), QColor(4, 0, 0));

        // With Shift the background colour; the generated row follows.
        QTest::mouseClick(strip(), Qt::LeftButton, Qt::ShiftModifier, cellCentre(2, 1, 2, 3));
        QCOMPARE(list()->secondColor(), QColor(3, 0, 0));
        QCOMPARE(list()->currentColor(), QColor(4, 0, 0));
        QCOMPARE(strip()->generator()->baseColor(), QColor(3, 0, 0));
        // The panel follows the colour that was changed last, which here is the background colour.
        QCOMPARE(panel->color(), QColor(3, 0, 0));

        // An emptied history goes back to two rows.
        list()->clear();
        // With two rows, 0.6 of the height is in row 1 and 0.4 is in row 0. With three rows both
        // would fall in row 1, so the pair proves that the layout went back to two rows.
        QCOMPARE(strip()->cellAt(QPointF(5, strip()->height() * 0.6)).first, int(MColorListWidget::GeneratedRow));
        QCOMPARE(strip()->cellAt(QPointF(5, strip()->height() * 0.4)).first, int(MColorListWidget::ForegroundRow));
    }

    // The picker sends its colour through the panel to the colour list.
    void pickerSetsTheColour()
    {
        // Set before the panel is built, so the panel reads it at construction.
        MSettings::instance()->set_gradientPanelIndex(1);
        makePanel();
        QCOMPARE(panel->typeCombo()->currentIndex(), 1);
        MColorGradientWidget *picker = panel->gradientWidget();
        QCOMPARE(picker->type(), 1);
        // Waits until the picker has rendered its image before reading pixels from it.
        QTRY_VERIFY(!picker->image().isNull());
        const QPoint at(picker->width() / 3, picker->height() / 2);
        // The expected colour comes from the picker's own image, so the test does not depend on
        // how that picker type lays out its colours.
        QColor expected = picker->image().pixelColor(at);
        QTest::mouseClick(picker, Qt::LeftButton, Qt::NoModifier, at);
        QCOMPARE(list()->currentColor(), expected);
        QCOMPARE(panel->redSlider()->value(), expected.red());
        const QPoint other(picker->width() * 2 / 3, picker->height() / 4);
        // With Control the pick goes to the background colour and leaves the foreground as it was.
        QTest::mouseClick(picker, Qt::LeftButton, Qt::ControlModifier, other);
        QCOMPARE(list()->secondColor(), picker->image().pixelColor(other));
        QCOMPARE(list()->currentColor(), expected);

        // The type combo box switches the picker and stores the type.
        panel->typeCombo()->setCurrentIndex(4);
        QCOMPARE(picker->type(), 4);
        QCOMPARE(MSettings::instance()->gradientPanelIndex(), 4);
    }

    // Colours set elsewhere reach the panel once, and go no further.
    void followsTheColourList()
    {
        makePanel();
        QSignalSpy listSpy(list(), &MColorList::colorChanged);
        QSignalSpy panelSpy(panel.get(), &MColorWidget::colorChanged);
        list()->setColor(QColor(40, 50, 60));
        QCOMPARE(listSpy.count(), 1);
        QCOMPARE(panelSpy.count(), 1);
        QCOMPARE(panel->color(), QColor(40, 50, 60));
        QCOMPARE(panel->blueSlider()->value(), 60);
        // Shift sets the background colour. The panel and the generator follow it, while the
        // foreground colour stays (40, 50, 60).
        list()->setColor(QColor(70, 80, 90), Qt::ShiftModifier);
        QCOMPARE(listSpy.count(), 2);
        QCOMPARE(panelSpy.count(), 2);
        QCOMPARE(panel->color(), QColor(70, 80, 90));
        QCOMPARE(strip()->generator()->baseColor(), QColor(70, 80, 90));
        QCOMPARE(list()->currentColor(), QColor(40, 50, 60));
        // The panel's own setColor goes to the colour list exactly once.
        panel->setColor(QColor(1, 2, 3));
        QCOMPARE(listSpy.count(), 3);
        QCOMPARE(panelSpy.count(), 3);
        QCOMPARE(list()->currentColor(), QColor(1, 2, 3));
        // The history's growth repaints the strip through the colour list.
        list()->updateColorList(QColor(9, 9, 9));
        // At 0.9 of the height, the three-row layout puts the point in the history row, and x = 5
        // falls in cell 0.
        QCOMPARE(strip()->cellAt(QPointF(5, strip()->height() * 0.9)),
                 qMakePair(int(MColorListWidget::HistoryRow), 0));
    }
};

QTEST_MAIN(TestMColorWidget)
#include "tst_mcolorwidget.moc"
