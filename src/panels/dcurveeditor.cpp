/*
 * Edits the curves by which each brush input drives one setting of a brush, working on a copy of
 * that brush. The list shows every input and highlights those with a curve for the setting.
 * Choosing an input binds the curve widget and the range and formula editors to its curve. Edits
 * change only the copy and set m_modified. Ok copies the work back into the brush given to the
 * constructor, and closing with changes asks first. While the editors are being filled the
 * connector's signals are off, so filling them is not taken as an edit.
 */
#include "dcurveeditor.h"
#include "ui_dcurveeditor.h"

#include "mbrush.h"
#include "mbrushinputinfolist.h"
#include "mbrushsettinginfolist.h"
#include "mconnector.h"
#include "mcurve.h"
#include "menum.h"
#include "mfield.h"
#include "mutility.h"
#include "mwidgetutility.h"

#include <QListWidgetItem>

DCurveEditor::DCurveEditor(MBrush *brush, int setting, QWidget *parent)
    : QDialog(parent), ui(new Ui_DCurveEditor), m_brush(new MBrush), m_libraryBrush(brush), m_setting(setting),
      m_connector(new MConnector(this))
{
    ui->setupUi(this);
    m_brush->copyFrom(brush);
    MWidgetUtility::fillEnumCombo(MCurve::staticMetaObject, "InitType", ui->initTypeComboBox, 4);
    MWidgetUtility::fillEnumCombo(MCurve::staticMetaObject, "InterpolationType", ui->formulaComboBox, 1);
    for (int input = 0; input < MEnum::biCount; ++input) {
        // The inputs and the setting by the names the brush settings show.
        auto *item = new QListWidgetItem(MBrushInputInfoList::info(input).label(), ui->listWidget);
        item->setData(Qt::UserRole, input);
        item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
        item->setBackground(m_brush->hasCurve(setting, input) ? m_highlight : QColor(Qt::white));
    }
    // The input's range is shown, not edited.
    ui->xMinSpinBox->setEnabled(false);
    ui->xMaxSpinBox->setEnabled(false);
    const MField *settingInfo = MBrushSettingInfoList::info(setting);
    setWindowTitle(settingInfo ? settingInfo->label()
                               : MUtility::translatedEnumKey(MEnum::staticMetaObject, "BrushSetting", setting));
    // These activated connections stay on outside the connector, since activated is raised only by
    // the painter, never by a programmatic change.
    connect(ui->initTypeComboBox, QOverload<int>::of(&QComboBox::activated), this, &DCurveEditor::onInitTypeChosen);
    connect(ui->formulaComboBox, QOverload<int>::of(&QComboBox::activated), this, &DCurveEditor::onFormulaActivated);
    // Point moves mark the work modified whether or not the connector is connected.
    connect(ui->widget, &MCurveWidget::pointMoved, this, [this] { m_modified = true; });
    // Reset once setup is done, so the editor opens unmodified.
    m_modified = false;
    // No item is current yet, so this leaves every curve control disabled.
    refreshPanel();
    connectSignals();
}

DCurveEditor::~DCurveEditor()
{
    m_connector->disconnectAll();
    // The curve widget shows a curve of the working brush.
    ui->widget->setCurve(nullptr);
}

void DCurveEditor::connectSignals()
{
    if (m_connector->isConnected())
        return;
    m_connector->add(connect(ui->listWidget, &QListWidget::currentRowChanged, this, &DCurveEditor::selectInput))
        ->add(connect(ui->yMinSpinBox, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this,
                      &DCurveEditor::setYMin))
        ->add(connect(ui->yMaxSpinBox, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this,
                      &DCurveEditor::setYMax))
        ->add(connect(ui->moduloSpinBox, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this,
                      &DCurveEditor::setModulo))
        ->add(connect(ui->initTypeComboBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
                      &DCurveEditor::onInitTypeChosen));
}

int DCurveEditor::currentInput() const
{
    const QListWidgetItem *item = ui->listWidget->currentItem();
    // -1 means no input is chosen, which every handler treats as nothing to do.
    return item ? item->data(Qt::UserRole).toInt() : -1;
}

MCurve *DCurveEditor::currentCurve() const
{
    const int input = currentInput();
    // Null when no input is chosen or the input has no curve for this setting.
    return input >= 0 ? m_brush->curve(m_setting, input) : nullptr;
}

void DCurveEditor::fillEditors(const MCurve *curve)
{
    // With no curve the editors show the defaults: range 0 to 1, no modulo and interpolation index
    // 1.
    ui->xMinSpinBox->setValue(curve ? curve->xMin() : 0.0);
    ui->xMaxSpinBox->setValue(curve ? curve->xMax() : 1.0);
    ui->yMinSpinBox->setValue(curve ? curve->yMin() : 0.0);
    ui->yMaxSpinBox->setValue(curve ? curve->yMax() : 1.0);
    ui->moduloSpinBox->setValue(curve ? curve->modulo() : 0.0);
    // The curve's interpolation type is used directly as the combo index.
    ui->formulaComboBox->setCurrentIndex(curve ? curve->interpolationType() : 1);
}

void DCurveEditor::selectInput(int)
{
    // Filling the spin boxes raises valueChanged, which would otherwise write into the curve and
    // mark it modified.
    m_connector->disconnectAll();
    MCurve *curve = currentCurve();
    ui->widget->setCurve(curve);
    fillEditors(curve);
    refreshPanel();
    connectSignals();
}

void DCurveEditor::refreshPanel()
{
    QListWidgetItem *item = ui->listWidget->currentItem();
    QWidget *const curveControls[] = {ui->widget,      ui->removeCurveBtn, ui->yMinSpinBox,
                                      ui->yMaxSpinBox, ui->moduloSpinBox,  ui->formulaComboBox};
    // With no input chosen, adding a curve is disabled as well.
    if (!item) {
        for (QWidget *control : curveControls)
            control->setEnabled(false);
        ui->addCurveBtn->setEnabled(false);
        return;
    }
    MCurve *curve = currentCurve();
    const bool has = curve != nullptr;
    for (QWidget *control : curveControls)
        control->setEnabled(has);
    ui->addCurveBtn->setEnabled(!has);
    // The state is remembered so that, when called from selectInput with the signals already off,
    // it leaves reconnecting to the caller.
    const bool connected = m_connector->isConnected();
    m_connector->disconnectAll();
    // The widget is rebound only when the curve has changed.
    if (ui->widget->curve() != curve)
        ui->widget->setCurve(curve);
    fillEditors(curve);
    if (connected)
        connectSignals();
    item->setBackground(has ? m_highlight : QColor(Qt::white));
}

void DCurveEditor::on_addCurveBtn_clicked()
{
    const int input = currentInput();
    // Adding is refused when an input already has a curve for the setting.
    if (input < 0 || m_brush->hasCurve(m_setting, input))
        return;
    m_brush->addCurve(m_setting, input);
    m_modified = true;
    refreshPanel();
}

void DCurveEditor::on_removeCurveBtn_clicked()
{
    const int input = currentInput();
    if (input < 0 || !m_brush->hasCurve(m_setting, input))
        return;
    // The widget lets go of the curve before the curve is taken out of the brush.
    ui->widget->setCurve(nullptr);
    m_brush->removeCurve(m_setting, input);
    m_modified = true;
    refreshPanel();
}

void DCurveEditor::on_btnAddPoint_clicked()
{
    if (!currentCurve())
        return;
    ui->widget->addPoint();
    m_modified = true;
}

void DCurveEditor::on_btnRemovePoint_clicked()
{
    if (!currentCurve())
        return;
    ui->widget->removePoint();
    m_modified = true;
}

void DCurveEditor::on_btnReset_clicked()
{
    // Reset re-applies the initial shape chosen in the combo to the current curve.
    onInitTypeChosen(ui->initTypeComboBox->currentIndex());
}

void DCurveEditor::onInitTypeChosen(int index)
{
    if (!currentCurve() || index < 0)
        return;
    ui->widget->initCurve(index);
    m_modified = true;
}

void DCurveEditor::onFormulaActivated(int)
{
    MCurve *curve = currentCurve();
    if (!curve)
        return;
    // The type is read from the item data rather than from the row index.
    curve->setInterpolationType(ui->formulaComboBox->currentData().toInt());
    ui->widget->refresh();
    m_modified = true;
}

void DCurveEditor::on_invertXBtn_clicked()
{
    if (MCurve *curve = currentCurve()) {
        curve->invertX();
        ui->widget->refresh();
        m_modified = true;
    }
}

void DCurveEditor::on_invertYBtn_clicked()
{
    if (MCurve *curve = currentCurve()) {
        curve->invertY();
        ui->widget->refresh();
        m_modified = true;
    }
}

void DCurveEditor::setYMin(double value)
{
    if (MCurve *curve = currentCurve()) {
        curve->setYMin(value);
        ui->widget->refresh();
        m_modified = true;
    }
}

void DCurveEditor::setYMax(double value)
{
    if (MCurve *curve = currentCurve()) {
        curve->setYMax(value);
        ui->widget->refresh();
        m_modified = true;
    }
}

void DCurveEditor::setModulo(double value)
{
    if (MCurve *curve = currentCurve()) {
        curve->setModulo(value);
        ui->widget->refresh();
        m_modified = true;
    }
}

void DCurveEditor::copyBack()
{
    // Copies into the brush passed to the constructor.
    m_libraryBrush->copyFrom(m_brush.get());
}

void DCurveEditor::on_okBtn_clicked()
{
    // Ok without changes leaves the caller's brush untouched.
    if (m_modified)
        copyBack();
    accept();
}

void DCurveEditor::reject()
{
    if (m_modified) {
        // The answers are indexed 0 Save, 1 Don't save, 2 Cancel.
        const int choice = MWidgetUtility::askChoice({tr("Save"), tr("Don't save"), tr("Cancel")}, tr("Close"),
                                               tr("Do you want to save modifications?"), 2);
        // A question closed without an answer keeps the dialog open, like Cancel.
        if (choice == 1) {
            // Discarding clears the flag, so the dialog reports no modification.
            m_modified = false;
        } else if (choice == 0) {
            copyBack();
        } else {
            return;
        }
    }
    QDialog::reject();
}
