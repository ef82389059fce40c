/*
 * Builds the real main window for painting tests in two stages. prepare() sets the settings, the
 * document size and a brush library. show() then makes the window over that library and gives its
 * view the keyboard focus. renew() reuses a window that is still visible by dropping its
 * document's changes and starting a new document; otherwise it makes a whole new window. Mouse
 * input is given in document points and mapped through the view's transform, and close() marks the
 * history clean before the window goes.
 */
#include "mtestpaintingwindow.h"

#include "mbrush.h"
#include "mbrushlist.h"
#include "mcanvas.h"
#include "mcolorlist.h"
#include "mhandedfiles.h"
#include "mmainwindow.h"
#include "mtestlibraries.h"
#include "mtestbrushlibrary.h"
#include "mtestmainwindow.h"
#include "mtool.h"
#include "mtools.h"
#include "mtransform.h"
#include "mundostack.h"
#include "mwidget.h"

#include <QImage>

MTestPaintingWindow::MTestPaintingWindow() = default;

MTestPaintingWindow::~MTestPaintingWindow()
{
    // Closing here also drops the window and library when a test never reached cleanupTestCase.
    close();
}

bool MTestPaintingWindow::prepare(const QSize &documentSize, const QStringList &brushes)
{
    if (!MTestMainWindow::prepare(documentSize))
        return false;
    m_brushes.reset(new MTestBrushLibrary(brushes));
    return true;
}

bool MTestPaintingWindow::show(const QSize &windowSize)
{
    // Without prepare() there is no brush library, so forWindow is handed null.
    m_window.reset(new MMainWindow(MTestLibraries::forWindow(m_brushes ? m_brushes->library() : nullptr)));
    return MTestMainWindow::show(m_window.get(), windowSize) && MTestMainWindow::focusView(view());
}

bool MTestPaintingWindow::open(const QSize &documentSize, const QSize &windowSize)
{
    return prepare(documentSize) && show(windowSize);
}

bool MTestPaintingWindow::renew(std::unique_ptr<MTestPaintingWindow> &painting, const QSize &documentSize,
                                const QSize &windowSize)
{
    // The window is reused only while it is still visible; marking the history clean drops the old
    // document's changes before the new document replaces it.
    if (painting && painting->window() && painting->window()->isVisible()) {
        painting->canvas()->undoStack()->setClean();
        return MTestMainWindow::newDocument(painting->window(), documentSize);
    }
    // A window that is gone or hidden is replaced by a new one, opened with the one round brush.
    painting.reset(new MTestPaintingWindow());
    return painting->open(documentSize, windowSize);
}

void MTestPaintingWindow::paintWith(double radius, double hardness, const QColor &color)
{
    m_window->tools()->activate(MTool::BrushTool, true);
    MBrush *brush = brushes()->currentBrush();
    brush->setRadius(radius);
    brush->setHardness(hardness);
    brush->setOpacity(1.0);
    brush->setFlow(1.0);
    m_window->colors()->setColor(color);
}

void MTestPaintingWindow::close()
{
    // The history is marked clean so that the window goes without asking to save.
    if (m_window)
        canvas()->undoStack()->setClean();
    // The window goes before the brush library it was handed.
    m_window.reset();
    m_brushes.reset();
}

void MTestPaintingWindow::mouse(QEvent::Type type, const QPointF &docPoint, Qt::MouseButton button,
                                Qt::MouseButtons buttons)
{
    MTestMainWindow::mouse(view(), type, view()->transform()->map(docPoint), button, buttons);
}

void MTestPaintingWindow::dragOn(const QPointF &docFrom, const QPointF &docTo)
{
    // Twenty equal steps, each i/20 of the way: from (0,0) to (100,0) the moves land at x = 5, 10,
    // … 100, never at the start point itself.
    for (int i = 1; i <= 20; ++i)
        mouse(QEvent::MouseMove, docFrom + (docTo - docFrom) * (i / 20.0), Qt::NoButton, Qt::LeftButton);
}

bool MTestPaintingWindow::handOverPicture(const QString &path)
{
    QImage image(20, 20, QImage::Format_ARGB32);
    image.fill(Qt::green);
    if (!image.save(path))
        return false;
    // Owned by the window, as the program's own hand-over is.
    auto *handed = new MHandedFiles(m_window.get());
    emit m_window->shown();
    handed->open(path);
    return true;
}

MBrushList *MTestPaintingWindow::brushes() const
{
    return m_brushes ? m_brushes->library() : nullptr;
}

MWidget *MTestPaintingWindow::view() const
{
    return m_window ? m_window->view() : nullptr;
}

MCanvas *MTestPaintingWindow::canvas() const
{
    MWidget *shown = view();
    return shown ? shown->canvas() : nullptr;
}
