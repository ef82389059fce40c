/*
 * Applies one of two saved sets of named properties to the layer at a row: the after set for redo,
 * the before set for undo. It then tells the layer stack that pixels changed.
 */
#include "mcommandupdatelayerproperties.h"

#include "mdocumentparts.h"
#include "mlayerstack.h"
#include "mtexturelayer.h"

#include <QCoreApplication>

MCommandUpdateLayerProperties::MCommandUpdateLayerProperties(const MDocumentParts &parts, int row,
                                                             const Values &before, const Values &after,
                                                             MUndoCommand *parent)
    : MCommand(parts.history, parent)
    , m_layers(parts.layers)
    , m_row(row)
    , m_beforeValues(before)
    , m_afterValues(after)
{
    setText(QCoreApplication::translate("QApplication", "Layer property change"));
}

void MCommandUpdateLayerProperties::redoStep()
{
    apply(m_afterValues);
}

void MCommandUpdateLayerProperties::undoStep()
{
    apply(m_beforeValues);
}

void MCommandUpdateLayerProperties::apply(const Values &values)
{
    MTextureLayer *layer = m_layers->at(m_row);
    // With no layer at the row nothing is set and no signal is sent.
    if (!layer)
        return;
    // Keys always come from the before set, so undo and redo touch the same properties; a key
    // absent from values gets a default QVariant.
    for (auto it = m_beforeValues.cbegin(); it != m_beforeValues.cend(); ++it)
        layer->setProperty(it.key().constData(), values.value(it.key()));
    emit m_layers->pixelsChanged();
}
