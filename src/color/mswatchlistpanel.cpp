/*
 * Shows one palette of an MPaletteList as a grid of square swatches, with as many columns as whole
 * swatches fit across. A pixel offset scrolls the grid down; relayout recomputes the columns and
 * drops the offset whenever the palette, swatch size or width changes. A press selects the swatch
 * under the pointer and reports its colour. A release after a press on a swatch moves the selected
 * colour to the swatch under the release and saves the palette.
 */
#include "mswatchlistpanel.h"

#include "mpalettelist.h"
#include "msettings.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

MSwatchListPanel::MSwatchListPanel(QWidget *parent)
    : QWidget(parent)
    , m_swatchSize(qMax(1, MSettings::instance()->swatchSize()))
{
    setMouseTracking(true);
    connect(MSettings::instance(), &MSettings::swatchSizeChanged, this, &MSwatchListPanel::setSwatchSize);
}

void MSwatchListPanel::setPalettes(MPaletteList *palettes)
{
    m_palettes = palettes;
    m_paletteIndex = -1;
    relayout();
}

MPalette *MSwatchListPanel::palette() const
{
    return m_palettes ? m_palettes->at(m_paletteIndex) : nullptr;
}

int MSwatchListPanel::rowsNeeded() const
{
    const MPalette *shown = palette();
    if (!shown || shown->count() == 0)
        return 0;
    // Rounds up: 17 colours in 8 columns need (17 - 1) / 8 + 1 = 3 rows; the empty case returns
    // first, since the formula would give 1.
    return (shown->count() - 1) / m_columns + 1;
}

int MSwatchListPanel::maximumOffset() const
{
    // How far the grid scrolls before its last row meets the bottom: 3 rows of 20 pixels in a 45
    // pixel panel give 15.
    return qMax(rowsNeeded() * m_swatchSize - height(), 0);
}

void MSwatchListPanel::setPaletteIndex(int index)
{
    if (index == m_paletteIndex || !m_palettes || !m_palettes->isValidRow(index))
        return;
    m_paletteIndex = index;
    relayout();
}

void MSwatchListPanel::setOffset(int value)
{
    // Clamped between 0 and maximumOffset; offsetChanged goes out only when the clamped value
    // differs.
    const int limited = qMin(qMax(value, 0), maximumOffset());
    if (limited == m_offset)
        return;
    m_offset = limited;
    emit offsetChanged(limited);
    update();
}

void MSwatchListPanel::setSwatchSize(int value)
{
    if (value == m_swatchSize || value < 1)
        return;
    m_swatchSize = value;
    relayout();
}

void MSwatchListPanel::relayout()
{
    m_columns = qMax(1, width() / m_swatchSize);
    m_offset = 0;
    // Asks for a scroll bar when fewer whole rows fit than are needed: 45 pixels with 20 pixel
    // swatches fit 2, so 3 rows show it.
    emit showScrollBar(height() / m_swatchSize < rowsNeeded());
    update();
}

int MSwatchListPanel::indexAt(const QPoint &point) const
{
    const MPalette *shown = palette();
    if (!shown)
        return -1;
    // Column from x, row from y plus the scroll offset; an index past the last colour gives -1.
    const int index = point.x() / m_swatchSize + ((m_offset + point.y()) / m_swatchSize) * m_columns;
    return index >= 0 && index < shown->count() ? index : -1;
}

QRect MSwatchListPanel::cellRect(int index) const
{
    const int row = index / m_columns;
    const int column = index - row * m_columns;
    return QRect(m_swatchSize * column, m_swatchSize * row - m_offset, m_swatchSize, m_swatchSize);
}

void MSwatchListPanel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    const MPalette *shown = palette();
    if (!shown)
        return;
    painter.setPen(QPen(Qt::white, 1));
    for (int i = 0; i < shown->count(); ++i) {
        const QRect cell = cellRect(i);
        if (cell.bottom() < 0 || cell.top() > height())
            continue;
        painter.fillRect(cell, shown->colorAt(i));
        // Each cell draws its bottom and right edges; only the first row adds a top edge and only
        // the first column a left edge, so each shared edge is drawn once.
        painter.drawLine(cell.bottomLeft(), cell.bottomRight());
        painter.drawLine(cell.topRight(), cell.bottomRight());
        if (i < m_columns)
            painter.drawLine(cell.topLeft(), cell.topRight());
        if (i % m_columns == 0)
            painter.drawLine(cell.topLeft(), cell.bottomLeft());
    }
    painter.setBrush(Qt::NoBrush);
    if (m_selectedIndex != -1) {
        painter.setPen(QPen(Qt::darkGray, 2));
        // Inset by one pixel so the two pixel pen stays inside the cell; the hover frame is drawn
        // after it and lies on top when both mark one swatch.
        painter.drawRect(cellRect(m_selectedIndex).adjusted(1, 1, -1, -1));
    }
    if (m_hoverIndex != -1) {
        painter.setPen(QPen(QColor(QStringLiteral("#FF6600")), 2));
        painter.drawRect(cellRect(m_hoverIndex).adjusted(1, 1, -1, -1));
    }
}

void MSwatchListPanel::mouseMoveEvent(QMouseEvent *event)
{
    const int index = indexAt(event->pos());
    if (index != m_hoverIndex) {
        m_hoverIndex = index;
        emit overColorIndexChanged(index);
    }
    setCursor(m_dragging ? Qt::DragMoveCursor : Qt::ArrowCursor);
    update();
}

void MSwatchListPanel::leaveEvent(QEvent *)
{
    m_hoverIndex = -1;
    update();
}

void MSwatchListPanel::mousePressEvent(QMouseEvent *event)
{
    setFocus();
    const MPalette *shown = palette();
    if (!shown)
        return;
    const int index = indexAt(event->pos());
    m_pressedOnSwatch = index != -1;
    if (m_pressedOnSwatch) {
        m_selectedIndex = index;
        emit colorChanged(shown->colorAt(index), event->modifiers());
    }
    // Any press starts a drag, but only one that landed on a swatch can move a colour on release.
    m_dragging = true;
    update();
}

void MSwatchListPanel::mouseReleaseEvent(QMouseEvent *event)
{
    MPalette *shown = palette();
    if (!shown)
        return;
    // A press beside the swatches grabs nothing: the colour selected
    // earlier stays where it is. A built-in palette, never written, keeps
    // its order.
    if (m_dragging && m_pressedOnSwatch && !shown->isSystem() && shown->moveColor(m_selectedIndex, indexAt(event->pos())))
        shown->save();
    m_dragging = false;
    m_pressedOnSwatch = false;
    setCursor(Qt::ArrowCursor);
    update();
}

void MSwatchListPanel::wheelEvent(QWheelEvent *event)
{
    // One swatch row per wheel event; a negative delta scrolls down.
    setOffset(event->angleDelta().y() < 0 ? m_offset + m_swatchSize : m_offset - m_swatchSize);
}

void MSwatchListPanel::resizeEvent(QResizeEvent *)
{
    relayout();
}
