#pragma once

#include <QProcessEnvironment>
#include <QString>

// A test that needs an ordinary user: the superuser may write any file, so
// a test run as root runs its own function again as the user "nobody", in a
// home, XDG folders and a temporary folder of that user's, on the same
// display. The child run does the test's part and is known by child().
class MTestOrdinaryUser
{
public:
    // Makes the user's folders (under /tmp: the test's own folders are
    // closed to other users); skipReason() tells why not.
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

private:
    QString m_root;
    QString m_skipReason;
    uint m_uid = 0;
    uint m_gid = 0;
};
