#include "mtestordinaryuser.h"

#include "mtestotherprogram.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <cstdlib>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
const char kFolderVariable[] = "KALMI_TEST_ORDINARY_FOLDER";

QByteArray encoded(const QString &path)
{
    return QFile::encodeName(path);
}

// Drops to the user between the fork and the program's start.
class UserProcess : public QProcess
{
public:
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
    return ::chown(encoded(path).constData(), uid, gid) == 0 && ::chmod(encoded(path).constData(), mode) == 0;
}

// A sanitizer's log folder belongs to the test's own folders, closed to the
// user: the child's reports go to its output instead, which fails its run.
QString withoutLogPath(const QString &options)
{
    QStringList kept;
    for (const QString &option : options.split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
        if (!option.startsWith(QLatin1String("log_path=")))
            kept.append(option);
    }
    return kept.join(QLatin1Char(':'));
}

QString executable()
{
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
}

// Whether every folder above the program lets other users through.
bool reachable(const QString &path)
{
    for (QString at = path; at != QLatin1String("/") && !at.isEmpty(); at = QFileInfo(at).absolutePath()) {
        struct stat status;
        if (::stat(encoded(at).constData(), &status) != 0 || !(status.st_mode & S_IXOTH))
            return false;
    }
    return true;
}
} // namespace

MTestOrdinaryUser::MTestOrdinaryUser()
{
    const passwd *user = ::getpwnam("nobody");
    if (!user) {
        m_skipReason = QStringLiteral("There is no user \"nobody\" to run as.");
        return;
    }
    m_uid = user->pw_uid;
    m_gid = user->pw_gid;
    if (!reachable(executable())) {
        m_skipReason = QStringLiteral("Other users cannot reach %1.").arg(executable());
        return;
    }
    QByteArray root("/tmp/kalmiuser.XXXXXX");
    if (!::mkdtemp(root.data()) || ::chmod(root.constData(), 0755) != 0) {
        m_skipReason = QStringLiteral("No folder for the user under /tmp.");
        return;
    }
    m_root = QFile::decodeName(root);
    for (const char *name : {"home", "config", "data", "cache", "runtime", "tmp", "files"}) {
        const QString path = m_root + QLatin1Char('/') + QLatin1String(name);
        // The runtime folder is the user's alone, or the framework refuses it.
        if (!QDir().mkdir(path) || !own(path, m_uid, m_gid, qstrcmp(name, "runtime") == 0 ? 0700 : 0755)) {
            m_skipReason = QStringLiteral("The folder %1 cannot be given to the user.").arg(path);
            return;
        }
    }
}

MTestOrdinaryUser::~MTestOrdinaryUser()
{
    if (!m_root.isEmpty())
        QDir(m_root).removeRecursively();
}

bool MTestOrdinaryUser::isOrdinary()
{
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

bool MTestOrdinaryUser::run(const QString &function, const QString &tag, QString &output,
                            const QProcessEnvironment &extra, int timeoutMs)
{
    if (!m_skipReason.isEmpty() || m_root.isEmpty()) {
        output = m_skipReason;
        return false;
    }
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), m_root + QStringLiteral("/home"));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), m_root + QStringLiteral("/config"));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), m_root + QStringLiteral("/data"));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), m_root + QStringLiteral("/cache"));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_root + QStringLiteral("/runtime"));
    environment.insert(QStringLiteral("TMPDIR"), m_root + QStringLiteral("/tmp"));
    environment.insert(QString::fromLatin1(kFolderVariable), folder());
    // The display's cookie, where it has one, in a file the user may read.
    const QString cookie = environment.value(QStringLiteral("XAUTHORITY"));
    if (!cookie.isEmpty() && QFileInfo::exists(cookie)) {
        const QString copy = m_root + QStringLiteral("/home/.Xauthority");
        QFile::remove(copy);
        if (QFile::copy(cookie, copy) && own(copy, m_uid, m_gid, 0600))
            environment.insert(QStringLiteral("XAUTHORITY"), copy);
    }
    for (const char *name : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "TSAN_OPTIONS"}) {
        const QString key = QString::fromLatin1(name);
        if (environment.contains(key))
            environment.insert(key, withoutLogPath(environment.value(key)));
    }
    for (const QString &key : extra.keys())
        environment.insert(key, extra.value(key));

    UserProcess process(m_uid, m_gid);
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(m_root + QStringLiteral("/home"));
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(executable(), {tag.isEmpty() ? function : function + QLatin1Char(':') + tag});
    return MTestOtherProgram::passes(process, timeoutMs, output);
}
