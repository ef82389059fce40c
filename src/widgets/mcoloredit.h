#pragma once

#include <QColor>
#include <QWidget>

class MColorPickerButton;
class MConnector;
class QLineEdit;
class QToolButton;

// A colour typed as "#rrggbb", chosen in the colour dialog or picked from the
// screen; the button beside the text shows it as a swatch. While typing only
// a complete "#rrggbb" counts: "#123" on the way to "#123456" must not turn
// into "#112233" under the user's fingers. Return, or leaving the field (a
// click on the dialog's Ok among others), takes "#rgb", "#rrggbb" and
// "#aarrggbb" (alpha first), or refuses the text in words, and the key or
// click goes no further; either way the field then shows the colour it
// holds. A refused text, or one left that
// names no colour, gives back the colour held before the typing began: the
// "#rrggbb" taken on the way to a longer text was never the painter's.
class MColorEdit : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)
public:
    explicit MColorEdit(QWidget *parent = nullptr);

    QColor color() const { return m_color; }
    // Typing alone changes nothing until Return is pressed.
    bool applyOnReturnOnly() const { return m_applyOnReturnOnly; }
    void setApplyOnReturnOnly(bool on) { m_applyOnReturnOnly = on; }
    // For a value that keeps alpha: the colour dialog offers it and the text
    // reads and shows "#aarrggbb" as well. Otherwise colours are opaque.
    bool alphaAllowed() const { return m_alphaAllowed; }
    void setAlphaAllowed(bool on);

public slots:
    void setColor(const QColor &color);
    void onTextChanged(const QString &text);
    // The text taken as the colour, or refused in words.
    void onReturnPressed();
    void onButtonClick();

signals:
    void colorChanged(const QColor &color);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Holds the colour without ending the typing.
    void hold(const QColor &color);
    // Ends the typing: its colour stays when the text names it, else the
    // colour from before the typing comes back.
    void endTyping(const QString &text);
    void applyText(const QString &text);
    // The focus left the field for that reason.
    void leaveField(Qt::FocusReason reason);
    void stopDroppingPress();
    // The widget is a dialog's Cancel (a button of the reject role).
    static bool cancels(const QWidget *widget);
    bool takeText();
    void showHeldColor();
    QString textOf(const QColor &color) const;

    QColor m_color;
    QColor m_beforeTyping;
    bool m_typing = false;
    MConnector *m_textConnection;
    bool m_applyOnReturnOnly = false;
    bool m_alphaAllowed = false;
    // The press that took the focus from a refused text is dropped.
    bool m_dropPress = false;
    QLineEdit *m_lineEdit;
    QToolButton *m_button;
    MColorPickerButton *m_pickerButton;
};
