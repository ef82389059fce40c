/*
 * Help menu commands. The constructor connects each action of the form to a slot. The slots take a
 * picture of the window, open local or online help, check for a newer version, open the contact
 * page, or show the about and log dialogs. Every page or file goes through openOrTell, which logs
 * and warns when no program opens the address. The update check runs later: checkUpdates only
 * sends the request, and onDownloadVersionInfo or onDownloadVersionInfoError take its outcome when
 * it arrives.
 */
#include "mhelpcommands.h"

#include "dabout.h"
#include "dscreenshot.h"
#include "dshowlogs.h"
#include "mgeometry.h"
#include "mhttprequest.h"
#include "mlogger.h"
#include "mplatform.h"
#include "msettings.h"
#include "mutility.h"
#include "mwidgetutility.h"
#include "mversioninfo.h"

#include <QAction>
#include <QClipboard>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMainWindow>
#include <QPainter>
#include <QUrl>

// ui is a copy of the form's pointers, kept for the object's life; the connections below use the
// actions it holds.
MHelpCommands::MHelpCommands(QMainWindow *window, const Form &form, const MShaderList *effects)
    : QObject(window)
    , m_window(window)
    , ui(form)
    , m_effects(effects)
{
    connect(ui.actionTake_a_screenshot, &QAction::triggered, this, &MHelpCommands::takeAScreenshot);
    connect(ui.actionHelp_index, &QAction::triggered, this, &MHelpCommands::helpIndex);
    connect(ui.actionOnline_help, &QAction::triggered, this, &MHelpCommands::onlineHelp);
    connect(ui.actionCheck_updates, &QAction::triggered, this, &MHelpCommands::checkUpdates);
    connect(ui.actionContact_us, &QAction::triggered, this, &MHelpCommands::contactUs);
    connect(ui.actionAbout_Kalmi, &QAction::triggered, this, &MHelpCommands::aboutKalmi);
    connect(ui.actionShow_system_logs, &QAction::triggered, this, &MHelpCommands::showSystemLogs);
}

void MHelpCommands::takeAScreenshot()
{
    QString fileName;
    QImage image;
    bool toClipboard = false;
    {
        // The dialog lives only in this block: its settings are copied out into locals before it
        // is destroyed, so the save and the boxes below show without it.
        DScreenshot dialog(m_window);
        if (dialog.exec() != QDialog::Accepted)
            return;
        const QPixmap pixmap = m_window->grab();
        // The picture takes the size chosen in the dialog and is filled first, so any part the
        // window does not cover shows transparency or the chosen background.
        image = QImage(dialog.pictureWidth(), dialog.pictureHeight(), QImage::Format_ARGB32);
        image.fill(dialog.isTransparent() ? QColor(Qt::transparent) : dialog.backgroundColor());
        double scale = 1.0;
        // fitted is where the window's rectangle goes inside the picture, as MGeometry::fitRect
        // places it.
        const QRectF fitted = MGeometry::fitRect(QRectF(m_window->rect()), QRectF(image.rect()), scale);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        // The grab is stretched to exactly the fitted size; the fitting has already fixed its
        // shape, hence IgnoreAspectRatio.
        painter.drawPixmap(fitted.toRect(), pixmap.scaled(fitted.size().toSize(), Qt::IgnoreAspectRatio,
                                                          Qt::SmoothTransformation));
        painter.end();
        fileName = dialog.fileName();
        toClipboard = dialog.copyToClipboard();
    }
    // Checked before saving, since after a successful save the file always exists; only a file
    // this command creates is then passed to MPlatform::giveToPainter.
    const bool made = !QFileInfo::exists(fileName);
    // The image is saved in the form MUtility::imageForFile gives it for this file name; on
    // failure nothing goes to the clipboard and the location is not offered.
    if (!MUtility::imageForFile(image, fileName).save(fileName)) {
        MLogger::log(QStringLiteral("Unable to save the screenshot %1").arg(fileName));
        MWidgetUtility::showMessage(QMessageBox::Critical, QString(), tr("Unable to save the screenshot %1.").arg(fileName));
        return;
    }
    if (made)
        MPlatform::giveToPainter(fileName);
    // The clipboard gets the picture as drawn, not the copy made for the file.
    if (toClipboard)
        QGuiApplication::clipboard()->setImage(image);
    if (MWidgetUtility::showMessage(QMessageBox::Question, QString(), tr("Screenshot done. Do you want to open the file location?"),
                              QMessageBox::Yes | QMessageBox::No)
        == QMessageBox::Yes)
        MUtility::showInExplorer(fileName);
}

void MHelpCommands::helpIndex()
{
    const QString name = QStringLiteral("KalmiDraw.pdf");
    // The help file in the painter's language is tried first, then the English one.
    QString path = MUtility::helpPath() + name;
    if (!QFileInfo::exists(path))
        path = MUtility::helpDirectory(QStringLiteral("en")) + name;
    if (QFileInfo::exists(path)) {
        openOrTell(QUrl::fromLocalFile(path),
                   tr("No program to show the help file is installed: open %1 with a PDF viewer.")
                       .arg(QDir::toNativeSeparators(path)));
        return;
    }
    // Neither file exists, so online help is offered instead.
    if (MWidgetUtility::showMessage(QMessageBox::Question, QString(), tr("Local help is not installed. Do you want to show online help?"),
                              QMessageBox::Yes | QMessageBox::No)
        == QMessageBox::Yes)
        onlineHelp();
}

void MHelpCommands::onlineHelp()
{
    // The address holds the language id: an id of "de" gives "/van/help/de/index.html". The whole
    // resulting URL is lowered.
    const QString path = QStringLiteral("/van/help/") + MSettings::instance()->userLangId() + QStringLiteral("/index.html");
    const QUrl url(MHttpRequest::serverUrl(path).toLower());
    openOrTell(url, tr("No web browser could be started to show the online help at %1.").arg(url.toString()));
}

void MHelpCommands::openOrTell(const QUrl &url, const QString &failure)
{
    // With no program for the address nothing would show at all.
    if (QDesktopServices::openUrl(url))
        return;
    // Both the log and the warning name the address, and the warning text comes from the caller.
    MLogger::log(QStringLiteral("No program opened %1").arg(url.toString()));
    MWidgetUtility::showMessage(QMessageBox::Warning, tr("Help"), failure);
}

void MHelpCommands::checkUpdates()
{
    // The buffer is on the heap because the request outlives this call; the request writes into
    // it.
    auto *buffer = new QByteArray;
    auto *request = new MHttpRequest(MHttpRequest::serverUrl(QStringLiteral("/van/download/version.info")), buffer, this);
    connect(request, &MHttpRequest::error, this, &MHelpCommands::onDownloadVersionInfoError);
    connect(request, &MHttpRequest::finished, this, &MHelpCommands::onDownloadVersionInfo);
    // The request removes itself once finished, which in turn frees its buffer through the
    // destroyed connection.
    connect(request, &MHttpRequest::finished, request, &QObject::deleteLater);
    // Each pending check owns its buffer until its request is gone.
    connect(request, &QObject::destroyed, [buffer] { delete buffer; });
    request->send();
}

void MHelpCommands::onDownloadVersionInfo(const QByteArray *data)
{
    // A null or empty reply is only logged; the painter is not told.
    if (!data) {
        MLogger::log(QStringLiteral("Download version.info: invalid datas"));
        return;
    }
    if (data->isEmpty()) {
        MLogger::log(QStringLiteral("Download version.info: version file missing"));
        return;
    }
    MVersionInfo available;
    if (!available.load(*data)) {
        // A page that is not a version record must not pass for "up to date".
        MLogger::log(QStringLiteral("Download version.info: unreadable version file"));
        MWidgetUtility::showMessage(QMessageBox::Critical, QString(),
                              tr("The update check failed: the version information could not be read."));
        return;
    }
    // The downloaded version is compared with a default-built MVersionInfo; only a newer one
    // offers the download page.
    if (available.isNewerThan(MVersionInfo())) {
        if (MWidgetUtility::showMessage(QMessageBox::Question, QString(),
                                  tr("A new version %1.%2.%3 is available for download. Do you want to download the new "
                                     "version?")
                                      .arg(available.major)
                                      .arg(available.minor)
                                      .arg(available.patch),
                                  QMessageBox::Ok | QMessageBox::Cancel)
            == QMessageBox::Ok) {
            const QUrl url(MHttpRequest::serverUrl(QStringLiteral("download/")));
            openOrTell(url, tr("No web browser could be started to show the download page at %1.").arg(url.toString()));
        }
    } else {
        MWidgetUtility::showMessage(QMessageBox::Information, QString(),
                              tr("No new version available, your version of KalmiDraw is up to date."));
    }
}

void MHelpCommands::onDownloadVersionInfoError(const QString &message)
{
    MLogger::log(QStringLiteral("Error during version info download: ") + message);
    // The message names only the host of the site root, not the full address that failed.
    MWidgetUtility::showMessage(QMessageBox::Critical, QString(),
                          tr("Unable to connect to ") + QUrl(MHttpRequest::siteRoot()).host() + QLatin1Char('.'));
}

void MHelpCommands::contactUs()
{
    const QUrl url(MHttpRequest::serverUrl(QStringLiteral("contact-us/")).toLower());
    openOrTell(url, tr("No web browser could be started to show the contact page at %1.").arg(url.toString()));
}

void MHelpCommands::aboutKalmi()
{
    DAbout dialog(m_window);
    dialog.exec();
}

void MHelpCommands::showSystemLogs()
{
    DShowLogs dialog(m_window);
    dialog.setEffects(m_effects);
    dialog.exec();
    // The dialog's settings are saved however it was closed.
    dialog.saveSettings();
}
