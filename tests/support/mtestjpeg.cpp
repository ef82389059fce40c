/*
 * Builds a fixed JPEG header followed by 4000 pseudo-random bytes; the fixed seed makes every call
 * return identical bytes.
 */
#include "mtestjpeg.h"

QByteArray MTestJpeg::broken()
{
    QByteArray bytes = QByteArray::fromHex("ffd8ffe000104a46494600010100000100010000");
    quint32 state = 12345;
    for (int i = 0; i < 4000; ++i) {
        state = state * 1103515245u + 12345u;
        bytes.append(char(state >> 24));
    }
    return bytes;
}
