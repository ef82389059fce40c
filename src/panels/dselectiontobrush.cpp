/*
 * A dialog renders the selection, or the paper's painted rectangle when nothing is selected, into
 * an image of the size typed, and makes it the texture of the current brush or of a new brush made
 * from it. While the lock box is checked, width and height keep the ratio in m_ratio; the box
 * connections are kept in m_connector and dropped while one handler sets the other box, so the two
 * do not feed each other. The checkbox and combo choices are loaded at construction and stored
 * only when saveSettings is called. Without a document the size is 0 and OK stops.
 */
#include "dselectiontobrush.h"
#include "mbrushpreviewrenderer.h"
#include "ui_dselectiontobrush.h"

#include "mbrush.h"
#include "mbrushlist.h"
#include "mbrushstream.h"
#include "mconnector.h"
#include "mdocumentrenderer.h"
#include "menum.h"
#include "mlogger.h"
#include "mpaper.h"
#include "mselection.h"
#include "msettingstream.h"
#include "mwidgetutility.h"

#include <QMessageBox>
#include <QSet>

#include <algorithm>

// The connector and the setting stream take the dialog as parent.
DSelectionToBrush::DSelectionToBrush(MSelection *selection, MPaper *paper, MDocumentRenderer *renderer,
                                     MBrushList *brushes, QWidget *parent)
    : QDialog(parent)
    , ui(new Ui_DSelectionToBrush)
    , m_selection(selection)
    , m_paper(paper)
    , m_renderer(renderer)
    , m_brushes(brushes)
    , m_connector(new MConnector(this))
    , m_settings(new MSettingStream(this))
{
    ui->setupUi(this);
    // A minimum of 1 keeps the divisions in widthChanged and heightChanged off zero; a source side
    // of 0 is raised to 1.
    ui->widthEdit->setRange(1, 100000);
    ui->heightEdit->setRange(1, 100000);

    m_settings->setGroup(QStringLiteral("selectionToBrush"));
    // Each setting is declared with its key and default before load() reads the stored values; the
    // texture colour is kept as a combo index.
    m_settings->add(ExportPaper, QStringLiteral("exportPaper"), false);
    m_settings->add(AllLayers, QStringLiteral("allLayers"), false);
    m_settings->add(ApplyToCurrentBrush, QStringLiteral("applyToCurrentBrush"), true);
    m_settings->add(PreserveTextureColor, QStringLiteral("preserveTextureColor"), 0);
    m_settings->load();

    ui->exportPaperEdit->setChecked(m_settings->value(ExportPaper).toBool());
    ui->allLayersEdit->setChecked(m_settings->value(AllLayers).toBool());
    const bool applyToCurrent = m_settings->value(ApplyToCurrentBrush).toBool();
    ui->applyToCurrentBrushEdit->setChecked(applyToCurrent);
    ui->createNewBrushEdit->setChecked(!applyToCurrent);
    MWidgetUtility::fillEnumCombo(MEnum::staticMetaObject, "TextureColor", ui->preserveTextureColorEdit,
                            m_settings->value(PreserveTextureColor).toInt());
    // The size is set before connectSignals, so these first values run no handler; groups are
    // filled before the current brush's names are put in.
    resetSize();
    fillGroups();
    setGroupAndName();
    enableGroupAndName();
    connectSignals();
}

DSelectionToBrush::~DSelectionToBrush()
{
    delete ui;
}

void DSelectionToBrush::saveSettings()
{
    // value() is assigned through, then save() writes the values under the group set in the
    // constructor.
    m_settings->value(ExportPaper) = ui->exportPaperEdit->isChecked();
    m_settings->value(AllLayers) = ui->allLayersEdit->isChecked();
    m_settings->value(ApplyToCurrentBrush) = ui->applyToCurrentBrushEdit->isChecked();
    m_settings->value(PreserveTextureColor) = ui->preserveTextureColorEdit->currentIndex();
    m_settings->save();
}

QRectF DSelectionToBrush::sourceRect() const
{
    if (!hasDocument())
        return QRectF();
    const QPainterPath path = m_selection->path();
    // An empty selection path falls back to the painted rectangle of the paper.
    return path.isEmpty() ? m_paper->paintedRect() : path.boundingRect();
}

void DSelectionToBrush::resetSize()
{
    const QRectF source = sourceRect();
    // Sides are truncated: 120.7 x 80.2 gives 120 x 80 and a ratio of 1.5. A height of 0 gives a
    // ratio of 1.0 and a width of 0 a ratio of 0, which turns the lock off in the handlers.
    const int width = int(source.width());
    const int height = int(source.height());
    ui->widthEdit->setValue(width);
    ui->heightEdit->setValue(height);
    m_ratio = height == 0 ? 1.0 : double(width) / double(height);
    updateRatioLabel();
}

void DSelectionToBrush::updateRatioLabel()
{
    // The label shows the current width over the source width: 100 over 200 shows "0.50". With a
    // source width of 0 it divides by its own width and shows 1.00.
    double original = int(sourceRect().width());
    if (original == 0)
        original = ui->widthEdit->value();
    ui->ratioLabel->setText(
        tr("Ratio from original selection: %1").arg(QString::asprintf("%4.2f", ui->widthEdit->value() / original)));
}

void DSelectionToBrush::widthChanged(int width)
{
    // Dropped so that setting the height below does not call heightChanged back.
    m_connector->disconnectAll();
    // A selection without width has no ratio to keep.
    if (ui->lockEdit->isChecked() && m_ratio > 0)
        ui->heightEdit->setValue(int(width / m_ratio));
    else
        m_ratio = double(width) / double(ui->heightEdit->value());
    updateRatioLabel();
    connectSignals();
}

void DSelectionToBrush::heightChanged(int height)
{
    // The mirror of widthChanged: a locked width follows as height times ratio, truncated.
    m_connector->disconnectAll();
    if (ui->lockEdit->isChecked() && m_ratio > 0)
        ui->widthEdit->setValue(int(height * m_ratio));
    else
        m_ratio = double(ui->widthEdit->value()) / double(height);
    updateRatioLabel();
    connectSignals();
}

void DSelectionToBrush::on_resetSizeBtn_clicked()
{
    // resetSize sets both boxes, so neither handler may run in between.
    m_connector->disconnectAll();
    resetSize();
    connectSignals();
}

void DSelectionToBrush::connectSignals()
{
    // The radio button's toggle both enables the name fields and refills their text.
    m_connector->add(connect(ui->widthEdit, qOverload<int>(&QSpinBox::valueChanged), this,
                             &DSelectionToBrush::widthChanged))
        ->add(connect(ui->heightEdit, qOverload<int>(&QSpinBox::valueChanged), this,
                      &DSelectionToBrush::heightChanged))
        ->add(connect(ui->createNewBrushEdit, &QRadioButton::toggled, this, &DSelectionToBrush::enableGroupAndName))
        ->add(connect(ui->createNewBrushEdit, &QRadioButton::toggled, this, &DSelectionToBrush::setGroupAndName));
}

void DSelectionToBrush::enableGroupAndName()
{
    const bool enabled = ui->createNewBrushEdit->isChecked();
    ui->brushGroupEdit->setEnabled(enabled);
    ui->brushNameEdit->setEnabled(enabled);
}

// Groups are normalized and unique, in the order brushes are listed, not sorted.
void DSelectionToBrush::fillGroups()
{
    MBrushList *brushes = m_brushes;
    QSet<QString> groups;
    for (int row = 0; row < brushes->rowCount(); ++row) {
        const QString group = brushes->brush(row)->group().trimmed().toLower();
        if (!groups.contains(group)) {
            groups.insert(group);
            ui->brushGroupEdit->addItem(group);
        }
    }
}

void DSelectionToBrush::setGroupAndName()
{
    // Without a current brush the fields keep their text.
    const MBrush *brush = m_brushes->currentBrush();
    if (!brush)
        return;
    ui->brushGroupEdit->setEditText(brush->group());
    // A new brush is offered the current description followed by " - copy", to set it apart from
    // its source.
    ui->brushNameEdit->setText(ui->createNewBrushEdit->isChecked() ? tr("%1 - copy").arg(brush->description())
                                                                    : brush->description());
}

int DSelectionToBrush::maximumTextureSize() const
{
    // The brush file refuses larger textures on reading, so a larger one
    // would be a brush that cannot be loaded again. The cap also keeps the
    // render and its image within a sound amount of memory.
    const int driver = hasDocument() ? m_renderer->maximumRenderSize() : 0;
    return qMin(driver, MBrushStream::maximumImageSize().width());
}

bool DSelectionToBrush::checkSize(int width, int height) const
{
    const int limit = maximumTextureSize();
    // A limit of 0 or less means no size can be rendered.
    if (limit <= 0) {
        MWidgetUtility::showMessage(QMessageBox::Critical, QString(), tr("Unable to render the selection."));
        return false;
    }
    if (width > limit || height > limit) {
        MWidgetUtility::showMessage(QMessageBox::Critical, QString(),
                              tr("A brush texture of %1 x %2 pixels is too large: the largest is %3 x %3 pixels.")
                                  .arg(width)
                                  .arg(height)
                                  .arg(limit));
        return false;
    }
    return true;
}

void DSelectionToBrush::on_okButton_clicked()
{
    // Group and name are normalized and checked even when the current brush is kept, where
    // setGroupAndName filled them with that brush's own names.
    const QString group = ui->brushGroupEdit->currentText().trimmed().toLower();
    const QString name = ui->brushNameEdit->text().trimmed().toLower();
    if (group.isEmpty()) {
        MWidgetUtility::showMessage(QMessageBox::Critical, QString(), tr("Please, enter a group."));
        return;
    }
    if (name.isEmpty()) {
        MWidgetUtility::showMessage(QMessageBox::Critical, QString(), tr("Please, enter a description."));
        return;
    }
    const int width = ui->widthEdit->value();
    const int height = ui->heightEdit->value();
    if (!hasDocument() || !checkSize(width, height))
        return;

    MBrushList *brushes = m_brushes;
    if (brushes->rowCount() == 0) {
        MWidgetUtility::showMessage(QMessageBox::Critical, QString(), tr("There is no brush to apply the texture to."));
        return;
    }

    // An empty list of texture layers is passed to the renderer.
    const QImage image = m_renderer->renderToImage(QStringLiteral("blit"), width, height, m_selection->path(),
                                                 ui->exportPaperEdit->isChecked(), ui->allLayersEdit->isChecked(),
                                                 QList<MTextureLayer *>());
    if (image.isNull()) {
        MWidgetUtility::showMessage(QMessageBox::Critical, QString(), tr("Unable to render the selection."));
        return;
    }
    const uchar *bits = image.constBits();
    const qsizetype size = image.sizeInBytes();
    // An image whose every byte is zero makes the user confirm; anything but OK stops here.
    if (std::all_of(bits, bits + size, [](uchar byte) { return byte == 0; })
        && MWidgetUtility::showMessage(QMessageBox::Question, QString(),
                                 tr("The selection seems to be empty. Do you want to continue (a brush with an empty "
                                    "texture will be invisible)?"),
                                 QMessageBox::Ok | QMessageBox::Cancel)
               != QMessageBox::Ok)
        return;

    // Without a current brush the first brush of the list is used, either as target or as the
    // template of the new brush.
    MBrush *target = brushes->currentBrush();
    if (!target)
        target = brushes->brush(0);
    const bool createNew = ui->createNewBrushEdit->isChecked();
    QString why;
    if (createNew) {
        // The new brush is made from the target; on failure why holds the reason shown beside the
        // message.
        target = brushes->createBrush(target, group, name, &why);
        if (!target) {
            MWidgetUtility::showMessage(QMessageBox::Critical, QString(), tr("Unable to save the brush %1/%2.").arg(group, name),
                                        QMessageBox::Ok, QMessageBox::NoButton, why);
            return;
        }
    }
    // The texture is set before saving, so a new brush is written with it; the current brush
    // changes only in memory, as the message below tells.
    target->setTexture(image);
    target->setPreserveTextureColor(ui->preserveTextureColorEdit->currentIndex());
    MBrushPreviewRenderer::update(target);
    if (createNew) {
        if (!target->save(&why)) {
            MWidgetUtility::showMessage(QMessageBox::Critical, QString(), tr("Unable to save the brush %1/%2.").arg(group, name),
                                        QMessageBox::Ok, QMessageBox::NoButton, why);
            return;
        }
        MWidgetUtility::showMessage(QMessageBox::Information, QString(), tr("The brush %1/%2 is added.").arg(group, name));
    } else {
        MWidgetUtility::showMessage(QMessageBox::Information, QString(),
                              tr("The texture of the current brush %1/%2 has been modified. Save the brush to keep "
                                 "these settings.")
                                  .arg(group, name));
    }
    // Accepted only after success; every earlier failure leaves the dialog open.
    accept();
}

void DSelectionToBrush::on_cancelButton_clicked()
{
    reject();
}
