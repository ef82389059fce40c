#pragma once

#include <QObject>

class QSocketNotifier;

// SIGTERM, SIGINT and SIGHUP (a logout, a shutdown, a terminal closed) are
// turned into a signal of the event loop, so that the program ends through
// its own clean-up: its undo cache removed and its single-instance lock
// given back. A second one while the first is being acted on ends the
// process at once, as it would have without this.
class MEndSignals : public QObject
{
    Q_OBJECT
public:
    explicit MEndSignals(QObject *parent = nullptr);
    ~MEndSignals() override;

    // The name of a signal watched ("SIGTERM"), for the log.
    static QString name(int signal);

signals:
    // From the event loop, once for each signal received.
    void received(int signal);

private:
    void readPipe();

    QSocketNotifier *m_notifier = nullptr;
};
