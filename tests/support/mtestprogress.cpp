/*
 * Installs itself as the document's progress when made and, when destroyed, puts back the one it
 * relays to, but only if it is still the one installed.
 */
#include "mtestprogress.h"

#include "mdocumentevents.h"

MTestProgress::MTestProgress(MDocumentEvents *events, const Step &step, const Pass &pass)
    : MProgressRelay(events->progressHandler(), step)
    , m_events(events)
    , m_pass(pass)
{
    events->setProgress(this);
}

MTestProgress::~MTestProgress()
{
    if (m_events && m_events->progressHandler() == this)
        m_events->setProgress(m_to);
}

void MTestProgress::pass()
{
    if (m_pass)
        m_pass();
    else
        MProgressRelay::pass();
}
