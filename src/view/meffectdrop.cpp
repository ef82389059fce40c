/*
 * Reads the library row a drag carries and looks it up in the effect library; enter records
 * whether the drag was taken, and drop returns an effect only then.
 */
#include "meffectdrop.h"

#include "mshaderlist.h"

#include <QDataStream>
#include <QMimeData>

bool MEffectDrop::enter(bool hasLayer, const QMimeData *data)
{
    m_accepted = hasLayer && shader(data);
    return m_accepted;
}

MShader *MEffectDrop::drop(const QMimeData *data)
{
    MShader *dropped = m_accepted ? shader(data) : nullptr;
    // Cleared on every drop, so a later drop without a new enter returns null.
    m_accepted = false;
    return dropped;
}

MShader *MEffectDrop::shader(const QMimeData *data) const
{
    if (!m_effects)
        return nullptr;
    const QByteArray bytes = data ? data->data(m_effects->mimeType()) : QByteArray();
    if (bytes.isEmpty())
        return nullptr;
    QDataStream stream(bytes);
    int row = -1;
    // Data too short for an int fails the status check below.
    stream >> row;
    if (stream.status() != QDataStream::Ok)
        return nullptr;
    return m_effects->shaderAt(row);
}
