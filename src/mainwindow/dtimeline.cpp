/*
 * Plays an MWidget's layer stack as an animation: a slider, step buttons and a timer move the
 * current row, and an export writes the layers as numbered PNG files through MDocumentRenderer.
 * Frames run from the top row (count - 1) down to lowestRow, which leaves out row 0 when the first
 * layer is the background. Every row change goes through showRow. It cuts the connections held in
 * m_connections so that setting the row doesn't loop back through the slider, then restores them.
 * Frame rate, interval, flags and export fields are read from QSettings at construction and
 * written on Ok or after a finished export. done stops playback and takes the view out of time
 * line mode.
 */
#include "dtimeline.h"
#include "ui_dtimeline.h"

#include "mdocumentgate.h"
#include "mdocumenthold.h"
#include "mdocumentparts.h"
#include "mdocumentrenderer.h"
#include "mfolders.h"
#include "mlogger.h"
#include "mlayerstack.h"
#include "msettingsformat.h"
#include "mutility.h"
#include "mwidgetutility.h"
#include "mwidget.h"

#include <QDateTime>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QRegularExpression>
#include <QSettings>

DTimeLine::DTimeLine(MWidget *view, MDocumentGate *gate, QWidget *parent)
    : QDialog(parent)
    , ui(new Ui::DTimeLine)
    , m_view(view)
    , m_gate(gate)
{
    ui->setupUi(this);
    connect(ui->skipBackwardBtn, &QAbstractButton::clicked, this, &DTimeLine::skipBackwardBtnClicked);
    connect(ui->skipForwardBtn, &QAbstractButton::clicked, this, &DTimeLine::skipForwardBtnClicked);
    connect(ui->playBackwardBtn, &QAbstractButton::clicked, this, &DTimeLine::playBackwardBtnClicked);
    connect(ui->playForwardBtn, &QAbstractButton::clicked, this, &DTimeLine::playForwardBtnClicked);
    connect(ui->stopBtn, &QAbstractButton::clicked, this, &DTimeLine::stopBtnClicked);
    connect(ui->runBtn, &QAbstractButton::toggled, this, &DTimeLine::runBtnToggled);
    connect(ui->saveBtn, &QAbstractButton::clicked, this, &DTimeLine::saveBtnClicked);
    connect(ui->dirBtn, &QAbstractButton::clicked, this, &DTimeLine::dirBtnClicked);
    ui->skipBackwardBtn->setIcon(QIcon(QStringLiteral(":/icons/skip-bacward.ico")));
    ui->playBackwardBtn->setIcon(QIcon(QStringLiteral(":/icons/play-backward.ico")));
    ui->playForwardBtn->setIcon(QIcon(QStringLiteral(":/icons/play-forward.ico")));
    ui->skipForwardBtn->setIcon(QIcon(QStringLiteral(":/icons/skip-forward.ico")));
    ui->runBtn->setIcon(QIcon(QStringLiteral(":/icons/run.ico")));
    ui->stopBtn->setIcon(QIcon(QStringLiteral(":/icons/stop.ico")));
    ui->saveBtn->setIcon(QIcon(QStringLiteral(":/icons/file-save.ico")));

    connect(ui->buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(ui->buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);

    // The view keeps its own flag: it must follow this one from the start.
    m_view->set_firstLayerAsBackground(false);
    // Settings come first, so the interval uses the loaded rate and duration and the slider range
    // uses the loaded flag. The connections come last, so none of the setValue calls made while
    // loading runs a slot.
    loadSettings();
    updateInterval();
    setCount(layerCount());
    connectAll(true);
}

DTimeLine::~DTimeLine()
{
    delete ui;
}

void DTimeLine::loadSettings()
{
    QSettings settings;
    // On a cancel, done calls this while the editors are connected. The setters run first, so the
    // setValue calls below reach slots that find the value unchanged and return.
    setFrameRate(settings.value(QStringLiteral("timelineFrameRate"), 15).toInt());
    setIntervalDuration(settings.value(QStringLiteral("timelineIntervalDuration"), 1000).toInt());
    setShowPreviousFrame(settings.value(QStringLiteral("timelineShowPreviousFrame"), false).toBool());
    set_firstLayerAsBackground(settings.value(QStringLiteral("timeLineFirstLayerAsBackground"), false).toBool());
    ui->frameRateSb->setValue(m_frameRate);
    ui->intervalDurationSb->setValue(m_intervalDuration);
    ui->showPreviousCb->setChecked(m_showPreviousFrame);
    ui->firstLayerAsBackgroundCb->setChecked(m_firstLayerAsBackground);
    // Defaults: prefix image- and an export folder under the user's documents.
    ui->prefixEdit->setText(settings.value(QStringLiteral("timeLinePrefix"), QStringLiteral("image-")).toString());
    ui->directoryEdit->setText(
        settings.value(QStringLiteral("timeLineDirectory"), QString(MFolders::userDocumentsPath() + QStringLiteral("export")))
            .toString());
    ui->cbDateTime->setChecked(settings.value(QStringLiteral("timeLineAddDateTime"), true).toBool());
    ui->reverseOrderCb->setChecked(settings.value(QStringLiteral("timeLineReverseOrder"), false).toBool());
}

void DTimeLine::storeSettings()
{
    QSettings settings;
    // Rate and duration come from the members, which hold the clamped values; everything else
    // comes from the form.
    settings.setValue(QStringLiteral("timelineFrameRate"), m_frameRate);
    settings.setValue(QStringLiteral("timelineIntervalDuration"), m_intervalDuration);
    settings.setValue(QStringLiteral("timelineShowPreviousFrame"), ui->showPreviousCb->isChecked());
    settings.setValue(QStringLiteral("timeLineFirstLayerAsBackground"), ui->firstLayerAsBackgroundCb->isChecked());
    settings.setValue(QStringLiteral("timeLinePrefix"), ui->prefixEdit->text());
    settings.setValue(QStringLiteral("timeLineDirectory"), ui->directoryEdit->text());
    settings.setValue(QStringLiteral("timeLineAddDateTime"), ui->cbDateTime->isChecked());
    settings.setValue(QStringLiteral("timeLineReverseOrder"), ui->reverseOrderCb->isChecked());
    MSettingsFormat::sync(settings);
}

void DTimeLine::connectAll(bool on)
{
    // When off, each held connection is cut and the list emptied. When on, the list doubles as the
    // connected flag, so a second call adds nothing.
    if (!on) {
        for (const QMetaObject::Connection &connection : qAsConst(m_connections))
            disconnect(connection);
        m_connections.clear();
        return;
    }
    if (!m_connections.isEmpty())
        return;
    m_connections << connect(ui->layerSlider, &QSlider::valueChanged, this, &DTimeLine::setLayerIndex)
                  << connect(m_view->layers(), &MLayerStack::countChanged, this, &DTimeLine::setCount)
                  << connect(&m_timer, &QTimer::timeout, this, &DTimeLine::tick)
                  << connect(ui->frameRateSb, QOverload<int>::of(&QSpinBox::valueChanged), this,
                             &DTimeLine::setFrameRate)
                  << connect(ui->intervalDurationSb, QOverload<int>::of(&QSpinBox::valueChanged), this,
                             &DTimeLine::setIntervalDuration)
                  << connect(ui->showPreviousCb, &QCheckBox::clicked, this, &DTimeLine::setShowPreviousFrame)
                  << connect(ui->firstLayerAsBackgroundCb, &QCheckBox::clicked, this,
                             &DTimeLine::set_firstLayerAsBackground);
}

// For example, 1000 ms at 15 frames gives a tick of 66 ms, and 10 ms at 15 frames gives 0, raised
// to 1.
void DTimeLine::updateInterval()
{
    // A zero tick would make the timer spin the event loop.
    m_timer.setInterval(qMax(1, int(double(m_intervalDuration) / m_frameRate)));
}

int DTimeLine::layerCount() const
{
    return m_view->layers()->count();
}

int DTimeLine::lowestRow() const
{
    // Row 0 is left out of playback when it is the background.
    return m_firstLayerAsBackground ? 1 : 0;
}

void DTimeLine::showRow(int row)
{
    // Restores whatever connected state it found, so a call made while everything is cut leaves it
    // cut.
    const bool wasConnected = !m_connections.isEmpty();
    connectAll(false);
    MLayerStack *layers = m_view->layers();
    // The row is set only when it changes, but the view repaints either way.
    if (layers->currentRow() != row)
        layers->setCurrentRow(row);
    m_view->repaintView();
    connectAll(wasConnected);
}

void DTimeLine::set_firstLayerAsBackground(bool value)
{
    if (m_firstLayerAsBackground == value)
        return;
    m_firstLayerAsBackground = value;
    emit firstLayerAsBackgroundChanged(value);
    // The view follows the flag, the slider range shrinks or grows by one and the view repaints.
    m_view->set_firstLayerAsBackground(value);
    setCount(layerCount());
    m_view->repaintView();
}

void DTimeLine::setLayerIndex(int value)
{
    // Slider value 0 is the top row: with 5 layers, value 0 shows row 4 and value 3 shows row 1.
    showRow(layerCount() - 1 - value);
}

void DTimeLine::setCount(int count)
{
    // last is the highest slider value: 5 layers give 4, or 3 with the background. When last is 0
    // or less, the slider is disabled and its range is left as it was.
    const int last = m_firstLayerAsBackground ? count - 2 : count - 1;
    ui->layerSlider->setEnabled(last > 0);
    if (last > 0) {
        // Blocked so that the reset to 0 doesn't call setLayerIndex and move the current row.
        const QSignalBlocker blocker(ui->layerSlider);
        ui->layerSlider->setRange(0, last);
        ui->layerSlider->setValue(0);
    }
}

void DTimeLine::setShowPreviousFrame(bool value)
{
    if (m_showPreviousFrame == value)
        return;
    m_showPreviousFrame = value;
    emit showPreviousFrameChanged(value);
    // The view gets the flag and repaints only on a real change.
    m_view->setShowPreviousFrame(value);
    m_view->repaintView();
}

void DTimeLine::setFrameRate(int value)
{
    if (m_frameRate == value)
        return;
    // A value equal to the current one returns before the clamp. Values below 1 are stored as 1,
    // while the signal carries the value passed in.
    m_frameRate = qMax(1, value);
    updateInterval();
    emit frameRateChanged(value);
}

void DTimeLine::setIntervalDuration(int value)
{
    if (m_intervalDuration == value)
        return;
    // Durations of 10 ms or less are stored as 10, and the signal carries the stored value.
    m_intervalDuration = value <= 10 ? 10 : value;
    updateInterval();
    emit intervalDurationChanged(m_intervalDuration);
}

void DTimeLine::tick()
{
    // The frame shown is the current layer: a step holding the document
    // keeps it, and the playing goes on once the step has ended.
    if (!m_gate->waits(this, [this]() {
            // The retry plays on only if the timer is still active when the step ends, so a stop
            // made in the meantime ends playback.
            if (m_timer.isActive())
                tick();
        }))
        forward();
}

void DTimeLine::forward()
{
    // Forward moves down one row and wraps to the top below lowestRow: with 4 layers and the
    // background on, rows run 3, 2, 1, then 3 again.
    int row = m_view->layers()->currentRow() - 1;
    if (row < lowestRow())
        row = layerCount() - 1;
    showRow(row);
}

void DTimeLine::playForwardBtnClicked()
{
    forward();
}

void DTimeLine::playBackwardBtnClicked()
{
    // Backward moves up one row and wraps from the top row to lowestRow.
    int row = m_view->layers()->currentRow() + 1;
    if (row > layerCount() - 1)
        row = lowestRow();
    showRow(row);
}

void DTimeLine::skipBackwardBtnClicked()
{
    // The top row is the first frame.
    showRow(layerCount() - 1);
}

void DTimeLine::skipForwardBtnClicked()
{
    // lowestRow is the last frame.
    showRow(lowestRow());
}

void DTimeLine::stopBtnClicked()
{
    // Unchecking the run button stops the timer through runBtnToggled; the view then rewinds to
    // the first frame.
    ui->runBtn->setChecked(false);
    m_timer.stop();
    showRow(layerCount() - 1);
}

void DTimeLine::runBtnToggled(bool checked)
{
    if (checked)
        m_timer.start();
    else
        m_timer.stop();
}

QString DTimeLine::exportFolder() const
{
    // A relative path resolves against the current working directory.
    return QDir(ui->directoryEdit->text().trimmed()).absolutePath();
}

void DTimeLine::dirBtnClicked()
{
    const QString start =
        ui->directoryEdit->text().trimmed().isEmpty() ? MFolders::userDocumentsPath() : exportFolder();
    const QString folder = QFileDialog::getExistingDirectory(this, tr("Export directory"), start);
    // A cancelled dialog returns an empty string, which keeps the field as it was.
    if (!folder.isEmpty())
        ui->directoryEdit->setText(folder);
}

bool DTimeLine::mayWriteFrames(const QString &folder, const QString &prefix, int frames)
{
    // Frames of an earlier export under the same name: those this one
    // writes over, and those past its last frame, which it leaves.
    const QRegularExpression numbered(QRegularExpression::anchoredPattern(
        QRegularExpression::escape(prefix) + QStringLiteral("(\\d{4,})\\.png")));
    int replaced = 0;
    int left = 0;
    const QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &name : names) {
        const QRegularExpressionMatch match = numbered.match(name);
        if (!match.hasMatch())
            continue;
        const int number = match.captured(1).toInt();
        // A match counts as replaced only when its number lies in 1..frames and its name equals
        // frameFileName for that number; with 10 frames, img-0012.png is counted as left.
        if (number >= 1 && number <= frames && name == MDocumentRenderer::frameFileName(prefix, number))
            ++replaced;
        else
            ++left;
    }
    // With no earlier frames, nothing is asked.
    if (replaced == 0 && left == 0)
        return true;
    const QString pattern = prefix + QStringLiteral("####.png");
    const QString text = tr("The folder %1 already holds %2 images named %3.")
                             .arg(QDir::toNativeSeparators(folder))
                             .arg(replaced + left)
                             .arg(pattern);
    const QString informative = tr("This export of %1 frames replaces %2 of them and leaves %3 earlier frames "
                                   "beside the new ones.")
                                    .arg(frames)
                                    .arg(replaced)
                                    .arg(left);
    // True only when the first choice, Replace, is picked.
    return MWidgetUtility::askChoice({tr("Replace"), tr("Cancel")}, text, informative, 1, 1) == 0;
}

bool DTimeLine::mayCreate(const QString &folder)
{
    // A folder that already exists passes without a question.
    if (QDir(folder).exists())
        return true;
    const int answer = MWidgetUtility::askChoice({tr("Create"), tr("Cancel")},
                                                 tr("The directory %1 doesn't exist.").arg(folder),
                                                 tr("Do you want to create the directory ?"), 1);
    if (answer != 0)
        return false;
    MFolders::ensureDirectory(folder);
    return true;
}

void DTimeLine::saveBtnClicked()
{
    // From the questions to the box that tells the end, the document is
    // the one the frames show: a file handed over waits, and its question
    // comes after that box.
    const MDocumentHold hold(m_view->parts().events);
    // A blank directory field is refused before anything else is checked.
    if (ui->directoryEdit->text().trimmed().isEmpty()) {
        MWidgetUtility::showMessage(QMessageBox::Critical, QString(), tr("Please enter a directory."));
        return;
    }
    const QString folder = exportFolder();
    QString prefix = ui->prefixEdit->text().trimmed();
    if (ui->cbDateTime->isChecked())
        prefix += QDateTime::currentDateTime().toString(QStringLiteral("yyyy_MM_dd_hh_mm_ss")) + QLatin1Char('_');
    // The frames land where their names lead: asked about there, and never
    // out of the export folder.
    const QString landing = MDocumentRenderer::frameFolder(folder, prefix);
    if (landing.isEmpty()) {
        MLogger::log(QStringLiteral("Time line export refused: the prefix %1 leads out of %2").arg(prefix, folder));
        MWidgetUtility::showMessage(QMessageBox::Critical, QString(),
                                    tr("The file name prefix %1 leads out of the export folder %2.")
                                        .arg(prefix, QDir::toNativeSeparators(folder)),
                                    QMessageBox::Ok, QMessageBox::NoButton,
                                    tr("The frames are written in the export folder or in a folder under it."));
        return;
    }
    // The export folder is asked about first. The landing folder, when it differs, is asked about
    // only once the export folder exists.
    if (!mayCreate(folder) || (landing != folder && QDir(folder).exists() && !mayCreate(landing)))
        return;
    MDocumentRenderer renderer(m_view->parts());
    const bool background = ui->firstLayerAsBackgroundCb->isChecked();
    // The frame count uses the same background flag as the export, so the question counts the
    // frames that will actually be written.
    if (!mayWriteFrames(landing, MDocumentRenderer::frameNamePrefix(prefix), renderer.exportedFrameCount(background)))
        return;
    MUtility::setBusyCursor();
    bool told = false;
    const MFileResult result =
        renderer.exportLayersAsPng(folder, prefix, ui->reverseOrderCb->isChecked(), background, &told);
    MUtility::restoreCursor();
    if (result.isDone()) {
        // What the frames were written with is what the next export starts from.
        storeSettings();
        MWidgetUtility::showMessage(QMessageBox::Information, QString(), tr("Export done."));
    } else if (!told) {
        // A refused effect was told at its door, and a Cancel was the painter's own.
        MWidgetUtility::showMessage(QMessageBox::Critical, QString(), tr("Unable to export the frames to %1.").arg(folder),
                              QMessageBox::Ok, QMessageBox::NoButton, result.reason);
    }
}

void DTimeLine::done(int result)
{
    // Ok keeps what was set; Escape, Cancel and the close button leave the
    // settings as they were, and the next opening shows those.
    if (result == Accepted)
        storeSettings();
    else
        loadSettings();
    // The run button is unchecked and the timer stopped, so no tick moves a row after the dialog
    // closes.
    ui->runBtn->setChecked(false);
    m_timer.stop();
    m_view->setTimeLineMode(false);
    m_view->repaintView();
    QDialog::done(result);
}
