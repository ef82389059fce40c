#include "mtestprogress.h"

#include "mdocumentevents.h"

MTestProgress::MTestProgress(MDocumentEvents *events, const Step &step, const Pass &pass)
    : m_events(events)
    , m_shown(events->progressHandler())
    , m_step(step)
    , m_pass(pass)
{
    events->setProgress(this);
}

MTestProgress::~MTestProgress()
{
    if (m_events && m_events->progressHandler() == this)
        m_events->setProgress(m_shown);
}

bool MTestProgress::step(const QString &text, qint64 done, qint64 total)
{
    if (m_step)
        return m_step(text, done, total);
    return !m_shown || m_shown->step(text, done, total);
}

void MTestProgress::pass()
{
    if (m_pass)
        m_pass();
    else if (m_shown)
        m_shown->pass();
}
