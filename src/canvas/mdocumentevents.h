#pragma once

#include <QObject>
#include <QRectF>
#include <QString>

#include <functional>

// What the document's parts announce about the document as a whole: the
// parts emit here, and the document passes each on as its own signal, so
// that no part needs the document to speak for it.
class MDocumentEvents : public QObject
{
    Q_OBJECT
public:
    explicit MDocumentEvents(QObject *parent = nullptr);

    // Between two parts of a long piece of work the painter asked for (its
    // step, done of total): whoever shows the document hands the window its
    // events and answers false once the painter cancelled the work. done
    // equal to total ends the work. Without a handler the work goes on.
    using Progress = std::function<bool(const QString &step, qint64 done, qint64 total)>;
    void setProgress(const Progress &progress) { m_progress = progress; }
    bool progress(const QString &step, qint64 done, qint64 total) const
    {
        return m_progress ? m_progress(step, done, total) : true;
    }
    // The handler in place: work made of several runs, which the painter
    // waits for as one, reports through it for them.
    Progress progressHandler() const { return m_progress; }
    // Between two parts of a piece of work's own end once its progress
    // ended (the take-back of a cancelled one, the steps a finished one
    // drops): the window gets its events, without the painter's input.
    using Pass = std::function<void()>;
    void setPass(const Pass &pass) { m_pass = pass; }
    void pass() const
    {
        if (m_pass)
            m_pass();
    }
    Pass passHandler() const { return m_pass; }
    // Whether a step that turns the event loop between its parts holds the
    // document (MDocumentHold): whatever would change or replace it from the
    // loop (a file handed over, a close, a timer) waits for holdEnded.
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

    Progress m_progress;
    Pass m_pass;
    int m_holds = 0;
};
