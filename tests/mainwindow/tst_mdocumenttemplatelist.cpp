// Document templates: their file, and the library that lists them by size.

#include "mdocumenttemplate.h"
#include "mdocumenttemplatelist.h"
#include "mfolders.h"
#include "mlogger.h"
#include "msettings.h"
#include "mtestfolder.h"
#include "mtestlogwatch.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include <memory>

namespace {
// Only the id and the two sides are written, so every other field of a template read from this
// file must come from the template's own defaults.
QByteArray templateFile(const QString &id, int width, int height)
{
    return QJsonDocument(QJsonObject{{"id", id}, {"width", width}, {"height", height}}).toJson();
}

// Turns each row into "WIDTHxHEIGHT" in the list's row order, so a test can compare the whole
// order in one step; a list of 800x600 then 1920x1080 gives {"800x600", "1920x1080"}.
QStringList sizes(const MDocumentTemplateList *list)
{
    QStringList texts;
    for (int row = 0; row < list->count(); ++row)
        texts << QStringLiteral("%1x%2").arg(list->templateAt(row)->width()).arg(list->templateAt(row)->height());
    return texts;
}
} // namespace

// Each test starts from cleared settings, a new folder with empty system/ and user/ subfolders,
// and an emptied user templates directory.
class TestDocumentTemplateList : public QObject
{
    Q_OBJECT

private:
    // Recreated in init, so files written by one test never reach the next.
    std::unique_ptr<MTestFolder> folder;

    // These two folders are handed to MDocumentTemplateList, system first and user second.
    QString systemDir() const { return folder->path() + QStringLiteral("system/"); }
    QString userDir() const { return folder->path() + QStringLiteral("user/"); }

private slots:
    void initTestCase() {}

    void init()
    {
        // reading sets the default sides to 900x700, and clearing the settings keeps those values
        // from reaching later tests.
        MSettings::instance()->clear();
        folder.reset(new MTestFolder);
        QVERIFY(QDir().mkpath(systemDir()));
        QVERIFY(QDir().mkpath(userDir()));
        // save() writes new templates here rather than into the test folder, so
        // savingTwiceWritesOneFile could count files from earlier tests without this step.
        QDir(MFolders::templatesDirectory(MFolders::UserPath)).removeRecursively();
    }

    void defaults()
    {
        MDocumentTemplate t;
        QVERIFY(MParamList::isItemId(t.id()));
        QCOMPARE(t.description(), QStringLiteral("Default 1000x1000 document"));
        QCOMPARE(QSize(t.width(), t.height()), QSize(1000, 1000));
        QCOMPARE(t.margin(), 20);
        QCOMPARE(t.autoExtent(), false);
        QCOMPARE(t.paperType(), 1);
        QCOMPARE(t.paperName(), QStringLiteral("paper-01.jpg"));
        QCOMPARE(t.paperColor(), QColor(Qt::white));
        QVERIFY(t.fileName().isEmpty());
    }

    // outOfRange is the number of "out of range" log lines expected, one for each side that is
    // refused. For example, "huge sides" refuses both sides and so logs twice. A fractional width
    // such as 800.9 is cut down to 800 without a log line.
    void reading_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<bool>("autoExtent");
        QTest::addColumn<QString>("description");
        QTest::addColumn<int>("outOfRange");

        // The settings give height 700 to files that lack one.
        QTest::newRow("fractional width") << QByteArray("{\"width\": 800.9}") << 800 << 700 << false
                                          << "800 x 700" << 0;
        // A JSON array still loads successfully, and every field then takes its default.
        QTest::newRow("not an object") << QByteArray("[1, 2]") << 900 << 700 << false << "900 x 700" << 0;
        // A numeric 1 is not a JSON bool, so autoExtent stays false while the other keys still
        // apply.
        QTest::newRow("auto extent as a number")
            << QByteArray("{\"width\": 10, \"height\": 20, \"autoExtent\": 1, \"description\": \"d\"}") << 10 << 20
            << false << "d" << 0;
        QTest::newRow("auto extent on") << QByteArray("{\"autoExtent\": true}") << 900 << 700 << true << "900 x 700"
                                        << 0;
        // Sides beyond what the dialog offers, or below one pixel, take the
        // defaults (logged) instead of becoming undefined ints.
        QTest::newRow("width beyond an int") << QByteArray("{\"width\": 8888888888}") << 900 << 700 << false
                                             << "900 x 700" << 1;
        // Together with the last row, this places the limit exactly: 1000000 is kept, while
        // 1000001 falls back to 700 and is logged.
        QTest::newRow("height past the dialog's largest")
            << QByteArray("{\"width\": 10, \"height\": 1000001}") << 10 << 700 << false << "10 x 700" << 1;
        QTest::newRow("huge sides") << QByteArray("{\"width\": -1e300, \"height\": 1e300}") << 900 << 700 << false
                                    << "900 x 700" << 2;
        // 0.5 is below one pixel, so the width falls back to 900.
        QTest::newRow("half a pixel, and the largest side")
            << QByteArray("{\"width\": 0.5, \"height\": 1000000}") << 900 << 1000000 << false << "900 x 1000000"
            << 1;
    }

    // The watch is made after the template is built, so only messages logged by load() are
    // counted.
    void reading()
    {
        QFETCH(QByteArray, json);
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(bool, autoExtent);
        QFETCH(QString, description);
        QFETCH(int, outOfRange);
        MSettings::instance()->set_defaultWidth(900);
        MSettings::instance()->set_defaultHeight(700);
        const QString path = folder->writeFile(QStringLiteral("a.kxt"), json);
        MDocumentTemplate t;
        const MTestLogWatch log;
        QVERIFY(t.load(path));
        QCOMPARE(log.count(QStringLiteral("out of range")), outOfRange);
        QCOMPARE(t.fileName(), path);
        QCOMPARE(t.width(), width);
        QCOMPARE(t.height(), height);
        QCOMPARE(t.autoExtent(), autoExtent);
        QCOMPARE(t.description(), description);
        QVERIFY(MParamList::isItemId(t.id()));
        QCOMPARE(t.paperName(), QStringLiteral("paper-01.jpg"));
        QCOMPARE(t.paperColor(), QColor(Qt::white));
    }

    // A failed load returns false and leaves both the id and the empty file name untouched.
    void missingFileLeavesTheTemplate()
    {
        MDocumentTemplate t;
        const QString id = t.id();
        QVERIFY(!t.load(folder->filePath(QStringLiteral("none.kxt"))));
        QCOMPARE(t.id(), id);
        QVERIFY(t.fileName().isEmpty());
    }

    // A new template lands in the user folder under its id, and stays there.
    void savingTwiceWritesOneFile()
    {
        // The first save takes its path from the user templates directory plus the lowercased id.
        // The second save reuses that path, so the directory still holds one file. The colour is
        // written as #rrggbb, so (10, 20, 30) becomes #0a141e.
        MDocumentTemplate t;
        t.set_width(640);
        t.set_autoExtent(true);
        t.set_paperColor(QColor(10, 20, 30));
        QVERIFY(t.save());
        const QString first = t.fileName();
        QCOMPARE(first, MFolders::templatesDirectory(MFolders::UserPath) + t.id().toLower() + ".kxt");
        QFile file(first);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QJsonObject json = QJsonDocument::fromJson(file.readAll()).object();
        file.close();
        QCOMPARE(json.keys().size(), 9);
        QVERIFY(json.value("autoExtent").isBool());
        QCOMPARE(json.value("paperColor").toString(), QStringLiteral("#0a141e"));
        t.set_width(641);
        QVERIFY(t.save());
        QCOMPARE(t.fileName(), first);
        QCOMPARE(QDir(MFolders::templatesDirectory(MFolders::UserPath)).entryList({"*.kxt"}).size(), 1);
        MDocumentTemplate back;
        QVERIFY(back.load(first));
        QCOMPARE(back.id(), t.id());
        QCOMPARE(back.width(), 641);
        QCOMPARE(back.paperColor(), QColor(10, 20, 30));
    }

    // The parent folders do not exist, and this save fails instead of creating them.
    void saveFailsOnAnUnwritablePath()
    {
        MDocumentTemplate t;
        t.set_fileName(folder->path() + QStringLiteral("missing/folder/t.kxt"));
        QVERIFY(!t.save());
    }

    // With no template files found, the list holds one built-in template with no file name, and
    // row 0 is selected.
    void emptyFoldersGiveOneDefaultTemplate()
    {
        MDocumentTemplateList list(systemDir(), userDir());
        QCOMPARE(list.count(), 1);
        MDocumentTemplate *t = list.templateAt(0);
        QCOMPARE(t->description(), QStringLiteral("Default 1000x1000 document"));
        QCOMPARE(QSize(t->width(), t->height()), QSize(1000, 1000));
        QVERIFY(t->fileName().isEmpty());
        QCOMPARE(list.currentRow(), 0);
        // Out of range rows read the library's default.
        QVERIFY(list.item(5));
    }

    // The user's 800x600 template comes first, ahead of both system files, so the order follows
    // size rather than folder.
    void listedBySize()
    {
        const QString a = "{11111111-2222-4333-8444-555555555555}";
        const QString b = "{AAAAAAAA-BBBB-4CCC-8DDD-EEEEEEEEEEEE}";
        const QString c = "{12345678-1234-4234-8234-123456789ABC}";
        folder->writeFile("system/" + a.toLower() + ".kxt", templateFile(a, 1920, 1080));
        folder->writeFile("system/" + b.toLower() + ".kxt", templateFile(b, 800, 1200));
        folder->writeFile("user/" + c.toLower() + ".kxt", templateFile(c, 800, 600));
        MDocumentTemplateList list(systemDir(), userDir());
        QCOMPARE(sizes(&list), QStringList({"800x600", "800x1200", "1920x1080"}));
        QCOMPARE(list.currentRow(), 0);
    }
};

// The class is declared with Q_OBJECT inside this .cpp file, so its moc output must be included
// here.
QTEST_MAIN(TestDocumentTemplateList)
#include "tst_mdocumenttemplatelist.moc"
