#pragma once

#include "mundocommand.h"

// An undo step that changes nothing: pushed, it only makes the document
// modified.
class MTestUndoStep : public MUndoCommand
{
public:
    MTestUndoStep();
};
