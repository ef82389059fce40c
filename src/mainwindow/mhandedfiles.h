#pragma once

#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QString>

class MMainWindow;

// Opens the files later starts hand over to the running window. Each would
// replace the document, so only the newest one waiting counts: while a file
// is being opened (its refusal shown), while the question about unsaved
// changes shows or its save runs, while a command of the window that asked
// about them runs (New, Open, quit), while a step holds the document or a
// modal dialog of the window is open (it waits at the window's gate,
// MDocumentGate), and until the window was first shown, a
// file handed over takes the place of the one waiting, which is logged as not
// opened; once that is over, the one waiting is tried. So no box of one file
// ever opens inside another's, however many come. One question at a time asks
// about unsaved changes, naming the file that would open (a newer file renames
// it), and it is withdrawn once the changes it asks about are gone. A file
// handed over before the window opened its own start-up file takes that
// file's place.
class MHandedFiles : public QObject
{
    Q_OBJECT
public:
    explicit MHandedFiles(MMainWindow *window);

    void open(const QString &path);
    // The question shown, while one is.
    QMessageBox *question() const { return m_question; }

    // Logs that a handed file was not opened, and why.
    static void logNotOpened(const QString &path,
                             const QString &reason = QStringLiteral("a newer one came before its turn"));

private:
    void next();
    // Opens the file; files handed over meanwhile wait.
    void load(const QString &path);
    void ask();
    void answered(int choice);
    void canvasModifiedChanged();
    bool documentModified() const;
    // Whether a step holds the document: the file is tried again once it ended.
    bool waitsForStep();
    QString questionText() const;

    MMainWindow *m_window;
    QString m_waiting; // the newest file not tried yet
    bool m_ready = false;
    bool m_opening = false;
    // From the answer to the question until its save is over, files handed
    // over count as the newest for it.
    bool m_answering = false;
    QPointer<QMessageBox> m_question;
};
