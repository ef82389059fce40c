#pragma once

#include <QList>

class MMainWindow;
class MWidget;
class QImage;
class QMessageBox;
class QString;

// The running main window as later starts and the painter at it meet it:
// the boxes it shows, a stroke on its view, and what a document it saved
// holds.
class MTestRunningWindow
{
public:
    // How long, in milliseconds, a step of the window may take on a loaded
    // machine before it counts as never done.
    static constexpr int Bound = 180000;

    // The message boxes shown, the one that takes input last.
    static QList<QMessageBox *> shownBoxes();

    // A stroke across the middle of the view.
    static bool stroke(MWidget *view);

    // Whether the document saved at the path holds these pixels: it is
    // opened in the window.
    static bool savedAs(MMainWindow *window, const QString &path, const QImage &pixels);
};
