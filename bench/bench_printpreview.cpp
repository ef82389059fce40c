// What File > Print costs in the main window for a painted picture of
// side x side pixels: the time from the command to the preview shown (the
// render and the preview's first requests for its pages), and each later
// request for the pages, as a change of the page's setup makes one, which
// runs on the window's thread. Run it beside the previous main's libraries
// (LD_LIBRARY_PATH), processes alternated: the figures are times of this
// machine, to be read as ratios. Medians with their ranges, and the load.
//
//   bench_printpreview [side [rounds]]      (default 8000 and 3)

#include "benchfigures.h"
#include "benchhome.h"
#include "benchpainted.h"
#include "mcanvas.h"
#include "mlayerstack.h"
#include "mmainwindow.h"
#include "mpaper.h"
#include "mtestcanvas.h"
#include "mtestglcontext.h"
#include "mtestmainwindow.h"
#include "mtestmodaldriver.h"
#include "mwidget.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QPrintPreviewWidget>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <vector>

int main(int argc, char **argv)
{
    QTemporaryDir home;
    if (!BenchHome::useFreshFolders(home))
        return 1;
    MTestGLContext::prepareSharedContexts();
    QApplication application(argc, argv);
    const int side = argc > 1 ? std::atoi(argv[1]) : 8000;
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 3;
    std::unique_ptr<MMainWindow> window = MTestMainWindow::open(QSize(side, side), QSize(1200, 800));
    if (!window)
        return 2;
    MCanvas *canvas = window->view()->canvas();
    canvas->makeCurrent();
    MTestCanvas::paintRect(canvas->layers()->current(), canvas->paper()->paintedRect().toRect(),
                           qRgba(60, 120, 200, 255));
    QAction *print = window->findChild<QAction *>(QStringLiteral("actionPrint"));
    if (!print)
        return 3;
    std::printf("Print of a painted %d x %d picture in the main window, %d rounds; load %s\n", side, side, rounds,
                qPrintable(BenchFigures::loadAverages()));
    std::fflush(stdout);
    std::vector<double> toPreview;
    std::vector<double> request;
    for (int round = 0; round < rounds; ++round) {
        QElapsedTimer clock;
        bool shown = false;
        MTestModalDriver::onNextDialog("QPrintPreviewDialog", [&](QDialog *preview) {
            toPreview.push_back(double(clock.nsecsElapsed()) / 1e6);
            auto *pages = preview->findChild<QPrintPreviewWidget *>();
            for (int i = 0; pages && i < 3; ++i) {
                QElapsedTimer took;
                took.start();
                pages->updatePreview();
                request.push_back(double(took.nsecsElapsed()) / 1e6);
            }
            preview->reject();
        }, &shown);
        clock.start();
        print->trigger();
        if (!shown) {
            std::fprintf(stderr, "No print preview showed\n");
            return 4;
        }
    }
    std::printf("from Print to the preview shown: %s\n", qPrintable(BenchPainted::range(toPreview, "ms")));
    std::printf("a request for the pages: %s\n", qPrintable(BenchPainted::range(request, "ms")));
    std::printf("load after: %s\n", qPrintable(BenchFigures::loadAverages()));
    return 0;
}
