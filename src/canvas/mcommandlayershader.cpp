#include "mcommandlayershader.h"

#include "mdocumentevents.h"
#include "mdocumentparts.h"
#include "mshaderprogramlist.h"
#include "mlayerstack.h"
#include "mtexturelayer.h"

#include <QCoreApplication>

MCommandLayerShader::MCommandLayerShader(const MDocumentParts &parts, int row, const MShaderObject::ShaderState &before,
                                         const MShaderObject::ShaderState &after, MUndoCommand *parent)
    : MCommand(parts.history, parent)
    , m_layers(parts.layers)
    , m_programs(parts.programs)
    , m_events(parts.events)
    , m_row(row)
    , m_before(before)
    , m_after(after)
{
    setText(QCoreApplication::translate("QApplication", "Layer property change"));
}

void MCommandLayerShader::redoStep()
{
    apply(m_after);
}

void MCommandLayerShader::undoStep()
{
    apply(m_before);
}

void MCommandLayerShader::apply(MShaderObject::ShaderState &state)
{
    MTextureLayer *layer = m_layers->at(m_row);
    if (!layer)
        return;
    layer->setShaderState(state);
    const QString text = m_programs ? m_programs->matchLayerEffects({layer}, true) : QString();
    // What was told is not told again at the next undo or redo.
    state = layer->shaderState();
    emit m_layers->pixelsChanged();
    if (!text.isEmpty() && m_events)
        emit m_events->messageForPainter(QCoreApplication::translate("MCanvas", "Effects"), text);
}
