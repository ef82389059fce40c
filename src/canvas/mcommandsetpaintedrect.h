/*
 * Declares the command that switches the paper's painted rectangle between two rectangles it holds
 * by value.
 */
#pragma once

#include "mcommand.h"

#include <QRectF>

// Only pointers and references to these are used, so declaring them is enough.
class MPaper;
struct MDocumentParts;

// Sets the painted rectangle of the document.
class MCommandSetPaintedRect : public MCommand
{
public:
    MCommandSetPaintedRect(const MDocumentParts &parts, const QRectF &oldRect, const QRectF &newRect,
                           MUndoCommand *parent = nullptr);

    void undoStep() override;
    void redoStep() override;

private:
    MPaper *m_paper;
    QRectF m_newRect;
    QRectF m_oldRect;
};
