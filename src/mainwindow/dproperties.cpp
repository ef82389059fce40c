/*
 * Shows the document's painted size, its layer count and a histogram of its flattened image. The
 * channel check boxes switch the curves of the dialog's MHistogram on and off. setDocument fills
 * the dialog; until it is called, the labels keep their text from the form.
 */
#include "dproperties.h"
#include "ui_dproperties.h"

#include "mdocumentrenderer.h"
#include "mlayerstack.h"
#include "mpaper.h"
#include "mhistogram.h"

DProperties::DProperties(QWidget *parent)
    : QDialog(parent)
    , ui(new Ui::DProperties)
    , m_histogram(new MHistogram(this))
{
    ui->setupUi(this);
    // The boxes start from the histogram's own state, so they agree before any click.
    ui->cbRedChannel->setChecked(m_histogram->showRed());
    ui->cbGreenChannel->setChecked(m_histogram->showGreen());
    ui->cbBlueChannel->setChecked(m_histogram->showBlue());
    ui->cbGrayScale->setChecked(m_histogram->showGray());
    connect(ui->cbRedChannel, &QCheckBox::clicked, m_histogram, &MHistogram::set_showRed);
    connect(ui->cbGreenChannel, &QCheckBox::clicked, m_histogram, &MHistogram::set_showGreen);
    connect(ui->cbBlueChannel, &QCheckBox::clicked, m_histogram, &MHistogram::set_showBlue);
    connect(ui->cbGrayScale, &QCheckBox::clicked, m_histogram, &MHistogram::set_showGray);
    ui->widget->setHistogram(m_histogram);
    // Only rejection is connected, so the button box can only close the dialog.
    connect(ui->buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

DProperties::~DProperties()
{
    delete ui;
}

void DProperties::setDocument(MPaper *paper, MLayerStack *layers, MDocumentRenderer *renderer)
{
    // With any of the three missing, the dialog is left as it was.
    if (!paper || !layers || !renderer)
        return;
    const QRectF rect = paper->paintedRect();
    ui->widthLabel->setText(QStringLiteral("%1").arg(rect.width()));
    ui->heightLabel->setText(QStringLiteral("%1").arg(rect.height()));
    ui->layersLabel->setText(QString::number(layers->count()));
    // The histogram is recomputed at each call.
    m_histogram->compute(renderer->flattenedImage(QStringLiteral("basic")));
}
