/*
 * Checks the built-in pattern list and the pattern item's setters with Qt Test. One list member is
 * shared by every test function, so the eight-row table is read as it stands rather than built per
 * test. The per-row test reads each item both directly and through the model's role lookup, then
 * scans its image's alpha. The item test attaches signal spies before any setter runs, so every
 * change notification is counted.
 */
#include "mpatternlist.h"

#include <QSignalSpy>
#include <QTest>

class TestMPatternList : public QObject
{
    Q_OBJECT

    MPatternList m_list;

private slots:

    // One row per built-in pattern; row 0 is the only one with an empty file name and, further
    // down, a null image.
    void eightPatterns_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("fileName");
        QTest::newRow("0") << 0 << QStringLiteral("No pattern") << QString();
        QTest::newRow("1") << 1 << QStringLiteral("Diagonal 1") << QStringLiteral(":/icons/patterns/diagonal1.png");
        QTest::newRow("2") << 2 << QStringLiteral("Diagonal 2") << QStringLiteral(":/icons/patterns/diagonal2.png");
        QTest::newRow("3") << 3 << QStringLiteral("Diagonal 3") << QStringLiteral(":/icons/patterns/diagonal3.png");
        QTest::newRow("4") << 4 << QStringLiteral("Diagonal 4") << QStringLiteral(":/icons/patterns/diagonal4.png");
        QTest::newRow("5") << 5 << QStringLiteral("Hatch 1") << QStringLiteral(":/icons/patterns/hatch1.png");
        QTest::newRow("6") << 6 << QStringLiteral("Hatch 2") << QStringLiteral(":/icons/patterns/hatch2.png");
        QTest::newRow("7") << 7 << QStringLiteral("Chess board 2") << QStringLiteral(":/icons/patterns/chessboard2.png");
    }

    // Every built-in pattern is a real image: premultiplied, with both
    // covered and uncovered pixels, and unlike the others.
    void eightPatterns()
    {
        QFETCH(int, row);
        QFETCH(QString, name);
        QFETCH(QString, fileName);
        MPatternList *list = &m_list;
        // The count is checked on every row, so a ninth pattern fails all rows at once, not just a
        // missing one.
        QCOMPARE(list->rowCount(), 8);
        MPatternItem *item = list->at(row);
        QVERIFY(item);
        QCOMPARE(item->name(), name);
        QCOMPARE(item->fileName(), fileName);
        QVERIFY(!item->usePatternColor());
        // The same name must come back through the model interface, looked up by the property's
        // role number rather than through the item.
        QCOMPARE(list->data(list->index(row), list->roleOfProperty("name")).toString(), name);
        const QImage image = item->image();
        // Only row 0 may have a null image, and it stops here because the pixel checks below need
        // a real image.
        QCOMPARE(image.isNull(), row == 0);
        if (row == 0)
            return;
        QCOMPARE(image.format(), QImage::Format_ARGB32_Premultiplied);
        int covered = 0, uncovered = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                // Partly transparent pixels fall in neither count; an image that is soft
                // everywhere fails both checks below.
                covered += qAlpha(image.pixel(x, y)) == 255;
                uncovered += qAlpha(image.pixel(x, y)) == 0;
            }
        }
        QVERIFY(covered > 0);
        QVERIFY(uncovered > 0);
        // Starts at 1 because row 0's null image would never equal a real one and adds nothing.
        for (int other = 1; other < list->count(); ++other)
            if (other != row)
                QVERIFY(list->at(other)->image() != image);
    }

    void rowsOutsideTheListHaveNoPattern()
    {
        // Both one past the last row and -1 must return null rather than reading outside the list.
        QCOMPARE(m_list.at(8), nullptr);
        QCOMPARE(m_list.at(-1), nullptr);
    }

    // An image is always stored premultiplied and announced; the other
    // properties announce changes only.
    void itemProperties()
    {
        MPatternItem item;
        QSignalSpy images(&item, &MPatternItem::imageChanged);
        QSignalSpy names(&item, &MPatternItem::nameChanged);
        QSignalSpy colors(&item, &MPatternItem::usePatternColorChanged);
        QImage image(4, 4, QImage::Format_ARGB32);
        image.fill(qRgba(255, 0, 0, 128));
        // The second call passes the image the item already holds, and the spy still expects a
        // second signal, so equal images are announced again.
        item.set_image(image);
        item.set_image(item.image());
        QCOMPARE(images.count(), 2);
        QCOMPARE(item.image().format(), QImage::Format_ARGB32_Premultiplied);
        // A red of 255 at alpha 128 premultiplies to 255 * 128 / 255 = 128, so this proves the
        // stored pixels were converted, not just relabelled.
        QCOMPARE(qRed(item.image().pixel(0, 0)), 128);
        item.set_name(QStringLiteral("a"));
        // Repeating the same name must not signal again: one name signal in all.
        item.set_name(QStringLiteral("a"));
        // Setting false on a fresh item emits nothing, so false is the default; only the switch to
        // true counts.
        item.set_usePatternColor(false);
        item.set_usePatternColor(true);
        QCOMPARE(names.count(), 1);
        QCOMPARE(colors.count(), 1);
    }
};

// Runs without a GUI application; QImage and signal spies need only the core event loop.
QTEST_GUILESS_MAIN(TestMPatternList)
#include "tst_mpatternlist.moc"
