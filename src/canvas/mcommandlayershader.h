#pragma once

#include "mcommand.h"
#include "mshaderobject.h"

class MDocumentEvents;
class MLayerStack;
class MShaderProgramList;
struct MDocumentParts;

// The effect of the layer at row, with its values and shown state: redo
// sets the state after the edit, undo the state before it. An effect it
// brings back that cannot be drawn (deleted from the library since, or no
// longer compiling) is told to the painter as a document's is when opened;
// so are values that no longer fit its parameters, matched to them by name
// once and kept so.
class MCommandLayerShader : public MCommand
{
public:
    MCommandLayerShader(const MDocumentParts &parts, int row, const MShaderObject::ShaderState &before,
                        const MShaderObject::ShaderState &after, MUndoCommand *parent = nullptr);

    void undoStep() override;
    void redoStep() override;

private:
    void apply(MShaderObject::ShaderState &state);
    QString stepName() const;

    MLayerStack *m_layers;
    MShaderProgramList *m_programs;
    MDocumentEvents *m_events;
    int m_row;
    MShaderObject::ShaderState m_before;
    MShaderObject::ShaderState m_after;
};
