// What a step costs in a document of many layers beside a fresh one, in the
// real main window: Paste in new layer of a picture (the new layer and its
// step undone after each, not counted), a brush stroke across the page, and
// the layer commands on the current layer in the middle of the stack: hide,
// show, move down and move up, each timed until the window is idle again,
// eight times a round (steps of a few milliseconds vary more than the layers
// cost): the wall time and the window thread's CPU time. The many layers each hold
// a small picture; the few are two, so that a layer can move. Then a drag
// along the layer strip, from the thumbnail under the current layer (which
// it chooses) in a document of strip layers beside one of few strip layers,
// the layers empty. Rounds alternate between the documents; medians with
// their ranges, and the load average, are printed.
//
//   bench_layercount [rounds] [layers] [few] [strip] [few strip]
//                                          (default 5 150 2 500 5)
//
// Run under a display (xvfb-run -a) with LIBGL_ALWAYS_SOFTWARE=1.

#include "benchfigures.h"
#include "mcanvas.h"
#include "mlayeredits.h"
#include "mlayerlistcontrol.h"
#include "mlayerstack.h"
#include "mmainwindow.h"
#include "mtool.h"
#include "mtools.h"
#include "mtestglcontext.h"
#include "mtestmainwindow.h"
#include "mundostack.h"
#include "mwidget.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QElapsedTimer>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <memory>
#include <vector>

namespace {

const QSize kPage(4000, 3000);
// Each layer command timed this many times a round.
constexpr int kCommandRepeats = 8;

double threadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

QImage picture(const QSize &size, const QColor &color)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(color);
    return image;
}

struct Figures
{
    std::vector<double> wall;
    std::vector<double> cpu;
};

class Bench
{
public:
    explicit Bench(MMainWindow *window)
        : m_window(window)
    {
    }

    MCanvas *canvas() const { return m_window->view()->canvas(); }

    void trigger(const char *name)
    {
        auto *action = m_window->findChild<QAction *>(QString::fromLatin1(name));
        if (!action || !action->isEnabled()) {
            std::fprintf(stderr, "%s is not there or not enabled\n", name);
            std::exit(1);
        }
        action->trigger();
    }

    // Everything the step queued done, the driver included.
    void settle()
    {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        m_window->view()->grabFramebuffer();
        canvas()->makeCurrent();
        canvas()->context()->functions()->glFinish();
        QCoreApplication::processEvents();
    }

    // A new page with that many layers, each but the first holding a small
    // picture, and no steps.
    bool makeDocument(int layers)
    {
        if (!MTestMainWindow::newDocument(m_window, kPage))
            return false;
        QGuiApplication::clipboard()->setImage(picture(QSize(300, 300), QColor(40, 90, 200)));
        while (canvas()->layers()->count() < layers)
            trigger("actionPasteInNewLayer");
        canvas()->undoStack()->clear();
        // In the middle: the moves have layers above and below.
        canvas()->layers()->setCurrentRow(canvas()->layers()->count() / 2);
        settle();
        return canvas()->layers()->count() == layers;
    }

    // A new page of that many empty layers, the current one in the middle.
    bool makeEmptyDocument(int layers)
    {
        if (!MTestMainWindow::newDocument(m_window, kPage))
            return false;
        canvas()->makeCurrent();
        while (canvas()->layers()->count() < layers)
            canvas()->layerEdits()->appendLayer();
        canvas()->undoStack()->clear();
        canvas()->layers()->setCurrentRow(canvas()->layers()->count() / 2);
        settle();
        return canvas()->layers()->count() == layers;
    }

    // Pressed on the thumbnail under the current one and dragged along the
    // strip, a frame after each move.
    void stripDrag(Figures &figures)
    {
        auto *strip = m_window->view()->findChild<MLayerListControl *>();
        if (!strip) {
            std::fprintf(stderr, "no layer strip\n");
            std::exit(1);
        }
        const QPointF from = strip->squareRect(canvas()->layers()->currentRow() - 1).center();
        const bool across = strip->position() == 1 || strip->position() == 3;
        const QPointF way = across ? QPointF(-300, 0) : QPointF(0, -300);
        time(figures, [&] {
            QWidget *view = m_window->view();
            MTestMainWindow::mouse(view, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
            QCoreApplication::processEvents();
            constexpr int moves = 30;
            for (int i = 1; i <= moves; ++i) {
                MTestMainWindow::mouse(view, QEvent::MouseMove, from + way * (double(i) / moves), Qt::NoButton,
                                       Qt::LeftButton);
                QCoreApplication::processEvents();
            }
            MTestMainWindow::mouse(view, QEvent::MouseButtonRelease, from + way, Qt::LeftButton, Qt::NoButton);
        });
    }

    void time(Figures &figures, const std::function<void()> &step)
    {
        settle();
        QElapsedTimer wall;
        const double cpu = threadCpuMs();
        wall.start();
        step();
        settle();
        figures.wall.push_back(wall.nsecsElapsed() / 1e6);
        figures.cpu.push_back(threadCpuMs() - cpu);
    }

    void paste(Figures &figures)
    {
        QGuiApplication::clipboard()->setImage(m_pasted);
        time(figures, [this] { trigger("actionPasteInNewLayer"); });
        canvas()->undo();
    }

    void stroke(Figures &figures)
    {
        time(figures, [this] {
            // Across the page, whose centre is the document's origin.
            m_window->tools()->activate(MTool::BrushTool, true);
            if (!MTestMainWindow::drag(m_window->view(), QPointF(-1500, -1000), QPointF(1500, 1000), 40)) {
                std::fprintf(stderr, "the stroke could not be made\n");
                std::exit(1);
            }
        });
        canvas()->undo();
    }

    // One layer command on the current layer, timed alone.
    void layerCommand(Figures &figures, const char *name)
    {
        time(figures, [this, name] { trigger(name); });
    }

    QImage m_pasted = picture(QSize(2000, 2000), QColor(200, 40, 90));

private:
    MMainWindow *m_window;
};

QString text(const std::vector<double> &v)
{
    return QStringLiteral("%1 (%2-%3)")
        .arg(BenchFigures::median(v), 0, 'f', 1)
        .arg(BenchFigures::percentile(v, 0), 0, 'f', 1)
        .arg(BenchFigures::percentile(v, 1), 0, 'f', 1);
}

void print(const char *what, const Figures &fresh, const Figures &many)
{
    std::printf("  %-14s wall %s ms beside %s ms: %.2fx | CPU %s ms beside %s ms: %.2fx\n", what,
                qPrintable(text(many.wall)), qPrintable(text(fresh.wall)),
                BenchFigures::median(many.wall) / BenchFigures::median(fresh.wall), qPrintable(text(many.cpu)),
                qPrintable(text(fresh.cpu)), BenchFigures::median(many.cpu) / BenchFigures::median(fresh.cpu));
}

} // namespace

int main(int argc, char **argv)
{
    // Settings and caches of this run only.
    QTemporaryDir home(QDir::tempPath() + QStringLiteral("/bench_layercount-XXXXXX"));
    for (const char *name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"})
        qputenv(name, (home.path() + QLatin1Char('/') + QString::fromLatin1(name).toLower()).toLocal8Bit());
    // As the program does: without shared contexts a new document's passes
    // use programs of another context and land nothing.
    MTestGLContext::prepareSharedContexts();
    QApplication application(argc, argv);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const int layers = argc > 2 ? std::max(2, std::atoi(argv[2])) : 150;
    const int few = argc > 3 ? std::max(2, std::atoi(argv[3])) : 2;
    const int stripLayers = argc > 4 ? std::max(3, std::atoi(argv[4])) : 500;
    const int stripFew = argc > 5 ? std::max(3, std::atoi(argv[5])) : 5;
    std::unique_ptr<MMainWindow> window = MTestMainWindow::open(kPage, QSize(1200, 800));
    if (!window) {
        std::fprintf(stderr, "no window (is there a display and OpenGL 3.3?)\n");
        return 1;
    }
    Bench bench(window.get());
    std::printf("%d x %d page; %d layers beside %d, %d rounds alternated; load average before %s\n", kPage.width(),
                kPage.height(), layers, few, rounds, qPrintable(BenchFigures::loadAverages()));
    std::fflush(stdout);
    const char *const commands[][2] = {{"hide layer", "actionShowLayer"},
                                       {"show layer", "actionShowLayer"},
                                       {"move down", "actionMoveLayerDown"},
                                       {"move up", "actionMoveLayerUp"}};
    constexpr int commandCount = int(sizeof(commands) / sizeof(commands[0]));
    Figures freshPaste, manyPaste, freshStroke, manyStroke, freshCommand[commandCount], manyCommand[commandCount];
    for (int round = 0; round < rounds; ++round) {
        for (const bool many : {false, true}) {
            if (!bench.makeDocument(many ? layers : few)) {
                std::fprintf(stderr, "the document of %d layers could not be made\n", many ? layers : few);
                return 1;
            }
            bench.paste(many ? manyPaste : freshPaste);
            bench.stroke(many ? manyStroke : freshStroke);
            // Hide then show, down then up: each pair leaves the stack as it was.
            for (int repeat = 0; repeat < kCommandRepeats; ++repeat) {
                for (int command = 0; command < commandCount; ++command)
                    bench.layerCommand(many ? manyCommand[command] : freshCommand[command], commands[command][1]);
            }
        }
        std::fprintf(stderr, "round %d: paste %.0f / %.0f ms, stroke %.0f / %.0f ms, move down %.0f / %.0f ms\n",
                     round + 1, manyPaste.wall.back(), freshPaste.wall.back(), manyStroke.wall.back(),
                     freshStroke.wall.back(), manyCommand[2].wall.back(), freshCommand[2].wall.back());
    }
    Figures freshStrip, manyStrip;
    for (int round = 0; round < rounds; ++round) {
        for (const bool many : {false, true}) {
            if (!bench.makeEmptyDocument(many ? stripLayers : stripFew)) {
                std::fprintf(stderr, "the document of %d layers could not be made\n", many ? stripLayers : stripFew);
                return 1;
            }
            bench.stripDrag(many ? manyStrip : freshStrip);
        }
        std::fprintf(stderr, "round %d: strip drag %.0f / %.0f ms\n", round + 1, manyStrip.wall.back(),
                     freshStrip.wall.back());
    }
    std::printf("%d layers beside %d, median (range) of %d rounds, the layer commands %d times a round\n", layers,
                few, rounds, kCommandRepeats);
    print("paste in layer", freshPaste, manyPaste);
    print("stroke", freshStroke, manyStroke);
    for (int command = 0; command < commandCount; ++command)
        print(commands[command][0], freshCommand[command], manyCommand[command]);
    std::printf("%d layers beside %d:\n", stripLayers, stripFew);
    print("strip drag", freshStrip, manyStrip);
    std::printf("load average after %s\n", qPrintable(BenchFigures::loadAverages()));
    window->view()->canvas()->undoStack()->setClean();
    window.reset();
    return 0;
}
