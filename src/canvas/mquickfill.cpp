/*
 * Runs flood fills for the bucket and the wand on a CPU buffer copy of a layer and commits the
 * results into the document. fillAt and selectAt both pick the sampled layer, flush queued
 * strokes, ready m_buffer for that layer and call fill. fill clears the buffer and runs fillBuffer
 * within the painted rectangle. fillBuffer derives the seed and fill colours and runs MFloodFill
 * with the pattern, mask, threshold, time and cell limits. The bucket pastes its result as an undo
 * step; the wand fills a selection buffer and writes it over the selection layer.
 */
#include "mquickfill.h"

#include "mbufferlayer.h"
#include "mfloodfill.h"
#include "mgpudevice.h"
#include "mlayeredits.h"
#include "mlayerstack.h"
#include "mlogger.h"
#include "mpaper.h"
#include "mplatform.h"
#include "mselection.h"
#include "mtilegeometry.h"

#include <cmath>

#include <cstring>

MQuickFill::MQuickFill(QObject *parent)
    : QObject(parent)
{
}

MQuickFill::~MQuickFill()
{
    delete m_buffer;
}

void MQuickFill::set_threshold(uchar value)
{
    if (value == m_threshold)
        return;
    m_threshold = value;
    emit thresholdChanged(value);
}

void MQuickFill::set_clearSelection(bool value)
{
    if (value == m_clearSelection)
        return;
    m_clearSelection = value;
    emit clearSelectionChanged(value);
}

int MQuickFill::maximumCells() const
{
    if (m_maximumCells > 0)
        return m_maximumCells;
    // 41 x 41 = 1681 cells, since a 40-cell square may lie across 41 cells each way.
    const int largest = (LargestSideInCells + 1) * (LargestSideInCells + 1);
    // A cell's pixels and its two planes of bits, and as much again for the
    // textures and history the document keeps of it.
    const MBufferLayer *buffer = m_buffer;
    const int tileSize = buffer ? buffer->tileSize() : 512;
    const int step = buffer ? buffer->step() : tileStep(512, 6);
    const qint64 cellBytes = qint64(tileSize) * tileSize * (buffer ? buffer->bytesPerPixel() : 4)
                             + 2 * qint64(step) * ((step + 63) / 64) * 8;
    const qint64 available = MPlatform::availableMemory();
    if (available < 0)
        return largest;
    // Half the memory available goes to cells, kept between 1 and the largest: memory for 100
    // cells gives 50.
    return int(qBound(qint64(1), available / (2 * cellBytes), qint64(largest)));
}

int MQuickFill::largestSide() const
{
    const int step = m_buffer ? m_buffer->step() : tileStep(512, 6);
    // A square of n cells' side may lie across n + 1 of them.
    const int side = int(std::sqrt(double(maximumCells()))) - 1;
    return qMax(0, side) * step;
}

void MQuickFill::setMaskImage(const QImage &image)
{
    // A null image turns the pattern off but keeps the previous one for maskImage.
    if (image.isNull()) {
        m_usePattern = false;
        return;
    }
    m_pattern = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    m_usePattern = true;
}

MTextureLayer *MQuickFill::sampledLayer(int &row) const
{
    if (!m_edits)
        return nullptr;
    MLayerStack *layers = m_edits->parts().layers;
    if (MTextureLayer *layer = layers->at(row))
        return layer;
    // With no layer at row, row becomes the current row, so the caller pastes into the layer that
    // was sampled.
    row = layers->currentRow();
    return layers->at(row);
}

MGpuDevice *MQuickFill::device() const
{
    return m_edits ? m_edits->parts().device : nullptr;
}

void MQuickFill::prepareBuffer(MTextureLayer *layer)
{
    if (!m_buffer)
        m_buffer = new MBufferLayer(512, 6, 4);
    m_buffer->clear();
    m_buffer->configure(layer);
}

int MQuickFill::fill(const QPoint &seed, const uchar *color, MTextureLayer *layer, MBufferLayer *selection)
{
    if (!m_buffer)
        m_buffer = new MBufferLayer(512, 6, 4);
    m_buffer->clear();
    // Without edits the bounds are empty, so fillBuffer finds no seed inside them and returns
    // NothingToDo.
    const QRect bounds = m_edits ? m_edits->parts().paper->paintedRect().normalized().toRect() : QRect();
    return fillBuffer(m_buffer, seed, color, bounds, device(), layer, selection);
}

int MQuickFill::fillBuffer(MBufferLayer *buffer, const QPoint &seed, const uchar *color, const QRect &bounds,
                           MGpuDevice *device, MTextureLayer *layer, MBufferLayer *selection)
{
    // Reset first so any early return leaves no region.
    m_resultRect = QRectF();
    if (!buffer || !bounds.contains(seed))
        return NothingToDo;
    MBufferTile *seedTile = buffer->tile(seed, device, layer);
    if (!seedTile)
        return OutOfMemory;
    uchar seedColor[4];
    std::memcpy(seedColor, seedTile->pixel(seed.x(), seed.y()), 4);

    uchar fillColor[4];
    if (selection) {
        for (int i = 0; i < 3; ++i)
            fillColor[i] = uchar(~seedColor[i]);
        fillColor[3] = 255;
    } else {
        std::memcpy(fillColor, color, 4);
    }
    for (int i = 0; i < 3; ++i)
        fillColor[i] = uchar(fillColor[i] * fillColor[3] / 255);
    if (std::memcmp(seedColor, fillColor, 4) == 0)
        return NothingToDo;

    MFloodFill::Pattern pattern;
    if (m_usePattern && !m_pattern.isNull()) {
        pattern.image = &m_pattern;
        pattern.useColor = m_usePatternColor;
    }
    MFloodFill::Mask mask;
    mask.buffer = m_mask;
    mask.layer = m_maskLayer;
    MFloodFill engine(buffer, device, layer, selection, bounds, seedColor, fillColor, m_threshold, pattern, mask);
    const int result = engine.run(seed, m_timeLimit, m_stopAtClockReading, maximumCells());
    // A fill that stopped early reports the region it painted before it stopped.
    if (result == Filled || result == TimedOut || result == OutOfMemory)
        m_resultRect = engine.filledRect();
    return result;
}

bool MQuickFill::fillAt(const QPointF &point, const QColor &color, int row)
{
    MTextureLayer *layer = sampledLayer(row);
    if (!layer)
        return false;
    // The layer is read as the queued stamps leave it.
    m_edits->flushStrokesAndMakeCurrent();
    prepareBuffer(layer);
    const uchar bytes[4] = {uchar(color.red()), uchar(color.green()), uchar(color.blue()), uchar(color.alpha())};
    // A selection keeps the fill inside it, as it keeps a stroke.
    MBufferLayer selected;
    const MSelection *documentSelection = m_edits->parts().selection;
    if (documentSelection->hasSelection()) {
        selected.configure(documentSelection->layer());
        setMask(&selected, documentSelection->layer());
    }
    m_lastResult = fill(point.toPoint(), bytes, layer, nullptr);
    // The mask is the local buffer above, so it is dropped before that buffer goes out of scope.
    setMask(nullptr);
    // A fill stopped early keeps what it filled.
    const bool pasted =
        m_lastResult != NothingToDo && !m_resultRect.isEmpty() && pasteIntoDocument(row, tr("Fill"));
    // The copy may hold a whole layer: the document and its history have
    // the pixels now.
    m_buffer->clear();
    return pasted;
}

bool MQuickFill::selectAt(const QPointF &point, int row)
{
    MTextureLayer *layer = sampledLayer(row);
    if (!layer)
        return false;
    // The layer is read as the queued stamps leave it.
    m_edits->flushStrokesAndMakeCurrent();
    prepareBuffer(layer);
    MBufferLayer selection(m_buffer->tileSize(), m_buffer->border(), m_buffer->bytesPerPixel());
    // Without clearSelection, the current selection is copied in, so the region adds to it.
    if (!m_clearSelection)
        selection.copyLayer(device(), m_edits->parts().selection->layer());
    // fillBuffer ignores this colour when given a selection buffer and uses the seed's complement
    // instead.
    const uchar black[4] = {0, 0, 0, 255};
    m_lastResult = fill(point.toPoint(), black, layer, &selection);
    if (m_lastResult == TooLarge)
        MLogger::log(QStringLiteral("Nothing selected: the region reaches past the largest a selection by "
                                    "colour covers, %1 x %1 pixels")
                         .arg(largestSide()));
    bool written = false;
    // Unlike fillAt, a fill that timed out or ran out of memory selects nothing.
    if (m_lastResult == Filled && !m_resultRect.isEmpty()) {
        written = writeSelection(&selection);
        if (!written)
            m_resultRect = QRectF();
    }
    // The copy may hold a whole layer: the selection has the region now.
    m_buffer->clear();
    return written;
}

bool MQuickFill::pasteIntoDocument(int row, const QString &undoText)
{
    // False without edits or a buffer, before the document is asked.
    return m_edits && m_buffer && m_edits->pasteBuffer(m_buffer, row, undoText);
}

bool MQuickFill::writeSelection(MBufferLayer *selection)
{
    MTextureLayer *layer = m_edits->parts().selection->layer();
    // Stamps queued before read the selection as it was.
    m_edits->flushStrokesAndMakeCurrent();
    device()->clearLayer(layer);
    return selection->writeBack(device(), layer, true);
}
