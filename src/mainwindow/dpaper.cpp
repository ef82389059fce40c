/*
 * Fills the paper dialog from an MPaper, keeps the width and height fields in step through a
 * ratio, and on Ok emits the edited look together with a rectangle. The rectangle is resized about
 * the old centre only when the size was edited. The size fields get their bounds and values before
 * their slots are connected, so setting them up neither marks the size changed nor applies the
 * lock. Each size slot cuts both connections while it writes the other field, so one edit does not
 * bounce back and forth. The lock choice lives in the settings, apart from the document.
 */
#include "dpaper.h"
#include "ui_dpaper.h"

#include "mdocumentdescription.h"
#include "menum.h"
#include "mpaper.h"
#include "mpaperfields.h"
#include "msettingsformat.h"

#include <QFileInfo>
#include <QMetaEnum>
#include <QSettings>

#include <cmath>

namespace {
// Read once as the dialog opens and written at each toggle, so the choice outlasts the dialog.
const QString kLockKey = QStringLiteral("Paper/LockRatio");
} // namespace

DPaper::DPaper(MPaper *paper, QWidget *parent)
    : QDialog(parent)
    , ui(new Ui::DPaper)
    , m_document(paper)
{
    ui->setupUi(this);
    connect(ui->btnEditColor, &QAbstractButton::clicked, this, &DPaper::editColorClicked);
    connect(ui->btnClearColor, &QAbstractButton::clicked, this, &DPaper::clearColorClicked);
    connect(ui->btnOk, &QAbstractButton::clicked, this, &DPaper::okClicked);
    connect(ui->btnCancel, &QAbstractButton::clicked, this, &DPaper::cancelClicked);
    connect(ui->btnEditPaper, &QAbstractButton::clicked, this, &DPaper::editPaperClicked);
    m_paper = new MPaperFields(ui->cbPaperType, ui->editPaperName, ui->btnEditColor, this);
    m_paper->fill(paper->paperType(), paper->paperName(), paper->paperColor());
    ui->cbAutoExtent->setChecked(paper->autoExtent());
    ui->sbExtent->setValue(int(paper->paintMargin()));
    const QRectF rect = paper->paintedRect();
    // The maxima are lowered before the values are set, so a painted size larger than the centre
    // allows is shown clamped to that bound.
    showLargest(rect.center());
    ui->widthSpinBox->setValue(int(rect.width()));
    ui->heightSpinBox->setValue(int(rect.height()));
    // The ratio comes from the values the fields show, after clamping and truncation to whole
    // pixels; for example, 800 x 600 gives 1.333. A zero height falls back to 1.
    m_ratio = ui->heightSpinBox->value() > 0 ? double(ui->widthSpinBox->value()) / ui->heightSpinBox->value() : 1;
    connect(ui->cbAutoExtent, &QCheckBox::clicked, this, &DPaper::autoExtentChanged);
    // The lock is the painter's choice, kept from one opening to the next.
    ui->cbLock->setChecked(QSettings().value(kLockKey, true).toBool());
    connect(ui->cbLock, &QCheckBox::toggled, this, [](bool locked) {
        QSettings settings;
        settings.setValue(kLockKey, locked);
        MSettingsFormat::sync(settings);
    });
    // Connected last, so the values set above mark nothing as changed.
    connectSize(true);
}

DPaper::~DPaper()
{
    delete ui;
}

// Always called as a false/true pair around writes to the size fields.
void DPaper::connectSize(bool on)
{
    const auto changed = QOverload<int>::of(&QSpinBox::valueChanged);
    if (on) {
        connect(ui->widthSpinBox, changed, this, &DPaper::widthChanged);
        connect(ui->heightSpinBox, changed, this, &DPaper::heightChanged);
    } else {
        disconnect(ui->widthSpinBox, changed, this, &DPaper::widthChanged);
        disconnect(ui->heightSpinBox, changed, this, &DPaper::heightChanged);
    }
}

void DPaper::showLargest(const QPointF &centre)
{
    // The size keeps the centre, and a document reaches only so far from its own.
    const double limit = MDocumentDescription::CoordinateLimit;
    // With the centre at x = 100, the widest size is 2 x (limit - 100), so each half reaches the
    // limit exactly; the result is floored, then held between 1 and the field's own maximum.
    const auto largest = [limit](double centre, const QSpinBox *field) {
        return int(qBound(1.0, std::floor(2 * (limit - qAbs(centre))), double(field->maximum())));
    };
    const int widest = largest(centre.x(), ui->widthSpinBox);
    const int highest = largest(centre.y(), ui->heightSpinBox);
    // The label and the new maxima apply only when a bound falls below what the field already
    // takes; otherwise the form's maxima stay.
    const bool smaller = widest < ui->widthSpinBox->maximum() || highest < ui->heightSpinBox->maximum();
    ui->largestLabel->setVisible(smaller);
    if (!smaller)
        return;
    ui->widthSpinBox->setMaximum(widest);
    ui->heightSpinBox->setMaximum(highest);
    ui->largestLabel->setText(tr("About its centre, this paper can be at most %1 x %2 pixels: "
                                 "a document reaches at most %3 pixels from its centre.")
                                  .arg(widest)
                                  .arg(highest)
                                  .arg(qint64(limit)));
    // The label may take new lines, so the dialog refits.
    adjustSize();
}

void DPaper::autoExtentChanged(bool) {}

// When locked, the height follows at the kept ratio: with a ratio of 1.5, a width of 300 sets the
// height to 200. When unlocked, the ratio takes on the new proportion instead.
void DPaper::widthChanged(int width)
{
    connectSize(false);
    if (ui->cbLock->isChecked())
        ui->heightSpinBox->setValue(qRound(width / m_ratio));
    else
        m_ratio = double(width) / ui->heightSpinBox->value();
    // Set by any edit, even one that goes back to the first value, so Ok then sends a rectangle.
    m_sizeChanged = true;
    connectSize(true);
}

void DPaper::heightChanged(int height)
{
    connectSize(false);
    if (ui->cbLock->isChecked())
        ui->widthSpinBox->setValue(qRound(height * m_ratio));
    else
        m_ratio = double(ui->widthSpinBox->value()) / height;
    m_sizeChanged = true;
    connectSize(true);
}

void DPaper::editColorClicked()
{
    m_paper->editColor();
}

void DPaper::clearColorClicked()
{
    m_paper->setColor(Qt::white);
}

void DPaper::editPaperClicked()
{
    m_paper->editPaper();
}

// When the paper fields fail their check, the dialog stays open.
void DPaper::okClicked()
{
    if (!m_paper->check(tr("Paper")))
        return;
    // Starts from the current look, so fields this dialog does not edit keep their values.
    MPaper::Look look = m_document->look();
    look.type = m_paper->type();
    look.color = m_paper->color();
    look.name = ui->editPaperName->text();
    look.autoExtent = ui->cbAutoExtent->isChecked();
    look.margin = ui->sbExtent->value();
    // Left as a null rectangle unless the size was edited.
    QRectF rect;
    if (m_sizeChanged)
        rect = MPaper::resizedAbout(m_document->paintedRect(), QSize(ui->widthSpinBox->value(), ui->heightSpinBox->value()));
    emit paperWanted(look, rect);
    accept();
}

void DPaper::cancelClicked()
{
    reject();
}
