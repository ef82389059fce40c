#pragma once

#include "mprogresshandler.h"

#include <QPointer>

#include <functional>

class MDocumentEvents;

// A progress of the test's own in the place of the document's while it
// lives: each step goes through the test's function, which may hand it on
// to the one it replaced (shown), and each pass through the test's pass
// when given, else to the one replaced. The one replaced comes back after.
class MTestProgress : public MProgressHandler
{
public:
    using Step = std::function<bool(const QString &step, qint64 done, qint64 total)>;
    using Pass = std::function<void()>;
    MTestProgress(MDocumentEvents *events, const Step &step, const Pass &pass = Pass());
    ~MTestProgress() override;
    MTestProgress(const MTestProgress &) = delete;
    MTestProgress &operator=(const MTestProgress &) = delete;

    // The progress in place before this one, the window's.
    MProgressHandler *shown() const { return m_shown; }

    bool step(const QString &text, qint64 done, qint64 total) override;
    void pass() override;

private:
    QPointer<MDocumentEvents> m_events;
    MProgressHandler *m_shown;
    Step m_step;
    Pass m_pass;
};
