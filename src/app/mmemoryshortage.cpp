#include "mmemoryshortage.h"

#include "mplatform.h"

#include <QCoreApplication>

#include <new>

#include <sys/mman.h>

int MMemoryShortage::s_countdown[SiteCount] = {};
std::atomic<int> MMemoryShortage::s_count{0};
std::atomic<bool> MMemoryShortage::s_short{false};

namespace {
// Address space only: under a limit on it, giving it up makes room for what
// the driver and the framework take as the box is drawn; it holds no page.
constexpr size_t reserveBytes = size_t(64) << 20;
std::atomic<void *> s_reserve{nullptr};
} // namespace

void MMemoryShortage::failAt(Site site, int n)
{
    s_countdown[site] = qMax(0, n);
}

void MMemoryShortage::note()
{
    s_count.fetch_add(1, std::memory_order_relaxed);
    s_short.store(true);
    giveUpReserve();
}

void MMemoryShortage::giveUpReserve()
{
    if (void *reserve = s_reserve.exchange(nullptr))
        ::munmap(reserve, reserveBytes);
}

bool MMemoryShortage::noteGlError(unsigned int error)
{
    constexpr unsigned int outOfMemory = 0x0505, framebufferIncomplete = 0x0506;
    if (error != outOfMemory && error != framebufferIncomplete)
        return false;
    note();
    return true;
}

QString MMemoryShortage::remedy()
{
    if (MPlatform::addressSpaceLeft() >= 0)
        return QCoreApplication::translate("MMemoryShortage",
                                           "KalmiDraw runs under a limit on its address space (ulimit -v): raising "
                                           "that limit, or lifting it (ulimit -v unlimited), where KalmiDraw is "
                                           "started may help.");
    return QCoreApplication::translate("MMemoryShortage", "Closing other programs may help.");
}

qint64 MMemoryShortage::room()
{
    return MPlatform::availableMemory();
}

qint64 MMemoryShortage::spareRoom()
{
    qint64 left = room();
    if (left < 0)
        return -1;
    // The reserve given up at a shortage is taken again once there is room for it.
    if (left > margin + qint64(reserveBytes)) {
        if (!reserveKept()) {
            keepReserve();
            left = room();
        }
        s_short.store(false);
    }
    return qMax(qint64(0), left - margin);
}

bool MMemoryShortage::hasRoomFor(qint64 bytes)
{
    const qint64 spare = spareRoom();
    if (spare < 0 || spare >= qMax(qint64(0), bytes))
        return true;
    // Refused for want of room, the step leaves the program as short as it
    // found it: the box, and the frames after it, whose programs the driver
    // may compile then, take the reserve's room.
    s_short.store(true);
    giveUpReserve();
    return false;
}

bool MMemoryShortage::isShort()
{
    // Looked at again only while short: room may have come back.
    if (s_short.load())
        spareRoom();
    return s_short.load();
}

void MMemoryShortage::keepReserve()
{
    if (s_reserve.load())
        return;
    void *reserve = ::mmap(nullptr, reserveBytes, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (reserve == MAP_FAILED)
        return;
    void *none = nullptr;
    if (!s_reserve.compare_exchange_strong(none, reserve))
        ::munmap(reserve, reserveBytes);
}

bool MMemoryShortage::reserveKept()
{
    return s_reserve.load() != nullptr;
}

bool MMemoryShortage::countDown(Site site)
{
    return --s_countdown[site] == 0;
}

void MMemoryShortage::throwShortage()
{
    throw std::bad_alloc();
}
