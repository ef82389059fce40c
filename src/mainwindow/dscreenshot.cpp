/*
 * Edits the size, background and destination file of a screenshot, and keeps those choices across
 * runs in the settings group named by kGroup. The constructor reads them into the form and the
 * destructor writes the form back, so every close stores what the form shows, whether the dialog
 * was accepted or not. While the lock box is checked, width and height stay tied by m_ratio: a
 * change to one spin box sets the other through onWidthChanged or onHeightChanged. The editors'
 * connections held in m_connector are cut around each such set, so the second change doesn't come
 * back. The getters read the form directly at the time of the call.
 */
#include "dscreenshot.h"

#include "mconnector.h"
#include "mfolders.h"
#include "msettingsformat.h"
#include "mutility.h"
#include "mwidgetutility.h"
#include "ui_dscreenshot.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QSettings>

namespace {
// The constructor and the destructor both use this group, so the stored choices round-trip between
// them.
const char *const kGroup = "Screenshot";
}

DScreenshot::DScreenshot(QWidget *parent)
    : QDialog(parent)
    , ui(new Ui::DScreenshot)
    , m_connector(new MConnector(this))
{
    ui->setupUi(this);
    connect(ui->fileButton, &QAbstractButton::clicked, this, &DScreenshot::fileButtonClicked);
    connect(ui->buttonBox, &QDialogButtonBox::accepted, this, &DScreenshot::buttonBoxAccepted);
    connect(ui->buttonBox, &QDialogButtonBox::rejected, this, &DScreenshot::buttonBoxRejected);
    connect(ui->resetWidthButton, &QAbstractButton::clicked, this, &DScreenshot::resetWidthButtonClicked);
    connect(ui->resetHeightButton, &QAbstractButton::clicked, this, &DScreenshot::resetHeightButtonClicked);
    QSettings settings;
    settings.beginGroup(QLatin1String(kGroup));
    // Defaults on a first run are a white background, ratio kept, transparent, locked, 800 by 800
    // and a copy to the clipboard.
    ui->colorEdit->setColor(settings.value(QStringLiteral("BackgroundColor"), QColor(Qt::white)).value<QColor>());
    ui->preserveRatioEdit->setChecked(settings.value(QStringLiteral("PreserveRatio"), true).toBool());
    ui->transparentEdit->setChecked(settings.value(QStringLiteral("Transparent"), true).toBool());
    ui->lockEdit->setChecked(settings.value(QStringLiteral("Lock"), true).toBool());
    ui->widthEdit->setValue(settings.value(QStringLiteral("PictureWidth"), 800).toInt());
    ui->heightEdit->setValue(settings.value(QStringLiteral("PictureHeight"), 800).toInt());
    ui->copyToClipboardEdit->setChecked(settings.value(QStringLiteral("CopyToClipboard"), true).toBool());
    settings.endGroup();
    // A colour background is chosen again each time; without it the
    // transparent one is selected, so that one of the two always is.
    if (!ui->transparentEdit->isChecked())
        ui->coloredEdit->setChecked(true);
    // The lock ratio comes from the restored size; for example, 1024 by 768 gives about 1.333.
    m_ratio = double(ui->widthEdit->value()) / double(ui->heightEdit->value());
    // The colour picker is usable only with the colour background; afterwards the toggled
    // connection made in connectEditors keeps it in step.
    ui->colorEdit->setEnabled(ui->coloredEdit->isChecked());
    // Proposes a name that is not yet taken in the default screenshots directory.
    ui->fileNameEdit->setText(uniqueFileName(QString()));
    // The editors are connected last, so none of the setValue calls above runs a ratio handler.
    connectEditors();
}

DScreenshot::~DScreenshot()
{
    // Each close stores the form as it stands, whether it was accepted, rejected or closed.
    QSettings settings;
    settings.beginGroup(QLatin1String(kGroup));
    settings.setValue(QStringLiteral("BackgroundColor"), ui->colorEdit->color());
    settings.setValue(QStringLiteral("PreserveRatio"), ui->preserveRatioEdit->isChecked());
    settings.setValue(QStringLiteral("Transparent"), ui->transparentEdit->isChecked());
    settings.setValue(QStringLiteral("Lock"), ui->lockEdit->isChecked());
    settings.setValue(QStringLiteral("PictureWidth"), ui->widthEdit->value());
    settings.setValue(QStringLiteral("PictureHeight"), ui->heightEdit->value());
    settings.setValue(QStringLiteral("CopyToClipboard"), ui->copyToClipboardEdit->isChecked());
    settings.endGroup();
    MSettingsFormat::sync(settings);
    // ui has no Qt parent, so it is deleted by hand, and only after the values above were read
    // from it.
    delete ui;
}

int DScreenshot::pictureWidth() const { return ui->widthEdit->value(); }
int DScreenshot::pictureHeight() const { return ui->heightEdit->value(); }
bool DScreenshot::isTransparent() const { return ui->transparentEdit->isChecked(); }
QColor DScreenshot::backgroundColor() const { return ui->colorEdit->color(); }
// The name is trimmed, so a name made only of blanks counts as empty in buttonBoxAccepted.
QString DScreenshot::fileName() const { return ui->fileNameEdit->text().trimmed(); }
bool DScreenshot::copyToClipboard() const { return ui->copyToClipboardEdit->isChecked(); }

QString DScreenshot::defaultFileName(int n)
{
    // For n = 3 this gives screenshot-3.jpg.
    return QStringLiteral("screenshot-%1.jpg").arg(n);
}

QString DScreenshot::uniqueFileName(const QString &folder)
{
    // An empty or missing folder falls back to the screenshots directory; base and name are joined
    // with no separator between them.
    const QString base = (!folder.isEmpty() && QDir(folder).exists()) ? MFolders::folderPath(folder)
                                                                       : MUtility::screenshotsDirectory();
    // Counts up from 1 to the first number with no file: with screenshot-1.jpg and
    // screenshot-2.jpg present, n ends at 3.
    int n = 1;
    while (QFileInfo::exists(base + defaultFileName(n)))
        ++n;
    return base + defaultFileName(n);
}

void DScreenshot::connectEditors()
{
    // While connections are held this does nothing, so a handler is never connected twice;
    // disconnectAll has to empty the connector before a reconnect does anything.
    if (m_connector->count() > 0)
        return;
    m_connector->add(connect(ui->coloredEdit, &QRadioButton::toggled, ui->colorEdit, &QWidget::setEnabled))
        ->add(connect(ui->heightEdit, QOverload<int>::of(&QSpinBox::valueChanged), this, &DScreenshot::onHeightChanged))
        ->add(connect(ui->widthEdit, QOverload<int>::of(&QSpinBox::valueChanged), this, &DScreenshot::onWidthChanged));
}

void DScreenshot::onWidthChanged(int width)
{
    // With the lock off, the two sizes change independently.
    if (!ui->lockEdit->isChecked())
        return;
    // The height handler is cut first, or setting the height would run onHeightChanged and set the
    // width again. For example, width 1000 at ratio 1.333 gives a height of 750, truncated.
    m_connector->disconnectAll();
    ui->heightEdit->setValue(int(width / m_ratio));
    connectEditors();
}

void DScreenshot::onHeightChanged(int height)
{
    if (!ui->lockEdit->isChecked())
        return;
    m_connector->disconnectAll();
    // For example, height 600 at ratio 1.5 gives a width of 900; the product is truncated, not
    // rounded.
    ui->widthEdit->setValue(int(height * m_ratio));
    connectEditors();
}

void DScreenshot::resetWidthButtonClicked()
{
    // The reset takes the size of the dialog's parent; without a parent nothing changes.
    QWidget *owner = parentWidget();
    if (!owner)
        return;
    m_connector->disconnectAll();
    ui->widthEdit->setValue(owner->width());
    // The new width sets a new ratio against the current height; for example, a parent width of
    // 1200 with height 800 gives 1.5.
    m_ratio = double(ui->widthEdit->value()) / double(ui->heightEdit->value());
    connectEditors();
    // The height is recomputed from a ratio that was just taken from these same two values, so it
    // comes back to the current height up to truncation: 1200 / 1.5 = 800.
    if (ui->lockEdit->isChecked()) {
        m_connector->disconnectAll();
        ui->heightEdit->setValue(int(ui->widthEdit->value() / m_ratio));
        connectEditors();
    }
}

void DScreenshot::resetHeightButtonClicked()
{
    QWidget *owner = parentWidget();
    if (!owner)
        return;
    m_connector->disconnectAll();
    ui->heightEdit->setValue(owner->height());
    // The ratio is taken from the current width and the parent's height, as in the width reset.
    m_ratio = double(ui->widthEdit->value()) / double(ui->heightEdit->value());
    connectEditors();
    if (ui->lockEdit->isChecked()) {
        m_connector->disconnectAll();
        ui->widthEdit->setValue(int(ui->heightEdit->value() * m_ratio));
        connectEditors();
    }
}

void DScreenshot::fileButtonClicked()
{
    // A save dialog that starts in the screenshots directory on a name not yet taken; a name typed
    // without an extension gets gif.
    QFileDialog dialog(this);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QStringLiteral("gif"));
    dialog.setDirectory(MUtility::screenshotsDirectory());
    dialog.selectFile(uniqueFileName(QString()));
    QString chosen;
    // The field changes only when a file was chosen; a cancel leaves it as it was.
    if (MWidgetUtility::chooseFile(&dialog, chosen))
        ui->fileNameEdit->setText(chosen);
}

void DScreenshot::buttonBoxAccepted()
{
    const QString name = fileName();
    // An empty or blank name leaves the dialog open, with no message.
    if (name.isEmpty())
        return;
    // Replacing a picture the painter kept is asked about, never done silently
    // and never refused without a word.
    if (QFileInfo::exists(name)
        && MWidgetUtility::showMessage(QMessageBox::Question, tr("Screenshot"),
                                 tr("The file %1 already exists. Do you want to replace it?").arg(name),
                                 QMessageBox::Yes | QMessageBox::No)
               != QMessageBox::Yes)
        return;
    // Reached for a new name, or for an existing one whose replacement was agreed.
    accept();
}

void DScreenshot::buttonBoxRejected()
{
    reject();
}
