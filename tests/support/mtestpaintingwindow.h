#pragma once

#include <QColor>
#include <QEvent>
#include <QPointF>
#include <QSize>
#include <QStringList>

#include <memory>

class MBrushList;
class MCanvas;
class MMainWindow;
class MTestBrushLibrary;
class MWidget;

// The real main window over a brush library of its own, for tests that paint
// in it as a painter would: prepared and shown in initTestCase, closed in
// cleanupTestCase (or when it goes) without asking to save.
class MTestPaintingWindow
{
public:
    MTestPaintingWindow();
    ~MTestPaintingWindow();

    // Fresh settings, new documents of the size, and a brush library of the
    // entries (see MTestBrushLibrary); false when OpenGL is not there. Settings
    // the window reads when it is made go between this and show().
    bool prepare(const QSize &documentSize, const QStringList &brushes = {QStringLiteral("u:pens/round")});
    // A new main window shown at the size, settled, its view holding the
    // keyboard focus; false when it never got there.
    bool show(const QSize &windowSize = QSize(1400, 900));
    // prepare() with the one round brush and show(), for a window whose
    // settings stay as prepared; false when either failed.
    bool open(const QSize &documentSize, const QSize &windowSize = QSize(1400, 900));
    // For cases that share one window while it stays up: a new document of
    // the size in it, its changes dropped; a window gone (a case before
    // failed) is made again by open(). False when either failed.
    static bool renew(std::unique_ptr<MTestPaintingWindow> &painting, const QSize &documentSize,
                      const QSize &windowSize);
    // The brush tool, with the current brush made round-edged to the radius
    // and hardness at full opacity and flow, painting in the colour.
    void paintWith(double radius, double hardness, const QColor &color);
    void close();

    // Mouse input on the view at a document point.
    void mouse(QEvent::Type type, const QPointF &docPoint, Qt::MouseButton button, Qt::MouseButtons buttons);
    // Moves with the left button held from one document point to another.
    void dragOn(const QPointF &docFrom, const QPointF &docTo);
    // A small green picture written at the path and handed over as a second
    // start hands a file to the running window, which is told it is shown.
    bool handOverPicture(const QString &path);

    MMainWindow *window() const { return m_window.get(); }
    // The prepared brush library, which the window is handed.
    MBrushList *brushes() const;
    MWidget *view() const;
    MCanvas *canvas() const;

private:
    std::unique_ptr<MTestBrushLibrary> m_brushes;
    std::unique_ptr<MMainWindow> m_window;
};
