/*
 * Tests a palette widget that splits its area into a grid of swatch cells, fills each cell with a
 * blend of four corner colours, and picks colours into a shared colour list. init clears the
 * settings and makes a fresh list for each test, makePalette builds a shown palette on that list
 * at a given size, and cleanup destroys the palette before the next init replaces the list. Corner
 * colours edited through the list are written to the settings under Gradient/ColorN and read back
 * by any new palette.
 */
#include "mcolorlist.h"
#include "mgradientpalette.h"
#include "msettings.h"

#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {
// Compares only red, green and blue, within one step each, because a blend may round either way:
// 127.5 may become 127 or 128.
bool near(const QColor &a, const QColor &b, int tolerance = 1)
{
    return qAbs(a.red() - b.red()) <= tolerance && qAbs(a.green() - b.green()) <= tolerance
        && qAbs(a.blue() - b.blue()) <= tolerance;
}
} // namespace

class TestMGradientPalette : public QObject
{
    Q_OBJECT

private:
    // The painter's colours, fresh for each test; they outlive the palette.
    std::unique_ptr<MColorList> colors;
    // Declared after colors, so it is destroyed before the list it points to.
    std::unique_ptr<MGradientPalette> palette;

    void makePalette(const QSize &size)
    {
        palette.reset(new MGradientPalette(colors.get()));
        palette->resize(size);
        palette->show();
        QVERIFY(QTest::qWaitForWindowExposed(palette.get()));
        // Waits until the requested size is really applied, since the grid counts below are
        // derived from the widget size.
        QTRY_COMPARE(palette->size(), size);
    }

    MColorList *list() const { return colors.get(); }

private slots:
    void init()
    {
        MSettings::instance()->clear();
        colors.reset(new MColorList);
    }

    void cleanup() { palette.reset(); }

    // The default corners: red top-left, green top-right, blue bottom-right,
    // yellow bottom-left; v runs from 1 at the top to 0 at the bottom.
    void blend_data()
    {
        QTest::addColumn<double>("u");
        QTest::addColumn<double>("v");
        QTest::addColumn<QColor>("expected");
        // The corners are weighted bilinearly. For u = 0.25 and v = 0.75 the weights are 0.5625
        // top-left, 0.1875 top-right, 0.0625 bottom-right and 0.1875 bottom-left. That gives red
        // 255 * 0.75 = 191, green 255 * 0.375 = 96 and blue 255 * 0.0625 = 16.
        QTest::newRow("top left") << 0.0 << 1.0 << QColor(255, 0, 0);
        QTest::newRow("top right") << 1.0 << 1.0 << QColor(0, 255, 0);
        QTest::newRow("bottom right") << 1.0 << 0.0 << QColor(0, 0, 255);
        QTest::newRow("bottom left") << 0.0 << 0.0 << QColor(255, 255, 0);
        // The centre is the average of the four corners: red (255 + 255) / 4 = 127.5, green 127.5,
        // and blue 255 / 4 = 63.75.
        QTest::newRow("centre") << 0.5 << 0.5 << QColor(128, 128, 64);
        QTest::newRow("top edge") << 0.5 << 1.0 << QColor(128, 128, 0);
        QTest::newRow("bottom edge") << 0.5 << 0.0 << QColor(128, 128, 128);
        QTest::newRow("left edge") << 0.0 << 0.5 << QColor(255, 128, 0);
        QTest::newRow("right edge") << 1.0 << 0.5 << QColor(0, 128, 128);
        QTest::newRow("quarter") << 0.25 << 0.75 << QColor(191, 96, 16);
    }

    void blend()
    {
        QFETCH(double, u);
        QFETCH(double, v);
        QFETCH(QColor, expected);
        MGradientPalette p(colors.get());
        const QColor actual = p.blendAt(u, v);
        QVERIFY2(near(actual, expected), qPrintable(actual.name() + " expected " + expected.name()));
        // The blend is opaque whatever the corners are.
        QCOMPARE(actual.alpha(), 255);
    }

    // Cells of about "swatchSize" pixels; a size below 1 counts as 1.
    void grid_data()
    {
        QTest::addColumn<int>("swatch");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QSize>("grid");
        QTest::addColumn<QSize>("cell");
        // The counts are size divided by swatch, and the cells stretch to fill the area. For
        // example, 130 / 20 = 6 columns and 70 / 20 = 3 rows give cells of 130 / 6 = 21 by 70 / 3
        // = 23 pixels.
        QTest::newRow("default") << 16 << QSize(100, 50) << QSize(6, 3) << QSize(16, 16);
        QTest::newRow("uneven") << 20 << QSize(130, 70) << QSize(6, 3) << QSize(21, 23);
        // 50 / 60 would give 0 columns, so the count is raised to 1. The rows are 130 / 60 = 2
        // cells of 65 pixels each.
        QTest::newRow("narrower than a swatch") << 60 << QSize(50, 130) << QSize(1, 2) << QSize(50, 65);
        QTest::newRow("one cell") << 60 << QSize(50, 40) << QSize(1, 1) << QSize(50, 40);
        // A swatch size of 0 or below counts as 1, giving a grid of 30 by 20 one-pixel cells.
        QTest::newRow("zero swatch") << 0 << QSize(30, 20) << QSize(30, 20) << QSize(1, 1);
        QTest::newRow("negative swatch") << -4 << QSize(30, 20) << QSize(30, 20) << QSize(1, 1);
    }

    void grid()
    {
        QFETCH(int, swatch);
        QFETCH(QSize, size);
        QFETCH(QSize, grid);
        QFETCH(QSize, cell);
        MSettings::instance()->set_swatchSize(swatch);
        makePalette(size);
        QCOMPARE(QSize(palette->columns(), palette->rows()), grid);
        QCOMPARE(QSize(palette->cellWidth(), palette->cellHeight()), cell);
        // A press anywhere on the grid picks without dividing by zero.
        QTest::mouseClick(palette.get(), Qt::LeftButton, Qt::NoModifier, QPoint(size.width() / 2, size.height() / 2));
        QVERIFY(list()->currentColor().isValid());
    }

    void oneCellShowsTheAverage()
    {
        MSettings::instance()->set_swatchSize(60);
        makePalette(QSize(40, 40));
        const QImage image = palette->grab().toImage();
        // A 40 by 40 palette with 60-pixel swatches is a single cell, filled with the centre blend
        // (128, 128, 64).
        QVERIFY(near(image.pixelColor(20, 20), QColor(128, 128, 64)));
    }

    void cellsAreFilledWithTheirCentre()
    {
        // After cleared settings a 100 by 50 palette has 6 columns and 3 rows of 16-pixel cells.
        makePalette(QSize(100, 50));
        const QImage image = palette->grab().toImage();
        // The top-left cell is nearly red, the bottom-right nearly blue.
        const QColor topLeft = image.pixelColor(8, 8);
        const QColor bottomRight = image.pixelColor(88, 40);
        QVERIFY2(topLeft.red() > 200 && topLeft.green() < 60 && topLeft.blue() < 30, qPrintable(topLeft.name()));
        QVERIFY2(bottomRight.blue() > 170 && bottomRight.red() < 60, qPrintable(bottomRight.name()));
        // (8, 8) is the centre of the top-left cell. v is measured from the bottom, so it becomes
        // (50 - 8) / 50.
        QVERIFY(near(image.pixelColor(8, 8), palette->blendAt(8.0 / 100, (50 - 8.0) / 50)));
        // Corner cells have a dark grey outline.
        QCOMPARE(image.pixelColor(0, 8), QColor(Qt::darkGray));
    }

    void pressPicksThePressedPoint()
    {
        makePalette(QSize(100, 50));
        // (40, 20) lies in column 40 / 16 = 2 and row 20 / 16 = 1. The pick is the blend at u =
        // 0.4 and v = (50 - 20) / 50 = 0.6.
        QTest::mouseClick(palette.get(), Qt::LeftButton, Qt::NoModifier, QPoint(40, 20));
        QCOMPARE(list()->currentColor(), palette->blendAt(0.4, 30.0 / 50));
        QCOMPARE(palette->selectedCell(), QPoint(2, 1));
        // The value -1 means that no corner is being edited.
        QCOMPARE(palette->editedCorner(), -1);
        // On a corner cell the pressed point, not the cell's centre.
        QTest::mouseClick(palette.get(), Qt::LeftButton, Qt::NoModifier, QPoint(1, 1));
        QCOMPARE(list()->currentColor(), palette->blendAt(0.01, 49.0 / 50));
        // (0.08, 0.84) is the centre of that corner cell, so the pick is shown not to be the
        // cell's centre.
        QVERIFY(list()->currentColor() != palette->blendAt(0.08, 42.0 / 50));
        QCOMPARE(palette->editedCorner(), 1);
        // A press on a corner cell starts editing that corner but leaves the selected cell as it
        // was.
        QCOMPARE(palette->selectedCell(), QPoint(2, 1));
    }

    // The unpainted strip beyond the last whole cell is not part of the grid.
    void pressOutsideTheGridIsIgnored_data()
    {
        QTest::addColumn<QPoint>("press");
        // Six 16-pixel columns end at x = 96 and three rows end at y = 48, so x = 98 and y = 49
        // lie in the unpainted margin.
        QTest::newRow("right strip") << QPoint(98, 10);
        QTest::newRow("bottom strip") << QPoint(10, 49);
        QTest::newRow("left of it") << QPoint(-3, 10);
    }

    void pressOutsideTheGridIsIgnored()
    {
        QFETCH(QPoint, press);
        makePalette(QSize(100, 50));
        QCOMPARE(palette->columns(), 6);
        QTest::mouseClick(palette.get(), Qt::LeftButton, Qt::NoModifier, QPoint(40, 20));
        const QColor before = list()->currentColor();
        QSignalSpy spy(list(), &MColorList::colorChanged);
        // A bare press event is sent, with no release, so nothing but the press handler is
        // involved.
        QMouseEvent e(QEvent::MouseButtonPress, QPointF(press), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(palette.get(), &e);
        QCOMPARE(spy.count(), 0);
        QCOMPARE(list()->currentColor(), before);
        QCOMPARE(palette->selectedCell(), QPoint(2, 1));
    }

    // A corner cell starts editing: every later colour becomes that corner,
    // stored, until Escape or a press on another cell.
    void cornerEditing_data()
    {
        QTest::addColumn<QPoint>("press");
        QTest::addColumn<int>("corner");
        // Corners are numbered clockwise from 1 at the top left. (90, 3) lies in the last of the
        // six columns, and y = 45 lies in the last of the three rows.
        QTest::newRow("top left") << QPoint(3, 3) << 1;
        QTest::newRow("top right") << QPoint(90, 3) << 2;
        QTest::newRow("bottom right") << QPoint(90, 45) << 3;
        QTest::newRow("bottom left") << QPoint(3, 45) << 4;
    }

    void cornerEditing()
    {
        QFETCH(QPoint, press);
        QFETCH(int, corner);
        makePalette(QSize(100, 50));
        QTest::mouseClick(palette.get(), Qt::LeftButton, Qt::NoModifier, press);
        QCOMPARE(palette->editedCorner(), corner);
        const QString key = QStringLiteral("Gradient/Color%1").arg(corner);
        list()->setColor(QColor(Qt::blue));
        QCOMPARE(palette->cornerColor(corner), QColor(Qt::blue));
        QCOMPARE(MSettings::instance()->colorValue(key, Qt::black), QColor(Qt::blue));
        // The background colour edits it too.
        list()->setColor(QColor(10, 20, 30), Qt::ShiftModifier);
        QCOMPARE(palette->cornerColor(corner), QColor(10, 20, 30));
        const QImage image = palette->grab().toImage();
        // x = 0 or 95 and y = 8 or 40 are on the outline of the edited corner cell, which is
        // yellow instead of the dark grey that other corner cells get.
        QCOMPARE(image.pixelColor(press.x() < 50 ? 0 : 95, press.y() < 25 ? 8 : 40), QColor("#FFFF00"));

        // A fresh palette reads the corners back.
        MGradientPalette fresh(colors.get());
        QCOMPARE(fresh.cornerColor(corner), QColor(10, 20, 30));
        // corner % 4 + 1 is the next corner clockwise, so 4 is followed by 1. A corner that was
        // not edited reads back the same in both palettes.
        QCOMPARE(fresh.cornerColor(corner % 4 + 1), palette->cornerColor(corner % 4 + 1));

        QTest::keyClick(palette.get(), Qt::Key_Escape);
        QCOMPARE(palette->editedCorner(), -1);
        list()->setColor(QColor(Qt::white));
        // After Escape, a new list colour no longer changes the corner.
        QCOMPARE(palette->cornerColor(corner), QColor(10, 20, 30));
    }

    void cornerEditingEndsOnAnotherCell()
    {
        makePalette(QSize(100, 50));
        QTest::mouseClick(palette.get(), Qt::LeftButton, Qt::ShiftModifier, QPoint(3, 3));
        QCOMPARE(palette->editedCorner(), 1);
        // With Shift the pick went to the background colour.
        QCOMPARE(list()->secondColor(), palette->blendAt(0.03, 47.0 / 50));
        // The foreground colour keeps its black default, because the Shift pick went only to the
        // background.
        QCOMPARE(list()->currentColor(), QColor(Qt::black));
        // The palette does not edit the corner with its own pick.
        QCOMPARE(palette->cornerColor(1), QColor(255, 0, 0));
        QTest::mouseClick(palette.get(), Qt::LeftButton, Qt::NoModifier, QPoint(40, 20));
        QCOMPARE(palette->editedCorner(), -1);
        list()->setColor(QColor(Qt::cyan));
        for (int corner = 1; corner <= 4; ++corner)
            QVERIFY(palette->cornerColor(corner) != QColor(Qt::cyan));
        // No corner was ever edited, so nothing was written to the settings.
        QVERIFY(!MSettings::instance()->contains("Gradient/Color1"));
    }
};

QTEST_MAIN(TestMGradientPalette)
#include "tst_mgradientpalette.moc"
