#include "meffectcommands.h"

#include "mbrushcommands.h"
#include "mbrushpreviewrenderer.h"
#include "mlayercommands.h"
#include "mlayerlistmodel.h"
#include "dbrushengine.h"
#include "dshader.h"
#include "dshadername.h"
#include "dshaderparams.h"
#include "mbrush.h"
#include "mbrushlist.h"
#include "mbrushwidget.h"
#include "mcanvas.h"
#include "mlayerstack.h"
#include "mpaintengine.h"
#include "msettings.h"
#include "mshader.h"
#include "mshaderlist.h"
#include "mshaderprogramlist.h"
#include "mshaderstream.h"
#include "msloweffects.h"
#include "mtexturelayer.h"
#include "mutility.h"
#include "mwidgetutility.h"
#include "mwidget.h"

#include <QAction>
#include <QDockWidget>
#include <QEvent>
#include <QFileInfo>
#include <QMainWindow>
#include <QMenu>
#include <QTimer>

#include <memory>
#include <utility>

MEffectCommands::MEffectCommands(QMainWindow *window, const Form &form, MWidget *view, MBrushWidget *brushWidget,
                                 MLayerCommands &layers, MBrushCommands &brushes, MShaderList *effects,
                                 MSnippetList *snippets)
    : QObject(window)
    , m_window(window)
    , m_effects(effects)
    , m_snippets(snippets)
    , ui(form)
    , m_view(view)
    , m_brushWidget(brushWidget)
    , m_layers(layers)
    , m_brushes(brushes)
{
    // Effect actions follow the current layer, its effect and the chosen effect.
    MCanvas *canvas = m_view->canvas();
    connect(canvas, &MCanvas::currentRowChanged, this, &MEffectCommands::validateShaderActions);
    connect(canvas->layerModel(), &QAbstractItemModel::dataChanged, this, &MEffectCommands::validateShaderActions);
    connect(ui.menuEffects, &QMenu::aboutToShow, this, &MEffectCommands::validateShaderActions);
    connect(m_effects, &MShaderList::currentRowChanged, this, &MEffectCommands::validateShaderActions);
    connect(m_view, &MWidget::editShaderParams, this, &MEffectCommands::editLayerShaderParams);
    connect(canvas->paintEngine(), &MPaintEngine::effectSwitchedOff, this, &MEffectCommands::tellEffectSwitchedOff);

    const QList<QPair<QAction *, void (MEffectCommands::*)()>> commands{
        {ui.actionEdit_layer_effect_settings, &MEffectCommands::editLayerEffectSettings},
        {ui.actionPreviewShader, &MEffectCommands::previewShader},
        {ui.actionShowHideShaderPreview, &MEffectCommands::showHideShaderPreview},
        {ui.actionRemoveShaderPreview, &MEffectCommands::removeShaderPreview},
        {ui.actionRasterizeShader, &MEffectCommands::rasterizeShader},
        {ui.actionRename_effect, &MEffectCommands::renameEffect},
        {ui.actionImport_effect, &MEffectCommands::importEffect},
        {ui.actionNewShader, &MEffectCommands::newEffect},
        {ui.actionDuplicateShader, &MEffectCommands::duplicateEffect},
        {ui.actionEditShader, &MEffectCommands::editEffect},
        {ui.actionRemoveShader, &MEffectCommands::removeEffect},
        {ui.actionSet_effect_thumbnail, &MEffectCommands::setEffectThumbnail},
        {ui.actionNew_brush_engine, &MEffectCommands::newBrushEngine},
        {ui.actionEdit_brush_engine, &MEffectCommands::editBrushEngine},
        {ui.actionDuplicate_brush_engine, &MEffectCommands::duplicateBrushEngine},
        {ui.actionRename_brush_engine, &MEffectCommands::renameBrushEngine},
        {ui.actionSet_brush_engine, &MEffectCommands::assignBrushEngine},
        {ui.actionReset_brush_engine, &MEffectCommands::resetBrushEngine},
        {ui.actionDelete_brush_engine, &MEffectCommands::deleteBrushEngine},
    };
    for (const auto &command : commands)
        connect(command.first, &QAction::triggered, this, command.second);
    validateShaderActions();
}

MEffectCommands::~MEffectCommands()
{
    if (m_shaderEditor)
        m_shaderEditor->removeEventFilter(this);
    delete m_pendingShader;
}

namespace {
// Gives the brush's file the engine (empty: none) and a preview drawn with
// it, through a fresh copy of the file, so that unsaved changes of the brush
// are not written; the brush takes the engine and the preview. False when the
// file could not be written.
bool saveBrushWithEngine(MBrush *brush, const QString &engineId, const MShaderList *effects)
{
    MBrush fresh;
    fresh.setEffects(effects);
    const QString userFile = brush->userFilePath();
    fresh.loadFromFile(QFileInfo::exists(userFile) ? userFile : brush->systemFilePath());
    fresh.set_shaderId(engineId, effects);
    MBrushPreviewRenderer::update(&fresh);
    const bool saved = fresh.saveToFile(userFile);
    brush->set_shaderId(engineId, effects);
    brush->setPreview(fresh.preview());
    return saved;
}
} // namespace

QString MEffectCommands::commandName(const QAction *command)
{
    // Named with its key: a key pressed over the page says which command it ran.
    QString name = command->text().remove(QLatin1Char('&'));
    const QString key = command->shortcut().toString(QKeySequence::NativeText);
    if (!key.isEmpty())
        name += QStringLiteral(" (%1)").arg(key);
    return name;
}

MShader *MEffectCommands::currentEffect(const QAction *command) const
{
    MShaderList *library = m_effects;
    MShader *shader = library->shaderAt(library->currentRow());
    if (shader && shader->type() == MShader::EffectShader)
        return shader;
    if (command)
        MWidgetUtility::showMessage(QMessageBox::Warning, tr("Effects"),
                                    tr("%1 works on the effect chosen in the Effects panel, and no effect is "
                                       "chosen there: choose one first.")
                                        .arg(commandName(command)));
    return nullptr;
}

void MEffectCommands::validateShaderActions()
{
    MTextureLayer *layer = m_view->layers()->current();
    ui.thumbnailDockWidget->setWindowTitle(layer ? tr("Thumbnail: %1").arg(layer->name())
                                                  : tr("Thumbnail (no current layer)"));
    const bool hasEffect = layer && layer->hasShader();
    for (QAction *action : {ui.actionShowHideShaderPreview, ui.actionRemoveShaderPreview, ui.actionRasterizeShader,
                            ui.actionEdit_layer_effect_settings})
        action->setEnabled(hasEffect);
    ui.actionPreviewShader->setEnabled(layer && currentEffect());
    if (hasEffect)
        ui.actionShowHideShaderPreview->setText(layer->isShaderActive() ? tr("Hide effect") : tr("Show effect"));
}

void MEffectCommands::tellEffectSwitchedOff(const QString &id)
{
    // One frame may switch several effects off, one signal each: the
    // painter is told once, of every layer the view shows without its effect.
    if (m_switchedOff.contains(id))
        return;
    m_switchedOff.append(id);
    if (m_switchedOff.size() > 1)
        return;
    QTimer::singleShot(0, this, [this]() {
        const QStringList ids = std::exchange(m_switchedOff, {});
        MCanvas *canvas = m_view->canvas();
        QList<QPair<QString, QString>> off;
        for (int row = 0; row < canvas->layers()->count(); ++row) {
            const MTextureLayer *layer = canvas->layers()->at(row);
            if (!layer || !layer->hasShader() || !ids.contains(layer->shaderId())
                || !canvas->paintEngine()->slowEffects()->isSwitchedOff(layer->shaderState()))
                continue;
            const MShader *effect = m_effects->find(layer->shaderId());
            off.append({effect ? effect->group() + QLatin1Char('/') + effect->description() : layer->shaderId(),
                        layer->name()});
        }
        if (!off.isEmpty())
            m_view->tell(MSlowEffects::switchedOffText(off));
    });
}

void MEffectCommands::setShaderPreviewText()
{
    if (!m_layers.checkCurrentLayer())
        return;
    ui.actionShowHideShaderPreview->setText(m_view->layers()->current()->isShaderActive() ? tr("Hide effect")
                                                                                          : tr("Show effect"));
}

void MEffectCommands::openShaderParams(MShader *shader)
{
    MCanvas *canvas = m_view->canvas();
    MTextureLayer *layer = canvas->layers()->current();
    // A layer that takes no paint keeps its effect as it keeps its pixels.
    if (!layer || !shader || !m_view->canDraw(true) || !m_view->canUseEffect(shader))
        return;
    const int row = canvas->layers()->currentRow();
    // The dialog puts the effect on the layer as it opens.
    DShaderParams dialog(m_effects, shader, layer, m_window);
    canvas->refresh();
    bool recorded = false;
    const auto record = [&](const MShaderObject::ShaderState &shown) {
        if (!recorded && canvas->layers()->at(row) == layer)
            canvas->layerEdits()->updateLayerShader(row, dialog.entryState(), shown);
        recorded = true;
    };
    connect(&dialog, &DShaderParams::shaderValuesChanged, canvas, qOverload<>(&MCanvas::refresh));
    connect(&dialog, &DShaderParams::applyShader, this, [&]() {
        const MShaderObject::ShaderState previewed = layer->shaderState();
        // The preview goes into the pixels in the Apply's own step: a step
        // of its own would be undone first and change nothing that shows.
        if (m_view->canDraw(true) && canApplyEffect(layer)) {
            const MShaderObject::ShaderState entry = dialog.entryState();
            canvas->layerEdits()->applyEffect(&entry);
            validateShaderActions();
            recorded = canvas->layers()->at(row) != layer || !layer->hasShader();
        }
        // Refused or cancelled, the effect stays on the layer as "Ok" leaves it.
        record(previewed);
    });
    if (dialog.exec() == QDialog::Accepted)
        record(layer->shaderState());
    validateShaderActions();
}

void MEffectCommands::editLayerShaderParams()
{
    MTextureLayer *layer = m_view->layers()->current();
    if (!layer || !layer->hasShader())
        return;
    if (MShader *shader = m_effects->find(layer->shaderId()))
        openShaderParams(shader);
}

void MEffectCommands::setShaderParams()
{
    if (MShader *shader = currentEffect(ui.actionPreviewShader))
        openShaderParams(shader);
}

void MEffectCommands::editLayerEffectSettings()
{
    editLayerShaderParams();
}

void MEffectCommands::previewShader()
{
    setShaderParams();
}

void MEffectCommands::showHideShaderPreview()
{
    if (!m_layers.checkCurrentLayer())
        return;
    MTextureLayer *layer = m_view->layers()->current();
    layer->set_isShaderActive(!layer->isShaderActive());
    m_view->canvas()->refresh();
    setShaderPreviewText();
}

void MEffectCommands::removeShaderPreview()
{
    if (!m_layers.checkCurrentLayer())
        return;
    m_view->changeLayerEffect([this](MShaderObject *layer) { layer->set_shaderId(QString(), m_effects); });
    validateShaderActions();
}

bool MEffectCommands::canApplyEffect(const MTextureLayer *layer) const
{
    return !layer || m_view->canUseEffect(layer->shaderId());
}

void MEffectCommands::rasterizeShader()
{
    if (!m_view->canDraw(true) || !canApplyEffect(m_view->layers()->current()))
        return;
    m_view->canvas()->layerEdits()->applyEffect();
    validateShaderActions();
}

bool MEffectCommands::checkEffectNotInUse(MShader *shader)
{
    MCanvas *canvas = m_view->canvas();
    QList<MTextureLayer *> users;
    for (int row = 0; row < canvas->layers()->count(); ++row) {
        MTextureLayer *layer = canvas->layers()->at(row);
        if (layer && shader && layer->hasShader() && layer->shaderId().compare(shader->id(), Qt::CaseInsensitive) == 0)
            users << layer;
    }
    if (users.isEmpty())
        return true;
    // A layer that takes no paint keeps its effect as it keeps its pixels.
    for (MTextureLayer *layer : qAsConst(users)) {
        if (!layer->visible() || layer->locked()) {
            MViewPort::refuseDrawing(layer->visible() ? tr("the layer %1 is locked").arg(layer->name())
                                                      : tr("the layer %1 is hidden").arg(layer->name()));
            return false;
        }
    }
    const int choice = MWidgetUtility::askChoice({tr("Remove"), tr("Cancel")},
                                           tr("The effect is in use in the canvas. You can't delete or edit an "
                                              "active effect."),
                                           tr("Do you want to remove effect preview before?"), 1);
    if (choice != 0)
        return false;
    for (MTextureLayer *layer : users)
        layer->set_shaderId(QString(), m_effects);
    canvas->refresh();
    validateShaderActions();
    return true;
}

bool MEffectCommands::editShader(MShader *shader, bool readOnly)
{
    if (!shader)
        return false;
    if (!readOnly && m_effects->isSystemId(shader->id())) {
        const QString text = shader->type() == MShader::BrushShader
                                 ? tr("You can't edit a system brush engine. Duplicate the engine first and edit "
                                      "the duplicated version.")
                                 : tr("You can't edit a system effect. Duplicate the effect first and edit the "
                                      "duplicated version.");
        if (MWidgetUtility::askChoice({tr("View"), tr("Cancel")}, text, tr("Do you want to view the code in readonly mode?"),
                                     1)
            != 0)
            return false;
        readOnly = true;
    }
    if (!m_shaderEditor) {
        m_shaderEditor = new DShader(m_snippets, m_window);
        connect(m_shaderEditor, &DShader::shaderModified, this, &MEffectCommands::onShaderModified);
        m_shaderEditor->installEventFilter(this);
    }
    m_shaderEditor->setWindowModality(Qt::ApplicationModal);
    m_shaderEditor->setShader(shader);
    m_shaderEditor->setMode(readOnly ? DShader::ReadOnly : DShader::Editable);
    m_shaderEditor->show();
    return true;
}

bool MEffectCommands::eventFilter(QObject *watched, QEvent *event)
{
    // A new effect closed without ever being saved is dropped.
    if (watched == m_shaderEditor && event->type() == QEvent::Hide && m_pendingShader) {
        MShader *unsaved = m_pendingShader;
        m_pendingShader = nullptr;
        m_shaderEditor->setShader(nullptr);
        delete unsaved;
    }
    return QObject::eventFilter(watched, event);
}

void MEffectCommands::newShader(int type)
{
    const bool engine = type == MShader::BrushShader;
    DShaderName dialog(m_effects, type, tr("new group"), engine ? tr("new brush engine") : tr("new effect"), m_window);
    dialog.setWindowTitle(engine ? tr("New brush engine") : tr("New effect"));
    if (dialog.exec() != QDialog::Accepted)
        return;
    auto *shader = new MShader();
    shader->setLibrary(m_effects);
    shader->reset();
    shader->set_type(type);
    shader->set_group(dialog.group());
    shader->set_description(dialog.description());
    delete m_pendingShader;
    m_pendingShader = shader;
    if (!editShader(shader, false)) {
        m_pendingShader = nullptr;
        delete shader;
    }
}

void MEffectCommands::duplicateShader(MShader *shader)
{
    if (!shader)
        return;
    DShaderName dialog(m_effects, shader->type(), shader->group(), tr("%1 - copy").arg(shader->description()), m_window);
    dialog.setWindowTitle(shader->type() == MShader::BrushShader ? tr("Duplicate brush engine") : tr("Duplicate effect"));
    if (dialog.exec() != QDialog::Accepted)
        return;
    auto *copy = new MShader();
    copy->setLibrary(m_effects);
    copy->reset();
    copy->copy(shader);
    copy->set_group(dialog.group());
    copy->set_description(dialog.description());
    if (!copy->save()) {
        MWidgetUtility::showMessage(QMessageBox::Critical, tr("Effects"), tr("Error: unable to save the effect."));
        delete copy;
        return;
    }
    m_effects->append(copy);
    editShader(copy, false);
}

void MEffectCommands::renameShader(MShader *shader)
{
    if (!shader)
        return;
    if (m_effects->isSystemId(shader->id())) {
        MWidgetUtility::showMessage(QMessageBox::Critical, tr("Effects"),
                              shader->type() == MShader::BrushShader ? tr("You can't rename a system brush engine.")
                                                                     : tr("You can't rename a system effect."));
        return;
    }
    DShaderName dialog(m_effects, shader->type(), shader->group(), shader->description(), m_window, shader);
    dialog.setWindowTitle(shader->type() == MShader::BrushShader ? tr("Rename brush engine") : tr("Rename effect"));
    if (dialog.exec() != QDialog::Accepted)
        return;
    shader->set_group(dialog.group());
    shader->set_description(dialog.description());
    if (!shader->save())
        MWidgetUtility::showMessage(QMessageBox::Critical, tr("Effects"), tr("Error: unable to save the effect."));
}

void MEffectCommands::onShaderModified(MShader *shader, bool saved)
{
    if (!shader)
        return;
    if (shader == m_pendingShader) {
        m_pendingShader = nullptr;
        m_effects->append(shader);
    }
    // The programs follow the source stored, compiled or not: nothing may
    // go on drawing with the program of an older source.
    MCanvas *canvas = m_view->canvas();
    canvas->shaderProgramList()->updateShader(shader->id());
    if (shader->type() == MShader::EffectShader) {
        canvas->matchLayerEffects();
        canvas->refresh();
        return;
    }
    // The brush previews' programs too, whatever library the last preview
    // was drawn with: the engine is this library's.
    MShaderProgramList *previews = MShaderProgramList::scratchList();
    previews->setEffects(m_effects);
    previews->updateShader(shader->id());
    if (!saved)
        return;
    MBrushList *brushes = m_brushes.library();
    bool currentUsesIt = false;
    for (int row = 0; row < brushes->rowCount(); ++row) {
        MBrush *brush = brushes->brush(row);
        if (!brush || brush->shaderId().compare(shader->id(), Qt::CaseInsensitive) != 0)
            continue;
        saveBrushWithEngine(brush, shader->id(), m_effects);
        currentUsesIt = currentUsesIt || brush == brushes->currentBrush();
    }
    m_brushWidget->update();
    if (currentUsesIt)
        m_brushes.showBrushSettings();
}

void MEffectCommands::renameEffect()
{
    renameShader(currentEffect(ui.actionRename_effect));
}

void MEffectCommands::importEffect()
{
    MSettings *settings = MSettings::instance();
    const QString path = MWidgetUtility::askOpenFileName(
        tr("Import effect"), MUtility::lastFilesDirectory(),
        tr("Effects files (*.%1)").arg(QStringLiteral("kxs")) + QStringLiteral(";;") + tr("All files (*.*)"));
    if (path.isEmpty())
        return;
    settings->set_lastFilesDir(MUtility::fileDirectory(path));
    auto shader = std::make_unique<MShader>();
    shader->setLibrary(m_effects);
    MShaderStream stream(shader.get());
    stream.setChecked(true);
    if (!stream.loadFromJsonFile(path)) {
        MWidgetUtility::showMessage(QMessageBox::Critical, tr("Effects"),
                                    tr("Error: unable to load %1: %2.").arg(path, stream.errorString()));
        return;
    }
    if (shader->type() != MShader::EffectShader) {
        MWidgetUtility::showMessage(QMessageBox::Critical, tr("Effects"), tr("This file does not contain an effect."),
                                    QMessageBox::Ok, QMessageBox::NoButton, path);
        return;
    }
    MShaderList *library = m_effects;
    // Two entries of one name could not be told apart in the lists.
    if (library->findNamed(shader->type(), shader->group(), shader->description())) {
        MWidgetUtility::showMessage(QMessageBox::Critical, tr("Effects"),
                                    tr("Error: unable to load %1: the library already has an effect %2.")
                                        .arg(path, shader->group() + QLatin1Char('/') + shader->description()));
        return;
    }
    // The file's id is kept unless it would replace an effect of the library.
    if (!MParamList::isItemId(shader->id()) || library->rowOfId(shader->id()) >= 0
        || library->isSystemId(shader->id()))
        shader->set_id(MParamList::newItemId());
    if (!shader->save()) {
        MWidgetUtility::showMessage(QMessageBox::Critical, tr("Effects"), tr("Error: unable to save the effect."));
        return;
    }
    MShader *imported = shader.release();
    library->append(imported);
    // A layer that kept this effect while the library lacked it shows it now.
    m_view->canvas()->matchLayerEffects();
    const int choice = MWidgetUtility::askChoice({tr("edit"), tr("do not edit")},
                                           tr("Effect %1 loaded.").arg(imported->group() + QLatin1Char('/')
                                                                       + imported->description()),
                                           tr("Do you want to edit the effect source?"), 1);
    if (choice == 0 && editShader(imported, false))
        imported->save();
}

void MEffectCommands::newEffect()
{
    newShader(MShader::EffectShader);
}

void MEffectCommands::duplicateEffect()
{
    duplicateShader(currentEffect(ui.actionDuplicateShader));
}

void MEffectCommands::editEffect()
{
    MShader *shader = currentEffect(ui.actionEditShader);
    if (shader && checkEffectNotInUse(shader))
        editShader(shader, false);
}

void MEffectCommands::removeEffect()
{
    MShader *shader = currentEffect(ui.actionRemoveShader);
    if (!shader)
        return;
    MShaderList *library = m_effects;
    if (library->isSystemId(shader->id())) {
        MWidgetUtility::showMessage(QMessageBox::Warning, tr("Effects"),
                                    tr("%1 deletes the effect chosen in the Effects panel, and \"%2\" comes with "
                                       "KalmiDraw: it cannot be deleted.")
                                        .arg(commandName(ui.actionRemoveShader), shader->description()),
                                    QMessageBox::Ok, QMessageBox::NoButton,
                                    tr("Only the effects you made, duplicated or imported can be deleted."));
        return;
    }
    if (!checkEffectNotInUse(shader))
        return;
    if (!MWidgetUtility::askConfirmation(tr("Delete"), tr("Do you confirm the suppression?"),
                                   tr("Effect %1").arg(shader->description())))
        return;
    library->remove(shader->id());
    validateShaderActions();
}

void MEffectCommands::setEffectThumbnail()
{
    if (!m_layers.checkCurrentLayer())
        return;
    MShader *shader = currentEffect(ui.actionSet_effect_thumbnail);
    if (!shader)
        return;
    if (m_effects->isSystemId(shader->id())) {
        MWidgetUtility::showMessage(QMessageBox::Critical, tr("Effects"),
                                    tr("You can't set the thumbnail of a system effect."), QMessageBox::Ok,
                                    QMessageBox::NoButton,
                                    tr("Duplicate the effect first and set the thumbnail of the duplicated version."));
        return;
    }
    const QImage image = m_view->canvas()->renderer()->flattenedImage(QStringLiteral("basic"));
    if (image.isNull())
        return;
    shader->set_preview(image.scaled(128, 128, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    if (!shader->save())
        MWidgetUtility::showMessage(QMessageBox::Critical, tr("Effects"), tr("Error: unable to save the effect."));
}

MShader *MEffectCommands::chooseBrushEngine(const QAction *command)
{
    DBrushEngine dialog(m_effects, m_window);
    // One chooser serves five commands: its title says which one Ok does.
    dialog.setWindowTitle(command->text().remove(QLatin1Char('&')));
    return dialog.exec() == QDialog::Accepted ? dialog.shader() : nullptr;
}

void MEffectCommands::newBrushEngine()
{
    newShader(MShader::BrushShader);
}

void MEffectCommands::editBrushEngine()
{
    if (MShader *engine = chooseBrushEngine(ui.actionEdit_brush_engine))
        editShader(engine, false);
}

void MEffectCommands::duplicateBrushEngine()
{
    duplicateShader(chooseBrushEngine(ui.actionDuplicate_brush_engine));
}

void MEffectCommands::renameBrushEngine()
{
    renameShader(chooseBrushEngine(ui.actionRename_brush_engine));
}

void MEffectCommands::assignBrushEngine()
{
    if (!m_brushes.library()->currentBrush())
        return;
    if (MShader *engine = chooseBrushEngine(ui.actionSet_brush_engine))
        setBrushEngine(engine);
}

void MEffectCommands::resetBrushEngine()
{
    setBrushEngine(nullptr);
}

void MEffectCommands::setBrushEngine(MShader *engine)
{
    MBrush *brush = m_brushes.library()->currentBrush();
    if (!brush || !m_view->canUseEffect(engine))
        return;
    brush->set_shaderId(engine ? engine->id() : QString(), m_effects);
    MBrushPreviewRenderer::update(brush);
    m_brushes.reportBrushSave(brush, tr("The brush engine is saved in your own copy of the system brush %1/%2."),
                              engine ? tr("Brush engine %1 assigned to brush.").arg(engine->description())
                                     : tr("Brush engine reset."));
    m_brushes.showBrushSettings();
}

void MEffectCommands::deleteBrushEngine()
{
    MShader *engine = chooseBrushEngine(ui.actionDelete_brush_engine);
    if (!engine)
        return;
    MShaderList *library = m_effects;
    if (library->isSystemId(engine->id())) {
        MWidgetUtility::showMessage(QMessageBox::Warning, tr("Brush"), tr("You can't delete a system brush engine."));
        return;
    }
    MBrushList *brushes = m_brushes.library();
    QList<MBrush *> users;
    for (int row = 0; row < brushes->rowCount(); ++row) {
        MBrush *brush = brushes->brush(row);
        if (brush && brush->shaderId().compare(engine->id(), Qt::CaseInsensitive) == 0)
            users << brush;
    }
    const QString question = users.isEmpty()
                                 ? tr("Are you sure you want to delete the brush engine?")
                                 : tr("Are you sure you want to delete the brush engine (%n brush(es) using this "
                                      "engine)?",
                                      nullptr, users.size());
    if (MWidgetUtility::showMessage(QMessageBox::Question, tr("Delete brush engine"), question,
                              QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Cancel)
        != QMessageBox::Ok)
        return;
    QStringList unsaved;
    for (MBrush *brush : users) {
        if (!saveBrushWithEngine(brush, QString(), m_effects))
            unsaved << brush->group() + QLatin1Char('/') + brush->description();
    }
    library->remove(engine->id());
    m_brushWidget->update();
    m_brushes.showBrushSettings();
    if (unsaved.isEmpty())
        MWidgetUtility::showMessage(QMessageBox::Information, tr("Brush"), tr("Brush engine deleted."));
    else
        // Their files still name the engine; they load without one.
        MWidgetUtility::showMessage(QMessageBox::Warning, tr("Brush"), tr("Brush engine deleted."), QMessageBox::Ok,
                              QMessageBox::NoButton,
                              tr("These brushes could not be saved: %1").arg(unsaved.join(QStringLiteral(", "))));
}
