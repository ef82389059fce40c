#pragma once

#include <QString>

// Bounds the loops of a fragment program written by a painter: every
// `for`, `while` and `do ... while` condition also asks a count shared by
// the whole invocation, so that a loop that never ends, or loops nested
// beyond reason, stop after `budget` turns in all. A program that stays
// within it computes exactly what it did unguarded. A short loop over an
// int between two numbers, whose counter its block only reads, ends by
// itself and is left as written, so that the compiler may still unroll it.
// The text is rewritten where the loops are; lines are added after the
// version line.
class MLoopGuard
{
public:
    // The turns one invocation may take through all its loops.
    static constexpr int budget = 1 << 18;

    // The source with its loops bounded; the source unchanged when it
    // holds no loop.
    static QString guarded(const QString &source);
};
