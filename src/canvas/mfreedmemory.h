#pragma once

#include <QtGlobal>

#include <functional>

class QObject;

// The heap's free pages given back to the system. Blocks freed by the
// thousand (tile textures, undo backups) leave holes that later blocks of
// other sizes do not fill, and the allocator keeps them resident: a document
// closed or layers no step can bring back would go on holding their memory.
namespace MFreedMemory {

// At least this much counted as freed since the last sweep asks for one.
constexpr qint64 SweepBytes = 16 * 1024 * 1024;
// A sweep leaves a heap with no more than this free as it is.
constexpr qint64 KeptBytes = 96 * 1024 * 1024;

// A sweep waits until no stroke has run for this long: pages given back
// under the pen come back as a fault and a clear each for the next tiles,
// which halved the speed of strokes painted right after a New.
constexpr qint64 QuietMsecs = 1500;

// Counts bytes freed; past SweepBytes, a sweep runs once control is back in
// the event loop and strokes are quiet (at once where there is no event
// loop), one for a whole batch of frees.
void freed(qint64 bytes);
// Gives the free pages back now when no stroke ran in the last QuietMsecs,
// else from the event loop once none has; any thread.
void giveBackWhenQuiet();
// A stroke began, went on or ended: a sweep waits.
void strokeRan();
// Runs work from the event loop, on the receiver's thread and while it lives,
// once no stroke has run for QuietMsecs, counted from this call at the
// earliest: what the strokes right after it would take stays for them. At
// once where there is no application.
void afterQuiet(QObject *receiver, std::function<void()> work);
// Gives the free pages back now, unless the heap holds no more than
// KeptBytes free.
void giveBack();

} // namespace MFreedMemory
