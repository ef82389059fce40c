/*
 * Base for tools that hold one item over the canvas until it is placed. Confirm keys and a
 * cut-short drag call the subclass's apply, Escape calls its dropForEscape, and the frame
 * animation runs only while the tool is active. selectPath turns an outline into the document's
 * selection and passes control to the selection tool.
 */
#include "mplacingtool.h"

#include "manimframe.h"
#include "mlayeredits.h"
#include "mselection.h"
#include "mselectiontool.h"
#include "mtools.h"
#include "mviewport.h"

#include <QKeyEvent>

MPlacingTool::MPlacingTool(ToolId toolId, QObject *parent)
    : MTool(toolId, parent)
    , m_animation(new MAnimFrame(this))
{
    connect(m_animation, &MAnimFrame::refresh, this, &MTool::refresh);
}

void MPlacingTool::activate(bool on)
{
    set_visible(on);
    if (on)
        m_animation->start(100);
    else
        m_animation->stop();
    emit toolChanged(this);
}

bool MPlacingTool::keyPressEvent(QKeyEvent *event)
{
    if (isConfirmKey(event)) {
        apply(event->modifiers());
        return true;
    }
    // Escape is taken only if dropForEscape reports it was; any other key falls through.
    return event->key() == Qt::Key_Escape && dropForEscape();
}

void MPlacingTool::finishDrag()
{
    apply(Qt::NoModifier);
}

bool MPlacingTool::takesKey(const QKeyEvent *event) const
{
    return hasItem() && (isConfirmKey(event) || event->key() == Qt::Key_Escape);
}

void MPlacingTool::set_selectionMode(int mode)
{
    if (mode == m_selectionMode)
        return;
    m_selectionMode = mode;
    emit selectionModeChanged(mode);
}

void MPlacingTool::applyInNewLayer()
{
    MViewPort *view = this->view();
    // Nothing placed would leave an empty layer behind.
    if (!view || !hasItem())
        return;
    // A full document keeps the image on the tool rather than put it on a
    // layer that was not asked for.
    if (!edits()->appendLayer())
        return;
    apply(Qt::NoModifier);
}

void MPlacingTool::selectPath(const QPainterPath &path, int mode) const
{
    const MSelection *documentSelection = selection();
    if (!documentSelection)
        return;
    // Other modes go through MSelectionTool::combined, which yields path alone when nothing is
    // selected.
    setDocumentSelection(mode == MSelectionTool::ReplaceSelectionMode
                             ? path
                             : MSelectionTool::combined(documentSelection->path(), path, mode));
    if (MTools *registry = tools())
        registry->activate(MTool::SelectionTool, true);
    // The selection tool's history records path itself, not the combined outline.
    if (auto *selectionTool = peer<MSelectionTool>(MTool::SelectionTool))
        selectionTool->storeClip(path);
}
