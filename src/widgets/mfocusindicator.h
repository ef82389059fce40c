#pragma once

#include <QPointer>
#include <QWidget>

// Draws a ring inside the widget of a window that the keyboard brought the
// focus to (Tab, Shift+Tab, a shortcut), over whatever the widget paints
// itself, canvas and hand-drawn panels alike; a click takes the ring away,
// as the pointer then shows where the painter is.
class MFocusIndicator : public QWidget
{
    Q_OBJECT
public:
    explicit MFocusIndicator(QWidget *window);

    // The widget ringed, or null while no ring is shown.
    QWidget *target() const { return isVisible() ? m_target.data() : nullptr; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    // The focus Tab (forward) or Shift+Tab brought to the widget, moved on
    // past controls that cannot be seen.
    void step(QWidget *widget, bool forward);
    void follow(QWidget *widget);
    void place();

    QPointer<QWidget> m_target;
};
