#include "mapplication.h"
#include "mcanvas.h"
#include "mlayeredits.h"
#include "mundostack.h"
#include "mwidget.h"
#include "mcrashhandler.h"
#include "mlogger.h"
#include "mmainwindow.h"
#include "msettings.h"
#include "msingleinstance.h"
#include "mtestdialogscript.h"
#include "mtestfolder.h"
#include "mtestlogwatch.h"
#include "mtestprogram.h"
#include "mtestwindowrun.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QMessageBox>
#include <QRegularExpression>
#include <QTest>

#include <algorithm>
#include <csignal>
#include <memory>
#include <random>
#include <sys/resource.h>

// What the program leaves behind when something goes wrong out of the
// painter's sight: a run that crashes leaves its log and the crash's trace for
// the next start, and a settings save that fails is told in the window or,
// with none left, logged. Whole runs: the real program as a child, or the
// application in this process.
namespace {
const QString kFirstLine = QStringLiteral("Starting vantor log session.");

void writeLog(const QString &path, const QString &message)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write("2026/01/02 03:04:05: " + message.toUtf8() + ".\n");
}

QStringList fileLines(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

QStringList messages(const QStringList &lines)
{
    QStringList result;
    for (const QString &line : lines)
        result.append(MTestLogWatch::message(line));
    return result;
}

// The folder of the save under a file size limit, for the child start that makes it.
const char kLimitedFolderVariable[] = "KALMI_TEST_LIMITED_SAVE";
constexpr rlim_t kFileSizeLimit = 2 * 1024 * 1024;

// The program listens once its log is started and its crash handler in.
bool listens()
{
    return QTest::qWaitFor(
        []() { return MSingleInstance::sendMessage(QStringLiteral("com.vantorel.kalmidraw"), {QStringLiteral("hello")}, 100); },
        60000);
}
} // namespace

class TestFailuresTold : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // No core files of the crashes made on purpose.
        const rlimit noCore{0, 0};
        setrlimit(RLIMIT_CORE, &noCore);
    }

    // The program is sent a fatal signal before its start is over: its log
    // ends in the signal's name and a backtrace, and the next start keeps
    // that log whole as the latest of a bounded number of earlier logs.
    void crashedRunsLogIsKept_data()
    {
        QTest::addColumn<int>("signal");
        QTest::addColumn<QString>("name");
        QTest::newRow("segmentation fault") << SIGSEGV << "SIGSEGV";
        QTest::newRow("abort") << SIGABRT << "SIGABRT";
    }

    void crashedRunsLogIsKept()
    {
        QFETCH(int, signal);
        QFETCH(QString, name);
        if (!MCrashHandler::isAvailable())
            QSKIP("A sanitizer's own handlers report crashes in this build.");
        writeLog(MLogger::logFilePath(), QStringLiteral("Earlier run"));
        for (int age = 1; age <= MLogger::keptSessions; ++age)
            writeLog(MLogger::keptLogFilePath(age), QStringLiteral("Run %1 back").arg(age + 1));

        MTestProgram crashing;
        QVERIFY(listens());
        QVERIFY(::kill(pid_t(crashing.process().processId()), signal) == 0);
        QVERIFY(crashing.waitForEnd(60000));
        QCOMPARE(crashing.process().exitStatus(), QProcess::CrashExit);
        QCOMPARE(crashing.process().exitCode(), signal);
        const QStringList crashed = fileLines(MLogger::logFilePath());
        const QStringList crashedMessages = messages(crashed);
        QCOMPARE(crashedMessages.value(0), kFirstLine);
        const int heading = crashedMessages.indexOf(
            QRegularExpression(QStringLiteral("^Fatal signal %1 \\(.+\\), the program ends. Backtrace:$").arg(name)));
        QVERIFY2(heading > 0, qPrintable(crashed.join('\n')));
        // Other threads may still log while it is written: the frames come
        // first.
        static const QRegularExpression frame(QStringLiteral("\\[0x[0-9a-f]+\\]$"));
        int frames = 0;
        while (heading + 1 + frames < crashed.size() && frame.match(crashed.at(heading + 1 + frames)).hasMatch())
            ++frames;
        QVERIFY2(frames >= 3, qPrintable(crashed.join('\n')));

        MTestProgram next;
        QVERIFY(listens());
        QCOMPARE(fileLines(MLogger::keptLogFilePath(1)), crashed);
        QCOMPARE(messages(fileLines(MLogger::keptLogFilePath(2))), QStringList{QStringLiteral("Earlier run.")});
        for (int age = 3; age <= MLogger::keptSessions; ++age)
            QCOMPARE(messages(fileLines(MLogger::keptLogFilePath(age))), QStringList{QStringLiteral("Run %1 back.").arg(age - 1)});
        QVERIFY(!QFileInfo::exists(MLogger::keptLogFilePath(MLogger::keptSessions + 1)));
        const QStringList current = MTestLogWatch::fileMessages();
        QCOMPARE(current.value(0), kFirstLine);
        QVERIFY(current.filter(QStringLiteral("Fatal signal")).isEmpty());
        next.kill();
    }

    // The settings folder is a file, which no permission lets even root
    // write into. The start's failed save is told; a later one, once the
    // painter has answered, is told again while the window is up; the saves
    // at the end of the run, with no window left, are logged.
    void failedSettingsSavesAreToldOrLogged()
    {
        const QString settingsPath = MTestProgram::settingsPath();
        const QString folder = QFileInfo(settingsPath).absolutePath();
        QVERIFY(QDir(folder).removeRecursively());
        {
            QFile blocker(folder);
            QVERIFY(blocker.open(QIODevice::WriteOnly));
        }
        const QString failed = QStringLiteral("Cannot save the settings to %1: ").arg(settingsPath);

        MTestDialogScript script;
        // Whether each box came while the window was there to show it in.
        QList<bool> withWindow;
        script.observe([&withWindow](const MWidgetUtility::DialogRequest &) {
            MMainWindow *window = MApplication::instance() ? MApplication::instance()->mainWindow() : nullptr;
            withWindow.append(window && window->isVisible());
        });
        int toldAtStart = 0;
        bool toldAgain = false;
        std::unique_ptr<MTestLogWatch> afterWindow;
        const int result = runMainWindowOnce([&](MMainWindow *window) {
            (void)QTest::qWaitFor([&]() { return !script.requests().isEmpty(); }, 30000);
            toldAtStart = script.requests().size();
            MSettings::instance()->setShowGrid(!MSettings::instance()->showGrid());
            toldAgain = QTest::qWaitFor([&]() { return script.requests().size() > toldAtStart; }, 30000);
            // The window's size is saved as it closes.
            window->resize(window->size() - QSize(40, 30));
            afterWindow = std::make_unique<MTestLogWatch>();
        });
        const QList<MWidgetUtility::DialogRequest> requests = script.requests();
        QFile::remove(folder);
        // The run's whole log: its start set the one before aside.
        const QStringList log = MTestLogWatch::fileMessages();

        QCOMPARE(result, 0);
        QVERIFY(toldAtStart >= 1);
        QVERIFY2(toldAgain, qPrintable(log.join('\n')));
        for (const MWidgetUtility::DialogRequest &request : requests) {
            QCOMPARE(request.icon, QMessageBox::Warning);
            QVERIFY2(request.text.contains(settingsPath), qPrintable(request.text));
            QCOMPARE(request.informativeText, QStringLiteral("Not a directory"));
        }
        QVERIFY2(log.filter(failed).size() >= 2, qPrintable(log.join('\n')));
        // After the start's, nothing is shown but in the window; once it
        // has gone, the log tells.
        QVERIFY(!withWindow.mid(1).contains(false));
        QVERIFY(afterWindow);
        QVERIFY2(afterWindow->count(failed) >= 1, qPrintable(log.join('\n')));
    }

    // A child start of the whole application, whose files may be no larger
    // than 2 MB, saves a document of noise that needs more over the small
    // document it was opened from: it lives and says why, the document
    // stays modified, the old file stays whole and no temporary is left.
    void saveBeyondTheFileSizeLimitIsTold()
    {
        const QString limited = qEnvironmentVariable(kLimitedFolderVariable);
        if (!limited.isEmpty()) {
            saveUnderTheLimit(limited);
            return;
        }
        MTestFolder folder;
        const QString document = folder.filePath(QStringLiteral("document.kxd"));
        QVERIFY(QFile::copy(QStringLiteral(KALMI_TEST_DATA_DIR "/fuzz/document/seed-layers.kxd"), document));
        QImage noise(1200, 1200, QImage::Format_ARGB32);
        std::mt19937 random(7);
        for (int y = 0; y < noise.height(); ++y) {
            auto *line = reinterpret_cast<quint32 *>(noise.scanLine(y));
            for (int x = 0; x < noise.width(); ++x)
                line[x] = random() | 0xff000000u;
        }
        QVERIFY(noise.save(folder.filePath(QStringLiteral("noise.png"))));

        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromLatin1(kLimitedFolderVariable), folder.path());
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath(), {QStringLiteral("saveBeyondTheFileSizeLimitIsTold")});
        QVERIFY(child.waitForFinished(240000));
        const QString output = QString::fromLocal8Bit(child.readAll());
        QVERIFY2(child.exitStatus() == QProcess::NormalExit, qPrintable(QStringLiteral("ended by signal %1\n").arg(child.exitCode()) + output));
        QVERIFY2(child.exitCode() == 0, qPrintable(output));
    }

private:
    // The child's part: the limit set with the signal's default action, as a
    // shell's "ulimit -f" leaves it, and the save tried in the application.
    void saveUnderTheLimit(const QString &folder)
    {
        const QString document = folder + QStringLiteral("/document.kxd");
        QFile original(document);
        QVERIFY(original.open(QIODevice::ReadOnly));
        const QByteArray before = original.readAll();
        original.close();
        const rlimit limit{kFileSizeLimit, RLIM_INFINITY};
        QVERIFY(::setrlimit(RLIMIT_FSIZE, &limit) == 0);
        std::signal(SIGXFSZ, SIG_DFL);

        // Save As over the old file, which the painter agrees to replace.
        MTestDialogScript script;
        script.answerFile(document).answer(QMessageBox::Yes);
        int saved = -2;
        bool opened = false, modified = false;
        runMainWindowOnce([&](MMainWindow *window) {
            MCanvas *canvas = window->view()->canvas();
            opened = window->loadFile(folder + QStringLiteral("/noise.png"), false);
            canvas->layerEdits()->appendLayer();
            saved = window->save();
            modified = canvas->isModified();
            canvas->undoStack()->setClean();
        });
        QVERIFY(opened);
        QVERIFY(saved != QMessageBox::Ok);
        QVERIFY(modified);
        const QString failed = QStringLiteral("Cannot save file %1.").arg(document);
        const auto told = std::find_if(script.requests().begin(), script.requests().end(),
                                       [&failed](const MWidgetUtility::DialogRequest &request) { return request.text == failed; });
        QVERIFY(told != script.requests().end());
        QCOMPARE(told->icon, QMessageBox::Critical);
        QVERIFY2(told->informativeText.contains(QStringLiteral("File too large")), qPrintable(told->informativeText));
        QVERIFY(original.open(QIODevice::ReadOnly));
        QCOMPARE(original.readAll(), before);
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System),
                 QStringList({QStringLiteral("document.kxd"), QStringLiteral("noise.png")}));
    }
};

QTEST_APPLESS_MAIN(TestFailuresTold)
#include "tst_failurestold.moc"
