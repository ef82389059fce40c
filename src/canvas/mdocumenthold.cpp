/*
 * Raises the events' hold count when built and lowers it when destroyed, emitting holdEnded once
 * the count returns to zero.
 */
#include "mdocumenthold.h"

#include "mdocumentevents.h"

MDocumentHold::MDocumentHold(MDocumentEvents *events)
    : m_events(events)
{
    if (m_events)
        ++m_events->m_holds;
}

MDocumentHold::~MDocumentHold()
{
    // A null events pointer, including one whose object was already destroyed, skips both the
    // count and the signal.
    if (m_events && --m_events->m_holds == 0)
        emit m_events->holdEnded();
}
