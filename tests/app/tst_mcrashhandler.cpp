#include "mcrashhandler.h"
#include "mtestfolder.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

// A process ended by a fatal signal leaves the signal's name and a backtrace
// at the end of its log. Each crash is a real one, made by a child start of
// this test program that installs the handler and then crashes as asked.
namespace {
const char kCrashVariable[] = "KALMI_TEST_CRASH";
const char kLogVariable[] = "KALMI_TEST_CRASH_LOG";

// Not a tail call, so that every level takes stack; never returns.
int recurse(long depth, volatile char *previous)
{
    volatile char frame[4096];
    frame[0] = char(previous ? previous[0] + 1 : 0);
    if (depth <= 0)
        return frame[0];
    return recurse(depth - 1, frame) + frame[100];
}

int crashAs(const QByteArray &kind, const QString &log)
{
    // No core file of a crash made on purpose.
    const rlimit noCore{0, 0};
    setrlimit(RLIMIT_CORE, &noCore);
    if (!MCrashHandler::install(log))
        return 2;
    if (kind == "abort") {
        std::abort();
    } else if (kind == "null") {
        volatile int *volatile nowhere = nullptr;
        *nowhere = 1;
    } else if (kind == "overflow") {
        volatile long depth = 1L << 40;
        return recurse(depth, nullptr);
    } else if (kind == "divide") {
        // Both unknown to the compiler, which would turn 1 / x into a test.
        volatile int numerator = 7;
        volatile int zero = 0;
        return numerator / zero;
    } else if (kind == "trap") {
        __builtin_trap();
    } else if (kind == "bus") {
        // A page of a file that has no bytes there.
        QByteArray name = QFile::encodeName(QDir::tempPath() + QStringLiteral("/kalmi-crash-XXXXXX"));
        const int descriptor = mkstemp(name.data());
        unlink(name.constData());
        auto *page = static_cast<volatile char *>(mmap(nullptr, 4096, PROT_READ | PROT_WRITE, MAP_SHARED, descriptor, 0));
        if (page != MAP_FAILED)
            return page[0];
    }
    return 3;
}
} // namespace

class TestMCrashHandler : public QObject
{
    Q_OBJECT

private slots:
    void fatalSignalLeavesItsNameAndBacktrace_data()
    {
        QTest::addColumn<QByteArray>("kind");
        QTest::addColumn<int>("signal");
        QTest::addColumn<QString>("name");
        QTest::newRow("abort") << QByteArray("abort") << SIGABRT << "SIGABRT";
        QTest::newRow("null pointer") << QByteArray("null") << SIGSEGV << "SIGSEGV";
        // The handler runs on a stack of its own.
        QTest::newRow("stack overflow") << QByteArray("overflow") << SIGSEGV << "SIGSEGV";
        QTest::newRow("division by zero") << QByteArray("divide") << SIGFPE << "SIGFPE";
        QTest::newRow("illegal instruction") << QByteArray("trap") << SIGILL << "SIGILL";
        QTest::newRow("page past a file's end") << QByteArray("bus") << SIGBUS << "SIGBUS";
    }

    void fatalSignalLeavesItsNameAndBacktrace()
    {
        QFETCH(QByteArray, kind);
        QFETCH(int, signal);
        QFETCH(QString, name);
        if (!MCrashHandler::isAvailable())
            QSKIP("A sanitizer's own handlers report crashes in this build.");
        MTestFolder folder;
        const QString log = folder.writeFile(QStringLiteral("crash.log"), "a line before\n");

        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromLatin1(kCrashVariable), QString::fromLatin1(kind));
        environment.insert(QString::fromLatin1(kLogVariable), log);
        child.setProcessEnvironment(environment);
        const QDateTime started = QDateTime::currentDateTime();
        child.start(QCoreApplication::applicationFilePath(), QStringList());
        QVERIFY(child.waitForFinished(120000));
        const QString errors = QString::fromLocal8Bit(child.readAllStandardError());
        // Ended by the same signal, as it would have been without the handler.
        QCOMPARE(child.exitStatus(), QProcess::CrashExit);
        QCOMPARE(child.exitCode(), signal);

        const QStringList lines = QString::fromUtf8(folder.readFile(QStringLiteral("crash.log"))).split('\n', Qt::SkipEmptyParts);
        QVERIFY2(lines.size() > 2, qPrintable(lines.join('\n')));
        QCOMPARE(lines.first(), QStringLiteral("a line before"));
        // Stamped as the log's other lines are.
        const QRegularExpression heading(QStringLiteral("^(\\d{4}/\\d\\d/\\d\\d \\d\\d:\\d\\d:\\d\\d): Fatal signal %1 \\(.+\\), "
                                                        "the program ends. Backtrace:$")
                                             .arg(name));
        const QRegularExpressionMatch match = heading.match(lines.at(1));
        QVERIFY2(match.hasMatch(), qPrintable(lines.at(1)));
        const QDateTime stamp = QDateTime::fromString(match.captured(1), QStringLiteral("yyyy/MM/dd hh:mm:ss"));
        QVERIFY2(qAbs(started.secsTo(stamp)) < 600, qPrintable(match.captured(1)));
        // The frames down to the code that crashed, in this program.
        const QStringList frames = lines.mid(2);
        static const QRegularExpression frame(QStringLiteral("\\[0x[0-9a-f]+\\]$"));
        for (const QString &line : frames)
            QVERIFY2(frame.match(line).hasMatch(), qPrintable(line));
        const QString program = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
        QVERIFY2(!frames.filter(QRegularExpression(QStringLiteral("^\\S*") + program + QStringLiteral("\\("))).isEmpty(),
                 qPrintable(frames.join('\n')));
        // The same on the standard error, for whoever started the program.
        QVERIFY2(errors.contains(QStringLiteral("Fatal signal ") + name), qPrintable(errors));
    }
};

int main(int argc, char **argv)
{
    const QByteArray crash = qgetenv(kCrashVariable);
    if (!crash.isEmpty())
        return crashAs(crash, QString::fromLocal8Bit(qgetenv(kLogVariable)));
    QCoreApplication application(argc, argv);
    TestMCrashHandler test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_mcrashhandler.moc"
