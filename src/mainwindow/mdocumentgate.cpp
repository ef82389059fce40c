#include "mdocumentgate.h"

#include "mdocumentevents.h"
#include "mdocumentstorage.h"
#include "mwidgetutility.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QShortcutEvent>
#include <QStatusBar>
#include <QStyle>
#include <QTabletEvent>
#include <QWindow>

#include <algorithm>

struct MDocumentGate::Waiting
{
    // The asker, the receiver of the input, or the command picked.
    QPointer<QObject> who;
    std::function<void()> then;
    // Input of the painter's, given back as it came.
    std::unique_ptr<QEvent> event;
    // The painter's input or pick, meant for the document it came over.
    bool input = false;
};

MDocumentGate::MDocumentGate(MDocumentEvents *events, MDocumentStorage *storage, QMainWindow *window)
    : QObject(window)
    , m_events(events)
    , m_storage(storage)
    , m_window(window)
{
    connect(storage, &MDocumentStorage::loadingWaitStarted, this, &MDocumentGate::loadWaitStarted);
    connect(storage, &MDocumentStorage::loadingWaitEnded, this, &MDocumentGate::loadWaitEnded);
    // The step that held the document is still on the stack when it lets go.
    connect(events, &MDocumentEvents::holdEnded, this, &MDocumentGate::goOn, Qt::QueuedConnection);
}

MDocumentGate::~MDocumentGate()
{
    watch(false);
    if (m_busyCursor)
        QApplication::restoreOverrideCursor();
}

bool MDocumentGate::isHeld() const
{
    return (m_events && m_events->isHeld()) || !openDialogs().isEmpty();
}

QList<QWidget *> MDocumentGate::openDialogs() const
{
    QList<QWidget *> open;
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (!top->isVisible() || !top->isModal())
            continue;
        bool ofWindow = top->windowModality() == Qt::ApplicationModal;
        for (QWidget *at = top->parentWidget(); at && !ofWindow; at = at->parentWidget())
            ofWindow = at == m_window;
        if (ofWindow)
            open.append(top);
    }
    return open;
}

void MDocumentGate::watchDialogs()
{
    for (QWidget *dialog : openDialogs()) {
        connect(dialog, &QObject::destroyed, this, &MDocumentGate::dialogClosed, Qt::UniqueConnection);
        if (QWindow *shown = dialog->windowHandle())
            connect(shown, &QWindow::visibleChanged, this, &MDocumentGate::dialogClosed, Qt::UniqueConnection);
    }
}

void MDocumentGate::dialogClosed()
{
    // The dialog's caller acts on its answer first.
    QMetaObject::invokeMethod(this, &MDocumentGate::goOn, Qt::QueuedConnection);
}

bool MDocumentGate::waits(QObject *asker, const std::function<void()> &then, LoadWait load)
{
    // A close gives a load up with the step that waits for it, but not a
    // save the painter asked for before it.
    if (load == NotHeldByALoad && m_storage && m_storage->isWaitingForLoad() && !m_storage->isSaveWaitingForLoad())
        return false;
    // Whoever asks again as its turn came goes on while the document is
    // free; others queue behind what waits already.
    if (!isHeld() && (m_waiting.empty() || (asker && asker == m_current)))
        return false;
    for (Waiting &waiting : m_waiting) {
        if (!waiting.input && waiting.who == asker) {
            waiting.then = then;
            return true;
        }
    }
    m_waiting.push_back({asker, then, nullptr, false});
    if (!isHeld())
        QMetaObject::invokeMethod(this, &MDocumentGate::goOn, Qt::QueuedConnection);
    else
        watchDialogs();
    return true;
}

bool MDocumentGate::admits(const QString &command)
{
    if (!m_events || !m_events->isHeld())
        return true;
    MWidgetUtility::showMessage(QMessageBox::Information, command,
                                tr("%1 was not done: a command is still at work on the document.").arg(command),
                                QMessageBox::Ok, QMessageBox::NoButton,
                                !m_storage || !m_storage->isWaitingForLoad() ? tr("Try again once it has ended.")
                                : m_storage->isSaveWaitingForLoad()
                                    ? tr("It saves the document once it has finished loading. Try again then.")
                                    : tr("It waits for the document to finish loading. Try again once the document "
                                         "has loaded, or close the window to give the load up."));
    return false;
}

void MDocumentGate::letThrough(QObject *command)
{
    m_through.append(command);
}

int MDocumentGate::heldCount() const
{
    return int(std::count_if(m_waiting.begin(), m_waiting.end(), [](const Waiting &waiting) { return waiting.input; }));
}

void MDocumentGate::loadWaitStarted()
{
    m_loadWait = true;
    watch(true);
    if (!m_busyCursor) {
        m_busyCursor = true;
        QApplication::setOverrideCursor(Qt::BusyCursor);
    }
    if (m_window)
        m_window->statusBar()->showMessage(tr("Waiting for the document to finish loading..."));
}

void MDocumentGate::loadWaitEnded(bool loaded)
{
    m_loadWait = false;
    if (m_busyCursor && QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
    m_busyCursor = false;
    if (m_window)
        m_window->statusBar()->clearMessage();
    // Input meant for a document that is gone would act on the next one.
    if (!loaded) {
        m_waiting.erase(std::remove_if(m_waiting.begin(), m_waiting.end(),
                                       [](const Waiting &waiting) { return waiting.input; }),
                        m_waiting.end());
    }
    // The step that waited goes on first: what came meanwhile follows once
    // it let the document go (holdEnded).
    if (!holdsInput())
        watch(false);
}

void MDocumentGate::goOn()
{
    if (m_goingOn)
        return;
    const QPointer<MDocumentGate> self(this);
    m_goingOn = true;
    // Each goes on as its turn comes; one that begins a step leaves the
    // rest waiting for its end.
    while (!isHeld() && !m_waiting.empty()) {
        Waiting next = std::move(m_waiting.front());
        m_waiting.pop_front();
        if (!next.who)
            continue;
        if (next.event) {
            giveBack(next.who, next.event.get());
            if (!self)
                return;
        } else {
            m_current = next.who;
            next.then();
            if (!self)
                return;
            m_current = nullptr;
        }
    }
    m_goingOn = false;
    if (!m_waiting.empty())
        watchDialogs();
    if (!holdsInput())
        watch(false);
}

void MDocumentGate::giveBack(QObject *receiver, QEvent *event)
{
    const QPointer<MDocumentGate> self(this);
    const QPointer<QObject> who(receiver);
    m_givingBack = event;
    m_givingBackTo = receiver;
    QCoreApplication::sendEvent(receiver, event);
    if (!self)
        return;
    m_givingBack = nullptr;
    m_givingBackTo = nullptr;
    // The framework makes mouse input of a pen's that no one took, as it
    // came; the gate took it then, so it makes it now.
    std::unique_ptr<QEvent> mouse = event->isAccepted() ? nullptr : mouseOfPen(event);
    if (mouse && who) {
        m_givingBack = mouse.get();
        m_givingBackTo = receiver;
        QCoreApplication::sendEvent(receiver, mouse.get());
        if (!self)
            return;
        m_givingBack = nullptr;
        m_givingBackTo = nullptr;
    }
}

bool MDocumentGate::passedOn(QObject *receiver, const QEvent *event) const
{
    // A widget that leaves input to its parent hands the parent a copy of
    // it, within the giving back: that copy goes on, never behind the queue.
    if (!m_givingBack || event->spontaneous() || event->type() != m_givingBack->type() || !m_givingBackTo
        || !receiver->isWidgetType() || !m_givingBackTo->isWidgetType())
        return false;
    const auto *parent = static_cast<const QWidget *>(receiver);
    return parent->isAncestorOf(static_cast<const QWidget *>(m_givingBackTo.data()));
}

std::unique_ptr<QEvent> MDocumentGate::mouseOfPen(const QEvent *event)
{
    QEvent::Type type = QEvent::None;
    switch (event->type()) {
    case QEvent::TabletPress:
        type = QEvent::MouseButtonPress;
        break;
    case QEvent::TabletMove:
        type = QEvent::MouseMove;
        break;
    case QEvent::TabletRelease:
        type = QEvent::MouseButtonRelease;
        break;
    default:
        return nullptr;
    }
    if (!QCoreApplication::testAttribute(Qt::AA_SynthesizeMouseForUnhandledTabletEvents))
        return nullptr;
    const auto *pen = static_cast<const QTabletEvent *>(event);
    auto mouse = std::make_unique<QMouseEvent>(type, pen->posF(), pen->posF(), pen->globalPosF(), pen->button(),
                                               pen->buttons(), pen->modifiers(), Qt::MouseEventSynthesizedByQt);
    mouse->setTimestamp(pen->timestamp());
    return mouse;
}

bool MDocumentGate::holdsInput() const
{
    return m_loadWait
        || std::any_of(m_waiting.begin(), m_waiting.end(), [](const Waiting &waiting) { return waiting.input; });
}

void MDocumentGate::watch(bool on)
{
    if (on == m_watching)
        return;
    m_watching = on;
    if (QCoreApplication *application = QCoreApplication::instance()) {
        if (on)
            application->installEventFilter(this);
        else
            application->removeEventFilter(this);
    }
}

bool MDocumentGate::eventFilter(QObject *watched, QEvent *event)
{
    if (event == m_givingBack || !holdsInput() || passedOn(watched, event))
        return false;
    // A command picked from an open menu would run inside the wait, before
    // the step that waits: it comes after it, as its shortcut does.
    if (auto *menu = qobject_cast<QMenu *>(watched)) {
        QAction *command = menuOfWindow(menu) ? picked(menu, event) : nullptr;
        if (!command || letsThrough(command) || letsThrough(menu))
            return false;
        // The menus close as the pick closes them.
        for (int open = 0; open < 16 && QApplication::activePopupWidget(); ++open)
            QApplication::activePopupWidget()->close();
        const QPointer<QAction> held(command);
        m_waiting.push_back({command, [held]() {
                                 if (held && held->isEnabled())
                                     held->trigger();
                             },
                             nullptr, true});
        event->accept();
        return true;
    }
    if (!holds(watched, event))
        return false;
    if ((event->type() == QEvent::MouseMove || event->type() == QEvent::TabletMove)
        && m_waiting.size() >= size_t(maxHeld)) {
        event->accept();
        return true;
    }
    std::unique_ptr<QEvent> kept = copy(event);
    if (!kept)
        return false;
    m_waiting.push_back({watched, {}, std::move(kept), true});
    event->accept();
    return true;
}

bool MDocumentGate::letsThrough(const QObject *command) const
{
    for (const QPointer<QObject> &through : m_through) {
        if (through && through == command)
            return true;
    }
    return false;
}

bool MDocumentGate::inWindow(QObject *object) const
{
    for (QObject *at = object; at; at = at->parent()) {
        if (qobject_cast<QMenuBar *>(at))
            return false;
        if (auto *widget = qobject_cast<QWidget *>(at))
            return ofWindow(widget->window());
    }
    return false;
}

bool MDocumentGate::ofWindow(QWidget *top) const
{
    if (!m_window)
        return false;
    // A floating bar or panel, and any window the program opens beside the
    // main one, reach the document as the main window does. A modal box is
    // what the painter must answer now (a refusal, the step's own), and a
    // popup's pick is the menu's.
    for (QWidget *at = top; at; at = at->parentWidget() ? at->parentWidget()->window() : nullptr) {
        if (at == m_window)
            return true;
        if (at->isModal() || at->windowType() == Qt::Popup || at->windowType() == Qt::ToolTip)
            return false;
        // Another main window's input passes its own gate.
        if (!at->parentWidget())
            return !at->findChild<MDocumentGate *>(QString(), Qt::FindDirectChildrenOnly);
    }
    return false;
}

bool MDocumentGate::menuOfWindow(QMenu *menu) const
{
    // A menu made without a parent pops up over the window that is active.
    if (!menu->parentWidget())
        return m_window && m_window->isActiveWindow();
    for (QWidget *at = menu; at; at = at->parentWidget()) {
        if (at == m_window)
            return true;
    }
    return false;
}

bool MDocumentGate::holds(QObject *receiver, const QEvent *event) const
{
    switch (event->type()) {
    case QEvent::Shortcut:
        return !letsThrough(receiver) && inWindow(receiver);
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::TabletPress:
    case QEvent::TabletMove:
    case QEvent::TabletRelease:
    case QEvent::ContextMenu:
        return receiver->isWidgetType() && inWindow(receiver);
    default:
        return false;
    }
}

QAction *MDocumentGate::picked(QMenu *menu, const QEvent *event)
{
    QAction *command = nullptr;
    if (event->type() == QEvent::MouseButtonRelease) {
        command = menu->actionAt(static_cast<const QMouseEvent *>(event)->pos());
    } else if (event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<const QKeyEvent *>(event);
        switch (key->key()) {
        case Qt::Key_Space:
            if (!menu->style()->styleHint(QStyle::SH_Menu_SpaceActivatesItem, nullptr, menu))
                return nullptr;
            Q_FALLTHROUGH();
        case Qt::Key_Select:
        case Qt::Key_Return:
        case Qt::Key_Enter:
            command = menu->activeAction();
            break;
        default: {
            // An underlined letter picks the one command it underlines; the
            // menu moves between several.
            const Qt::KeyboardModifiers modifiers = key->modifiers();
            if (key->text().size() != 1
                || (modifiers != Qt::NoModifier && modifiers != Qt::AltModifier && modifiers != Qt::ShiftModifier))
                return nullptr;
            const int letter = key->text().at(0).toUpper().unicode();
            int matches = 0;
            for (QAction *action : menu->actions()) {
                if (action->isVisible() && (QKeySequence::mnemonic(action->text())[0] & 0xffff) == letter) {
                    command = action;
                    ++matches;
                }
            }
            if (matches != 1)
                return nullptr;
        }
        }
    }
    if (!command || command->menu() || command->isSeparator() || !command->isEnabled())
        return nullptr;
    return command;
}

std::unique_ptr<QEvent> MDocumentGate::copy(const QEvent *event)
{
    std::unique_ptr<QInputEvent> kept;
    switch (event->type()) {
    case QEvent::Shortcut: {
        const auto *shortcut = static_cast<const QShortcutEvent *>(event);
        return std::make_unique<QShortcutEvent>(shortcut->key(), shortcut->shortcutId(), shortcut->isAmbiguous());
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove: {
        const auto *mouse = static_cast<const QMouseEvent *>(event);
        kept = std::make_unique<QMouseEvent>(mouse->type(), mouse->localPos(), mouse->windowPos(), mouse->screenPos(),
                                             mouse->button(), mouse->buttons(), mouse->modifiers(), mouse->source());
        break;
    }
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
        const auto *key = static_cast<const QKeyEvent *>(event);
        kept = std::make_unique<QKeyEvent>(key->type(), key->key(), key->modifiers(), key->nativeScanCode(),
                                           key->nativeVirtualKey(), key->nativeModifiers(), key->text(),
                                           key->isAutoRepeat(), key->count());
        break;
    }
    case QEvent::TabletPress:
    case QEvent::TabletMove:
    case QEvent::TabletRelease: {
        const auto *pen = static_cast<const QTabletEvent *>(event);
        kept = std::make_unique<QTabletEvent>(pen->type(), pen->posF(), pen->globalPosF(), int(pen->deviceType()),
                                              int(pen->pointerType()), pen->pressure(), pen->xTilt(), pen->yTilt(),
                                              pen->tangentialPressure(), pen->rotation(), pen->z(), pen->modifiers(),
                                              pen->uniqueId(), pen->button(), pen->buttons());
        break;
    }
    case QEvent::ContextMenu: {
        const auto *menu = static_cast<const QContextMenuEvent *>(event);
        kept = std::make_unique<QContextMenuEvent>(menu->reason(), menu->pos(), menu->globalPos(), menu->modifiers());
        break;
    }
    default:
        return nullptr;
    }
    kept->setTimestamp(static_cast<const QInputEvent *>(event)->timestamp());
    return kept;
}
