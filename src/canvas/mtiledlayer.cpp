#include "mtiledlayer.h"

#include <atomic>

MTiledLayer::MTiledLayer(QObject *parent)
    : MLayer(parent)
{
}

MTiledLayer::~MTiledLayer() = default;

void MTiledLayer::markContentChanged()
{
    // One count for all layers: a layer made where another was freed does
    // not take up its revisions.
    static std::atomic<quint64> revisions{0};
    m_contentRevision = ++revisions;
}
