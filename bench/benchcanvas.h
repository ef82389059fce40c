#pragma once

// The canvas view a benchmark draws in: OpenGL ready, new documents of the
// size it asks for, and the view shown once its opening zoom is over.

#include "mopengl.h"
#include "msettings.h"
#include "mtestglcontext.h"

#include <QAbstractAnimation>
#include <QApplication>
#include <QSize>
#include <QTest>
#include <QWidget>

#include <cstdio>

namespace BenchCanvas {

// OpenGL 3.3 for the views, and new documents of documentSize square,
// without captions; false, said, without OpenGL. Call with the application
// made, before the view.
inline bool prepare(int documentSize)
{
    if (!MOpenGL::instance()->initialize()) {
        std::fprintf(stderr, "no OpenGL 3.3 context\n");
        return false;
    }
    MSettings::instance()->set_defaultWidth(documentSize);
    MSettings::instance()->set_defaultHeight(documentSize);
    MSettings::instance()->set_textDuration(0);
    return true;
}

// The view shown at the size, its opening zoom over; false when it never showed.
inline bool show(QWidget *view, const QSize &size = QSize(1920, 1080))
{
    view->resize(size);
    view->show();
    if (!QTest::qWaitForWindowExposed(view))
        return false;
    while (!view->findChildren<QAbstractAnimation *>().isEmpty())
        QTest::qWait(50);
    return true;
}

// A benchmark's main: the application made, with the shared contexts the
// views need, OpenGL prepared for documentSize, and a View shown; then
// measure(view). 1 when there is no OpenGL or the view never showed, else
// what measure returns.
template <typename View, typename Measure>
int run(int &argc, char **argv, int documentSize, Measure measure)
{
    MTestGLContext::prepareSharedContexts();
    QApplication application(argc, argv);
    if (!prepare(documentSize))
        return 1;
    View view;
    if (!show(&view))
        return 1;
    return measure(view);
}

} // namespace BenchCanvas
