#include "mlayercommands.h"

#include "dlayeredit.h"
#include "mcanvas.h"
#include "mutility.h"
#include "mwidgetutility.h"
#include "mwidget.h"

#include <QAction>
#include <QMainWindow>

MLayerCommands::MLayerCommands(QMainWindow *window, const Form &form, MWidget *view)
    : QObject(window)
    , m_view(view)
    , ui(form)
{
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

bool MLayerCommands::checkCurrentLayer()
{
    if (m_view->canvas()->current())
        return true;
    MWidgetUtility::showMessage(QMessageBox::Critical, tr("Layers"), tr("Please select a layer."));
    return false;
}

void MLayerCommands::newLayer() { m_view->canvas()->appendLayer(); }
void MLayerCommands::prependLayer() { m_view->canvas()->prependLayer(); }

void MLayerCommands::duplicateLayer()
{
    if (checkCurrentLayer())
        m_view->canvas()->duplicateLayer();
}

void MLayerCommands::editLayer()
{
    if (!checkCurrentLayer())
        return;
    MCanvas *canvas = m_view->canvas();
    DLayerEdit::edit(canvas->layers(), canvas->layerEdits(), canvas->currentRow());
}

void MLayerCommands::removeLayer()
{
    if (checkCurrentLayer())
        m_view->canvas()->removeLayer();
}

void MLayerCommands::showLayer()
{
    if (checkCurrentLayer())
        m_view->canvas()->showLayer();
}

void MLayerCommands::lockLayer()
{
    if (checkCurrentLayer())
        m_view->canvas()->lockLayer();
}

void MLayerCommands::mergeLayerWithLower()
{
    if (checkCurrentLayer())
        m_view->canvas()->mergeLayerWithLower();
}

void MLayerCommands::mergeLayerWithUpper()
{
    if (checkCurrentLayer())
        m_view->canvas()->mergeLayerWithUpper();
}

void MLayerCommands::moveLayerUp()
{
    if (checkCurrentLayer())
        m_view->canvas()->moveUpLayer();
}

void MLayerCommands::moveLayerDown()
{
    if (checkCurrentLayer())
        m_view->canvas()->moveDownLayer();
}

void MLayerCommands::hideLayersExcept()
{
    if (checkCurrentLayer())
        m_view->canvas()->hideAllLayersExcept(m_view->canvas()->currentRow());
}

void MLayerCommands::showAllLayers() { m_view->canvas()->showAllLayers(); }
void MLayerCommands::hideAllLayers() { m_view->canvas()->hideAllLayers(); }
void MLayerCommands::lockAllLayers() { m_view->canvas()->lockAllLayers(); }
void MLayerCommands::unlockAllLayers() { m_view->canvas()->unlockAllLayers(); }
void MLayerCommands::nextLayer() { m_view->canvas()->nextLayer(); }
void MLayerCommands::previousLayer() { m_view->canvas()->previousLayer(); }
void MLayerCommands::removeEmptyLayers() { m_view->canvas()->removeEmptyLayers(); }
