/*
 * Runs the main window's help, support, update-check and screenshot commands, one
 * runMainWindowOnce call per test, and checks the results only after the run returns. Inside a
 * run, failures go through check, which keeps only the first message in g_failure. init clears
 * that message before each test, and every test then asserts it is empty. Message boxes are
 * answered, and recorded, by an MTestDialogScript. Modal dialogs are played by MTestModalDriver
 * callbacks that are registered before the action that opens them. URLs the program would open are
 * collected in m_catcher rather than opened.
 */
#include "dabout.h"
#include "mapplication.h"
#include "mcoloredit.h"
#include "mfolders.h"
#include "mhttprequest.h"
#include "mmainwindow.h"
#include "msettings.h"
#include "mtestdialogscript.h"
#include "mtesthttpserver.h"
#include "mtestlogwatch.h"
#include "mtestmodaldriver.h"
#include "mtesturlcatcher.h"
#include "mtestwindowrun.h"
#include "mversioninfo.h"

#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QSettings>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

// The help and support commands in the real window, against a web server
// on the loopback address; the pages the browser would open are caught.
namespace {
// First failure recorded during the current run; it stays empty while every check passes.
QString g_failure;
void check(bool ok, const QString &what)
{
    // Once a message is held, later failures are dropped, so the report names the earliest broken
    // step rather than a consequence of it.
    if (!ok && g_failure.isEmpty())
        g_failure = what;
}

// A missing or disabled action is recorded as a failure under its object name. A found action is
// triggered even when it is disabled, after that failure has been recorded.
void trigger(MMainWindow *window, const char *name)
{
    auto *action = window->findChild<QAction *>(name);
    check(action && action->isEnabled(), QString("%1 is usable").arg(name));
    if (action)
        action->trigger();
}

// Serialised version record for the test server to return as the version file; the rows compare it
// with the program's own version.
QByteArray versionBytes(int major, int minor, int patch)
{
    MVersionInfo record;
    record.major = major;
    record.minor = minor;
    record.patch = patch;
    return record.toByteArray();
}
} // namespace

class TestHelpCommands : public QObject
{
    Q_OBJECT

private:
    // Receives the URLs the commands ask to open. init empties it so each test and each data row
    // counts only its own.
    MTestUrlCatcher m_catcher;

private slots:
    void init()
    {
        g_failure.clear();
        m_catcher.urls.clear();
    }

    // All three commands share one run. The server URL is set first so that the online pages are
    // built from it. The language "FR" shows up lowercase in the expected help path, while the
    // guide falls back to English. The language is set to "en" inside the run, so the settings
    // that remain afterwards carry "en".
    void pages()
    {
        MTestDialogScript script;
        QString guide;
        const int result = runMainWindowOnce([&](MMainWindow *window) {
            guide = MFolders::applicationDirectory() + "help/en/KalmiDraw.pdf";
            MSettings::instance()->set_serverUrl("http://127.0.0.1:9/");
            MSettings::instance()->set_userLangId("FR");
            trigger(window, "actionOnline_help");
            trigger(window, "actionContact_us");
            // No French guide: the English one shipped with the program.
            trigger(window, "actionHelp_index");
            MSettings::instance()->set_userLangId("en");
        });
        QVERIFY2(g_failure.isEmpty(), qPrintable(g_failure));
        QCOMPARE(result, 0);
        // URLs arrive in trigger order: online help, contact page, then the local guide.
        QCOMPARE(m_catcher.urls.size(), 3);
        QCOMPARE(m_catcher.urls.at(0).toString(), QString("http://127.0.0.1:9/van/help/fr/index.html"));
        QCOMPARE(m_catcher.urls.at(1).toString(), QString("http://127.0.0.1:9/contact-us/"));
        QCOMPARE(m_catcher.urls.at(2), QUrl::fromLocalFile(guide));
        // The guide URL must name a real shipped file of more than 1000 bytes, so an empty or
        // missing file fails here.
        QVERIFY(QFileInfo(m_catcher.urls.at(2).toLocalFile()).size() > 1000);
        // None of these commands may raise a message box.
        QCOMPARE(script.requests().size(), 0);
    }

    void updateCheck_data()
    {
        // In the data rows, an icon of -1 means no box is expected, and an empty logLine means no
        // specific log line is checked. The "empty body" row expects only a log line, while
        // "garbage" expects both a Critical box and a log line.
        QTest::addColumn<int>("kind"); // 0 answer, 1 server down, 2 not an https address
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("icon");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("logLine");
        QTest::addColumn<bool>("download");
        QTest::newRow("same version") << 0 << versionBytes(1, 4, 2) << int(QMessageBox::Information)
                                      << "No new version available, your version of KalmiDraw is up to date." << ""
                                      << false;
        QTest::newRow("newer patch") << 0 << versionBytes(1, 4, 3) << int(QMessageBox::Question)
                                     << "A new version 1.4.3 is available for download. Do you want to download the "
                                        "new version?"
                                     << "" << true;
        QTest::newRow("empty body") << 0 << QByteArray() << -1 << "" << "Download version.info: version file missing"
                                    << false;
        QTest::newRow("garbage") << 0 << QByteArray("<html>oops</html>") << int(QMessageBox::Critical)
                                 << "The update check failed: the version information could not be read."
                                 << "Download version.info: unreadable version file" << false;
        QTest::newRow("server down") << 1 << QByteArray() << int(QMessageBox::Critical)
                                     << "Unable to connect to 127.0.0.1." << "Error during version info download: "
                                     << false;
        QTest::newRow("plain http address") << 2 << QByteArray() << int(QMessageBox::Critical)
                                            << "Unable to connect to www.example.com."
                                            << "Error during version info download: Request refused: "
                                               "http://www.example.com/van/download/version.info is not an https "
                                               "address"
                                            << false;
    }
    void updateCheck()
    {
        QFETCH(int, kind);
        QFETCH(QByteArray, body);
        QFETCH(int, icon);
        QFETCH(QString, message);
        QFETCH(QString, logLine);
        QFETCH(bool, download);
        // Every box is answered Ok; for the newer-version question this accepts the download.
        MTestDialogScript script;
        script.answer(QMessageBox::Ok);
        // The watch is created inside the run, just before the trigger, so it counts only lines
        // from the check. The pointer keeps it alive after the run for the assertions below.
        std::unique_ptr<MTestLogWatch> watch;
        QList<MTestHttpServer::Request> requests;
        QString address;
        const int result = runMainWindowOnce([&](MMainWindow *window) {
            // Sockets need the application's event loop: the server lives in the run.
            MTestHttpServer server;
            check(server.listen(), "the loopback server listens");
            server.setAnswer("/van/download/version.info", body);
            // Kind 1 uses an address where nothing listens, kind 2 an http address, and kind 0 the
            // live loopback server.
            address = kind == 1   ? MTestHttpServer::deadAddress()
                      : kind == 2 ? QStringLiteral("http://www.example.com")
                                  : server.address();
            MSettings::instance()->set_serverUrl(address);
            watch.reset(new MTestLogWatch);
            MTestLogWatch &log = *watch;
            trigger(window, "actionCheck_updates");
            // The answer comes through the event loop; a loaded machine is slow to give it.
            check(QTest::qWaitFor([&] { return !script.requests().isEmpty() || log.count("version file") > 0; }, 120000),
                  "the check answers");
            // Lets anything that follows the first answer arrive before the server's requests are
            // copied out. The server is destroyed when the run ends.
            QTest::qWait(200);
            requests = server.requests();
        });
        QVERIFY2(g_failure.isEmpty(), qPrintable(g_failure));
        QCOMPARE(result, 0);
        // Only kind 0 reaches the server, so the first request is read only then.
        if (kind == 0)
            QCOMPARE(requests.first().path, QByteArray("/van/download/version.info"));
        QCOMPARE(script.requests().size(), icon == -1 ? 0 : 1);
        if (icon != -1) {
            QCOMPARE(int(script.requests().first().icon), icon);
            QCOMPARE(script.requests().first().text, message);
        }
        QVERIFY(watch);
        const MTestLogWatch &log = *watch;
        if (!logLine.isEmpty())
            QCOMPARE(log.count(logLine), 1);
        // Never a second report of the same failure.
        QCOMPARE(log.count("version file missing"), logLine.contains("missing") ? 1 : 0);
        // Only the newer-version row opens a URL: the server address with "/download/" appended.
        QCOMPARE(m_catcher.urls.size(), download ? 1 : 0);
        if (download)
            QCOMPARE(m_catcher.urls.first().toString(), address + "/download/");
    }

    // A transparent background written as a JPEG, which holds no alpha,
    // comes out white, not black.
    void transparentScreenshotAsJpeg()
    {
        MTestDialogScript script;
        script.answer(QMessageBox::No); // "open the file location?"
        QString screenshot;
        QSize windowSize;
        const int result = runMainWindowOnce([&](MMainWindow *window) {
            windowSize = window->size();
            // Registered before the trigger, because the dialog opens during it. The callback
            // records the proposed file name, picks the transparent background and presses Ok.
            MTestModalDriver::onNextDialog("DScreenshot", [&](QDialog *dialog) {
                screenshot = dialog->findChild<QLineEdit *>("fileNameEdit")->text();
                MTestModalDriver::click(dialog->findChild<QRadioButton *>("transparentEdit"));
                QTest::mouseClick(dialog->findChild<QDialogButtonBox *>("buttonBox")->button(QDialogButtonBox::Ok),
                                  Qt::LeftButton);
            });
            trigger(window, "actionTake_a_screenshot");
        });
        QVERIFY2(g_failure.isEmpty(), qPrintable(g_failure));
        QCOMPARE(result, 0);
        // The next screenshot takes the first name again.
        const auto removed = qScopeGuard([&] { QFile::remove(screenshot); });
        QVERIFY(screenshot.endsWith(".jpg"));
        const QImage picture(screenshot);
        // The output is 800 by 800 whatever the window's shape. Because the window is not square,
        // fitting it leaves bands on two sides: top and bottom when it is wide, left and right
        // when it is tall.
        QCOMPARE(picture.size(), QSize(800, 800));
        QVERIFY(windowSize.width() != windowSize.height());
        const bool wide = windowSize.width() > windowSize.height();
        auto isWhite = [](const QColor &c) { return c.red() > 245 && c.green() > 245 && c.blue() > 245; };
        // Samples the middle of each band, 3 pixels in from the image edge.
        for (const QPoint &band : {wide ? QPoint(400, 3) : QPoint(3, 400), wide ? QPoint(400, 796) : QPoint(796, 400)})
            QVERIFY2(isWhite(picture.pixelColor(band)), qPrintable(picture.pixelColor(band).name()));
    }

    // About, the logs dialog and a red-background screenshot all run in one window run. Their
    // results are read from the dialogs inside the callbacks.
    void dialogs()
    {
        MTestDialogScript script;
        script.answer(QMessageBox::No); // "open the file location?"
        QString licence;
        QString screenshot;
        bool logsShown = false;
        QSize windowSize;
        const int result = runMainWindowOnce([&](MMainWindow *window) {
            MSettings::instance()->set_serverUrl("http://127.0.0.1:9");
            MTestModalDriver::onNextDialog("DAbout", [&](QDialog *dialog) {
                licence = static_cast<DAbout *>(dialog)->shownLicense();
            });
            trigger(window, "actionAbout_Kalmi");
            MTestModalDriver::onNextDialog("DShowLogs", [&](QDialog *dialog) {
                // True when the logs dialog has its e-mail field, which shows that the dialog
                // actually opened.
                logsShown = dialog->findChild<QLineEdit *>("emailEdit") != nullptr;
            });
            trigger(window, "actionShow_system_logs");
            windowSize = window->size();
            MTestModalDriver::onNextDialog("DScreenshot", [&](QDialog *dialog) {
                screenshot = dialog->findChild<QLineEdit *>("fileNameEdit")->text();
                MTestModalDriver::click(dialog->findChild<QRadioButton *>("coloredEdit"));
                dialog->findChild<MColorEdit *>("colorEdit")->setColor(QColor(255, 0, 0));
                QTest::mouseClick(dialog->findChild<QDialogButtonBox *>("buttonBox")->button(QDialogButtonBox::Ok),
                                  Qt::LeftButton);
            });
            trigger(window, "actionTake_a_screenshot");
        });
        QVERIFY2(g_failure.isEmpty(), qPrintable(g_failure));
        QCOMPARE(result, 0);
        QVERIFY(licence.contains("NO WARRANTY"));
        QVERIFY(logsShown);
        // Expects the first name in the sequence. This relies on transparentScreenshotAsJpeg,
        // which runs earlier in declaration order, having removed its file.
        QVERIFY(screenshot.endsWith("screenshot-1.jpg"));
        QImage picture(screenshot);
        QCOMPARE(picture.size(), QSize(800, 800));
        // The window fitted in the middle, the chosen background around it.
        auto isRed = [](const QColor &c) { return c.red() > 200 && c.green() < 60 && c.blue() < 60; };
        const bool wide = windowSize.width() > windowSize.height();
        QVERIFY(windowSize.width() != windowSize.height());
        QVERIFY(isRed(picture.pixelColor(wide ? QPoint(400, 3) : QPoint(3, 400))));
        QVERIFY(isRed(picture.pixelColor(wide ? QPoint(400, 796) : QPoint(796, 400))));
        // The centre holds the window itself, not the background colour.
        QVERIFY(!isRed(picture.pixelColor(400, 400)));
        // The only box is the question after the screenshot; About and the logs dialog raise none.
        QCOMPARE(script.requests().size(), 1);
        QCOMPARE(script.requests().first().text, QString("Screenshot done. Do you want to open the file location?"));
        // After being shown, the logs dialog leaves two sizes stored under ShowLogs/sizes.
        QCOMPARE(QSettings().value("ShowLogs/sizes").toStringList().size(), 2);
    }
};

// Creates no application object. Anything needing the event loop, such as the server and the log
// watch, is therefore made inside runMainWindowOnce.
QTEST_APPLESS_MAIN(TestHelpCommands)
#include "tst_helpcommands.moc"
