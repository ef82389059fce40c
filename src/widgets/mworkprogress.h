#pragma once

#include "mprogresshandler.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>

class QProgressDialog;
class QWidget;

// The window's side of a long piece of work done in parts on its own
// thread (an effect applied to a large layer): between parts the window
// gets its events, its timers and frames without the painter's input at
// first, and once the work has lasted longer than showAfter a modal
// progress dialog with Cancel, which alone takes input meanwhile.
class MWorkProgress : public QObject, public MProgressHandler
{
    Q_OBJECT
public:
    explicit MWorkProgress(QWidget *window);
    ~MWorkProgress() override;

    // Milliseconds of work before the dialog shows: it is up within half a
    // second, the pass of events that shows it included.
    static constexpr int showAfter = 300;
    // A pass of the window's events goes on while more come, up to that
    // many milliseconds: a timer due just after the first look waits
    // otherwise for the next pass.
    static constexpr int passMsecs = 10;

    // Between two parts of the work named step, done of total: false once
    // the painter cancelled it. done equal to total ends the work; a total
    // below 0 is a work of unknown length, which the dialog shows busy.
    bool step(const QString &text, qint64 done, qint64 total) override;
    // A pass of the window's events without the painter's input, as before
    // the dialog shows.
    void pass() override;

private:
    void end();

    QPointer<QWidget> m_window;
    QProgressDialog *m_dialog = nullptr;
    QElapsedTimer m_clock;
    bool m_running = false;
};
