/*
 * Switches the effect state of the layer at one row between the state before an edit and the state
 * after it, and names the step by comparing the two. Undo and redo both go through apply. It sets
 * the state on the layer and lets the program list match it. It then writes the matched state back
 * into the stored copy, signals the pixel change and passes any message to the painter.
 */
#include "mcommandlayershader.h"

#include "mdocumentevents.h"
#include "mdocumentparts.h"
#include "mshaderprogramlist.h"
#include "mlayerstack.h"
#include "mshader.h"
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
    setText(stepName());
}

QString MCommandLayerShader::stepName() const
{
    // Named as the history list shows it, so that each undo says what it takes back.
    const auto named = [this](const QString &id) {
        const MShader *effect = m_programs ? m_programs->effect(id) : nullptr;
        return effect ? effect->description() : id;
    };
    // An empty id means no effect, so going from empty to non-empty is an add and the reverse is a
    // remove.
    if (m_before.id.isEmpty() && !m_after.id.isEmpty())
        return QCoreApplication::translate("MCanvas", "Add effect %1").arg(named(m_after.id));
    if (!m_before.id.isEmpty() && m_after.id.isEmpty())
        return QCoreApplication::translate("MCanvas", "Remove effect %1").arg(named(m_before.id));
    if (m_before.id != m_after.id)
        return QCoreApplication::translate("MCanvas", "Replace effect %1 with %2").arg(named(m_before.id), named(m_after.id));
    // With the same id and the same values, a change to the shown flag alone names a show or a
    // hide; any other change, such as editing a value, is a plain change.
    if (m_before.values == m_after.values && m_before.active != m_after.active)
        return m_after.active ? QCoreApplication::translate("MCanvas", "Show effect %1").arg(named(m_after.id))
                              : QCoreApplication::translate("MCanvas", "Hide effect %1").arg(named(m_after.id));
    return QCoreApplication::translate("MCanvas", "Change effect %1").arg(named(m_after.id));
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
    // When the stack has no layer at the row, the step does nothing.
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
