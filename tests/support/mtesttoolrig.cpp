/*
 * Drives one tool straight through the registry, without a shown window. The constructor hands the
 * registry the rig's colours, and openView() makes a document view the registry's widget and
 * activates the tool on it. press, move, release, hover, send and key build events and call the
 * tool's handlers directly. closeView() unhooks the view from the registry before deleting it, and
 * the destructor does this before the brush library goes.
 */
#include "mtesttoolrig.h"

#include "mbrushlist.h"
#include "mcanvas.h"
#include "mevent.h"
#include "mtestdocumentview.h"
#include "mtestglcontext.h"
#include "mtesttool.h"
#include "mtool.h"
#include "mtools.h"
#include "mundostack.h"
#include "mwidget.h"

#include <QKeyEvent>

void MTestToolRig::initMain()
{
    MTestGLContext::prepareSharedContexts();
}

MTestToolRig::MTestToolRig(int toolId)
    : m_tools(new MTools)
    , m_toolId(toolId)
{
    m_tools->setColors(&m_colors);
}

MTestToolRig::~MTestToolRig()
{
    // Unhooking the view first keeps the registry from holding a deleted widget.
    closeView();
    // The library must not outlive the folder it keeps the painter's brushes in.
    m_brushes.reset();
}

MCanvas *MTestToolRig::canvas() const
{
    // Needs an open view: m_view is used without a check.
    return m_view->canvas();
}

MUndoStack *MTestToolRig::undo() const
{
    return canvas()->undoStack();
}

void MTestToolRig::useTestBrushes()
{
    // The shipped brushes come from the build folder, while the painter's own brushes are kept in
    // the test's folder.
    m_brushes.reset(new MBrushList(QStringLiteral(KALMI_BIN_DIR "/datas/brushes/"), folders.path()));
    tools()->setBrushes(m_brushes.get());
}

void MTestToolRig::openView(const QSize &size)
{
    m_view.reset(new MTestDocumentView);
    m_view->resize(size);
    // The widget is set before the tool is activated on it.
    tools()->set_widget(m_view.get());
    tools()->activate(m_toolId, true);
}

void MTestToolRig::closeView()
{
    if (!m_view)
        return;
    tools()->set_widget(nullptr);
    m_view.reset();
}

bool MTestToolRig::press(const QPointF &p, Qt::KeyboardModifiers modifiers, Qt::MouseButton button)
{
    MEvent e = MTestTool::leftSample(MEvent::Press, p);
    e.modifiers = modifiers;
    // The given button replaces leftSample's left button, so a right-button press can be sent.
    e.button = button;
    return tools()->tool(m_toolId)->mousePressEvent(&e);
}

void MTestToolRig::move(const QPointF &p, Qt::KeyboardModifiers modifiers)
{
    MEvent e = MTestTool::leftSample(MEvent::Move, p);
    e.modifiers = modifiers;
    tools()->tool(m_toolId)->mouseMoveEvent(&e);
}

void MTestToolRig::release(const QPointF &p, Qt::KeyboardModifiers modifiers)
{
    MEvent e = MTestTool::leftSample(MEvent::Release, p);
    e.modifiers = modifiers;
    tools()->tool(m_toolId)->mouseReleaseEvent(&e);
}

void MTestToolRig::hover(const QPointF &p, Qt::KeyboardModifiers modifiers)
{
    MEvent e = MTestTool::leftSample(MEvent::Hover, p);
    e.modifiers = modifiers;
    tools()->tool(m_toolId)->mouseHoverEvent(&e);
}

void MTestToolRig::send(int type, const QPointF &p, Qt::MouseButton button)
{
    MEvent e = MTestTool::leftSample(type, p);
    e.button = button;
    MTool *tool = tools()->tool(m_toolId);
    // Any type other than Press, Move or Hover goes to the release handler.
    if (type == MEvent::Press)
        tool->mousePressEvent(&e);
    else if (type == MEvent::Move)
        tool->mouseMoveEvent(&e);
    else if (type == MEvent::Hover)
        tool->mouseHoverEvent(&e);
    else
        tool->mouseReleaseEvent(&e);
}

bool MTestToolRig::key(int code, Qt::KeyboardModifiers modifiers)
{
    QKeyEvent e(QEvent::KeyPress, code, modifiers);
    // The key press goes straight to the tool, and the tool's result is returned.
    return tools()->tool(m_toolId)->keyPressEvent(&e);
}
