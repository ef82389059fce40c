#pragma once

#include "mprogressrelay.h"

#include <QPointer>

class MDocumentEvents;

// A progress of the test's own in the place of the document's while it
// lives: each step goes through the test's function, which may hand it on
// to the one it replaced (shown), and each pass through the test's pass
// when given, else to the one replaced. The one replaced comes back after.
class MTestProgress : public MProgressRelay
{
public:
    using Pass = std::function<void()>;
    MTestProgress(MDocumentEvents *events, const Step &step, const Pass &pass = Pass());
    ~MTestProgress() override;
    MTestProgress(const MTestProgress &) = delete;
    MTestProgress &operator=(const MTestProgress &) = delete;

    // The progress in place before this one, the window's.
    MProgressHandler *shown() const { return m_to; }

    void pass() override;

private:
    QPointer<MDocumentEvents> m_events;
    Pass m_pass;
};
