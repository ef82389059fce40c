/*
 * Tests a colour palette class and the list that loads palettes: handling of equal colours,
 * palette JSON documents, swatch-file import, file naming and ownership in the user swatches
 * folder, size limits, and the built-in palettes. SwatchBytes writes swatch files record by
 * record, in big-endian order, so each case can build exactly the bytes it needs, including broken
 * ones. samplePalette and sampleSwatches give well-formed seeds for the file tests and the
 * mutation test. init empties the user swatches folder so that each test sees only the files it
 * writes itself.
 */
#include "mlogger.h"
#include "mfolders.h"
#include "mpalette.h"
#include "mpalettelist.h"
#include "mtestlogwatch.h"
#include "mutility.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTest>
#include <QtEndian>

namespace {
// Builds swatch files record by record, as the painter's other programs
// write them.
class SwatchBytes
{
public:
    // The header is the version followed by the record count. The count is not checked against the
    // records that follow, which lets the tests claim more records than the bytes hold.
    SwatchBytes(quint16 version, quint16 count) : m_version(version) { word(version).word(count); }

    SwatchBytes &word(quint16 value)
    {
        char buffer[2];
        qToBigEndian<quint16>(value, buffer);
        m_data.append(buffer, 2);
        return *this;
    }
    SwatchBytes &dword(quint32 value)
    {
        char buffer[4];
        qToBigEndian<quint32>(value, buffer);
        m_data.append(buffer, 4);
        return *this;
    }
    // Each record is five 16-bit words: a colour space and four components. Version 2 adds a
    // 32-bit length that counts the terminating zero, then the name in UTF-16 and a zero word.
    // "Red" therefore gives a length of 4 and 8 name bytes, 22 bytes in all.
    SwatchBytes &color(quint16 space, quint16 w, quint16 x, quint16 y, quint16 z = 0, const QString &name = QString())
    {
        word(space).word(w).word(x).word(y).word(z);
        if (m_version == 2) {
            dword(name.size() + 1);
            for (const QChar c : name)
                word(c.unicode());
            word(0);
        }
        return *this;
    }
    QByteArray bytes() const { return m_data; }

private:
    quint16 m_version;
    QByteArray m_data;
};

QByteArray sampleSwatches()
{
    // Three named-capable records in version 2. The third record has no name, so it stores a
    // length of 1 and only the terminator.
    return SwatchBytes(2, 3)
        .color(0, 65535, 0, 0, 0, QStringLiteral("Red"))
        .color(1, 0, 65535, 65535, 0, QStringLiteral("Hue"))
        .color(2, 65535, 0, 65535, 65535) // magenta ink only
        .bytes();
}

QByteArray samplePalette()
{
    // These bytes come from the class's own serialiser, so they are a valid palette document for
    // the file tests and a seed for the mutation test.
    MPalette palette;
    palette.appendColor(QColor(10, 20, 30), QStringLiteral("Ink"));
    palette.appendColor(QColor(200, 100, 50));
    palette.setColumns(5);
    return palette.paletteData();
}

QString swatchesFolder()
{
    return MFolders::swatchesDirectory(MFolders::UserPath);
}

void clearSwatchesFolder()
{
    // Only regular files are removed; subfolders are left in place.
    QDir dir(swatchesFolder());
    for (const QString &name : dir.entryList(QDir::Files))
        dir.remove(name);
}

void writeFile(const QString &path, const QByteArray &data)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(data);
}
} // namespace

class TestMPalette : public QObject
{
    Q_OBJECT

private slots:
    void init() { clearSwatchesFolder(); }

    void appendAndPrependMoveAnEqualColour()
    {
        MPalette palette;
        palette.appendColor(Qt::red, QStringLiteral("first"));
        palette.appendColor(Qt::green);
        // An equal colour is moved to the end instead of being added again, and it keeps its first
        // name, so the count stays 2 and index 1 is the red named "first".
        palette.appendColor(Qt::red, QStringLiteral("second"));
        QCOMPARE(palette.count(), 2);
        QCOMPARE(palette.colorAt(1), QColor(Qt::red));
        QCOMPARE(palette.nameAt(1), QStringLiteral("first"));
        // An unnamed colour takes its hex name.
        QCOMPARE(palette.nameAt(0), QStringLiteral("#00ff00"));
        palette.prependColor(Qt::red);
        QCOMPARE(palette.colorAt(0), QColor(Qt::red));
        QCOMPARE(palette.count(), 2);
        QVERIFY(!palette.moveColor(0, 0));
        // Moving to the same index, or to index 2 when there are two colours, is refused.
        QVERIFY(!palette.moveColor(0, 2));
        QVERIFY(palette.moveColor(0, 1));
        QCOMPARE(palette.colorAt(1), QColor(Qt::red));
        QVERIFY(!palette.colorAt(5).isValid());
    }

    void appendColorsGivesWhatAppendingEachGives_data()
    {
        QTest::addColumn<QList<QColor>>("before");
        QTest::addColumn<QList<QColor>>("batch");
        const QColor red(Qt::red), green(Qt::green), blue(Qt::blue);
        // Equal to red though not made the same way.
        const QColor redAgain = QColor::fromRgbF(1.0, 0.0, 0.0);
        // Equal to each other, as HSV colours of hue 0 and 360.
        const QColor hue0 = QColor::fromHsvF(0.0, 1.0, 1.0), hue360 = QColor::fromHsvF(1.0, 1.0, 1.0);
        QTest::newRow("new and distinct") << QList<QColor>{red} << QList<QColor>{green, blue};
        QTest::newRow("nothing") << QList<QColor>{red} << QList<QColor>{};
        QTest::newRow("repeats itself") << QList<QColor>{} << QList<QColor>{red, green, redAgain, blue};
        QTest::newRow("repeats the palette") << QList<QColor>{red, green} << QList<QColor>{blue, redAgain};
        QTest::newRow("palette holds a repeat") << QList<QColor>{red, green, red} << QList<QColor>{red, blue};
        QTest::newRow("colours of another kind") << QList<QColor>{hue0, red} << QList<QColor>{hue360, hue0.toRgb(), green};
        QTest::newRow("differ below 8 bits") << QList<QColor>{QColor::fromRgba64(65535, 0, 0)}
                                             << QList<QColor>{QColor::fromRgba64(65534, 0, 0), red};
    }

    void appendColorsGivesWhatAppendingEachGives()
    {
        QFETCH(QList<QColor>, before);
        QFETCH(QList<QColor>, batch);
        MPalette one, all;
        for (int i = 0; i < before.size(); ++i) {
            // Both palettes get the same names, so the names compared at the end show which entry
            // of a set of equal colours survived.
            one.appendColor(before.at(i), QStringLiteral("named %1").arg(i));
            all.appendColor(before.at(i), QStringLiteral("named %1").arg(i));
        }
        for (const QColor &color : batch)
            one.appendColor(color);
        // The result is compared with what appending each colour one at a time gives, covering
        // repeats within the batch and repeats of colours already in the palette.
        all.appendColors(batch);
        QCOMPARE(all.count(), one.count());
        for (int i = 0; i < one.count(); ++i) {
            QCOMPARE(all.colorAt(i), one.colorAt(i));
            QCOMPARE(all.colorAt(i).spec(), one.colorAt(i).spec());
            QCOMPARE(all.nameAt(i), one.nameAt(i));
        }
    }

    void paletteFileRoundTrip()
    {
        MPalette palette;
        // The blanks around the name are trimmed, so the name and file name become "Trip".
        palette.setName(QStringLiteral("  Trip "));
        palette.appendColor(QColor(255, 0, 0, 100), QStringLiteral("Half red"));
        palette.appendColor(QColor(1, 2, 3));
        palette.setColumns(5);
        QVERIFY(palette.save());
        const QString path = swatchesFolder() + QStringLiteral("Trip.kxp");
        QCOMPARE(palette.filePath(), path);

        MPalette back;
        QSignalSpy names(&back, &MPalette::nameChanged);
        QVERIFY(back.readPaletteFile(path));
        QCOMPARE(back.name(), QStringLiteral("Trip"));
        // Reading a file changes the name once, and nameChanged fires once.
        QCOMPARE(names.count(), 1);
        QCOMPARE(back.columns(), 5);
        QCOMPARE(back.count(), 2);
        // The alpha of 100 does not come back: the colour reads back as opaque red.
        QCOMPARE(back.colorAt(0), QColor(255, 0, 0));
        QCOMPARE(back.nameAt(0), QStringLiteral("Half red"));
        QCOMPARE(back.colorAt(1), QColor(1, 2, 3));
        QCOMPARE(back.nameAt(1), QStringLiteral("#010203"));
        // A failed read returns false and leaves the two colours already read in place.
        QVERIFY(!back.readPaletteFile(swatchesFolder() + QStringLiteral("missing.kxp")));
        QCOMPARE(back.count(), 2);
    }

    void paletteDocuments_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<int>("columns");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QList<QColor>>("colors");
        // Each document replaces the one white colour added first; even the malformed row ends
        // with no colours and 0 columns.
        QTest::newRow("no columns") << QByteArray("{\"colors\":[{\"name\":\"a\",\"value\":\"#102030\"}]}") << 0
                                    << QStringList{"a"} << QList<QColor>{QColor(16, 32, 48)};
        QTest::newRow("no colors") << QByteArray("{\"columns\":4}") << 4 << QStringList() << QList<QColor>();
        QTest::newRow("malformed") << QByteArray("{\"columns\":4,") << 0 << QStringList() << QList<QColor>();
        // A non-numeric columns value reads as 0. A missing or non-string name reads as "Black"
        // whatever the colour is, a missing value reads as black, and a colour name such as navy
        // is accepted. An unparseable value gives an invalid colour.
        QTest::newRow("defaults and other forms")
            << QByteArray("{\"columns\":\"x\",\"colors\":[{},{\"name\":3,\"value\":\"#f00\"},{\"name\":\"k\",\"value\":\"navy\"},{\"value\":\"nonsense\"}]}")
            << 0 << QStringList{"Black", "Black", "k", "Black"}
            << QList<QColor>{QColor(0, 0, 0), QColor(255, 0, 0), QColor(0, 0, 128), QColor()};
    }

    void paletteDocuments()
    {
        QFETCH(QByteArray, json);
        QFETCH(int, columns);
        QFETCH(QStringList, names);
        QFETCH(QList<QColor>, colors);
        MPalette palette;
        palette.appendColor(Qt::white);
        palette.readPaletteData(json);
        QCOMPARE(palette.columns(), columns);
        QCOMPARE(palette.count(), colors.size());
        for (int i = 0; i < colors.size(); ++i) {
            QCOMPARE(palette.nameAt(i), names.at(i));
            QCOMPARE(palette.colorAt(i), colors.at(i));
        }
    }

    void swatchFiles_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QList<QColor>>("colors");
        // Space 0 with (0, 65535, 0) reads as green, space 1 with (0, 65535, 65535) as red, and
        // space 2 with (65535, 65535, 65535, 0) as black. Unnamed swatches take their hex name.
        QTest::newRow("version 1, three spaces")
            << SwatchBytes(1, 3).color(0, 0, 65535, 0).color(1, 0, 65535, 65535).color(2, 65535, 65535, 65535, 0).bytes()
            << true << QStringList{"#00ff00", "#ff0000", "#000000"}
            << QList<QColor>{QColor(0, 255, 0), QColor(255, 0, 0), QColor(0, 0, 0)};
        QTest::newRow("version 2 names") << sampleSwatches() << true << QStringList{"Red", "Hue", "#ff00ff"}
                                         << QList<QColor>{QColor(255, 0, 0), QColor(255, 0, 0), QColor(255, 0, 255)};
        // Space 7 records are skipped. Space 8 with 10000 reads as black and with 0 as white.
        QTest::newRow("Lab skipped, grey read")
            << SwatchBytes(1, 3).color(7, 1, 2, 3).color(8, 10000, 5, 5).color(0, 65535, 65535, 65535).bytes() << true
            << QStringList{"#000000", "#ffffff"} << QList<QColor>{QColor(0, 0, 0), QColor(255, 255, 255)};
        QTest::newRow("greys as ink")
            << SwatchBytes(2, 2).color(8, 0, 0, 0, 0, QStringLiteral("Paper")).color(8, 10000, 0, 0, 0, QStringLiteral("Ink")).bytes()
            << true << QStringList{"Paper", "Ink"} << QList<QColor>{QColor(255, 255, 255), QColor(0, 0, 0)};
        // A file with no readable colour at all is refused.
        QTest::newRow("Lab only") << SwatchBytes(2, 2).color(7, 1, 2, 3).color(7, 4, 5, 6).bytes() << false
                                  << QStringList() << QList<QColor>();
        // The usual file: the swatches without names, then again with them.
        QTest::newRow("version 1 then version 2")
            << SwatchBytes(1, 2).color(0, 65535, 0, 0).color(8, 10000, 0, 0).bytes()
                   + SwatchBytes(2, 2).color(0, 65535, 0, 0, 0, QStringLiteral("Pure Red")).color(8, 10000, 0, 0, 0, QStringLiteral("Ink")).bytes()
            << true << QStringList{"Pure Red", "Ink"} << QList<QColor>{QColor(255, 0, 0), QColor(0, 0, 0)};
        QByteArray brokenNames = SwatchBytes(2, 1).color(0, 65535, 0, 0, 0, QStringLiteral("Pure Red")).bytes();
        // Dropping 4 bytes removes the terminator and the final character of the name, so the
        // version 2 block is incomplete and the version 1 colours are kept.
        brokenNames.chop(4);
        QTest::newRow("version 2 cut short keeps version 1")
            << SwatchBytes(1, 1).color(0, 65535, 0, 0).bytes() + brokenNames << true << QStringList{"#ff0000"}
            << QList<QColor>{QColor(255, 0, 0)};
        QTest::newRow("empty file") << QByteArray() << false << QStringList() << QList<QColor>();
        // Three bytes are fewer than the 4-byte header.
        QTest::newRow("half a header") << QByteArray("\0\1\0", 3) << false << QStringList() << QList<QColor>();
        QByteArray cut = sampleSwatches();
        cut.chop(3);
        QTest::newRow("cut in the last record") << cut << false << QStringList() << QList<QColor>();
        // The header claims 65535 records but only one follows.
        QTest::newRow("count beyond the data") << SwatchBytes(1, 65535).color(0, 1, 1, 1).bytes() << false
                                               << QStringList() << QList<QColor>();
        // A name length of 0xFFFFFFFF with only one name word after it must be refused rather than
        // read past the end of the data.
        QTest::newRow("name length beyond the data")
            << SwatchBytes(2, 1).word(0).word(1).word(1).word(1).word(0).dword(0xFFFFFFFFu).word(65).bytes() << false
            << QStringList() << QList<QColor>();
    }

    void swatchFiles()
    {
        QFETCH(QByteArray, data);
        QFETCH(bool, accepted);
        QFETCH(QStringList, names);
        QFETCH(QList<QColor>, colors);
        MPalette palette;
        QString error;
        QCOMPARE(palette.importSwatchData(data, &error), accepted);
        // An error text is set exactly when the data is refused.
        QCOMPARE(error.isEmpty(), accepted);
        if (!accepted)
            return;
        QCOMPARE(palette.count(), colors.size());
        for (int i = 0; i < colors.size(); ++i) {
            QCOMPARE(palette.nameAt(i), names.at(i));
            // Every imported colour is opaque.
            QCOMPARE(palette.colorAt(i).alpha(), 255);
            QCOMPARE(palette.colorAt(i), colors.at(i));
        }
    }

    // Mutated files of both kinds: every parse ends, with at most as many
    // colours as the bytes can hold.
    void mutatedFilesNeverBreakTheParsers()
    {
        // A fixed seed makes all 3000 rounds repeat the same way on every run.
        QRandomGenerator random(24);
        const QByteArray seeds[] = {sampleSwatches(), samplePalette()};
        for (int round = 0; round < 3000; ++round) {
            QByteArray data = seeds[round % 2];
            // Each round makes 1 to 8 edits. Each edit overwrites a byte, truncates, inserts a
            // byte or writes 0xFF. at may equal the size, so a truncate can be a no-op and an
            // insert can append.
            const int edits = 1 + random.bounded(8);
            for (int e = 0; e < edits; ++e) {
                const int at = random.bounded(data.size() + 1);
                switch (random.bounded(4)) {
                case 0: if (at < data.size()) data[at] = char(random.bounded(256)); break;
                case 1: data.truncate(at); break;
                case 2: data.insert(at, char(random.bounded(256))); break;
                default: if (at < data.size()) data[at] = char(0xFF); break;
                }
            }
            MPalette palette;
            if (round % 2 == 0) {
                palette.importSwatchData(data);
                // Every swatch record takes at least 10 bytes, so the number of colours cannot
                // exceed the size divided by 10.
                QVERIFY(palette.count() <= data.size() / 10);
            } else {
                palette.readPaletteData(data);
                QVERIFY(palette.count() <= data.size());
            }
        }
    }

    void namesArePlainFileNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("valid");
        QTest::newRow("plain") << "Summer 2" << true;
        QTest::newRow("blanks around") << "  Sea  " << true;
        // A name of blanks trims to empty. A dot, either kind of slash or a control character does
        // not make a plain file name.
        QTest::newRow("empty") << "   " << false;
        QTest::newRow("dot") << "x.aco" << false;
        QTest::newRow("parent") << ".." << false;
        QTest::newRow("slash") << "a/b" << false;
        QTest::newRow("backslash") << "a\\b" << false;
        QTest::newRow("control") << "a\nb" << false;
    }

    void namesArePlainFileNames()
    {
        QFETCH(QString, name);
        QFETCH(bool, valid);
        QCOMPARE(MPalette::isValidName(name), valid);
        MPalette palette;
        palette.setName(name);
        QCOMPARE(palette.save(), valid);
        // init emptied the folder, so a valid name leaves exactly one file and an invalid one
        // leaves none.
        QCOMPARE(QDir(swatchesFolder()).entryList(QDir::Files).size(), valid ? 1 : 0);
    }

    // A palette writes and removes its own file and no other.
    void palettesKeepToTheirOwnFiles()
    {
        const QString aco = swatchesFolder() + QStringLiteral("Sea.aco");
        const QString kxp = swatchesFolder() + QStringLiteral("Sea.kxp");
        writeFile(aco, sampleSwatches());
        writeFile(kxp, samplePalette());

        MPalette imported;
        QVERIFY(imported.importSwatchFile(aco));
        imported.appendColor(Qt::blue);
        // The imported palette is named Sea, and saving would write Sea.kxp, which already exists
        // for another palette, so the save is refused.
        QVERIFY(!imported.save()); // Sea.kxp belongs to the other palette
        QString text;
        QVERIFY(MUtility::readTextFile(text, kxp));
        // The refused save left Sea.kxp byte for byte as it was.
        QCOMPARE(text.toUtf8(), samplePalette());

        MPalette other;
        other.setName(QStringLiteral("Other"));
        QVERIFY(other.save());
        // Saving as or renaming to a name whose file already exists is refused.
        QVERIFY(!other.saveAs(QStringLiteral("Sea")));
        QVERIFY(!other.rename(QStringLiteral("Sea")));
        QVERIFY(other.rename(QStringLiteral("Lake")));
        QCOMPARE(other.name(), QStringLiteral("Lake"));
        // Renaming moves the file instead of copying it.
        QVERIFY(!QFile::exists(swatchesFolder() + QStringLiteral("Other.kxp")));
        QCOMPARE(other.filePath(), swatchesFolder() + QStringLiteral("Lake.kxp"));

        // Removing deletes only the imported palette's own .aco file.
        QVERIFY(imported.removeFile());
        QVERIFY(!QFile::exists(aco));
        QVERIFY(QFile::exists(kxp));
        QVERIFY(QFile::exists(other.filePath()));
    }

    void libraryHoldsTheBuiltInPalettes()
    {
        MTestLogWatch log;
        MPaletteList list;
        // Without user files the list holds only the three built-in palettes, loaded in the order
        // checked below.
        QCOMPARE(list.count(), 3);
        QCOMPARE(list.at(0)->name(), QStringLiteral("Default palette"));
        QCOMPARE(list.at(0)->count(), 178);
        QCOMPARE(list.at(0)->colorAt(0), QColor(0, 0, 0));
        QCOMPARE(list.at(0)->colorAt(3), QColor(85, 85, 85));
        QCOMPARE(list.at(1)->name(), QStringLiteral("Named colors"));
        QCOMPARE(list.at(1)->nameAt(list.at(1)->indexOf(QColor(240, 248, 255))), QStringLiteral("aliceblue"));
        QCOMPARE(list.at(2)->name(), QStringLiteral("Big palette"));
        QCOMPARE(list.at(2)->count(), 3905);
        for (int i = 0; i < 3; ++i) {
            QVERIFY(list.at(i)->isSystem());
            QCOMPARE(list.at(i)->columns(), 8);
        }
        // Loading logs the summary line once.
        QCOMPARE(log.count(QStringLiteral("Palettes loaded: 3 palettes")), 1);
    }

    void libraryLoadsTheUserFolder()
    {
        writeFile(swatchesFolder() + QStringLiteral("b.kxp"), samplePalette());
        // The upper-case .ACO extension is still read as a swatch file.
        writeFile(swatchesFolder() + QStringLiteral("B.ACO"), sampleSwatches());
        writeFile(swatchesFolder() + QStringLiteral("a.kxp"), QByteArray("not json"));
        // A swatch file with nothing but space 7 records is refused like any other unreadable one,
        // and c.txt is not a palette file at all.
        writeFile(swatchesFolder() + QStringLiteral("lab.aco"), SwatchBytes(1, 1).color(7, 1, 2, 3).bytes());
        writeFile(swatchesFolder() + QStringLiteral("c.txt"), samplePalette());
        const MTestLogWatch log;
        MPaletteList list;
        // A palette file that is not a palette document is refused like a
        // broken swatch file: never listed, so never saved over.
        QCOMPARE(list.count(), 5);
        QStringList loaded{list.at(3)->name(), list.at(4)->name()};
        QCOMPARE(loaded, (QStringList{"B", "b"}));
        // The sample palette has 2 colours and the sample swatches 3.
        QCOMPARE(list.at(3)->count() + list.at(4)->count(), 5);
        QCOMPARE(log.count(QStringLiteral("System error: Palette ") + swatchesFolder()
                           + QStringLiteral("a.kxp not read: The palette file is not a palette document.")),
                 1);
        QFile kept(swatchesFolder() + QStringLiteral("a.kxp"));
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), QByteArray("not json"));
    }

    // Files a palette made by hand never reaches are refused unread or
    // unparsed, with the reason; at the limits they are read. Swatch files
    // (read at every start) take the same size limit: the sizes past it are
    // sparse files, which no reader could get through whole in a test.
    void paletteLimits_data()
    {
        QTest::addColumn<bool>("swatches");
        QTest::addColumn<int>("colors");
        QTest::addColumn<qint64>("fileSize");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("the most colours") << false << int(MPalette::MaximumColors) << qint64(0) << QString();
        QTest::newRow("one colour more")
            << false << int(MPalette::MaximumColors) + 1 << qint64(0)
            << "holds 65537 colors, more than the 65536 a palette can have.";
        QTest::newRow("a file of 310 MB") << false << 1 << qint64(310) * 1000 * 1000
                                         << "has 310000000 bytes, more than the 16777216 a palette takes.";
        QTest::newRow("swatches at the size limit") << true << 3 << MPalette::MaximumFileBytes << QString();
        QTest::newRow("swatches a byte past it")
            << true << 3 << MPalette::MaximumFileBytes + 1
            << "has 16777217 bytes, more than the 16777216 a palette takes.";
        QTest::newRow("swatches of 1.9 GB") << true << 3 << qint64(1900) * 1000 * 1000
                                           << "has 1900000000 bytes, more than the 16777216 a palette takes.";
    }

    void paletteLimits()
    {
        QFETCH(bool, swatches);
        QFETCH(int, colors);
        QFETCH(qint64, fileSize);
        QFETCH(QString, refusal);
        // A document of empty objects, each read as a black colour, gives exactly the wanted
        // number of colours.
        QByteArray json("{\"columns\": 8, \"colors\": [");
        for (int i = 0; i < colors; ++i)
            json += i == 0 ? "{}" : ",{}";
        json += "]}";
        const QString path = swatchesFolder() + (swatches ? QStringLiteral("Big.aco") : QStringLiteral("Big.kxp"));
        writeFile(path, swatches ? sampleSwatches() : json);
        if (fileSize > 0) {
            QFile sparse(path);
            // resize extends the file to the given size without writing the data, which keeps the
            // large cases quick.
            QVERIFY(sparse.resize(fileSize));
        }
        const MTestLogWatch log;
        MPalette palette;
        QCOMPARE(swatches ? palette.importSwatchFile(path) : palette.readPaletteFile(path), refusal.isEmpty());
        QCOMPARE(palette.count(), refusal.isEmpty() ? colors : 0);
        // An accepted file logs no system error, and a refused one logs its reason exactly once.
        QCOMPARE(log.count(refusal.isEmpty() ? QStringLiteral("System error") : refusal), refusal.isEmpty() ? 0 : 1);
    }

    // A palette file in the swatches folder that is a link to a file
    // elsewhere: saving replaces the link, the file it named stays as it was.
    void savingReplacesALink()
    {
        QTemporaryDir outside;
        const QString victim = outside.filePath(QStringLiteral("victim.kxp"));
        writeFile(victim, samplePalette());
        const QString linked = swatchesFolder() + QStringLiteral("Linked.kxp");
        QVERIFY(QFile::link(victim, linked));
        MPalette palette;
        QVERIFY(palette.readPaletteFile(linked));
        palette.appendColor(QColor(1, 2, 3));
        // Saving writes a new regular file at the link's path instead of writing through the link,
        // as the checks below confirm.
        QVERIFY(palette.save());
        QVERIFY(!QFileInfo(linked).isSymLink());
        QFile original(victim);
        QVERIFY(original.open(QIODevice::ReadOnly));
        QCOMPARE(original.readAll(), samplePalette());
        MPalette back;
        QVERIFY(back.readPaletteFile(linked));
        // Reading back gives the 2 sample colours plus the one appended.
        QCOMPARE(back.count(), 3);
    }
};

QTEST_MAIN(TestMPalette)
#include "tst_mpalette.moc"
