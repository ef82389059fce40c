/*
 * Runs part of a test as the ordinary user "nobody" when the test itself runs as root. The
 * constructor makes a /tmp root holding home, XDG, tmp and files folders owned by that user. If
 * the test program's own folder is closed to other users, makeCopy places the libraries and data
 * folders beside it under the root, and reachableProgram places each program there when it is
 * first needed. environment points the child at these folders and copies; UserProcess drops root
 * in the forked child before the program starts; run and runProgram tie these steps together.
 */
#include "mtestordinaryuser.h"

#include "mtestotherprogram.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// The parent sets this variable to folder(), and childFolder reads it back inside the child run.
const char kFolderVariable[] = "KALMI_TEST_ORDINARY_FOLDER";

QByteArray encoded(const QString &path)
{
    return QFile::encodeName(path);
}

// Drops to the user between the fork and the program's start.
class UserProcess : public QProcess
{
public:
    // QProcess calls setupChildProcess in the child after fork and before exec.
    UserProcess(uid_t uid, gid_t gid) : m_uid(uid), m_gid(gid) {}

protected:
    void setupChildProcess() override
    {
        // The child of a fork: system calls only.
        if (::setgroups(0, nullptr) != 0 || ::setgid(m_gid) != 0 || ::setuid(m_uid) != 0)
            ::_exit(126);
    }

private:
    uid_t m_uid;
    gid_t m_gid;
};

bool own(const QString &path, uid_t uid, gid_t gid, mode_t mode)
{
    // chown comes first and chmod second; false when either fails.
    return ::chown(encoded(path).constData(), uid, gid) == 0 && ::chmod(encoded(path).constData(), mode) == 0;
}

// A sanitizer's log folder belongs to the test's own folders, closed to the
// user: the child's reports go to its output instead, which fails its run.
QString withoutLogPath(const QString &options)
{
    // "detect_leaks=0:log_path=/out/asan" becomes "detect_leaks=0"; empty parts are dropped, so
    // "a::b" becomes "a:b".
    QStringList kept;
    for (const QString &option : options.split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
        if (!option.startsWith(QLatin1String("log_path=")))
            kept.append(option);
    }
    return kept.join(QLatin1Char(':'));
}

QString executable()
{
    // Resolving /proc/self/exe gives the real file even when the program was started through a
    // symbolic link.
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
}

// Whether other users may use the file as the bits say (read, run) and
// every folder above it lets them through.
bool reachable(const QString &path, mode_t bits)
{
    struct stat status;
    // The bits are those for others, so each one asked for must be set.
    if (::stat(encoded(path).constData(), &status) != 0 || (status.st_mode & bits) != bits)
        return false;
    // The walk goes up through every parent folder, checking that others may pass through it. For
    // /home/a/build/test it checks /home/a/build, /home/a, /home and /. The parent of "/" is "/",
    // so the break is what ends the loop.
    for (QString at = QFileInfo(path).absolutePath(); !at.isEmpty(); at = QFileInfo(at).absolutePath()) {
        if (::stat(encoded(at).constData(), &status) != 0 || !(status.st_mode & S_IXOTH))
            return false;
        if (at == QLatin1String("/"))
            break;
    }
    return true;
}

// The shared libraries this process has loaded.
QStringList loadedLibraries()
{
    QStringList libraries;
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly))
        return libraries;
    for (const QByteArray &line : maps.readAll().split('\n')) {
        // A map line ends in its path after a space, as in "7f00-7f10 r-xp 0 08:01 42
        // /usr/lib/libc.so.6". Matching ".so" anywhere also catches versioned names. One library
        // maps several segments, so later lines for it are skipped as duplicates.
        const int start = line.indexOf(" /");
        const QString path = start < 0 ? QString() : QFile::decodeName(line.mid(start + 1).trimmed());
        if (path.contains(QLatin1String(".so")) && !libraries.contains(path))
            libraries.append(path);
    }
    return libraries;
}

// The file at to, for other users to read (and run when its owner may): a
// second name where the filesystem allows and the file is theirs to read
// already, else a copy. Empty when done, else why not.
QString place(const QString &from, const QString &to)
{
    struct stat status;
    if (::stat(encoded(from).constData(), &status) != 0)
        return QStringLiteral("%1: %2").arg(from, QString::fromLocal8Bit(std::strerror(errno)));
    // Others get read, and also run when the owner may run the file.
    const mode_t others = S_IROTH | ((status.st_mode & S_IXUSR) ? S_IXOTH : 0);
    // A hard link shares the file's inode and so its mode, which is why a link is used only when
    // others can already use the file; a failed link, for example across filesystems, falls back
    // to a copy.
    if ((status.st_mode & others) == others && ::link(encoded(from).constData(), encoded(to).constData()) == 0)
        return QString();
    // The copy keeps the source's permission bits and adds the others bits; QFile::copy does not
    // overwrite an existing target.
    if (!QFile::copy(from, to) || ::chmod(encoded(to).constData(), (status.st_mode & 07777) | others) != 0)
        return QStringLiteral("%1 cannot be copied to %2.").arg(from, to);
    return QString();
}

// The folder's files and folders at to, as place() puts each.
QString placeFolder(const QString &from, const QString &to)
{
    // Each folder gets mode 0755 so others can list and enter it; hidden entries are placed too,
    // and the first failure stops the walk and is returned.
    if (!QDir().mkpath(to) || ::chmod(encoded(to).constData(), 0755) != 0)
        return QStringLiteral("The folder %1 cannot be made.").arg(to);
    for (const QFileInfo &entry : QDir(from).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)) {
        const QString target = to + QLatin1Char('/') + entry.fileName();
        const QString failure = entry.isDir() ? placeFolder(entry.absoluteFilePath(), target)
                                              : place(entry.absoluteFilePath(), target);
        if (!failure.isEmpty())
            return failure;
    }
    return QString();
}
} // namespace

MTestOrdinaryUser::MTestOrdinaryUser()
{
    // Any early return leaves m_skipReason set, and run and runProgram then do nothing.
    const passwd *user = ::getpwnam("nobody");
    if (!user) {
        m_skipReason = QStringLiteral("There is no user \"nobody\" to run as.");
        return;
    }
    m_uid = user->pw_uid;
    m_gid = user->pw_gid;
    QByteArray root("/tmp/kalmiuser.XXXXXX");
    // mkdtemp fills in the X's in the buffer itself and makes the folder 0700; the chmod opens it
    // so the user can reach the folders inside.
    if (!::mkdtemp(root.data()) || ::chmod(root.constData(), 0755) != 0) {
        m_skipReason = QStringLiteral("No folder for the user under /tmp.");
        return;
    }
    // m_root is set as soon as the folder exists, so the destructor removes it even if a later
    // step fails.
    m_root = QFile::decodeName(root);
    for (const char *name : {"home", "config", "data", "cache", "runtime", "tmp", "files"}) {
        const QString path = m_root + QLatin1Char('/') + QLatin1String(name);
        // The runtime folder is the user's alone, or the framework refuses it.
        if (!QDir().mkdir(path) || !own(path, m_uid, m_gid, qstrcmp(name, "runtime") == 0 ? 0700 : 0755)) {
            m_skipReason = QStringLiteral("The folder %1 cannot be given to the user.").arg(path);
            return;
        }
    }
    // An empty result from makeCopy leaves m_skipReason empty, meaning the child can be run.
    m_skipReason = makeCopy();
}

QString MTestOrdinaryUser::makeCopy()
{
    const QString own = QFileInfo(executable()).absolutePath();
    // Closed means others cannot run the test program where it lies.
    const bool closed = !reachable(executable(), S_IXOTH);
    if (closed) {
        // The libraries and data folders beside the program (the build's
        // programs folder): the copy finds them as the program finds its own.
        const QString copy = m_root + QStringLiteral("/programs");
        if (!QDir().mkdir(copy) || ::chmod(encoded(copy).constData(), 0755) != 0)
            return QStringLiteral("No folder for a copy of the test program under %1.").arg(m_root);
        // Folders beside the program are placed whole; of the plain files, only those whose names
        // contain ".so" are placed, and programs are placed one by one by reachableProgram.
        for (const QFileInfo &entry : QDir(own).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot)) {
            const QString target = copy + QLatin1Char('/') + entry.fileName();
            QString failure;
            if (entry.isDir())
                failure = placeFolder(entry.absoluteFilePath(), target);
            else if (entry.fileName().contains(QLatin1String(".so")))
                failure = place(entry.absoluteFilePath(), target);
            if (!failure.isEmpty())
                return QStringLiteral("No copy of the test program for the user: %1").arg(failure);
        }
        // m_copy has to be set before the call below; while it is empty, reachableProgram returns
        // the program's own path without placing anything.
        m_copy = copy + QLatin1Char('/');
        if (reachableProgram(executable()).isEmpty())
            return QStringLiteral("No copy of %1 for the user.").arg(executable());
    }
    for (const QString &library : loadedLibraries()) {
        // When a copy exists, libraries in the program's own folder are skipped, since the copies
        // stand in for them; every other loaded library must be readable by others.
        if (!(closed && QFileInfo(library).absolutePath() == own) && !reachable(library, S_IROTH))
            return QStringLiteral("Other users cannot reach %1, which the test program loads.").arg(library);
    }
    return QString();
}

QString MTestOrdinaryUser::programFolder()
{
    return QFileInfo(executable()).absolutePath() + QLatin1Char('/');
}

QString MTestOrdinaryUser::reachableProgram(const QString &program)
{
    // With no copy, the user runs the program where it lies.
    if (m_copy.isEmpty())
        return program;
    const QString copy = m_copy + QFileInfo(program).fileName();
    // Only programs in the test program's own folder have a copy. With m_copy
    // "/tmp/kalmiuser.ab12/programs/", the program "/build/bin/helper" becomes
    // "/tmp/kalmiuser.ab12/programs/helper"; a program in another folder gives an empty path.
    if (QFileInfo(program).absolutePath() != QFileInfo(executable()).absolutePath())
        return QString();
    // A copy already made is reused; otherwise the program is placed now.
    return QFileInfo::exists(copy) || place(program, copy).isEmpty() ? copy : QString();
}

MTestOrdinaryUser::~MTestOrdinaryUser()
{
    // Removing the root also removes the files folder and any copy of the programs.
    if (!m_root.isEmpty())
        QDir(m_root).removeRecursively();
}

bool MTestOrdinaryUser::isOrdinary()
{
    // Only the effective user id matters; any id other than 0 counts as ordinary.
    return ::geteuid() != 0;
}

QString MTestOrdinaryUser::childFolder()
{
    return qEnvironmentVariable(kFolderVariable);
}

QString MTestOrdinaryUser::folder() const
{
    return m_root.isEmpty() ? QString() : m_root + QStringLiteral("/files/");
}

QProcessEnvironment MTestOrdinaryUser::environment(const QProcessEnvironment &extra) const
{
    // The child starts from the parent's own environment, with each folder variable redirected to
    // the user's folder under the root.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), m_root + QStringLiteral("/home"));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), m_root + QStringLiteral("/config"));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), m_root + QStringLiteral("/data"));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), m_root + QStringLiteral("/cache"));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_root + QStringLiteral("/runtime"));
    environment.insert(QStringLiteral("TMPDIR"), m_root + QStringLiteral("/tmp"));
    environment.insert(QString::fromLatin1(kFolderVariable), folder());
    // The copy's libraries before those its build names, which the user cannot reach.
    if (!m_copy.isEmpty()) {
        const QString libraries = environment.value(QStringLiteral("LD_LIBRARY_PATH"));
        // A LD_LIBRARY_PATH of "/opt/x" becomes "<copy folder>:/opt/x", so the copies are found
        // first.
        environment.insert(QStringLiteral("LD_LIBRARY_PATH"),
                           libraries.isEmpty() ? m_copy : m_copy + QLatin1Char(':') + libraries);
    }
    // The display's cookie, where it has one, in a file the user may read.
    const QString cookie = environment.value(QStringLiteral("XAUTHORITY"));
    const QString copy = m_root + QStringLiteral("/home/.Xauthority");
    // When XAUTHORITY already names the copy, nothing is copied again. Because QFile::copy will
    // not overwrite, the old copy is removed first, which lets environment run for each child. If
    // the copy fails, XAUTHORITY keeps its old value.
    if (!cookie.isEmpty() && cookie != copy && QFileInfo::exists(cookie)) {
        QFile::remove(copy);
        if (QFile::copy(cookie, copy) && own(copy, m_uid, m_gid, 0600))
            environment.insert(QStringLiteral("XAUTHORITY"), copy);
    }
    for (const char *name : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "TSAN_OPTIONS"}) {
        const QString key = QString::fromLatin1(name);
        if (environment.contains(key))
            environment.insert(key, withoutLogPath(environment.value(key)));
    }
    // The extra values are inserted last, so they override everything set above.
    for (const QString &key : extra.keys())
        environment.insert(key, extra.value(key));
    return environment;
}

std::unique_ptr<QProcess> MTestOrdinaryUser::runProgram(const QString &program, const QStringList &arguments,
                                                        const QProcessEnvironment &extra, int timeoutMs)
{
    // The result is null when setup failed or the program lies outside the test program's folder,
    // because then there is no path the user can reach.
    const QString path = m_skipReason.isEmpty() && !m_root.isEmpty() ? reachableProgram(program) : QString();
    if (path.isEmpty())
        return nullptr;
    std::unique_ptr<QProcess> process(new UserProcess(m_uid, m_gid));
    process->setProcessEnvironment(environment(extra));
    process->setWorkingDirectory(m_root + QStringLiteral("/home"));
    process->start(path, arguments);
    // A child that is still running at the time-out is killed and given up to 10 s to end, and no
    // process is returned.
    if (!process->waitForFinished(timeoutMs)) {
        process->kill();
        process->waitForFinished(10000);
        return nullptr;
    }
    return process;
}

bool MTestOrdinaryUser::run(const QString &function, const QString &tag, QString &output,
                            const QProcessEnvironment &extra, int timeoutMs)
{
    if (!m_skipReason.isEmpty() || m_root.isEmpty()) {
        output = m_skipReason;
        return false;
    }
    UserProcess process(m_uid, m_gid);
    process.setProcessEnvironment(environment(extra));
    process.setWorkingDirectory(m_root + QStringLiteral("/home"));
    process.setProcessChannelMode(QProcess::MergedChannels);
    // QTest runs the single argument "function:tag" as that test function with that data tag.
    // Output and errors are merged, so the returned text holds both.
    process.start(reachableProgram(executable()), {tag.isEmpty() ? function : function + QLatin1Char(':') + tag});
    return MTestOtherProgram::passes(process, timeoutMs, output);
}
