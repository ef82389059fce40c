#include "msavefile.h"
#include "mtestfilesizelimit.h"
#include "mtestfolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <cerrno>
#include <memory>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {
// The kind of node at the path, links not followed; 0 when there is none.
mode_t nodeKind(const QString &path)
{
    struct stat status;
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_mode & S_IFMT : 0;
}

// A socket bound at the path, left there when its descriptor closes.
bool makeSocket(const QString &path)
{
    const int descriptor = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray name = QFile::encodeName(path);
    if (descriptor < 0 || size_t(name.size()) >= sizeof(address.sun_path))
        return false;
    qstrcpy(address.sun_path, name.constData());
    const bool bound = ::bind(descriptor, reinterpret_cast<sockaddr *>(&address), sizeof(address)) == 0;
    ::close(descriptor);
    return bound;
}
} // namespace

// A save goes to "<target>.kalmisave" and is renamed over the target only
// when whole: whatever happens, the folder ends with the old or the new file
// and no temporary beside it, and a failure says the system's reason.
class TestMSaveFile : public QObject
{
    Q_OBJECT

private slots:
    void outcomes_data()
    {
        QTest::addColumn<QString>("situation");
        QTest::addColumn<bool>("saved");
        QTest::addColumn<QString>("reason");
        QTest::newRow("plain save") << "plain" << true << QString();
        QTest::newRow("leftover of a killed save") << "leftover" << true << QString();
        QTest::newRow("disk full part way") << "full" << false << qt_error_string(EFBIG);
        QTest::newRow("cancelled") << "cancel" << false << QString();
        QTest::newRow("through a link") << "link" << true << QString();
    }

    void outcomes()
    {
        QFETCH(QString, situation);
        QFETCH(bool, saved);
        QFETCH(QString, reason);
        MTestFolder folder;
        const QString target = folder.writeFile("picture.kxd", "old contents");
        QString written = target;
        if (situation == QLatin1String("leftover"))
            folder.writeFile("picture.kxd.kalmisave", "half of a save that was killed");
        if (situation == QLatin1String("link")) {
            written = folder.filePath("link.kxd");
            QVERIFY(QFile::link(target, written));
        }
        const QByteArray contents(300000, 'n');
        bool committed = false;
        QString error;
        {
            MSaveFile file(written);
            QVERIFY(file.open(QIODevice::WriteOnly));
            QVERIFY(QFileInfo::exists(MSaveFile::temporaryPath(target)));
            std::unique_ptr<MTestFileSizeLimit> limit;
            if (situation == QLatin1String("full"))
                limit.reset(new MTestFileSizeLimit(100000));
            const bool whole = file.write(contents) == contents.size();
            limit.reset();
            if (situation == QLatin1String("cancel"))
                file.cancelWriting();
            else
                committed = whole && file.commit();
            error = file.errorString();
            QCOMPARE(file.hasError(), situation == QLatin1String("full"));
        }
        QCOMPARE(committed, saved);
        if (!reason.isEmpty())
            QCOMPARE(error, reason);
        QCOMPARE(folder.readFile("picture.kxd"), saved ? contents : QByteArray("old contents"));
        QStringList expected{QStringLiteral("picture.kxd")};
        if (situation == QLatin1String("link")) {
            expected.prepend(QStringLiteral("link.kxd"));
            QVERIFY(QFileInfo(written).isSymLink());
        }
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::System, QDir::Name), expected);
    }

    // The program's own files replace a link in their place: the file it
    // named, wherever it is, stays as it was.
    void replacesALink()
    {
        MTestFolder folder;
        MTestFolder outside;
        const QString victim = outside.writeFile("victim.txt", "elsewhere");
        QVERIFY(QFile::setPermissions(victim, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther
                                                  | QFileDevice::WriteOther));
        const QString linked = folder.filePath("palette.kxp");
        QVERIFY(QFile::link(victim, linked));
        MSaveFile file(linked, MSaveFile::ReplaceLink);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write("own"), qint64(3));
        QVERIFY(file.commit());
        QCOMPARE(outside.readFile("victim.txt"), QByteArray("elsewhere"));
        QVERIFY(!QFileInfo(linked).isSymLink());
        QCOMPARE(folder.readFile("palette.kxp"), QByteArray("own"));
        // Nothing of the file it named is lent to the new one.
        QVERIFY(!QFile::permissions(linked).testFlag(QFileDevice::WriteOther));
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::System), QStringList{"palette.kxp"});
    }

    void keepsThePermissions()
    {
        MTestFolder folder;
        const QString target = folder.writeFile("private.kxd", "old");
        QVERIFY(QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        MSaveFile file(target);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write("new"), qint64(3));
        QVERIFY(file.commit());
        QCOMPARE(folder.readFile("private.kxd"), QByteArray("new"));
        const QFileDevice::Permissions permissions = QFile::permissions(target);
        QVERIFY(permissions.testFlag(QFileDevice::ReadOwner) && permissions.testFlag(QFileDevice::WriteOwner));
        QVERIFY(!(permissions & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup
                                 | QFileDevice::WriteOther)));
    }

    // A file replaced keeps its owner and group, where the system lets the
    // one who saves give them (the superuser).
    void keepsTheOwner()
    {
        if (::geteuid() != 0)
            QSKIP("Only the superuser may give a file to another user.");
        MTestFolder folder;
        const QString target = folder.writeFile("theirs.kxd", "old");
        const QByteArray path = QFile::encodeName(target);
        QVERIFY(::chown(path.constData(), 65534, 65534) == 0 && ::chmod(path.constData(), 0640) == 0);
        MSaveFile file(target);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write("new"), qint64(3));
        QVERIFY(file.commit());
        QCOMPARE(folder.readFile("theirs.kxd"), QByteArray("new"));
        struct stat status;
        QVERIFY(::stat(path.constData(), &status) == 0);
        QCOMPARE(status.st_uid, uid_t(65534));
        QCOMPARE(status.st_gid, gid_t(65534));
        QCOMPARE(status.st_mode & 07777, mode_t(0640));
    }

    // Only a regular file is replaced: a named pipe, a socket or a link to
    // a pipe is refused in words when the file is opened, and one swapped in
    // while the file was written when it is committed. Nothing is left
    // beside it and the node stays what it was.
    void refusesWhatIsNoFile_data()
    {
        QTest::addColumn<QString>("node");
        QTest::addColumn<bool>("replaceLink");
        QTest::addColumn<bool>("swappedIn");
        QTest::addColumn<QString>("reason");
        const QString pipe = QStringLiteral("It is a named pipe, not a file.");
        QTest::newRow("named pipe") << "pipe" << false << false << pipe;
        QTest::newRow("named pipe, own file") << "pipe" << true << false << pipe;
        QTest::newRow("link to a named pipe") << "link" << false << false << pipe;
        QTest::newRow("socket") << "socket" << false << false << "It is a socket, not a file.";
        QTest::newRow("named pipe swapped in") << "pipe" << false << true << pipe;
    }

    void refusesWhatIsNoFile()
    {
        QFETCH(QString, node);
        QFETCH(bool, replaceLink);
        QFETCH(bool, swappedIn);
        QFETCH(QString, reason);
        MTestFolder folder;
        const QString target = folder.filePath(QStringLiteral("drawing.kxd"));
        const QString pipe = node == QLatin1String("link") ? folder.filePath(QStringLiteral("pipe")) : target;
        const auto makeNode = [&]() {
            QFile::remove(target);
            if (node == QLatin1String("socket"))
                return makeSocket(target);
            return ::mkfifo(QFile::encodeName(pipe).constData(), 0600) == 0
                   && (pipe == target || QFile::link(pipe, target));
        };
        if (swappedIn)
            folder.writeFile(QStringLiteral("drawing.kxd"), "old contents");
        else
            QVERIFY(makeNode());
        const mode_t kind = swappedIn ? mode_t(S_IFIFO) : nodeKind(pipe);
        MSaveFile file(target, replaceLink ? MSaveFile::ReplaceLink : MSaveFile::FollowLink);
        const bool opened = file.open(QIODevice::WriteOnly);
        QCOMPARE(opened, swappedIn);
        if (swappedIn) {
            QCOMPARE(file.write("new"), qint64(3));
            QVERIFY(makeNode());
            QVERIFY(!file.commit());
        }
        QCOMPARE(file.errorString(), reason);
        QCOMPARE(nodeKind(pipe), kind);
        QVERIFY(!QFileInfo::exists(MSaveFile::temporaryPath(pipe)));
        QVERIFY(!QFileInfo::exists(MSaveFile::temporaryPath(target)));
    }

    void onlyForWriting()
    {
        MTestFolder folder;
        MSaveFile file(folder.filePath("a.kxd"));
        QVERIFY(!file.open(QIODevice::ReadWrite));
        QVERIFY(!QFileInfo::exists(folder.filePath("a.kxd.kalmisave")));
    }
};

QTEST_APPLESS_MAIN(TestMSaveFile)
#include "tst_msavefile.moc"
