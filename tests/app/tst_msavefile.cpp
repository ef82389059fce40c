#include "msavefile.h"
#include "mtestfilesizelimit.h"
#include "mtestfolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <cerrno>
#include <functional>
#include <memory>

#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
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

// Every name in the folder, hidden ones too.
QStringList entries(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// Runs the work in a child process that then ends at once, as a killed one
// would; the child's pid, which no process holds any more.
qint64 inAProcessThatEnds(const std::function<void()> &work)
{
    const pid_t child = ::fork();
    if (child == 0) {
        work();
        ::_exit(0);
    }
    int status = 0;
    return child > 0 && ::waitpid(child, &status, 0) == child ? qint64(child) : -1;
}
} // namespace

// A save goes to a temporary of its own beside the target and is renamed
// over the target only when whole: whatever happens, the folder ends with the
// old or the new file and no temporary beside it, and a failure says the
// system's reason.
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
        QTest::newRow("a painter's file of the document's name and .kalmisave") << "painters" << true << QString();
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
        if (situation == QLatin1String("painters"))
            folder.writeFile("picture.kxd.kalmisave", "a painting of its own");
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
            QVERIFY(QFileInfo::exists(file.temporaryPath()));
            QCOMPARE(QFileInfo(file.temporaryPath()).absolutePath(), QFileInfo(target).absolutePath());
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
        if (situation == QLatin1String("painters")) {
            expected.append(QStringLiteral("picture.kxd.kalmisave"));
            QCOMPARE(folder.readFile("picture.kxd.kalmisave"), QByteArray("a painting of its own"));
        }
        QCOMPARE(entries(folder.path()), expected);
    }

    // Two saves of one target at once, in one program or two: each writes
    // a temporary of its own, so that neither takes the other's. The file
    // holds what the save committed last; a save told which file it is to
    // replace refuses one another save put there meanwhile, in words.
    void savesOfOneTargetAtOnce_data()
    {
        QTest::addColumn<bool>("expectsTheFileRead");
        QTest::addColumn<bool>("laterSaved");
        QTest::addColumn<QByteArray>("held");
        QTest::newRow("any file may be replaced") << false << true << QByteArray("first");
        QTest::newRow("only the file read may be replaced") << true << false << QByteArray("second");
    }

    void savesOfOneTargetAtOnce()
    {
        QFETCH(bool, expectsTheFileRead);
        QFETCH(bool, laterSaved);
        QFETCH(QByteArray, held);
        MTestFolder folder;
        const QString target = folder.writeFile("picture.kxd", "as read");
        const MFileStamp read = MFileStamp::ofPath(target);
        MSaveFile first(target);
        MSaveFile second(target);
        if (expectsTheFileRead) {
            first.setExpected(read);
            second.setExpected(read);
        }
        QVERIFY(first.open(QIODevice::WriteOnly));
        QCOMPARE(first.write("fir"), qint64(3));
        QVERIFY(second.open(QIODevice::WriteOnly));
        QVERIFY(first.temporaryPath() != second.temporaryPath());
        QCOMPARE(first.write("st"), qint64(2));
        QCOMPARE(second.write("second"), qint64(6));
        QVERIFY(second.commit());
        QVERIFY(MFileStamp::ofPath(target) == second.written());
        QCOMPARE(first.commit(), laterSaved);
        QCOMPARE(first.changedOnDisk(), !laterSaved);
        if (!laterSaved)
            QCOMPARE(first.errorString(), QStringLiteral("picture.kxd has changed on disk since it was opened or saved."));
        QCOMPARE(folder.readFile("picture.kxd"), held);
        QCOMPARE(entries(folder.path()), QStringList{"picture.kxd"});
    }

    // Any name the file system allows saves: the temporary's name is short
    // whatever the target's.
    void longNames_data()
    {
        QTest::addColumn<int>("bytes");
        QTest::newRow("245 bytes") << 245;
        QTest::newRow("250 bytes") << 250;
        QTest::newRow("255 bytes, the most a name may have") << 255;
    }

    void longNames()
    {
        QFETCH(int, bytes);
        MTestFolder folder;
        const QString name = QString(bytes - 4, QLatin1Char('n')) + QStringLiteral(".kxd");
        const QString target = folder.writeFile(name, "old");
        MSaveFile file(target);
        QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(file.errorString()));
        QCOMPARE(file.write("new"), qint64(3));
        QVERIFY2(file.commit(), qPrintable(file.errorString()));
        QCOMPARE(folder.readFile(name), QByteArray("new"));
        QCOMPARE(entries(folder.path()), QStringList{name});
    }

    // What a save killed half-way left is removed once its writer is gone;
    // anything else beside the target stays, whatever its name.
    void leftovers_data()
    {
        QTest::addColumn<QString>("situation");
        QTest::addColumn<bool>("removed");
        QTest::newRow("a save killed half-way") << "killed" << true;
        QTest::newRow("a save still being written") << "writing" << false;
        QTest::newRow("its writer's lock still held") << "locked" << false;
        QTest::newRow("a painter's <document>.kalmisave") << "painters" << false;
        QTest::newRow("a painter's file of a like name") << "alike" << false;
        QTest::newRow("a killed save of another document") << "another" << false;
        QTest::newRow("a folder of a leftover's name") << "folder" << false;
    }

    void leftovers()
    {
        QFETCH(QString, situation);
        QFETCH(bool, removed);
        MTestFolder folder;
        const QString target = folder.writeFile("picture.kxd", "saved");
        const qint64 gone = inAProcessThatEnds([] {});
        QVERIFY(gone > 0);
        const QString deadName = MSaveFile::temporaryPrefix(target, gone) + QStringLiteral("0a1b2c3d");
        QString left;
        std::unique_ptr<MSaveFile> writing;
        int lock = -1;
        if (situation == QLatin1String("killed")) {
            const QString path = target;
            const qint64 killed = inAProcessThatEnds([&path] {
                auto *file = new MSaveFile(path);
                if (file->open(QIODevice::WriteOnly))
                    file->write("half of a save");
            });
            QVERIFY(killed > 0);
            const QStringList names = QDir(folder.path()).entryList(QDir::Files | QDir::Hidden).filter(".kalmisave-");
            QCOMPARE(names.size(), 1);
            left = folder.filePath(names.first());
        } else if (situation == QLatin1String("writing")) {
            writing.reset(new MSaveFile(target));
            QVERIFY(writing->open(QIODevice::WriteOnly));
            QCOMPARE(writing->write("in progress"), qint64(11));
            left = writing->temporaryPath();
        } else if (situation == QLatin1String("locked")) {
            left = folder.writeFile(QFileInfo(deadName).fileName(), "written by a process the pid does not tell");
            lock = ::open(QFile::encodeName(left).constData(), O_RDONLY);
            QVERIFY(lock >= 0 && ::flock(lock, LOCK_EX) == 0);
        } else if (situation == QLatin1String("painters")) {
            left = folder.writeFile("picture.kxd.kalmisave", "a painting");
        } else if (situation == QLatin1String("alike")) {
            left = folder.writeFile(QFileInfo(deadName).fileName() + QStringLiteral(".png"), "a painting");
        } else if (situation == QLatin1String("another")) {
            const QString other = folder.writeFile("other.kxd", "saved");
            left = MSaveFile::temporaryPrefix(other, gone) + QStringLiteral("0a1b2c3d");
            folder.writeFile(QFileInfo(left).fileName(), "half of a save of another document");
        } else {
            left = deadName;
            QVERIFY(QDir().mkdir(left));
        }
        QVERIFY(QFileInfo::exists(left));
        QCOMPARE(MSaveFile::removeLeftovers(target), removed ? 1 : 0);
        QCOMPARE(QFileInfo::exists(left), !removed);
        QCOMPARE(folder.readFile("picture.kxd"), QByteArray("saved"));
        if (lock >= 0)
            ::close(lock);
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
        QStringList expected{QStringLiteral("drawing.kxd")};
        if (pipe != target)
            expected.append(QStringLiteral("pipe"));
        QCOMPARE(entries(folder.path()), expected);
    }

    void onlyForWriting()
    {
        MTestFolder folder;
        MSaveFile file(folder.filePath("a.kxd"));
        QVERIFY(!file.open(QIODevice::ReadWrite));
        QVERIFY(entries(folder.path()).isEmpty());
    }
};

QTEST_APPLESS_MAIN(TestMSaveFile)
#include "tst_msavefile.moc"
