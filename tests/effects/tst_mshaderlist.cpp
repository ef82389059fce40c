/*
 * Checks MShaderList, which loads effect files from a system folder and a user folder into rows
 * sorted by group and then description. Each Library fixture builds a fresh pair of folders under
 * a temporary root, and load() creates a new list from them. Files are written as JSON with the
 * source in Base64, and an MTestLogWatch created before load() counts the messages the load
 * writes. The checks cover sorting, skipped and damaged files, the default effect, id lookups,
 * removal, save locations, and system effects taking precedence over user files with the same id.
 */
#include "mparamlist.h"
#include "mfolders.h"
#include "mshader.h"
#include "mshaderlist.h"
#include "mtestfolder.h"
#include "mtestlogwatch.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

namespace {
QString uuid(int n)
{
    // The number is zero-padded to 12 digits, so uuid(7) is
    // "{00000000-0000-4000-8000-000000000007}", a braced id that stays the same in upper case.
    return QStringLiteral("{00000000-0000-4000-8000-%1}").arg(n, 12, 10, QLatin1Char('0'));
}

// Writes an effect file "<folder>/<lower-case id>.kxs" as another program
// would: group and description as given, the source in Base64.
QString writeEffect(const MTestFolder &root, const QString &folder, const QString &id, const QString &group,
                    const QString &description, const QString &source = QStringLiteral("@main"))
{
    const QJsonObject json{{QStringLiteral("id"), id},
                           {QStringLiteral("group"), group},
                           {QStringLiteral("description"), description},
                           {QStringLiteral("source"), QString::fromLatin1(source.toUtf8().toBase64())},
                           {QStringLiteral("type"), 0}};
    // The file takes the lower-case id as its name.
    return root.writeFile(folder + QLatin1Char('/') + id.toLower() + QStringLiteral(".kxs"), QJsonDocument(json).toJson());
}

QString rows(const MShaderList &library)
{
    QStringList list;
    for (int row = 0; row < library.rowCount(); ++row)
        list << library.shaderAt(row)->group() + QLatin1Char('/') + library.shaderAt(row)->description();
    return list.join(QLatin1Char(','));
}

// load() replaces any earlier list, and the unique_ptr owns the current one.
struct Library
{
    MTestFolder root;
    std::unique_ptr<MShaderList> list;

    Library()
    {
        QDir().mkpath(root.filePath(QStringLiteral("system")));
        QDir().mkpath(root.filePath(QStringLiteral("user")));
    }
    MShaderList &load()
    {
        list.reset(new MShaderList(root.filePath(QStringLiteral("system")), root.filePath(QStringLiteral("user"))));
        return *list;
    }
};
} // namespace

class TestMShaderList : public QObject
{
    Q_OBJECT

private slots:
    void rowsAreSortedByGroupThenDescription_data()
    {
        QTest::addColumn<QStringList>("system"); // "group/description"
        QTest::addColumn<QStringList>("user");
        QTest::addColumn<QString>("userIndex"); // null: none
        QTest::addColumn<QString>("rows");
        QTest::newRow("both folders") << QStringList{"color/tint", "filters/blur", "color/invert"}
                                      << QStringList{"color/grayscale", "brush engines/grain"} << QString()
                                      << "brush engines/grain,color/grayscale,color/invert,color/tint,filters/blur";
        // Group and description are read in lower case before sorting.
        QTest::newRow("names read in lower case") << QStringList{"Zeta/B", "alpha/a"} << QStringList() << QString()
                                                  << "alpha/a,zeta/b";
        // An empty group is read as "basics" and an empty description as "brush shader".
        QTest::newRow("empty names") << QStringList{"/x", "g/"} << QStringList() << QString()
                                     << "basics/x,g/brush shader";
        // An order file names no item out: the sort alone orders them.
        QTest::newRow("the order file hides nothing, the sort orders") << QStringList{"a/3", "a/2", "a/1"} << QStringList()
                                                                       << "%3\n%1\n" << "a/1,a/2,a/3";
    }

    void rowsAreSortedByGroupThenDescription()
    {
        QFETCH(QStringList, system);
        QFETCH(QStringList, user);
        QFETCH(QString, userIndex);
        QFETCH(QString, rows);
        Library fixture;
        int n = 0;
        for (const QString &entry : system)
            writeEffect(fixture.root, QStringLiteral("system"), uuid(++n), entry.section(QLatin1Char('/'), 0, 0),
                        entry.section(QLatin1Char('/'), 1));
        for (const QString &entry : user)
            writeEffect(fixture.root, QStringLiteral("user"), uuid(++n), entry.section(QLatin1Char('/'), 0, 0),
                        entry.section(QLatin1Char('/'), 1));
        if (!userIndex.isNull())
            fixture.root.writeFile(QStringLiteral("user/index.kxl"), QString(userIndex).replace(QStringLiteral("%1"), uuid(1)).replace(QStringLiteral("%3"), uuid(3)).toUtf8());
        // The watch is created before load() so that it records the load's messages.
        const MTestLogWatch log;
        MShaderList &library = fixture.load();
        QCOMPARE(::rows(library), rows);
        // After loading, the first row is the current one.
        QCOMPARE(library.currentRow(), 0);
        QCOMPARE(library.current(), library.shaderAt(0));
        QCOMPARE(log.count(QStringLiteral("Shaders loaded: %1 shaders.").arg(library.rowCount())), 1);
        QCOMPARE(log.count(QStringLiteral("System error")), 0);
        QCOMPARE(library.mimeTypes(), QStringList{"application/vnd.vantorel.shader"});
    }

    // Files of the user's library whose source is not Base64 or not text are
    // read as an import reads them: not listed, each named in the log, and
    // the good ones load beside them, the index naming them all.
    void badUserFilesAreSkippedAndNamed()
    {
        Library fixture;
        writeEffect(fixture.root, QStringLiteral("system"), uuid(1), QStringLiteral("color"), QStringLiteral("tint"));
        writeEffect(fixture.root, QStringLiteral("user"), uuid(2), QStringLiteral("mine"), QStringLiteral("good"));
        // Three kinds of bad source: text that isn't Base64, Base64 of bytes that aren't valid
        // text, and a number.
        const QList<QPair<QString, QJsonValue>> bad{
            {QStringLiteral("not base64"), QStringLiteral("@@@ not base64 @@@")},
            {QStringLiteral("binary"), QString::fromLatin1(QByteArray("\x01\x02\xff\xfe\x00zz", 7).toBase64())},
            {QStringLiteral("a number"), 42}};
        QStringList paths;
        QString index = uuid(1) + QLatin1Char('\n') + uuid(2) + QLatin1Char('\n');
        for (int i = 0; i < bad.size(); ++i) {
            const QString id = uuid(3 + i);
            const QJsonObject json{{QStringLiteral("id"), id},
                                   {QStringLiteral("group"), QStringLiteral("mine")},
                                   {QStringLiteral("description"), bad.at(i).first},
                                   {QStringLiteral("source"), bad.at(i).second},
                                   {QStringLiteral("type"), 0}};
            paths << fixture.root.writeFile(QStringLiteral("user/") + id.toLower() + QStringLiteral(".kxs"),
                                            QJsonDocument(json).toJson());
            index += id + QLatin1Char('\n');
        }
        fixture.root.writeFile(QStringLiteral("user/index.kxl"), index.toUtf8());
        const MTestLogWatch log;
        MShaderList &library = fixture.load();
        QCOMPARE(::rows(library), QStringLiteral("color/tint,mine/good"));
        for (const QString &path : paths)
            QVERIFY2(log.count(QStringLiteral("Not an effect file: %1").arg(path)) == 1, qPrintable(log.lines().join('\n')));
        QCOMPARE(log.count(QStringLiteral("Shaders loaded: 2 shaders.")), 1);
    }

    void twoEmptyFolders()
    {
        Library fixture;
        const MTestLogWatch log;
        MShaderList &library = fixture.load();
        QCOMPARE(library.rowCount(), 1);
        MShader *shader = library.shaderAt(0);
        QCOMPARE(shader->description(), QStringLiteral("Default effect"));
        QCOMPARE(shader->group(), QStringLiteral("basic"));
        QCOMPARE(shader->source(), QStringLiteral("@main"));
        QVERIFY(shader != library.defaultShader());
        QCOMPARE(library.find(shader->id()), shader);
        QCOMPARE(library.currentRow(), 0);
        QCOMPARE(log.count(QStringLiteral(
                     "System error: Shader system and user directories are empty. Adding a default shader.")),
                 1);
        QCOMPARE(log.count(QStringLiteral("Shaders loaded: 1 shaders.")), 1);
        // The stand-in row is not saved.
        QCOMPARE(QDir(fixture.root.filePath(QStringLiteral("user"))).entryList(QDir::Files), QStringList());
    }

    void defaultItem()
    {
        Library fixture;
        // The file is not valid JSON and sits in the user folder.
        const QString broken = fixture.root.writeFile(QStringLiteral("user/") + uuid(1).toLower() + ".kxs", "{ broken");
        const MTestLogWatch log;
        MShaderList &library = fixture.load();
        // An unreadable file is no row; the library is then empty.
        QCOMPARE(library.rowCount(), 0);
        QCOMPARE(log.count(QStringLiteral("System error: Unable to load shader ") + broken), 1);
        QCOMPARE(log.count(QStringLiteral("System error: Not an effect file: ") + broken), 1);
        MShader *fallback = library.defaultShader();
        QVERIFY(fallback);
        QCOMPARE(fallback->description(), QStringLiteral("Default effect"));
        QCOMPARE(fallback->group(), QStringLiteral("basic"));
        QCOMPARE(fallback->source(), QStringLiteral("@main"));
        QVERIFY(MParamList::isItemId(fallback->id()));
        QCOMPARE(library.current(), fallback);
        QVERIFY(!library.shaderAt(0));
        QVERIFY(!library.shaderAt(-1));
        // Callers that need a row get null; the table lookup stands in the default.
        QVERIFY(!library.find(uuid(1)));
        QVERIFY(!library.find(fallback->id()));
        QCOMPARE(library.findById(uuid(1)), fallback);
        QCOMPARE(library.rowOfId(fallback->id()), -1);
        // The painter's damaged file is set aside whole, never deleted.
        QVERIFY(!QFile::exists(broken));
        QFile aside(broken + QStringLiteral(".damaged"));
        QVERIFY(aside.open(QIODevice::ReadOnly));
        QCOMPARE(aside.readAll(), QByteArray("{ broken"));
    }

    void lookups_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<bool>("found");     // by find
        QTest::addColumn<bool>("foundInRow"); // by rowOfId and remove
        const QString id = uuid(7);
        QTest::newRow("as stored") << id << true << true;
        QTest::newRow("lower case") << id.toLower() << true << true;
        // find() ignores surrounding blanks and case; rowOfId() and remove() ignore case but not
        // blanks.
        QTest::newRow("surrounding blanks") << " " + id.toLower() + "\t" << true << false;
        QTest::newRow("another id") << uuid(8) << false << false;
        QTest::newRow("empty") << "" << false << false;
    }

    void lookups()
    {
        QFETCH(QString, id);
        QFETCH(bool, found);
        QFETCH(bool, foundInRow);
        Library fixture;
        writeEffect(fixture.root, QStringLiteral("system"), uuid(1), QStringLiteral("a"), QStringLiteral("first"));
        const QString userFile = writeEffect(fixture.root, QStringLiteral("user"), uuid(7), QStringLiteral("b"),
                                             QStringLiteral("second"));
        MShaderList &library = fixture.load();
        MShader *shader = library.shaderAt(1);
        QCOMPARE(shader->description(), QStringLiteral("second"));
        QCOMPARE(library.find(id), found ? shader : nullptr);
        QCOMPARE(library.rowOfId(id), foundInRow ? 1 : -1);
        QCOMPARE(library.remove(id), foundInRow);
        QCOMPARE(library.rowCount(), foundInRow ? 1 : 2);
        // Removing a user effect also deletes its file.
        QCOMPARE(QFile::exists(userFile), !foundInRow);
        QCOMPARE(rows(library), foundInRow ? QStringLiteral("a/first") : QStringLiteral("a/first,b/second"));
    }

    void removingASystemEffectKeepsItsFile()
    {
        Library fixture;
        const QString file = writeEffect(fixture.root, QStringLiteral("system"), uuid(1), QStringLiteral("a"),
                                         QStringLiteral("first"));
        MShaderList &library = fixture.load();
        // Removing a system effect drops the row but keeps the file; a second remove finds nothing
        // and returns false.
        QVERIFY(library.remove(uuid(1)));
        QCOMPARE(library.rowCount(), 0);
        QVERIFY(QFile::exists(file));
        QVERIFY(!library.remove(uuid(1)));
    }

    // An effect the library read, or one made for it, is saved into the
    // library's user folder; one of no library into the user's effect folder.
    void effectsAreSavedIntoTheirLibrarysUserFolder()
    {
        Library fixture;
        writeEffect(fixture.root, QStringLiteral("user"), uuid(1), QStringLiteral("a"), QStringLiteral("mine"));
        MShaderList &library = fixture.load();
        const auto inUserFolder = [&](const QString &id) {
            // cleanPath folds the double slash, so the paths compare equal however they were
            // joined.
            return QDir::cleanPath(fixture.root.filePath(QStringLiteral("user/")) + QLatin1Char('/') + id.toLower()
                                   + QStringLiteral(".kxs"));
        };
        MShader *read = library.find(uuid(1));
        QVERIFY(read);
        QCOMPARE(QDir::cleanPath(read->fileName()), inUserFolder(uuid(1)));
        read->set_description(QStringLiteral("renamed"));
        QVERIFY(read->save());
        MShader again;
        QVERIFY(again.load(inUserFolder(uuid(1))));
        QCOMPARE(again.description(), QStringLiteral("renamed"));

        MShader made;
        made.reset();
        // Once a library is set, fileName points into that library's user folder; clearing it
        // points back to the user effects directory.
        made.setLibrary(&library);
        QCOMPARE(QDir::cleanPath(made.fileName()), inUserFolder(made.id()));
        QVERIFY(made.save());
        QVERIFY(QFile::exists(inUserFolder(made.id())));
        made.setLibrary(nullptr);
        QCOMPARE(made.fileName(), MFolders::shadersDirectory(MFolders::UserPath) + made.id().toLower() + ".kxs");
    }

    void systemEffectsWinOverUserFiles()
    {
        Library fixture;
        writeEffect(fixture.root, QStringLiteral("system"), uuid(1), QStringLiteral("color"), QStringLiteral("system tint"),
                    QStringLiteral("@main\nf_color = vec4(1.0);"));
        const QString userCopy = writeEffect(fixture.root, QStringLiteral("user"), uuid(1), QStringLiteral("color"),
                                             QStringLiteral("my tint"), QStringLiteral("@main\nf_color = vec4(0.5);"));
        writeEffect(fixture.root, QStringLiteral("user"), uuid(2), QStringLiteral("color"), QStringLiteral("my own"));
        const QByteArray userBytes = fixture.root.readFile(QStringLiteral("user/") + uuid(1).toLower() + ".kxs");
        const MTestLogWatch log;
        MShaderList &library = fixture.load();
        // When the ids match, the system file wins: its source and location are used, and the user
        // file with the same id is left unchanged and is not listed.
        QCOMPARE(rows(library), QStringLiteral("color/my own,color/system tint"));
        QCOMPARE(library.find(uuid(1))->source(), QStringLiteral("@main\nf_color = vec4(1.0);"));
        QCOMPARE(MParamList::itemFile(library.find(uuid(1))).location, int(MFolders::SystemPath));
        // The user's file stays as it was, and the log says why it is not used.
        QCOMPARE(fixture.root.readFile(QStringLiteral("user/") + uuid(1).toLower() + ".kxs"), userBytes);
        QCOMPARE(log.count(QStringLiteral("The user file %1 has the id of a system shader and is not used.").arg(userCopy)), 1);
        QCOMPARE(log.count(QStringLiteral("System error")), 0);
    }

    void idsOfFilesAreBracedUuids_data()
    {
        QTest::addColumn<QString>("idInFile");
        QTest::addColumn<QString>("id"); // of the row
        QTest::addColumn<int>("logged");
        // A braced id is read in any case and stored in upper case. An invalid id is logged and
        // replaced by the id taken from the file name, uuid(3). A different valid braced id is
        // used as it is, even though the file name says otherwise.
        QTest::newRow("braced UUID in lower case") << uuid(3).toLower() << uuid(3) << 0;
        QTest::newRow("no id") << "" << uuid(3) << 1;
        QTest::newRow("climbing out") << "../../x" << uuid(3) << 1;
        QTest::newRow("UUID without braces") << uuid(4).mid(1, 36) << uuid(3) << 1;
        QTest::newRow("another braced UUID") << uuid(4) << uuid(4) << 0;
    }

    void idsOfFilesAreBracedUuids()
    {
        QFETCH(QString, idInFile);
        QFETCH(QString, id);
        QFETCH(int, logged);
        Library fixture;
        const QString path = writeEffect(fixture.root, QStringLiteral("user"), uuid(3), QStringLiteral("g"),
                                         QStringLiteral("d"));
        // The file is read back, only its "id" value is replaced, and it is rewritten in place.
        QJsonObject json = QJsonDocument::fromJson(fixture.root.readFile(QStringLiteral("user/") + uuid(3).toLower() + ".kxs")).object();
        json.insert(QStringLiteral("id"), idInFile);
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(QJsonDocument(json).toJson());
        file.close();
        const MTestLogWatch log;
        MShaderList &library = fixture.load();
        QCOMPARE(library.rowCount(), 1);
        QCOMPARE(library.shaderAt(0)->id(), id);
        QCOMPARE(log.count(QStringLiteral("System error: Invalid id")), logged);
    }
};

QTEST_GUILESS_MAIN(TestMShaderList)
#include "tst_mshaderlist.moc"
