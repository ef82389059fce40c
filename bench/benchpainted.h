#pragma once

// What the benchmarks of long runs on a large painted layer share: the
// document, a watch on the window's events meanwhile, and their figures.

#include "benchcanvas.h"
#include "benchfigures.h"
#include "mcanvas.h"
#include "mlayerstack.h"
#include "mpaintengine.h"
#include "mpaper.h"
#include "msloweffects.h"
#include "mtestcanvas.h"
#include "mtestdocumentview.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QString>
#include <QTimer>

#include <functional>
#include <memory>
#include <vector>

class MShaderList;

namespace BenchPainted {

// "median unit [least-greatest]".
inline QString range(const std::vector<double> &v, const char *unit)
{
    return QStringLiteral("%1 %4 [%2-%3]")
        .arg(BenchFigures::median(v), 0, 'f', 1)
        .arg(BenchFigures::percentile(v, 0.0), 0, 'f', 1)
        .arg(BenchFigures::percentile(v, 1.0), 0, 'f', 1)
        .arg(QLatin1String(unit));
}

// A view of its own document of that size, its only layer painted whole.
inline std::unique_ptr<MTestDocumentView> document(int size, MShaderList *effects)
{
    MSettings::instance()->set_defaultWidth(size);
    MSettings::instance()->set_defaultHeight(size);
    auto view = std::make_unique<MTestDocumentView>();
    if (!BenchCanvas::show(view.get(), QSize(800, 600)))
        return nullptr;
    MCanvas *canvas = view->canvas();
    canvas->setEffects(effects);
    canvas->makeCurrent();
    MTestCanvas::paintRect(canvas->layers()->at(0), canvas->paper()->paintedRect().toRect(), qRgba(60, 120, 200, 255));
    return view;
}

// What the window does before the painter asks for a run on the layer:
// the view has drawn it with its effect live, and the backups of the step
// before are made. Neither is the run's to do.
// On a loaded machine the view's frame of the whole large layer may take
// long enough to switch the effect off in it, which would refuse the run:
// the view's judgement is forgotten, the run is what is measured.
inline void settle(MTestDocumentView *view)
{
    view->update();
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 300)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    view->canvas()->parts().paintEngine->slowEffects()->keepOnly({});
}

// The longest the window's thread goes without its events while run()
// runs: the largest gap between the ticks of a 10 ms timer, in
// nanoseconds, with how long the run took. Each tick is also handed to
// tick with the nanoseconds since the start.
struct GapWatch
{
    qint64 took = 0;
    qint64 longest = 0;

    void watch(const std::function<void()> &run, const std::function<void(qint64)> &tick = {})
    {
        QElapsedTimer clock;
        qint64 last = 0;
        QTimer ticks;
        ticks.setInterval(10);
        QObject::connect(&ticks, &QTimer::timeout, [&]() {
            const qint64 now = clock.nsecsElapsed();
            longest = qMax(longest, now - last);
            last = now;
            if (tick)
                tick(now);
        });
        ticks.start();
        clock.start();
        run();
        took = clock.nsecsElapsed();
        longest = qMax(longest, took - last);
        ticks.stop();
    }
};

} // namespace BenchPainted
