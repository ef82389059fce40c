/*
 * Dialog that sets up a new document: paper type, name and colour through MPaperFields, plus size,
 * auto extent and margin, all seeded from MSettings. The template combo mirrors
 * MDocumentTemplateList row for row, so a combo index is a library row. Choosing a template loads
 * its values into the fields through loadTemplate. connectTemplates detaches that slot whenever
 * the code itself changes the combo, so those changes do not overwrite the fields. Save, Save as
 * and Delete change the library and the combo together. Create writes back to the settings only
 * the values that changed, and the template chosen.
 */
#include "dnewdocument.h"
#include "ui_dnewdocument.h"

#include "dpapersize.h"
#include "mdocumenttemplate.h"
#include "mdocumenttemplatelist.h"
#include "menum.h"
#include "mpaperfields.h"
#include "msettings.h"
#include "mwidgetutility.h"

#include <QApplication>
#include <QDesktopWidget>
#include <QFileInfo>
#include <QInputDialog>
#include <QMetaEnum>
#include <QPushButton>
#include <QSignalBlocker>

#include <memory>

DNewDocument::DNewDocument(MDocumentTemplateList *templates, QWidget *parent)
    : QDialog(parent)
    , ui(new Ui::DNewDocument)
    , m_templates(templates)
    , m_lastTemplateKey(QStringLiteral("lastDocumentTemplate"))
{
    ui->setupUi(this);
    connect(ui->btnCancel, &QAbstractButton::clicked, this, &DNewDocument::cancelClicked);
    connect(ui->btnCreate, &QAbstractButton::clicked, this, &DNewDocument::createClicked);
    connect(ui->btnSave, &QAbstractButton::clicked, this, &DNewDocument::saveClicked);
    connect(ui->btnSaveAs, &QAbstractButton::clicked, this, &DNewDocument::saveAsClicked);
    connect(ui->btnDelete, &QAbstractButton::clicked, this, &DNewDocument::deleteClicked);
    connect(ui->btnClearColor, &QAbstractButton::clicked, this, &DNewDocument::clearColorClicked);
    connect(ui->btnEditColor, &QAbstractButton::clicked, this, &DNewDocument::editColorClicked);
    connect(ui->btnEditPaper, &QAbstractButton::clicked, this, &DNewDocument::editPaperClicked);
    connect(ui->btnScreenSize, &QAbstractButton::clicked, this, &DNewDocument::screenSizeClicked);
    MSettings *settings = MSettings::instance();
    m_paper = new MPaperFields(ui->cbPaperType, ui->editPaperName, ui->btnEditColor, this);
    m_paper->fill(settings->paperType(), settings->paperName(), settings->paperColor());
    ui->sbWidth->setValue(settings->defaultWidth());
    ui->sbHeight->setValue(settings->defaultHeight());
    ui->cbAutoExtent->setChecked(settings->autoExtent());
    ui->sbMargin->setValue(settings->paintMargin());

    connect(ui->stdSizesBtn, &QToolButton::clicked, this, &DNewDocument::standardSizes);
    connect(ui->cbAutoExtent, &QCheckBox::clicked, this, &DNewDocument::autoExtentChanged);
    // Filled before the slot is connected, so the preselection does not load a template over the
    // values from the settings.
    fillTemplates();
    connectTemplates(true);
}

DNewDocument::~DNewDocument()
{
    delete ui;
}

void DNewDocument::fillTemplates()
{
    ui->cbTemplate->clear();
    MDocumentTemplateList *list = m_templates;
    for (int row = 0; row < list->count(); ++row)
        ui->cbTemplate->addItem(list->templateAt(row)->description());
    // The fields show the default size the settings hold: a template is
    // selected only when it is that size, the last one chosen first, so that
    // an untouched Create keeps the settings as they are.
    const int last = MSettings::instance()->value(m_lastTemplateKey, 0).toInt();
    int index = -1;
    for (int row = 0; row < list->count(); ++row) {
        // With rows 1 and 3 matching the fields and last = 3, row 1 is taken first and then
        // replaced by row 3. With last = 0 and row 0 not matching, row 1 stays. With no match, the
        // combo shows no template (-1).
        if (showsTemplate(list->templateAt(row)) && (index < 0 || row == last))
            index = row;
    }
    ui->cbTemplate->setCurrentIndex(index);
    // Kept so that createClicked stores a template only when the painter chose another one.
    m_openedTemplate = index;
}

bool DNewDocument::showsTemplate(const MDocumentTemplate *t) const
{
    // A null template never matches. All four values must equal the fields.
    return t && t->width() == ui->sbWidth->value() && t->height() == ui->sbHeight->value()
           && t->autoExtent() == ui->cbAutoExtent->isChecked() && t->margin() == ui->sbMargin->value();
}

void DNewDocument::connectTemplates(bool on)
{
    // Calling it twice with true would otherwise connect the slot twice, and each index change
    // would then load the template twice.
    if (on == m_templatesConnected)
        return;
    if (on)
        connect(ui->cbTemplate, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &DNewDocument::loadTemplate);
    else
        disconnect(ui->cbTemplate, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
                   &DNewDocument::loadTemplate);
    m_templatesConnected = on;
}

void DNewDocument::autoExtentChanged(bool) {}

void DNewDocument::loadTemplate(int index)
{
    // Ignores -1, which an emptied combo or one with no selection reports.
    if (index < 0 || index >= ui->cbTemplate->count())
        return;
    // loadTemplate runs both as the slot and directly while detached, as in deleteClicked, so the
    // caller's connection state is restored rather than forced on.
    const bool wasConnected = m_templatesConnected;
    connectTemplates(false);
    if (MDocumentTemplate *t = m_templates->templateAt(index)) {
        ui->sbWidth->setValue(t->width());
        ui->sbHeight->setValue(t->height());
        ui->cbAutoExtent->setChecked(t->autoExtent());
        ui->sbMargin->setValue(t->margin());
    }
    connectTemplates(wasConnected);
}

void DNewDocument::cancelClicked()
{
    reject();
}

void DNewDocument::createClicked()
{
    // The paper fields' check fails the creation and keeps the dialog open.
    if (!m_paper->check(tr("New document")))
        return;
    MSettings *settings = MSettings::instance();
    // Only what the painter changed is written: an untouched dialog leaves
    // the settings file as it was.
    const auto store = [settings](const char *key, const QVariant &value) {
        // Compared through the settings object's property, so an equal value, such as an unchanged
        // width, is not written.
        if (settings->property(key) != value)
            settings->setProperty(key, value);
    };
    store("paperType", m_paper->type());
    store("paperName", m_paper->name());
    store("paperColor", m_paper->color());
    store("defaultWidth", ui->sbWidth->value());
    store("defaultHeight", ui->sbHeight->value());
    store("autoExtent", ui->cbAutoExtent->isChecked());
    store("paintMargin", ui->sbMargin->value());
    // Nothing is stored when no template is selected, or when the preselected one is kept.
    if (ui->cbTemplate->currentIndex() >= 0 && ui->cbTemplate->currentIndex() != m_openedTemplate)
        settings->setValue(m_lastTemplateKey, ui->cbTemplate->currentIndex());
    accept();
}

QString DNewDocument::askTemplateName(const QString &proposal)
{
    QString name = m_templates->freeDescription(QString(), proposal);
    // Asks until the name is accepted or the input is cancelled. An empty or refused name shows
    // why and asks again, with the last typed name as the starting text.
    for (;;) {
        bool ok = false;
        name = QInputDialog::getText(this, tr("Templates"), tr("Template name:"), QLineEdit::Normal, name, &ok)
                   .trimmed();
        if (!ok)
            return QString();
        if (name.isEmpty()) {
            MWidgetUtility::showMessage(QMessageBox::Critical, tr("Templates"),
                                        tr("A template name can't be empty. Please enter a name."));
            continue;
        }
        const QString taken = m_templates->nameRefusal(QString(), name);
        if (taken.isEmpty())
            return name;
        MWidgetUtility::showMessage(QMessageBox::Critical, tr("Templates"), taken + QLatin1Char(' ') + tr("Please enter another name."));
    }
}

void DNewDocument::saveAsClicked()
{
    const QString name =
        askTemplateName(tr("New template - %1 x %2").arg(ui->sbWidth->value()).arg(ui->sbHeight->value()));
    if (name.isEmpty())
        return;
    // Owned here until the library takes it, so a failed save frees it.
    auto t = std::make_unique<MDocumentTemplate>();
    t->set_description(name);
    t->set_width(ui->sbWidth->value());
    t->set_height(ui->sbHeight->value());
    t->set_autoExtent(ui->cbAutoExtent->isChecked());
    t->set_margin(ui->sbMargin->value());
    // Listed only once its file holds it: the library and the combo stay
    // row for row, and its order names no template that is not there.
    if (!t->save()) {
        MWidgetUtility::showMessage(QMessageBox::Critical, tr("Templates"),
                              tr("Unable to save the template to %1.").arg(t->fileName()));
        return;
    }
    m_templates->append(t.release());
    // The combo stays on the template just saved: its row in the library.
    connectTemplates(false);
    // Added while the slot is detached: the fields already hold the template's values and need no
    // reload.
    ui->cbTemplate->addItem(name);
    ui->cbTemplate->setCurrentIndex(ui->cbTemplate->count() - 1);
    connectTemplates(true);
}

void DNewDocument::saveClicked()
{
    MDocumentTemplateList *list = m_templates;
    // With no templates there is nothing to save into, so it works as Save as.
    if (list->count() == 0 || ui->cbTemplate->count() == 0) {
        saveAsClicked();
        return;
    }
    const int index = ui->cbTemplate->currentIndex();
    MDocumentTemplate *t = list->templateAt(index);
    if (index < 0 || !t) {
        MWidgetUtility::showMessage(QMessageBox::Critical, tr("Templates"), tr("Please, select a template before saving."));
        return;
    }
    t->set_description(ui->cbTemplate->currentText());
    t->set_width(ui->sbWidth->value());
    t->set_height(ui->sbHeight->value());
    t->set_autoExtent(ui->cbAutoExtent->isChecked());
    t->set_margin(ui->sbMargin->value());
    // As with brushes, a system template is changed by the painter's own copy:
    // what the save made or took back is said.
    switch (list->saveTemplate(t)) {
    case MDocumentTemplateList::NotSaved:
        MWidgetUtility::showMessage(QMessageBox::Critical, tr("Templates"),
                              tr("Unable to save the template to %1.").arg(list->userFilePath(t)));
        break;
    case MDocumentTemplateList::CopyMade:
        MWidgetUtility::showMessage(QMessageBox::Information, tr("Templates"),
                                    tr("The template is saved in your own copy of the system template %1.")
                                        .arg(t->description()),
                                    QMessageBox::Ok, QMessageBox::NoButton,
                                    tr("Your copy takes the place of the system template. Delete template removes "
                                       "your copy and brings the system template back."));
        break;
    case MDocumentTemplateList::CopyRemoved:
        MWidgetUtility::showMessage(QMessageBox::Information, tr("Templates"),
                                    tr("The template %1 is as shipped again: your own copy of it is removed.")
                                        .arg(t->description()));
        break;
    case MDocumentTemplateList::Written:
    case MDocumentTemplateList::AsShipped:
        break;
    }
}

void DNewDocument::deleteClicked()
{
    const int index = ui->cbTemplate->currentIndex();
    MDocumentTemplateList *list = m_templates;
    MDocumentTemplate *t = list->templateAt(index);
    if (index < 0 || !t)
        return;
    // What Save template made of a system template, Delete takes back.
    if (list->hasCopy(t)) {
        if (!MWidgetUtility::askConfirmation(tr("Delete template"),
                                             tr("Delete your own copy of the system template %1?").arg(t->description()),
                                             tr("The system template comes back as it was shipped.")))
            return;
        if (!list->removeCopy(t)) {
            MWidgetUtility::showMessage(QMessageBox::Critical, tr("Templates"),
                                        tr("Your copy %1 could not be removed.").arg(list->userFilePath(t)));
            return;
        }
        connectTemplates(false);
        ui->cbTemplate->setItemText(index, t->description());
        loadTemplate(index);
        connectTemplates(true);
        return;
    }
    // A system template with no copy stays.
    if (list->isSystemId(t->id())) {
        MWidgetUtility::showMessage(QMessageBox::Critical, tr("Templates"), tr("You can't delete a system template."));
        return;
    }
    if (!MWidgetUtility::askConfirmation(tr("Delete template"), tr("Delete the template %1?").arg(t->description()),
                                   tr("Its file is removed.")))
        return;
    // Detached so removing the combo row does not load a template on its own. The library row goes
    // first, so both stay in step before the fields are loaded once from the row that becomes
    // current.
    connectTemplates(false);
    // The library deletes the template's file, which only ever lies in the
    // user folder.
    list->removeAt(index);
    ui->cbTemplate->removeItem(index);
    loadTemplate(ui->cbTemplate->currentIndex());
    connectTemplates(true);
}

void DNewDocument::clearColorClicked()
{
    // Resets the colour to the paper colour held in the settings, not to the colour the dialog
    // opened with.
    m_paper->setColor(MSettings::instance()->paperColor());
}

void DNewDocument::editColorClicked()
{
    m_paper->editColor();
}

void DNewDocument::editPaperClicked()
{
    m_paper->editPaper();
}

void DNewDocument::standardSizes()
{
    DPaperSize dialog(this);
    // The size is taken only when the paper size dialog is accepted.
    if (dialog.exec() != QDialog::Accepted)
        return;
    ui->sbWidth->setValue(dialog.pixelWidth());
    ui->sbHeight->setValue(dialog.pixelHeight());
}

void DNewDocument::screenSizeClicked()
{
    // The desktop's geometry, in pixels, becomes the document size.
    const QRect screen = QApplication::desktop()->geometry();
    ui->sbWidth->setValue(screen.width());
    ui->sbHeight->setValue(screen.height());
}
