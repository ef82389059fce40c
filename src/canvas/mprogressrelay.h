#pragma once

#include "mprogresshandler.h"

#include <functional>

// A progress put in the place of another (the window's) for a while: each
// step goes through a function of its own, which may hand it on, and each
// pass goes on to the one it stands for as it is.
class MProgressRelay : public MProgressHandler
{
public:
    using Step = std::function<bool(const QString &step, qint64 done, qint64 total)>;
    MProgressRelay(MProgressHandler *to, const Step &step);

    bool step(const QString &text, qint64 done, qint64 total) override;
    void pass() override;

protected:
    MProgressHandler *m_to;

private:
    Step m_step;
};
