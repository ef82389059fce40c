/*
 * Exercises the palette panels against the real user swatch folder: the swatch strip and swatch
 * grid with their hit testing and scrolling, drag reordering, and the palette widget's new,
 * duplicate, rename and delete commands. Results are checked both in memory and as files on disk.
 * init runs before each test: it empties the folder and rebuilds the palette library and colour
 * list, so each test starts without user palette files. Swatches are 16 pixels unless a test
 * changes the setting, which is why most positions below are multiples of 16.
 */
#include "mcolorlist.h"
#include "mcolorpalettewidget.h"
#include "mcolorswatchpanel.h"
#include "mcolorswatchwidget.h"
#include "mfolders.h"
#include "mpalettelist.h"
#include "msettings.h"
#include "mswatchlistpanel.h"
#include "mswatchlistwidget.h"
#include "mtestdialogscript.h"
#include "mwidgetutility.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include <memory>
#include <QToolButton>

namespace {
QString folder()
{
    return MFolders::swatchesDirectory(MFolders::UserPath);
}

QStringList filesOnDisk()
{
    // Files only, sorted by name, so the expected lists below are alphabetical.
    return QDir(folder()).entryList(QDir::Files, QDir::Name);
}

// A user palette of n distinct colours, appended to the library and shown.
MPalette *userPalette(MPaletteList *list, const QString &name, int n)
{
    MPalette *palette = list->appendNew();
    palette->setName(name);
    // Colour i is (5i, 255 - 5i, 7), so colours stay distinct for any n up to 52.
    for (int i = 0; i < n; ++i)
        palette->appendColor(QColor(i * 5, 255 - i * 5, 7));
    return palette;
}

QByteArray fileOf(const MPalette *palette)
{
    QFile file(palette->filePath());
    // A missing or unreadable file yields an empty array.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void wheel(QWidget *widget, int delta)
{
    // A vertical wheel step at the widget's (5, 5): -120, one notch, scrolls down and 120 scrolls
    // up.
    QWheelEvent event(QPointF(5, 5), widget->mapToGlobal(QPoint(5, 5)), QPoint(), QPoint(0, delta), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(widget, &event);
}
} // namespace

class TestPalettePanels : public QObject
{
    Q_OBJECT

private:
    // The library and the painter's colours, made anew for each test.
    std::unique_ptr<MPaletteList> palettes;
    std::unique_ptr<MColorList> colors;

private slots:
    void init()
    {
        // The old library is destroyed before its files are removed, and a new one is then read
        // from the emptied folder.
        palettes.reset();
        QDir dir(folder());
        for (const QString &name : dir.entryList(QDir::Files))
            dir.remove(name);
        // These settings are reset because tests change them and they outlive each test.
        MSettings::instance()->set_swatchSize(16);
        MSettings::instance()->set_paletteIndex(0);
        // Over the emptied user folder, as at a fresh start.
        palettes.reset(new MPaletteList);
        colors.reset(new MColorList);
    }

    void stripGeometryAndScrolling()
    {
        MSwatchListWidget strip;
        strip.panel()->setPalettes(palettes.get());
        // Leaves 100 pixels for the panel beside the scroll bar; the panel is then fixed to 100 by
        // 40.
        strip.resize(100 + strip.scrollBar()->sizeHint().width(), 40);
        strip.show();
        QVERIFY(QTest::qWaitForWindowExposed(&strip));
        MSwatchListPanel *panel = strip.panel();
        panel->setFixedSize(100, 40);
        MPalette *palette = userPalette(palettes.get(), QStringLiteral("Twenty"), 20);
        strip.setPaletteIndex(palettes->indexOf(palette));
        QCoreApplication::processEvents();
        // 100 / 16 gives 6 columns; 20 colours need 4 rows, 64 pixels, so the furthest offset is
        // 64 - 40 = 24.
        QCOMPARE(panel->columns(), 6);
        QCOMPARE(panel->maximumOffset(), 24);
        QVERIFY(strip.scrollBar()->isVisible());
        QCOMPARE(strip.scrollBar()->maximum(), 24);
        // Right of the last full column counts as the next row's first.
        QCOMPARE(panel->indexAt(QPoint(97, 1)), 6);
        // (17, 17) is row 1, column 1, so 1 × 6 + 1 = 7. (40, 60) would be row 3, column 2, index
        // 20, past the last colour.
        QCOMPARE(panel->indexAt(QPoint(17, 17)), 7);
        QCOMPARE(panel->indexAt(QPoint(40, 60)), -1);

        // One notch down moves one 16-pixel row. The second would reach 32 and is clamped to 24,
        // where (1, 1) falls in row 1 and hits index 6.
        wheel(panel, -120);
        QCOMPARE(panel->offset(), 16);
        QCOMPARE(strip.scrollBar()->value(), 16);
        wheel(panel, -120);
        QCOMPARE(panel->offset(), 24);
        QCOMPARE(panel->indexAt(QPoint(1, 1)), 6);
        // Two notches up go 24 to 8, then are clamped at 0.
        wheel(panel, 120);
        wheel(panel, 120);
        QCOMPARE(panel->offset(), 0);
        // The scroll bar can set any pixel offset, not only whole rows.
        strip.scrollBar()->setValue(10);
        QCOMPARE(panel->offset(), 10);

        // A new swatch size regrids at once and goes back to the top.
        MSettings::instance()->set_swatchSize(20);
        // 100 / 20 gives 5 columns.
        QCOMPARE(panel->columns(), 5);
        QCOMPARE(panel->offset(), 0);
    }

    void stripDragMovesAColour_data()
    {
        QTest::addColumn<QPoint>("press");
        QTest::addColumn<QPoint>("release");
        QTest::addColumn<int>("moved");
        QTest::addColumn<int>("to");
        // In the test's 96-wide panel of 6 columns, (53, 5) is swatch 3 and (21, 21) is row 1,
        // column 1, swatch 7. A release still on swatch 3, a release below the two rows of ten
        // colours, or a press off the swatches moves nothing; -1 marks no move.
        QTest::newRow("swatch 3 onto 7") << QPoint(3 * 16 + 5, 5) << QPoint(16 + 5, 16 + 5) << 3 << 7;
        QTest::newRow("onto itself") << QPoint(3 * 16 + 5, 5) << QPoint(3 * 16 + 8, 8) << -1 << -1;
        QTest::newRow("onto empty space") << QPoint(3 * 16 + 5, 5) << QPoint(60, 150) << -1 << -1;
        QTest::newRow("press on empty space") << QPoint(60, 150) << QPoint(16 + 5, 16 + 5) << -1 << -1;
    }

    void stripDragMovesAColour()
    {
        QFETCH(QPoint, press);
        QFETCH(QPoint, release);
        QFETCH(int, moved);
        QFETCH(int, to);
        MSwatchListWidget strip;
        strip.panel()->setPalettes(palettes.get());
        MSwatchListPanel *panel = strip.panel();
        // 96 / 16 gives 6 columns, so ten colours fill two rows, well within the 200-pixel height.
        panel->setFixedSize(96, 200);
        MPalette *palette = userPalette(palettes.get(), QStringLiteral("Drag"), 10);
        // The palette is saved first so that a move shows up as changed file bytes.
        QVERIFY(palette->save());
        const QByteArray before = fileOf(palette);
        // This local list shadows the member colour list and holds the expected order.
        QList<QColor> colors;
        for (int i = 0; i < palette->count(); ++i)
            colors.append(palette->colorAt(i));
        strip.setPaletteIndex(palettes->indexOf(palette));
        strip.show();
        QVERIFY(QTest::qWaitForWindowExposed(&strip));

        // An earlier click selected swatch 1: a later press beside the
        // swatches must not drag it.
        QList<Qt::KeyboardModifiers> clicked;
        connect(panel, &MSwatchListPanel::colorChanged, this,
                [&clicked](const QColor &, Qt::KeyboardModifiers modifiers) { clicked.append(modifiers); });
        QTest::mouseClick(panel, Qt::LeftButton, Qt::NoModifier, QPoint(16 + 5, 5));
        QCOMPARE(panel->selectedIndex(), 1);
        // The press carries Shift and the release does not.
        QMouseEvent down(QEvent::MouseButtonPress, press, Qt::LeftButton, Qt::LeftButton, Qt::ShiftModifier);
        QCoreApplication::sendEvent(panel, &down);
        QMouseEvent up(QEvent::MouseButtonRelease, release, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(panel, &up);
        if (moved >= 0) {
            // The expected order is the pressed colour moved to the release's index. The selection
            // is the pressed index, 3, and the last colorChanged carries the press's Shift.
            colors.move(moved, to);
            QCOMPARE(panel->selectedIndex(), moved);
            QCOMPARE(clicked.last(), Qt::KeyboardModifiers(Qt::ShiftModifier));
        }
        for (int i = 0; i < colors.size(); ++i)
            QCOMPARE(palette->colorAt(i), colors.at(i));
        // The file changes exactly when a move happened, and rereading it gives the moved colour
        // at its new index.
        QCOMPARE(fileOf(palette) == before, moved < 0);
        if (moved >= 0) {
            MPalette back;
            QVERIFY(back.readPaletteFile(palette->filePath()));
            QCOMPARE(back.colorAt(to), colors.at(to));
        }
    }

    void stripWithoutPaletteIsWhite()
    {
        MSwatchListWidget strip;
        strip.panel()->setPalettes(palettes.get());
        strip.resize(80, 80);
        QSignalSpy clicked(strip.panel(), &MSwatchListPanel::colorChanged);
        // Index 99 is past the library, so the panel reports -1; a click then emits nothing and
        // the panel paints white.
        strip.setPaletteIndex(99);
        QCOMPARE(strip.panel()->paletteIndex(), -1);
        QTest::mouseClick(strip.panel(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
        QCOMPARE(clicked.count(), 0);
        const QImage image = strip.panel()->grab().toImage();
        QCOMPARE(image.pixelColor(5, 5), QColor(Qt::white));
    }

    void swatchGrid_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("columns");
        QTest::addColumn<QPoint>("click");
        QTest::addColumn<int>("hit");
        // Six colours at 16 pixels. At 40 wide there are 2 columns, and (20, 20) is row 1, column
        // 1, index 3. At 20 wide there is 1 column, and (5, 20) is index 1. Unlike the strip, x
        // 35, past 2 × 16 = 32, hits nothing, and 12 wide fits no column at all.
        QTest::newRow("40 wide") << 40 << 2 << QPoint(20, 20) << 3;
        QTest::newRow("20 wide") << 20 << 1 << QPoint(5, 20) << 1;
        QTest::newRow("right of last column") << 40 << 2 << QPoint(35, 5) << -1;
        QTest::newRow("narrower than a swatch") << 12 << 0 << QPoint(5, 5) << -1;
    }

    void swatchGrid()
    {
        QFETCH(int, width);
        QFETCH(int, columns);
        QFETCH(QPoint, click);
        QFETCH(int, hit);
        MPalette *palette = userPalette(palettes.get(), QStringLiteral("Grid"), 6);
        MColorSwatchPanel panel;
        panel.setLists(palettes.get(), colors.get());
        panel.resize(width, 200);
        // grab() renders the panel once, without showing it, before columns() is read.
        panel.grab();
        QCOMPARE(panel.columns(), columns);
        QSignalSpy clicked(&panel, &MColorSwatchPanel::colorChanged);
        QTest::mouseClick(&panel, Qt::LeftButton, Qt::NoModifier, click);
        QCOMPARE(clicked.count(), hit < 0 ? 0 : 1);
        if (hit >= 0) {
            // A hit both emits the palette colour and makes it the colour list's current colour.
            QCOMPARE(clicked.first().at(0).value<QColor>(), palette->colorAt(hit));
            QCOMPARE(colors->currentColor(), palette->colorAt(hit));
        }
        if (columns == 0)
            QCOMPARE(panel.grab().toImage().pixelColor(5, 5), QColor(Qt::white));
    }

    void swatchGridScrollsWithItsBar()
    {
        userPalette(palettes.get(), QStringLiteral("Tall"), 40); // 20 rows of two
        MColorSwatchWidget widget;
        widget.panel()->setLists(palettes.get(), colors.get());
        widget.resize(40 + widget.scrollBar()->sizeHint().width(), 100);
        widget.show();
        QVERIFY(QTest::qWaitForWindowExposed(&widget));
        MColorSwatchPanel *panel = widget.panel();
        // Columns come from the panel's actual width beside the scroll bar. For example, 2 columns
        // make 20 rows, 320 pixels, and the furthest first row is 320 minus the panel height.
        const int columns = panel->width() / 16;
        const int largest = (40 + columns - 1) / columns * 16 - panel->height();
        QVERIFY(largest > 60);
        QCOMPARE(panel->maximumFirstY(), largest);
        QCOMPARE(widget.scrollBar()->maximum(), largest);
        // PageDown moves the first row to 50, and the scroll bar follows.
        QTest::keyClick(panel, Qt::Key_PageDown);
        QCOMPARE(panel->firstY(), 50);
        QCOMPARE(widget.scrollBar()->value(), 50);
        // Ten notches down overshoot and are clamped at the bottom.
        for (int i = 0; i < 10; ++i)
            wheel(panel, -120);
        QCOMPARE(panel->firstY(), largest);
        widget.scrollBar()->setValue(16);
        QCOMPARE(panel->firstY(), 16);
        // Two Up presses from 16 reach the top and stop at 0.
        QTest::keyClick(panel, Qt::Key_Up);
        QTest::keyClick(panel, Qt::Key_Up);
        QCOMPARE(panel->firstY(), 0);
    }

    void paletteFilesOnDisk()
    {
        // The script answers the panel's dialogs in the order queued and records each request.
        MTestDialogScript script;
        MColorPaletteWidget panel(palettes.get(), colors.get());
        auto *combo = panel.findChild<QComboBox *>(QStringLiteral("comboBox"));
        // The combo lists three palettes, and the delete button stays hidden while one of them is
        // shown.
        QCOMPARE(combo->count(), 3);
        QVERIFY(!panel.findChild<QToolButton *>(QStringLiteral("tbDelete"))->isVisibleTo(&panel));

        // Blank, a path, then a built-in name, which the list shows already.
        script.answerText(QStringLiteral("   ")).answer(QMessageBox::Ok).answerText(QStringLiteral("../x")).answer(
            QMessageBox::Ok).answerText(QStringLiteral(" Default palette ")).answer(QMessageBox::Ok).answerText(
            QStringLiteral("Mine"));
        // Requests alternate prompt and message. Entry 1 rejects the blank name, 3 is a message
        // after the path, and 5 rejects the padded built-in name. The fourth prompt gets Mine.
        panel.newPalette();
        QCOMPARE(script.requests().at(1).text, QStringLiteral("The name cannot be empty. Please enter a name."));
        QCOMPARE(script.requests().at(3).kind, MWidgetUtility::MessageDialog);
        QCOMPARE(script.requests().at(5).text,
                 QStringLiteral("A palette with this name already exists. Please choose another name."));
        // Only Mine.kxp is written. It becomes the fourth entry, index 3, which is both shown and
        // stored in the settings, and it can be deleted.
        QCOMPARE(filesOnDisk(), QStringList{"Mine.kxp"});
        QCOMPARE(combo->count(), 4);
        QCOMPARE(combo->currentIndex(), 3);
        QCOMPARE(MSettings::instance()->paletteIndex(), 3);
        QVERIFY(panel.findChild<QToolButton *>(QStringLiteral("tbDelete"))->isVisibleTo(&panel));

        // "Add color" moves a colour already there to the front.
        colors->setColor(QColor(1, 2, 3), Qt::NoModifier);
        // Prepend takes the colour list's current colour. The list goes from (1,2,3) to (1,2,3)
        // and red, and the second prepend finds (1,2,3) already there, so the count stays 2. The
        // saved file agrees.
        panel.findChild<QToolButton *>(QStringLiteral("tbPrependColor"))->click();
        panel.appendColor(Qt::red);
        panel.findChild<QToolButton *>(QStringLiteral("tbPrependColor"))->click();
        MPalette *made = palettes->current();
        QCOMPARE(made->count(), 2);
        QCOMPARE(made->colorAt(0), QColor(1, 2, 3));
        MPalette back;
        QVERIFY(back.readPaletteFile(made->filePath()));
        QCOMPARE(back.count(), 2);

        // A duplicate under a taken name is refused, then made once.
        const QString copyName = QStringLiteral("Mine - Copy");
        script.answerText(QStringLiteral("Mine")).answer(QMessageBox::Ok).answerText(copyName);
        const int asked = script.requests().size();
        // The first prompt is pre-filled with the copy name. Answering Mine is refused, then the
        // copy name adds a fifth entry and a second file holding the same two colours.
        panel.duplicatePalette();
        QCOMPARE(script.requests().at(asked).input, copyName);
        QCOMPARE(script.requests().at(asked + 1).text,
                 QStringLiteral("A palette with this name already exists. Please choose another name."));
        QCOMPARE(combo->count(), 5);
        QCOMPARE(combo->currentText(), copyName);
        QCOMPARE(filesOnDisk(), (QStringList{"Mine - Copy.kxp", "Mine.kxp"}));
        QVERIFY(back.readPaletteFile(palettes->current()->filePath()));
        QCOMPARE(back.count(), 2);

        // Rename onto a taken file is refused; a free name moves the file.
        script.answerText(QStringLiteral("Mine")).answer(QMessageBox::Ok).answerText(QStringLiteral("Sea"));
        // The copy is shown, so its file becomes Sea.kxp while Mine.kxp stays.
        panel.renamePalette();
        QCOMPARE(filesOnDisk(), (QStringList{"Mine.kxp", "Sea.kxp"}));
        QCOMPARE(combo->currentText(), QStringLiteral("Sea"));

        // Delete removes only the shown palette's own file.
        combo->setCurrentIndex(3);
        script.answer(1);
        panel.deletePalette();
        // Removing Mine at index 3 shifts Sea from 4 to 3. The settings store both that index and
        // Sea's file name as its id.
        QCOMPARE(filesOnDisk(), QStringList{"Sea.kxp"});
        QCOMPARE(combo->count(), 4);
        QCOMPARE(palettes->count(), 4);
        // The neighbour shown is the one kept for the next start.
        QCOMPARE(combo->currentText(), QStringLiteral("Sea"));
        QCOMPARE(MSettings::instance()->paletteIndex(), 3);
        QCOMPARE(MSettings::instance()->stringValue(QStringLiteral("paletteId"), QString()), QStringLiteral("Sea.kxp"));

        // System palettes are neither deleted nor renamed.
        combo->setCurrentIndex(1);
        script.answer(QMessageBox::Ok);
        panel.deletePalette();
        // The only dialog is the refusal, and the library keeps its four palettes.
        QCOMPARE(script.requests().last().text, QStringLiteral("You can't delete system palettes."));
        QCOMPARE(palettes->count(), 4);
    }

    void removeColourAndLabel()
    {
        MPalette *palette = userPalette(palettes.get(), QStringLiteral("Few"), 3);
        // Saving the palette and naming it in the settings by index and id makes the widget open
        // showing it.
        palette->save();
        MSettings::instance()->set_paletteIndex(palettes->indexOf(palette));
        MSettings::instance()->setStringValue(QStringLiteral("paletteId"), palette->id());
        MColorPaletteWidget panel(palettes.get(), colors.get());
        panel.resize(200, 300);
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        panel.deleteColor(); // nothing selected
        QCOMPARE(palette->count(), 3);
        MSwatchListPanel *strip = panel.swatches()->panel();
        // Hovering swatch 1 at (20, 4) shows its name in the label before any click.
        QMouseEvent hover(QEvent::MouseMove, QPoint(16 + 4, 4), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(strip, &hover);
        QCOMPARE(panel.findChild<QLabel *>(QStringLiteral("colorLabel"))->text(), palette->nameAt(1));
        // The click selects swatch 1 and makes its colour current, so deleteColor then removes
        // exactly that colour.
        QTest::mouseClick(strip, Qt::LeftButton, Qt::NoModifier, QPoint(16 + 4, 4));
        QCOMPARE(colors->currentColor(), palette->colorAt(1));
        const QColor removed = palette->colorAt(1);
        panel.deleteColor();
        QCOMPARE(palette->count(), 2);
        QCOMPARE(palette->indexOf(removed), -1);
        MPalette back;
        // The removal is written to the palette's file.
        QVERIFY(back.readPaletteFile(palette->filePath()));
        QCOMPARE(back.count(), 2);
    }
};

QTEST_MAIN(TestPalettePanels)
#include "tst_palettepanels.moc"
