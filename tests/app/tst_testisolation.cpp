#include <QCoreApplication>
#include <QProcess>
#include <QTest>

#include <cstdlib>
#include <thread>
#include <vector>

// Every test program runs through tests/isolate.sh. A sanitizer report of any
// program it starts must fail the test, also when the program's own exit
// status and error output are never looked at.
namespace {
const char kFaultVariable[] = "KALMI_TEST_SANITIZER_FAULT";

QString isolateScript()
{
    return QStringLiteral(KALMI_TEST_DATA_DIR "/../isolate.sh");
}

// A shell line that writes a report as a sanitizer runtime would, into the
// log path the script handed down ("<path>.<pid>").
QString writesReport(const QString &variable, const QString &text)
{
    return QStringLiteral("log=\"${%1##*log_path=}\"; printf '%s\\n' '%2' > \"$log.$$\"; exit 0").arg(variable, text);
}

volatile int g_shared = 0;

// Real faults, for the build made with that sanitizer.
int makeFault(const QByteArray &kind)
{
    if (kind == "use-after-free") {
        int *freed = static_cast<int *>(std::malloc(sizeof(int)));
        std::free(freed);
        return *static_cast<volatile int *>(freed);
    }
    if (kind == "memory") {
        // 300 MB, every page touched so that it is resident.
        std::vector<char> taken(size_t(300) << 20, 1);
        return taken[taken.size() / 2] == 1 ? 0 : 2;
    }
    if (kind == "race") {
        std::thread other([]() { g_shared = g_shared + 1; });
        g_shared = g_shared + 2;
        other.join();
        return 0;
    }
    return 2;
}

struct Run
{
    int exitCode = -1;
    QString errors;
};

Run runIsolated(const QStringList &command)
{
    QProcess isolated;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // No X server of its own is needed for these commands.
    environment.remove(QStringLiteral("DISPLAY"));
    isolated.setProcessEnvironment(environment);
    isolated.start(QStringLiteral("sh"), QStringList{isolateScript()} + command);
    Run run;
    if (!isolated.waitForFinished(120000))
        return run;
    run.exitCode = isolated.exitStatus() == QProcess::NormalExit ? isolated.exitCode() : -1;
    run.errors = QString::fromLocal8Bit(isolated.readAllStandardError());
    return run;
}
} // namespace

class TestIsolation : public QObject
{
    Q_OBJECT

private slots:
    void childReportsFailTheTest_data()
    {
        QTest::addColumn<QString>("shell");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("shown");
        const QString asan = QStringLiteral("==7==ERROR: AddressSanitizer: heap-use-after-free on address 0x1");
        const QString tsan = QStringLiteral("WARNING: ThreadSanitizer: data race (pid=7)");
        const QString ubsan = QStringLiteral("mtile.cpp:12:5: runtime error: signed integer overflow");
        const QString note = QStringLiteral("==7==WARNING: ASan is ignoring requested __asan_handle_no_return");
        QTest::newRow("address error in a child that exits 0") << writesReport(QStringLiteral("ASAN_OPTIONS"), asan) << 1 << asan;
        QTest::newRow("race in a grandchild")
            << QStringLiteral("sh -c '%1'; exit 0").arg(writesReport(QStringLiteral("TSAN_OPTIONS"), tsan).replace('\'', QStringLiteral("'\\''")))
            << 1 << tsan;
        QTest::newRow("undefined behaviour") << writesReport(QStringLiteral("UBSAN_OPTIONS"), ubsan) << 1 << ubsan;
        // A runtime's note about itself is shown but fails nothing.
        QTest::newRow("runtime's own note") << writesReport(QStringLiteral("ASAN_OPTIONS"), note) << 0 << note;
        QTest::newRow("no report keeps the exit status") << QStringLiteral("exit 3") << 3 << QString();
    }

    void childReportsFailTheTest()
    {
        QFETCH(QString, shell);
        QFETCH(int, exitCode);
        QFETCH(QString, shown);
        const Run run = runIsolated({QStringLiteral("sh"), QStringLiteral("-c"), shell});
        QCOMPARE(run.exitCode, exitCode);
        QVERIFY2(run.errors.contains(shown), qPrintable(run.errors));
    }

    // A program's peak memory is told; past the bound it fails the test.
    void peakMemoryIsToldAndBounded_data()
    {
        QTest::addColumn<QByteArray>("bound");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("shown");
        QTest::newRow("within") << QByteArray("4096") << 0 << QStringLiteral("isolate.sh: peak resident memory");
        QTest::newRow("past") << QByteArray("100") << 1
                              << QStringLiteral("isolate.sh: the peak passed the bound of 100 MB");
    }

    void peakMemoryIsToldAndBounded()
    {
        QFETCH(QByteArray, bound);
        QFETCH(int, exitCode);
        QFETCH(QString, shown);
        qputenv(kFaultVariable, "memory");
        qputenv("KALMI_TEST_PEAK_MB", bound);
        const Run run = runIsolated({QCoreApplication::applicationFilePath()});
        qunsetenv(kFaultVariable);
        qunsetenv("KALMI_TEST_PEAK_MB");
        QCOMPARE(run.exitCode, exitCode);
        QVERIFY2(run.errors.contains(shown), qPrintable(run.errors));
    }

    // In a sanitizer build, a real fault of a child whose status is thrown
    // away fails the run.
    void realReportOfAChildFailsTheTest()
    {
#if defined(__SANITIZE_ADDRESS__)
        const QByteArray fault("use-after-free");
        const QString expected = QStringLiteral("ERROR: AddressSanitizer: heap-use-after-free");
#elif defined(__SANITIZE_THREAD__)
        const QByteArray fault("race");
        const QString expected = QStringLiteral("WARNING: ThreadSanitizer: data race");
#else
        QSKIP("Not a sanitizer build.");
        const QByteArray fault;
        const QString expected;
#endif
        qputenv(kFaultVariable, fault);
        const Run run = runIsolated({QStringLiteral("sh"), QStringLiteral("-c"), QStringLiteral("\"$0\" >/dev/null 2>&1; exit 0"),
                                     QCoreApplication::applicationFilePath()});
        qunsetenv(kFaultVariable);
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.errors.contains(expected), qPrintable(run.errors));
    }
};

int main(int argc, char **argv)
{
    const QByteArray fault = qgetenv(kFaultVariable);
    if (!fault.isEmpty())
        return makeFault(fault);
    QCoreApplication application(argc, argv);
    TestIsolation test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_testisolation.moc"
