// What a window at rest costs while its selection's marching ants run: the
// program's CPU time over 10 s with the whole page selected (Select all,
// hands off), beside the same window with nothing selected (Reset
// selection), alternated in the same run, for a document of 5 painted layers
// of 800 x 600 and of 4000 x 3000. Each figure is the share of the wall time
// the program's threads (the software driver's among them) spent on a CPU:
// the median of the rounds and their range.

#include "benchfigures.h"
#include "benchhome.h"
#include "mcanvas.h"
#include "mlayeredits.h"
#include "mlayerstack.h"
#include "mmainwindow.h"
#include "mpaper.h"
#include "mselection.h"
#include "mtestglcontext.h"
#include "mtestmainwindow.h"
#include "mtestpaintingwindow.h"
#include "mwidget.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>

#include <sys/resource.h>

#include <cstdio>
#include <vector>

namespace {
constexpr int layerCount = 5;
constexpr int rounds = 3;
constexpr int restMs = 10000;
constexpr int settleMs = 1500;

double processCpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval &t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// The share of the wall time spent on a CPU while the event loop runs the window for restMs.
double restingShare()
{
    const double cpuBefore = processCpuSeconds();
    QElapsedTimer wall;
    wall.start();
    QTest::qWait(restMs);
    return (processCpuSeconds() - cpuBefore) / (double(wall.nsecsElapsed()) / 1e9);
}

QString figure(const std::vector<double> &shares)
{
    return QStringLiteral("%1 [%2..%3]")
        .arg(BenchFigures::median(shares), 0, 'f', 3)
        .arg(BenchFigures::percentile(shares, 0.0), 0, 'f', 3)
        .arg(BenchFigures::percentile(shares, 1.0), 0, 'f', 3);
}

bool measure(const QSize &size)
{
    MTestPaintingWindow painting;
    if (!painting.open(size)) {
        std::fprintf(stderr, "no OpenGL 3.3 context, or the window never showed\n");
        return false;
    }
    MCanvas *canvas = painting.canvas();
    MWidget *view = painting.view();
    const QColor colours[layerCount] = {QColor(200, 30, 30), QColor(30, 160, 40), QColor(30, 40, 200),
                                        QColor(200, 160, 20), QColor(120, 30, 160)};
    const QRectF page = canvas->paper()->paintedRect();
    for (int i = 0; i < layerCount; ++i) {
        if (i > 0)
            canvas->layerEdits()->appendLayer();
        painting.paintWith(12.0, 0.8, colours[i]);
        const double y = page.top() + page.height() * (i + 1) / (layerCount + 1);
        if (!MTestMainWindow::drag(view, QPointF(page.left() + page.width() * 0.1, y),
                                   QPointF(page.right() - page.width() * 0.1, y - page.height() * 0.1))) {
            std::fprintf(stderr, "the stroke could not be drawn\n");
            return false;
        }
    }
    if (canvas->layers()->count() != layerCount)
        return false;
    // Hands off: the pointer rests away from the window.
    QCursor::setPos(view->mapToGlobal(QPoint(-200, -200)));
    QAction *selectAll = painting.window()->findChild<QAction *>(QStringLiteral("actionSelectAll"));
    QAction *selectNone = painting.window()->findChild<QAction *>(QStringLiteral("actionResetSelection"));
    if (!selectAll || !selectNone)
        return false;
    std::vector<double> without;
    std::vector<double> with;
    for (int round = 0; round < rounds; ++round) {
        selectNone->trigger();
        if (!canvas->selection()->path().isEmpty()) {
            std::fprintf(stderr, "Reset selection left a selection\n");
            return false;
        }
        QTest::qWait(settleMs);
        without.push_back(restingShare());
        selectAll->trigger();
        if (canvas->selection()->path().isEmpty()) {
            std::fprintf(stderr, "Select all selected nothing\n");
            return false;
        }
        QTest::qWait(settleMs);
        with.push_back(restingShare());
    }
    selectNone->trigger();
    std::printf("%d x %d, %d layers, view %d x %d: CPU time per wall time over %d s at rest, median [range] of %d "
                "alternated rounds\n",
                size.width(), size.height(), layerCount, view->width(), view->height(), restMs / 1000, rounds);
    std::printf("  nothing selected: %s\n", qPrintable(figure(without)));
    std::printf("  all selected:     %s\n", qPrintable(figure(with)));
    std::printf("  load average %s\n", qPrintable(BenchFigures::loadAverages()));
    std::fflush(stdout);
    painting.close();
    return true;
}
} // namespace

int main(int argc, char **argv)
{
    const QTemporaryDir root;
    if (!BenchHome::useFreshFolders(root))
        return 1;
    MTestGLContext::prepareSharedContexts();
    QApplication application(argc, argv);
    std::printf("Marching ants at rest (load average %s)\n", qPrintable(BenchFigures::loadAverages()));
    for (const QSize &size : {QSize(800, 600), QSize(4000, 3000)}) {
        if (!measure(size))
            return 1;
    }
    return 0;
}
