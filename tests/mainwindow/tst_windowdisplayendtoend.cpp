// The window started on the X display named on its command line (-display),
// DISPLAY naming another X server or none: the connections of its own reach
// the window's server. Paste takes the picture another program offers
// there, and a window manager's close that comes while a dialog holds the
// document closes the window once the dialog is gone.

#include "mimagetool.h"
#include "mmainwindow.h"
#include "mtestdialogscript.h"
#include "mtestmodaldriver.h"
#include "mtestotherprogram.h"
#include "mtestpaintingrig.h"
#include "mtestpixels.h"
#include "mtestscreenshot.h"
#include "mtestxinput.h"
#include "mtools.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QScreen>
#include <QTest>

#include <memory>

namespace {
enum Step { Paste, CloseUnderADialog };
// The window's own server, which the other run is given on its command line.
const char kWindowDisplay[] = "KALMI_TEST_WINDOW_DISPLAY";

// The picture offered on the window's server: its pixels differ, so that any
// pixel lost or misplaced shows.
QImage offeredPicture()
{
    return MTestPixels::pattern(320, 240, [](int x, int y) {
        return 0xff000000u | ((quint32(x) * 2654435761u ^ quint32(y) * 40503u) & 0xffffffu);
    });
}

// An X server beside the test's own, with nothing on its clipboard and no
// window manager's names made yet; stopped when it goes.
class SecondServer
{
public:
    explicit SecondServer(const QString &folder)
    {
        const QString numberFile = QDir(folder).filePath(QStringLiteral("second-display"));
        // A number left by an earlier server names one that is gone.
        QFile::remove(numberFile);
        m_server.start(QStringLiteral("sh"), {QStringLiteral("-c"),
                                              QStringLiteral("exec Xvfb -displayfd 3 -screen 0 640x480x24 "
                                                             "-nolisten tcp 3>\"$0\""),
                                              numberFile});
        QFile number(numberFile);
        if (!m_server.waitForStarted(10000)
            || !QTest::qWaitFor([&]() { return number.size() > 0 || m_server.state() == QProcess::NotRunning; },
                                30000)
            || !number.open(QIODevice::ReadOnly))
            return;
        m_display = QByteArray(":") + number.readAll().trimmed();
    }
    ~SecondServer()
    {
        m_server.terminate();
        if (!m_server.waitForFinished(10000))
            m_server.kill();
        m_server.waitForFinished(10000);
    }
    // Empty when the server did not start.
    QByteArray display() const { return m_display.size() > 1 ? m_display : QByteArray(); }

private:
    QProcess m_server;
    QByteArray m_display;
};
} // namespace

class TestWindowDisplayEndToEnd : public MTestPaintingRig
{
    Q_OBJECT

private slots:
    void ownConnectionsReachTheWindowsServer_data()
    {
        QTest::addColumn<int>("step");
        // Whether DISPLAY names a second server (false: it is unset).
        QTest::addColumn<bool>("secondServer");
        QTest::newRow("paste, DISPLAY at another server") << int(Paste) << true;
        QTest::newRow("close under a dialog, DISPLAY at another server") << int(CloseUnderADialog) << true;
        QTest::newRow("close under a dialog, no DISPLAY") << int(CloseUnderADialog) << false;
    }
    void ownConnectionsReachTheWindowsServer()
    {
        QFETCH(int, step);
        QFETCH(bool, secondServer);
        if (MTestOtherProgram::isOther()) {
            QVERIFY(m_painting.open(QSize(300, 200)));
            if (step == Paste)
                pasteOffered();
            else
                closeUnderADialog();
            m_painting.close();
            return;
        }
        // This run stays on the test's server, where the window is to show.
        const QByteArray windowDisplay = qgetenv("DISPLAY");
        if (windowDisplay.isEmpty())
            QSKIP("no X display to start the window on");
        std::unique_ptr<SecondServer> second;
        MTestOtherProgram window;
        if (secondServer) {
            second = std::make_unique<SecondServer>(m_folder.path());
            if (second->display().isEmpty())
                QSKIP("no second X server (Xvfb) to point DISPLAY at");
            window.setVariable(QStringLiteral("DISPLAY"), QString::fromLatin1(second->display()));
        } else {
            window.unsetVariable(QStringLiteral("DISPLAY"));
        }
        window.setVariable(QString::fromLatin1(kWindowDisplay), QString::fromLatin1(windowDisplay));
        window.setArguments({QStringLiteral("-display"), QString::fromLatin1(windowDisplay)});
        // Another program's offer on the window's server: this one's,
        // served while the window runs.
        if (step == Paste)
            QGuiApplication::clipboard()->setImage(offeredPicture());
        QVERIFY(window.start(QStringLiteral("ownConnectionsReachTheWindowsServer"), QTest::currentDataTag(),
                             m_folder.path()));
        QString output;
        QVERIFY2(window.passesServing(180000, output), qPrintable(output));
    }

private:
    // The window's part: Paste is offered for the picture on its server,
    // and pastes it pixel for pixel.
    void pasteOffered()
    {
        QAction *paste = action("actionPaste");
        QVERIFY(QTest::qWaitFor([&]() { return paste->isEnabled(); }, 30000));
        MTestDialogScript script;
        paste->trigger();
        QCOMPARE(script.requests().size(), 0);
        auto *tool = m_painting.window()->tools()->tool<MImageTool>(MTool::ImageTool);
        QVERIFY(tool);
        MTestScreenshot::keepSettled([this]() { return m_painting.window()->grab(); },
                                     QStringLiteral("windowdisplay-pasted.png"));
        const QImage pasted = tool->sourceImage().convertToFormat(QImage::Format_ARGB32);
        QCOMPARE(pasted.size(), offeredPicture().size());
        QVERIFY(pasted == offeredPicture().convertToFormat(QImage::Format_ARGB32));
    }

    // The window's part: Export as image's dialog holds the document; a
    // window manager's close of the window comes meanwhile, then one of the
    // dialog, sent after it through the same server. Once the dialog is
    // gone the window closes.
    void closeUnderADialog()
    {
        MTestXInput x(qgetenv(kWindowDisplay));
        QVERIFY2(x.usable(), "no connection to the window's server");
        MMainWindow *window = m_painting.window();
        bool sent = false;
        MTestModalDriver::onNextDialog("DExport", [&](QDialog *dialog) {
            MTestScreenshot::keepSettled([window]() { return window->screen()->grabWindow(0); },
                                         QStringLiteral("windowdisplay-dialog.png"));
            x.closeWindow(window->winId());
            x.closeWindow(dialog->winId());
            x.sync();
            sent = true;
            QVERIFY(QTest::qWaitFor([dialog]() { return !dialog->isVisible(); }, 30000));
        }, nullptr);
        action("actionExportAsImage")->trigger();
        QVERIFY2(sent, "Export as image's dialog never showed");
        QVERIFY2(QTest::qWaitFor([window]() { return !window->isVisible(); }, 30000),
                 "the window stayed after the dialog it was closed under");
    }
};

QTEST_MAIN(TestWindowDisplayEndToEnd)
#include "tst_windowdisplayendtoend.moc"
