/*
 * A list of brushes drawn as 150 by 60 items through a brush delegate. Its context menu edits or
 * resets the current brush's settings and adds two optional actions that are set from outside.
 * After the settings dialog closes, the widget emits brushValuesChanged and repaints its panel. A
 * reset reloads the brush and refreshes its preview.
 */
#include "mbrushlistwidget.h"

#include "dbrushsettings.h"
#include "mbrush.h"
#include "mbrushlist.h"
#include "mbrushlistdelegate.h"
#include "mbrushpreviewrenderer.h"
#include "mheldaction.h"
#include "mlistpanel.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QMenu>

MBrushListWidget::MBrushListWidget(QWidget *parent)
    : MListWidget(parent), m_brushDelegate(new MBrushListDelegate(this)),
      m_editSettingsAction(new QAction(tr("Edit settings"), this)),
      m_resetSettingsAction(new QAction(tr("Reset settings"), this))
{
    setItemWidth(150);
    setItemHeight(60);
    setDelegate(m_brushDelegate);
    connect(m_editSettingsAction, &QAction::triggered, this, &MBrushListWidget::editSettings);
    connect(m_resetSettingsAction, &QAction::triggered, this, &MBrushListWidget::resetSettings);
}

MBrush *MBrushListWidget::currentBrush() const
{
    // Null when there is no source model, or when the current item is not an MBrush.
    return sourceModel() ? qobject_cast<MBrush *>(sourceModel()->currentItem()) : nullptr;
}

QList<QAction *> MBrushListWidget::contextMenuActions() const
{
    // The two settings actions are always listed; the duplicate and load-texture actions appear
    // only once they have been set.
    QList<QAction *> actions{m_editSettingsAction, m_resetSettingsAction};
    if (m_duplicateBrushAction)
        actions << m_duplicateBrushAction;
    if (m_loadBrushTextureAction)
        actions << m_loadBrushTextureAction;
    return actions;
}

void MBrushListWidget::contextMenuEvent(QContextMenuEvent *event)
{
    QMenu menu(this);
    menu.addActions(contextMenuActions());
    menu.exec(event->globalPos());
}

void MBrushListWidget::editSettings()
{
    // Without a current row the library hands out its default brush, which
    // belongs to no file.
    MBrush *brush = currentBrush();
    if (!brush || !sourceModel()->isValidRow(sourceModel()->currentRow()))
        return;
    {
        DBrushSettings dialog(this);
        dialog.setBrush(brush);
        dialog.exec();
    }
    emit brushValuesChanged();
    panel()->update();
}

void MBrushListWidget::resetSettings()
{
    // With no current brush nothing is reloaded, but the panel is still repainted.
    if (MBrush *brush = currentBrush()) {
        brush->reload();
        MBrushPreviewRenderer::update(brush);
    }
    panel()->update();
}

void MBrushListWidget::set_duplicateBrushAction(QAction *action)
{
    MHeldAction::set(this, m_duplicateBrushAction, action, &MBrushListWidget::duplicateBrushActionChanged);
}

void MBrushListWidget::set_loadBrushTextureAction(QAction *action)
{
    MHeldAction::set(this, m_loadBrushTextureAction, action, &MBrushListWidget::loadBrushTextureActionChanged);
}
