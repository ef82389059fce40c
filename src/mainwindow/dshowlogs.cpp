/*
 * Shows this run's log file next to fields for the painter's comment and email, and lets the whole
 * text be copied to the clipboard or posted to the support form. The constructor loads the log and
 * restores the remembered email, splitter sizes and geometry through an MSettingStream in the
 * group ShowLogs. It also starts a single-shot timer whose timeout appends a shader compile
 * report. Sending checks the address and asks for consent. It then posts the email and the
 * composed text through an MHttpRequest, whose finished and error signals close the dialog or
 * explain the failure. saveSettings writes back what the constructor read, and nothing in this
 * file calls it.
 */
#include "dshowlogs.h"

#include "mhttprequest.h"
#include "mlogger.h"
#include "mopengl.h"
#include "msettings.h"
#include "msettingstream.h"
#include "mutility.h"
#include "mwidgetutility.h"
#include "ui_dshowlogs.h"

#include <QApplication>
#include <QClipboard>
#include <QUrl>

namespace {
// Keys of the values held in m_settings; each is registered with add before load, then read or
// written through value.
enum { RememberMe = 0, Sizes = 1, Geometry = 2 };
}

DShowLogs::DShowLogs(QWidget *parent)
    : QDialog(parent)
    , ui(new Ui::DShowLogs)
    , m_settings(new MSettingStream(this))
{
    ui->setupUi(this);
    connect(ui->btnSendLogs, &QAbstractButton::clicked, this, &DShowLogs::sendLogsClicked);
    connect(ui->btnCopyLogs, &QAbstractButton::clicked, this, &DShowLogs::copyLogsClicked);
    QFont font = ui->logsEdit->font();
    // Points: a scaled screen scales them already.
    font.setPointSize(10);
    // Fixed pitch keeps the log's columns aligned; the comment field uses the same font.
    font.setStyleHint(QFont::Monospace);
    font.setFixedPitch(true);
    ui->logsEdit->setFont(font);
    ui->commentEdit->setFont(font);

    QString log;
    // The view is filled once here; after this, only the compile report is appended to it.
    MUtility::readTextFile(log, MLogger::logFilePath());
    ui->logsEdit->setPlainText(log);

    m_settings->setGroup(QStringLiteral("ShowLogs"));
    m_settings->add(RememberMe, QStringLiteral("rememberMe"), false);
    m_settings->add(Sizes, QStringLiteral("sizes"), QStringList());
    m_settings->add(Geometry, QStringLiteral("geometry"), QByteArray());
    // All three keys are registered before load reads them.
    m_settings->load();

    ui->remembeMeEdit->setChecked(m_settings->value(RememberMe).toBool());
    const QString mail = MSettings::instance()->userMail().trimmed();
    // The stored email is shown only when remembering was on; otherwise the field starts empty
    // while the address stays stored.
    if (ui->remembeMeEdit->isChecked())
        ui->emailEdit->setText(mail);
    connect(ui->remembeMeEdit, &QCheckBox::toggled, this, &DShowLogs::onRememberMe);
    connect(ui->emailEdit, &QLineEdit::textEdited, this, &DShowLogs::onEmailEdited);

    restoreGeometry(m_settings->value(Geometry).toByteArray());
    QList<int> sizes;
    bool allNumbers = true;
    // Sizes are stored as text. The splitter is set only when exactly two entries parse as
    // integers, such as "300" and "200"; a non-number or any other count is ignored.
    for (const QString &text : m_settings->value(Sizes).toStringList()) {
        bool ok = false;
        const int size = text.toInt(&ok);
        if (!ok) {
            allNumbers = false;
            break;
        }
        sizes.append(size);
    }
    if (allNumbers && sizes.size() == 2)
        ui->splitter->setSizes(sizes);

    // Runs compilAll once, 500 ms later through the event loop, rather than inside the
    // constructor.
    connect(&m_timer, &QTimer::timeout, this, &DShowLogs::compilAll);
    m_timer.setSingleShot(true);
    m_timer.setInterval(500);
    m_timer.start();
}

DShowLogs::~DShowLogs()
{
    delete ui;
}

QString DShowLogs::sendUrl()
{
    return MHttpRequest::serverUrl(QStringLiteral("/van/download/send_logs.php"));
}

QString DShowLogs::supportMail()
{
    return QStringLiteral("support@vantorel.com");
}

QString DShowLogs::serverHost()
{
    // Only the host part of the site root appears in the messages.
    return QUrl(MHttpRequest::siteRoot()).host();
}

void DShowLogs::onRememberMe(bool checked)
{
    // The flag is written before the check. With an empty email the box is unchecked again, and
    // that toggles this slot a second time with false.
    m_settings->value(RememberMe) = checked;
    if (checked && ui->emailEdit->text().trimmed().isEmpty()) {
        MWidgetUtility::showMessage(QMessageBox::Critical, QString(), tr("Please enter an email address."));
        ui->remembeMeEdit->setChecked(false);
    }
    // The field's email is stored whether or not the box ends up checked.
    MSettings::instance()->set_userMail(ui->emailEdit->text());
}

void DShowLogs::onEmailEdited(const QString &text)
{
    // Blank edits don't overwrite the stored email, so clearing the field keeps the last address.
    if (!text.trimmed().isEmpty())
        MSettings::instance()->set_userMail(text);
}

void DShowLogs::compilAll()
{
    QStringList report;
    // Passes m_effects as set by setEffects, which is null until then.
    MOpenGL::compileAllShaders(m_effects, report);
    if (!report.isEmpty())
        ui->logsEdit->appendPlainText(report.join(QLatin1Char('\n')));
}

QString DShowLogs::composeText() const
{
    QString text;
    const QString comment = ui->commentEdit->toPlainText();
    // The comment section appears only for a comment that isn't blank: the comment "crash" gives
    // "User comment:\n\ncrash\n\nSystem logs:\n\n" followed by the view's text, compile report
    // included.
    if (!comment.trimmed().isEmpty())
        text += QStringLiteral("User comment:\n\n") + comment + QStringLiteral("\n\n");
    text += QStringLiteral("System logs:\n\n") + ui->logsEdit->toPlainText();
    return text;
}

void DShowLogs::copyLogsClicked()
{
    // The clipboard gets the same composed text that a send would post.
    QApplication::clipboard()->setText(composeText());
    MWidgetUtility::showMessage(QMessageBox::Information, QString(),
                          tr("The system logs have been copied to the clipboard. You can send them to ") + supportMail()
                              + tr(" for debugging purpose."));
}

void DShowLogs::sendLogsClicked()
{
    const QString mail = ui->emailEdit->text().trimmed();
    if (mail.isEmpty()) {
        MWidgetUtility::showMessage(QMessageBox::Critical, QString(), tr("Please enter an email address before sending to support."));
        return;
    }
    // The log tells about the painter's files and machine: it leaves only
    // when the painter agrees, and only for the configured server.
    const QString url = sendUrl();
    // The URL is parsed tolerantly and must pass isAllowedAddress; a refusal is both logged and
    // shown, and nothing is sent.
    if (!MHttpRequest::isAllowedAddress(QUrl(url, QUrl::TolerantMode))) {
        MLogger::systemError(QStringLiteral("Log upload refused: %1 is not an https address").arg(url));
        MWidgetUtility::showMessage(QMessageBox::Critical, QString(),
                              tr("The system logs can't be sent: %1 is not a secure (https) address.").arg(url));
        return;
    }
    // Nothing leaves without an explicit Yes; No or closing the box ends here.
    if (MWidgetUtility::showMessage(QMessageBox::Question, QString(),
                              tr("The system logs, your comment and your email address will be sent to %1. Do you "
                                 "want to send them?")
                                  .arg(serverHost()),
                              QMessageBox::Yes | QMessageBox::No)
        != QMessageBox::Yes)
        return;
    // The buffer and the request live on the heap. The request is deleted later once it finishes,
    // and the lambda on destroyed frees the buffer after it.
    auto *answer = new QByteArray;
    auto *request = new MHttpRequest(url, answer, this);
    request->method = MHttpRequest::Post;
    request->addParameter(QStringLiteral("email"), mail);
    request->addParameter(QStringLiteral("system_logs"), composeText());
    connect(request, &MHttpRequest::error, this, &DShowLogs::onSendError);
    connect(request, &MHttpRequest::finished, this, &DShowLogs::onSend);
    // deleteLater defers the deletion, so onSend can still read the answer buffer.
    connect(request, &MHttpRequest::finished, request, &QObject::deleteLater);
    // The answer buffer lives as long as its request.
    connect(request, &QObject::destroyed, [answer] { delete answer; });
    // The busy cursor covers only the send call itself.
    MUtility::setBusyCursor();
    request->send();
    MUtility::restoreCursor();
}

void DShowLogs::onSend(const QByteArray *answer)
{
    // A null or empty answer is only logged, and the dialog stays open with no message; only a
    // non-empty answer counts as success and closes it.
    if (!answer) {
        MLogger::log(QStringLiteral("Send log: invalid datas"));
    } else if (answer->isEmpty()) {
        MLogger::log(QStringLiteral("Send log: no response from ") + serverHost() + QStringLiteral(" server"));
    } else {
        MWidgetUtility::showMessage(QMessageBox::Information, QString(), tr("The system logs has been sent to the support."));
        accept();
    }
}

void DShowLogs::onSendError(const QString &text)
{
    // The error goes to the log, and the painter is pointed to copying the logs and mailing them
    // instead.
    MLogger::log(QStringLiteral("Error during logs upload: ") + text);
    MWidgetUtility::showMessage(QMessageBox::Critical, QString(),
                          tr("Unable to connect to ") + serverHost()
                              + tr(" server, please try later. You can also copy and paste the logs in a mail and send "
                                   "it to ")
                              + supportMail());
}

void DShowLogs::saveSettings()
{
    // Stores the field as it is, even when it is blank.
    MSettings::instance()->set_userMail(ui->emailEdit->text());
    m_settings->value(Geometry) = saveGeometry();
    QStringList sizes;
    // For example, sizes 300 and 200 are stored as "300" and "200", the form the constructor
    // parses back.
    for (int size : ui->splitter->sizes())
        sizes.append(QString::number(size));
    m_settings->value(Sizes) = sizes;
    m_settings->save();
}
