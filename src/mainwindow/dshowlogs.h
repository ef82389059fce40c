#pragma once

#include <QDialog>
#include <QTimer>

class MSettingStream;
class MShaderList;
namespace Ui {
class DShowLogs;
}

// The log of this run with a comment of the painter's, copied to the
// clipboard or, once the painter confirms, sent to the support form of the
// configured web server.
class DShowLogs : public QDialog
{
    Q_OBJECT
public:
    explicit DShowLogs(QWidget *parent = nullptr);
    ~DShowLogs() override;

    // The library whose effects and brush engines "compile all" reports on
    // after the built-in programs (none until set).
    void setEffects(const MShaderList *effects) { m_effects = effects; }
    void saveSettings();
    QString composeText() const;
    // The support form's address on the configured server.
    static QString sendUrl();
    static QString supportMail();

private slots:
    void sendLogsClicked();
    void onSendError(const QString &text);
    void onSend(const QByteArray *answer);
    void compilAll();
    void copyLogsClicked();
    void onRememberMe(bool checked);
    void onEmailEdited(const QString &text);

private:
    static QString serverHost();

    Ui::DShowLogs *ui;
    QTimer m_timer;
    MSettingStream *m_settings;
    const MShaderList *m_effects = nullptr;
};
