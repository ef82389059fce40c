/*
 * Keeps released square tile textures for one context and hands them out again instead of making
 * new ones. give appends to the back and take searches from the back, so the most recently given
 * match is reused first. trim frees from the front, the oldest first, down to limit(), but only
 * while this context or one sharing with it is current. discard reports an estimate of the freed
 * bytes to MFreedMemory.
 */
#include "mtexturepool.h"

#include "mfreedmemory.h"

#include <QOpenGLContext>
#include <QOpenGLTexture>

#include <iterator>

MTexturePool::MTexturePool(QOpenGLContext *context)
    : QObject(context)
    , m_context(context)
{
}

MTexturePool::~MTexturePool()
{
    // The context is mostly gone by now (the pool is its child): its owner
    // clears the pool before, while it is current. Whatever is left goes
    // under whichever context is current.
    for (QOpenGLTexture *texture : m_textures)
        delete texture;
}

MTexturePool *MTexturePool::current()
{
    return of(QOpenGLContext::currentContext());
}

bool MTexturePool::currentMipmaps()
{
    const MTexturePool *pool = current();
    return !pool || pool->mipmaps();
}

MTexturePool *MTexturePool::of(QOpenGLContext *context)
{
    return context ? context->findChild<MTexturePool *>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

QOpenGLTexture *MTexturePool::take(int side)
{
    for (auto it = m_textures.rbegin(); it != m_textures.rend(); ++it) {
        if ((*it)->width() == side && (*it)->height() == side) {
            QOpenGLTexture *texture = *it;
            // std::next(it).base() is the forward iterator to the element the reverse iterator
            // points at.
            m_textures.erase(std::next(it).base());
            return texture;
        }
    }
    return nullptr;
}

bool MTexturePool::give(QOpenGLTexture *texture)
{
    trim();
    // trim runs first, so a full pool can make room under the right context before it refuses.
    if (!texture || !texture->isStorageAllocated() || count() >= limit())
        return false;
    m_textures.push_back(texture);
    return true;
}

int MTexturePool::limit() const
{
    // After keepAtLeast(50) the limit is 50. After keepAtLeast(0) it falls back to 32.
    return qMax(DefaultLimit, m_kept);
}

void MTexturePool::keepAtLeast(int count)
{
    m_kept = qMax(0, count);
    trim();
}

void MTexturePool::clear(int kept)
{
    // Asking to keep 16 with only 10 held keeps all 10.
    kept = qBound(0, kept, count());
    for (auto texture = m_textures.begin() + kept; texture != m_textures.end(); ++texture)
        discard(*texture);
    m_textures.resize(size_t(kept));
}

void MTexturePool::discard(QOpenGLTexture *texture)
{
    if (!texture)
        return;
    // Its levels take a third more than the base.
    const qint64 bytes = texture->isStorageAllocated() ? qint64(texture->width()) * texture->height() * 4 * 4 / 3 : 0;
    delete texture;
    if (bytes > 0)
        MFreedMemory::freed(bytes);
}

void MTexturePool::trim()
{
    // Without a suitable context nothing is freed, and the pool stays over its limit until a later
    // call finds one current.
    if (count() <= limit() || !canFree())
        return;
    while (count() > limit()) {
        discard(m_textures.front());
        m_textures.erase(m_textures.begin());
    }
}

bool MTexturePool::canFree() const
{
    QOpenGLContext *current = QOpenGLContext::currentContext();
    return current && (current == m_context || QOpenGLContext::areSharing(current, m_context));
}
