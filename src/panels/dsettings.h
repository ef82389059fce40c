#pragma once

#include <QDialog>
#include <QMap>
#include <QPair>
#include <QVariant>

class MActionList;
class MProxyModel;
class QTableView;
class QTreeWidgetItem;
namespace Ui {
class DSettings;
}

// The preferences: one page per setting category, generated from the
// settings table, and the shortcuts page. Ok writes what the painter
// changed and applies the shortcuts; Cancel leaves everything as it was.
class DSettings : public QDialog
{
    Q_OBJECT
public:
    explicit DSettings(QWidget *parent = nullptr);
    ~DSettings() override;

    bool needRestart() const { return m_needRestart; }
    MActionList *actionList() const { return m_actions; }
    QTableView *shortcutView() const { return m_shortcutView; }
    QWidget *editor(const QString &key) const { return m_editors.value(key); }

    // Language ids and names the texts can be shown in: English, and those
    // whose translation file is installed.
    static QList<QPair<QString, QString>> availableLanguages();

signals:
    void settingsChanged();

public slots:
    void on_btnOk_clicked();
    void on_BtnCancel_clicked();
    void openPage(QTreeWidgetItem *item);
    void setNeedRestart();
    void editShortcut();
    void resetShortcut();
    void resetAllShortcuts();
    void copyShortcuts();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildPage(int category, QWidget *page);
    void buildShortcutsPage(QWidget *page);
    void addSettingRow(const QString &key, class QFormLayout *layout);
    QVariant editorValue(const QString &key, bool *ok) const;
    void applyShortcuts();
    // Gives the command the shortcut; another command holding it, shown or
    // hidden, gives it up once the painter agrees. False when the painter
    // declined.
    bool giveShortcut(class MAction *target, const QString &shortcut);
    // The command, shown or hidden, that holds the sequence; null for none.
    class MAction *shortcutHolder(const QString &shortcut) const;

    Ui::DSettings *ui;
    MActionList *m_actions;
    // The commands hidden now: not listed, but their keys are theirs still.
    MActionList *m_hiddenActions;
    MProxyModel *m_proxy = nullptr;
    QTableView *m_shortcutView = nullptr;
    class QLineEdit *m_search = nullptr;
    QMap<QString, QWidget *> m_editors;
    // What each editor showed when the dialog opened: only a value the
    // painter changed from it is written back.
    QMap<QString, QVariant> m_initialValues;
    bool m_needRestart = false;
};
