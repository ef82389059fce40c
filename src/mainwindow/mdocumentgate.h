#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <deque>
#include <functional>
#include <memory>

class MDocumentEvents;
class MDocumentStorage;
class QAction;
class QEvent;
class QMainWindow;
class QMenu;
class QWidget;

// The one door of a window through which whatever may change or replace its
// document comes while a step holds the document (MDocumentHold: a step run
// in parts, a wait for a load's last tiles, a dialog that shows the
// document). What asks either waits, and goes on once the hold has ended, in
// the order it asked (a file handed over, a close, the time line's tick), or
// is refused in words (New, Open). A modal dialog of the window holds those
// askers the same way while it is open: it acts on the document it read, and
// its box comes and goes before anything else asks the painter. While a step waits for a load's last
// tiles (MDocumentStorage::finishLoading turns the event loop) the painter's
// input to the window and the commands picked from its menus wait the same
// way, given back in the order they came once the step is over: the rest of
// a stroke whose press waits, the keys after it, a command picked meanwhile.
// A load given up drops that input with the document it was meant for. The
// program's other windows (a floating bar or panel among them) wait with the
// main one. Input is given back once, to the widget it came to (dropped when
// that is gone), a pen's with the mouse input the framework makes of it. The
// wheel, the menus' own opening, a modal box and the commands let through act
// at once; the window shows that it waits.
class MDocumentGate : public QObject
{
    Q_OBJECT
public:
    MDocumentGate(MDocumentEvents *events, MDocumentStorage *storage, QMainWindow *window);
    ~MDocumentGate() override;

    // What a step that waits for a load does to an asker: holds it up like
    // any step, or not (a close, which gives the load up with the step,
    // unless that step is a save).
    enum LoadWait { HeldByALoad, NotHeldByALoad };
    // Whether what would change or replace the document must wait: true
    // while a step holds it or a modal dialog of the window is open, then
    // is run once the hold has ended and the dialogs have closed, after what
    // asked before it; an asker waits once however often it asks (its
    // latest then). False when the document is free: nothing waits then.
    bool waits(QObject *asker, const std::function<void()> &then, LoadWait load = HeldByALoad);
    // Whether the command may replace the document now: false while a step
    // holds it, the painter told that the command was not done, and why.
    bool admits(const QString &command);
    // The command, or each command picked from the menu, acts at once even
    // while a step waits for a load.
    void letThrough(QObject *command);
    // The input and commands held for the end of a step.
    int heldCount() const;
    // Past that many held, pointer moves are let go: a press, a release or a
    // key still waits, but a load's wait sets no other bound on their count.
    static constexpr int maxHeld = 20000;

    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Waiting;

    bool isHeld() const;
    // The modal dialogs open over the window (or over every window).
    QList<QWidget *> openDialogs() const;
    // What waits goes on once each open dialog is gone.
    void watchDialogs();
    void dialogClosed();
    void loadWaitStarted();
    void loadWaitEnded(bool loaded);
    // Runs what waits, in order, until a step holds the document again.
    void goOn();
    bool holdsInput() const;
    // Hands held input to its receiver as it came.
    void giveBack(QObject *receiver, QEvent *event);
    // Whether the event is the one given back, passed on to a parent.
    bool passedOn(QObject *receiver, const QEvent *event) const;
    // The mouse input the framework makes of a pen's no one took; null for
    // any other.
    static std::unique_ptr<QEvent> mouseOfPen(const QEvent *event);
    bool holds(QObject *receiver, const QEvent *event) const;
    bool inWindow(QObject *object) const;
    // Whether a top-level window's input passes this gate.
    bool ofWindow(QWidget *top) const;
    bool menuOfWindow(QMenu *menu) const;
    bool letsThrough(const QObject *command) const;
    // The command a release or key in an open menu picks, if any.
    static QAction *picked(QMenu *menu, const QEvent *event);
    void watch(bool on);
    static std::unique_ptr<QEvent> copy(const QEvent *event);

    QPointer<MDocumentEvents> m_events;
    QPointer<MDocumentStorage> m_storage;
    QPointer<QMainWindow> m_window;
    QList<QPointer<QObject>> m_through;
    std::deque<Waiting> m_waiting;
    bool m_loadWait = false;
    bool m_watching = false;
    bool m_busyCursor = false;
    bool m_goingOn = false;
    // The asker whose turn came, while it goes on.
    QPointer<QObject> m_current;
    // The event being given back, which goes through.
    const QEvent *m_givingBack = nullptr;
    QPointer<QObject> m_givingBackTo;
};
