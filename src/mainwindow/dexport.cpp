/*
 * Dialog that exports the document, or its selected part, as an image file of a chosen pixel size.
 * The width and height fields stay tied through m_ratio when the lock is checked. Their slots
 * detach the fields' connections while they set the other field. On OK, the size is checked
 * against the driver's limit and the spare memory before a file name is asked for. The renderer
 * then draws the image under one progress, and the file is encoded on a side job that the progress
 * can cancel. MMemoryShortage counts taken before and after let exportTo tell a shortage once,
 * while renderAndWrite tells every other failure.
 */
#include "dexport.h"
#include "ui_dexport.h"

#include "masidejob.h"
#include "mdocumentevents.h"
#include "mdocumenthold.h"
#include "mdocumentrenderer.h"
#include "mfilesavedialog.h"
#include "mlogger.h"
#include "mmemoryshortage.h"
#include "mpaper.h"
#include "mprogressrelay.h"
#include "msavefile.h"
#include "mselection.h"
#include "msettingsformat.h"
#include "mutility.h"
#include "mwidgetutility.h"
#include "mworkprogress.h"

#include <QDir>
#include <QFileInfo>
#include <QImageWriter>
#include <QPainterPath>
#include <QScopeGuard>
#include <QSettings>

#include <atomic>
#include <cmath>
#include <new>

namespace {
// The settings group shared by the constructor, okButtonClicked and rememberChoices.
const char *const kGroup = "Export";

// Whole pixels for a computed partner size, never below the field's minimum.
int wholePixels(double value)
{
    // A NaN or infinite result gives 1. For example, a width of 0 gives m_ratio 0, and width / 0
    // is infinite.
    if (!std::isfinite(value))
        return 1;
    // Clamped to the spin boxes' range. For example, ratio 1.5 and height 333 give 499.5, which
    // rounds to 500.
    return int(qBound(1.0, std::round(value), 100000.0));
}

double ratioOf(double width, double height)
{
    // A zero height gives 1.0 rather than a division by zero. A zero width still gives 0, which
    // wholePixels later turns into 1.
    return height == 0 ? 1.0 : width / height;
}
} // namespace

DExport::DExport(MSelection *selection, MPaper *paper, MDocumentRenderer *renderer, QWidget *parent)
    : QDialog(parent)
    , ui(new Ui::DExport)
    , m_selection(selection)
    , m_paper(paper)
    , m_renderer(renderer)
    , m_hold(renderer ? renderer->events() : nullptr)
{
    ui->setupUi(this);
    connect(ui->okButton, &QAbstractButton::clicked, this, &DExport::okButtonClicked);
    connect(ui->cancelButton, &QAbstractButton::clicked, this, &DExport::cancelButtonClicked);
    // These ranges match the bounds of wholePixels.
    ui->widthSpinBox->setRange(1, 100000);
    ui->heightSpinBox->setRange(1, 100000);
    // With no selection the box is disabled. renderAndWrite also checks isEnabled, so a box
    // checked from the .ui file does not clip.
    if (!m_selection || m_selection->path().isEmpty())
        ui->cbLimitToSelection->setEnabled(false);
    // Set before connectFields runs, so filling the fields does not trigger widthChanged or
    // heightChanged.
    setSizeFrom(m_paper ? m_paper->paintedRect() : QRectF());
    QSettings settings;
    settings.beginGroup(QLatin1String(kGroup));
    // A missing setting keeps the state the form file gave the box.
    ui->cbAllLayers->setChecked(settings.value(QStringLiteral("AllLayers"), ui->cbAllLayers->isChecked()).toBool());
    ui->cbExportPaper->setChecked(settings.value(QStringLiteral("ExportPaper"), ui->cbExportPaper->isChecked()).toBool());
    settings.endGroup();
    connectFields();
}

DExport::~DExport()
{
    delete ui;
}

void DExport::connectFields()
{
    // Only these three handles are kept, so disconnectFields leaves the OK and Cancel connections
    // alone.
    m_connections = {
        connect(ui->widthSpinBox, QOverload<int>::of(&QSpinBox::valueChanged), this, &DExport::widthChanged),
        connect(ui->heightSpinBox, QOverload<int>::of(&QSpinBox::valueChanged), this, &DExport::heightChanged),
        connect(ui->cbLimitToSelection, &QCheckBox::toggled, this, &DExport::limitToSelectionChanged)};
}

void DExport::disconnectFields()
{
    for (const QMetaObject::Connection &connection : qAsConst(m_connections))
        disconnect(connection);
    m_connections.clear();
}

void DExport::setSizeFrom(const QRectF &rect)
{
    // The values are truncated, not rounded: 99.7 becomes 99.
    const int width = int(rect.width());
    const int height = int(rect.height());
    ui->widthSpinBox->setValue(width);
    ui->heightSpinBox->setValue(height);
    // The ratio comes from the truncated values, before the spin boxes clamp them to at least 1.
    m_ratio = ratioOf(width, height);
}

void DExport::widthChanged(int width)
{
    // Without this, setting the height below would call heightChanged. That would set the width
    // the painter is typing from a rounded height.
    disconnectFields();
    // Locked: with ratio 1.5, a width of 600 gives a height of 400. Unlocked: the new width and
    // the current height give the ratio.
    if (ui->cbLock->isChecked())
        ui->heightSpinBox->setValue(wholePixels(width / m_ratio));
    else
        m_ratio = ratioOf(width, ui->heightSpinBox->value());
    connectFields();
}

void DExport::heightChanged(int height)
{
    disconnectFields();
    if (ui->cbLock->isChecked())
        ui->widthSpinBox->setValue(wholePixels(height * m_ratio));
    else
        m_ratio = ratioOf(ui->widthSpinBox->value(), height);
    connectFields();
}

void DExport::limitToSelectionChanged(bool on)
{
    // Without a document, m_selection or m_paper may be null.
    if (!hasDocument())
        return;
    // Detached because setSizeFrom sets the width first. With the lock checked, that would resize
    // the height by the old ratio.
    disconnectFields();
    setSizeFrom(on ? QRectF(MDocumentRenderer::clipPixels(m_selection->path())) : m_paper->paintedRect());
    connectFields();
}

qint64 DExport::memoryNeeded(int width, int height)
{
    // The read-back, its flipped copy, the converted copy and the writer's
    // unpremultiplied copy live at the same time.
    return qint64(qMax(0, width)) * qint64(qMax(0, height)) * 4 * 4;
}

QString DExport::sizeRefusal(int width, int height, int maxRenderSize, qint64 availableMemory)
{
    // A limit of zero or less means the driver cannot render at all now.
    if (maxRenderSize <= 0)
        return tr("The graphics driver cannot render the image now.");
    if (width > maxRenderSize || height > maxRenderSize)
        return tr("The graphics driver cannot render an image of %1 x %2 pixels: at most %3 pixels wide and high.")
            .arg(width)
            .arg(height)
            .arg(maxRenderSize);
    const qint64 needed = memoryNeeded(width, height);
    // A negative available amount means unknown, so the memory test is skipped.
    if (availableMemory >= 0 && needed > availableMemory)
        return tr("There is not enough memory to export an image of %1 x %2 pixels: it needs about %3 MB and only "
                  "%4 MB are left.")
            .arg(width)
            .arg(height)
            .arg((needed + (1 << 20) - 1) >> 20)
            .arg(availableMemory >> 20);
    return QString();
}

void DExport::okButtonClicked()
{
    if (!hasDocument())
        return;
    const int width = ui->widthSpinBox->value();
    const int height = ui->heightSpinBox->value();
    // Refused before a file is asked for: the painter changes the size and tries again.
    const QString refusal = sizeRefusal(width, height, m_renderer->maximumRenderSize(), MMemoryShortage::spareRoom());
    if (!refusal.isEmpty()) {
        MLogger::log(QStringLiteral("Export refused: %1").arg(refusal));
        MWidgetUtility::showMessage(QMessageBox::Critical, tr("Export image"), refusal);
        return;
    }
    QSettings settings;
    settings.beginGroup(QLatin1String(kGroup));
    const QString folder = settings.value(QStringLiteral("Folder")).toString();
    QString suffix = settings.value(QStringLiteral("Suffix"), QStringLiteral("png")).toString();
    settings.endGroup();
    // A remembered format the writer no longer supports falls back to png.
    if (!QImageWriter::supportedImageFormats().contains(suffix.toLatin1()))
        suffix = QStringLiteral("png");
    MFileSaveDialog dialog(tr("Export image"), MFileDialog::ImageLocation, this);
    MWidgetUtility::imageMimeFilters(&dialog, suffix);
    // A remembered folder is used only while it still exists.
    if (!folder.isEmpty() && QDir(folder).exists())
        dialog.setDirectory(folder);
    if (!m_documentName.isEmpty())
        dialog.selectFile(m_documentName + QLatin1Char('.') + suffix);
    const QString fileName = dialog.getFileName();
    // An empty name means the file dialog was cancelled.
    if (fileName.isEmpty())
        return;
    // The choices are remembered and the dialog closed only after a successful export. On failure
    // the dialog stays open for another try.
    if (exportTo(fileName)) {
        rememberChoices(fileName);
        accept();
    }
}

void DExport::rememberChoices(const QString &fileName)
{
    const QFileInfo file(fileName);
    QSettings settings;
    settings.beginGroup(QLatin1String(kGroup));
    settings.setValue(QStringLiteral("AllLayers"), ui->cbAllLayers->isChecked());
    settings.setValue(QStringLiteral("ExportPaper"), ui->cbExportPaper->isChecked());
    settings.setValue(QStringLiteral("Folder"), file.absolutePath());
    // The suffix is stored in lower case, as it is next compared with the writer's formats.
    settings.setValue(QStringLiteral("Suffix"), file.suffix().toLower());
    settings.endGroup();
    MSettingsFormat::sync(settings);
}

bool DExport::exportTo(const QString &fileName)
{
    // Memory running short anywhere in the export fails it in words; a file
    // begun goes with its writer.
    const int shortages = MMemoryShortage::count();
    bool exported = false;
    try {
        exported = renderAndWrite(fileName, shortages);
    } catch (const std::bad_alloc &) {
        MMemoryShortage::note();
    }
    // Only a failure with a new shortage is told here. renderAndWrite has told or logged every
    // other failure.
    if (!exported && MMemoryShortage::count() != shortages) {
        MLogger::systemError(QStringLiteral("Not enough memory to export %1").arg(fileName));
        MWidgetUtility::showMessage(QMessageBox::Critical, tr("Export image"),
                                    tr("There is not enough memory to export the image of %1 x %2 pixels to %3.")
                                        .arg(ui->widthSpinBox->value())
                                        .arg(ui->heightSpinBox->value())
                                        .arg(fileName));
    }
    return exported;
}

bool DExport::renderAndWrite(const QString &fileName, int shortages)
{
    // The file written aside is part of the export: the document stays held.
    MDocumentEvents *events = m_renderer->events();
    const MDocumentHold hold(events);
    // The render and the file written after it are one step to the painter:
    // one progress runs across both, and the render's end is not its end.
    MWorkProgress own(this);
    MProgressHandler *before = events->progressHandler();
    // An existing progress handler of the document is reused; otherwise the dialog's own progress
    // shows.
    MProgressHandler *window = before ? before : &own;
    QString shownStep;
    bool ended = false;
    // Remembers the last step shown, for endProgress. Once the window answers false (a cancel),
    // ended stays true.
    const auto report = [&](const QString &step, qint64 done, qint64 total) {
        shownStep = step;
        const bool going = window->step(step, done, total);
        ended = ended || !going;
        return going;
    };
    MProgressRelay render(window, [&](const QString &step, qint64 done, qint64 total) {
        // A report of a known total that is done is answered true without reaching the window, so
        // the render's end does not close the progress before the write. Unknown totals (negative)
        // pass through.
        return (total >= 0 && done >= total) || report(step, done, total);
    });
    events->setProgress(&render);
    // Ended before any box tells of a failure: one box at a time.
    const auto endProgress = [&]() {
        events->setProgress(before);
        if (!ended && !shownStep.isEmpty())
            window->step(shownStep, 1, 1);
        ended = true;
    };
    const auto restore = qScopeGuard(endProgress);
    const int width = ui->widthSpinBox->value();
    const int height = ui->heightSpinBox->value();
    const bool limited = ui->cbLimitToSelection->isChecked() && ui->cbLimitToSelection->isEnabled();
    const QPainterPath clip = limited ? m_selection->path() : QPainterPath();
    bool told = false;
    const QImage image = m_renderer->renderToImage(QStringLiteral("basic"), width, height, clip,
                                                 ui->cbExportPaper->isChecked(), ui->cbAllLayers->isChecked(), {},
                                                 nullptr, &told);
    // The renderer has already told the painter, or a shortage will be told by exportTo, so no
    // second box appears.
    if (image.isNull() && (told || MMemoryShortage::count() != shortages))
        return false;
    if (image.isNull()) {
        endProgress();
        MWidgetUtility::showMessage(QMessageBox::Critical, tr("Export image"),
                              tr("The image of %1 x %2 pixels could not be rendered.").arg(width).arg(height),
                              QMessageBox::Ok, QMessageBox::NoButton, tr("The log file tells why."));
        return false;
    }
    QString reason;
    bool cancelled = false;
    // The write reports through the same report function, so it continues the render's progress.
    const bool written = writeAside(image, fileName, report, reason, cancelled);
    endProgress();
    if (!written) {
        if (cancelled) {
            // The painter asked for it: nothing more to tell.
            MLogger::log(QStringLiteral("Export to %1 cancelled while the file was written").arg(fileName));
            return false;
        }
        // A shortage is left to exportTo to tell.
        if (MMemoryShortage::count() != shortages)
            return false;
        MLogger::systemError(QStringLiteral("Unable to write image %1: %2").arg(fileName, reason));
        MWidgetUtility::showMessage(QMessageBox::Critical, tr("Export image"), tr("Cannot export the image to %1.").arg(fileName),
                              QMessageBox::Ok, QMessageBox::NoButton, reason);
        return false;
    }
    return true;
}

bool DExport::writeAside(const QImage &image, const QString &fileName,
                         const std::function<bool(const QString &, qint64, qint64)> &progress, QString &reason,
                         bool &cancelled)
{
    // Encoding a large picture takes seconds: it goes on a thread of its
    // own, the window answering meanwhile, with the progress's Cancel
    // stopping it before anything is written.
    std::atomic<bool> stop{false};
    bool written = false;
    const QString step = tr("Write the image file");
    // The first function encodes and writes on the side job. The second asks the progress with an
    // unknown total (-1), and a false answer sets stop, which the writer receives.
    MAsideJob::run(
        [&]() { written = MUtility::writeImage(MUtility::imageForFile(image, fileName), fileName, reason, &stop); },
        [&]() {
            // Once stopped, the progress is no longer asked.
            if (!stop.load() && !progress(step, 0, -1))
                stop.store(true);
        });
    // When the writer finished despite a late stop, the export counts as written, not cancelled.
    cancelled = !written && stop.load();
    return written;
}

void DExport::cancelButtonClicked()
{
    reject();
}
