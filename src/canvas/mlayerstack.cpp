/*
 * Holds the owned layers in order and the current row, emitting an about-to and a done signal
 * around each change so views can follow. Insert, remove, move and clear each end by setting the
 * current row, and that always emits currentRowChanged. beginReset and endReset hold back every
 * signal between them, then tell the reset and the current row.
 */
#include "mlayerstack.h"

#include "mdocumentdescription.h"
#include "mtexturelayer.h"

MLayerStack::MLayerStack(QObject *parent)
    : QObject(parent)
{
}

MLayerStack::~MLayerStack()
{
    qDeleteAll(m_layers);
    m_layers.clear();
}

void MLayerStack::insertAt(int row, MTextureLayer *layer)
{
    // A layer already held is refused: it would be deleted twice.
    if (!layer || m_layers.contains(layer))
        return;
    // Clamped: -3 becomes 0, and 9 in a four-layer stack becomes 4, an append.
    row = qBound(0, row, m_layers.size());
    emit layerAboutToBeInserted(row);
    m_layers.insert(row, layer);
    emit layerInserted(row);
    setCurrentRow(row);
    emit countChanged(m_layers.size());
}

void MLayerStack::removeAt(int row)
{
    detachAt(row, true);
}

MTextureLayer *MLayerStack::takeAt(int row)
{
    return detachAt(row, false);
}

MTextureLayer *MLayerStack::detachAt(int row, bool destroy)
{
    if (!isValidRow(row))
        return nullptr;
    emit layersAboutToBeRemoved(row, row);
    MTextureLayer *layer = m_layers.takeAt(row);
    // The layer's textures are freed before it is deleted.
    if (destroy) {
        layer->clear();
        delete layer;
        layer = nullptr;
    }
    emit layersRemoved(row, row);
    if (m_layers.isEmpty()) {
        setCurrentRow(-1);
    } else {
        // Setting -1 first makes the second call see a change, so currentRowAboutToChange is
        // emitted even when the row number stays: removing row 2 of four with 2 current leaves 2
        // current, now the former row 3.
        const int remembered = m_currentRow;
        setCurrentRow(-1);
        setCurrentRow(qMin(remembered, m_layers.size() - 1));
    }
    emit countChanged(m_layers.size());
    return layer;
}

void MLayerStack::moveUp(int row)
{
    if (row < 1 || row >= m_layers.size())
        return;
    emit layerAboutToMoveDownward(row);
    m_layers.swapItemsAt(row - 1, row);
    emit layerMovedDownward(row);
    setCurrentRow(row - 1);
}

void MLayerStack::moveDown(int row)
{
    if (row < 0 || row >= m_layers.size() - 1)
        return;
    // moveUp makes row current; it is then set to row + 1, where the moved layer now is, so
    // currentRowChanged is emitted twice.
    moveUp(row + 1);
    setCurrentRow(row + 1);
}

void MLayerStack::clear()
{
    if (!m_layers.isEmpty()) {
        emit layersAboutToBeRemoved(0, m_layers.size() - 1);
        // A copy, so the list is empty before any layer is cleared or deleted.
        const QList<MTextureLayer *> layers = m_layers;
        m_layers.clear();
        for (MTextureLayer *layer : layers)
            layer->clear();
        qDeleteAll(layers);
        emit layersRemoved(0, layers.size() - 1);
    }
    setCurrentRow(-1);
    emit countChanged(0);
}

void MLayerStack::beginReset()
{
    emit aboutToBeReset();
    // The previous blocked state is kept so endReset restores it rather than unblocking outright.
    m_wasBlocked = blockSignals(true);
}

void MLayerStack::endReset()
{
    blockSignals(m_wasBlocked);
    emit wasReset();
    emit currentRowChanged(m_currentRow);
}

QString MLayerStack::newLayerName() const
{
    return tr("Layer %1").arg(count());
}

bool MLayerStack::roomForLayer()
{
    // More would make a file no one could open again.
    if (count() < MDocumentDescription::MaximumLayers)
        return true;
    emit layerLimitReached();
    return false;
}

bool MLayerStack::layerEditable(int row) const
{
    const MTextureLayer *layer = at(row);
    return layer && layer->visible() && !layer->locked();
}

void MLayerStack::setCurrentRow(int row)
{
    const int current = isValidRow(row) ? row : -1;
    if (current != m_currentRow)
        emit currentRowAboutToChange();
    // The previous row is overwritten even when the row does not change.
    m_previousRow = m_currentRow;
    m_currentRow = current;
    emit currentRowChanged(m_currentRow);
}
