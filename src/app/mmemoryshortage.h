#pragma once

#include <QString>
#include <QtGlobal>

#include <atomic>

// Running short of memory as the program's steps meet it. An allocation
// that fails throws std::bad_alloc; the GPU saying GL_OUT_OF_MEMORY is noted
// here where it is seen. Each door of a step (the history's push, the open,
// the save, the export) counts the shortages before and after the step and
// undoes the step when one came between; a step whose need is known asks
// hasRoomFor() first and is refused before anything is allocated. Worker
// threads note what they meet the same way (onWorker), and the step waiting
// for them tells it.
//
// A block of address space is kept in reserve from the start and given up at
// the first shortage noted or step refused for want of room, so that the box,
// the unwinding and the frames after it find room; it is taken again once
// there is room for it (spareRoom).
//
// A test may make the n-th allocation at a site fail; the check is one
// counter test where nothing was asked.
class MMemoryShortage
{
public:
    enum Site { UndoStream, TileRecordWriter, TextureUpload, FrameBuffer, SiteCount };

    // The n-th allocation at the site from now fails (n >= 1), once; 0 clears.
    static void failAt(Site site, int n);
    // Throws std::bad_alloc when a test made this allocation fail.
    static void check(Site site)
    {
        if (Q_UNLIKELY(s_countdown[site] > 0) && countDown(site))
            throwShortage();
    }
    // The same for a GPU allocation: true when a test made it fail.
    static bool failsNow(Site site) { return Q_UNLIKELY(s_countdown[site] > 0) && countDown(site); }

    // A shortage met, on any thread; a door that sees the count move undoes
    // its step. Allocates nothing, and gives up the reserve.
    static void note();
    // Whether a GL error is memory running short, noted when it is: the
    // driver's GL_OUT_OF_MEMORY, or GL_INVALID_FRAMEBUFFER_OPERATION from a
    // frame buffer the caller made of a texture that exists, which the
    // driver could not make complete for lack of room.
    static bool noteGlError(unsigned int error);
    static int count() { return s_count.load(std::memory_order_relaxed); }

    // Runs a worker thread's work: whatever it throws (an allocation that
    // fails, a thread that cannot start) is noted, never let out of the
    // thread, which would end the program. False when something was thrown.
    template <typename Work>
    static bool onWorker(Work &&work) noexcept
    {
        try {
            work();
            return true;
        } catch (...) {
            note();
            return false;
        }
    }

    // Bytes the process may still take: the smaller of the address space
    // left under its limit (RLIMIT_AS less what is mapped) and the memory
    // the system has available; -1 when neither is known.
    static qint64 room();
    // What a step may take: the room less the margin the graphics driver
    // and a message need beside it, at least 0; -1 when unknown.
    static qint64 spareRoom();
    // Whether a step that needs `bytes` fits in the spare room; the reserve
    // is given up when it does not.
    static bool hasRoomFor(qint64 bytes);
    // What is kept beside a step's own need.
    static constexpr qint64 margin = qint64(96) << 20;

    // What may give a refused step the memory it lacked, for the painter:
    // the process's limit on address space where it has one, which no other
    // program's memory changes, else closing other programs.
    static QString remedy();

    // Takes the reserve again after a shortage was told (once at start).
    static void keepReserve();
    static bool reserveKept();

    // Memory was found short (a shortage noted, a step refused for want of
    // room) and no look since found room for the reserve again: what is only
    // for later ease (the driver's description, a brush's rehearsal, a
    // thumbnail's image) is left undone meanwhile, its room kept for the
    // frames that must be drawn.
    static bool isShort();

private:
    static void giveUpReserve();
    static bool countDown(Site site);
    [[noreturn]] static void throwShortage();

    static int s_countdown[SiteCount];
    static std::atomic<int> s_count;
    static std::atomic<bool> s_short;
};
