/*
 * Collects what a print draws. The printer's paint engine stores the last pixmap or image handed
 * to it instead of producing output.
 */
#include "mtestcatchingprinter.h"

#include <QPixmap>

MTestCatchingPrinter::Catcher::Catcher()
    : QPaintEngine(QPaintEngine::AllFeatures)
{
}

void MTestCatchingPrinter::Catcher::drawPixmap(const QRectF &, const QPixmap &pixmap, const QRectF &)
{
    // The cache key lets a test tell which pixmap was drawn, not just what it looks like.
    cacheKey = pixmap.cacheKey();
    image = pixmap.toImage();
}

void MTestCatchingPrinter::Catcher::drawImage(const QRectF &rect, const QImage &drawn, const QRectF &from,
                                              Qt::ImageConversionFlags flags)
{
    if (asPreview)
        return QPaintEngine::drawImage(rect, drawn, from, flags);
    image = drawn;
}
