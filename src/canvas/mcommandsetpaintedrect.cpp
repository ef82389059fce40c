/*
 * Sets the paper's painted rectangle to the new rectangle on redo and back to the old one on undo;
 * the caller gives both rectangles.
 */
#include "mcommandsetpaintedrect.h"

#include "mdocumentparts.h"
#include "mpaper.h"

#include <QCoreApplication>
#include <QLocale>

MCommandSetPaintedRect::MCommandSetPaintedRect(const MDocumentParts &parts, const QRectF &oldRect,
                                               const QRectF &newRect, MUndoCommand *parent)
    : MCommand(parts.history, parent)
    , m_paper(parts.paper)
    , m_newRect(newRect)
    , m_oldRect(oldRect)
{
    // The step text shows the new size in shortest form, so a width of 1024.5 reads as 1024.5 and
    // a width of 800 reads as 800.
    setText(QCoreApplication::translate("QApplication", "Resize painted rectangle: %1, %2")
                .arg(QString::number(newRect.width(), 'g', QLocale::FloatingPointShortest),
                     QString::number(newRect.height(), 'g', QLocale::FloatingPointShortest)));
}

void MCommandSetPaintedRect::redoStep()
{
    m_paper->setPaintedRect(m_newRect);
}

void MCommandSetPaintedRect::undoStep()
{
    m_paper->setPaintedRect(m_oldRect);
}
