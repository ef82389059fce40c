/*
 * A tiled layer of texture tiles that needs an OpenGL context current to give its textures back.
 * shutDown releases each tile's texture, and clear does that first, then forgets the touched tiles
 * and drops the tiles themselves.
 */
#include "mtexturelayer.h"

#include "mlogcategory.h"
#include "mtexturetile.h"

#include <QDebug>
#include <QOpenGLContext>


MTextureLayer::MTextureLayer(QObject *parent)
    : MTiledLayerOf<MTextureTile>(parent)
{
    setType(OpenGLLayer);
}

MTextureLayer::~MTextureLayer() = default;

void MTextureLayer::shutDown()
{
    // With no context current, the tiles' textures are left untouched.
    if (!QOpenGLContext::currentContext()) {
        qCDebug(lcCanvas).noquote() << QStringLiteral("%1::%2").arg(QStringLiteral("mtexturelayer"), QStringLiteral("MTextureLayer::shutDown"))
                           << QStringLiteral("no current context during shutdown !");
        return;
    }
    for (int i = 0; i < tileCount(); ++i)
        tile(i)->releaseTexture();
}

void MTextureLayer::releaseTilesPast(int most)
{
    // With most = 16, a layer of 17 tiles is cleared whole, while one of 16 is kept as it is.
    if (tileCount() > most && QOpenGLContext::currentContext())
        clear();
}

void MTextureLayer::clear()
{
    shutDown();
    m_touchedTiles.clear();
    clearTiles();
}
