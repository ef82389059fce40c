#include "mfolders.h"
#include "mmainwindow.h"
#include "mtestdialogscript.h"
#include "mtestwindowrun.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>
#include <QUrl>

#include <csignal>

#include <sys/types.h>
#include <unistd.h>

// Help › Help index on the machine as the set-up scripts leave it, nothing
// caught: the desktop's opener is started with the shipped guide and hands it
// to a viewer, which stays up showing it, and no box says it could not.
namespace {
QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Programs of this test's home (every test gets its own) that were handed
// the file; a shell is the opener's script, the rest its viewer.
struct Handed
{
    qint64 pid;
    QString program;
};

QList<Handed> handedTheFile(const QString &path)
{
    const QByteArray home = "HOME=" + QFile::encodeName(QDir::homePath());
    const QByteArray asPath = QFile::encodeName(path);
    const QByteArray asUrl = QUrl::fromLocalFile(path).toEncoded();
    QList<Handed> found;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &entry : entries) {
        bool number = false;
        const qint64 pid = entry.toLongLong(&number);
        if (!number || pid == qint64(::getpid()))
            continue;
        const QString folder = QStringLiteral("/proc/") + entry;
        const QList<QByteArray> arguments = fileBytes(folder + QStringLiteral("/cmdline")).split('\0');
        if (!arguments.contains(asPath) && !arguments.contains(asUrl))
            continue;
        if (!fileBytes(folder + QStringLiteral("/environ")).split('\0').contains(home))
            continue;
        found.append({pid, QFileInfo(QFile::symLinkTarget(folder + QStringLiteral("/exe"))).fileName()});
    }
    return found;
}

bool isShell(const QString &program)
{
    return program == QLatin1String("sh") || program == QLatin1String("dash") || program == QLatin1String("bash");
}
} // namespace

class TestHelpShownEndToEnd : public QObject
{
    Q_OBJECT

private slots:
    void helpIndexShowsTheGuideInAViewer()
    {
        MTestDialogScript script;
        QString guide;
        QList<Handed> viewers;
        bool stayed = false;
        const int result = runMainWindowOnce([&](MMainWindow *window) {
            guide = MFolders::applicationDirectory() + QStringLiteral("help/en/KalmiDraw.pdf");
            auto *action = window->findChild<QAction *>(QStringLiteral("actionHelp_index"));
            if (!action || !action->isEnabled())
                return;
            action->trigger();
            const auto viewersNow = [&] {
                QList<Handed> shown;
                for (const Handed &handed : handedTheFile(guide)) {
                    if (!isShell(handed.program))
                        shown.append(handed);
                }
                return shown;
            };
            // A loaded machine starts the opener and its viewer slowly.
            QTest::qWaitFor([&] {
                viewers = viewersNow();
                return !viewers.isEmpty() || !script.requests().isEmpty();
            }, 60000);
            // A viewer that could not show the file would have ended by now.
            QTest::qWait(1000);
            stayed = !viewers.isEmpty() && !viewersNow().isEmpty();
        });
        const QList<Handed> left = handedTheFile(guide);
        for (const Handed &handed : left) {
            if (!isShell(handed.program))
                ::kill(pid_t(handed.pid), SIGTERM);
        }
        QCOMPARE(result, 0);
        QVERIFY(QFileInfo(guide).size() > 1000);
        QString boxes;
        for (const MWidgetUtility::DialogRequest &request : script.requests())
            boxes += request.text + QLatin1Char('\n');
        QVERIFY2(boxes.isEmpty(), qPrintable(boxes));
        QVERIFY2(!viewers.isEmpty(), "no viewer was handed the guide");
        QVERIFY2(stayed, qPrintable(QStringLiteral("the viewer %1 ended at once").arg(viewers.first().program)));
    }
};

QTEST_APPLESS_MAIN(TestHelpShownEndToEnd)
#include "tst_helpshownendtoend.moc"
