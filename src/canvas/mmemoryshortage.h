#pragma once

#include <QtGlobal>

// Running short of memory as the document's steps meet it. An allocation
// that fails throws std::bad_alloc; the GPU saying GL_OUT_OF_MEMORY is noted
// here where it is seen. Each door of a step (the history's push, the open,
// the save, the export) counts the shortages before and after the step and
// undoes the step when one came between.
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

    // A shortage met; a door that sees the count move undoes its step.
    static void note();
    // Whether a GL error is memory running short, noted when it is: the
    // driver's GL_OUT_OF_MEMORY, or GL_INVALID_FRAMEBUFFER_OPERATION from a
    // frame buffer the caller made of a texture that exists, which the
    // driver could not make complete for lack of room.
    static bool noteGlError(unsigned int error);
    static int count() { return s_count; }

private:
    static bool countDown(Site site);
    [[noreturn]] static void throwShortage();

    static int s_countdown[SiteCount];
    static int s_count;
};
