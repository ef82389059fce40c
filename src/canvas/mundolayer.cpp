/*
 * Sets a borderless 64-pixel block grid; destruction clears its tiles.
 */
#include "mundolayer.h"

MUndoLayer::MUndoLayer(QObject *parent)
    : MTiledLayerOf<MTile>(parent)
{
    setType(UndoLayer);
    setTileSize(kBlockSize);
    setBorder(0);
    setBytesPerPixel(4);
}

MUndoLayer::~MUndoLayer()
{
    clearTiles();
}
