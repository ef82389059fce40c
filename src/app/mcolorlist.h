#pragma once

#include <QColor>
#include <QList>
#include <QObject>

// The colours the painter works with: the foreground (brush) colour, the
// background (second) colour, and the history of colours painted with, oldest
// first. One per window, which hands it to every colour chooser: each sets
// colours here and follows colorChanged.
class MColorList : public QObject
{
    Q_OBJECT
public:
    explicit MColorList(QObject *parent = nullptr);

    QColor currentColor() const { return m_currentColor; }
    QColor secondColor() const { return m_secondColor; }

    int count() const { return m_history.size(); }
    // Black outside the history.
    QColor colorAt(int index) const;
    // The history as kept in the settings ("colorHistory"), so that a
    // restart finds it; an empty one is not stored at all. Restoring cuts
    // it to the maximum length.
    void storeHistory() const;
    void restoreHistory();

public slots:
    // Without a modifier the foreground colour, with any modifier the
    // background colour takes the colour.
    void setColor(const QColor &color, Qt::KeyboardModifiers modifiers);
    void setColor(const QColor &color);
    // Appends a colour not yet in the history, dropping the oldest one
    // beyond the maximum length.
    void updateColorList(const QColor &color);
    void clear();
    // The history keeps at most this many colours (0 or less: none); a
    // shorter length drops the oldest at once, a longer one drops none.
    void setMaximumLength(int length);

signals:
    void colorChanged(const QColor &color, Qt::KeyboardModifiers modifiers);
    void colorAdded(const QColor &color);
    // The oldest colours went for a shorter length.
    void historyCut();

private:
    // Drops the oldest colours beyond the maximum length; true when any went.
    bool cutToLength(QList<QColor> &history) const;

    // 0 or less: the history keeps no colour.
    int m_maximumLength;
    QList<QColor> m_history;
    QColor m_currentColor = Qt::black;
    QColor m_secondColor = Qt::white;
};
