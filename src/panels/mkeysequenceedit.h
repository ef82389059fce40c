#pragma once

#include <QKeySequence>
#include <QWidget>

class QLineEdit;

// Records the keys pressed while it has focus as a key sequence of up to
// four keys, and keeps them from triggering the application's shortcuts.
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
