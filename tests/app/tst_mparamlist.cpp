/*
 * Tests MParamList through TestLibrary, a small subclass whose items are LibraryItem objects read
 * from JSON files in the system and user subfolders of a temporary MTestFolder. Each test writes
 * item files and optional index.kxl order files, builds a TestLibrary (which loads in its
 * constructor), and then checks rows, order(), log lines counted by MTestLogWatch, notices, and
 * the files left on disk. Each data-driven test pairs a _data slot, which declares columns and
 * rows, with a slot that QFETCHes them in the same order. Some tests attach a
 * QSortFilterProxyModel so that reorders are seen only through the model's signals. The notice
 * hooks in MParamList and MSetAsideFiles are static, so tests drain or reset them.
 */
#include "mparamlist.h"
#include "mfolders.h"
#include "msetasidefiles.h"
#include "mtestfolder.h"
#include "mtestlogwatch.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QSortFilterProxyModel>
#include <QTest>

namespace {
// The item type the library builds. Each member is exposed as a MEMBER property, so jsonToObject
// and values() can read and write it by name. The default arguments let createItem() build it
// empty.
class LibraryItem : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString id MEMBER m_id)
    Q_PROPERTY(QString group MEMBER m_group)
    Q_PROPERTY(QString description MEMBER m_description)
public:
    explicit LibraryItem(const QString &id = QString(), const QString &group = QString(),
                         const QString &description = QString())
        : m_id(id), m_group(group), m_description(description)
    {
    }
    // The tests read this through the "id" property. An item read from a file without a usable id
    // carries the upper-cased file name, so user files a, b and c give ids A, B and C.
    QString m_id;
    QString m_group;
    QString m_description;
};

// A library of JSON item files "<name>.kxb" in root/system and root/user.
class TestLibrary : public MParamList
{
public:
    // The system and user folders sit directly under root. load() is called last, after the item
    // type, the default item and the order mode have been set. A library is therefore fully loaded
    // as soon as it is constructed.
    explicit TestLibrary(const MTestFolder &root, int mode = IndexOrder)
        : MParamList(MFolders::BrushDir, QStringLiteral("kxb"), root.filePath(QStringLiteral("system")),
                     root.filePath(QStringLiteral("user")))
        , fallback(QStringLiteral("DEFAULT"), QString(), QStringLiteral("default"))
    {
        setMetaObject(LibraryItem::staticMetaObject);
        // findById answers with this member's address for any id that no row has. The tests
        // compare against &library.fallback to detect a miss.
        setDefaultItem(&fallback);
        setOrderMode(mode);
        load();
    }
    // Called once per item file. readItem then fills the object that this returns.
    QObject *createItem() override { return new LibraryItem; }
    // Returns false when the file will not open or its top level is not a JSON object. That false
    // is what makes a "{ not json" file count as a load failure in the failures column.
    bool readItem(QObject *item, const QString &path) override
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return false;
        const QJsonDocument document = QJsonDocument::fromJson(file.readAll());
        if (!document.isObject())
            return false;
        jsonToObject(document.object(), item);
        return true;
    }
    // readItems builds items in the given order from the files that were found. It logs each file
    // it cannot read under this prefix, and the first test expects "System error: " before the
    // prefix and the file path after it. setRows then replaces the whole row set.
    void loadItems(const QStringList &order, const Files &files) override
    {
        setRows(readItems(order, files, QStringLiteral("Unable to load item ")));
    }

    QString descriptions() const { return values("description"); }
    QString ids() const { return values("id"); }
    // Joins one property of every row with commas. For example, rows described "sys a" and "sys c"
    // give "sys a,sys c", and an empty library gives "".
    QString values(const char *name) const
    {
        QStringList list;
        for (int row = 0; row < count(); ++row)
            list.append(item(row)->property(name).toString());
        return list.join(QLatin1Char(','));
    }
    // Goes through findById, so an unknown id reaches the fallback item rather than any row.
    int rowOf(const QString &id) const { return indexOf(findById(id)); }

    LibraryItem fallback;
};

// Serialises the map as a JSON object. For example, {"description": "sys a"} is the form that
// readItem parses back.
QByteArray itemJson(const QVariantMap &members)
{
    return QJsonDocument(QJsonObject::fromVariantMap(members)).toJson();
}

// Each entry is "name=description": the file "name.kxb" (or "name" when it has
// an extension) holding that description and no id; "!" as description makes
// the file unreadable as an item.
void writeItems(const MTestFolder &root, const QString &folder, const QStringList &entries)
{
    // Creates the folder even when entries is empty, so the "empty folders" row still has both
    // folders.
    QDir().mkpath(root.filePath(folder));
    for (const QString &entry : entries) {
        // Only the first '=' splits the entry. "b=sys b" gives name "b" and description "sys b",
        // and a description may itself contain '='.
        const QString name = entry.section(QLatin1Char('='), 0, 0);
        const QString description = entry.section(QLatin1Char('='), 1);
        // A name with a dot keeps its name as written. "notes.txt=x" writes notes.txt, which the
        // library does not take for an item.
        const QString file = folder + QLatin1Char('/') + name + (name.contains(QLatin1Char('.')) ? QString() : QStringLiteral(".kxb"));
        // "{ not json" fails QJsonDocument::fromJson, so readItem returns false for that file.
        root.writeFile(file, description == QLatin1String("!") ? QByteArray("{ not json")
                                                                 : itemJson({{QStringLiteral("description"), description}}));
    }
}

// The ids a proxy over the library shows, row by row.
QString shownIds(const QAbstractItemModel &view)
{
    // Reads column 1, which the tests compare with library.ids(). The proxy must therefore show
    // the same ids in the same rows.
    QStringList ids;
    for (int row = 0; row < view.rowCount(); ++row)
        ids.append(view.index(row, 1).data().toString());
    return ids.join(QLatin1Char(','));
}

// A well-formed braced UUID in upper case. Tests use it where an id read from a file is expected
// to be kept as is, and its lower-case form is the expected file name.
const QString kUuid = QStringLiteral("{6F9619FF-8B86-D011-B42D-00C04FC964FF}");
} // namespace

// Each slot makes its own MTestFolder, so no files are shared between tests. The only state that
// survives from one test to the next is the static notice state in MParamList and MSetAsideFiles.
class TestMParamList : public QObject
{
    Q_OBJECT

private slots:
    // Orders are combined as these rows show. First come the ids of the user order, then the
    // system order's ids not yet placed, then unnamed user items, then unnamed system items. For
    // example, user order "e,b" with system order "c,b,a" gives e, b, C, A, D. Ids taken from an
    // order file keep their written case, while appended ones are upper-cased file names.
    void loadsInTheOrderOfTheOrderFiles_data()
    {
        QTest::addColumn<QStringList>("system");
        QTest::addColumn<QStringList>("user");
        QTest::addColumn<QString>("systemIndex"); // null: no order file
        QTest::addColumn<QString>("userIndex");
        // The expected descriptions row by row, joined by commas.
        QTest::addColumn<QString>("rows");
        // The expected order(), which also keeps order entries that have no file.
        QTest::addColumn<QString>("order");
        // How many "Unable to load item" lines the load must log.
        QTest::addColumn<int>("failures");

        const QStringList abc{"a=sys a", "b=sys b", "c=sys c"};
        // Without order files, user items come first and then system items, each in name order
        // here: a, d, then b, c. notes.txt is not an item.
        QTest::newRow("no order file: user files, then system files") << QStringList{"b=sys b", "c=sys c", "notes.txt=x"}
                                                                       << QStringList{"d=user d", "a=user a"} << QString()
                                                                       << QString() << "user a,user d,sys b,sys c"
                                                                       << "A,D,B,C" << 0;
        // Names match whatever their case, so one row remains and it is the user's. The order
        // entry keeps the system file's case, ABC.
        QTest::newRow("user file hides the system file in any case") << QStringList{"ABC=system"} << QStringList{"Abc=user"}
                                                                     << QString() << QString() << "user" << "ABC" << 0;
        // An order never hides an item: those it does not name follow.
        QTest::newRow("user order names the items") << abc << QStringList() << QString() << "b\na\n"
                                                    << "sys b,sys a,sys c" << "b,a,C" << 0;
        // Text after '#' and blank lines are ignored, and surrounding blanks are trimmed. "A"
        // matches the file a.kxb but keeps its own case in order().
        QTest::newRow("comments, blank lines and case") << abc << QStringList() << QString()
                                                        << "  b   # brushes/soft\n\n# a comment only\n   \nA\n"
                                                        << "sys b,sys a,sys c" << "b,A,C" << 0;
        // A user order that names nothing falls back to the system order c, b. The unnamed a
        // follows as A.
        QTest::newRow("system order when the user's names nothing") << abc << QStringList() << "c\nb\n"
                                                                    << "# nothing\n\n" << "sys c,sys b,sys a" << "c,b,A"
                                                                    << 0;
        // The user order a, c comes first. From the system order only b is still unplaced, so it
        // follows as B.
        QTest::newRow("user order before the system order") << abc << QStringList{"a=user a"} << "c\nb\n" << "a\nc\n"
                                                            << "user a,sys c,sys b" << "a,c,B" << 0;
        // x and ../c stay in order() but give no rows. The unnamed a and b follow as A and B.
        QTest::newRow("ids without a file are skipped") << abc << QStringList() << QString() << "x\nc\n../c\n"
                                                        << "sys c,sys a,sys b" << "x,c,../c,A,B" << 0;
        // a and A name the same item, so it gets one row while both entries stay in order().
        QTest::newRow("an id listed twice loads once") << abc << QStringList() << QString() << "a\nb\nA\n"
                                                       << "sys a,sys b,sys c" << "a,b,A,C" << 0;
        QTest::newRow("an order another program wrote") << abc << QStringList{"d=user d", "e=user e"} << "c\nb\na\n"
                                                        << "e\nb\n" << "user e,sys b,sys c,sys a,user d"
                                                        << "e,b,C,A,D" << 0;
        // A CRLF line end and a final line without any end are both read, and each keeps its
        // trailing comment out of the id.
        QTest::newRow("a last line without its end, by hand") << abc << QStringList() << QString()
                                                              << "c # sys c\r\nb # my own" << "sys c,sys b,sys a"
                                                              << "c,b,A" << 0;
        // The unreadable b gives no row, but it still appears in order() and is counted as one
        // failure.
        QTest::newRow("an unreadable file is left out") << QStringList{"a=sys a", "b=!", "c=sys c"} << QStringList()
                                                        << QString() << QString() << "sys a,sys c" << "A,B,C" << 1;
        // With no items the library has no rows, and currentRow is -1.
        QTest::newRow("empty folders") << QStringList() << QStringList() << QString() << QString() << "" << "" << 0;
    }

    void loadsInTheOrderOfTheOrderFiles()
    {
        QFETCH(QStringList, system);
        QFETCH(QStringList, user);
        QFETCH(QString, systemIndex);
        QFETCH(QString, userIndex);
        QFETCH(QString, rows);
        QFETCH(QString, order);
        QFETCH(int, failures);
        MTestFolder root;
        writeItems(root, QStringLiteral("system"), system);
        writeItems(root, QStringLiteral("user"), user);
        // A null QString means no order file at all. An empty QString would write an empty one.
        if (!systemIndex.isNull())
            root.writeFile(QStringLiteral("system/index.kxl"), systemIndex.toUtf8());
        if (!userIndex.isNull())
            root.writeFile(QStringLiteral("user/index.kxl"), userIndex.toUtf8());
        // The watch starts before the library is built, so it counts only the messages from
        // loading.
        const MTestLogWatch log;
        // The bytes are read before the load, so the later compare proves that loading wrote
        // nothing.
        const QByteArray userIndexBefore = root.readFile(QStringLiteral("user/index.kxl"));

        TestLibrary library(root);
        QCOMPARE(library.descriptions(), rows);
        QCOMPARE(library.order().join(QLatin1Char(',')), order);
        QCOMPARE(library.currentRow(), rows.isEmpty() ? -1 : 0);
        QCOMPARE(log.count(QStringLiteral("System error: Unable to load item ") + root.path()), failures);
        // Entries containing ".txt=" are not item files. For example, {"b=sys b", "c=sys c",
        // "notes.txt=x"} counts 2.
        const int systemFiles = system.size() - system.filter(QStringLiteral(".txt=")).size();
        // Loading logs exactly one summary line with the user and system item counts.
        QCOMPARE(log.count(QStringLiteral("Directory: brushes, users: %1, system: %2.").arg(user.size()).arg(systemFiles)), 1);
        // Loading never writes the order file.
        QCOMPARE(root.readFile(QStringLiteral("user/index.kxl")), userIndexBefore);
        // Every row can be found by its id, and only rows can.
        for (int row = 0; row < library.count(); ++row)
            QCOMPARE(library.rowOf(library.item(row)->property("id").toString()), row);
    }

    // A damaged file of the painter's is renamed beside itself, its bytes
    // kept, and told once: the shipped order and items load in its place,
    // the painter's own items after them.
    void damagedFilesOfThePainterAreSetAside_data()
    {
        QTest::addColumn<QStringList>("user");
        QTest::addColumn<QByteArray>("userIndex"); // null: no order file
        // The name in user/ of the file expected to be set aside as name.damaged.
        QTest::addColumn<QString>("damaged");
        QTest::addColumn<QString>("rows");
        // A NUL byte makes the whole user order unusable. The rows follow the system order c, b,
        // then the unnamed user d, then the unnamed system a.
        QTest::newRow("order with a NUL byte") << QStringList{"d=user d"} << QByteArray("b\n\0\nd\n", 6)
                                               << "index.kxl" << "sys c,sys b,user d,sys a";
        // An order that does not parse whole would hide what it lost.
        QTest::newRow("order cut within a name") << QStringList{"d=user d"} << QByteArray("d # user d\nb # sys")
                                                 << "index.kxl" << "user d,sys b,sys c,sys a";
        // As in the row above, the rows still start with d and b as the cut file names them, even
        // though the file is set aside.
        QTest::newRow("order cut after a name's mark") << QStringList{"d=user d"} << QByteArray("d # user d\nb # ")
                                                       << "index.kxl" << "user d,sys b,sys c,sys a";
        // Twelve characters of the braced UUID make a cut id. Here the rows come out as if there
        // were no user order.
        QTest::newRow("order cut within an id") << QStringList{"d=user d"} << QByteArray("b\n") + kUuid.left(12).toLatin1()
                                                << "index.kxl" << "sys c,sys b,user d,sys a";
        QTest::newRow("order replaced by a line of text without its end") << QStringList{"d=user d"}
                                                                          << QByteArray("my brushes, sorted")
                                                                          << "index.kxl" << "sys c,sys b,user d,sys a";
        QTest::newRow("order replaced by a line of text") << QStringList{"d=user d"} << QByteArray("my brushes, sorted\n")
                                                          << "index.kxl" << "sys c,sys b,user d,sys a";
        QTest::newRow("order with a broken id") << QStringList{"d=user d"} << QByteArray("d\n{6F9619FF-8B86-D011\n")
                                                << "index.kxl" << "sys c,sys b,user d,sys a";
        QTest::newRow("order that is not text") << QStringList{"d=user d"} << QByteArray("d\n\xff\xfe\x80\n")
                                                << "index.kxl" << "sys c,sys b,user d,sys a";
        // The user's b.kxb does not read, so it is set aside. The shipped b then loads in its
        // place, at its system-order position.
        QTest::newRow("copy of a shipped item that does not read")
            << QStringList{"b=!"} << QByteArray() << "b.kxb" << "sys c,sys b,sys a";
    }

    // Every row uses the same system files and system order c, b. Only the user folder varies.
    void damagedFilesOfThePainterAreSetAside()
    {
        QFETCH(QStringList, user);
        QFETCH(QByteArray, userIndex);
        QFETCH(QString, damaged);
        QFETCH(QString, rows);
        MTestFolder root;
        writeItems(root, QStringLiteral("system"), {"a=sys a", "b=sys b", "c=sys c"});
        root.writeFile(QStringLiteral("system/index.kxl"), "c\nb\n");
        writeItems(root, QStringLiteral("user"), user);
        if (!userIndex.isNull())
            root.writeFile(QStringLiteral("user/index.kxl"), userIndex);
        const QString path = root.filePath(QStringLiteral("user/") + damaged);
        // The original bytes are kept so they can be compared with the .damaged copy.
        const QByteArray bytes = root.readFile(QStringLiteral("user/") + damaged);
        // Drains notices left by earlier tests, since they are kept statically.
        MSetAsideFiles::takeNotices();

        TestLibrary library(root);
        QCOMPARE(library.descriptions(), rows);
        // A fresh order file names the rows; a damaged item has no file.
        const bool order = damaged == QLatin1String("index.kxl");
        // A damaged order file is replaced by a freshly written one. A damaged item file is only
        // renamed, so its path no longer exists.
        QCOMPARE(QFile::exists(path), order);
        if (order)
            QVERIFY(root.readFile(QStringLiteral("user/") + damaged) != bytes);
        // The set-aside copy holds exactly the bytes that were there before the load.
        QCOMPARE(root.readFile(QStringLiteral("user/") + damaged + QStringLiteral(".damaged")), bytes);
        const QStringList notices = MSetAsideFiles::takeNotices();
        QCOMPARE(notices.size(), 1);
        // The notice begins with the full path of the damaged file. On failure the message prints
        // the notice.
        QVERIFY2(notices.first().startsWith(path + QStringLiteral(" was not loaded: ")), qPrintable(notices.first()));
        // Loaded again, the same rows, and nothing more is set aside or told.
        TestLibrary again(root);
        // The .damaged file does not end in .kxb, so it is not read as an item, and the fresh
        // order file gives the same rows.
        QCOMPARE(again.descriptions(), rows);
        QCOMPARE(MSetAsideFiles::takeNotices(), QStringList());
    }

    // The user file MiXeD.kxb hides the system file Mixed.kxb. Lookups ignore case, but the
    // recorded paths keep each file's own case.
    void itemsRememberTheirFiles()
    {
        MTestFolder root;
        writeItems(root, QStringLiteral("system"), {"Mixed=system", "plain=system plain"});
        writeItems(root, QStringLiteral("user"), {"MiXeD=user"});
        TestLibrary library(root);
        QObject *mixed = library.findById(QStringLiteral("mixed"));
        QObject *plain = library.findById(QStringLiteral("PLAIN"));
        QCOMPARE(MParamList::itemFile(mixed).path, root.filePath(QStringLiteral("user/MiXeD.kxb")));
        QCOMPARE(MParamList::itemFile(mixed).location, int(MFolders::UserPath));
        QCOMPARE(MParamList::itemFile(plain).location, int(MFolders::SystemPath));
        QCOMPARE(library.userFilePath(mixed), root.filePath(QStringLiteral("user/MiXeD.kxb")));
        // systemFilePath finds the system file by id whatever the case and returns its real name,
        // Mixed.kxb.
        QCOMPARE(library.systemFilePath(QStringLiteral("mixed")), root.filePath(QStringLiteral("system/Mixed.kxb")));
        // A file not yet written goes under the lower-cased id.
        QCOMPARE(library.userFilePath(plain), root.filePath(QStringLiteral("user/plain.kxb")));
        // The fallback was never read from a file, so it has no valid file record.
        QVERIFY(!MParamList::itemFile(&library.fallback).isValid());
        QVERIFY(library.isSystemId(QStringLiteral("MIXED")));
        QVERIFY(library.isSystemId(QStringLiteral("plain")));
        // isSystemId ignores case but does not trim, so a leading blank makes the id unknown.
        QVERIFY(!library.isSystemId(QStringLiteral(" plain")));
    }

    void fileNames_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("name"); // empty: refused
        // Only outer blanks are trimmed. The inner blank stays, so " Soft Brush " becomes "soft
        // brush.kxb".
        QTest::newRow("trimmed and lower-cased") << " Soft Brush " << "soft brush.kxb";
        QTest::newRow("braced id") << kUuid << kUuid.toLower() + ".kxb";
        // Every row below expects an empty name. Each id would climb out of the folder, name an
        // absolute, back-slashed or drive path, be blank, or hold a line break.
        QTest::newRow("parent folder") << "../x" << "";
        QTest::newRow("dots") << ".." << "";
        QTest::newRow("absolute path") << "/etc/passwd" << "";
        QTest::newRow("back slash") << "..\\x" << "";
        QTest::newRow("drive") << "C:x" << "";
        QTest::newRow("empty") << "  " << "";
        QTest::newRow("line break") << "a\nb" << "";
    }

    // The same id gives a name in the system folder through itemFileName and in the user folder
    // through userItemFileName. The index file names depend only on the location.
    void fileNames()
    {
        QFETCH(QString, id);
        QFETCH(QString, name);
        MTestFolder root;
        TestLibrary library(root);
        QCOMPARE(library.itemFileName(id), name.isEmpty() ? QString() : root.filePath(QStringLiteral("system/")) + name);
        QCOMPARE(library.userItemFileName(id), name.isEmpty() ? QString() : root.filePath(QStringLiteral("user/")) + name);
        QCOMPARE(library.indexFileName(MFolders::UserPath), root.filePath(QStringLiteral("user/index.kxl")));
        QCOMPARE(library.indexFileName(MFolders::SystemPath), root.filePath(QStringLiteral("system/index.kxl")));
    }

    // acceptedItemId keeps the id read from the file only when it is a braced UUID, after trimming
    // and upper-casing. Otherwise it takes the file id, and when that too is unusable it makes a
    // new one.
    void acceptedIds_data()
    {
        QTest::addColumn<QString>("readId");
        QTest::addColumn<QString>("fileId");
        QTest::addColumn<QString>("accepted"); // "new": a fresh braced UUID
        QTest::newRow("braced UUID") << kUuid << "NAME" << kUuid;
        // "  {…lower…} " is trimmed and upper-cased into kUuid.
        QTest::newRow("lower case and blanks") << "  " + kUuid.toLower() + " " << "NAME" << kUuid;
        // The all-zero UUID is accepted like any other braced UUID.
        QTest::newRow("null UUID") << "{00000000-0000-0000-0000-000000000000}" << "NAME"
                                   << "{00000000-0000-0000-0000-000000000000}";
        // Without braces the read id is refused, so the file id NAME is used.
        QTest::newRow("without braces") << kUuid.mid(1, 36) << "NAME" << "NAME";
        QTest::newRow("climbing out") << "../../x" << "NAME" << "NAME";
        QTest::newRow("UUID with a path") << kUuid + "/../x" << "NAME" << "NAME";
        QTest::newRow("not hexadecimal") << "{6F9619FF-8B86-D011-B42D-00C04FC964FZ}" << "NAME" << "NAME";
        QTest::newRow("empty") << "" << "NAME" << "NAME";
        // Both the read id and ".." are refused, so a fresh id is made.
        QTest::newRow("nothing usable") << "../x" << ".." << "new";
        QTest::newRow("file id with a separator") << "x" << "A/B" << "new";
    }

    // A "new" result must be a valid upper-case item id. A second call must give a different id,
    // so each call makes a new one.
    void acceptedIds()
    {
        QFETCH(QString, readId);
        QFETCH(QString, fileId);
        QFETCH(QString, accepted);
        const QString id = MParamList::acceptedItemId(readId, fileId);
        if (accepted == QLatin1String("new")) {
            QVERIFY(MParamList::isItemId(id));
            QCOMPARE(id, id.toUpper());
            QVERIFY(id != MParamList::acceptedItemId(readId, fileId));
        } else {
            QCOMPARE(id, accepted);
        }
    }

    void hostileIdsNeverLeaveTheFolder_data()
    {
        // A QVariant, so that the id member can be a number or absent altogether.
        QTest::addColumn<QVariant>("fileId");
        QTest::addColumn<QString>("id");
        QTest::addColumn<int>("logged");
        // Each refused id logs "Invalid id" once and falls back to the file name, PLAIN.
        QTest::newRow("parent folder") << QVariant("../x") << "PLAIN" << 1;
        QTest::newRow("two levels up") << QVariant("../../x") << "PLAIN" << 1;
        QTest::newRow("absolute path") << QVariant(QStringLiteral("/tmp/x")) << "PLAIN" << 1;
        QTest::newRow("not a UUID") << QVariant("{not-a-uuid}") << "PLAIN" << 1;
        QTest::newRow("a number") << QVariant(42) << "PLAIN" << 1;
        // A file without any id member is not logged.
        QTest::newRow("no id") << QVariant() << "PLAIN" << 0;
        // The lower-case UUID read from the file is accepted and stored in upper case.
        QTest::newRow("braced UUID") << QVariant(kUuid.toLower()) << kUuid << 0;
    }

    void hostileIdsNeverLeaveTheFolder()
    {
        QFETCH(QVariant, fileId);
        QFETCH(QString, id);
        QFETCH(int, logged);
        MTestFolder root;
        QVariantMap members{{QStringLiteral("description"), QStringLiteral("hostile")}};
        // The "no id" row writes a file with a description only.
        if (fileId.isValid())
            members.insert(QStringLiteral("id"), fileId);
        root.writeFile(QStringLiteral("user/plain.kxb"), itemJson(members));
        // What the ids would reach from the user folder.
        const QString outside = root.writeFile(QStringLiteral("x.kxb"), "keep");
        const MTestLogWatch log;

        TestLibrary library(root);
        QCOMPARE(library.count(), 1);
        QCOMPARE(library.item(0)->property("id").toString(), id);
        QCOMPARE(log.count(QStringLiteral("System error: Invalid id")), logged);
        // The item's user path is the file it was read from, whatever the file's id said.
        QCOMPARE(library.userFilePath(library.item(0)), root.filePath(QStringLiteral("user/plain.kxb")));

        // Removing the row deletes user/plain.kxb. The file outside must keep its "keep" bytes.
        library.removeAt(0);
        QVERIFY(!QFile::exists(root.filePath(QStringLiteral("user/plain.kxb"))));
        QVERIFY(QFile::exists(outside));
        QCOMPARE(root.readFile(QStringLiteral("x.kxb")), QByteArray("keep"));
    }

    // An item appended with id "../x" has no user path. Removing it drops the row and deletes no
    // file.
    void appendedItemsWithHostileIdsDeleteNothing()
    {
        MTestFolder root;
        const QString outside = root.writeFile(QStringLiteral("x.kxb"), "keep");
        TestLibrary library(root);
        library.append(new LibraryItem(QStringLiteral("../x")));
        QCOMPARE(library.userFilePath(library.item(0)), QString());
        library.removeAt(0);
        QVERIFY(QFile::exists(outside));
        QCOMPARE(library.count(), 0);
    }

    // Each order line is the upper-cased id, " # ", then the trimmed group and "/" and the trimmed
    // description. Without a group there is no "/", and "neither" still ends in "# ".
    void writingTheOrderFile_data()
    {
        QTest::addColumn<QString>("group");
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("line");
        QTest::newRow("group and description") << "basic" << "soft" << "ID1 # basic/soft";
        QTest::newRow("group only") << "basic" << "" << "ID1 # basic/";
        QTest::newRow("description only") << "" << "soft" << "ID1 # soft";
        QTest::newRow("neither") << "" << "" << "ID1 # ";
        QTest::newRow("trimmed") << "  basic " << " soft  " << "ID1 # basic/soft";
    }

    // append writes the order file at once, upper-casing "id1" to "ID1".
    void writingTheOrderFile()
    {
        QFETCH(QString, group);
        QFETCH(QString, description);
        QFETCH(QString, line);
        MTestFolder root;
        TestLibrary library(root);
        library.append(new LibraryItem(QStringLiteral("id1"), group, description));
        QCOMPARE(library.order(), QStringList{"ID1"});
        QCOMPARE(QString::fromUtf8(root.readFile(QStringLiteral("user/index.kxl"))), line + QLatin1Char('\n'));
        // An id no item has is written bare; blank entries are dropped.
        QVERIFY(library.setOrder({QStringLiteral(" ghost "), QStringLiteral("  "), QStringLiteral("ID1")}));
        QCOMPARE(QString::fromUtf8(root.readFile(QStringLiteral("user/index.kxl"))), "ghost\n" + line + QLatin1Char('\n'));
        // readIndex gives back the ids alone, without the comments after '#'.
        QCOMPARE(library.readIndex(MFolders::UserPath), (QStringList{"ghost", "ID1"}));
    }

    // The user Abc hides the system Abc, and the user order abc, def sets the rows.
    void appendAndRemoveKeepTheOrderFile()
    {
        MTestFolder root;
        writeItems(root, QStringLiteral("system"), {"Abc=system abc", "def=system def"});
        writeItems(root, QStringLiteral("user"), {"Abc=user abc"});
        root.writeFile(QStringLiteral("user/index.kxl"), "abc\ndef\n");
        TestLibrary library(root);
        QCOMPARE(library.descriptions(), QStringLiteral("user abc,system def"));

        // An id already in the order, in another case, leaves the file alone.
        root.writeFile(QStringLiteral("user/index.kxl"), "untouched");
        // addId trims and ignores case, so " ABC " is already present and false is returned.
        QVERIFY(!library.addId(QStringLiteral(" ABC ")));
        auto *twin = new LibraryItem(QStringLiteral("Def"), QString(), QStringLiteral("another def"));
        // Appending "Def" next to an existing def adds a third row, but it leaves the order file
        // alone.
        library.append(twin);
        QCOMPARE(root.readFile(QStringLiteral("user/index.kxl")), QByteArray("untouched"));
        QCOMPARE(library.count(), 3);

        // Removing the user item deletes the file it was read from, drops its
        // id from the order (whatever its case there) and keeps the system
        // file, which stays out as the painter left it.
        library.removeAt(library.rowOf(QStringLiteral("abc")));
        QVERIFY(!QFile::exists(root.filePath(QStringLiteral("user/Abc.kxb"))));
        QVERIFY(QFile::exists(root.filePath(QStringLiteral("system/Abc.kxb"))));
        QCOMPARE(library.order(), QStringList{"def"});
        // A left-out id is kept as a "# left out:" comment line in upper case, with the
        // description of the item it had. "def" keeps its description comment.
        QCOMPARE(root.readFile(QStringLiteral("user/index.kxl")), QByteArray("def # system def\n# left out: ABC # user abc\n"));
        // The system Abc does not come back as a row once the user one is removed.
        QCOMPARE(library.findById(QStringLiteral("abc")), &library.fallback);

        // A new item's file is the lower-cased id in the user folder.
        auto *item = new LibraryItem(kUuid, QStringLiteral("g"), QStringLiteral("new"));
        library.append(item);
        // The appended item becomes the current one, and its id joins the end of the order.
        QCOMPARE(library.currentItem(), item);
        QCOMPARE(library.order(), (QStringList{"def", kUuid}));
        const QString path = library.userFilePath(item);
        QCOMPARE(path, root.filePath(QStringLiteral("user/") + kUuid.toLower() + QStringLiteral(".kxb")));
        // The file is written here so that the removal has something to delete.
        root.writeFile(QStringLiteral("user/") + kUuid.toLower() + QStringLiteral(".kxb"), "{}");
        library.removeAt(library.indexOf(item));
        QVERIFY(!QFile::exists(path));
        QCOMPARE(library.order(), QStringList{"def"});

        // A system item leaves its file in place, and stays out.
        library.removeAt(library.indexOf(library.findById(QStringLiteral("def"))));
        QVERIFY(QFile::exists(root.filePath(QStringLiteral("system/def.kxb"))));
        QVERIFY(library.order().isEmpty());
        // With no item left under ABC, its record loses its description.
        QCOMPARE(root.readFile(QStringLiteral("user/index.kxl")),
                 QByteArray("# left out: ABC\n# left out: DEF # system def\n"));
        // def is no longer in the order, so removeId returns false.
        QVERIFY(!library.removeId(QStringLiteral("def")));
        QCOMPARE(library.item(0), twin);
    }

    // Both libraries find and remove rows by id through these.
    void rowsById_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<int>("row");
        QTest::newRow("as read") << "B" << 1;
        QTest::newRow("other case") << "b" << 1;
        QTest::newRow("surrounding blanks") << " b " << -1;
        QTest::newRow("default item") << "DEFAULT" << -1;
        QTest::newRow("unknown") << "zz" << -1;
        QTest::newRow("empty") << "" << -1;
    }

    void rowsById()
    {
        QFETCH(QString, id);
        QFETCH(int, row);
        MTestFolder root;
        writeItems(root, QStringLiteral("user"), {"a=a", "b=b", "c=c"});
        TestLibrary library(root);
        QCOMPARE(library.rowOfId(id), row);
        // removeById succeeds exactly when rowOfId finds the row. It then deletes user/b.kxb and
        // drops b from the order. On a miss nothing changes.
        QCOMPARE(library.removeById(id), row >= 0);
        QCOMPARE(library.ids(), row >= 0 ? QStringLiteral("A,C") : QStringLiteral("A,B,C"));
        QCOMPARE(QFile::exists(root.filePath(QStringLiteral("user/b.kxb"))), row < 0);
        QCOMPARE(library.order().contains(QStringLiteral("b"), Qt::CaseInsensitive), row < 0);
    }

    // The directory at index.kxl makes every write of the order file fail.
    void failedWritesAreReported()
    {
        MTestFolder root;
        writeItems(root, QStringLiteral("system"), {"a=sys a"});
        TestLibrary library(root);
        // A folder where the order file should be: no file can replace it.
        QVERIFY(QDir().mkpath(root.filePath(QStringLiteral("user/index.kxl"))));
        const MTestLogWatch log;
        // setOrder reports the failed write with false but still keeps the new order in memory.
        QVERIFY(!library.setOrder({QStringLiteral("a"), QStringLiteral("b")}));
        QCOMPARE(library.order(), (QStringList{"a", "b"}));
        QVERIFY(!library.removeId(QStringLiteral("b")));
        QCOMPARE(library.order(), QStringList{"a"});
        // addId upper-cases "c" to "C" and appends it even though the write fails.
        QVERIFY(!library.addId(QStringLiteral("c")));
        QCOMPARE(library.order(), (QStringList{"a", "C"}));
        // Each of the three failed writes logs one line naming the file.
        QCOMPARE(log.count(QStringLiteral("System error: Unable to write ") + root.filePath(QStringLiteral("user/index.kxl"))),
                 3);
        QVERIFY(QFileInfo(root.filePath(QStringLiteral("user/index.kxl"))).isDir());
    }

    // An append or a removal whose order file cannot be written tells the
    // painter once, naming the file; the item added is listed at the next
    // load all the same. The sort dialog tells its own failures.
    void failedOrderWritesAreToldAndHideNothing()
    {
        MTestFolder root;
        writeItems(root, QStringLiteral("system"), {"a=sys a"});
        root.writeFile(QStringLiteral("user/index.kxl"), "a\n");
        QStringList told;
        // The notice hook is static and captures a local by reference. It is set back to nullptr
        // below so that no later code calls into a dead local.
        MParamList::setIndexFailureNotice([&told](const QString &text) { told << text; });
        {
            TestLibrary library(root);
            // A folder in the order file's place: no write replaces it, as
            // on a full disk.
            QVERIFY(QFile::remove(root.filePath(QStringLiteral("user/index.kxl"))));
            QVERIFY(QDir().mkpath(root.filePath(QStringLiteral("user/index.kxl"))));
            // The test writes the item file itself, so the next load can find N's file.
            writeItems(root, QStringLiteral("user"), {"n=new"});
            library.append(new LibraryItem(QStringLiteral("N"), QString(), QStringLiteral("new")));
            // The failed write during append gives one notice that names the order file's path.
            QCOMPARE(told.size(), 1);
            QVERIFY2(told.first().contains(root.filePath(QStringLiteral("user/index.kxl"))), qPrintable(told.first()));
            library.removeAt(library.rowOf(QStringLiteral("a")));
            // The removal's failed write gives a second notice.
            QCOMPARE(told.size(), 2);
            QVERIFY(!library.setOrder({QStringLiteral("N")}));
            // A failing setOrder returns false but gives no notice, so the count stays at 2.
            QCOMPARE(told.size(), 2);
            QVERIFY(QDir(root.filePath(QStringLiteral("user/index.kxl"))).removeRecursively());
            // A normal order naming only a replaces the directory. The unnamed N is then listed
            // after it at the next load.
            root.writeFile(QStringLiteral("user/index.kxl"), "a\n");
        }
        MParamList::setIndexFailureNotice(nullptr);
        TestLibrary again(root);
        QCOMPARE(again.descriptions(), QStringLiteral("sys a,new"));
    }

    // No two items share a name, in any case; a name may be kept by its own
    // item, and a numbered one is free.
    void namesAreTakenOnce_data()
    {
        // Names are group/description, compared without case after trimming. The refusal text
        // quotes the trimmed input as given.
        QTest::addColumn<QString>("group");
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("except"); // id of the item renamed
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<QString>("free");
        const QString taken = QStringLiteral("The name basics/round is already taken.");
        // "round" and "round 2" are taken in basics, so the first free numbered name is "round 3".
        QTest::newRow("another item's name") << "basics" << "round" << "" << taken << "round 3";
        QTest::newRow("in another case, with blanks") << " Basics" << "ROUND " << "" << "The name Basics/ROUND is already taken." << "ROUND 3";
        // Item A may keep its own name, so there is no refusal.
        QTest::newRow("the renamed item's own") << "basics" << "round" << "A" << "" << "round";
        QTest::newRow("in another group") << "sketch" << "round" << "" << "" << "round";
        QTest::newRow("no group") << "" << "round" << "" << "" << "round";
        // C has no group, so "plain" without a group is taken, and "plain 2" is free.
        QTest::newRow("a template's, without group") << "" << "plain" << "" << "The name plain is already taken." << "plain 2";
    }

    void namesAreTakenOnce()
    {
        QFETCH(QString, group);
        QFETCH(QString, description);
        QFETCH(QString, except);
        QFETCH(QString, refusal);
        QFETCH(QString, free);
        MTestFolder root;
        TestLibrary library(root);
        library.append(new LibraryItem(QStringLiteral("A"), QStringLiteral("basics"), QStringLiteral("round")));
        library.append(new LibraryItem(QStringLiteral("B"), QStringLiteral("basics"), QStringLiteral("round 2")));
        library.append(new LibraryItem(QStringLiteral("C"), QString(), QStringLiteral("plain")));
        // With no id to except, no item is treated as the one being renamed.
        const QObject *renamed = except.isEmpty() ? nullptr : library.findById(except);
        QCOMPARE(library.nameRefusal(group, description, renamed), refusal);
        // namedItem finds the clashing item exactly when nameRefusal gives a refusal.
        QCOMPARE(library.namedItem(group, description, renamed) != nullptr, !refusal.isEmpty());
        QCOMPARE(library.freeDescription(group, description, renamed), free);
        // Only the rows among() accepts are compared.
        QCOMPARE(library.nameRefusal(group, description, renamed, [](const QObject *) { return false; }), QString());
    }

    // What the painter left out of the order stays out at the next load,
    // while an item no order has named (added since, or by another program)
    // is listed; an item added again is wanted again.
    void leftOutItemsStayOut()
    {
        MTestFolder root;
        writeItems(root, QStringLiteral("system"), {"a=sys a", "b=sys b"});
        writeItems(root, QStringLiteral("user"), {"c=user c"});
        {
            TestLibrary library(root);
            QVERIFY(library.setOrder({QStringLiteral("C"), QStringLiteral("A")}));
            QCOMPARE(library.leftOut(), QStringList{"B"});
        }
        // Readers of the order alone take the record for a comment.
        const QByteArray written = root.readFile(QStringLiteral("user/index.kxl"));
        // indexIds parses the written bytes and skips the "# left out:" line, so it returns C and
        // A.
        QCOMPARE(MParamList::indexIds(written), (QStringList{"C", "A"}));
        // d is added after the order was written, so no order names it yet.
        writeItems(root, QStringLiteral("user"), {"d=user d"});
        {
            TestLibrary library(root);
            // The named C and A come first, then the unnamed d, while B stays out.
            QCOMPARE(library.descriptions(), QStringLiteral("user c,sys a,user d"));
            QCOMPARE(library.leftOut(), QStringList{"B"});
            // A shipped item removed stays out too.
            library.removeAt(library.rowOf(QStringLiteral("a")));
            // B is appended again without a file of its own, so the next load reads the system
            // b.kxb.
            library.append(new LibraryItem(QStringLiteral("B"), QString(), QStringLiteral("sys b")));
        }
        TestLibrary again(root);
        // A was removed, so it stays out, and B is listed again because it was appended.
        QCOMPARE(again.descriptions(), QStringLiteral("user c,user d,sys b"));
        QCOMPARE(again.leftOut(), QStringList{"A"});
    }

    // In IndexOrder mode, reorder() keeps only the rows that the order names. It takes them in the
    // order's sequence and drops the rest.
    void indexOrderDropsTheItemsItLeavesOut()
    {
        MTestFolder root;
        writeItems(root, QStringLiteral("user"), {"a=a", "b=b", "c=c", "d=d"});
        TestLibrary library(root);
        QSortFilterProxyModel view; // follows the rows through the model's signals only
        view.setSourceModel(&library);
        library.setCurrentRow(3);
        // The persistent index starts on a, at row 0.
        const QPersistentModelIndex a = library.index(0, 1);
        const QPointer<QObject> b = library.findById(QStringLiteral("b"));
        const QPointer<QObject> d = library.findById(QStringLiteral("d"));
        const MTestLogWatch log;

        // zz has no item, and the second "C" repeats c, so the rows become C then A.
        QVERIFY(library.setOrder({QStringLiteral("c"), QStringLiteral("zz"), QStringLiteral("a"), QStringLiteral("C")}));
        library.reorder();
        QCOMPARE(library.ids(), QStringLiteral("C,A"));
        QCOMPARE(shownIds(view), QStringLiteral("C,A"));
        // The id with no item is logged once.
        QCOMPARE(log.count(QStringLiteral("System error: Object id not found in list: zz.")), 1);
        // a moves to row 1 and the persistent index follows it.
        QCOMPARE(a.row(), 1);
        QCOMPARE(library.currentRow(), 1);
        // Dropped items are gone for good: no lookup reaches them, their files stay.
        QCOMPARE(library.findById(QStringLiteral("b")), &library.fallback);
        QCOMPARE(library.findById(QStringLiteral("d")), &library.fallback);
        // The dropped items are expected to be deleted once deferred deletions run, which the test
        // checks through the QPointers.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!b);
        QVERIFY(!d);
        QVERIFY(QFile::exists(root.filePath(QStringLiteral("user/b.kxb"))));
        // order() keeps every entry as given, including zz and the repeated C.
        QCOMPARE(library.order(), (QStringList{"c", "zz", "a", "C"}));
    }

    // Keys compare by character code, for example 'B' (0x42) before '_' (0x5F) before 'a' (0x61).
    // Rows with equal keys keep their relative order.
    void sortedOrder_data()
    {
        QTest::addColumn<QStringList>("items"); // "group/description"
        QTest::addColumn<QString>("sorted");
        QTest::newRow("group, then description") << QStringList{"b/x", "a/z", "b/a", "a/y"} << "a/y,a/z,b/a,b/x";
        QTest::newRow("character codes") << QStringList{"/b", "/B", "/a", "/_"} << "/B,/_,/a,/b";
        QTest::newRow("equal keys keep their rows") << QStringList{"a/1", "a/0", "a/1"} << "a/0,a/1,a/1";
        QTest::newRow("one row") << QStringList{"z/z"} << "z/z";
    }

    // The library is built in SortedOrder mode, and each item's id is its index in items.
    void sortedOrder()
    {
        QFETCH(QStringList, items);
        QFETCH(QString, sorted);
        MTestFolder root;
        TestLibrary library(root, MParamList::SortedOrder);
        QSortFilterProxyModel view;
        view.setSourceModel(&library);
        for (int i = 0; i < items.size(); ++i)
            library.append(new LibraryItem(QString::number(i), items.at(i).section(QLatin1Char('/'), 0, 0),
                                           items.at(i).section(QLatin1Char('/'), 1)));
        library.setCurrentRow(0);
        // A persistent index on row 0, column 2. It should follow the same item through the
        // reorder and keep its column.
        const QPersistentModelIndex first = library.index(0, 2);
        QObject *firstItem = library.item(0);
        library.reorder();
        QStringList rows;
        for (int row = 0; row < library.count(); ++row)
            rows.append(library.item(row)->property("group").toString() + QLatin1Char('/')
                        + library.item(row)->property("description").toString());
        QCOMPARE(rows.join(QLatin1Char(',')), sorted);
        QCOMPARE(shownIds(view), library.ids());
        // After the reorder, currentRow reads 0 in every data row.
        QCOMPARE(library.currentRow(), 0);
        QCOMPARE(library.item(first.row()), firstItem);
        QCOMPARE(first.column(), 2);
    }
};

// Runs the tests under a QCoreApplication, which the deferred-delete flush needs. The .moc include
// compiles the Q_OBJECT classes declared in this file.
QTEST_GUILESS_MAIN(TestMParamList)
#include "tst_mparamlist.moc"
