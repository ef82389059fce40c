#include "mmainwindow.h"
#include "msingleinstance.h"
#include "mtestdialogscript.h"
#include "mtestfolder.h"
#include "mtestlogwatch.h"
#include "mtestprogram.h"
#include "mtestwindowrun.h"

#include <QDir>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QStandardPaths>
#include <QTest>

#include <sys/stat.h>

// Where later starts hand their files over, something stands that no socket
// can: the first start runs without its socket, and says why; a later start
// tells the painter which path stands in the way at once, without waiting
// for an answer that cannot come.
namespace {
const QString kInstanceKey = QStringLiteral("com.vantorel.kalmidraw");
} // namespace

class TestInstanceSocketEndToEnd : public QObject
{
    Q_OBJECT

private slots:
    void laterStartNamesThePathAtOnce_data()
    {
        QTest::addColumn<QString>("blocker");
        QTest::newRow("folder at the socket's path") << "folder";
        QTest::newRow("runtime folder too long for a socket") << "long runtime folder";
    }

    void laterStartNamesThePathAtOnce()
    {
        QFETCH(QString, blocker);
        const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
        MTestFolder folder;
        if (blocker == QLatin1String("long runtime folder")) {
            const QString longFolder = folder.path() + QString(120, QLatin1Char('r'));
            QVERIFY(QDir().mkpath(longFolder));
            QVERIFY(::chmod(QFile::encodeName(longFolder).constData(), 0700) == 0);
            qputenv("XDG_RUNTIME_DIR", QFile::encodeName(longFolder));
        }
        const QString path = MSingleInstance::serverPath(kInstanceKey);
        if (blocker == QLatin1String("folder"))
            QVERIFY(QDir().mkpath(path));

        // The first start says in its log why it cannot listen.
        MTestProgram first;
        QStringList told;
        QVERIFY(QTest::qWaitFor([&]() {
            told = MTestLogWatch::fileMessages().filter(QStringLiteral("Cannot listen on ") + path);
            return !told.isEmpty();
        }, 60000));

        MTestDialogScript script;
        script.answer(QMessageBox::Ok);
        int runs = 0;
        QElapsedTimer took;
        took.start();
        const int result = runApplication({}, [](int, MMainWindow *window) { window->close(); }, &runs);
        const qint64 elapsed = took.elapsed();
        first.kill();
        qputenv("XDG_RUNTIME_DIR", runtime);
        if (blocker == QLatin1String("folder"))
            QDir(path).removeRecursively();
        QCOMPARE(runs, 0);
        QCOMPARE(result, 1);
        // Told without waiting out the 10 s a start gives a running window to
        // answer; the margin is for a loaded machine's slower start.
        QVERIFY2(elapsed < 8000, qPrintable(QString::number(elapsed)));
        QCOMPARE(script.requests().size(), 1);
        const QString text = script.requests().first().text;
        const QString cause = blocker == QLatin1String("folder") ? QStringLiteral("a folder") : QStringLiteral("longer");
        QVERIFY2(text.contains(path) && text.contains(cause), qPrintable(text));
        QVERIFY2(told.first().contains(cause), qPrintable(told.first()));
    }
};

QTEST_APPLESS_MAIN(TestInstanceSocketEndToEnd)
#include "tst_instancesocketendtoend.moc"
