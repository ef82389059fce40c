/*
 * Lists the filled papers folder as thumbnails through a QFileSystemModel wrapped in
 * MThumbnailModel, and lets the painter choose a paper, add one or remove one. m_fileName holds
 * the chosen or last added name, relative to m_folder, and is joined to it by plain concatenation.
 * Both choosing and adding pass the file through refuses. Adding copies the file in through
 * copyIn, reading with MRegularFile and writing with MSaveFile. The model loads the folder in the
 * background, so the selection is applied again once loading ends.
 */
#include "dpaperlist.h"
#include "ui_dpaperlist.h"

#include "mfolders.h"
#include "mlogger.h"
#include "mpaper.h"
#include "mregularfile.h"
#include "msavefile.h"
#include "msettings.h"
#include "mthumbnailmodel.h"
#include "mutility.h"
#include "mwidgetutility.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemModel>

DPaperList::DPaperList(const QString &fileName, QWidget *parent)
    : QDialog(parent)
    , ui(new Ui::DPaperList)
    , m_fileName(fileName)
    , m_folder(MFolders::filledPapersDirectory())
    , m_model(new QFileSystemModel(this))
    , m_thumbnails(nullptr)
{
    ui->setupUi(this);
    connect(ui->btnChoose, &QAbstractButton::clicked, this, &DPaperList::chooseClicked);
    connect(ui->btnAdd, &QAbstractButton::clicked, this, &DPaperList::addClicked);
    connect(ui->btnRemove, &QAbstractButton::clicked, this, &DPaperList::removeClicked);
    // Entries the Files filter below hides are logged here, so they leave a trace.
    logSkipped();
    // Pipes, devices and links to them are no files to the model: it does
    // not list them.
    m_model->setFilter(QDir::Files);
    // The thumbnails are drawn at the icon size times the device pixel ratio, so they stay sharp
    // on dense screens.
    m_thumbnails = new MThumbnailModel(m_model, ui->listView->iconSize() * devicePixelRatioF(), MPaper::imageCheck(), this);
    ui->listView->setModel(m_thumbnails);
    // setRootPath returns the folder's source index, which is mapped through the proxy to become
    // the view's root.
    ui->listView->setRootIndex(m_thumbnails->mapFromSource(m_model->setRootPath(m_folder)));
    // Usually finds nothing yet, because the folder is still loading; the directoryLoaded
    // connection retries.
    select(m_fileName);
    // The model reads the folder in the background.
    connect(m_model, &QFileSystemModel::directoryLoaded, this, [this]() { select(m_fileName); });
}

DPaperList::~DPaperList()
{
    delete ui;
}

// Empty when the view has no current item.
QString DPaperList::selectedName() const
{
    const QModelIndex index = m_thumbnails->mapToSource(ui->listView->currentIndex());
    return index.isValid() ? m_model->fileName(index) : QString();
}

// Does nothing for an empty name, a missing file or a row the model has not loaded yet.
void DPaperList::select(const QString &name)
{
    const QString path = m_folder + name;
    if (name.isEmpty() || !QFileInfo::exists(path))
        return;
    const QModelIndex index = m_thumbnails->mapFromSource(m_model->index(path));
    if (!index.isValid())
        return;
    ui->listView->setCurrentIndex(index);
    ui->listView->scrollTo(index);
}

// The file is checked again at choose time, because it may have changed since it was listed.
void DPaperList::chooseClicked()
{
    const QString name = selectedName();
    if (name.isEmpty() || refuses(m_folder + name, tr("Papers")))
        return;
    m_fileName = name;
    accept();
}

// An existing name is refused rather than overwritten. The added paper becomes m_fileName and is
// selected, without closing the dialog.
void DPaperList::addClicked()
{
    MSettings *settings = MSettings::instance();
    const QString path = MWidgetUtility::askOpenFileName(tr("Paper"), settings->lastFilesDir(),
                                                   MUtility::imageFileFilter(false).join(QStringLiteral(";;")));
    if (path.isEmpty())
        return;
    // Remembered, so the next file dialog opens in the same folder.
    settings->set_lastFilesDir(MUtility::fileDirectory(path));
    const QString name = QFileInfo(path).fileName();
    const QString target = m_folder + name;
    if (QFileInfo::exists(target)) {
        MWidgetUtility::showMessage(QMessageBox::Critical, tr("Papers"),
                              tr("A paper with this name already exists. Please choose another paper file."));
        return;
    }
    if (refuses(path, tr("Papers")) || !copyIn(path, target))
        return;
    m_fileName = name;
    select(name);
}

void DPaperList::removeClicked()
{
    const QString name = selectedName();
    if (name.isEmpty())
        return;
    if (!MWidgetUtility::askConfirmation(tr("Remove paper"), tr("You want to remove the paper %1").arg(name),
                                   tr("Do you confirm?")))
        return;
    QFile::remove(m_folder + name);
}

// An empty refusal means the file is accepted. Otherwise the log gets the full path, while the
// message shows only the file name and gives the refusal as detail.
bool DPaperList::refuses(const QString &path, const QString &title)
{
    const QString refusal = MPaper::fileRefusal(path);
    if (refusal.isEmpty())
        return false;
    MLogger::systemError(QStringLiteral("Paper %1 refused: %2").arg(path, refusal));
    MWidgetUtility::showMessage(QMessageBox::Critical, title,
                                tr("The file \"%1\" cannot be a paper.").arg(QFileInfo(path).fileName()),
                                QMessageBox::Ok, QMessageBox::NoButton, refusal);
    return true;
}

// Reads in chunks of 1 << 20 = 1,048,576 bytes. An empty read before the end, or a short write,
// stops the loop as a failure.
bool DPaperList::copyIn(const QString &path, const QString &target) const
{
    // Copied from the file found regular, so that one swapped in since
    // cannot hold the copy.
    MRegularFile source(path);
    MSaveFile copy(target, MSaveFile::ReplaceLink);
    bool copied = source.openForReading() && copy.open(QIODevice::WriteOnly);
    while (copied && !source.atEnd()) {
        const QByteArray bytes = source.read(1 << 20);
        copied = !bytes.isEmpty() && copy.write(bytes) == bytes.size();
    }
    // The copy is committed only when every chunk was written in full; on any failure, writing is
    // cancelled instead.
    if (copied && copy.commit())
        return true;
    copy.cancelWriting();
    // The source's error is preferred, since a failed read also stops the writing.
    const QString reason = source.error() != QFileDevice::NoError ? source.errorString() : copy.errorString();
    MLogger::systemError(QStringLiteral("Paper %1 not copied to %2: %3").arg(path, target, reason));
    MWidgetUtility::showMessage(QMessageBox::Critical, tr("Papers"), tr("An error occurred during the paper file copy."),
                                QMessageBox::Ok, QMessageBox::NoButton, reason);
    return false;
}

// Of the entries found, only those that exist and are neither regular files nor directories are
// logged. A dangling link fails exists() and is not logged.
void DPaperList::logSkipped() const
{
    const QFileInfoList entries = QDir(m_folder).entryInfoList(QDir::System | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QFileInfo &entry : entries) {
        if (entry.exists() && !entry.isFile() && !entry.isDir())
            MLogger::systemError(QStringLiteral("Paper %1 skipped: it is not a regular file").arg(entry.absoluteFilePath()));
    }
}
