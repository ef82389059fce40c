/*
 * Inserts a new texture layer at a fixed row on redo and removes that row on undo. The two
 * factories choose the row: the top, which is the current layer count, or the bottom, which is
 * zero. Each redo builds a fresh layer object and names it anew.
 */
#include "mcommandinsertlayer.h"

#include "mdocumentparts.h"
#include "mlayerstack.h"
#include "mtexturelayer.h"

#include <QCoreApplication>

MCommandInsertLayer::MCommandInsertLayer(const MDocumentParts &parts, int row, const QString &text,
                                         MUndoCommand *parent)
    : MCommand(parts.history, parent)
    , m_layers(parts.layers)
    , m_row(row)
{
    setText(text);
}

MCommandInsertLayer *MCommandInsertLayer::append(const MDocumentParts &parts, MUndoCommand *parent)
{
    // The count is read when the command is built, so with 3 layers the new layer goes in at row
    // 3, over rows 0 to 2.
    return new MCommandInsertLayer(parts, parts.layers->count(),
                                   QCoreApplication::translate("QApplication", "Append a layer"), parent);
}

MCommandInsertLayer *MCommandInsertLayer::prepend(const MDocumentParts &parts, MUndoCommand *parent)
{
    return new MCommandInsertLayer(parts, 0, QCoreApplication::translate("QApplication", "Prepend a layer"), parent);
}

void MCommandInsertLayer::redoStep()
{
    makeCurrent();
    auto *layer = new MTextureLayer;
    m_layers->insertAt(m_row, layer);
    // Named once in the stack, after the layers it counts.
    layer->setName(m_layers->newLayerName());
}

void MCommandInsertLayer::undoStep()
{
    makeCurrent();
    m_layers->removeAt(m_row);
}
