#pragma once

#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

class MMainWindow;

// Opens the files later starts hand over to the running window, in the order
// they came; a file handed over while the refusal of the one before is shown
// is tried at once, its own refusal over the first. Each would replace the
// document, so with unsaved changes only the newest one waiting counts: one
// question at a time asks about them, naming the file that would open (a
// newer file renames it), and it is withdrawn once the changes it asks about
// are gone. Files that come before the window was first shown wait for it; a
// file handed over before the window opened its own start-up file takes that
// file's place.
class MHandedFiles : public QObject
{
    Q_OBJECT
public:
    explicit MHandedFiles(MMainWindow *window);

    void open(const QString &path);
    // The question shown, while one is.
    QMessageBox *question() const { return m_question; }

private:
    void next();
    void ask();
    void answered(int choice);
    void canvasModifiedChanged();
    bool documentModified() const;
    QString questionText() const;

    MMainWindow *m_window;
    QStringList m_waiting; // the oldest first
    bool m_ready = false;
    // From the answer to the question until its save is over, files handed
    // over count as the newest for it.
    bool m_answering = false;
    QPointer<QMessageBox> m_question;
};
