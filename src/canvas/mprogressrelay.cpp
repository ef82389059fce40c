/*
 * Steps go to the step function if one is set, else to the handler (true without one); passes go
 * to the handler.
 */
#include "mprogressrelay.h"

MProgressRelay::MProgressRelay(MProgressHandler *to, const Step &step)
    : m_to(to)
    , m_step(step)
{
}

bool MProgressRelay::step(const QString &text, qint64 done, qint64 total)
{
    if (m_step)
        return m_step(text, done, total);
    return !m_to || m_to->step(text, done, total);
}

void MProgressRelay::pass()
{
    if (m_to)
        m_to->pass();
}
