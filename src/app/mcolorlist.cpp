/*
 * Holds the foreground and background colours and a history of colours painted with, oldest first.
 * The history's cap follows the length setting as it changes. A colour joins the history only
 * once, and the oldest go first when the cap is passed. The history is saved under one settings
 * key as a list of colours. Restoring it drops invalid entries and repeats, then cuts it to the
 * cap.
 */
#include "mcolorlist.h"

#include "msettings.h"

#include <QVariant>

// The strips that show the history read the setting themselves.
MColorList::MColorList(QObject *parent)
    : QObject(parent)
    , m_maximumLength(MSettings::instance()->colorListLength())
{
    // A change to the length setting reaches setMaximumLength, so a shorter cap cuts the history
    // at once rather than at the next added colour.
    connect(MSettings::instance(), &MSettings::colorListLengthChanged, this, &MColorList::setMaximumLength);
}

void MColorList::setMaximumLength(int length)
{
    m_maximumLength = length;
    if (cutToLength(m_history))
        emit historyCut();
}

bool MColorList::cutToLength(QList<QColor> &history) const
{
    // A negative length counts as 0, so erase() below empties the history instead of reaching past
    // its start.
    const int kept = qMax(0, m_maximumLength);
    if (history.size() <= kept)
        return false;
    // Keeps the newest entries at the end: with a cap of 3 and five colours a b c d e, the first
    // two are erased, leaving c d e.
    history.erase(history.begin(), history.end() - kept);
    return true;
}

QColor MColorList::colorAt(int index) const
{
    if (index < 0 || index >= m_history.size())
        return QColor(Qt::black);
    return m_history.at(index);
}

namespace {
const QString kHistoryKey = QStringLiteral("colorHistory");
} // namespace

void MColorList::storeHistory() const
{
    // An empty history leaves nothing behind in the file.
    if (m_history.isEmpty()) {
        MSettings::instance()->remove(kHistoryKey);
        return;
    }
    QVariantList colors;
    for (const QColor &color : m_history)
        colors.append(color);
    MSettings::instance()->setValue(kHistoryKey, colors);
}

void MColorList::restoreHistory()
{
    QList<QColor> history;
    const QVariantList colors = MSettings::instance()->value(kHistoryKey).toList();
    for (const QVariant &value : colors) {
        const QColor color = value.value<QColor>();
        // A stored list with repeats or unreadable entries restores as distinct valid colours, in
        // the order first seen.
        if (color.isValid() && !history.contains(color))
            history.append(color);
    }
    cutToLength(history);
    m_history = history;
}

void MColorList::setColor(const QColor &color, Qt::KeyboardModifiers modifiers)
{
    // A cancelled colour dialog hands over an invalid colour: painting with
    // it would lay down nothing visible, so the current colours stay.
    if (!color.isValid())
        return;
    // Any modifier at all, Shift alone included, sends the colour to the background.
    QColor &target = modifiers == Qt::NoModifier ? m_currentColor : m_secondColor;
    if (target == color)
        return;
    target = color;
    emit colorChanged(color, modifiers);
}

void MColorList::setColor(const QColor &color)
{
    setColor(color, Qt::NoModifier);
}

void MColorList::updateColorList(const QColor &color)
{
    // With a cap of 0 or less nothing is added and colorAdded is not sent. Otherwise the new
    // colour sits at the end and survives the cut, since the cap keeps at least one.
    if (!color.isValid() || m_history.contains(color) || m_maximumLength <= 0)
        return;
    m_history.append(color);
    cutToLength(m_history);
    emit colorAdded(color);
}

void MColorList::clear()
{
    m_history.clear();
    const QColor black(Qt::black);
    // Only the foreground goes back to black; the background colour stays as it was.
    if (m_currentColor != black) {
        m_currentColor = black;
        emit colorChanged(black, Qt::NoModifier);
    }
}
