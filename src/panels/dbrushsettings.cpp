/*
 * Backs the brush settings dialog. setBrush copies a library brush into the owned working brush.
 * Every edit, whether a panel value, a curve or the texture, changes only that copy, marks it
 * modified and redraws the preview. The category combo picks the page the field panel shows.
 * updatePanel drops the connector's connections while it rebinds the panel and restores them
 * afterwards, so nothing raised during the rebinding reaches the edit handlers. copyBack puts the
 * work into the library brush on Save, or on closing when the painter agrees. saveBrushTold writes
 * the file and tells the painter what the write did to their own copy of a system brush.
 */
#include "dbrushsettings.h"
#include "mbrushpreviewrenderer.h"
#include "ui_dbrushsettings.h"

#include "dcurveeditor.h"
#include "mbrush.h"
#include "mbrushsettinginfolist.h"
#include "mconnector.h"
#include "mfield.h"
#include "mfilesavedialog.h"
#include "mlogger.h"
#include "mregularfile.h"
#include "msettings.h"
#include "mshader.h"
#include "mshaderlist.h"
#include "mtextureutility.h"
#include "mutility.h"
#include "mwidgetutility.h"

#include <QAction>
#include <QFileInfo>
#include <QImageReader>
#include <QMenu>
#include <QToolButton>


DBrushSettings::DBrushSettings(QWidget *parent)
    : QDialog(parent), ui(new Ui_DBrushSettings), m_brush(new MBrush),
      m_loadTextureAction(new QAction(QIcon(QStringLiteral(":/icons/image.ico")), tr("Load brush texture"), this)),
      m_resetTextureAction(
          new QAction(QIcon(QStringLiteral(":/icons/image-reset.ico")), tr("Remove brush texture"), this)),
      m_exportTextureAction(
          new QAction(QIcon(QStringLiteral(":/icons/image-save.ico")), tr("Export brush texture"), this)),
      m_connector(new MConnector(this))
{
    ui->setupUi(this);
    auto *menu = new QMenu(this);
    menu->addActions({m_loadTextureAction, m_resetTextureAction, m_exportTextureAction});
    ui->loadBrushTextureButton->setMenu(menu);
    ui->loadBrushTextureButton->setDefaultAction(m_loadTextureAction);

    // The pages are told apart by item data: the two page ids sit at the ends, and each category
    // gets its index in the categories list.
    ui->categoryComboBox->addItem(tr("Preferred settings"), int(preferedPageId));
    const QVector<MBrushSettingInfoList::Category> categories = MBrushSettingInfoList::categories();
    for (int i = 0; i < categories.size(); ++i)
        ui->categoryComboBox->addItem(categories.at(i).description, i);
    ui->categoryComboBox->addItem(tr("Engine parameters"), int(enginePageId));
    // The combo's signals are not connected yet, so this choice triggers no page change. The first
    // panel is built once setBrush calls updatePanel.
    ui->categoryComboBox->setCurrentIndex(0);
    // Close asks about unsaved changes, as Escape does.
    connect(ui->buttonBox, &QDialogButtonBox::rejected, this, &DBrushSettings::reject);
}

DBrushSettings::~DBrushSettings()
{
    // Dropped first, so no panel signal raised during teardown reaches this dialog.
    m_connector->disconnectAll();
    // The panel must not outlive the brush it is bound to.
    ui->fieldPanel->setObject(nullptr);
}

void DBrushSettings::setBrush(MBrush *brush)
{
    // A null brush is ignored and the brush shown before stays.
    if (!brush)
        return;
    m_libraryBrush = brush;
    m_brush->copyFrom(brush);
    // The id is set on its own, so the working copy carries the library brush's id whatever
    // copyFrom copies.
    m_brush->setId(brush->id());
    updateInfo();
    updatePanel();
    setWindowTitle(tr("%1/%2").arg(brush->group(), brush->description()));
    refreshPreview();
    // Cleared last: the brush just loaded counts as unchanged.
    m_modified = false;
}

void DBrushSettings::connectSignals()
{
    // Guards against connecting twice, which would run each handler twice per signal.
    if (m_connector->isConnected())
        return;
    m_connector
        ->add(connect(ui->categoryComboBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
                      &DBrushSettings::setCurrentCategory))
        ->add(connect(m_loadTextureAction, &QAction::triggered, this, &DBrushSettings::loadBrushTexture))
        ->add(connect(m_resetTextureAction, &QAction::triggered, this, &DBrushSettings::resetBrushTexture))
        ->add(connect(m_exportTextureAction, &QAction::triggered, this, &DBrushSettings::exportBrushTexture))
        ->add(connect(ui->fieldPanel, &MFieldPanel::valueChanged, this, &DBrushSettings::onBrushValueChanged))
        ->add(connect(ui->fieldPanel, &MFieldPanel::editCurve, this, &DBrushSettings::onEditCurve));
}

void DBrushSettings::updatePanel()
{
    const QVariant data = ui->categoryComboBox->currentData();
    // With no current item the data is invalid and the panel is left as it is.
    if (data.type() != QVariant::Int)
        return;
    // Binding new fields and a new object must not count as edits, so the handlers are off until
    // connectSignals below.
    m_connector->disconnectAll();
    const int page = data.toInt();
    if (page == preferedPageId) {
        ui->fieldPanel->setFields(quickSettingFields(m_brush.get()));
        ui->fieldPanel->setObject(m_brush.get());
    } else if (page == enginePageId) {
        if (MShader *engine = m_brush->engine()) {
            // An engine whose parameters do not read leaves the panel as it was.
            if (engine->parseParams()) {
                ui->fieldPanel->setFields(engineFields(engine));
                ui->fieldPanel->setObject(m_brush->shaderValues());
            }
        } else {
            ui->fieldPanel->setObject(nullptr);
        }
    } else {
        // Any other value is an index into the categories list and serves as the setting group.
        ui->fieldPanel->setBrushSettingGroup(page);
        ui->fieldPanel->setObject(m_brush.get());
    }
    // Reconnects on every path, including when an engine's parameters fail to read.
    connectSignals();
}

QVector<MField *> DBrushSettings::quickSettingFields(const MBrush *brush)
{
    QVector<MField *> fields;
    // Fields come in the order the brush lists its preferred settings.
    for (int id : brush->quickSettings())
        fields.append(MBrushSettingInfoList::info(id));
    return fields;
}

QVector<MField *> DBrushSettings::engineFields(MShader *engine)
{
    QVector<MField *> fields;
    for (int i = 0; i < engine->paramCount(); ++i)
        fields.append(engine->paramAt(i));
    return fields;
}

void DBrushSettings::setCurrentCategory(int index)
{
    // A combo with no current item reports -1, which is stored as 0. The combo index is stored,
    // not the page id.
    MSettings::instance()->setIntValue(QStringLiteral("brushSettingsCategory"), index < 0 ? 0 : index);
    updatePanel();
}

void DBrushSettings::onBrushValueChanged(const QByteArray &, const QVariant &)
{
    refreshPreview();
    m_modified = true;
}

void DBrushSettings::refreshPreview()
{
    const QImage preview = MBrushPreviewRenderer::render(m_brush.get(), Qt::darkGray, Qt::white);
    // When nothing can be drawn, the label is cleared so it shows no stale preview.
    if (preview.isNull()) {
        ui->imageLabel->clear();
        return;
    }
    // The aspect ratio is kept: a 200x100 preview in a 100x100 label becomes 100x50.
    ui->imageLabel->setPixmap(QPixmap::fromImage(
        preview.scaled(ui->imageLabel->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

void DBrushSettings::updateInfo()
{
    const QImage texture = m_brush->texture();
    QString text;
    if (texture.isNull()) {
        ui->textureLabel->hide();
        text = tr("no texture");
    } else {
        ui->textureLabel->show();
        ui->textureLabel->setPixmap(QPixmap::fromImage(
            texture.scaled(ui->textureLabel->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
        text = tr("width: %1 - height: %2").arg(texture.width()).arg(texture.height());
    }
    // Removing and exporting are offered only while there is a texture.
    m_resetTextureAction->setEnabled(!texture.isNull());
    m_exportTextureAction->setEnabled(!texture.isNull());
    if (MShader *engine = m_brush->engine())
        text += QStringLiteral(" - engine: %1").arg(engine->description());
    ui->descriptionLabel->setText(text);
}

void DBrushSettings::onEditCurve(QToolButton *button, int setting)
{
    // The editor works on the working brush, so a curve change stays in this dialog's copy until
    // copyBack.
    DCurveEditor editor(m_brush.get(), setting, this);
    editor.exec();
    // Closing the editor without a change marks nothing and keeps the preview.
    if (!editor.modified())
        return;
    m_modified = true;
    // The button may be null. Its icon shows whether the setting has a curve once the editor has
    // closed.
    if (button)
        button->setIcon(QIcon(m_brush->settingHasCurve(setting) ? QStringLiteral("://icons/check.ico")
                                                                : QStringLiteral("://icons/plus.ico")));
    refreshPreview();
}

void DBrushSettings::loadBrushTexture()
{
    if (!loadBrushTextureFile(m_brush.get()))
        return;
    // Loading also sets the angle, radius, ratio and sometimes the colour flag, so the panel is
    // rebuilt to show them.
    updatePanel();
    m_modified = true;
    refreshPreview();
    updateInfo();
}

bool DBrushSettings::loadBrushTextureFile(MBrush *target)
{
    if (!target)
        return false;
    MSettings *settings = MSettings::instance();
    const QString fileName = MWidgetUtility::askOpenFileName(
        tr("Brush texture"), settings->lastFilesDir(), MUtility::imageFileFilter(false).join(QStringLiteral(";;")));
    if (fileName.isEmpty())
        return false;
    // The directory is remembered as soon as a file is chosen, even when the load then fails.
    settings->set_lastFilesDir(QFileInfo(fileName).absolutePath());

    MRegularFile file(fileName);
    if (!file.openForReading()) {
        MLogger::systemError(
            QStringLiteral("Unable to read the brush texture %1: %2").arg(fileName, file.errorString()));
        MWidgetUtility::showMessage(QMessageBox::Critical, tr("Brush texture"), tr("An error occurred while loading the file."),
                              QMessageBox::Ok, QMessageBox::NoButton, file.errorString());
        return false;
    }
    QImageReader reader(&file);
    // A larger texture would make a brush whose file cannot be read back.
    const QSize size = reader.size();
    if (!MUtility::isWithinImageLimit(size)) {
        MLogger::systemError(QStringLiteral("Brush texture %1 refused: %2 x %3 pixels")
                                 .arg(fileName)
                                 .arg(size.width())
                                 .arg(size.height()));
        MWidgetUtility::showMessage(QMessageBox::Critical, tr("Brush texture"),
                              tr("The image has %1 x %2 pixels: a brush texture has at most %3 x %4.")
                                  .arg(size.width())
                                  .arg(size.height())
                                  .arg(MUtility::maximumImageSize().width())
                                  .arg(MUtility::maximumImageSize().height()));
        return false;
    }
    QImage image;
    if (!reader.read(&image)) {
        MLogger::systemError(
            QStringLiteral("Unable to read the brush texture %1: %2").arg(fileName, reader.errorString()));
        MWidgetUtility::showMessage(QMessageBox::Critical, tr("Brush texture"), tr("An error occurred while loading the file."));
        return false;
    }
    if (image.isNull()) {
        MWidgetUtility::showMessage(QMessageBox::Critical, tr("Brush texture"), tr("Invalid image."));
        return false;
    }
    // The top-left pixel is sampled before any rotation and serves as the background colour.
    const QColor topLeft = image.pixelColor(0, 0);
    double angle = 0.0;
    // A portrait image is turned so that its long side is the width, and the turn is recorded:
    // 300x500 becomes 500x300 with an angle of 90.
    if (image.height() > image.width()) {
        image = image.transformed(QTransform().rotate(90), Qt::FastTransformation);
        angle = 90.0;
    }
    target->setAngle(angle);
    // Only an opaque corner prompts the question. Yes passes the image and that colour to
    // colorToAlpha; No keeps the colours by setting preserve texture colour.
    if (topLeft.alpha() != 0) {
        if (MWidgetUtility::showMessage(QMessageBox::Question, tr("Brush texture"),
                                  tr("The image background seems to be opaque. Do you want a transparent background? "
                                     "If not, texture color will be preserved."),
                                  QMessageBox::Yes | QMessageBox::No)
            == QMessageBox::Yes)
            image = colorToAlpha(image, topLeft);
        else
            target->setPreserveTextureColor(1);
    }
    int width = image.width();
    // The ratio is taken after the rotation, so it is at most 1.
    const double ratio = double(image.height()) / width;
    // The width is capped at 1000 with the ratio kept: 2000x500 gives a ratio of 0.25 and becomes
    // 1000x250.
    if (width > 1000) {
        image = image.scaled(1000, int(ratio * 1000), Qt::KeepAspectRatio, Qt::SmoothTransformation);
        width = 1000;
    }
    target->setTexture(image);
    // The radius is half the final width, for example 500 for a 1000-pixel-wide texture.
    target->setRadius(width * 0.5);
    target->setRatio(ratio);
    return true;
}

void DBrushSettings::resetBrushTexture()
{
    if (m_brush->texture().isNull()) {
        MWidgetUtility::showMessage(QMessageBox::Critical, tr("Reset texture"), tr("This brush has no texture."));
        return;
    }
    if (MWidgetUtility::showMessage(QMessageBox::Question, tr("Reset texture"),
                              tr("Are you sure you want to remove brush texture?"),
                              QMessageBox::Ok | QMessageBox::Cancel)
        == QMessageBox::Cancel)
        return;
    // The panel is not rebuilt here, unlike after a load.
    m_brush->setTexture(QImage());
    m_modified = true;
    refreshPreview();
    updateInfo();
}

void DBrushSettings::exportBrushTexture()
{
    const QImage texture = m_brush->texture();
    if (texture.isNull()) {
        MWidgetUtility::showMessage(QMessageBox::Critical, tr("Brush"), tr("No texture to save!"));
        return;
    }
    MFileSaveDialog dialog(tr("Save texture"), MFileDialog::ImageLocation, this);
    MWidgetUtility::imageMimeFilters(&dialog, QStringLiteral("png"));
    QString fileName;
    // A cancelled dialog or an empty name writes nothing.
    if (!MWidgetUtility::chooseFile(&dialog, fileName) || fileName.isEmpty())
        return;
    if (QFileInfo::exists(fileName)
        && MWidgetUtility::showMessage(QMessageBox::Question, tr("Brush"), tr("This file exists. Do you want to replace it?"),
                                 QMessageBox::Ok | QMessageBox::Cancel)
               == QMessageBox::Cancel)
        return;
    QString reason;
    // A failed write is logged, and nothing is shown to the painter.
    if (!MUtility::writeImage(texture, fileName, reason))
        MLogger::systemError(QStringLiteral("Unable to write texture %1: %2").arg(fileName, reason));
}

void DBrushSettings::copyBack()
{
    m_libraryBrush->copyFrom(m_brush.get());
    MBrushPreviewRenderer::update(m_libraryBrush);
}

void DBrushSettings::on_saveButton_clicked()
{
    // Without a library brush (setBrush not yet called with one) there is nothing to save into.
    if (!m_libraryBrush)
        return;
    copyBack();
    // On failure the flag stays set, so closing asks again.
    if (saveBrush(m_libraryBrush, true))
        m_modified = false;
}

bool DBrushSettings::saveBrush(MBrush *brush, bool tellSuccess)
{
    // An empty done leaves only the note about the painter's own copy, if there is one.
    if (!saveBrushTold(brush, tr("The brush settings are saved in your own copy of the system brush %1/%2."),
                       tellSuccess ? tr("File saved.") : QString())) {
        MWidgetUtility::showMessage(QMessageBox::Critical, tr("Brush"), tr("An error occurred while saving the file."));
        return false;
    }
    return true;
}

bool DBrushSettings::saveBrushTold(MBrush *brush, const QString &copied, const QString &done, QString *why)
{
    // Existence is checked before and after the save. A copy that appears means the save created
    // it; a copy that disappears means the save took it back.
    const bool system = brush->systemFileExists();
    const bool hadCopy = system && QFileInfo::exists(brush->userFilePath());
    if (!brush->save(why))
        return false;
    const bool hasCopy = system && QFileInfo::exists(brush->userFilePath());
    QString copy;
    QString more;
    if (hasCopy && !hadCopy) {
        copy = (copied.isEmpty() ? tr("The change is saved in your own copy of the system brush %1/%2.") : copied)
                   .arg(brush->group(), brush->description());
        more = tr("Your copy takes the place of the system brush. Restore brush to system default brings the "
                  "system brush back.");
    } else if (hadCopy && !hasCopy) {
        copy = tr("The brush %1/%2 is as shipped again: your own copy of it is removed.")
                   .arg(brush->group(), brush->description());
    }
    // Nothing to tell: the save worked and did not touch a copy.
    if (done.isEmpty() && copy.isEmpty())
        return true;
    // With no done text, the copy note becomes the main message and the extra explanation goes in
    // the details.
    if (done.isEmpty())
        MWidgetUtility::showMessage(QMessageBox::Information, tr("Brush"), copy, QMessageBox::Ok,
                                    QMessageBox::NoButton, more);
    else
        MWidgetUtility::showMessage(QMessageBox::Information, tr("Brush"), done, QMessageBox::Ok,
                                    QMessageBox::NoButton, QStringList{copy, more}.join(QLatin1Char(' ')).trimmed());
    return true;
}

bool DBrushSettings::confirmClose()
{
    if (!m_modified || !m_libraryBrush)
        return true;
    // The answers are indexed 0 Save, 1 Keep changes, 2 Discard, 3 Don't close.
    const int choice = MWidgetUtility::askChoice(
        {tr("Save"), tr("Keep changes but do not save"), tr("Discard and close"), tr("Don't close")},
        tr("The brush has been modified."),
        tr("If you do not save, the changes will be discarded at next application startup."), 3);
    if (choice == 3)
        return false;
    // Discarding copies nothing back, so the library brush keeps what it had.
    if (choice == 2)
        return true;
    // Save and Keep both put the work into the library brush.
    copyBack();
    // Keep returns without writing the file, and the modified flag stays set.
    if (choice != 0)
        return true;
    // On failure the changes are in the library brush; the painter decides what next.
    if (!saveBrush(m_libraryBrush, false))
        return false;
    m_modified = false;
    return true;
}

void DBrushSettings::reject()
{
    // When the painter chooses Don't close, or a save fails, the dialog stays open.
    if (confirmClose())
        QDialog::reject();
}
