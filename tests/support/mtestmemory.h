#pragma once

#include <QtGlobal>

// The memory this process takes, as the system counts it.
namespace MTestMemory {

// The peak resident memory (VmHWM) in bytes; -1 when unknown.
qint64 peakResident();

} // namespace MTestMemory
