#include "mmemoryshortage.h"

#include <new>

int MMemoryShortage::s_countdown[SiteCount] = {0, 0, 0};
int MMemoryShortage::s_count = 0;

void MMemoryShortage::failAt(Site site, int n)
{
    s_countdown[site] = qMax(0, n);
}

void MMemoryShortage::note()
{
    ++s_count;
}

bool MMemoryShortage::countDown(Site site)
{
    return --s_countdown[site] == 0;
}

void MMemoryShortage::throwShortage()
{
    throw std::bad_alloc();
}
