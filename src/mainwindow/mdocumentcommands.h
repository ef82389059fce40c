#pragma once

#include "mfilestamp.h"

#include <QImage>
#include <QObject>
#include <QPixmap>
#include <QString>

class MDocumentGate;
class MDocumentTemplateList;
class MFileResult;
class MRecentFiles;
class MWidget;
class QAction;
class QMainWindow;
class QPrinter;

// The document as a whole: new, open, save, export, print and import, the
// recent files, its properties, time line and paper, and the window's title
// that names it.
class MDocumentCommands : public QObject
{
    Q_OBJECT
public:
    // What of the window's form the commands act on, under the form's names.
    struct Form
    {
        QAction *actionFileNew = nullptr;
        QAction *actionFileOpen = nullptr;
        QAction *actionFileSave = nullptr;
        QAction *actionFileSaveAs = nullptr;
        QAction *actionExportAsImage = nullptr;
        QAction *actionPrint = nullptr;
        QAction *actionOpen_default_thumbnail = nullptr;
        QAction *actionImport_image_file = nullptr;
        QAction *actionProperties = nullptr;
        QAction *actionTimeLine = nullptr;
        QAction *actionChangePaper = nullptr;
        QAction *actionAdjustPaperToSelection = nullptr;
        QAction *actionPaper_auto_extension = nullptr;
        QAction *actionIncreasePaperSize = nullptr;
        QAction *actionDecreasePaperSize = nullptr;
    };

    // What would replace the document passes the window's gate.
    MDocumentCommands(QMainWindow *window, const Form &form, MWidget *view, MDocumentGate *gate,
                      MRecentFiles *recentFiles, MDocumentTemplateList *templates);

    bool maybeSave();
    // Opens a document or an image in place; asks about unsaved changes
    // first unless the caller already did.
    bool loadFile(const QString &path, bool askToSave);
    // The box for an open that failed: in words where memory ran short.
    void tellOpenFailure(const QString &path, const MFileResult &result);
    bool openFile(const QString &path);
    int save();
    int saveAs();
    void updateWindowTitle();
    // What the painter knows the document by: its file's base name, the
    // opened image's, or one name for every document never saved.
    QString documentName() const;
    void printPreview(QPrinter *printer);
    // Closes the time line, if open: the document it plays is going.
    void closeTimeLine();
    // While a command that asks about unsaved changes runs, from its
    // question to its end: another that would replace the document waits.
    bool isAsking() const { return m_asking > 0; }

signals:
    void askingEnded();

private:
    struct Asking;
    bool getSaveFileName(QString &path);
    // Writes the document under path, over the file of that stamp only
    // (none: whatever stands there); a failure is shown with its logged
    // reason, except a file changed on disk meanwhile, which the caller asks about.
    bool writeDocument(const QString &path, const MFileStamp &expected = MFileStamp());
    // The painter's answer when the document's file changed on disk since
    // it was read or saved: 0 overwrite, 1 save as, else cancel.
    int askAboutChangedFile(const QString &path);
    // Whether the painter wants Save As for a file whose folder refused
    // the save.
    bool askAboutRefusedFolder(const QString &path);
    // Grows or shrinks the painted rectangle around its centre, keeping its ratio.
    void stepPaperSize(bool increase);
    void fileNew();
    void fileOpen();
    void fileSave();
    void fileSaveAs();
    void exportAsImage();
    void print();
    void openDefaultThumbnail();
    void importImageFile();
    void properties();
    void timeLine();
    void changePaper();
    void adjustPaperToSelection();
    void paperAutoExtension(bool checked);
    void increasePaperSize();
    void decreasePaperSize();

    QMainWindow *m_window;
    const Form ui;
    MWidget *m_view;
    MDocumentGate *m_gate;
    MRecentFiles *m_recentFiles;
    MDocumentTemplateList *m_templates;
    QMetaObject::Connection m_loadingEnd;
    // The name of the image a document was opened from, which has no
    // document file name of its own until it is saved.
    QString m_imageName;
    // The document's picture while the print preview asks for pages.
    QPixmap m_printedPicture;
    int m_asking = 0;
};
