/*
 * Shows three keying options of an MImageTool in a form and keeps the two in step. objectToWidgets
 * copies the tool's values into the widgets, and widgetsToObject writes them back when a box is
 * clicked or the colour changes. Both drop the editor connections gathered in m_editors before
 * touching anything and make them again at the end, so changes made here do not call
 * widgetsToObject again.
 */
#include "mimagebackgroundwidget.h"
#include "ui_mimagebackgroundwidget.h"

#include "mconnector.h"
#include "mimagetool.h"

MImageBackgroundWidget::MImageBackgroundWidget(MImageTool *tool, QWidget *parent)
    : QWidget(parent)
    , ui(new Ui::MImageBackgroundWidget)
    , m_editors(new MConnector(this))
    , m_tool(tool)
{
    ui->setupUi(this);
}

MImageBackgroundWidget::~MImageBackgroundWidget()
{
    delete ui;
}

MImageTool *MImageBackgroundWidget::tool() const
{
    return m_tool;
}

void MImageBackgroundWidget::connectEditors()
{
    m_editors->add(connect(ui->transparentCheckBox, &QCheckBox::clicked, this, &MImageBackgroundWidget::widgetsToObject));
    m_editors->add(
        connect(ui->useTopLeftPixelCheckBox, &QCheckBox::clicked, this, &MImageBackgroundWidget::widgetsToObject));
    m_editors->add(
        connect(ui->transparentColorWidget, &MColorEdit::colorChanged, this, &MImageBackgroundWidget::widgetsToObject));
}

void MImageBackgroundWidget::objectToWidgets()
{
    // The connections go before the tool check, so with the tool gone the widgets are left
    // unconnected.
    m_editors->disconnectAll();
    MImageTool *image = tool();
    if (!image)
        return;
    ui->transparentCheckBox->setChecked(image->transparentBackground());
    ui->transparentColorWidget->setColor(image->keyColor());
    ui->useTopLeftPixelCheckBox->setChecked(image->useTopLeftPixelAsKeyColor());
    // The colour box is greyed while the top-left pixel gives the key, because the tool then
    // ignores the key colour.
    ui->transparentColorWidget->setEnabled(!image->useTopLeftPixelAsKeyColor());
    connectEditors();
}

void MImageBackgroundWidget::widgetsToObject()
{
    MImageTool *image = tool();
    if (!image)
        return;
    m_editors->disconnectAll();
    // Each setter emits its own change signal when its value differs, so the tool may rebuild its
    // keyed picture once for each value that changed.
    image->set_transparentBackground(ui->transparentCheckBox->isChecked());
    image->set_keyColor(ui->transparentColorWidget->color());
    image->set_useTopLeftPixelAsKeyColor(ui->useTopLeftPixelCheckBox->isChecked());
    ui->transparentColorWidget->setEnabled(!ui->useTopLeftPixelCheckBox->isChecked());
    connectEditors();
}
