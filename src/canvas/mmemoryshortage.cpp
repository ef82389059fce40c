/*
 * Keeps, for each site, a countdown that a test sets so that one later allocation there fails, and
 * a running count of the shortages noted, which callers compare before and after a step.
 */
#include "mmemoryshortage.h"

#include <new>

int MMemoryShortage::s_countdown[SiteCount] = {};
int MMemoryShortage::s_count = 0;

void MMemoryShortage::failAt(Site site, int n)
{
    // A negative n is clamped to 0, so it clears the site just as 0 does.
    s_countdown[site] = qMax(0, n);
}

void MMemoryShortage::note()
{
    ++s_count;
}

bool MMemoryShortage::noteGlError(unsigned int error)
{
    constexpr unsigned int outOfMemory = 0x0505, framebufferIncomplete = 0x0506;
    if (error != outOfMemory && error != framebufferIncomplete)
        return false;
    note();
    return true;
}

bool MMemoryShortage::countDown(Site site)
{
    // This is reached only while the counter is above zero, so it stops at zero and each armed
    // failure fires once.
    return --s_countdown[site] == 0;
}

void MMemoryShortage::throwShortage()
{
    throw std::bad_alloc();
}
