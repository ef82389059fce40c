/*
 * Previews and saves textures made by generators. Four generators are listed in a combo box in the
 * order they are added, and the field panel edits the chosen generator's parameters. A parameter
 * change, a size change or the Generate button renders the chosen generator into the label. The
 * last image is kept in m_texture, which the save button writes to a file the painter picks.
 */
#include "dtexturegenerator.h"
#include "ui_dtexturegenerator.h"

#include "mbrushtexturegenerator.h"
#include "mcloudtexturegenerator.h"
#include "mconnector.h"
#include "mfilesavedialog.h"
#include "mlogger.h"
#include "mmarbletexturegenerator.h"
#include "mnoisetexturegenerator.h"
#include "mutility.h"
#include "mwidgetutility.h"

#include <QPixmap>

DTextureGenerator::DTextureGenerator(QWidget *parent)
    : QDialog(parent), ui(new Ui::DTextureGenerator), m_connector(new MConnector(this))
{
    ui->setupUi(this);
    // Both sides run from 1 to 1024 pixels and start at 256, giving a 256 by 256 preview.
    for (QSpinBox *edit : {ui->widthEdit, ui->heightEdit}) {
        edit->setRange(1, 1024);
        edit->setValue(256);
    }
    ui->textureLabel->clear();
    ui->textureLabel->setFrameShape(QFrame::Box);
    ui->textureLabel->setAlignment(Qt::AlignCenter);

    ui->generatorEdit->clear();
    addGenerator(new MBrushTextureGenerator(this), tr("Brush texture"));
    addGenerator(new MCloudTextureGenerator(this), tr("Cloud texture"));
    addGenerator(new MNoiseTextureGenerator(this), tr("Noise texture"));
    addGenerator(new MMarbleTextureGenerator(this), tr("Marble texture"));

    // The first addItem made combo index 0 current, so the panel starts on the generator at that
    // index.
    ui->panel->setFields(m_generators.first()->parameters());
    ui->panel->setObject(m_generators.first());
    generate();

    if (!m_connector->isConnected()) {
        m_connector->add(connect(ui->generateButton, &QPushButton::clicked, this, &DTextureGenerator::generate))
            ->add(connect(ui->widthEdit, QOverload<int>::of(&QSpinBox::valueChanged), this,
                          &DTextureGenerator::generate))
            ->add(connect(ui->heightEdit, QOverload<int>::of(&QSpinBox::valueChanged), this,
                          &DTextureGenerator::generate))
            ->add(connect(ui->generatorEdit, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
                          &DTextureGenerator::setPanel));
    }
    generate();
}

DTextureGenerator::~DTextureGenerator()
{
    // The panel writes into the generators: it lets go of them first.
    ui->panel->setObject(nullptr);
    qDeleteAll(m_generators);
    m_generators.clear();
    delete ui;
}

void DTextureGenerator::addGenerator(MTextureGenerator *generator, const QString &name)
{
    m_generators.append(generator);
    // Every generator's valueChanged is connected, but generate renders only the generator
    // selected in the combo box.
    connect(generator, &MTextureGenerator::valueChanged, this, &DTextureGenerator::generate);
    ui->generatorEdit->addItem(name);
}

void DTextureGenerator::generate()
{
    const int index = ui->generatorEdit->currentIndex();
    // An empty combo box reports index -1, and nothing is rendered then.
    if (index < 0 || index >= m_generators.size())
        return;
    MTextureGenerator *generator = m_generators.at(index);
    // The size is set on every render, so a new width or height takes effect on the next image.
    generator->setSize(ui->widthEdit->value(), ui->heightEdit->value());
    m_texture = generator->generateTexture();
    ui->textureLabel->setPixmap(QPixmap::fromImage(m_texture));
}

void DTextureGenerator::setPanel(int index)
{
    if (index < 0 || index >= m_generators.size())
        return;
    // Switching generator gives the panel that generator's fields and object, then renders its
    // image at the current size.
    ui->panel->setFields(m_generators.at(index)->parameters());
    ui->panel->setObject(m_generators.at(index));
    generate();
}

void DTextureGenerator::on_saveButton_clicked()
{
    // With no image made yet there is nothing to write, and no file dialog opens.
    if (m_texture.isNull())
        return;
    MFileSaveDialog dialog(tr("Save texture"), MFileDialog::ImageLocation, this);
    MWidgetUtility::imageMimeFilters(&dialog, QStringLiteral("png"));
    const QString fileName = dialog.getFileName();
    if (!fileName.isEmpty())
        saveTo(fileName);
}

bool DTextureGenerator::saveTo(const QString &fileName)
{
    QString reason;
    // On failure the reason is logged and shown as the message's detail, and false is returned.
    if (MUtility::writeImage(m_texture, fileName, reason))
        return true;
    MLogger::systemError(QStringLiteral("Unable to write texture %1: %2").arg(fileName, reason));
    MWidgetUtility::showMessage(QMessageBox::Critical, tr("Save texture"), tr("Cannot save the texture to %1.").arg(fileName),
                          QMessageBox::Ok, QMessageBox::NoButton, reason);
    return false;
}
