#pragma once

#include <QString>

// The window's side of a long piece of work done in parts: whoever shows
// the work to the painter implements it (a progress dialog with Cancel),
// and whoever runs the work is handed one, which it asks between two parts.
class MProgressHandler
{
public:
    virtual ~MProgressHandler();

    // Between two parts of the work named text, done of total: the window
    // gets its events, and false once the painter cancelled the work. done
    // equal to total ends it; a total below 0 is a work of unknown length.
    virtual bool step(const QString &text, qint64 done, qint64 total) = 0;
    // Between two parts of a work's own end once its progress ended (the
    // take-back of a cancelled one, the steps a finished one drops): the
    // window gets its events, without the painter's input.
    virtual void pass() = 0;
};
