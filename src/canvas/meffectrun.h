#pragma once

#include "mdocumenthold.h"
#include "mdocumentparts.h"

#include <QElapsedTimer>
#include <QList>
#include <QString>

#include <functional>

// The one door every run of layers' effects the painter asked for passes
// (Apply, a merge, an export, a print, the time line's frames), the
// views' frames aside, which time each effect themselves (MSlowEffects). An
// effect a view switched off as too slow would hold the window for as long
// as the whole layer takes, and a hidden one is not what the painter sees:
// either is refused here, in the view's words naming the layer and the
// effect, logged and told. A run that passes goes in parts, and between
// them the document's progress hands the window its events and may cancel;
// the run holds the document from its start to its end (MDocumentHold).
class MEffectRun
{
public:
    // step: what the painter asked for, the title of what they are told.
    MEffectRun(const MDocumentParts &parts, const QString &step);
    // Ends the progress shown, if any.
    ~MEffectRun();
    MEffectRun(const MEffectRun &) = delete;
    MEffectRun &operator=(const MEffectRun &) = delete;

    // Whether the effects the rows are drawn with may run; asked is the row
    // whose effect itself the painter asked for (Apply), which a hidden
    // effect refuses, -1 for none. False, told, when one is refused.
    bool admit(const QList<int> &rows, int asked = -1);
    // The effects of the layers drawn in the rows refused, if any.
    QString refusal() const { return m_refusal; }
    // Between two parts, done of total: false once the painter cancelled
    // the run. The window gets its events once the parts since it last did
    // and the pass of them would fill a slice of time: a part may be a
    // single small tile, and a frame of the window between every two of
    // them would cost more than the parts themselves, while a slice of many
    // would hold it.
    bool advance(qint64 done, qint64 total);
    // A run made of stages (a merge: each effect baked, then the layers
    // merged) is one step to the painter: one progress across them, the
    // parts of stage (of stages) a share of it, whose end is not the run's.
    void setStage(int stage, int stages);
    // Between two parts of the run's own end, after its progress ended:
    // the take-back of a Cancel, the backups of the steps a new one drops.
    // The window gets its events once a slice is full, without the
    // painter's input, and the document stays held.
    void pass();
    // Milliseconds the window is meant to go without its events at most.
    static constexpr int slice = 100;
    bool cancelled() const { return m_cancelled; }
    // The rows of the visible layers, each as a full render draws it.
    static QList<int> shownRows(const MDocumentParts &parts);

private:
    static void keepFreedPages();
    // Whether the next part would take the window past its slice without
    // events; the part just ended is counted.
    bool sliceFull();
    // Hands the window its events, timing the pass; events' answer.
    bool handOver(const std::function<bool()> &events);

    MDocumentParts m_parts;
    // Released after the progress ended, as the run goes.
    MDocumentHold m_hold;
    QString m_step;
    QString m_refusal;
    int m_stage = 0;
    int m_stages = 1;
    bool m_advanced = false;
    bool m_cancelled = false;
    QElapsedTimer m_sinceEvents;
    qint64 m_partStart = 0;
    qint64 m_partEstimate = 0;
    qint64 m_eventsTook = 0;
};
