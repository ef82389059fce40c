#include "meffectrun.h"

#include "mdocumentevents.h"
#include "mfreedmemory.h"
#include "mlayerstack.h"
#include "mlogger.h"
#include "mpaintengine.h"
#include "mshader.h"
#include "mshaderprogramlist.h"
#include "msloweffects.h"
#include "mtexturelayer.h"
#include "mundohistory.h"
#include "mundostream.h"

MEffectRun::MEffectRun(const MDocumentParts &parts, const QString &step)
    : m_parts(parts)
    , m_hold(parts.events)
    , m_step(step)
{
    m_sinceEvents.start();
    keepFreedPages();
}

MEffectRun::~MEffectRun()
{
    if (m_advanced && !m_cancelled && m_parts.events)
        m_parts.events->progress(m_step, 1, 1);
}

bool MEffectRun::admit(const QList<int> &rows, int asked)
{
    if (!m_parts.isValid())
        return true;
    // Every layer the run would miss is named at once, not one per attempt.
    QList<QPair<QString, QString>> slow;
    QString hidden;
    for (const int row : rows) {
        const MTextureLayer *layer = m_parts.layers->at(row);
        if (!layer || !layer->hasShader())
            continue;
        const bool off = !layer->isShaderActive();
        // A hidden effect does not run in a render: only asking for it refuses.
        if (off && row != asked)
            continue;
        if (!off && !m_parts.paintEngine->slowEffects()->isSwitchedOff(layer->shaderState()))
            continue;
        const MShader *effect = m_parts.programs ? m_parts.programs->effect(layer->shaderId()) : nullptr;
        const QString name = effect ? effect->group() + QLatin1Char('/') + effect->description() : layer->shaderId();
        if (off)
            hidden = MSlowEffects::hiddenText(layer->name(), name);
        else
            slow.append({name, layer->name()});
        MLogger::log(QStringLiteral("%1 refused: the effect %2 of the layer %3 is %4")
                         .arg(m_step, name, layer->name(),
                              off ? QStringLiteral("hidden") : QStringLiteral("switched off in the view as too slow")));
    }
    if (slow.isEmpty() && hidden.isEmpty())
        return true;
    QStringList told;
    if (!slow.isEmpty())
        told.append(MSlowEffects::switchedOffText(slow));
    if (!hidden.isEmpty())
        told.append(hidden);
    m_refusal = told.join(QLatin1Char(' '));
    if (m_parts.events)
        emit m_parts.events->messageForPainter(m_step, m_refusal);
    return false;
}

void MEffectRun::setStage(int stage, int stages)
{
    m_stages = qMax(1, stages);
    m_stage = qBound(0, stage, m_stages - 1);
}

bool MEffectRun::advance(qint64 done, qint64 total)
{
    if (m_cancelled)
        return false;
    if (m_stages > 1) {
        constexpr qint64 share = 1000;
        done = m_stage * share + qBound<qint64>(0, done, total) * share / qMax<qint64>(1, total);
        total = m_stages * share;
    }
    keepFreedPages();
    // The backups' read-backs of the parts are made with them, in the slice.
    if (m_parts.history)
        m_parts.history->stream()->completeReads();
    // The first part hands the events over at once: the progress counts
    // from the start of the run.
    if (!sliceFull() && done < total && m_advanced)
        return true;
    m_advanced = true;
    const auto ask = [&]() { return !m_parts.events || m_parts.events->progress(m_step, done, total); };
    // The last call ends the progress without a pass of events: the slice
    // goes on into the run's own end.
    const bool going = done < total ? handOver(ask) : ask();
    if (!going) {
        m_cancelled = true;
        MLogger::log(QStringLiteral("%1 cancelled after %2 of %3 parts").arg(m_step).arg(done).arg(total));
    }
    return !m_cancelled;
}

void MEffectRun::pass()
{
    keepFreedPages();
    if (!sliceFull() || !m_parts.events)
        return;
    handOver([this]() {
        m_parts.events->pass();
        return true;
    });
}

bool MEffectRun::sliceFull()
{
    // A slice ends before the part that would take the window past its
    // time without events, the pass of them it then gets counted: the last
    // part's time, or a slow one's a while longer.
    const qint64 now = m_sinceEvents.elapsed();
    m_partEstimate = qMax(now - m_partStart, m_partEstimate * 3 / 4);
    m_partStart = now;
    return now + m_partEstimate + m_eventsTook >= slice;
}

bool MEffectRun::handOver(const std::function<bool()> &events)
{
    QElapsedTimer took;
    took.start();
    const bool going = events();
    m_eventsTook = took.elapsed();
    m_sinceEvents.start();
    m_partStart = 0;
    return going;
}

void MEffectRun::keepFreedPages()
{
    // Pages of the backups freed meanwhile (the steps a new one drops, the
    // records spilled) are given back once the run is quiet, as after a
    // stroke: given back under it, each would come back to the next tile's
    // backup as a fault and a clear, and a trim of the whole heap every
    // few megabytes freed held the window at the start of a large Apply.
    MFreedMemory::strokeRan();
}

QList<int> MEffectRun::shownRows(const MDocumentParts &parts)
{
    QList<int> rows;
    for (int row = 0; parts.layers && row < parts.layers->count(); ++row) {
        if (parts.layers->at(row) && parts.layers->at(row)->visible())
            rows << row;
    }
    return rows;
}
