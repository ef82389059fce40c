/*
 * Tests which refusal MShaderCacheCheck gives for a shader cache folder, reading the file system's
 * state through fakeStatus, which fills a statvfs record from the shared s_room. Each refusal_data
 * row says what stands at the folder and how much room there is; refusal() makes that on disk,
 * loads s_room and compares the answer. checkTurnsTheCachesOff points the cache home at a test
 * folder, checks both folder names, then runs check with plenty of room and with none. s_room must
 * be set before each call, because fakeStatus reads it at call time.
 */
#include "mshadercachecheck.h"
#include "mtestfolder.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include <cstring>

#include <sys/statvfs.h>

// Whether a shader cache folder can take the caches, its file system's state
// given by a stand-in for statvfs: a disk or a read-only mount need not be
// made to be seen.
namespace {
struct Room
{
    qint64 freeBytes = 0;
    unsigned long files = 0;
    unsigned long freeFiles = 0;
    bool readOnly = false;
};
// Shared between the test slots and fakeStatus; no slot resets it, so each call site sets it
// first.
Room s_room;

// Ignores the path, so every folder or parent the check asks about gets the same answer.
int fakeStatus(const char *path, struct statvfs *status)
{
    Q_UNUSED(path)
    std::memset(status, 0, sizeof(*status));
    status->f_frsize = 4096;
    status->f_bsize = 4096;
    // Bytes become whole 4096-byte blocks, rounding down: 10000 bytes gives 2 blocks, reported as
    // 8192 bytes.
    status->f_bavail = fsblkcnt_t(s_room.freeBytes / 4096);
    // Same count in both fields, so the result does not depend on which of them the check reads;
    // the same holds for the two free-file fields below.
    status->f_bfree = status->f_bavail;
    status->f_files = s_room.files;
    status->f_favail = s_room.freeFiles;
    status->f_ffree = s_room.freeFiles;
    status->f_flag = s_room.readOnly ? ST_RDONLY : 0;
    return 0;
}

// 8 << 30 is 8589934592 bytes; rows given this much expect only Taken, ReadOnly, Link, NotFolder
// or Unmakeable, never Full.
constexpr qint64 kPlenty = qint64(8) << 30;
} // namespace

// Lets Refusal serve as a QTest column type and pass through QFETCH.
Q_DECLARE_METATYPE(MShaderCacheCheck::Refusal)

class TestMShaderCacheCheck : public QObject
{
    Q_OBJECT

private slots:
    void refusal_data()
    {
        QTest::addColumn<QString>("made"); // what stands at the folder: "folder", "link", "file" or nothing
        QTest::addColumn<QString>("below"); // the folder, relative to what was made
        QTest::addColumn<qint64>("freeBytes");
        QTest::addColumn<int>("freeFiles");
        QTest::addColumn<bool>("readOnly");
        QTest::addColumn<MShaderCacheCheck::Refusal>("refusal");
        // Rows at exactly this value expect Taken and rows 4096 below expect Full, so the margin
        // itself still counts as room.
        const qint64 least = MShaderCacheCheck::LeastRoom;
        QTest::newRow("room") << "folder" << "" << kPlenty << 100000 << false << MShaderCacheCheck::Taken;
        QTest::newRow("missing, made later") << "folder" << "/a/b" << kPlenty << 100000 << false
                                             << MShaderCacheCheck::Taken;
        QTest::newRow("full") << "folder" << "" << qint64(0) << 100000 << false << MShaderCacheCheck::Full;
        QTest::newRow("under the margin") << "folder" << "/missing" << least - 4096 << 100000 << false
                                          << MShaderCacheCheck::Full;
        QTest::newRow("at the margin") << "folder" << "" << least << 100000 << false << MShaderCacheCheck::Taken;
        QTest::newRow("no file entries left") << "folder" << "" << kPlenty << 0 << false << MShaderCacheCheck::Full;
        QTest::newRow("read-only mount") << "folder" << "" << kPlenty << 100000 << true
                                         << MShaderCacheCheck::ReadOnly;
        QTest::newRow("missing on a read-only mount") << "folder" << "/missing" << kPlenty << 100000 << true
                                                      << MShaderCacheCheck::ReadOnly;
        QTest::newRow("a link to a folder") << "link" << "" << kPlenty << 100000 << false << MShaderCacheCheck::Link;
        QTest::newRow("a file") << "file" << "" << kPlenty << 100000 << false << MShaderCacheCheck::NotFolder;
        // A folder below a regular file can never be made, whatever the room.
        QTest::newRow("under a file") << "file" << "/cache" << kPlenty << 100000 << false
                                      << MShaderCacheCheck::Unmakeable;
    }

    void refusal()
    {
        QFETCH(QString, made);
        QFETCH(QString, below);
        QFETCH(qint64, freeBytes);
        QFETCH(int, freeFiles);
        QFETCH(bool, readOnly);
        QFETCH(MShaderCacheCheck::Refusal, refusal);
        MTestFolder folder;
        const QString at = folder.path() + QStringLiteral("cache");
        if (made == QLatin1String("folder")) {
            QVERIFY(QDir().mkpath(at));
        } else if (made == QLatin1String("link")) {
            QVERIFY(QDir().mkpath(folder.path() + QStringLiteral("elsewhere")));
            QVERIFY(QFile::link(folder.path() + QStringLiteral("elsewhere"), at));
        } else {
            folder.writeFile(QStringLiteral("cache"), "not a folder");
        }
        // Total file entries stay fixed at 100000; the int column is widened to unsigned long for
        // the field.
        s_room = {freeBytes, 100000, (unsigned long)freeFiles, readOnly};
        // For example "cache" plus "/a/b" asks about a folder two levels below the one made.
        QCOMPARE(MShaderCacheCheck::refusal(at + below, &fakeStatus), refusal);
    }

    // The driver's folder follows its variables, then the cache home; a
    // refusal turns both caches off and is told once.
    void checkTurnsTheCachesOff()
    {
        MTestFolder folder;
        const QByteArray cacheBefore = qgetenv("XDG_CACHE_HOME");
        qputenv("XDG_CACHE_HOME", QFile::encodeName(folder.path() + QStringLiteral("cache")));
        qunsetenv("MESA_SHADER_CACHE_DIR");
        qunsetenv("MESA_GLSL_CACHE_DIR");
        qunsetenv("MESA_SHADER_CACHE_DISABLE");
        qunsetenv("QT_DISABLE_SHADER_DISK_CACHE");
        // With both MESA folder variables unset, the driver folder comes from XDG_CACHE_HOME.
        const QString driver = MShaderCacheCheck::driverFolder();
        QCOMPARE(driver, folder.path() + QStringLiteral("cache/mesa_shader_cache"));
        QVERIFY(MShaderCacheCheck::frameworkFolder().startsWith(folder.path() + QStringLiteral("cache/qtshadercache-")));

        s_room = {kPlenty, 100000, 100000, false};
        MShaderCacheCheck::check(&fakeStatus);
        QVERIFY(!qEnvironmentVariableIsSet("MESA_SHADER_CACHE_DISABLE"));
        QVERIFY(!qEnvironmentVariableIsSet("QT_DISABLE_SHADER_DISK_CACHE"));
        QCOMPARE(MShaderCacheCheck::takeNotice(), QString());

        // Only the free bytes change, so the refusal is Full and the notice says "is full".
        s_room.freeBytes = 0;
        MShaderCacheCheck::check(&fakeStatus);
        QCOMPARE(qgetenv("MESA_SHADER_CACHE_DISABLE"), QByteArray("true"));
        QCOMPARE(qgetenv("QT_DISABLE_SHADER_DISK_CACHE"), QByteArray("1"));
        QCOMPARE(MShaderCacheCheck::takeNotice(),
                 QStringLiteral("The cache folder %1 is full: the graphics driver keeps no compiled shaders on disk "
                                "for this run.")
                     .arg(driver));
        // takeNotice empties the notice, so the same refusal is told only once.
        QCOMPARE(MShaderCacheCheck::takeNotice(), QString());

        // This variable wins over XDG_CACHE_HOME for the driver folder.
        qputenv("MESA_SHADER_CACHE_DIR", QFile::encodeName(folder.path() + QStringLiteral("own")));
        QCOMPARE(MShaderCacheCheck::driverFolder(), folder.path() + QStringLiteral("own/mesa_shader_cache"));
        qunsetenv("MESA_SHADER_CACHE_DIR");
        qunsetenv("MESA_SHADER_CACHE_DISABLE");
        qunsetenv("QT_DISABLE_SHADER_DISK_CACHE");
        qputenv("XDG_CACHE_HOME", cacheBefore);
    }
};

// Runs with no application object.
QTEST_APPLESS_MAIN(TestMShaderCacheCheck)
#include "tst_mshadercachecheck.moc"
