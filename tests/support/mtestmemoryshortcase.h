#pragma once

#include <QByteArray>
#include <QPointF>
#include <QStringList>

#include <memory>

class MCanvas;
class MMainWindow;
class MTestDialogScript;
class MWidget;
class QAction;

// The base of a test class whose cases each run a painter's step short of
// memory in a main window of their own: the window, its commands, a click on
// its view, what the step's boxes said, and a case's end.
class MTestMemoryShortCase
{
public:
    // The shared contexts the program runs with, before the application is
    // made.
    static void initMain();
    // Fresh settings and new documents of the size the cases paint on; false
    // when OpenGL is not there.
    static bool prepare();

protected:
    MTestMemoryShortCase();
    ~MTestMemoryShortCase();

    MWidget *view() const;
    MCanvas *canvas() const;
    QAction *action(const char *name) const;
    void click(const QPointF &at);
    // No shortage left armed, the window gone and the clipboard empty.
    void endCase();

    // The texts of the boxes shown, title and text.
    static QStringList boxes(const MTestDialogScript &script);
    static QByteArray fileBytes(const QString &path);

    std::unique_ptr<MMainWindow> window;
};
