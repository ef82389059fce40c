/*
 * Allocates an uninitialised QImage for a whole picture. On Linux, pictures of at least
 * HugePagesFrom bytes get an anonymous private mapping advised toward huge pages, which QImage
 * wraps with unmap as its cleanup to free the mapping and its Mapping record. Elsewhere, and for
 * smaller pictures, the heap is used.
 */
#include "mlargeimage.h"

#include <limits>

#ifdef Q_OS_LINUX
#include <sys/mman.h>
#endif

namespace {
#ifdef Q_OS_LINUX
struct Mapping
{
    void *address;
    size_t length;
};

void unmap(void *info)
{
    auto *mapping = static_cast<Mapping *>(info);
    munmap(mapping->address, mapping->length);
    delete mapping;
}
#endif
} // namespace

QImage MLargeImage::make(int width, int height, QImage::Format format)
{
    if (width <= 0 || height <= 0)
        return QImage();
#ifdef Q_OS_LINUX
    const int depth = QImage::toPixelFormat(format).bitsPerPixel();
    // Rows of whole 32-bit words, as QImage lays them out.
    const qint64 bytesPerLine = ((qint64(width) * depth + 31) / 32) * 4;
    const qint64 bytes = bytesPerLine * height;
    // The row length must also fit QImage's int stride. For example, width 3 at 24 bits is 72
    // bits, which rounds up to 3 words, or 12 bytes.
    if (bytes >= HugePagesFrom && bytesPerLine <= std::numeric_limits<int>::max()) {
        void *address = mmap(nullptr, size_t(bytes), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (address == MAP_FAILED)
            return QImage();
        // Only advice: without huge pages the mapping works as any other.
        madvise(address, size_t(bytes), MADV_HUGEPAGE);
        auto *mapping = new Mapping{address, size_t(bytes)};
        QImage image(static_cast<uchar *>(address), width, height, int(bytesPerLine), format, unmap, mapping);
        if (image.isNull())
            unmap(mapping);
        return image;
    }
#endif
    return QImage(width, height, format);
}
