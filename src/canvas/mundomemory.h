#pragma once

#include <QObject>

// The memory the undo streams sharing it hold together, and the most they
// may hold: past it, the stream that adds a backup spills its oldest ones to
// disk. A stream that is handed none keeps one of its own.
class MUndoMemory : public QObject
{
    Q_OBJECT
public:
    explicit MUndoMemory(QObject *parent = nullptr);
    ~MUndoMemory() override;

    double limitMegabytes() const { return m_limitMegabytes; }
    void setLimitMegabytes(double megabytes);
    double limitBytes() const;

    // The bytes the streams last reported, added up.
    qint64 heldBytes() const { return m_heldBytes; }
    // A stream gained (or lost, below zero) bytes since its last report.
    void add(qint64 change);

signals:
    void heldBytesChanged(qint64 bytes, qint64 change);

private:
    double m_limitMegabytes = 256.0;
    qint64 m_heldBytes = 0;
};
