#pragma once

#include "mlayer.h"

// A layer whose pixels are square tiles: the geometry of its grid, which its
// tiles read, and the revision of its pixels. The tiles, of one kind for each
// kind of layer, are held by MTiledLayerOf.
class MTiledLayer : public MLayer
{
    Q_OBJECT
public:
    explicit MTiledLayer(QObject *parent = nullptr);
    ~MTiledLayer() override;

    static constexpr int defaultTileSize = 512;

    int tileSize() const { return m_tileSize; }
    int border() const { return m_border; }
    int bytesPerPixel() const { return m_bytesPerPixel; }
    // Set before any tile exists.
    void setTileSize(int value) { m_tileSize = value; }
    void setBorder(int value) { m_border = value; }
    void setBytesPerPixel(int value) { m_bytesPerPixel = value; }

    // Changes whenever a pixel of the layer may have changed, and is never
    // the same for two layers that were written to: images made of the
    // layer are made again when it differs from theirs.
    quint64 contentRevision() const { return m_contentRevision; }
    void markContentChanged();

private:
    int m_tileSize = defaultTileSize;
    int m_border = 6;
    int m_bytesPerPixel = 4;
    quint64 m_contentRevision = 0;
};
