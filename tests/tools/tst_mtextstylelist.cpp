/*
 * Tests text styles and the list that loads them from a JSON array file. Each element becomes an
 * MTextStyle, and keys it lacks keep that style's defaults. The list offers rows, a current row, a
 * fontColor column and lookup by id that ignores case; removals and clear keep that lookup
 * consistent. Unreadable files give no styles, and out-of-range sizes keep the default and are
 * logged.
 */
#include "mfield.h"
#include "mfolders.h"
#include "mlogger.h"
#include "mtestlogwatch.h"
#include "mtestfolder.h"
#include "mtextstyle.h"
#include "mtextstylelist.h"

#include <QDir>
#include <QSignalSpy>
#include <QTest>

class TestMTextStyleList : public QObject
{
    Q_OBJECT

private slots:
    void styleDefaults()
    {
        // A default style is "normal", Arial 12, black, with no emphasis.
        MTextStyle style;
        QCOMPARE(style.id(), QStringLiteral("normal"));
        QCOMPARE(style.fontName(), QStringLiteral("Arial"));
        QCOMPARE(style.fontSize(), 12);
        QVERIFY(!style.fontBold() && !style.fontItalic() && !style.fontUnderline());
        QCOMPARE(style.fontColor(), QColor(Qt::black));
        QSignalSpy sized(&style, &MTextStyle::fontSizeChanged);
        // Only the first call emits; the second assigns the same size.
        style.set_fontSize(20);
        style.set_fontSize(20);
        QCOMPARE(sized.count(), 1);
    }

    void readFile_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("ids");
        // A null byte array stands for no file at all; the other contents are written to disk.
        QTest::newRow("missing file") << QByteArray() << QString();
        // Text that is not JSON, a single object instead of an array, and an empty array each load
        // no styles.
        QTest::newRow("not JSON") << QByteArray("styles") << QString();
        QTest::newRow("object") << QByteArray("{\"id\": \"Title\"}") << QString();
        QTest::newRow("empty array") << QByteArray("[]") << QString();
        // The middle element has no id and reads as "normal"; its unknown key is ignored and
        // "#ff0000" reads as red.
        QTest::newRow("styles") << QByteArray("[{\"id\": \"Title\", \"fontSize\": 40, \"fontBold\": true}, " "{\"fontItalic\": true, \"fontColor\": \"#ff0000\", \"unknown\": 3}, " "{\"id\": \"TITLE\", \"fontName\": \"Serif\", \"fontUnderline\": true}]")
                                << QStringLiteral("Title,normal,TITLE");
    }

    void readFile()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, ids);
        MTestFolder folder;
        // isNull, not isEmpty, picks the missing-file row.
        const QString path = content.isNull() ? folder.filePath(QStringLiteral("none.json"))
                                              : folder.writeFile(QStringLiteral("textstyles.json"), content);
        MTextStyleList list(path);
        QStringList read;
        for (int row = 0; row < list.rowCount(); ++row)
            read << list.styleAt(row)->id();
        QCOMPARE(read.join(QLatin1Char(',')), ids);
        // The fontColor column exists even when nothing was loaded.
        QVERIFY(list.column("fontColor"));
        if (list.rowCount() == 0)
            return;
        // Once at least one style is loaded, the first row is current.
        QCOMPARE(list.currentRow(), 0);
        MTextStyle *title = list.styleAt(0);
        QCOMPARE(title->fontSize(), 40);
        QVERIFY(title->fontBold());
        // Keys the element omits keep the style defaults.
        QCOMPARE(title->fontName(), QStringLiteral("Arial"));
        QCOMPARE(title->fontColor(), QColor(Qt::black));
        MTextStyle *plain = list.styleAt(1);
        QVERIFY(plain->fontItalic());
        QCOMPARE(plain->fontColor(), QColor(Qt::red));
        // The first of two ids differing only in case keeps the index entry.
        QCOMPARE(list.style(QStringLiteral("title")), title);
        // "Normal" finds the style whose id defaulted to "normal", so lookup ignores case.
        QCOMPARE(list.style(QStringLiteral("Normal")), plain);
    }

    // Removing a style whose id another style holds in the index leaves that
    // entry alone; removing the holder drops it.
    // Sizes beyond an int must not wrap into other sizes (8888888888 once
    // became a font of 298954296 points); what is in range reads as before.
    void outOfRangeSizesKeepTheDefault_data()
    {
        QTest::addColumn<QByteArray>("size");
        QTest::addColumn<int>("read");
        QTest::addColumn<bool>("logged");
        // 8888888888 exceeds the int range, as do -1e20 and 1e300; each keeps the default 12 and
        // logs one message naming fontSize.
        QTest::newRow("8888888888") << QByteArray("8888888888") << 12 << true;
        QTest::newRow("-1e20") << QByteArray("-1e20") << 12 << true;
        QTest::newRow("1e300") << QByteArray("1e300") << 12 << true;
        // The int maximum itself is in range and is read exactly.
        QTest::newRow("largest int") << QByteArray("2147483647") << 2147483647 << false;
        // A fraction rounds to the nearest int (12.7 → 13), and a numeric string such as "30"
        // reads as its number.
        QTest::newRow("fraction rounds") << QByteArray("12.7") << 13 << false;
        QTest::newRow("text") << QByteArray("\"30\"") << 30 << false;
    }

    void outOfRangeSizesKeepTheDefault()
    {
        QFETCH(QByteArray, size);
        QFETCH(int, read);
        QFETCH(bool, logged);
        const MTestLogWatch log;
        // Braces are needed because list(QString()) would declare a function.
        MTextStyleList list{QString()};
        QVERIFY(list.loadJsonData("[{\"id\": \"big\", \"fontSize\": " + size + "}]", QStringLiteral("styles")));
        QCOMPARE(list.styleAt(0)->id(), QStringLiteral("big"));
        QCOMPARE(list.styleAt(0)->fontSize(), read);
        // The watch counts only the log lines that mention fontSize.
        QCOMPARE(log.count(QStringLiteral("fontSize")), logged ? 1 : 0);
    }

    void removal()
    {
        MTestFolder folder;
        MTextStyleList list(folder.writeFile(QStringLiteral("textstyles.json"),
                                             "[{\"id\": \"Title\"}, {\"id\": \"title\"}, {\"id\": \"body\"}]"));
        MTextStyle *first = list.styleAt(0);
        // Row 1 is "title", which differs from "Title" only in case.
        list.removeAt(1);
        QCOMPARE(list.style(QStringLiteral("title")), first);
        // After the earlier removal, "Title" is row 0 again.
        list.removeAt(0);
        QCOMPARE(list.style(QStringLiteral("title")), nullptr);
        // The remaining "body" is still found under a different case.
        QVERIFY(list.style(QStringLiteral("BODY")));
        list.clear();
        // clear empties the lookup as well as the rows.
        QCOMPARE(list.style(QStringLiteral("body")), nullptr);
    }

    // The singleton reads the documents folder's file.
    void documentsFolder()
    {
        // The name is appended directly, so the documents path must end in a separator.
        QFile file(MFolders::userDocumentsPath() + QStringLiteral("textstyles.json"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("[{\"id\": \"Caption\", \"fontSize\": 9}]");
        file.close();
        // The default constructor reads that file.
        MTextStyleList list;
        QCOMPARE(list.rowCount(), 1);
        QCOMPARE(list.style(QStringLiteral("caption"))->fontSize(), 9);
        // The file is removed, and the removal checked, so later runs do not read it.
        QVERIFY(file.remove());
    }
};

QTEST_MAIN(TestMTextStyleList)
#include "tst_mtextstylelist.moc"
