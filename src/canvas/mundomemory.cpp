/*
 * Holds the shared byte total the streams report and the limit they spill against, kept in
 * megabytes.
 */
#include "mundomemory.h"

#include <QtGlobal>

MUndoMemory::MUndoMemory(QObject *parent)
    : QObject(parent)
{
}

MUndoMemory::~MUndoMemory() = default;

void MUndoMemory::setLimitMegabytes(double megabytes)
{
    m_limitMegabytes = megabytes;
}

double MUndoMemory::limitBytes() const
{
    return m_limitMegabytes * 1048576.0;
}

void MUndoMemory::add(qint64 change)
{
    if (change == 0)
        return;
    // Clamped at zero, so the total never goes negative.
    m_heldBytes = qMax<qint64>(0, m_heldBytes + change);
    emit heldBytesChanged(m_heldBytes, change);
}
