#pragma once

#include "msingleton.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <memory>

class MHandedFiles;
class MColorList;
class MLibraries;
class MLostWindowWatch;
class MMainWindow;
class MShapeList;
class MSingleInstance;
class MTablet;
class QSplashScreen;

// The application object of one run: shows the splash screen, creates every
// process-wide object in a fixed order and deletes them again at cleanup.
class MApplication : public QApplication, public MSingleton<MApplication>
{
    Q_OBJECT
public:
    static constexpr int RestartExitCode = -123456789;

    MApplication(int &argc, char **argv);
    ~MApplication() override;

    static MApplication *instance() { return existingInstance(); }

    // The whole life of the process: runs start-up, the event loop and
    // teardown again for as long as the loop ends with the restart code.
    static int runMain(int &argc, char **argv);

    // What lives on through an in-process restart: the shape library and the
    // painter's colours with their history. The first run puts there what it
    // makes; later runs are handed it.
    struct Kept
    {
        std::unique_ptr<MShapeList> shapes;
        std::unique_ptr<MColorList> colors;
    };
    bool init(MSingleInstance *guard, Kept *kept = nullptr);
    void cleanup();
    void loadTranslation(const QString &prefix);

    MMainWindow *mainWindow() const { return m_mainWindow; }
    QSplashScreen *splash() const { return m_splash; }

protected:
    bool event(QEvent *e) override;

private slots:
    void raiseWindow();
    void openHandedFile(const QStringList &lines);

private:
    // The names the settings and folders are found by.
    static void name();
    void showSplashMessage(const QString &message);
    // A start short of memory ends in words, in the log and on the standard
    // error, before anything it could not make ends it on a signal.
    static bool hasRoomToStart(qint64 bytes);
    static void refuseStart(const QString &why);
    // An end the painter did not ask for through the window (a signal)
    // keeps what the window keeps at Exit, written at once.
    void keepSettings();
    // A start that handed its file (or its hello) to the running copy says
    // so on its terminal and in the log.
    static void tellHandedOver(const QString &file);
    // A start whose file the running copy never took tells the painter: why,
    // when no socket can be at the instance path (unreachable).
    void tellNoAnswer(const QString &file, const QString &unreachable = QString());

    QSplashScreen *m_splash = nullptr;
    bool m_startRefused = false;
    // Made before the window and deleted after it.
    std::unique_ptr<MLibraries> m_libraries;
    // The pen's state: the application sees the pen come near, the window
    // and its view see its strokes. Made before the window, deleted after it.
    std::unique_ptr<MTablet> m_tablet;
    std::unique_ptr<MLostWindowWatch> m_lostWindow;
    MMainWindow *m_mainWindow = nullptr;
    MHandedFiles *m_handedFiles = nullptr; // the main window's child
    QString m_pendingHandedFile;          // handed over before the window existed
    QElapsedTimer m_lastRaise;
    QTimer m_raiseLater;
};
