/*
 * Keeps the combo box, the palette list's current row and the swatch strip in step, and edits user
 * palettes so that every change is written to its file before it stays. The signal links to the
 * colour list and the swatch strip are held in m_connections. Each step that moves rows or
 * rewrites a palette drops them first and makes them again afterwards, so no handler sees a
 * half-changed list. Built-in palettes hide their edit actions and are refused changes. The shown
 * palette is remembered in settings by id and by row.
 */
#include "mcolorpalettewidget.h"
#include "ui_mcolorpalettewidget.h"

#include "mcolorlist.h"
#include "mpalettelist.h"
#include "msettings.h"
#include "mswatchlistpanel.h"
#include "mswatchlistwidget.h"
#include "mwidgetutility.h"

#include <QDir>
#include <QFileInfo>

namespace {
// Settings key for the shown palette's id; rememberShown writes it and the constructor reads it.
const QString kPaletteIdKey = QStringLiteral("paletteId");
}

MColorPaletteWidget::MColorPaletteWidget(MPaletteList *palettes, MColorList *colors, QWidget *parent)
    : QWidget(parent)
    , ui(new Ui::MColorPaletteWidget)
    , m_palettes(palettes)
    , m_colors(colors)
{
    ui->setupUi(this);
    ui->widget->panel()->setPalettes(palettes);
    ui->tbNew->setDefaultAction(ui->actionNew);
    ui->tbSave->setDefaultAction(ui->actionSave);
    ui->tbDuplicate->setDefaultAction(ui->actionDuplicate);
    ui->tbRename->setDefaultAction(ui->actionRename);
    ui->tbDelete->setDefaultAction(ui->actionDelete);
    ui->tbPrependColor->setDefaultAction(ui->actionAdd_color);
    ui->tbRemoveColor->setDefaultAction(ui->actionRemove_color);
    MPaletteList *list = m_palettes;
    // The combo box is filled in list order, so a combo index and a list row are the same number
    // throughout this class.
    for (int i = 0; i < list->count(); ++i)
        ui->comboBox->addItem(list->at(i)->name());
    // By what the palette is, not where it stands: the folder lists the
    // painter's palettes by name, whatever order they were made in.
    const QString id = MSettings::instance()->stringValue(kPaletteIdKey, QString());
    int index = -1;
    for (int i = 0; i < list->count() && !id.isEmpty(); ++i) {
        if (list->at(i)->id() == id) {
            index = i;
            break;
        }
    }
    // A profile from before the palette was remembered by what it is, or a
    // palette gone from the folder: the row it was shown at.
    if (index == -1)
        index = MSettings::instance()->paletteIndex();
    // When neither the id nor the stored row names a palette, the first is shown; an empty list
    // shows none.
    if (list->isValidRow(index))
        setCurrentPalette(index);
    else if (list->count() > 0)
        setCurrentPalette(0);
    // Connections are made only after the first palette is set, so setCurrentPalette finds
    // m_connections empty here and does not make them itself.
    makeConnections();
}

MColorPaletteWidget::~MColorPaletteWidget()
{
    delete ui;
}

MSwatchListWidget *MColorPaletteWidget::swatches() const
{
    return ui->widget;
}

MPalette *MColorPaletteWidget::current() const
{
    return m_palettes->current();
}

void MColorPaletteWidget::makeConnections()
{
    MColorList *colors = m_colors;
    // A swatch picked in the strip travels through this widget's colorChanged into the colour
    // list; the colour list's own colorChanged only repaints the strip.
    m_connections = {
        connect(ui->comboBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
                &MColorPaletteWidget::setCurrentPalette),
        connect(colors, &MColorList::colorChanged, this, &MColorPaletteWidget::setColor),
        connect(this, &MColorPaletteWidget::colorChanged, colors,
                QOverload<const QColor &, Qt::KeyboardModifiers>::of(&MColorList::setColor)),
        connect(ui->widget, &MSwatchListWidget::colorChanged, this, &MColorPaletteWidget::colorChanged),
        connect(ui->widget, &MSwatchListWidget::overColorIndexChanged, this,
                &MColorPaletteWidget::onOverColorIndexChanged),
    };
}

void MColorPaletteWidget::dropConnections()
{
    for (const QMetaObject::Connection &connection : qAsConst(m_connections))
        disconnect(connection);
    m_connections.clear();
}

void MColorPaletteWidget::setColor(const QColor &)
{
    ui->widget->update();
}

void MColorPaletteWidget::setCurrentPalette(int index)
{
    MPaletteList *list = m_palettes;
    if (list->isValidRow(index)) {
        // Notes whether the links existed on entry. A caller that dropped them first, as
        // createPalette and deletePalette do, gets them back only from its own makeConnections,
        // never twice.
        const bool connected = !m_connections.isEmpty();
        dropConnections();
        list->setCurrentRow(index);
        // The combo's link was just dropped, so this change of index does not call this slot
        // again.
        ui->comboBox->setCurrentIndex(index);
        rememberShown();
        // A built-in palette is never written: nothing may change it.
        const bool system = list->at(index)->isSystem();
        for (QAction *action :
             {ui->actionDelete, ui->actionSave, ui->actionRename, ui->actionAdd_color, ui->actionRemove_color})
            action->setVisible(!system);
        // A tool button does not follow its action's visibility.
        for (QToolButton *button : {ui->tbDelete, ui->tbSave, ui->tbRename, ui->tbPrependColor, ui->tbRemoveColor})
            button->setVisible(!system);
        ui->widget->setPaletteIndex(index);
        if (connected)
            makeConnections();
        emit selectPalette(system);
    }
    // The strip is repainted even when the index is out of range.
    ui->widget->update();
}

void MColorPaletteWidget::rememberShown()
{
    const int row = m_palettes->currentRow();
    // Without a valid current row, the saved settings stay as they were.
    if (!m_palettes->isValidRow(row))
        return;
    MSettings::instance()->set_paletteIndex(row);
    MSettings::instance()->setStringValue(kPaletteIdKey, m_palettes->at(row)->id());
}

void MColorPaletteWidget::onOverColorIndexChanged(int index)
{
    const MPalette *palette = current();
    // Leaving all swatches (index -1) keeps the label's last name.
    if (palette && index >= 0 && index < palette->count())
        ui->colorLabel->setText(palette->nameAt(index));
}

static void critical(const QString &title, const QString &text, const QString &informativeText = QString())
{
    MWidgetUtility::showMessage(QMessageBox::Critical, title, text, QMessageBox::Ok, QMessageBox::NoButton,
                                informativeText);
}

bool MColorPaletteWidget::saveTold(MPalette *palette)
{
    // Another palette's file, or a name no file can bear: said as it is.
    const QString refusal = palette->saveRefusal();
    if (!refusal.isEmpty()) {
        critical(tr("Save palette"), refusal);
        return false;
    }
    if (palette->save())
        return true;
    // A palette never saved has no path yet, so the message names the path its name would give.
    const QString path = palette->filePath().isEmpty() ? MPalette::filePathOf(palette->name()) : palette->filePath();
    critical(tr("Save palette"), tr("System error during saving the palette."),
             tr("The file %1 could not be written.").arg(QDir::toNativeSeparators(path)));
    return false;
}

bool MColorPaletteWidget::changeAndSave(const std::function<void(MPalette *)> &change)
{
    MPalette *palette = current();
    if (!palette)
        return false;
    const QString refusal = changeRefusal();
    if (!refusal.isEmpty()) {
        critical(tr("Palette"), refusal);
        return false;
    }
    // A change its file does not hold would be lost at the next start: the
    // palette shows what its file holds.
    MPalette before;
    // A full copy taken before the change; a failed save copies it back, so the palette in memory
    // matches its file.
    before.assign(palette);
    dropConnections();
    change(palette);
    const bool saved = saveTold(palette);
    if (!saved)
        palette->assign(&before);
    makeConnections();
    ui->widget->update();
    return saved;
}

void MColorPaletteWidget::prependColor(const QColor &color)
{
    // Capturing color by reference is sound because changeAndSave runs the change before it
    // returns.
    changeAndSave([&color](MPalette *palette) { palette->prependColor(color); });
}

void MColorPaletteWidget::appendColor(const QColor &color)
{
    changeAndSave([&color](MPalette *palette) { palette->appendColor(color); });
}

void MColorPaletteWidget::deleteColor()
{
    const int index = ui->widget->selectedIndex();
    // With no swatch selected nothing changes and nothing is told.
    if (index == -1)
        return;
    changeAndSave([index](MPalette *palette) { palette->removeColor(index); });
}

QString MColorPaletteWidget::changeRefusal() const
{
    const MPalette *palette = current();
    // Only a built-in palette is refused; with no palette the refusal is empty, and changeAndSave
    // has already returned for that case.
    if (!palette || !palette->isSystem())
        return QString();
    return tr("The palette %1 is built in and cannot be changed: duplicate it to have a palette of your own.")
        .arg(palette->name());
}

bool MColorPaletteWidget::listedOtherThan(const QString &name, const MPalette *palette) const
{
    for (int row = 0; row < m_palettes->count(); ++row) {
        const MPalette *listed = m_palettes->at(row);
        // The comparison ignores case: "Blue" and "blue" clash.
        if (listed != palette && listed->name().compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

QString MColorPaletteWidget::askName(const QString &defaultName, const MPalette *renamed)
{
    for (;;) {
        const QString text = MWidgetUtility::askText(tr("Palette"), tr("Palette name:"), defaultName);
        // Null text means the dialog was cancelled; an empty but non-null answer goes on to the
        // empty-name message instead.
        if (text.isNull())
            return QString();
        const QString name = text.trimmed();
        if (name.isEmpty()) {
            critical(tr("Palette"), tr("The name cannot be empty. Please enter a name."));
            continue;
        }
        if (MPalette::isNameTooLong(name)) {
            critical(tr("Palette"), tr("The name is used as a file name: it cannot be longer than %1 bytes.")
                                        .arg(MPalette::MaximumFileNameBytes - 1 - int(qstrlen(MPalette::extension))));
            continue;
        }
        if (!MPalette::isValidName(name)) {
            critical(tr("Palette"), tr("The name is used as a file name: it cannot hold a dot or any of / \\ : * ? \" < > |."));
            continue;
        }
        const QString path = MPalette::filePathOf(name);
        // When renaming, a file at the new path that is the palette's own file is no clash.
        const bool own = renamed && QFileInfo(renamed->filePath()).absoluteFilePath() == QFileInfo(path).absoluteFilePath();
        // One file, one entry: a swatch file's palette bears its name too.
        if ((QFileInfo::exists(path) && !own) || listedOtherThan(name, renamed)) {
            critical(tr("Palette"), tr("A palette with this name already exists. Please choose another name."));
            continue;
        }
        return name;
    }
}

MPalette *MColorPaletteWidget::createPalette(const QString &defaultName, const MPalette *source)
{
    // No palette is passed as renamed, so any existing file or listed name is refused.
    const QString name = askName(defaultName);
    if (name.isEmpty())
        return nullptr;
    auto palette = std::make_unique<MPalette>();
    palette->setIsSystem(false);
    palette->setName(name);
    if (source)
        palette->assign(source);
    // Listed only once its file holds it: a palette the next start would
    // not find is never shown as made.
    if (!saveTold(palette.get()))
        return nullptr;
    MPaletteList *list = m_palettes;
    dropConnections();
    list->appendItem(palette.release());
    ui->comboBox->addItem(name);
    // The new palette is last in both the list and the combo box, so its row is count - 1. With
    // the links dropped, setCurrentPalette leaves relinking to the next line.
    setCurrentPalette(list->count() - 1);
    makeConnections();
    return list->current();
}

void MColorPaletteWidget::newPalette()
{
    createPalette(tr("New palette"));
}

void MColorPaletteWidget::duplicatePalette()
{
    MPalette *source = current();
    if (!source)
        return;
    createPalette(source->name() + QStringLiteral(" - ") + tr("Copy"), source);
}

void MColorPaletteWidget::renamePalette()
{
    MPalette *palette = current();
    if (!palette)
        return;
    if (palette->isSystem()) {
        critical(tr("Rename palette"), tr("You can't rename system palettes."));
        return;
    }
    const QString name = askName(palette->name(), palette);
    if (name.isEmpty())
        return;
    // The rename runs only after askName has ruled out clashes; if it fails, the combo box and
    // settings are left untouched.
    if (!palette->rename(name)) {
        critical(tr("Rename palette"), tr("System error during saving the palette."));
        return;
    }
    ui->comboBox->setItemText(m_palettes->currentRow(), palette->name());
    // Writes the row and id again so that the next start finds the renamed palette.
    rememberShown();
}

void MColorPaletteWidget::deletePalette()
{
    MPalette *palette = current();
    if (!palette)
        return;
    if (palette->isSystem()) {
        critical(tr("Delete palette"), tr("You can't delete system palettes."));
        return;
    }
    if (!MWidgetUtility::askConfirmation(tr("Delete palette"), tr("Delete the palette %1?").arg(palette->name()),
                                   tr("Its file %1 is removed.").arg(QDir::toNativeSeparators(palette->filePath()))))
        return;
    // Only this palette's own file goes, whatever other palette bears its name;
    // one left on disk would come back at the next start.
    const QString path = palette->filePath();
    if (!palette->removeFile()) {
        critical(tr("Delete palette"), tr("The palette file %1 could not be removed.").arg(path));
        return;
    }
    MPaletteList *list = m_palettes;
    dropConnections();
    const int row = list->currentRow();
    // The combo item and the list row are removed together so their indices stay equal;
    // setCurrentPalette then shows whichever row the list makes current.
    ui->comboBox->removeItem(row);
    list->removeAt(row);
    setCurrentPalette(list->currentRow());
    makeConnections();
}

void MColorPaletteWidget::savePalette()
{
    MPalette *palette = current();
    // Saving a built-in palette does nothing; its Save action is hidden anyway.
    if (palette && !palette->isSystem())
        saveTold(palette);
}

void MColorPaletteWidget::on_actionNew_triggered() { newPalette(); }
void MColorPaletteWidget::on_actionSave_triggered() { savePalette(); }
void MColorPaletteWidget::on_actionDuplicate_triggered() { duplicatePalette(); }
void MColorPaletteWidget::on_actionRename_triggered() { renamePalette(); }
void MColorPaletteWidget::on_actionDelete_triggered() { deletePalette(); }
// Adds the colour list's current colour at the palette's front.
void MColorPaletteWidget::on_actionAdd_color_triggered() { prependColor(m_colors->currentColor()); }
void MColorPaletteWidget::on_actionRemove_color_triggered() { deleteColor(); }
