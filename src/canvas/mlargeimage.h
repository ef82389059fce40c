#pragma once

#include <QImage>

// Images of whole pictures. Where the kernel backs large mappings with huge
// pages on request, a picture's first writes fault once each 2 MB instead of
// once each 4 KB: on a virtual machine each fault costs tens of
// microseconds, which made an 8000 x 8000 render take twice as long per
// pixel as a 2000 x 2000 one, whose memory the heap had from the last.
namespace MLargeImage {

// Below this many bytes the heap's memory, already faulted in, is the faster.
constexpr qint64 HugePagesFrom = 32 * 1024 * 1024;

// An image of that size and format, its pixels not set; null when no room.
QImage make(int width, int height, QImage::Format format);

} // namespace MLargeImage
