/*
 * A modal dialog edits a layer's name, opacity, locked and visible flags and mask while it stays
 * live: each widget change writes all five values straight into the layer and asks the stack to
 * repaint. A backup layer takes the properties at opening, so Cancel, Escape and the close button
 * put them back. OK records the listed properties, old from the backup and new from the layer, as
 * one undo step, and does so only when some widget was changed. The static edit() checks its
 * inputs, then builds the dialog and runs it.
 */
#include "dlayeredit.h"
#include "ui_dlayeredit.h"

#include "mlayer.h"
#include "mlayeredits.h"
#include "mlayerstack.h"
#include "mtexturelayer.h"
#include "mwidgetutility.h"

namespace {
// The properties the dialog edits, as the undo step records them.
const QByteArray editedProperties[] = {"name", "opacity", "locked", "visible", "mask"};
} // namespace

// The layer is looked up once from the row, so the row must hold a layer; edit() checks that
// before building. The backup belongs to the dialog and is deleted with it.
DLayerEdit::DLayerEdit(MLayerStack *layers, MLayerEdits *edits, int row, QWidget *parent)
    : QDialog(parent)
    , ui(new Ui::DLayerEdit)
    , m_layers(layers)
    , m_edits(edits)
    , row(row)
    , layer(layers->at(row))
    , backup(new MLayer())
{
    ui->setupUi(this);
    // Copied before any widget is connected, so the backup holds the values from before the
    // dialog.
    backup->copyProperties(layer);

    ui->opacityEdit->set_minimum(0.0);
    ui->opacityEdit->set_maximum(1.0);
    ui->opacityEdit->set_singleStep(0.1);
    ui->opacityEdit->set_isPercentage(true);
    ui->opacityEdit->set_isLogarithmic(false);
    ui->cbMask->setEnumName(MLayer::staticMetaObject, "Mask");
    setWindowTitle(tr("Layer properties"));

    // Filled before the connections below, so loading the widgets does not write back into the
    // layer or mark it changed.
    layerToWidgets();
    connect(ui->nameEdit, &QLineEdit::textChanged, this, &DLayerEdit::widgetsToLayer);
    connect(ui->opacityEdit, &MSliderSpinbox::valueChanged, this, &DLayerEdit::widgetsToLayer);
    connect(ui->lockedCheckBox, &QCheckBox::clicked, this, &DLayerEdit::widgetsToLayer);
    connect(ui->visibleCheckBox, &QCheckBox::clicked, this, &DLayerEdit::widgetsToLayer);
    connect(ui->cbMask, &MEnumEdit::valueChanged, this, &DLayerEdit::widgetsToLayer);
    // Only a user edit after this point counts; it decides whether OK records an undo step.
    changed = false;
}

void DLayerEdit::edit(MLayerStack *layers, MLayerEdits *edits, int row)
{
    // Returns without a dialog when either pointer is null or the row holds no layer.
    if (!layers || !edits || !layers->at(row))
        return;
    DLayerEdit dialog(layers, edits, row, MWidgetUtility::dialogParent());
    dialog.exec();
}

DLayerEdit::~DLayerEdit()
{
    delete backup;
    delete ui;
}

void DLayerEdit::layerToWidgets()
{
    ui->nameEdit->setText(layer->name());
    ui->opacityEdit->set_value(layer->opacity());
    ui->lockedCheckBox->setChecked(layer->locked());
    ui->visibleCheckBox->setChecked(layer->visible());
    ui->cbMask->setValue(layer->mask());
}

void DLayerEdit::widgetsToLayer()
{
    // Every edited value is written, not only the one whose widget moved, so the layer always
    // matches all the widgets.
    changed = true;
    layer->setName(ui->nameEdit->text());
    layer->setOpacity(ui->opacityEdit->value());
    layer->setLocked(ui->lockedCheckBox->isChecked());
    layer->setVisible(ui->visibleCheckBox->isChecked());
    layer->set_mask(ui->cbMask->value());
    emit m_layers->pixelsChanged();
}

void DLayerEdit::restoreLayer()
{
    // Through the setters first, so the layer list shows the old values again.
    layer->setName(backup->name());
    layer->setOpacity(backup->opacity());
    layer->setLocked(backup->locked());
    layer->setVisible(backup->visible());
    layer->set_mask(backup->mask());
    // After the setters, the backup's properties are copied over as a whole.
    layer->copyProperties(backup);
    emit m_layers->pixelsChanged();
}

void DLayerEdit::reject()
{
    // Escape and the close button end here as Cancel does: the layer must not
    // keep an edit that the undo history does not know of.
    restoreLayer();
    QDialog::reject();
}

void DLayerEdit::on_btnCancel_clicked()
{
    reject();
}

void DLayerEdit::on_btnOk_clicked()
{
    // OK without a change goes through reject, which restores the unchanged values and leaves the
    // undo history alone.
    if (!changed) {
        reject();
        return;
    }
    layer->set_isShaderActive(true);
    // All five names are recorded, changed or not, keyed by property name.
    for (const QByteArray &name : editedProperties) {
        oldValues.insert(name, backup->property(name.constData()));
        newValues.insert(name, layer->property(name.constData()));
    }
    m_edits->updateLayerProperties(row, oldValues, newValues);
    emit m_layers->pixelsChanged();
    accept();
}
