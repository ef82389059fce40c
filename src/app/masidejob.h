#pragma once

#include <functional>

// Work that may take a while (decoding a picture a painter named) done on a
// thread of its own while the calling thread waits in an event loop of its
// own: windows keep drawing and timers keep firing, but the painter's input
// waits for the end, so that nothing the caller holds changes under it.
class MAsideJob
{
public:
    // Returns once the job ended. between, when given, is called on the
    // calling thread every lookMsecs meanwhile (a progress with Cancel,
    // which may hand the painter's input to a dialog of its own).
    static void run(const std::function<void()> &job, const std::function<void()> &between = {});
    static constexpr int lookMsecs = 50;
};
