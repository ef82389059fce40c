#include "mdocumentcommands.h"

#include "dexport.h"
#include "dnewdocument.h"
#include "dpaper.h"
#include "dproperties.h"
#include "dtimeline.h"
#include "mdocumentdescription.h"
#include "mcanvas.h"
#include "mdocumentevents.h"
#include "mdocumentgate.h"
#include "mdocumenthold.h"
#include "mdocumentstorage.h"
#include "mcomicstriptool.h"
#include "mimagetool.h"
#include "mfileopendialog.h"
#include "mfilesavedialog.h"
#include "mgeometry.h"
#include "mlogger.h"
#include "mplatform.h"
#include "mrecentfiles.h"
#include "mregularfile.h"
#include "msavefile.h"
#include "msettings.h"
#include "mtool.h"
#include "mtools.h"
#include "mutility.h"
#include "mwidgetutility.h"
#include "mwidget.h"

#include <QAction>
#include <QFileInfo>
#include <QMainWindow>
#include <QPainter>
#include <QPrinter>
#include <QPrintPreviewDialog>
#include <QSignalBlocker>
#include <QStatusBar>

namespace {
const QString kDocumentSuffix = QStringLiteral("kxd");
} // namespace

struct MDocumentCommands::Asking
{
    explicit Asking(MDocumentCommands *commands)
        : commands(commands)
    {
        ++commands->m_asking;
    }
    ~Asking()
    {
        if (--commands->m_asking == 0)
            emit commands->askingEnded();
    }
    Asking(const Asking &) = delete;
    Asking &operator=(const Asking &) = delete;
    MDocumentCommands *commands;
};

MDocumentCommands::MDocumentCommands(QMainWindow *window, const Form &form, MWidget *view, MDocumentGate *gate,
                                     MRecentFiles *recentFiles, MDocumentTemplateList *templates)
    : QObject(window)
    , m_window(window)
    , ui(form)
    , m_view(view)
    , m_gate(gate)
    , m_recentFiles(recentFiles)
    , m_templates(templates)
{
    connect(m_recentFiles, &MRecentFiles::openRecentFile, this, &MDocumentCommands::openFile);
    // The document the window starts with is named as New names one.
    if (m_view->canvas()->isNew())
        m_view->canvas()->setFileName(QString());
    // Undoing past a save, or redoing back to it, moves the modified mark.
    connect(m_view->canvas(), &MCanvas::modifiedChanged, this, &MDocumentCommands::updateWindowTitle);
    // Auto extent stops at the limit: the painter sees why the paper stopped growing.
    connect(m_view->canvas(), &MCanvas::paintedRectLimited, this, [this]() {
        const QString text = tr("The paper cannot grow further: a document reaches at most %1 pixels from its centre.")
                                 .arg(qint64(MDocumentDescription::CoordinateLimit));
        if (m_view->text() != text || m_view->textOpacity() < 0.5)
            m_view->tell(text);
    });
    // The comic-strip cells follow the page.
    connect(m_view->canvas(), &MCanvas::paintedRectChanged, this, [this]() {
        if (auto *strip = m_view->tools() ? m_view->tools()->tool<MComicStripTool>(MTool::ComicStripTool) : nullptr)
            strip->followPaper();
    });
    connect(m_view->canvas(), &MCanvas::messageForPainter, this, [](const QString &title, const QString &text) {
        MWidgetUtility::showMessage(QMessageBox::Warning, title, text);
    });
    connect(m_view->canvas(), &MCanvas::noticeForPainter, m_view, &MWidget::tell);
    connect(m_view->canvas(), &MCanvas::layerLimitReached, this, [this]() {
        const QString text = tr("No layer added: a document holds at most %1 layers.")
                                 .arg(MDocumentDescription::MaximumLayers);
        m_view->tell(text);
    });

    connect(ui.actionFileNew, &QAction::triggered, this, &MDocumentCommands::fileNew);
    connect(ui.actionFileOpen, &QAction::triggered, this, &MDocumentCommands::fileOpen);
    connect(ui.actionFileSave, &QAction::triggered, this, &MDocumentCommands::fileSave);
    connect(ui.actionFileSaveAs, &QAction::triggered, this, &MDocumentCommands::fileSaveAs);
    connect(ui.actionExportAsImage, &QAction::triggered, this, &MDocumentCommands::exportAsImage);
    connect(ui.actionPrint, &QAction::triggered, this, &MDocumentCommands::print);
    connect(ui.actionOpen_default_thumbnail, &QAction::triggered, this, &MDocumentCommands::openDefaultThumbnail);
    connect(ui.actionImport_image_file, &QAction::triggered, this, &MDocumentCommands::importImageFile);
    connect(ui.actionProperties, &QAction::triggered, this, &MDocumentCommands::properties);
    connect(ui.actionTimeLine, &QAction::triggered, this, &MDocumentCommands::timeLine);
    connect(ui.actionChangePaper, &QAction::triggered, this, &MDocumentCommands::changePaper);
    connect(ui.actionAdjustPaperToSelection, &QAction::triggered, this, &MDocumentCommands::adjustPaperToSelection);
    // The mark shows the document's auto extension, however it came to be.
    const auto showAutoExtension = [this](bool value) {
        const QSignalBlocker blocker(ui.actionPaper_auto_extension);
        ui.actionPaper_auto_extension->setChecked(value);
    };
    showAutoExtension(m_view->canvas()->paper()->autoExtent());
    connect(m_view->canvas()->paper(), &MPaper::autoExtentChanged, this, showAutoExtension);
    connect(ui.actionPaper_auto_extension, &QAction::toggled, this, &MDocumentCommands::paperAutoExtension);
    connect(ui.actionIncreasePaperSize, &QAction::triggered, this, &MDocumentCommands::increasePaperSize);
    connect(ui.actionDecreasePaperSize, &QAction::triggered, this, &MDocumentCommands::decreasePaperSize);
}

QString MDocumentCommands::documentName() const
{
    MCanvas *canvas = m_view->canvas();
    return !canvas->fileName().isEmpty() ? QFileInfo(canvas->fileName()).completeBaseName()
           : !m_imageName.isEmpty()        ? m_imageName
                                           : tr("new-document");
}

void MDocumentCommands::updateWindowTitle()
{
    MCanvas *canvas = m_view->canvas();
    QString title = QStringLiteral("%1 - ").arg(QStringLiteral("KalmiDraw")) + documentName();
    if (canvas->isModified())
        title += QStringLiteral(" - ") + tr("Modified");
    m_window->setWindowTitle(title);
}

bool MDocumentCommands::maybeSave()
{
    // A stroke still held, or an item still being placed, is a change the
    // question asks about; an item its layer refused is asked about as one.
    m_view->settleForDocument();
    const auto changed = [this] { return m_view->canvas()->isModified() || m_view->showsPendingItem(); };
    if (!changed())
        return true;
    const Asking asking(this);
    const int choice = MWidgetUtility::askChoice({tr("Save"), tr("Don't save"), tr("Cancel")},
                                                 tr("\"%1\" has changes that are not saved.").arg(documentName()),
                                                 tr("Do you want to save modifications?"), 2);
    // A question closed without an answer keeps the document as it is.
    if (choice != 0 && choice != 1)
        return false;
    // The changes asked about are gone: the document was replaced while the
    // question showed, and the answer would save or drop another one.
    if (!changed()) {
        MLogger::log(QStringLiteral("A question about unsaved changes was answered after its document was replaced: "
                                    "nothing saved, its command not done"));
        return false;
    }
    if (choice == 1)
        return true;
    return save() != QMessageBox::Cancel;
}

bool MDocumentCommands::writeDocument(const QString &path, const MFileStamp &expected)
{
    // A document still loading is saved whole: the window answers while the
    // last tiles come in, not under the busy cursor, which swallows input.
    // A load that failed or was given up meanwhile is not saved at all: the
    // document is no longer the one named path.
    if (!m_view->canvas()->storage()->finishLoading(MDocumentStorage::SaveWaits))
        return false;
    MUtility::setBusyCursor();
    const bool saved = m_view->canvas()->saveToFile(path, expected);
    MUtility::restoreCursor();
    const int code = m_view->canvas()->storage()->lastWriteResult().code;
    // Those two are asked about by the save that knows what else to offer.
    if (!saved && code != WriteChangedOnDisk && code != WriteFolderRefused) {
        // Left unsaid, the failure would only show as a close that refuses.
        const MFileResult &result = m_view->canvas()->storage()->lastWriteResult();
        MWidgetUtility::showMessage(QMessageBox::Critical, tr("Save file"),
                                    result.code == WriteNoMemory
                                        ? tr("There is not enough memory to save %1. The file is as it was.").arg(path)
                                        : tr("Cannot save file %1.").arg(path),
                                    QMessageBox::Ok, QMessageBox::NoButton, result.reason);
    }
    return saved;
}

int MDocumentCommands::save()
{
    // A stroke still held, or an item still being placed, goes into the file.
    m_view->settleForDocument();
    MCanvas *canvas = m_view->canvas();
    if (canvas->isNew())
        return saveAs();
    if (canvas->fileName().isEmpty()) {
        MWidgetUtility::showMessage(QMessageBox::Warning, tr("File Error"), tr("Error saving to the file: file name is empty"));
        return QMessageBox::Cancel;
    }
    const QString path = canvas->fileName();
    // Another program may have saved the file since this one read or saved
    // it: what it wrote is replaced only when the painter says so, also when
    // that happened while this save was written.
    MFileStamp expected = canvas->storage()->fileStamp();
    bool changed = false;
    for (;;) {
        const MFileStamp current = MFileStamp::ofPath(path);
        // What is no file is refused in words by the save itself.
        if (changed || (!expected.isNull() && current != expected && QFileInfo(path).isFile())) {
            const int choice = askAboutChangedFile(path);
            if (choice == 1)
                return saveAs();
            if (choice != 0)
                return QMessageBox::Cancel;
        }
        // A file gone holds nothing to lose.
        expected = current;
        if (writeDocument(path, expected))
            break;
        if (canvas->storage()->lastWriteResult().code == WriteFolderRefused)
            return askAboutRefusedFolder(path) ? saveAs() : int(QMessageBox::Cancel);
        if (canvas->storage()->lastWriteResult().code != WriteChangedOnDisk)
            return QMessageBox::Cancel;
        changed = true;
    }
    updateWindowTitle();
    return QMessageBox::Ok;
}

int MDocumentCommands::askAboutChangedFile(const QString &path)
{
    const Asking asking(this);
    return MWidgetUtility::askChoice({tr("Overwrite"), tr("Save as"), tr("Cancel")},
                                     tr("%1 has changed on disk since it was opened or saved.").arg(path),
                                     tr("Saving here replaces what was saved there meanwhile."), 2, 2);
}

bool MDocumentCommands::askAboutRefusedFolder(const QString &path)
{
    const Asking asking(this);
    const QString folder = QFileInfo(path).absolutePath();
    // Removed or renamed since the document was opened, the folder is gone
    // rather than refused.
    const bool gone = !QFileInfo(folder).isDir();
    const QString text = gone ? tr("Cannot save file %1: the folder %2 is gone.").arg(path, folder)
                              : tr("Cannot save file %1: the folder %2 cannot be written.").arg(path, folder);
    const QString why = gone ? tr("It was removed or renamed since the document was opened. Save it in another "
                                  "folder?")
                             : tr("A save writes the new file beside the old one before it replaces it, so the "
                                  "folder must be writable, not only the file. Save it in another folder?");
    return MWidgetUtility::askChoice({tr("Save as"), tr("Cancel")}, text, why, 1, 0) == 0;
}

int MDocumentCommands::saveAs()
{
    m_view->settleForDocument();
    MCanvas *canvas = m_view->canvas();
    QString path = canvas->isNew() ? MUtility::lastFilesDirectory() + documentName() + QLatin1Char('.') + kDocumentSuffix
                                   : canvas->fileName();
    for (;;) {
        if (!getSaveFileName(path))
            return QMessageBox::Cancel;
        if (writeDocument(path))
            break;
        // The dialog again, in the same place, for another folder.
        if (canvas->storage()->lastWriteResult().code != WriteFolderRefused || !askAboutRefusedFolder(path))
            return QMessageBox::Cancel;
    }
    m_recentFiles->setCurrentFile(path);
    updateWindowTitle();
    return QMessageBox::Ok;
}

bool MDocumentCommands::getSaveFileName(QString &path)
{
    const QFileInfo proposed(path);
    // A document location already offers the document filters and suffix.
    MFileSaveDialog dialog(tr("%1 files").arg(QStringLiteral("KalmiDraw")), MFileDialog::FileLocation, m_window);
    dialog.setDirectory(proposed.absolutePath());
    dialog.selectFile(proposed.fileName());
    QString chosen;
    if (!MWidgetUtility::chooseFile(&dialog, chosen)) {
        path.clear();
        return false;
    }
    // A file's name says what it holds: a picture's name is not given
    // document bytes, whatever file stands there (a picture the painter
    // means to keep, most likely).
    const QString suffix = QFileInfo(chosen).suffix().toLower();
    if (MUtility::imageFormats().contains(suffix)) {
        MWidgetUtility::showMessage(
            QMessageBox::Warning, tr("Save as"),
            tr("%1 is the name of a picture: a document is saved as a %2 file.")
                .arg(QFileInfo(chosen).fileName(), QStringLiteral(".") + kDocumentSuffix),
            QMessageBox::Ok, QMessageBox::NoButton,
            tr("Nothing was saved. To write a picture, use File > Export as image; to save the document, "
               "choose a name ending in %1.")
                .arg(QStringLiteral(".") + kDocumentSuffix));
        path.clear();
        return false;
    }
    // A name typed without the document's suffix (or under "All files") is
    // still a document, and gets the suffix.
    if (suffix != kDocumentSuffix) {
        chosen += QLatin1Char('.') + kDocumentSuffix;
        // The dialog asked about replacing the name typed, not this one.
        if (QFileInfo::exists(chosen)
            && !MWidgetUtility::askConfirmation(tr("Replace"), tr("%1 already exists.").arg(QFileInfo(chosen).fileName()),
                                          tr("Do you want to replace it?"))) {
            path.clear();
            return false;
        }
    }
    path = chosen;
    MSettings::instance()->set_lastFilesDir(MUtility::fileDirectory(path));
    return true;
}

bool MDocumentCommands::openFile(const QString &path)
{
    // Only its save question makes handed files wait: a refusal box of the
    // start-up file must not hold them back.
    return loadFile(path, true);
}

bool MDocumentCommands::loadFile(const QString &path, bool askToSave)
{
    if (!m_gate->admits(tr("Open file")))
        return false;
    // A named pipe or a device would hold the window in its open.
    const QString refusal = MRegularFile::refusal(path);
    if (!refusal.isEmpty()) {
        MLogger::systemError(QStringLiteral("Unable to read %1: %2").arg(path, refusal));
        MWidgetUtility::showMessage(QMessageBox::Critical, tr("Open file"), tr("Cannot open file %1.").arg(path),
                              QMessageBox::Ok, QMessageBox::NoButton, refusal);
        return false;
    }
    if (askToSave && !maybeSave())
        return false;
    MCanvas *canvas = m_view->canvas();
    // A file named on the command line may come before the view first drew.
    canvas->initializeGL();
    // A document is known by its first bytes, whatever its name.
    const bool document = isDocumentFile(path) || QFileInfo(path).suffix().toLower() == kDocumentSuffix;
    MUtility::setBusyCursor();
    // The document file is checked whole first: a file that fails leaves the
    // document, its name and the recent files as they were. Its tiles follow
    // from the event loop, the ones the view shows first.
    bool replaced = false;
    const bool loaded = document ? canvas->startLoading(path) : canvas->loadImage(path, &replaced);
    MUtility::restoreCursor();
    if (loaded && document)
        MSaveFile::removeLeftovers(path);
    if (!loaded) {
        // A picture that did not land left a blank page, which is not it.
        if (replaced) {
            m_imageName.clear();
            updateWindowTitle();
            m_view->resetView(true);
        }
        tellOpenFailure(path, canvas->storage()->lastReadResult());
        return false;
    }
    // Tiles that failed before control came back end the open as a later
    // failure does: a new document, and the painter told.
    if (document && !canvas->storage()->isLoading() && !canvas->storage()->lastReadResult().isDone()) {
        updateWindowTitle();
        m_view->resetView(true);
        tellOpenFailure(path, canvas->storage()->lastReadResult());
        return false;
    }
    closeTimeLine();
    m_recentFiles->setCurrentFile(path);
    m_imageName = document ? QString() : QFileInfo(path).completeBaseName();
    updateWindowTitle();
    m_view->resetView(true);
    // Only the load in progress is told of: one given up never ends.
    disconnect(m_loadingEnd);
    if (canvas->storage()->isLoading()) {
        m_loadingEnd = connect(canvas, &MCanvas::loadingFinished, this, [this, path](bool tilesLoaded) {
            disconnect(m_loadingEnd);
            if (tilesLoaded)
                return;
            // The file changed or the disk failed after it was checked: the
            // painter is told, and has a new document instead of half of it.
            updateWindowTitle();
            m_view->resetView(true);
            tellOpenFailure(path, m_view->canvas()->storage()->lastReadResult());
        });
    }
    return true;
}

void MDocumentCommands::tellOpenFailure(const QString &path, const MFileResult &result)
{
    // The readers log why; the painter who asked is told the same.
    MWidgetUtility::showMessage(QMessageBox::Critical, tr("Open file"),
                                result.code == ReadNoMemory ? tr("There is not enough memory to open %1.").arg(path)
                                                            : tr("Cannot open file %1.").arg(path),
                                QMessageBox::Ok, QMessageBox::NoButton, result.reason);
}

void MDocumentCommands::fileNew()
{
    if (!m_gate->admits(tr("New document")))
        return;
    const Asking asking(this);
    if (!maybeSave())
        return;
    DNewDocument dialog(m_templates, m_window);
    if (dialog.exec() != QDialog::Accepted)
        return;
    closeTimeLine();
    MCanvas *canvas = m_view->canvas();
    canvas->initializeGL();
    canvas->reset();
    canvas->setIsNew(true);
    canvas->setFileName(QString());
    m_imageName.clear();
    m_view->resetView(true);
    // The comic-strip cells follow the new page.
    if (auto *strip = m_view->tools()->tool<MComicStripTool>(MTool::ComicStripTool))
        strip->setup();
    updateWindowTitle();
}

void MDocumentCommands::fileOpen()
{
    if (!m_gate->admits(tr("Open file")))
        return;
    const Asking asking(this);
    if (!maybeSave())
        return;
    MFileOpenDialog dialog(tr("Open file"), MFileDialog::FileLocation, m_window);
    dialog.setNameFilters(MUtility::documentFileFilters() + MUtility::imageFileFilter(false));
    dialog.setDefaultSuffix(kDocumentSuffix);
    dialog.setDirectory(MUtility::lastFilesDirectory());
    QString path;
    // The save question came before the chooser: it is not asked again.
    if (!MWidgetUtility::chooseFile(&dialog, path) || !loadFile(path, false))
        return;
    MSettings::instance()->set_lastFilesDir(MUtility::fileDirectory(path));
    m_view->resetView(false);
}

void MDocumentCommands::fileSave()
{
    // The busy cursor is set around the writing alone: a save dialog under it
    // would take no input.
    save();
}

void MDocumentCommands::fileSaveAs()
{
    saveAs();
}

void MDocumentCommands::exportAsImage()
{
    // What shows on the page is in the picture.
    m_view->settleForDocument();
    MCanvas *canvas = m_view->canvas();
    DExport dialog(canvas->selection(), canvas->paper(), canvas->renderer(), m_window);
    dialog.setDocumentName(documentName());
    dialog.exec();
}

void MDocumentCommands::print()
{
    // What shows on the page is printed.
    m_view->settleForDocument();
    // From the render to the preview's end the document is the one printed.
    const MDocumentHold hold(m_view->canvas()->parts().events);
    // Drawn as an image, the preview's painter copies the whole picture at
    // each request for pages, holding the window: the pixmap made of it in
    // place is shared instead.
    m_printedPicture = QPixmap::fromImage(m_view->canvas()->renderer()->flattenedImage(QStringLiteral("basic")));
    // Refused, the painter was told why: no blank page to print.
    if (m_printedPicture.isNull())
        return;
    QPrinter printer(QPrinter::HighResolution);
    QPrintPreviewDialog preview(&printer, m_window, Qt::Window);
    connect(&preview, &QPrintPreviewDialog::paintRequested, this, &MDocumentCommands::printPreview);
    preview.exec();
    m_printedPicture = QPixmap();
}

void MDocumentCommands::printPreview(QPrinter *printer)
{
    const QPixmap &picture = m_printedPicture;
    if (!printer || picture.isNull())
        return;
    const QRect page = printer->pageLayout().paintRectPixels(printer->resolution());
    const QRectF target(0, 0, page.width(), page.height());
    double scale = 1.0;
    const QRectF fitted = MGeometry::fitRect(QRectF(picture.rect()), target, scale);
    // A file printed to is the painter's, as a saved document is.
    const QString file = printer->outputFormat() == QPrinter::PdfFormat ? printer->outputFileName() : QString();
    const bool made = !file.isEmpty() && !QFileInfo::exists(file);
    QPainter painter(printer);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter.drawPixmap(fitted, picture, QRectF(picture.rect()));
    painter.end();
    if (made && QFileInfo::exists(file))
        MPlatform::giveToPainter(file);
}

void MDocumentCommands::openDefaultThumbnail()
{
    openFile(QStringLiteral(":/icons/shader.jpg"));
}

void MDocumentCommands::importImageFile()
{
    auto *tool = m_view->tools()->tool<MImageTool>(MTool::ImageTool);
    if (!tool)
        return;
    // Nothing chosen, nothing read: the painter keeps the tool in hand.
    if (tool->loadFromFile())
        m_view->tools()->activate(MTool::ImageTool, true);
}

void MDocumentCommands::properties()
{
    MCanvas *canvas = m_view->canvas();
    DProperties dialog(m_window);
    dialog.setDocument(canvas->paper(), canvas->layers(), canvas->renderer());
    dialog.exec();
}

void MDocumentCommands::timeLine()
{
    m_view->setTimeLineMode(true);
    DTimeLine *timeLine = m_window->findChild<DTimeLine *>();
    if (!timeLine)
        timeLine = new DTimeLine(m_view, m_gate, m_window);
    timeLine->show();
    timeLine->activateWindow();
}

void MDocumentCommands::closeTimeLine()
{
    // Not the painter's cancel: what was set in it is kept.
    DTimeLine *timeLine = m_window->findChild<DTimeLine *>();
    if (timeLine && timeLine->isVisible())
        timeLine->accept();
}

void MDocumentCommands::changePaper()
{
    MCanvas *canvas = m_view->canvas();
    DPaper dialog(canvas->paper(), m_window);
    connect(&dialog, &DPaper::paperWanted, canvas, &MCanvas::updatePaper);
    dialog.exec();
}

void MDocumentCommands::adjustPaperToSelection()
{
    MCanvas *canvas = m_view->canvas();
    if (canvas->selection()->path().isEmpty()) {
        MWidgetUtility::showMessage(QMessageBox::Critical, tr("Paper"),
                                    tr("Please select an area: the paper is adjusted to the selection."));
        return;
    }
    canvas->adjustPaperToSelection();
}

void MDocumentCommands::paperAutoExtension(bool checked)
{
    MCanvas *canvas = m_view->canvas();
    // Saved with the document: a step of its history, like the paper dialog's.
    MPaper::Look look = canvas->paper()->look();
    look.autoExtent = checked;
    canvas->updatePaper(look, QRectF());
    // A step refused leaves the document as it was, and the mark with it.
    const QSignalBlocker blocker(ui.actionPaper_auto_extension);
    ui.actionPaper_auto_extension->setChecked(canvas->paper()->autoExtent());
}

void MDocumentCommands::stepPaperSize(bool increase)
{
    MCanvas *canvas = m_view->canvas();
    QRectF rect = canvas->paper()->paintedRect();
    if (rect.width() <= 0)
        return;
    const double a = rect.height() * 20 / rect.width();
    rect = increase ? rect.adjusted(-20, -a, 20, a) : rect.adjusted(20, a, -20, -a);
    const QRectF whole = QRectF(rect.toAlignedRect());
    if (whole.width() <= 1 || whole.height() <= 1)
        return;
    canvas->updatePaintedRect(whole);
    m_window->statusBar()->showMessage(tr("Paper size = [%1, %2]").arg(whole.width()).arg(whole.height()), 5000);
}

void MDocumentCommands::increasePaperSize() { stepPaperSize(true); }
void MDocumentCommands::decreasePaperSize() { stepPaperSize(false); }
