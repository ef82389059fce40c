/*
 * Paints the colour history as equal-width cells across the widget. A press picks a cell's colour
 * back into the list and signals it. Painting and picking both go through cellCount and
 * colorOfCell, so they agree on which colour each cell holds.
 */
#include "mcolorhistowidget.h"

#include "mcolorlist.h"
#include "msettings.h"

#include <QMouseEvent>
#include <QPainter>

MColorHistoWidget::MColorHistoWidget(QWidget *parent)
    : QWidget(parent)
{
    setMinimumHeight(25);
    setMaximumHeight(50);
}

int MColorHistoWidget::cellCount() const
{
    return m_colors ? qMin(MSettings::instance()->colorListLength(), m_colors->count()) : 0;
}

QColor MColorHistoWidget::colorOfCell(int cell) const
{
    // Cells count from the left and the list from its index 0, so the order is reversed: with 4
    // cells, cell 3 reads index 0 and cell 0 reads index 3.
    return m_colors ? m_colors->colorAt(cellCount() - cell - 1) : QColor(Qt::black);
}

void MColorHistoWidget::setColors(MColorList *colors)
{
    m_colors = colors;
    update();
}

void MColorHistoWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    const int n = cellCount();
    if (n < 1)
        return;
    const double cell = double(width()) / n;
    for (int i = 0; i < n; ++i)
        painter.fillRect(QRectF(i * cell, 0, cell, height()), colorOfCell(i));
}

void MColorHistoWidget::mousePressEvent(QMouseEvent *event)
{
    setFocus();
    const int n = cellCount();
    if (n < 1 || width() <= 0)
        return;
    const int cell = qBound(0, event->pos().x() * n / width(), n - 1);
    const QColor color = colorOfCell(cell);
    m_colors->setColor(color, event->modifiers());
    emit colorChanged(color);
    update();
}
