#include "mapplication.h"
#include "mcanvas.h"
#include "mlayeredits.h"
#include "mundostack.h"
#include "mwidget.h"
#include "mcolorlist.h"
#include "mcrashhandler.h"
#include "mlogger.h"
#include "mmainwindow.h"
#include "msettings.h"
#include "msingleinstance.h"
#include "mtestdialogscript.h"
#include "mtestfolder.h"
#include "mtestlogwatch.h"
#include "mtestmainwindow.h"
#include "mtestprogram.h"
#include "mtestwindowrun.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QMap>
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
    // write into. The start's failed save is told in the notice over the
    // window, with why; the saves that fail after it, with each of ten
    // strokes and a changed preference, are logged but put up no box; the
    // saves at the end of the run, with no window left, are logged.
    void failedSettingsSavesAreToldOnce()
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
        const QString told = QStringLiteral("The settings could not be saved to %1.").arg(settingsPath);
        QString toldAtStart;
        int landed = 0, failedMeanwhile = 0;
        std::unique_ptr<MTestLogWatch> afterWindow;
        const int result = runMainWindowOnce([&](MMainWindow *window) {
            MWidget *view = window->view();
            (void)QTest::qWaitFor([&]() { return view->text().contains(told); }, 30000);
            toldAtStart = view->text();
            MTestLogWatch meanwhile;
            MCanvas *canvas = view->canvas();
            (void)MTestMainWindow::zoomSettled(view);
            for (int i = 0; i < 10; ++i) {
                window->colors()->setColor(QColor::fromHsv(i * 30, 200, 200));
                const int before = canvas->undoStack()->index();
                landed += MTestMainWindow::drag(view, QPointF(-100, -60 + 12 * i), QPointF(100, -50 + 12 * i), 10)
                          && QTest::qWaitFor([&]() { return canvas->undoStack()->index() == before + 1; }, 20000);
                QTest::qWait(50);
            }
            MSettings::instance()->setShowGrid(!MSettings::instance()->showGrid());
            QTest::qWait(500);
            failedMeanwhile = meanwhile.count(failed);
            canvas->undoStack()->setClean();
            // The window's size is saved as it closes.
            window->resize(window->size() - QSize(40, 30));
            afterWindow = std::make_unique<MTestLogWatch>();
        });
        const QList<MWidgetUtility::DialogRequest> requests = script.requests();
        QFile::remove(folder);
        const QStringList log = MTestLogWatch::fileMessages();

        QCOMPARE(result, 0);
        QCOMPARE(landed, 10);
        QCOMPARE(toldAtStart.count(told), 1);
        QVERIFY2(toldAtStart.contains(told + QStringLiteral(" The file keeps its earlier settings; the changes are saved "
                                                             "again with the next change. Not a directory.")),
                 qPrintable(toldAtStart));
        QVERIFY2(requests.isEmpty(), qPrintable(QString::number(requests.size())));
        // Every failed save is in the log.
        QVERIFY2(failedMeanwhile >= 1, qPrintable(log.join('\n')));
        QVERIFY(afterWindow);
        QVERIFY2(afterWindow->count(failed) >= 1, qPrintable(log.join('\n')));
    }

    // The log and the settings file, each a link to a painter's file: a
    // start, strokes, a changed preference and a quit leave both files byte
    // for byte, and the program's own files in their place instead. A link
    // to a file of settings lends them, and is never written through.
    void linksInTheProgramsOwnPlaces_data()
    {
        QTest::addColumn<QString>("logNames");
        QTest::addColumn<QString>("settingsName");
        QTest::newRow("log to a document, settings to a picture") << "document.kxd" << "picture.png";
        QTest::newRow("log to a picture, settings to a document") << "picture.png" << "document.kxd";
        QTest::newRow("settings to a file of settings") << "picture.png" << "shared.conf";
    }

    void linksInTheProgramsOwnPlaces()
    {
        QFETCH(QString, logNames);
        QFETCH(QString, settingsName);
        MTestFolder painters;
        QVERIFY(QFile::copy(QStringLiteral(KALMI_TEST_DATA_DIR "/fuzz/document/seed-layers.kxd"),
                            painters.filePath(QStringLiteral("document.kxd"))));
        QImage picture(40, 30, QImage::Format_ARGB32);
        picture.fill(QColor(200, 10, 10));
        QVERIFY(picture.save(painters.filePath(QStringLiteral("picture.png"))));
        painters.writeFile(QStringLiteral("shared.conf"), "[General]\nuserMail=linked@example.org\n");
        QMap<QString, QByteArray> before;
        for (const QString &name : {QStringLiteral("document.kxd"), QStringLiteral("picture.png"), QStringLiteral("shared.conf")})
            before.insert(name, painters.readFile(name));

        const QString settingsPath = MTestProgram::settingsPath();
        QVERIFY(QDir().mkpath(QFileInfo(settingsPath).absolutePath()));
        QFile::remove(settingsPath);
        QFile::remove(MLogger::logFilePath());
        QVERIFY(QFile::link(painters.filePath(logNames), MLogger::logFilePath()));
        QVERIFY(QFile::link(painters.filePath(settingsName), settingsPath));

        MTestDialogScript script;
        int landed = 0;
        QString mailRead;
        const int result = runMainWindowOnce([&](MMainWindow *window) {
            MWidget *view = window->view();
            MCanvas *canvas = view->canvas();
            mailRead = MSettings::instance()->userMail();
            (void)MTestMainWindow::zoomSettled(view);
            for (int i = 0; i < 3; ++i) {
                const int before = canvas->undoStack()->index();
                landed += MTestMainWindow::drag(view, QPointF(-100, -30 + 20 * i), QPointF(100, -20 + 20 * i), 10)
                          && QTest::qWaitFor([&]() { return canvas->undoStack()->index() == before + 1; }, 20000);
            }
            MSettings::instance()->setShowGrid(!MSettings::instance()->showGrid());
            QTest::qWait(300);
            canvas->undoStack()->setClean();
        });
        const bool settingsLink = QFileInfo(settingsPath).isSymLink();
        const bool logLink = QFileInfo(MLogger::logFilePath()).isSymLink();
        QFile::remove(settingsPath);

        QCOMPARE(result, 0);
        QCOMPARE(landed, 3);
        for (auto it = before.constBegin(); it != before.constEnd(); ++it)
            QVERIFY2(painters.readFile(it.key()) == it.value(), qPrintable(it.key()));
        QVERIFY(!settingsLink);
        QVERIFY(!logLink);
        const QStringList log = MTestLogWatch::fileMessages();
        QCOMPARE(log.value(0), kFirstLine);
        QCOMPARE(log.filter(QStringLiteral("The log %1 was removed").arg(MLogger::logFilePath())).size(), 1);
        QCOMPARE(log.filter(QStringLiteral("The settings file %1 ").arg(settingsPath)).size(), 1);
        // Settings read through a link are the settings it names.
        QCOMPARE(mailRead, settingsName == QLatin1String("shared.conf") ? QStringLiteral("linked@example.org") : QString());
        QCOMPARE(script.requests().size(), 0);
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
