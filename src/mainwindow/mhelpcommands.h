#pragma once

#include <QObject>

class MShaderList;
class QAction;
class QByteArray;
class QMainWindow;
class QString;
class QUrl;

// Help and support: the manual, the web site, the update check, the logs,
// the about box and screenshots of the window.
class MHelpCommands : public QObject
{
    Q_OBJECT
public:
    // What of the window's form the commands act on, under the form's names.
    struct Form
    {
        QAction *actionTake_a_screenshot = nullptr;
        QAction *actionHelp_index = nullptr;
        QAction *actionOnline_help = nullptr;
        QAction *actionCheck_updates = nullptr;
        QAction *actionContact_us = nullptr;
        QAction *actionAbout_Kalmi = nullptr;
        QAction *actionShow_system_logs = nullptr;
    };

    // effects: the library the logs' shader report compiles.
    MHelpCommands(QMainWindow *window, const Form &form, const MShaderList *effects);

private:
    void takeAScreenshot();
    void helpIndex();
    void onlineHelp();
    void checkUpdates();
    void onDownloadVersionInfo(const QByteArray *data);
    void onDownloadVersionInfoError(const QString &message);
    void contactUs();
    void aboutKalmi();
    void showSystemLogs();
    // Hands the address to the desktop; when no program takes it, the
    // painter is told in a box, with what to do instead, and the log too.
    static void openOrTell(const QUrl &url, const QString &failure);

    QMainWindow *m_window;
    const Form ui;
    const MShaderList *m_effects;
};
