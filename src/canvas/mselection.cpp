/*
 * Holds the selection's outline path, its layer and two flags, and turns pictures of the selection
 * layer into inverted masks and outlines. setPath drives hasSelection from whether the path is
 * empty. The two slots emit their signal only on a real change.
 */
#include "mselection.h"

#include "mtexturelayer.h"

#include <QBitmap>
#include <QRegion>

MSelection::MSelection(QObject *parent)
    : QObject(parent)
    , m_layer(new MTextureLayer(this))
{
}

void MSelection::setPath(const QPainterPath &path)
{
    m_path = path;
    // An empty path clears hasSelection whatever the layer holds, and the layer itself is not
    // touched.
    setHasSelection(!path.isEmpty());
}

QPainterPath MSelection::invertedPath(const QRectF &within) const
{
    QPainterPath whole;
    whole.addRect(within);
    return whole.subtracted(m_path);
}

QImage MSelection::invertedMask(const QImage &mask)
{
    QImage inverted = mask.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < inverted.height(); ++y) {
        auto *row = reinterpret_cast<QRgb *>(inverted.scanLine(y));
        // The colour is zeroed, which premultiplied pixels allow at any alpha. An alpha of 64
        // becomes 191, and a fully selected 255 becomes 0.
        for (int x = 0; x < inverted.width(); ++x)
            row[x] = qRgba(0, 0, 0, 255 - qAlpha(row[x]));
    }
    return inverted;
}

QPainterPath MSelection::outlineOf(const QImage &mask, const QPointF &origin)
{
    if (mask.isNull())
        return QPainterPath();
    const QImage alpha = mask.convertToFormat(QImage::Format_ARGB32).createAlphaMask(Qt::ThresholdAlphaDither);
    QPainterPath outline;
    outline.addRegion(QRegion(QBitmap::fromImage(alpha)));
    // addRegion gives one rectangle per run of set pixels. simplified merges them into one outline
    // before it is moved from image coordinates to origin.
    return outline.simplified().translated(origin);
}

void MSelection::setClipStroke(bool value)
{
    if (m_clipStroke == value)
        return;
    m_clipStroke = value;
    emit clipStrokeChanged(value);
}

void MSelection::setHasSelection(bool value)
{
    if (m_hasSelection == value)
        return;
    m_hasSelection = value;
    emit hasSelectionChanged(value);
}
