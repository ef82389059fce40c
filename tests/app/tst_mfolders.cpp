/*
 * Checks MFolders against real files in MTestFolder temporary folders: the path and folder-name
 * helpers, removeDirectory with its two flags (remove the folder itself, go into sub-folders), and
 * copyDirectory with its overwrite flag. Each test builds its own tree, calls one operation and
 * checks what is left on disk, including hidden files, symbolic links, a named pipe and a link to
 * a device.
 */
#include "mfolders.h"
#include "mtestfolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <sys/stat.h>

class TestMFolders : public QObject
{
    Q_OBJECT

private slots:
    // Blanks at both ends are trimmed and a "/" is added only when missing, so an empty input
    // becomes "/" alone.
    void folderPath_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("expected");
        QTest::newRow("blanks trimmed") << "  /a/b  " << "/a/b/";
        QTest::newRow("already ends in slash") << "/a/b/" << "/a/b/";
        QTest::newRow("empty") << "" << "/";
    }
    void folderPath()
    {
        QFETCH(QString, input);
        QFETCH(QString, expected);
        QCOMPARE(MFolders::folderPath(input), expected);
    }

    void directoryNames()
    {
        const QStringList names = {"brushes", "cache", "models", "papers", "shaders",
                                   "shapes", "snippets", "swatches", "templates", "textures"};
        // The kinds are the indices 0 to 9 in exactly this order; -1 and 10, just outside on each
        // side, must give an empty string.
        for (int kind = 0; kind < names.size(); ++kind)
            QCOMPARE(MFolders::directoryName(kind), names.at(kind));
        QCOMPARE(MFolders::directoryName(-1), QString());
        QCOMPARE(MFolders::directoryName(10), QString());
    }

    void removeDirectory()
    {
        MTestFolder folder;
        // A folder that does not exist counts as removed and returns true.
        QVERIFY(MFolders::removeDirectory(folder.path() + "missing", true, true));

        // A hidden file and two levels of nesting, so that both the hidden filter and the
        // recursion are exercised.
        folder.writeFile("top/a.data", "a");
        folder.writeFile("top/.hidden", "h");
        folder.writeFile("top/sub/b.data", "b");
        folder.writeFile("top/sub/deeper/c.data", "c");
        // Not recursive: files go, sub-folders stay, and the folder itself cannot go.
        QVERIFY(!MFolders::removeDirectory(folder.path() + "top", true, false));
        QVERIFY(!QFile::exists(folder.filePath("top/a.data")));
        QVERIFY(!QFile::exists(folder.filePath("top/.hidden")));
        // The file two levels down survives a call that does not go into sub-folders.
        QVERIFY(QFile::exists(folder.filePath("top/sub/deeper/c.data")));
        // Recursive, keeping the folder: everything inside goes.
        QVERIFY(MFolders::removeDirectory(folder.path() + "top", false, true));
        QVERIFY(QDir(folder.path() + "top").exists());
        // Hidden is passed so that a leftover dot file would also make this fail.
        QVERIFY(QDir(folder.path() + "top").isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
        // With both flags set the now empty folder itself goes.
        QVERIFY(MFolders::removeDirectory(folder.path() + "top", true, true));
        QVERIFY(!QDir(folder.path() + "top").exists());
    }

    void removeDirectoryNeverFollowsLinks()
    {
        MTestFolder outside;
        outside.writeFile("keep.txt", "precious");
        MTestFolder folder;
        folder.writeFile("cache/x.data", "x");
        QVERIFY(QFile::link(outside.path(), folder.filePath("cache/link")));
        // The link entry inside cache must be deleted as an entry, not followed into the outside
        // folder.
        QVERIFY(MFolders::removeDirectory(folder.path() + "cache", false, true));
        QCOMPARE(outside.readFile("keep.txt"), QByteArray("precious"));
        QVERIFY(!QFileInfo(folder.filePath("cache/link")).isSymLink());

        // The folder itself a link: emptying it removes nothing, removing it
        // removes the link alone, with or without a final "/".
        QVERIFY(QFile::link(outside.path(), folder.filePath("linked")));
        QVERIFY(!MFolders::removeDirectory(folder.filePath("linked") + "/", false, true));
        QVERIFY(!MFolders::removeDirectory(folder.filePath("linked"), false, true));
        QVERIFY(QFileInfo(folder.filePath("linked")).isSymLink());
        // With the first flag set the link itself is removed, even when the path ends in "/".
        QVERIFY(MFolders::removeDirectory(folder.filePath("linked") + "/", true, true));
        QVERIFY(!QFileInfo(folder.filePath("linked")).isSymLink());
        QCOMPARE(outside.readFile("keep.txt"), QByteArray("precious"));
    }

    void copyDirectory()
    {
        MTestFolder source, target;
        source.writeFile("a.txt", "new a");
        source.writeFile("b.txt", "new b");
        source.writeFile("sub/c.txt", "c");
        // Files that are none are left behind, without waiting on them.
        QVERIFY(::mkfifo(QFile::encodeName(source.filePath("pipe.txt")).constData(), 0600) == 0);
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), source.filePath("zero.txt")));
        target.writeFile("a.txt", "old a");
        // Without overwrite: the existing a.txt keeps its old bytes, b.txt is added, and
        // sub-folders are not copied.
        MFolders::copyDirectory(source.path(), target.path(), false);
        QCOMPARE(target.readFile("a.txt"), QByteArray("old a"));
        QCOMPARE(target.readFile("b.txt"), QByteArray("new b"));
        QVERIFY(!QFile::exists(target.filePath("sub/c.txt")));
        QVERIFY(!QFileInfo::exists(target.filePath("pipe.txt")) && !QFileInfo::exists(target.filePath("zero.txt")));
        // With overwrite the newer a.txt replaces the old one.
        MFolders::copyDirectory(source.path(), target.path(), true);
        QCOMPARE(target.readFile("a.txt"), QByteArray("new a"));
        // Copying a folder onto itself must leave its files intact rather than truncating them.
        MFolders::copyDirectory(source.path(), source.path(), true);
        QCOMPARE(source.readFile("a.txt"), QByteArray("new a"));
    }
};

QTEST_MAIN(TestMFolders)
#include "tst_mfolders.moc"
