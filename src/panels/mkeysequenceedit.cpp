/*
 * Records a shortcut of up to four key chords into a read-only line edit that serves as the
 * widget's focus proxy. Keys arrive either through the event filter on the line edit or through
 * event(). Escape, Return, Enter and plain Tab leave the field, and every other press is
 * translated and appended. m_keptSequence is the sequence last set from outside: Escape and every
 * refused key restore it. keySequenceChanged reports each change of the shown sequence, and
 * keyRefused carries the reason text.
 */
#include "mkeysequenceedit.h"

#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QStyleOption>

MKeySequenceEdit::MKeySequenceEdit(QWidget *parent)
    : QWidget(parent)
    , m_lineEdit(new QLineEdit(this))
{
    m_lineEdit->setObjectName(QStringLiteral("lineEdit"));
    m_lineEdit->setReadOnly(true);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_lineEdit);
    m_lineEdit->installEventFilter(this);
    setFocusProxy(m_lineEdit);
    setFocusPolicy(m_lineEdit->focusPolicy());
    setAttribute(Qt::WA_InputMethodEnabled);
}

namespace {
bool isModifier(int key)
{
    switch (key) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Meta:
    case Qt::Key_Alt:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_Hyper_L:
    case Qt::Key_Hyper_R:
    case Qt::Key_AltGr:
    case Qt::Key_Mode_switch:
        return true;
    default:
        return false;
    }
}
} // namespace

bool MKeySequenceEdit::leavesField(const QKeyEvent *event)
{
    // The keypad flag is ignored, so Enter on the keypad counts as plain.
    const Qt::KeyboardModifiers held = event->modifiers() & ~Qt::KeypadModifier;
    switch (event->key()) {
    case Qt::Key_Escape:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return held == Qt::NoModifier;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        // Shift+Tab still leaves the field, but with Ctrl, Alt or Meta held, Tab is recorded as a
        // key.
        return !(held & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    default:
        return false;
    }
}

bool MKeySequenceEdit::leave(QKeyEvent *event)
{
    if (event->type() != QEvent::KeyPress || !leavesField(event))
        return false;
    // Leaving ends the recording, so the next key starts a new sequence.
    m_keyNum = 0;
    m_modifierAlone = false;
    // Only Escape goes back to the kept sequence; Return and Tab keep what was recorded.
    if (event->key() == Qt::Key_Escape && m_keySequence != m_keptSequence) {
        m_keySequence = m_keptSequence;
        showSequence();
        emit keySequenceChanged(m_keySequence);
    }
    // The field's window takes it from here: the focus moves on, or the
    // dialog answers Return or Escape.
    return true;
}

QString MKeySequenceEdit::refusal(int key)
{
    // An empty string means the key is accepted.
    if (key >= Qt::Key_Dead_Grave && key <= Qt::Key_Dead_Longsolidusoverlay)
        return tr("A dead key cannot be a shortcut: it only waits for the next key. The shortcut is kept as it was.");
    if (key == 0 || key == Qt::Key_unknown)
        return tr("This key cannot be a shortcut. The shortcut is kept as it was.");
    return QString();
}

int MKeySequenceEdit::translateKey(int key, Qt::KeyboardModifiers modifiers, const QString &text)
{
    // Returns 0 for a modifier alone or a refused key, which callers treat as "no chord".
    if (isModifier(key) || !refusal(key).isEmpty())
        return 0;
    int result = key;
    if (modifiers & Qt::ControlModifier)
        result |= Qt::CTRL;
    if (modifiers & Qt::AltModifier)
        result |= Qt::ALT;
    if (modifiers & Qt::MetaModifier)
        result |= Qt::META;
    // Shift+A sends the text "A", a letter, so it keeps SHIFT; Shift+F5 sends no text and keeps it
    // too.
    if (modifiers & Qt::ShiftModifier) {
        // Shift+1 types "!": the character already carries the Shift.
        const QChar first = text.isEmpty() ? QChar() : text.at(0);
        const bool shiftedPunctuation = !text.isEmpty() && first.isPrint() && !first.isLetter() && !first.isSpace();
        if (!shiftedPunctuation)
            result |= Qt::SHIFT;
    }
    return result;
}

void MKeySequenceEdit::handleKeyEvent(QKeyEvent *event)
{
    event->accept();
    if (isModifier(event->key())) {
        // Remembered so that the release can refuse a modifier pressed on its own.
        m_modifierAlone = true;
        return;
    }
    m_modifierAlone = false;
    const QString refused = refusal(event->key());
    if (!refused.isEmpty()) {
        refuse(refused);
        return;
    }
    const int next = translateKey(event->key(), event->modifiers(), event->text());
    if (next == 0)
        return;
    const QKeySequence before = m_keySequence;
    // m_keyNum is the chord slot. Example: Ctrl+K then Ctrl+C moves it from 0 to 2 and shows
    // "Ctrl+K, Ctrl+C". After the fourth chord it wraps to 0, so a fifth key starts a new
    // sequence.
    switch (m_keyNum) {
    case 0:
        m_keySequence = QKeySequence(next);
        break;
    case 1:
        m_keySequence = QKeySequence(m_keySequence[0], next);
        break;
    case 2:
        m_keySequence = QKeySequence(m_keySequence[0], m_keySequence[1], next);
        break;
    default:
        m_keySequence = QKeySequence(m_keySequence[0], m_keySequence[1], m_keySequence[2], next);
        break;
    }
    // A key that its stored text would not bring back would be lost on the
    // way to the settings.
    if (QKeySequence::fromString(m_keySequence.toString(QKeySequence::PortableText), QKeySequence::PortableText)
        != m_keySequence) {
        // Goes back to the previous sequence first, so that refuse reports a change only against
        // the kept sequence.
        m_keySequence = before;
        refuse(refusal(0));
        return;
    }
    m_keyNum = (m_keyNum + 1) % 4;
    showSequence();
    emit keySequenceChanged(m_keySequence);
}

void MKeySequenceEdit::handleKeyRelease(QKeyEvent *event)
{
    event->accept();
    // Refuses only when a modifier is released with no other key pressed since it went down: Ctrl
    // alone is refused, while Ctrl+S followed by the release of Ctrl is not.
    if (event->isAutoRepeat() || !isModifier(event->key()) || !m_modifierAlone)
        return;
    m_modifierAlone = false;
    refuse(tr("A modifier key alone (Shift, Ctrl, Alt, AltGr or Meta) cannot be a shortcut. The shortcut is kept as "
              "it was."));
}

void MKeySequenceEdit::refuse(const QString &reason)
{
    m_keyNum = 0;
    // keyRefused is always emitted, and keySequenceChanged only when the shown sequence actually
    // changes back.
    const bool changed = m_keySequence != m_keptSequence;
    m_keySequence = m_keptSequence;
    showSequence();
    if (changed)
        emit keySequenceChanged(m_keySequence);
    emit keyRefused(reason);
}

void MKeySequenceEdit::showSequence()
{
    m_lineEdit->setText(m_keySequence.toString(QKeySequence::NativeText));
}

void MKeySequenceEdit::setKeySequence(const QKeySequence &sequence)
{
    // The kept sequence is updated even when the value is unchanged; setting from outside emits no
    // signal.
    m_keptSequence = sequence;
    if (sequence == m_keySequence)
        return;
    m_keyNum = 0;
    m_keySequence = sequence;
    showSequence();
}

void MKeySequenceEdit::slotClearShortcut()
{
    if (m_keySequence.isEmpty())
        return;
    // Goes through setKeySequence, so the kept sequence becomes empty as well and Escape does not
    // bring the old one back.
    setKeySequence(QKeySequence());
    emit keySequenceChanged(m_keySequence);
}

bool MKeySequenceEdit::event(QEvent *event)
{
    switch (event->type()) {
    case QEvent::Shortcut:
    // Accepting ShortcutOverride delivers the key here as a key press instead of firing a matching
    // shortcut.
    case QEvent::ShortcutOverride:
        // While recording, no application shortcut may fire.
        event->accept();
        return true;
    case QEvent::KeyRelease:
        handleKeyRelease(static_cast<QKeyEvent *>(event));
        return true;
    case QEvent::KeyPress:
        // Returning false lets the keys that leave the field go on to the parent.
        if (leave(static_cast<QKeyEvent *>(event)))
            return false;
        keyPressEvent(static_cast<QKeyEvent *>(event));
        return true;
    default:
        break;
    }
    return QWidget::event(event);
}

void MKeySequenceEdit::keyPressEvent(QKeyEvent *event)
{
    handleKeyEvent(event);
}

void MKeySequenceEdit::keyReleaseEvent(QKeyEvent *event)
{
    handleKeyRelease(event);
}

void MKeySequenceEdit::focusInEvent(QFocusEvent *event)
{
    // Forwarded so the line edit shows focus as if it had the focus itself; selecting all marks
    // the sequence as the one to be replaced.
    m_lineEdit->event(event);
    m_lineEdit->selectAll();
    QWidget::focusInEvent(event);
}

void MKeySequenceEdit::focusOutEvent(QFocusEvent *event)
{
    // Losing the focus ends the recording in progress.
    m_keyNum = 0;
    m_modifierAlone = false;
    m_lineEdit->event(event);
    QWidget::focusOutEvent(event);
}

void MKeySequenceEdit::paintEvent(QPaintEvent *)
{
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    // Draws the plain widget primitive so that style sheets apply to this QWidget subclass.
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
}

bool MKeySequenceEdit::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_lineEdit) {
        switch (event->type()) {
        case QEvent::ContextMenu: {
            auto *menuEvent = static_cast<QContextMenuEvent *>(event);
            // The standard actions lose their shortcuts, and the shortcut text after a tab in
            // their labels, before a Clear Shortcut action is put on top. The clear action is
            // disabled when there is nothing to clear, and it goes with the menu, its parent, when
            // the menu is deleted after exec.
            QMenu *menu = m_lineEdit->createStandardContextMenu();
            const QList<QAction *> actions = menu->actions();
            for (QAction *action : actions) {
                action->setShortcut(QKeySequence());
                QString text = action->text();
                const int tab = text.lastIndexOf(QLatin1Char('\t'));
                if (tab > 0)
                    action->setText(text.left(tab));
            }
            auto *clear = new QAction(tr("Clear Shortcut"), menu);
            clear->setEnabled(!m_keySequence.isEmpty());
            connect(clear, &QAction::triggered, this, &MKeySequenceEdit::slotClearShortcut);
            QAction *first = actions.isEmpty() ? nullptr : actions.first();
            menu->insertAction(first, clear);
            menu->insertSeparator(first);
            menu->exec(menuEvent->globalPos());
            delete menu;
            return true;
        }
        // Keys reach the line edit first, as its focus proxy; record them here.
        case QEvent::KeyPress:
            if (leave(static_cast<QKeyEvent *>(event)))
                return false;
            handleKeyEvent(static_cast<QKeyEvent *>(event));
            return true;
        case QEvent::KeyRelease:
            handleKeyRelease(static_cast<QKeyEvent *>(event));
            return true;
        case QEvent::Shortcut:
        case QEvent::ShortcutOverride:
            event->accept();
            return true;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}
