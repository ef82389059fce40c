#pragma once

#include "mtexturetile.h"
#include "mtiledlayerof.h"

#include <QSet>

// A layer of the document: its tiles are GPU textures. Clearing and
// releasing need the document's context current.
class MTextureLayer : public MTiledLayerOf<MTextureTile>
{
    Q_OBJECT
public:
    explicit MTextureLayer(QObject *parent = nullptr);
    ~MTextureLayer() override;

    // Releases the textures of every tile (only with a context current).
    void shutDown();
    // Lets every tile go, textures and all, when the layer holds more than
    // `most` (only with a context current): a scratch layer is transparent
    // between uses, and keeps no more than a use's worth for the next one.
    void releaseTilesPast(int most);
    // What the stroke layer keeps for the next use: a stroke over the same
    // few tiles does not make them again.
    static constexpr int ScratchTilesKept = 16;
    // The tiles a stroke in progress has painted into (stroke layer only).
    QSet<MTextureTile *> &touchedTiles() { return m_touchedTiles; }

public slots:
    void clear() override;

private:
    QSet<MTextureTile *> m_touchedTiles;
};
