#pragma once

#include <QtGlobal>

// The heap's free pages given back to the system. Blocks freed by the
// thousand (tile textures, undo backups) leave holes that later blocks of
// other sizes do not fill, and the allocator keeps them resident: a document
// closed or layers no step can bring back would go on holding their memory.
namespace MFreedMemory {

// At least this much counted as freed since the last sweep asks for one.
constexpr qint64 SweepBytes = 16 * 1024 * 1024;
// A sweep leaves a heap with no more than this free as it is.
constexpr qint64 KeptBytes = 96 * 1024 * 1024;

// Counts bytes freed; past SweepBytes, a sweep runs once control is back in
// the event loop (at once where there is none), one for a whole batch of frees.
void freed(qint64 bytes);
// Gives the free pages back now, unless the heap holds no more than
// KeptBytes free.
void giveBack();

} // namespace MFreedMemory
