#pragma once

#include <QImage>
#include <QSize>
#include <QtGlobal>

// The memory this process takes, as the system counts it.
namespace MTestMemory {

// The peak resident memory (VmHWM) in bytes; -1 when unknown.
qint64 peakResident();

// The address space the process has now (VmSize) in bytes; -1 when unknown.
qint64 addressSpace();

// As "ulimit -v": the address space may grow by `room` bytes from now; a
// negative room lifts the limit (to the hard one). False when refused.
bool limitAddressSpace(qint64 room);

// Premultiplied noise from the seed, that no driver or allocator shares
// between tiles or compresses.
QImage noise(const QSize &size, quint64 seed);

} // namespace MTestMemory
