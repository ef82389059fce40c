#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// One function of this test program run again as another program beside
// the test: its own process, with a home, XDG folders and a temporary folder
// of its own, on the same display. The other run does its part of the test
// where isOther() is true, and meets the test through files in the folder
// both are given (sharedFolder()). Killed when it goes out of scope still
// running.
class MTestOtherProgram
{
public:
    MTestOtherProgram();
    ~MTestOtherProgram();
    MTestOtherProgram(const MTestOtherProgram &) = delete;
    MTestOtherProgram &operator=(const MTestOtherProgram &) = delete;

    // True in the other run.
    static bool isOther();
    // The folder the test gave the other run; empty outside it.
    static QString sharedFolder();

    // A variable the other run's environment is given, set before start().
    void setVariable(const QString &name, const QString &value) { m_variables.insert(name, value); }
    // A variable of this program's environment the other run goes without.
    void unsetVariable(const QString &name) { m_unset << name; }
    // Arguments given after the function's name (the framework's own, such
    // as -display), set before start().
    void setArguments(const QStringList &arguments) { m_arguments = arguments; }
    // Starts "function:tag" with the folder shared; false when it did not start.
    bool start(const QString &function, const QString &tag, const QString &folder);
    // Whether it ended within the time and passed; its output in output.
    bool passes(int timeoutMs, QString &output) { return passes(m_process, timeoutMs, output); }
    // The same with this program's events served meanwhile (its clipboard
    // asked for by the other, say).
    bool passesServing(int timeoutMs, QString &output);
    // The same of any run of a test program, which is killed when it does
    // not end within the time.
    static bool passes(QProcess &process, int timeoutMs, QString &output);

    // A size measured by `function` is the same on a screen of twice the
    // scale: run again as the other program at QT_SCALE_FACTOR 2, which
    // measures it there and compares. Where this run is that other one,
    // whether it runs at that scale and measured the first run's value.
    // What differs in failure.
    static bool sameOnADoubleScaledScreen(const QString &function, int measured, QString &failure);

private:
    QTemporaryDir m_root;
    QProcessEnvironment m_variables;
    QStringList m_unset;
    QStringList m_arguments;
    QProcess m_process;
};
