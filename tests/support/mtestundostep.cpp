/*
 * An undo command with the text "step" that does nothing when done or undone.
 */
#include "mtestundostep.h"

MTestUndoStep::MTestUndoStep()
    : MUndoCommand(QStringLiteral("step"))
{
}
