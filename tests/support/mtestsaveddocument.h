#pragma once

#include <QImage>
#include <QList>
#include <QString>

class MCanvas;
class MMainWindow;
class MWidget;

// A document saved through the window, and what it holds and shows, to
// compare before and after a save, an undo or a reopening.
namespace MTestSavedDocument {

// File > Save as to the path, the file dialog answered; false when more
// than that dialog came, or no file was written, or the document stayed
// modified.
bool saveAs(MMainWindow *window, const QString &path);

// The pixels of every layer over the painted rectangle, bottom first.
QList<QImage> layers(MCanvas *canvas);

// The view's picture once the window has idled and the history's writer is
// done.
QImage shown(MWidget *view);

} // namespace MTestSavedDocument
