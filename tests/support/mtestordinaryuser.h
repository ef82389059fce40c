#pragma once

#include <QProcessEnvironment>
#include <QString>

#include <memory>

class QProcess;

// A test that needs an ordinary user: the superuser may write any file, so
// a test run as root runs its own function again as the user "nobody", in a
// home, XDG folders and a temporary folder of that user's, on the same
// display. The child run does the test's part and is known by child().
// Where the build folder is closed to other users (a clone in a private
// folder), the user runs a copy of the programs with the libraries and data
// folders beside them, made where it may reach them.
class MTestOrdinaryUser
{
public:
    // Makes the user's folders (under /tmp: the test's own folders are
    // closed to other users) and the copy the user runs where one is
    // needed; skipReason() tells why not.
    MTestOrdinaryUser();
    ~MTestOrdinaryUser();
    MTestOrdinaryUser(const MTestOrdinaryUser &) = delete;
    MTestOrdinaryUser &operator=(const MTestOrdinaryUser &) = delete;

    // True where the test does its part itself: in the child run, or when
    // the test runs as an ordinary user anyway.
    static bool isOrdinary();
    // The folder of the child run's own files (the user's to write), as the
    // parent made it; empty outside a child run.
    static QString childFolder();

    // The folder of the running test program, ending in "/", beside which
    // the program finds its shipped data folders: the build's, or in a
    // child run the copy's where the build is closed to the user.
    static QString programFolder();

    // Empty when the child can be run.
    QString skipReason() const { return m_skipReason; }
    // The folder the child gets as childFolder(), its user's own.
    QString folder() const;
    uint uid() const { return m_uid; }
    uint gid() const { return m_gid; }

    // Runs "function:tag" of this test program as the user; true when it
    // passed, its output in output.
    bool run(const QString &function, const QString &tag, QString &output,
             const QProcessEnvironment &extra = QProcessEnvironment(), int timeoutMs = 240000);
    // Runs a program that lies beside this test program, with arguments, as
    // the user, and waits for its end (killed when it hangs past the time);
    // null when it cannot be started or did not end. The process keeps its
    // exit code and output to be read.
    std::unique_ptr<QProcess> runProgram(const QString &program, const QStringList &arguments,
                                         const QProcessEnvironment &extra = QProcessEnvironment(),
                                         int timeoutMs = 30000);

private:
    // The user's folders, the display's cookie and the copy's libraries.
    QProcessEnvironment environment(const QProcessEnvironment &extra) const;
    // The path the user runs the program by: its own, or its copy.
    QString reachableProgram(const QString &program);
    // Why no copy of the test program the user can run can be made; empty
    // once it is made, or when none is needed.
    QString makeCopy();

    QString m_root;
    // The copy's folder; empty when the user reaches the programs themselves.
    QString m_copy;
    QString m_skipReason;
    uint m_uid = 0;
    uint m_gid = 0;
};
