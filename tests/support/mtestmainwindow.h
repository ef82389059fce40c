#pragma once

#include <QColor>
#include <QEvent>
#include <QImage>
#include <QPointF>
#include <QSize>
#include <QStringList>

#include <memory>

class MCanvas;
class MMainWindow;
class MTool;
class MWidget;
class QToolBar;
class QWidget;

// Drives the real main window as a painter would: a fresh window on fresh
// settings, mouse input on the canvas view, and the pixels that input left.
namespace MTestMainWindow {

// Fresh settings (no on-canvas message delays) and the size of new documents;
// false when OpenGL is not there, or the test did not ask for the shared
// contexts the program runs with.
bool prepare(const QSize &documentSize);

// Shows the window at the given size and waits until its document can paint
// and the view has settled on its fitted zoom; false when it never could.
bool show(MMainWindow *window, const QSize &size);

// Waits until the view's zoom animations are over, so that a document point
// maps where it will stay; false when they never ended.
bool zoomSettled(MWidget *view);

// prepare() and show() for a new main window: the shown window, or null when
// either failed.
std::unique_ptr<MMainWindow> open(const QSize &documentSize, const QSize &windowSize);

// The comic-strip tool chosen, laid out in 2 x 2 cells with margins and
// gaps of 10 (the default layout needs a larger page than a small test
// document's) and printed with the current brush.
void printComicStrip(MMainWindow *window);

// One stroke with the current brush and colour, made by the tool named:
// "brush" (a drag), "brush line" (Ctrl+click, click), "line" (a single line
// of the line tool), "comic strip" (printComicStrip) or "stroke selection"
// (a rectangle stroked with the command, then dropped); the brush tool is
// active after it. False for an unknown tool or a drag out of the view.
bool strokeWithTool(MMainWindow *window, const QString &tool);

void mouse(QWidget *widget, QEvent::Type type, const QPointF &pos, Qt::MouseButton button,
           Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers = Qt::NoModifier);

// Pen input at a document point, made as the framework makes a pen's: to
// the view's window, then the mouse input the framework makes of it when no
// widget took it. A press and moves carry the pen's button, a release none.
void pen(MWidget *view, QEvent::Type type, const QPointF &docPoint, double pressure);

// Drags the bar by its handle out of its window's bar areas until it floats
// with its handle at that point of the screen; true when it floats.
bool floatBar(QToolBar *bar, const QPoint &screen);

// A left-button click at a document point.
void click(MWidget *view, const QPointF &docPoint);

// A left-button drag between two document points in `steps` moves; false
// (and no input sent) when either end is out of the view.
bool drag(MWidget *view, const QPointF &docFrom, const QPointF &docTo, int steps = 40);
// A drag that holds still at its end, so that a tool sees the end point
// itself, with the modifiers held throughout.
bool dragAndHold(MWidget *view, const QPointF &docFrom, const QPointF &docTo,
                 Qt::KeyboardModifiers modifiers = Qt::NoModifier);

// A press at one canvas point and a move to another handed straight to the
// tool, so that its geometry is exact (the view smooths real mouse input);
// false when the tool did not take the press.
bool toolGesture(MTool *tool, const QPointF &from, const QPointF &to,
                 Qt::KeyboardModifiers modifiers = Qt::NoModifier);

// File > New of that size through its dialog, the page before not saved;
// false when the dialog never came or the new page is not of that size.
bool newDocument(MMainWindow *window, const QSize &size);

// Gives the view the keyboard focus (it takes keys only then), activating its
// window again while other test windows on the same display take it away;
// false when it never got it.
bool focusView(MWidget *view);

// The view's own picture at a document point, once it has repainted.
QColor shownAt(MWidget *view, const QPointF &docPoint);

// How many pixels of the image are not fully transparent.
int paintedPixels(const QImage &image);
// How many pixels of the image's column x are not fully transparent.
int paintedRows(const QImage &image, int x);

// The pixels of one layer (-1: the current one) over the document's painted
// rectangle.
QImage layerPixels(MCanvas *canvas, int row = -1);

// Triggers the window's command of that object name as its key would;
// false when it is missing or disabled.
bool trigger(MMainWindow *window, const char *actionName);
// Opens a menu of the window's menu bar with a click and clicks the command
// in it; false when the menu or the command is missing, the command is
// disabled or the menu never opened or closed.
bool chooseCommand(MMainWindow *window, const char *menuName, const char *actionName);
// Clicks the tool's button on the tools bar: true when that tool is then the
// current one.
bool chooseTool(MMainWindow *window, const char *toolAction, int toolId);
// Edit > Change paper to that size through its dialog, the ratio unlocked:
// true when the page has that size.
bool changePaper(MMainWindow *window, const QSize &size);

// What a bar holds, in order, one entry each: "|" for a spacer, "label X",
// "action X" and "button X" by their texts, else "<class> <object name>".
QStringList barContents(const QToolBar *bar);

// Picks the shape of that description in the shape bar's panel, by its
// filter and a click on its row; the current shape's description after it.
QString chooseShape(MMainWindow *window, const QString &description);

// The bytes of memory the test program holds now (its resident set).
qint64 residentBytes();
// The same once the window's queued work (disposed steps, the undo writer)
// is done, and what waits for strokes to pause (the heap's give-back, the
// spare textures' cut) has run.
qint64 settledResidentBytes(MCanvas *canvas);

} // namespace MTestMainWindow
