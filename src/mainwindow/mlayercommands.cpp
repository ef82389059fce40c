/*
 * Connects each layer action of the window's form to a handler that passes the command on to the
 * layer edits, and reads the layer stack only for the current layer and its row. Commands that act
 * on one layer first check that a layer is current, and otherwise show a box and do nothing.
 * Commands on all layers, adding a layer and stepping to the next or previous layer go straight to
 * the edits without that check.
 */
#include "mlayercommands.h"

#include "dlayeredit.h"
#include "mlayeredits.h"
#include "mlayerstack.h"
#include "mutility.h"
#include "mwidgetutility.h"

#include <QAction>
#include <QMainWindow>

MLayerCommands::MLayerCommands(QMainWindow *window, const Form &form, MLayerStack *layers, MLayerEdits *edits)
    : QObject(window)
    , m_layers(layers)
    , m_edits(edits)
    , ui(form)
{
    // Pairs each action with its handler so that one loop makes every connection. A new command
    // needs an entry in Form, a handler and a row here, or its action stays dead.
    const QList<QPair<QAction *, void (MLayerCommands::*)()>> commands{
        {ui.actionNewLayer, &MLayerCommands::newLayer},
        {ui.actionPrependLayer, &MLayerCommands::prependLayer},
        {ui.actionDuplicateLayer, &MLayerCommands::duplicateLayer},
        {ui.actionEditLayer, &MLayerCommands::editLayer},
        {ui.actionRemoveLayer, &MLayerCommands::removeLayer},
        {ui.actionShowLayer, &MLayerCommands::showLayer},
        {ui.actionLockLayer, &MLayerCommands::lockLayer},
        {ui.actionMergeLayerWithLower, &MLayerCommands::mergeLayerWithLower},
        {ui.actionMergeLayerWithUpper, &MLayerCommands::mergeLayerWithUpper},
        {ui.actionMoveLayerUp, &MLayerCommands::moveLayerUp},
        {ui.actionMoveLayerDown, &MLayerCommands::moveLayerDown},
        {ui.actionHideLayersExcept, &MLayerCommands::hideLayersExcept},
        {ui.actionShowAllLayers, &MLayerCommands::showAllLayers},
        {ui.actionHideAllLayers, &MLayerCommands::hideAllLayers},
        {ui.actionLockAllLayers, &MLayerCommands::lockAllLayers},
        {ui.actionUnlockAllLayers, &MLayerCommands::unlockAllLayers},
        {ui.actionNextLayer, &MLayerCommands::nextLayer},
        {ui.actionPreviousLayer, &MLayerCommands::previousLayer},
        {ui.actionRemoveEmptyLayers, &MLayerCommands::removeEmptyLayers},
    };
    for (const auto &command : commands)
        connect(command.first, &QAction::triggered, this, command.second);
}

// Reads only whether the stack has a current layer. A critical message box stands in for the
// command, so each caller just returns when this is false.
bool MLayerCommands::checkCurrentLayer()
{
    if (m_layers->current())
        return true;
    MWidgetUtility::showMessage(QMessageBox::Critical, tr("Layers"), tr("Please select a layer."));
    return false;
}

// Appending and prepending need no current layer, so they skip the check.
void MLayerCommands::newLayer() { m_edits->appendLayer(); }
void MLayerCommands::prependLayer() { m_edits->prependLayer(); }

void MLayerCommands::duplicateLayer()
{
    if (checkCurrentLayer())
        m_edits->duplicateLayer(m_layers->currentRow());
}

// The editor works on the stack and the edits directly, on the current row, just as the view's own
// request does for the row it names.
void MLayerCommands::editLayer()
{
    if (checkCurrentLayer())
        DLayerEdit::edit(m_layers, m_edits, m_layers->currentRow());
}

void MLayerCommands::removeLayer()
{
    if (checkCurrentLayer())
        m_edits->removeLayer(m_layers->currentRow());
}

void MLayerCommands::showLayer()
{
    if (checkCurrentLayer())
        m_edits->showLayer(m_layers->currentRow());
}

void MLayerCommands::lockLayer()
{
    if (checkCurrentLayer())
        m_edits->lockLayer(m_layers->currentRow());
}

void MLayerCommands::mergeLayerWithLower()
{
    // The lower layer is the row before the current one: with row 3 current, rows 2 and 3 are
    // merged.
    if (checkCurrentLayer())
        m_edits->mergeLayers(m_layers->currentRow() - 1, m_layers->currentRow());
}

void MLayerCommands::mergeLayerWithUpper()
{
    // The upper layer is the row after the current one: with row 3 current, rows 3 and 4 are
    // merged.
    if (checkCurrentLayer())
        m_edits->mergeLayers(m_layers->currentRow(), m_layers->currentRow() + 1);
}

void MLayerCommands::moveLayerUp()
{
    if (checkCurrentLayer())
        m_edits->moveUpLayer(m_layers->currentRow());
}

void MLayerCommands::moveLayerDown()
{
    if (checkCurrentLayer())
        m_edits->moveDownLayer(m_layers->currentRow());
}

void MLayerCommands::hideLayersExcept()
{
    if (checkCurrentLayer())
        m_edits->hideAllLayersExcept(m_layers->currentRow());
}

void MLayerCommands::showAllLayers() { m_edits->showAllLayers(); }
void MLayerCommands::hideAllLayers() { m_edits->hideAllLayers(); }
void MLayerCommands::lockAllLayers() { m_edits->lockAllLayers(); }
void MLayerCommands::unlockAllLayers() { m_edits->unlockAllLayers(); }
// Stepping through layers goes through the edits, not the stack, and needs no current layer.
void MLayerCommands::nextLayer() { m_edits->nextLayer(); }
void MLayerCommands::previousLayer() { m_edits->previousLayer(); }
void MLayerCommands::removeEmptyLayers() { m_edits->removeEmptyLayers(); }
