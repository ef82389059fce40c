#pragma once

#include <QKeySequence>
#include <QWidget>

class QKeyEvent;
class QLineEdit;

// Records the keys pressed while it has focus as a key sequence of up to
// four keys, and keeps them from triggering the application's shortcuts.
// Tab, Return and Escape are never recorded: Tab and Return leave the field
// (the window goes on as without it), Escape too once the sequence set last
// is back.
class MKeySequenceEdit : public QWidget
{
    Q_OBJECT
public:
    explicit MKeySequenceEdit(QWidget *parent = nullptr);

    QKeySequence keySequence() const { return m_keySequence; }
    QLineEdit *lineEdit() const { return m_lineEdit; }

    // The key code and modifiers that one key press adds to the sequence,
    // or 0 for a modifier pressed alone or a key refused.
    static int translateKey(int key, Qt::KeyboardModifiers modifiers, const QString &text);
    // Why a pressed key cannot be a shortcut's (a dead key, one without a
    // name), in the painter's words; empty for a key that can.
    static QString refusal(int key);
    // Whether the key press is one that leaves the field rather than a key
    // of the sequence.
    static bool leavesField(const QKeyEvent *event);

public slots:
    void setKeySequence(const QKeySequence &sequence);

signals:
    void keySequenceChanged(const QKeySequence &sequence);
    // A key, or a modifier pressed and let go alone, could not be a
    // shortcut: the sequence went back to the one set last.
    void keyRefused(const QString &reason);

protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private slots:
    void slotClearShortcut();

private:
    // Lets a key that leaves the field go on to the window; false for any
    // other event.
    bool leave(QKeyEvent *event);
    void handleKeyEvent(QKeyEvent *event);
    void handleKeyRelease(QKeyEvent *event);
    void refuse(const QString &reason);
    void showSequence();

    QLineEdit *m_lineEdit;
    QKeySequence m_keySequence;
    // The sequence set last, which a refused key leaves in place.
    QKeySequence m_keptSequence;
    int m_keyNum = 0;
    // A modifier is down and no other key was pressed since.
    bool m_modifierAlone = false;
};
