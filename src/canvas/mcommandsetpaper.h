#pragma once

#include "mcommand.h"
#include "mpaper.h"

struct MDocumentParts;

// Sets the paper's kind, colour, image and growth (MPaper::Look). Its first
// run takes the image of the name wanted from the papers folder; undo and
// redo give back the looks as they were had.
class MCommandSetPaper : public MCommand
{
public:
    MCommandSetPaper(const MDocumentParts &parts, const MPaper::Look &wanted, MUndoCommand *parent = nullptr);

protected:
    // False when the paper came out as it was: nothing to record.
    bool firstStep() override;
    void undoStep() override;
    void redoStep() override;

private:
    MPaper *m_paper;
    MPaper::Look m_before;
    MPaper::Look m_after;
};
