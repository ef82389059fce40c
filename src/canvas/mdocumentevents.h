#pragma once

#include "mprogresshandler.h"

#include <QObject>
#include <QRectF>
#include <QString>

// What the document's parts announce about the document as a whole: the
// parts emit here, and the document passes each on as its own signal, so
// that no part needs the document to speak for it.
class MDocumentEvents : public QObject
{
    Q_OBJECT
public:
    explicit MDocumentEvents(QObject *parent = nullptr);

    // The window's side of long work the painter asked for, one for the
    // whole window: between two parts it hands the window its events and
    // answers false once the painter cancelled the work (step), or hands
    // them over without the painter's input once the progress ended
    // (pass). Without one the work goes on. Work made of several runs,
    // which the painter waits for as one, hands its own on to the one in
    // place and puts that one back at its end.
    void setProgress(MProgressHandler *progress) { m_progress = progress; }
    MProgressHandler *progressHandler() const { return m_progress; }
    bool progress(const QString &step, qint64 done, qint64 total) const
    {
        return m_progress ? m_progress->step(step, done, total) : true;
    }
    void pass() const
    {
        if (m_progress)
            m_progress->pass();
    }
    // Whether a step that turns the event loop between its parts holds the
    // document (MDocumentHold): whatever would change or replace it from the
    // loop (a file handed over, a close, a timer) waits for holdEnded, at
    // the window's one gate.
    bool isHeld() const { return m_holds > 0; }

signals:
    // Pixels changed in rect (the whole view when empty); throttled
    // repaints may be merged into the next frame.
    void refresh(bool throttle, const QRectF &rect);
    // The layer at row looks different: its thumbnail is out of date.
    void thumbnailWanted(int row);
    // The layer list was replaced as a whole.
    void layerListReset();
    void selectionChanged();
    void modifiedChanged();
    // A change comes that a stroke or drag still held must not outlive:
    // whoever holds one ends it first, as its release would.
    void heldGestureMustEnd();
    // What the painter must hear of (layers drawn without their effects),
    // told once control is back in the event loop.
    void messageForPainter(const QString &title, const QString &text);
    // The last hold on the document ended. Whoever waited for it connects
    // queued: the step's runner is still on the stack when it is emitted.
    void holdEnded();

private:
    friend class MDocumentHold;

    MProgressHandler *m_progress = nullptr;
    int m_holds = 0;
};
