/*
 * Puts an effect on a layer and edits its values there. The constructor records the layer's state
 * and then sets the effect at once. Panel edits are forwarded as shaderValuesChanged, and each
 * button emits its signal before accepting. reject restores the recorded state.
 */
#include "dshaderparams.h"
#include "ui_dshaderparams.h"

#include "mfield.h"
#include "mshader.h"

DShaderParams::DShaderParams(const MShaderList *effects, MShader *shader, MShaderObject *layer, QWidget *parent)
    : QDialog(parent)
    , ui(new Ui::DShaderParams)
    , m_layer(layer)
    , m_shader(shader)
{
    ui->setupUi(this);
    if (m_layer) {
        // The state is read before set_shaderId changes it, so reject can bring back what the
        // layer had on entry.
        m_entryState = m_layer->shaderState();
        m_layer->set_shaderId(shader ? shader->id() : QString(), effects);
    }
    connect(ui->panelWidget, &MFieldPanel::valueChanged, this, &DShaderParams::shaderValuesChanged);
    if (m_layer && shader && shader->parseParams()) {
        ui->panelWidget->setFields(QVector<MField *>::fromList(shader->params()));
        ui->panelWidget->setObject(m_layer->shaderValues());
        adjustSize();
    }
}

DShaderParams::~DShaderParams()
{
    delete ui;
}

void DShaderParams::reject()
{
    // m_layer is a QPointer, so if the layer is deleted while the dialog is open, the restore is
    // skipped.
    if (m_layer && m_layer->shaderState() != m_entryState) {
        m_layer->setShaderState(m_entryState);
        emit shaderValuesChanged();
    }
    QDialog::reject();
}

void DShaderParams::on_previewButton_clicked()
{
    emit shaderValuesChanged();
    accept();
}

void DShaderParams::on_removeButton_clicked()
{
    if (m_layer)
        m_layer->set_shaderId(QString(), nullptr);
    emit shaderValuesChanged();
    accept();
}

void DShaderParams::on_applyButton_clicked()
{
    emit applyShader();
    accept();
}
