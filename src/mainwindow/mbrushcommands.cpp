/*
 * Turns the main window's brush and colour actions into work on the brush library, the brush and
 * brush-settings docks, the colour widgets and the view. The constructor connects the actions to
 * their slots, keeps a select-brush menu of up to ten shortcut entries in step with the library's
 * model signals, and restores the radius remembered for each brush. A change of current row runs
 * selectBrush, which stores the radius of the brush being left under its id, and
 * validateBrushActions, which enables actions by whether the current brush has a system file.
 * Edits that change a brush are written through reportBrushSave; when the write fails, the old
 * names or texture are put back and the painter is told why.
 */
#include "mbrushcommands.h"

#include "mbrushlistwidget.h"
#include "mbrushpreviewrenderer.h"
#include "mcolorlistwidget.h"
#include "mcolorwidget.h"
#include "mfieldpanel.h"
#include "mlayercommands.h"
#include "mlistpanel.h"
#include "dbrushsettings.h"
#include "dtexturegenerator.h"
#include "dsortlist.h"
#include "dbrushname.h"
#include "dquicksettings.h"
#include "dselectiontobrush.h"
#include "mbrush.h"
#include "mbrushlist.h"
#include "mbrushsettinginfolist.h"
#include "mbrushsettingswidget.h"
#include "mbrushwidget.h"
#include "mcanvas.h"
#include "dcolorutility.h"
#include "mcolorlist.h"
#include "mcolorpickertool.h"
#include "mcolorpalettewidget.h"
#include "mactionshortcuts.h"
#include "mlogger.h"
#include "mshaderlist.h"
#include "msettings.h"
#include "mtool.h"
#include "mtools.h"
#include "mutility.h"
#include "mwidgetutility.h"
#include "mwidget.h"

#include <QAction>
#include <QDockWidget>
#include <QFileInfo>
#include <QFontMetrics>
#include <QMainWindow>
#include <QMenu>
#include <QScreen>

MBrushCommands::MBrushCommands(QMainWindow *window, const Form &form, MWidget *view, MLayerCommands &layers,
                               const Panels &panels, MBrushList *library)
    : QObject(window)
    , m_window(window)
    , ui(form)
    , m_view(view)
    , m_layers(layers)
    , m_brushWidget(panels.brushes)
    , m_brushSettingsWidget(panels.brushSettings)
    , m_colorWidget(panels.colors)
    , m_colorPaletteWidget(panels.colorPalette)
    , m_library(library)
{
    // Built once before any library signal is connected, so the menu has its entries from the
    // start.
    showSelectBrushMenu();
    // The menu follows the library: added, removed, renamed and reordered brushes.
    connect(m_library, &QAbstractItemModel::rowsInserted, this, &MBrushCommands::showSelectBrushMenu);
    connect(m_library, &QAbstractItemModel::rowsRemoved, this, &MBrushCommands::showSelectBrushMenu);
    connect(m_library, &QAbstractItemModel::modelReset, this, &MBrushCommands::showSelectBrushMenu);
    connect(m_library, &QAbstractItemModel::layoutChanged, this, &MBrushCommands::showSelectBrushMenu);
    // Whatever rows a model signal names, the whole menu is rebuilt, re-reading the descriptions
    // of up to ten brushes.
    connect(m_library, &QAbstractItemModel::dataChanged, this, &MBrushCommands::showSelectBrushMenu);
    // Run before the current brush is taken and before row changes are followed, so no radius is
    // written for a brush before its stored one has been read back.
    restoreRadii();
    // The brush whose radius selectBrush remembers when the painter moves to another; null when
    // the current item is not an MBrush, and rememberRadius then does nothing.
    m_selectedBrush = qobject_cast<MBrush *>(m_library->current());
    connect(m_library, &MBrushList::currentRowChanged, this, &MBrushCommands::selectBrush);
    // The settings dock rebuilds its panel whenever the brush dock reports changed values.
    connect(m_brushWidget, &MBrushWidget::brushValuesChanged, m_brushSettingsWidget, &MBrushSettingsWidget::createPanel);
    connect(m_brushWidget, &MBrushWidget::doubleClick, this, &MBrushCommands::editBrushSettings);
    connect(m_brushWidget, &MBrushWidget::sortList, this, &MBrushCommands::sortBrushes);

    // Each action paired with the slot its triggered signal runs; the loop below connects them
    // all.
    const QList<QPair<QAction *, void (MBrushCommands::*)()>> commands{
        {ui.actionSortBrushes, &MBrushCommands::sortBrushes},
        {ui.actionNew_brush, &MBrushCommands::newBrush},
        {ui.actionDuplicate_brush, &MBrushCommands::duplicateBrush},
        {ui.actionRename_brush, &MBrushCommands::renameBrush},
        {ui.actionDelete_brush, &MBrushCommands::deleteBrush},
        {ui.actionEdit_brush_quick_settings, &MBrushCommands::editBrushQuickSettings},
        {ui.actionImport_brush_file, &MBrushCommands::importBrushFile},
        {ui.actionSave_selection_as_textured_brush, &MBrushCommands::saveSelectionAsTexturedBrush},
        {ui.actionCopy_brush_to_system_directory, &MBrushCommands::copyBrushToSystemDirectory},
        {ui.actionRemove_brush_from_system_directory, &MBrushCommands::removeBrushFromSystemDirectory},
        {ui.actionIncrease_brush_radius, &MBrushCommands::increaseBrushRadius},
        {ui.actionDecrease_brush_radius, &MBrushCommands::decreaseBrushRadius},
        {ui.actionEdit_brush_settings, &MBrushCommands::editBrushSettings},
        {ui.actionResetBrushSettings, &MBrushCommands::resetBrushSettings},
        {ui.actionLoad_brush_texture, &MBrushCommands::loadBrushTexture},
        {ui.actionRestore_brush, &MBrushCommands::restoreBrush},
        {ui.actionClearColorHisto, &MBrushCommands::clearColorHisto},
        {ui.actionColorPickerTool, &MBrushCommands::colorPickerTool},
        {ui.actionColor_converter, &MBrushCommands::colorConverter},
        {ui.actionTexture_generator, &MBrushCommands::textureGenerator},
    };
    for (const auto &command : commands)
        connect(command.first, &QAction::triggered, this, command.second);
    // These two carry a checked state, so they follow toggled rather than triggered.
    connect(ui.actionEraserMode, &QAction::toggled, this, &MBrushCommands::eraserMode);
    connect(ui.actionLockBrushControlPoints, &QAction::toggled, this, &MBrushCommands::lockBrushControlPoints);

    // Enabled states are checked again as the Brush menu opens and whenever the current brush
    // changes, and once now so the first state matches the current brush.
    connect(ui.menuBrush, &QMenu::aboutToShow, this, &MBrushCommands::validateBrushActions);
    connect(m_library, &MBrushList::currentRowChanged, this, &MBrushCommands::validateBrushActions);
    validateBrushActions();
}

MBrushCommands::~MBrushCommands() = default;

void MBrushCommands::showSelectBrushMenu()
{
    // Only the first ten rows get an entry, keys Ctrl+0 to Ctrl+9. With 14 brushes there are 10
    // entries; if the library drops to 3 rows, the last 7 actions are deleted.
    const int count = qMin(10, m_library->rowCount());
    while (m_selectBrushActions.size() > count)
        delete m_selectBrushActions.takeLast();
    while (m_selectBrushActions.size() < count) {
        const int i = m_selectBrushActions.size();
        // Parented to the window, which deletes them with itself; those past the count are deleted
        // above.
        auto *action = new QAction(m_window);
        // Named by its row, which its key chooses whichever brush is there:
        // the shortcut editor lists it and keeps the painter's key for it.
        action->setObjectName(QStringLiteral("actionSelectBrush%1").arg(i));
        // Digit key codes are consecutive, so row 0 gets Ctrl+0 and row 9 gets Ctrl+9.
        action->setShortcut(QKeySequence(int(Qt::CTRL) + int(Qt::Key_0) + i));
        // The row, not the brush, is stored: selectBrushByShortcut reads it back, so a kept action
        // chooses whatever brush the library later has at that row.
        action->setData(i);
        ui.menuSelectBrush->addAction(action);
        connect(action, &QAction::triggered, this, &MBrushCommands::selectBrushByShortcut);
        m_selectBrushActions.append(action);
        MActionShortcuts::load(action, m_window);
    }
    // A name of any length leaves the menu within the screen, its keys shown.
    const QScreen *screen = m_window->screen();
    // Half the width of the screen's available area, or 480 pixels when the window has no screen;
    // on a 1920-pixel screen a name is cut at 960 pixels.
    const int room = screen ? screen->availableGeometry().width() / 2 : 480;
    const QFontMetrics metrics(ui.menuSelectBrush->font());
    for (int i = 0; i < count; ++i) {
        const QString name = m_library->brush(i)->description();
        // The shown text may be elided, the tool tip keeps the whole name.
        m_selectBrushActions.at(i)->setText(metrics.elidedText(name, Qt::ElideRight, room));
        m_selectBrushActions.at(i)->setToolTip(tr("Select brush: %1").arg(name));
    }
}

QString MBrushCommands::missingEngine(const MBrush *brush) const
{
    // Returns the engine id a brush names when the canvas's effect library does not find it, else
    // an empty string. A null brush or an id that is blank after trimming gives empty; " ink " is
    // trimmed to "ink", and if "ink" is not found, "ink" is returned. With no effect library at
    // all, any non-blank id is returned.
    const QString id = brush ? brush->shaderId().trimmed() : QString();
    const MShaderList *effects = m_view->canvas()->effects();
    return id.isEmpty() || (effects && effects->find(id)) ? QString() : id;
}

void MBrushCommands::tellBrushesWithoutEngine()
{
    QStringList lines;
    // Every row of the library is checked, one line per brush whose engine is missing.
    for (int row = 0; row < m_library->rowCount(); ++row) {
        const MBrush *brush = m_library->brush(row);
        const QString id = missingEngine(brush);
        if (!id.isEmpty())
            lines << tr("%1/%2: the engine %3").arg(brush->group(), brush->description(), id);
    }
    // When every engine is present, nothing is logged or shown.
    if (lines.isEmpty())
        return;
    MLogger::log(QStringLiteral("Brushes without their engine: %1").arg(lines.join(QStringLiteral("; "))));
    MWidgetUtility::showMessage(QMessageBox::Warning, tr("Brush"),
                                tr("These brushes cannot be used: their engines are not in the effect library. "
                                   "Their files keep the engines' ids, and the brushes paint again once the "
                                   "engines are back:\n%1")
                                    .arg(lines.join(QLatin1Char('\n'))));
}

void MBrushCommands::selectBrushByShortcut()
{
    // The row comes from whichever select-brush action fired; a call not made by an action does
    // nothing.
    auto *action = qobject_cast<QAction *>(sender());
    if (!action)
        return;
    MBrushList *brushes = m_library;
    brushes->setCurrentRow(action->data().toInt());
    // The eraser action is set to the eraser state of the brush now current.
    if (auto *brush = qobject_cast<MBrush *>(brushes->current()))
        ui.actionEraserMode->setChecked(brush->eraser());
}

// Ids are compared trimmed and upper-cased, so an order that differs only in case or spacing, such
// as "ab1 " against "AB1", asks for no restart.
void MBrushCommands::sortBrushes()
{
    // The library loads only the brushes its order names, at the next start:
    // rows moved and moved back leave nothing to restart for.
    const auto ids = [this] {
        QStringList order;
        for (const QString &id : m_library->order())
            order << id.trimmed().toUpper();
        return order;
    };
    const QStringList before = ids();
    DSortList dialog(m_library, m_window);
    // The restart is only asked for, by signal, when the dialog was accepted and the order of ids
    // differs from before.
    if (dialog.exec() == QDialog::Accepted && ids() != before)
        emit restartWanted(tr("You must restart the application to apply these changes."));
}

void MBrushCommands::clearColorHisto()
{
    // Emptying the history signals nothing: the strip that shows it is told here.
    m_colorWidget->colors()->clear();
    m_colorWidget->colorListWidget()->update();
}

void MBrushCommands::colorPickerTool()
{
    // Made on first use and kept for later picks.
    if (!m_picker)
        m_picker = std::make_unique<MColorPickerTool>();
    MColorPickerTool *picker = m_picker.get();
    // The colour list is handed over again on each use.
    picker->setColors(m_colorWidget->colors());
    // Lit while the picker is armed and out once it goes, however the pick ends.
    ui.actionColorPickerTool->setChecked(true);
    // This runs on every use: UniqueConnection keeps a single connection, so colorPickerClosed
    // runs once per close and not once per earlier pick.
    connect(picker, &QDialog::finished, this, &MBrushCommands::colorPickerClosed, Qt::UniqueConnection);
    picker->activate();
}

void MBrushCommands::colorPickerClosed()
{
    ui.actionColorPickerTool->setChecked(false);
}

void MBrushCommands::colorConverter()
{
    DColorUtility dialog(m_window);
    // It converts the colour the painter paints with, until another is typed.
    dialog.setColor(m_colorWidget->colors()->currentColor());
    // A colour typed in the dialog becomes the current painting colour; qOverload picks the
    // setColor that also takes the keyboard modifiers.
    connect(&dialog, &DColorUtility::setBrushColor, m_colorWidget->colors(),
            qOverload<const QColor &, Qt::KeyboardModifiers>(&MColorList::setColor));
    connect(&dialog, &DColorUtility::addColorToPalette, m_colorPaletteWidget, &MColorPaletteWidget::prependColor);
    // The dialog learns from the palette whether it may add to it.
    dialog.setPaletteRefusal(m_colorPaletteWidget->changeRefusal());
    dialog.exec();
}

void MBrushCommands::textureGenerator()
{
    // Modal; nothing is read back from it when it closes.
    DTextureGenerator dialog(m_window);
    dialog.exec();
}

void MBrushCommands::validateBrushActions()
{
    // Both system-folder actions are always hidden and disabled here, before anything else is
    // checked.
    for (QAction *action : {ui.actionCopy_brush_to_system_directory, ui.actionRemove_brush_from_system_directory}) {
        action->setVisible(false);
        action->setEnabled(false);
    }
    // With no current brush, the other actions keep the state they had.
    const MBrush *brush = m_library->currentBrush();
    if (!brush)
        return;
    // A brush with a system file cannot be deleted but can be restored; one without can be deleted
    // but not restored. Resetting the engine needs a brush that names one.
    const bool system = brush->systemFileExists();
    ui.actionDelete_brush->setEnabled(!system);
    ui.actionRestore_brush->setEnabled(system);
    ui.actionReset_brush_engine->setEnabled(!brush->shaderId().isEmpty());
}

void MBrushCommands::newBrush()
{
    // Proposes the group "new group" and a description the library supplies from "new brush".
    DBrushName dialog(m_library, tr("new group"), m_library->freeDescription(tr("new group"), tr("new brush")), m_window);
    dialog.setWindowTitle(tr("New brush"));
    if (dialog.exec() != QDialog::Accepted)
        return;
    // On failure the library writes its reason here, shown as the message's details.
    QString why;
    if (m_library->createBrushNamed(dialog.group(), dialog.description(), &why))
        reportBrushAdded(dialog.group(), dialog.description());
    else
        reportBrushNotSaved(dialog.group(), dialog.description(), why);
}

void MBrushCommands::duplicateBrush()
{
    const MBrush *brush = m_library->currentBrush();
    if (!brush)
        return;
    // A copy starts in the same group, its proposed description supplied from the original's with
    // " - copy" added.
    DBrushName dialog(m_library, brush->group(),
                      m_library->freeDescription(brush->group(), tr("%1 - copy").arg(brush->description())), m_window);
    dialog.setWindowTitle(tr("Duplicate brush"));
    if (dialog.exec() != QDialog::Accepted)
        return;
    QString why;
    if (m_library->createBrush(brush, dialog.group(), dialog.description(), &why))
        reportBrushAdded(dialog.group(), dialog.description());
    else
        reportBrushNotSaved(dialog.group(), dialog.description(), why);
}

void MBrushCommands::reportBrushAdded(const QString &group, const QString &name)
{
    MWidgetUtility::showMessage(QMessageBox::Information, tr("Brush"), tr("The brush %1/%2 is added.").arg(group, name));
}

void MBrushCommands::renameBrush()
{
    MBrush *brush = m_library->currentBrush();
    if (!brush)
        return;
    // System brushes keep their names; the painter is pointed to duplicating instead.
    if (brush->systemFileExists()) {
        MWidgetUtility::showMessage(QMessageBox::Critical, tr("Brush"), tr("You can't rename a system brush."),
                              QMessageBox::Ok, QMessageBox::NoButton,
                              tr("Only the user brushes can be renamed. Duplicate the current brush to get a user "
                                 "version and rename it."));
        return;
    }
    DBrushName dialog(m_library, brush->group(), brush->description(), m_window, brush);
    dialog.setWindowTitle(tr("Rename brush"));
    if (dialog.exec() != QDialog::Accepted)
        return;
    // Kept so the brush can take its old names back if the save fails.
    const QString oldGroup = brush->group();
    const QString oldName = brush->description();
    // The same names again: the file is left as it is.
    if (dialog.group() == oldGroup && dialog.description() == oldName) {
        MWidgetUtility::showMessage(QMessageBox::Information, tr("Brush"),
                                    tr("The brush keeps its name %1/%2: nothing was changed.").arg(oldGroup, oldName));
        return;
    }
    // Set on the brush before it is written, since reportBrushSave saves the brush as it stands.
    brush->setDescription(dialog.description());
    brush->setGroup(dialog.group());
    if (!reportBrushSave(brush)) {
        // The library keeps the names its file holds.
        brush->setDescription(oldName);
        brush->setGroup(oldGroup);
        return;
    }
    // Only after a successful save: the brush is reloaded, the dock title and preview redone, the
    // order file rewritten and the list panel repainted.
    brush->reload();
    showBrushTitle();
    MBrushPreviewRenderer::update(brush);
    // The order file carries the names beside the ids.
    m_library->setOrder(m_library->order());
    m_brushWidget->brushListWidget()->panel()->update();
    MWidgetUtility::showMessage(QMessageBox::Information, tr("Brush"), tr("The brush is renamed."));
}

void MBrushCommands::deleteBrush()
{
    MBrushList *brushes = m_library;
    const MBrush *brush = brushes->currentBrush();
    if (!brush)
        return;
    if (brush->systemFileExists()) {
        MWidgetUtility::showMessage(QMessageBox::Critical, tr("Brush"),
                              tr("You can't remove a system brush! Use the sort brushes function to show or hide "
                                 "system brushes."));
        return;
    }
    // Refused when a single brush is left, so the library never becomes empty through this
    // command.
    if (brushes->rowCount() == 1) {
        MWidgetUtility::showMessage(QMessageBox::Critical, tr("Brush"), tr("You can't remove the last brush!"));
        return;
    }
    const QString group = brush->group();
    const QString name = brush->description();
    // Cancel is the default button: nothing is removed unless Ok is chosen.
    if (MWidgetUtility::showMessage(QMessageBox::Question, tr("Delete brush"),
                              tr("Are you sure you want to delete the brush %1/%2?").arg(group, name),
                              QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Cancel)
        != QMessageBox::Ok)
        return;
    // Removed by id; a false result is told to the painter as an error.
    if (brushes->removeBrushById(brush->id()))
        MWidgetUtility::showMessage(QMessageBox::Information, tr("Brush"), tr("The brush %1/%2 is removed.").arg(group, name));
    else
        MWidgetUtility::showMessage(QMessageBox::Critical, tr("Brush"),
                              tr("An error has occurred during brush %1/%2 suppression.").arg(group, name));
}

void MBrushCommands::editBrushQuickSettings()
{
    MBrush *brush = m_library->currentBrush();
    if (!brush)
        return;
    DQuickSettings dialog(m_window);
    dialog.setSettings(brush->quickSettings());
    // Nothing is written when the dialog is cancelled or the settings come back unchanged.
    if (dialog.exec() != QDialog::Accepted || dialog.settings() == brush->quickSettings())
        return;
    brush->setQuickSettings(dialog.settings());
    // The message passed here is the one given when the save went into the painter's own copy of a
    // system brush.
    reportBrushSave(brush, tr("The quick settings are saved in your own copy of the system brush %1/%2."));
    showBrushSettings();
}

void MBrushCommands::importBrushFile()
{
    const QString path = MWidgetUtility::askOpenFileName(
        tr("Import brush"), MSettings::instance()->lastFilesDir(),
        tr("Brush files (*.%1)").arg(m_library->extension()) + QStringLiteral(";;") + tr("All files (*.*)"));
    if (path.isEmpty())
        return;
    // The folder is remembered even when the file chosen turns out not to be a brush.
    MSettings::instance()->set_lastFilesDir(QFileInfo(path).absolutePath());
    // Checked before import, so a file of another kind is logged and refused without the library
    // being touched.
    if (!MBrushList::isBrushFile(path)) {
        MLogger::log(QStringLiteral("Not a brush file: %1").arg(path));
        MWidgetUtility::showMessage(QMessageBox::Critical, tr("Brush"),
                                    tr("Error during file loading. Check if this file is a valid brush file and retry."),
                                    QMessageBox::Ok, QMessageBox::NoButton, path);
        return;
    }
    QStringList held;
    // A null result means the brush could not be saved; held receives the values the library held
    // to its limits.
    const MBrush *brush = m_library->importBrush(path, &held);
    if (!brush) {
        MWidgetUtility::showMessage(QMessageBox::Critical, tr("Brush"), tr("Unable to save the imported brush."),
                                    QMessageBox::Ok, QMessageBox::NoButton, path);
        return;
    }
    QString heldText;
    // A leading space so the held note can be appended to any of the messages below.
    if (!held.isEmpty())
        heldText = QLatin1Char(' ') + tr("Held to the library's limits: %1.").arg(held.join(QStringLiteral("; ")));
    // Engine present and nothing held: a plain notice. Engine present but values held: a warning
    // with the held note. Engine missing: logged, and a warning that also carries any held note.
    const QString engine = missingEngine(brush);
    if (engine.isEmpty()) {
        if (held.isEmpty())
            reportBrushAdded(brush->group(), brush->description());
        else
            MWidgetUtility::showMessage(QMessageBox::Warning, tr("Brush"),
                                        tr("The brush %1/%2 is added.").arg(brush->group(), brush->description())
                                            + heldText);
        return;
    }
    MLogger::log(QStringLiteral("Imported brush %1/%2 without its engine %3").arg(brush->group(), brush->description(), engine));
    MWidgetUtility::showMessage(QMessageBox::Warning, tr("Brush"),
                                tr("The brush %1/%2 is added. Its engine %3 is not in the effect library: the brush "
                                   "keeps it, and cannot be used until the engine is there.")
                                        .arg(brush->group(), brush->description(), engine)
                                    + heldText);
}

void MBrushCommands::saveSelectionAsTexturedBrush()
{
    MCanvas *canvas = m_view->canvas();
    // With no selection, the painter may take the current layer's bounding rectangle instead,
    // provided checkCurrentLayer accepts the current layer.
    if (canvas->selection()->path().isEmpty()) {
        if (MWidgetUtility::showMessage(QMessageBox::Question, QString(),
                                  tr("The selection area is empty. Do you want to select the current layer bounding "
                                     "rect?"),
                                  QMessageBox::Ok | QMessageBox::Cancel)
            != QMessageBox::Ok)
            return;
        if (!m_layers.checkCurrentLayer())
            return;
        canvas->selectLayerBoundingRect(canvas->layers()->current());
    }
    DSelectionToBrush dialog(canvas->selection(), canvas->paper(), canvas->renderer(), m_library, m_window);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // Settings are saved only when the dialog was accepted; the list panel is repainted
    // afterwards.
    dialog.saveSettings();
    m_brushWidget->brushListWidget()->panel()->update();
}

// Hidden: the system folder is the installation's.
void MBrushCommands::copyBrushToSystemDirectory() {}
void MBrushCommands::removeBrushFromSystemDirectory() {}

// True when DBrushSettings saved the brush; otherwise the reason is shown and false returned, so
// the caller can undo the change it made to the brush.
bool MBrushCommands::reportBrushSave(MBrush *brush, const QString &copied, const QString &done)
{
    QString why;
    if (DBrushSettings::saveBrushTold(brush, copied, done, &why))
        return true;
    reportBrushNotSaved(brush->group(), brush->description(), why);
    return false;
}

void MBrushCommands::reportBrushNotSaved(const QString &group, const QString &name, const QString &why)
{
    MWidgetUtility::showMessage(QMessageBox::Critical, tr("Brush"), tr("Unable to save the brush %1/%2.").arg(group, name),
                          QMessageBox::Ok, QMessageBox::NoButton, why);
}

void MBrushCommands::selectBrush()
{
    // A current item that is not an MBrush leaves the selection and the remembered brush as they
    // were.
    auto *brush = qobject_cast<MBrush *>(m_library->current());
    if (!brush)
        return;
    // Going from brush A to brush B stores A's radius under A's id; selecting A again stores
    // nothing.
    if (brush != m_selectedBrush)
        rememberRadius(m_selectedBrush);
    m_selectedBrush = brush;
    showBrushTitle();
    // Choosing a brush also switches the view to the brush tool.
    m_view->tools()->activate(MTool::BrushTool, true);
    ui.actionEraserMode->setChecked(brush->eraser());
    m_brushSettingsWidget->setBrush(brush);
}

void MBrushCommands::showBrushTitle()
{
    if (m_selectedBrush)
        ui.brushDockWidget->setWindowTitle(tr("Brush - %1").arg(m_selectedBrush->description()));
}

void MBrushCommands::eraserMode(bool checked)
{
    if (auto *brush = qobject_cast<MBrush *>(m_library->current()))
        brush->setEraser(checked);
}

void MBrushCommands::stepBrushRadius(bool increase)
{
    auto *brush = qobject_cast<MBrush *>(m_library->current());
    if (!brush)
        return;
    // Up by 20% capped at the radius setting's maximum, down by 20% floored at 1 pixel. From 10:
    // up gives 12, down gives 8; from 1.1 down gives 0.88, raised to 1.0; with a maximum of 100,
    // 90 up gives 100.
    const double maximum = MBrushSettingInfoList::info(MEnum::bsRadius)->maximum();
    brush->setRadius(increase ? qMin(brush->radius() * 1.2, maximum) : qMax(brush->radius() * 0.8, 1.0));
    // The dock's editor follows the brush it shows.
    m_brushSettingsWidget->fieldPanel()->valuesToWidgets();
    m_view->updateCursor();
    // Shown with two decimals, such as "Brush radius: 12.00 px.".
    m_view->setText(tr("Brush radius: %1 px.").arg(QString::asprintf("%3.2f", brush->radius())));
}

namespace {
// The settings group whose keys are brush ids and whose values are their radii.
const char *const kRadiusGroup = "BrushRadius";
} // namespace

// The current brush's radius, stored under its id; a current item that is not an MBrush stores
// nothing.
void MBrushCommands::rememberBrushRadius()
{
    rememberRadius(qobject_cast<MBrush *>(m_library->current()));
}

void MBrushCommands::rememberRadius(MBrush *brush)
{
    // The id is the settings key: a brush without one has nothing to be stored under.
    if (!brush || brush->id().isEmpty())
        return;
    MSettings *settings = MSettings::instance();
    settings->beginGroup(QLatin1String(kRadiusGroup));
    settings->setValue(brush->id(), brush->radius());
    settings->endGroup();
}

// Each brush with a stored radius takes it back, but only a number above zero and at most the
// radius maximum; a value such as 0, a negative number, one past the maximum or text that is no
// number leaves the brush's own radius.
void MBrushCommands::restoreRadii()
{
    MSettings *settings = MSettings::instance();
    settings->beginGroup(QLatin1String(kRadiusGroup));
    const double maximum = MBrushSettingInfoList::info(MEnum::bsRadius)->maximum();
    for (int row = 0; row < m_library->count(); ++row) {
        auto *brush = qobject_cast<MBrush *>(m_library->item(row));
        if (!brush || brush->id().isEmpty() || !settings->contains(brush->id()))
            continue;
        bool ok = false;
        const double radius = settings->value(brush->id()).toDouble(&ok);
        if (ok && radius > 0.0 && radius <= maximum)
            brush->setRadius(radius);
    }
    settings->endGroup();
}

void MBrushCommands::increaseBrushRadius() { stepBrushRadius(true); }
void MBrushCommands::decreaseBrushRadius() { stepBrushRadius(false); }

void MBrushCommands::lockBrushControlPoints(bool checked)
{
    // The lock is set on the grid, symmetry and perspective tools; a tool the view does not have
    // is skipped.
    for (int id : {int(MTool::GridTool), int(MTool::SymmetryTool), int(MTool::PerspectiveTool)}) {
        if (MTool *tool = m_view->tools()->tool(id))
            tool->set_locked(checked);
    }
}

void MBrushCommands::editBrushSettings()
{
    auto *brush = qobject_cast<MBrush *>(m_library->current());
    if (!brush)
        return;
    {
        // The dialog lives in its own scope, so it is closed and destroyed before the dock and the
        // list are refreshed.
        DBrushSettings dialog(m_window);
        dialog.setBrush(brush);
        dialog.exec();
    }
    showBrushSettings();
    m_brushWidget->update();
}

void MBrushCommands::resetBrushSettings()
{
    // The settings dock resets the brush; the brush dock is repainted to match.
    m_brushSettingsWidget->resetBrushSettings();
    m_brushWidget->update();
}

void MBrushCommands::loadBrushTexture()
{
    auto *brush = qobject_cast<MBrush *>(m_library->current());
    if (!brush)
        return;
    // A copy of the brush as it was, put back if the new texture cannot be saved.
    MBrush before;
    before.copyFrom(brush);
    if (!DBrushSettings::loadBrushTextureFile(brush))
        return;
    MBrushPreviewRenderer::update(brush);
    // A texture its file does not hold would be gone at the next start.
    if (!reportBrushSave(brush, tr("The brush texture is saved in your own copy of the system brush %1/%2."))) {
        brush->copyFrom(&before);
        MBrushPreviewRenderer::update(brush);
    }
    m_brushSettingsWidget->setBrush(brush);
    m_brushWidget->update();
}

void MBrushCommands::restoreBrush()
{
    auto *brush = qobject_cast<MBrush *>(m_library->current());
    if (!brush)
        return;
    // Only a brush with a system file has a default to go back to.
    if (!brush->systemFileExists()) {
        MWidgetUtility::showMessage(QMessageBox::Critical, tr("Brush settings"),
                              tr("Only system brushes can be reset to system default."));
        return;
    }
    brush->restore();
    const QString copy = brush->userFilePath();
    // If the painter's copy is still on disk after the restore, the painter is told that it could
    // not be removed.
    if (QFileInfo::exists(copy))
        MWidgetUtility::showMessage(QMessageBox::Critical, tr("Brush settings"),
                                    tr("Unable to restore the brush %1/%2 to system default.")
                                        .arg(brush->group(), brush->description()),
                                    QMessageBox::Ok, QMessageBox::NoButton,
                                    tr("Your copy of it, %1, could not be removed.").arg(copy));
    // The preview and the settings are redone whether or not the copy was removed.
    MBrushPreviewRenderer::update(brush);
    showBrushSettings();
    m_brushWidget->update();
}

void MBrushCommands::showBrushSettings()
{
    MBrush *brush = m_library->currentBrush();
    if (!brush)
        return;
    m_brushSettingsWidget->setBrush(brush);
    // Its eraser setting and engine may have changed with it.
    ui.actionEraserMode->setChecked(brush->eraser());
    // A brush edited or restored may now have or lack a system file or engine, so the actions are
    // checked again.
    validateBrushActions();
}
