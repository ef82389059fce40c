#pragma once

#include <QByteArray>

// JPEG bytes that are no picture: what a damaged or a hostile file holds.
class MTestJpeg
{
public:
    // A JPEG's first segment, then bytes that decode to nothing (the same
    // bytes each time).
    static QByteArray broken();
};
