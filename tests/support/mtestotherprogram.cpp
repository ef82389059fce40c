/*
 * Runs this test program again as a second process, with its own home, XDG and temporary folders
 * inside m_root. The child knows it is the other run because the shared-folder variable is set,
 * and it uses that folder to exchange files with the parent. start launches the child; passes or
 * passesServing wait for it and report whether it exited with code 0. sameOnADoubleScaledScreen
 * uses this to run a measuring test again at scale factor 2 and compare the two results.
 */
#include "mtestotherprogram.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcessEnvironment>

namespace {
// Only a non-empty value marks a child run, so a child started with an empty folder does not count
// as the other run.
const char kSharedVariable[] = "KALMI_TEST_OTHER_PROGRAM_FOLDER";
// The value the unscaled run measured, given to the scaled one.
const char kUnscaledVariable[] = "KALMI_TEST_UNSCALED_VALUE";
} // namespace

MTestOtherProgram::MTestOtherProgram() = default;

MTestOtherProgram::~MTestOtherProgram()
{
    // A child still running is killed and given up to 30 s to end before its QProcess is
    // destroyed.
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished(30000);
    }
}

bool MTestOtherProgram::isOther()
{
    return !sharedFolder().isEmpty();
}

QString MTestOtherProgram::sharedFolder()
{
    return qEnvironmentVariable(kSharedVariable);
}

bool MTestOtherProgram::start(const QString &function, const QString &tag, const QString &folder)
{
    if (!m_root.isValid())
        return false;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    const QStringList folders{QStringLiteral("home"), QStringLiteral("config"), QStringLiteral("data"),
                              QStringLiteral("cache"), QStringLiteral("runtime"), QStringLiteral("tmp")};
    const QStringList variables{QStringLiteral("HOME"), QStringLiteral("XDG_CONFIG_HOME"),
                                QStringLiteral("XDG_DATA_HOME"), QStringLiteral("XDG_CACHE_HOME"),
                                QStringLiteral("XDG_RUNTIME_DIR"), QStringLiteral("TMPDIR")};
    for (int i = 0; i < folders.size(); ++i) {
        const QString path = m_root.filePath(folders.at(i));
        // The runtime folder is the user's alone, or the framework refuses it.
        if (!QDir().mkpath(path)
            || !QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner))
            return false;
        environment.insert(variables.at(i), path);
    }
    environment.insert(QString::fromLatin1(kSharedVariable), folder);
    // The variables set on this object come after the defaults, so they can override them; names
    // to unset are removed last, so an unset name is removed even when it was also set.
    environment.insert(m_variables);
    for (const QString &name : qAsConst(m_unset))
        environment.remove(name);
    m_process.setProcessEnvironment(environment);
    m_process.setWorkingDirectory(m_root.filePath(QStringLiteral("home")));
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    // The first argument is "function" or "function:tag", and any extra arguments follow it.
    m_process.start(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath(),
                    QStringList{tag.isEmpty() ? function : function + QLatin1Char(':') + tag} + m_arguments);
    return m_process.waitForStarted(30000);
}

bool MTestOtherProgram::passesServing(int timeoutMs, QString &output)
{
    QElapsedTimer clock;
    clock.start();
    // Waiting in 20 ms steps while processing events keeps this program answering the child, for
    // example when the child asks for the clipboard, instead of blocking until it ends.
    while (m_process.state() != QProcess::NotRunning && clock.elapsed() < timeoutMs) {
        m_process.waitForFinished(20);
        QCoreApplication::processEvents();
    }
    if (m_process.state() != QProcess::NotRunning)
        return passes(m_process, 1, output);
    output = QString::fromLocal8Bit(m_process.readAll());
    return m_process.exitStatus() == QProcess::NormalExit && m_process.exitCode() == 0;
}

bool MTestOtherProgram::passes(QProcess &process, int timeoutMs, QString &output)
{
    // A child that does not end in time is killed, given up to 10 s to end, and counts as failed
    // even if it then exits with code 0.
    const bool ended = process.waitForFinished(timeoutMs);
    if (!ended) {
        process.kill();
        process.waitForFinished(10000);
    }
    output = QString::fromLocal8Bit(process.readAll());
    if (!ended)
        output += QStringLiteral("\n(no end within %1 ms)").arg(timeoutMs);
    return ended && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

bool MTestOtherProgram::sameOnADoubleScaledScreen(const QString &function, int measured, QString &failure)
{
    if (isOther()) {
        // In the child, the ratio is 0 without a GUI application, and a missing or unreadable
        // value gives 0; the check passes only at ratio exactly 2 with the same value, so a parent
        // that measured 48 needs 48 here.
        const qreal ratio = qGuiApp ? qGuiApp->devicePixelRatio() : 0.0;
        const int unscaled = qEnvironmentVariableIntValue(kUnscaledVariable);
        if (ratio == 2.0 && measured == unscaled)
            return true;
        failure = QStringLiteral("at a pixel ratio of %1: %2 where the unscaled run measured %3")
                      .arg(ratio)
                      .arg(measured)
                      .arg(unscaled);
        return false;
    }
    // In the parent, the same function runs without a tag at twice the scale, with the measured
    // value passed on; the temporary folder's non-empty path makes the child see itself as the
    // other run, and the child's output ends up in failure.
    MTestOtherProgram other;
    other.setVariable(QStringLiteral("QT_SCALE_FACTOR"), QStringLiteral("2"));
    other.setVariable(QString::fromLatin1(kUnscaledVariable), QString::number(measured));
    QTemporaryDir shared;
    if (!shared.isValid() || !other.start(function, QString(), shared.path())) {
        failure = QStringLiteral("the run at twice the scale did not start");
        return false;
    }
    return other.passes(120000, failure);
}
