/*
 * Turns an ISO A-series format, stored in portrait millimetres, into a pixel size. paperSize gives
 * the format in the chosen unit and orientation, factor gives pixels per that unit from the
 * resolution, and their product, truncated, fills the pixel fields. The four choices are restored
 * from the settings group when the dialog is built and written back when it is destroyed, so they
 * persist whether the dialog was accepted or not. onValuesChanged rewrites every derived field
 * with the signals cut off, so its own writes do not re-enter. A direct edit of width or height
 * recomputes only its own pixel field.
 */
#include "dpapersize.h"
#include "ui_dpapersize.h"

#include "mpapersize.h"
#include "msettingsformat.h"

#include <QGuiApplication>
#include <QIntValidator>
#include <QLineEdit>
#include <QScreen>
#include <QSettings>

namespace {
const char *const kGroup = "PaperSize";
} // namespace

DPaperSize::DPaperSize(QWidget *parent)
    : QDialog(parent)
    , ui(new Ui::DPaperSize)
{
    ui->setupUi(this);
    connect(ui->okButton, &QAbstractButton::clicked, this, &DPaperSize::okButtonClicked);
    connect(ui->cancelButton, &QAbstractButton::clicked, this, &DPaperSize::cancelButtonClicked);
    const struct
    {
        const char *name;
        double width;
        double height;
    } formats[] = {{"A0", 841, 1189}, {"A1", 594, 841}, {"A2", 420, 594}, {"A3", 297, 420},
                   {"A4", 210, 297},  {"A5", 148, 210}, {"A6", 105, 148}, {"A7", 74, 105},
                   {"A8", 52, 74},    {"A9", 37, 52},   {"A10", 26, 37}};
    for (const auto &format : formats) {
        ui->typeComboBox->addItem(QString::fromLatin1(format.name));
        m_formats.append(QSizeF(format.width, format.height));
    }
    // Falls back to 96 when there is no primary screen. The value is kept as item data because the
    // entry's text is a label, not a number.
    const double screenDpi = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->physicalDotsPerInch() : 96;
    ui->ppiComboBox->addItem(tr("Screen dpi (%1)").arg(screenDpi, 0, 'f', 2), screenDpi);
    for (int dpi : {72, 96, 150, 300})
        ui->ppiComboBox->addItem(QString::number(dpi), dpi);
    // A typed resolution must be a whole number the list could hold.
    ui->ppiComboBox->lineEdit()->setValidator(new QIntValidator(1, 600, this));
    ui->widthDoubleSpinBox->setDecimals(2);
    ui->heightDoubleSpinBox->setDecimals(2);

    QSettings settings;
    settings.beginGroup(QLatin1String(kGroup));
    // A stored choice out of its list (edited by hand) would leave its box blank.
    const auto restore = [&settings](QComboBox *box, const QString &key, int fallback) {
        const int stored = settings.value(key, fallback).toInt();
        box->setCurrentIndex(stored >= 0 && stored < box->count() ? stored : fallback);
    };
    // The type fallback 4 is A4 in the list above. The ppi fallback 2 is the third entry, 96,
    // after the screen entry and 72.
    restore(ui->typeComboBox, QStringLiteral("type"), 4);
    restore(ui->ppiComboBox, QStringLiteral("ppi"), 2);
    restore(ui->orientationComboBox, QStringLiteral("orientation"), 0);
    restore(ui->unitComboBox, QStringLiteral("unit"), 0);
    // Runs while still disconnected, so the fields get their first values quietly; the connections
    // come after.
    onValuesChanged();
    connectFields(true);
}

DPaperSize::~DPaperSize()
{
    QSettings settings;
    settings.beginGroup(QLatin1String(kGroup));
    settings.setValue(QStringLiteral("type"), ui->typeComboBox->currentIndex());
    settings.setValue(QStringLiteral("ppi"), ui->ppiComboBox->currentIndex());
    settings.setValue(QStringLiteral("orientation"), ui->orientationComboBox->currentIndex());
    settings.setValue(QStringLiteral("unit"), ui->unitComboBox->currentIndex());
    MSettingsFormat::sync(settings);
    delete ui;
}

int DPaperSize::pixelWidth() const
{
    return ui->pixelWidthSpinBox->value();
}

int DPaperSize::pixelHeight() const
{
    return ui->pixelHeightSpinBox->value();
}

// The guard keeps repeated calls from connecting twice or disconnecting what is not connected.
void DPaperSize::connectFields(bool on)
{
    if (on == m_connected)
        return;
    m_connected = on;
    const auto index = QOverload<int>::of(&QComboBox::currentIndexChanged);
    const auto value = QOverload<double>::of(&QDoubleSpinBox::valueChanged);
    if (on) {
        connect(ui->typeComboBox, index, this, &DPaperSize::onValuesChanged);
        connect(ui->unitComboBox, index, this, &DPaperSize::onValuesChanged);
        connect(ui->orientationComboBox, index, this, &DPaperSize::onValuesChanged);
        // Tracks the text rather than the index, so a typed resolution also triggers a
        // recomputation.
        connect(ui->ppiComboBox, &QComboBox::currentTextChanged, this, &DPaperSize::onValuesChanged);
        connect(ui->widthDoubleSpinBox, value, this, &DPaperSize::onWidthChanged);
        connect(ui->heightDoubleSpinBox, value, this, &DPaperSize::onHeightChanged);
    } else {
        disconnect(ui->typeComboBox, index, this, &DPaperSize::onValuesChanged);
        disconnect(ui->unitComboBox, index, this, &DPaperSize::onValuesChanged);
        disconnect(ui->orientationComboBox, index, this, &DPaperSize::onValuesChanged);
        disconnect(ui->ppiComboBox, &QComboBox::currentTextChanged, this, &DPaperSize::onValuesChanged);
        disconnect(ui->widthDoubleSpinBox, value, this, &DPaperSize::onWidthChanged);
        disconnect(ui->heightDoubleSpinBox, value, this, &DPaperSize::onHeightChanged);
    }
}

double DPaperSize::resolution() const
{
    // A listed entry carries its value; a typed one is read from its text.
    const QString text = ui->ppiComboBox->currentText();
    // Typed text equal to a listed entry, such as "150", uses that entry's data. The screen entry
    // matches only its full label.
    const int index = ui->ppiComboBox->findText(text);
    if (index >= 0)
        return ui->ppiComboBox->itemData(index).toDouble();
    bool ok = false;
    const int typed = text.trimmed().toInt(&ok);
    // Text such as "0", "700" or "abc" gives 0, which leaves the pixel fields alone.
    return ok && typed >= 1 && typed <= 600 ? typed : 0;
}

double DPaperSize::factor() const
{
    const double dpi = resolution();
    if (dpi <= 0)
        return 0;
    // Unit 1 counts millimetres, so the factor is per millimetre: 96 dpi / 25.4 gives 3.78. Any
    // other unit counts inches.
    return ui->unitComboBox->currentIndex() == 1 ? dpi / 25.4 : dpi;
}

QSizeF DPaperSize::paperSize() const
{
    const int type = ui->typeComboBox->currentIndex();
    // Guards against the combo box having no selection (-1).
    if (type < 0 || type >= m_formats.size())
        return QSizeF(0, 0);
    QSizeF size = m_formats.at(type);
    if (ui->orientationComboBox->currentIndex() == MPaperSize::Landscape)
        size.transpose();
    // Unit 0 gives inches: A4's 210 mm becomes 8.27. Unit 1 keeps millimetres.
    return ui->unitComboBox->currentIndex() == 0 ? size / 25.4 : size;
}

void DPaperSize::onValuesChanged()
{
    const bool wasConnected = m_connected;
    connectFields(false);
    const QSizeF size = paperSize();
    ui->widthDoubleSpinBox->setValue(size.width());
    ui->heightDoubleSpinBox->setValue(size.height());
    const double f = factor();
    // The pixels come from the spin boxes' 2-decimal values. For A4 in millimetres at 96 dpi, this
    // gives 793 x 1122. Without a resolution, the pixel fields fall to 1.
    ui->pixelWidthSpinBox->setValue(f > 0 ? int(f * ui->widthDoubleSpinBox->value()) : 1);
    ui->pixelHeightSpinBox->setValue(f > 0 ? int(f * ui->heightDoubleSpinBox->value()) : 1);
    // Restores the earlier state rather than forcing a connection, so a call made during setup
    // stays quiet.
    connectFields(wasConnected);
}

// Without a resolution, the pixel width keeps its last value.
void DPaperSize::onWidthChanged(double value)
{
    const double f = factor();
    if (f > 0)
        ui->pixelWidthSpinBox->setValue(int(f * value));
}

void DPaperSize::onHeightChanged(double value)
{
    const double f = factor();
    if (f > 0)
        ui->pixelHeightSpinBox->setValue(int(f * value));
}

void DPaperSize::okButtonClicked()
{
    accept();
}

void DPaperSize::cancelButtonClicked()
{
    reject();
}
