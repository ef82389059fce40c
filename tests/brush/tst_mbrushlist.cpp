/*
 * Tests MBrushList over a temporary folder with a system and a user subfolder: loading in the
 * order given by index.kxl files, the default brush when nothing loads, lookup by row and id,
 * removal, reordering, creating brushes, file paths, and load, save, reload and restore. Helpers
 * write brush files named by their lower-cased ids, and withIds turns short placeholders such as
 * {A} into full ids so order files in the cases read short. Library builds the list on the
 * fixture's two folders and joins row descriptions with commas, which most checks compare.
 * MTestLogWatch, made before the action under test, counts the log lines it produces.
 */
#include "mbrush.h"
#include "mbrushlist.h"
#include "mbrushstream.h"
#include "mcurve.h"
#include "menum.h"
#include "mtestfolder.h"
#include "mtestlogwatch.h"
#include "mutility.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMetaMethod>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

namespace {
// Brush ids by letter, so that the cases read short.
QString brushId(QChar letter)
{
    // The letter, upper-cased, is the last digit, so letters A to E give five ids that differ only
    // there.
    return QStringLiteral("{6F9619FF-8B86-D011-B42D-00C04FC964F%1}").arg(letter.toUpper());
}

// "{A}" stands for the id of brush A, "{a}" for it lower-cased.
QString withIds(QString text)
{
    // Each letter's upper and lower placeholder is replaced, so cases can check that ids in order
    // files match whatever their case.
    for (QChar letter : QStringLiteral("ABCDE")) {
        text.replace(QStringLiteral("{%1}").arg(letter), brushId(letter));
        text.replace(QStringLiteral("{%1}").arg(letter.toLower()), brushId(letter).toLower());
    }
    return text;
}

// Writes a brush file in the fixture; the radius tells copies apart.
QString writeBrush(const MTestFolder &root, const QString &file, QChar letter, const QString &description,
                   double radius = 30)
{
    // Saves a brush of group "tests" with the letter's id and returns its full path, so a caller
    // can load it at once.
    MBrush brush;
    brush.setId(brushId(letter));
    brush.setGroup(QStringLiteral("tests"));
    brush.setDescription(description);
    brush.setRadius(radius);
    // Creates the file's folder first, so files under system/ or user/ can be written before those
    // folders exist.
    QDir().mkpath(QFileInfo(root.filePath(file)).absolutePath());
    MBrushStream(&brush).saveToJsonFile(root.filePath(file));
    return root.filePath(file);
}

// Each entry is "A=description": brush A in its usual file (the lower-cased
// id); "A^=..." writes the file name upper-cased; "=!" an unreadable file.
void writeBrushes(const MTestFolder &root, const QString &folder, const QStringList &entries)
{
    // Example: "B^=user b" writes folder/<upper-cased id of B>.kxb holding a brush described as
    // "user b".
    QDir().mkpath(root.filePath(folder));
    for (const QString &entry : entries) {
        const QChar letter = entry.at(0);
        const QString id = entry.at(1) == QLatin1Char('^') ? brushId(letter) : brushId(letter).toLower();
        const QString file = folder + QLatin1Char('/') + id + QStringLiteral(".kxb");
        const QString description = entry.section(QLatin1Char('='), 1);
        // A description of "!" writes truncated JSON, which loading must reject.
        if (description == QLatin1String("!"))
            root.writeFile(file, "{ \"broken\": ");
        else
            writeBrush(root, file, letter, description);
    }
}

struct Library : MBrushList
{
    // The list loads from the fixture's system and user folders on construction.
    explicit Library(const MTestFolder &root)
        : MBrushList(root.filePath(QStringLiteral("system")), root.filePath(QStringLiteral("user")))
    {
    }
    // Rows in list order as their descriptions joined by commas, e.g. "sys a,sys c".
    QString descriptions() const
    {
        QStringList list;
        for (int row = 0; row < count(); ++row)
            list.append(brush(row)->description());
        return list.join(QLatin1Char(','));
    }
};
} // namespace

class TestMBrushList : public QObject
{
    Q_OBJECT

private slots:
    void loadsInTheSavedOrder_data()
    {
        QTest::addColumn<QStringList>("system");
        QTest::addColumn<QStringList>("user");
        QTest::addColumn<QString>("systemIndex"); // null: no order file
        QTest::addColumn<QString>("userIndex");
        QTest::addColumn<QString>("rows");
        QTest::addColumn<int>("failures");

        // With only a system order, {C} then {a} lead and B, not named, follows: "sys c,sys a,sys
        // b".
        const QStringList abc{"A=sys a", "B=sys b", "C=sys c"};
        // Without an order, user brushes come before system ones, and A before D though D was
        // written first.
        QTest::newRow("no order file: user files, then system files")
            << QStringList{"B=sys b", "C=sys c"} << QStringList{"D=user d", "A=user a"} << QString() << QString()
            << "user a,user d,sys b,sys c" << 0;
        // The user's upper-cased B file replaces the system b file, and as a user brush it comes
        // first.
        QTest::newRow("user file hides the system file, whatever the case of its name")
            << abc << QStringList{"B^=user b"} << QString() << QString() << "user b,sys a,sys c" << 0;
        // An order never hides a brush: those it does not name follow.
        QTest::newRow("system order") << abc << QStringList() << "{C}\n{a}\n" << QString() << "sys c,sys a,sys b" << 0;
        // The user order places {A} and {C}, then the system order adds {B}; text after '#' is
        // ignored.
        QTest::newRow("user order before the system order")
            << abc << QStringList{"A=user a"} << "{C}\n{B}\n" << "{A} # tests/user a\n{C}\n" << "user a,sys c,sys b" << 0;
        // Leading blanks, a trailing comment, blank and comment-only lines are all skipped, and
        // the lower-case {b} still matches.
        QTest::newRow("comments, blank lines, blanks and case")
            << abc << QStringList() << QString() << "  {b}   # brushes/soft\n\n# a comment only\n   \n{A}\n"
            << "sys b,sys a,sys c" << 0;
        // A user order that names nothing leaves the system order in force.
        QTest::newRow("system order when the user's names nothing")
            << abc << QStringList() << "{B}\n" << "# nothing\n\n" << "sys b,sys a,sys c" << 0;
        // {E} names no file and is skipped; the line with a path before {C} adds nothing beyond
        // the {C} already placed.
        QTest::newRow("ids without a file are skipped")
            << abc << QStringList() << QString() << "{E}\n{C}\n../{C}\n" << "sys c,sys a,sys b" << 0;
        // The broken B file is left out of the rows and counted as one failure.
        QTest::newRow("an unreadable file is left out")
            << QStringList{"A=sys a", "B=!", "C=sys c"} << QStringList() << QString() << QString() << "sys a,sys c" << 1;
    }

    void loadsInTheSavedOrder()
    {
        QFETCH(QStringList, system);
        QFETCH(QStringList, user);
        QFETCH(QString, systemIndex);
        QFETCH(QString, userIndex);
        QFETCH(QString, rows);
        QFETCH(int, failures);
        MTestFolder root;
        writeBrushes(root, QStringLiteral("system"), system);
        writeBrushes(root, QStringLiteral("user"), user);
        // A null string means no order file at all; an empty string would still write an empty
        // one.
        if (!systemIndex.isNull())
            root.writeFile(QStringLiteral("system/index.kxl"), withIds(systemIndex).toUtf8());
        if (!userIndex.isNull())
            root.writeFile(QStringLiteral("user/index.kxl"), withIds(userIndex).toUtf8());
        // Made before the list, so the lines its construction logs are counted.
        const MTestLogWatch log;

        Library library(root);
        QCOMPARE(library.descriptions(), rows);
        QCOMPARE(library.currentRow(), 0);
        QCOMPARE(library.currentBrush(), library.brush(0));
        // Each failure logs one line naming its path inside the fixture, no other system error is
        // logged, and the loaded count is logged once.
        QCOMPARE(log.count(QStringLiteral("System error: Unable to load brush ") + root.path()), failures);
        QCOMPARE(log.count(QStringLiteral("Brushes loaded: %1 brushes.").arg(library.count())), 1);
        QCOMPARE(log.count(QStringLiteral("System error")), failures);
        for (int row = 0; row < library.count(); ++row) {
            // Every row holds a well-formed id and has the list as its QObject parent.
            QVERIFY(MParamList::isItemId(library.brush(row)->id()));
            QCOMPARE(library.brush(row)->parent(), &library);
        }
    }

    // Three ways of finding no brush: no files, an order naming only missing files, and only an
    // unreadable file.
    void emptyFoldersGiveTheDefaultBrush_data()
    {
        QTest::addColumn<QString>("userIndex");
        QTest::addColumn<QStringList>("system");
        QTest::newRow("both folders empty") << QString() << QStringList();
        QTest::newRow("order of missing files") << "{A}\n{B}\n" << QStringList();
        QTest::newRow("only unreadable files") << QString() << QStringList{"A=!"};
    }

    void emptyFoldersGiveTheDefaultBrush()
    {
        QFETCH(QString, userIndex);
        QFETCH(QStringList, system);
        MTestFolder root;
        writeBrushes(root, QStringLiteral("system"), system);
        if (!userIndex.isNull())
            root.writeFile(QStringLiteral("user/index.kxl"), withIds(userIndex).toUtf8());
        const MTestLogWatch log;
        Library library(root);
        QCOMPARE(library.count(), 1);
        QCOMPARE(library.brush(0)->description(), QStringLiteral("Default brush"));
        QCOMPARE(library.brush(0)->group(), QStringLiteral("basic"));
        QCOMPARE(library.currentBrush(), library.brush(0));
        const QStringList lines = log.lines();
        const int empty = lines.indexOf(QRegularExpression(
            QStringLiteral(".*System error: Brush system and user directories are empty. Adding a default brush.$")));
        QVERIFY(empty >= 0);
        // The empty-folders error is logged before the loaded-count line.
        QVERIFY(lines.indexOf(QRegularExpression(QStringLiteral(".*: Brushes loaded: 1 brushes.$"))) > empty);
        // The default row has no file until something saves it.
        QVERIFY(QDir(root.filePath(QStringLiteral("user"))).entryList({QStringLiteral("*.kxb")}).isEmpty());
    }

    // The user b file replaces the system one, so two rows remain: user b first, then sys a.
    void rowsAndIds()
    {
        MTestFolder root;
        writeBrushes(root, QStringLiteral("system"), {"A=sys a", "B=sys b"});
        writeBrushes(root, QStringLiteral("user"), {"B=user b"});
        Library library(root);
        QCOMPARE(library.count(), 2);
        // Rows that do not exist give the default brush, never null.
        MBrush *fallback = library.brush(-1);
        QVERIFY(fallback);
        QCOMPARE(library.brush(library.count()), fallback);
        QCOMPARE(fallback->description(), QStringLiteral("Default brush"));
        QCOMPARE(fallback->group(), QStringLiteral("basic"));
        QVERIFY(library.indexOf(fallback) < 0);

        // Ids match whatever their case: sys a at row 1 is found by both forms, while E finds
        // nothing and cannot be removed.
        QCOMPARE(library.indexOfBrushId(brushId('a').toLower()), 1);
        QCOMPARE(library.indexOfBrushId(brushId('A')), 1);
        QCOMPARE(library.indexOfBrushId(brushId('E')), -1);
        QVERIFY(!library.removeBrushById(brushId('E')));
        QCOMPARE(library.count(), 2);

        // brushValue reads the current brush; after setCurrentRow(-1) it reads the fallback's
        // radius.
        library.setCurrentRow(1);
        library.currentBrush()->setRadius(17);
        QCOMPARE(library.brushValue(MEnum::bsRadius), 17.0);
        library.setCurrentRow(-1);
        QCOMPARE(library.brushValue(MEnum::bsRadius), fallback->radius());

        // Removing deletes the user file and keeps the system file.
        QVERIFY(library.removeBrushById(brushId('b')));
        // The system file of b stays on disk, but its row is gone.
        QCOMPARE(library.descriptions(), QStringLiteral("sys a"));
        QVERIFY(!QFile::exists(root.filePath(QStringLiteral("user/") + brushId('b').toLower() + QStringLiteral(".kxb"))));
        QVERIFY(QFile::exists(root.filePath(QStringLiteral("system/") + brushId('b').toLower() + QStringLiteral(".kxb"))));
    }

    // setOrder accepts an id that names no brush; reorder drops it from the rows, logs it once and
    // still writes it to the user order.
    void unknownIdsOfANewOrderAreLogged()
    {
        MTestFolder root;
        writeBrushes(root, QStringLiteral("system"), {"A=sys a", "B=sys b", "C=sys c"});
        Library library(root);
        const MTestLogWatch log;
        QVERIFY(library.setOrder({brushId('C'), brushId('E'), brushId('A')}));
        library.reorder();
        // B, which the new order leaves out, is not in the rows after reorder.
        QCOMPARE(library.descriptions(), QStringLiteral("sys c,sys a"));
        QCOMPARE(log.count(QStringLiteral("System error: Object id not found in list: ") + brushId('E')), 1);
        // Each known id is written with " # group/description"; the unknown E has no comment, and
        // brushes left out are listed on a "# left out:" line.
        QCOMPARE(QString::fromUtf8(root.readFile(QStringLiteral("user/index.kxl"))),
                 withIds(QStringLiteral("{C} # tests/sys c\n{E}\n{A} # tests/sys a\n# left out: {B} # tests/sys b\n")));
    }

    void createBrush_data()
    {
        QTest::addColumn<bool>("fromSource");
        QTest::newRow("copy of a brush") << true;
        QTest::newRow("new brush") << false;
    }

    // Runs once copying a source brush and once as a new brush; either way the result gets a new
    // id, is appended and becomes current.
    void createBrush()
    {
        QFETCH(bool, fromSource);
        MTestFolder root;
        writeBrushes(root, QStringLiteral("system"), {"A=sys a"});
        Library library(root);
        MBrush *source = library.brush(0);
        source->setRadius(4.5);
        source->addCurve(MEnum::bsFlow, MEnum::biPressure)->setPoints({{0, 0.5}, {1, 1}});
        source->setQuickSettings({MEnum::bsNoise});

        MBrush *created = fromSource ? library.createBrush(source, QStringLiteral("Inks"), QStringLiteral("Wet Ink"))
                                     : library.createBrushNamed(QStringLiteral("Inks"), QStringLiteral("Wet Ink"));
        QVERIFY(MParamList::isItemId(created->id()));
        QVERIFY(created->id() != source->id());
        QCOMPARE(created->group(), QStringLiteral("Inks"));
        QCOMPARE(created->description(), QStringLiteral("Wet Ink"));
        QCOMPARE(library.count(), 2);
        QCOMPARE(library.brush(1), created);
        QCOMPARE(library.currentBrush(), created);
        // Only the copy keeps the source's radius 4.5 and its flow curve; a new brush has the
        // default radius 30 and no curve.
        QCOMPARE(created->radius(), fromSource ? 4.5 : 30.0);
        QCOMPARE(created->settingHasCurve(MEnum::bsFlow), fromSource);

        // Its user file, named by the lower-cased id, holds the brush.
        const QString file = root.filePath(QStringLiteral("user/") + created->id().toLower() + QStringLiteral(".kxb"));
        // The user file is named by the lower-cased id.
        QCOMPARE(created->userFilePath(), file);
        MBrush read;
        QVERIFY(MBrushStream(&read).loadFromJsonFile(file));
        QCOMPARE(read.id(), created->id());
        // Reading the file gives the description lower-cased, though the brush in the list keeps
        // "Wet Ink".
        QCOMPARE(read.description(), QStringLiteral("wet ink"));
        QCOMPARE(read.radius(), created->radius());
        QCOMPARE(read.quickSettings(), created->quickSettings());
        // Its id joins the saved order with its group and description.
        QCOMPARE(library.order().last(), created->id());
        // The saved order line keeps the group and description in their original case.
        QVERIFY(QString::fromUtf8(root.readFile(QStringLiteral("user/index.kxl")))
                    .endsWith(created->id() + QStringLiteral(" # Inks/Wet Ink\n")));

        // A new library finds it where the order puts it.
        Library again(root);
        // A new library built on the same folders shows the created brush after sys a.
        QCOMPARE(again.descriptions(), QStringLiteral("sys a,wet ink"));
    }

    // Paths follow the file names found on disk, including an upper-cased user file, and fall back
    // to the lower-cased id for brushes without a file.
    void filePaths()
    {
        MTestFolder root;
        writeBrushes(root, QStringLiteral("system"), {"A^=sys a", "B=sys b"});
        writeBrushes(root, QStringLiteral("user"), {"A^=user a"});
        Library library(root);
        MBrush *a = library.brush(library.indexOfBrushId(brushId('A')));
        MBrush *b = library.brush(library.indexOfBrushId(brushId('B')));
        // Files are found under the names they have on disk.
        QCOMPARE(a->userFilePath(), root.filePath(QStringLiteral("user/") + brushId('A') + QStringLiteral(".kxb")));
        QCOMPARE(a->systemFilePath(), root.filePath(QStringLiteral("system/") + brushId('A') + QStringLiteral(".kxb")));
        QVERIFY(a->systemFileExists());
        QCOMPARE(b->userFilePath(), root.filePath(QStringLiteral("user/") + brushId('b').toLower() + QStringLiteral(".kxb")));
        QVERIFY(b->systemFileExists());

        // A brush of no file goes by its id, trimmed and lower-cased.
        MBrush *loose = library.createBrushNamed(QString(), QStringLiteral("loose"));
        // The id is given with surrounding blanks, which the paths must drop.
        loose->setId(QStringLiteral("  ") + brushId('C') + QStringLiteral(" "));
        QCOMPARE(loose->userFilePath(), root.filePath(QStringLiteral("user/") + brushId('c').toLower() + QStringLiteral(".kxb")));
        QCOMPARE(loose->systemFilePath(), root.filePath(QStringLiteral("system/") + brushId('c').toLower() + QStringLiteral(".kxb")));
        QVERIFY(!loose->systemFileExists());
        // An id that is no file name names no file, and nothing is written.
        loose->setId(QStringLiteral("../../x"));
        // The unusable id gives an empty user path and no system file.
        QCOMPARE(loose->userFilePath(), QString());
        QVERIFY(!loose->systemFileExists());
        const MTestLogWatch log;
        // Saving fails, logs the id, and writes nothing at x.kxb in the fixture root.
        QVERIFY(!loose->save());
        QCOMPARE(log.count(QStringLiteral("System error: Unable to save brush ../../x")), 1);
        QVERIFY(!QFile::exists(root.filePath(QStringLiteral("x.kxb"))));
    }

    // Missing or empty paths fail without signals; a good file announces every setting, changed or
    // not; a broken file fails yet announces again.
    void loadFromFileAnnouncesEverySetting()
    {
        MTestFolder root;
        writeBrushes(root, QStringLiteral("system"), {"A=sys a"});
        Library library(root);
        MBrush *brush = library.brush(0);
        QSignalSpy radius(brush, &MBrush::radiusChanged);
        QSignalSpy eraser(brush, &MBrush::eraserChanged);
        QSignalSpy angleType(brush, &MBrush::angleTypeChanged);
        QSignalSpy description(brush, &MBrush::descriptionChanged);

        QVERIFY(!brush->loadFromFile(root.filePath(QStringLiteral("system/missing.kxb"))));
        QVERIFY(!brush->loadFromFile(QString()));
        QCOMPARE(radius.count() + eraser.count() + angleType.count() + description.count(), 0);

        // Every setting is announced, changed or not.
        QVERIFY(brush->loadFromFile(writeBrush(root, QStringLiteral("other.kxb"), 'A', QStringLiteral("other"), 8)));
        // Radius is announced twice during this load, the last time with the file's 8, while each
        // other watched setting is announced once.
        QCOMPARE(radius.count(), 2);
        QCOMPARE(radius.last().at(0).toDouble(), 8.0);
        QCOMPARE(eraser.count(), 1);
        QCOMPARE(angleType.count(), 1);
        QCOMPARE(description.count(), 1);

        // An unreadable file fails, and still announces.
        QVERIFY(!brush->loadFromFile(root.writeFile(QStringLiteral("broken.kxb"), "{")));
        // The failed read announces radius again but keeps the description read before.
        QCOMPARE(radius.count(), 3);
        QCOMPARE(brush->description(), QStringLiteral("other"));
    }

    // The system file holds radius 10; the user file appears only once the brush is saved.
    void saveReloadAndRestore()
    {
        MTestFolder root;
        writeBrush(root, QStringLiteral("system/") + brushId('A').toLower() + QStringLiteral(".kxb"), 'A',
                   QStringLiteral("System A"), 10);
        Library library(root);
        MBrush *brush = library.brush(0);
        const QString userFile = root.filePath(QStringLiteral("user/") + brushId('a').toLower() + QStringLiteral(".kxb"));

        // No user file: reload reads the system file.
        brush->setRadius(55);
        // With no user file, reload reads the system file and replaces the unsaved radius of 55.
        brush->reload();
        QCOMPARE(brush->radius(), 10.0);

        // A saved brush reloads from its user file.
        brush->setRadius(20);
        // The description is changed in mixed case so the later load shows it lower-cased.
        brush->setDescription(QStringLiteral("Mine"));
        QVERIFY(brush->save());
        brush->setRadius(1);
        brush->reload();
        QCOMPARE(brush->radius(), 20.0);
        QVERIFY(brush->load());
        QCOMPARE(brush->description(), QStringLiteral("mine"));

        // Restoring puts the system brush back and takes the user file away:
        // no copy is left to hide the system file.
        brush->restore();
        // restore brings back the system file's values and deletes the user file, so a later
        // reload again gives 10.
        QCOMPARE(brush->radius(), 10.0);
        QCOMPARE(brush->description(), QStringLiteral("system a"));
        QVERIFY(!QFile::exists(userFile));
        brush->setRadius(1);
        brush->reload();
        QCOMPARE(brush->radius(), 10.0);
        // With no user file, restoring writes none.
        brush->restore();
        // Restoring with no user file must not write one.
        QVERIFY(!QFile::exists(userFile));

        // A user file that cannot be replaced fails the save.
        QDir().mkpath(userFile);
        // A folder now sits at the user file's path, so the save cannot replace it and returns
        // false.
        QVERIFY(!brush->save());
    }

    // A preview is converted to premultiplied ARGB32; blue is opaque, so its pixel keeps the same
    // value, and a null image leaves the 150 by 60 preview in place.
    void previewKeepsWhatItHas()
    {
        MBrush brush;
        QImage picture(150, 60, QImage::Format_RGB32);
        picture.fill(Qt::blue);
        brush.setPreview(picture);
        QCOMPARE(brush.preview().format(), QImage::Format_ARGB32_Premultiplied);
        QCOMPARE(brush.preview().pixel(3, 3), QColor(Qt::blue).rgba());
        brush.setPreview(QImage());
        QCOMPARE(brush.preview().size(), QSize(150, 60));
        QCOMPARE(brush.preview().pixel(3, 3), QColor(Qt::blue).rgba());
    }
};

QTEST_MAIN(TestMBrushList)
#include "tst_mbrushlist.moc"
