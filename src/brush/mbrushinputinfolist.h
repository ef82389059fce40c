#pragma once

#include "mbrushinputinfo.h"

// The table of the stroke inputs that drive the brush curves: constant rows,
// translated as they are read, so a language chosen at a restart shows.
class MBrushInputInfoList
{
public:
    MBrushInputInfoList() = delete;

    static int count();
    // The input's row; an unknown id gets an empty one.
    static MBrushInputInfo info(int id);
};
