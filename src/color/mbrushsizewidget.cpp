/*
 * A strip of one cell for each entry of sizes(), each drawn with a disc that grows from left to
 * right. Hovering highlights a cell and labels it with its size; clicking emits that size. With no
 * hover, the label shows the current brush's radius, or 0 without a library.
 */
#include "mbrushsizewidget.h"

#include "mbrush.h"
#include "mbrushlist.h"

#include <QMouseEvent>
#include <QPainter>

MBrushSizeWidget::MBrushSizeWidget(QWidget *parent)
    : QWidget(parent)
{
    setMinimumHeight(50);
    setMouseTracking(true);
}

void MBrushSizeWidget::setBrushes(MBrushList *brushes)
{
    m_brushes = brushes;
    update();
}

const QVector<double> &MBrushSizeWidget::sizes()
{
    // One fixed list, shared by every widget.
    static const QVector<double> list{2, 5, 10, 20, 30, 40, 50};
    return list;
}

int MBrushSizeWidget::cellAt(const QPoint &point) const
{
    if (!rect().contains(point) || width() <= 0)
        return -1;
    // At width 350, x 175 gives 175 * 7 / 350 = 3, size 20; qMin keeps the index at the last cell.
    return qMin(sizes().size() - 1, point.x() * sizes().size() / width());
}

void MBrushSizeWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const int count = sizes().size();
    const double cell = double(width()) / count;
    if (m_hoverIndex >= 0)
        painter.fillRect(QRectF(m_hoverIndex * cell, 0, cell, height()), Qt::white);
    painter.setBrush(Qt::black);
    for (int i = 0; i < count; ++i) {
        // A disc grows with its index, not its size: with cells 50 wide, diameters run from about
        // 7 up to 50.
        const double diameter = (i + 1) * cell / count;
        painter.drawEllipse(QPointF((i + 0.5) * cell, height() / 2.0), diameter / 2, diameter / 2);
    }
    double shown = 0;
    if (m_hoverIndex >= 0)
        shown = sizes().at(m_hoverIndex);
    else if (MBrush *brush = m_brushes ? m_brushes->currentBrush() : nullptr)
        shown = brush->radius();
    const QString text = QStringLiteral("%1").arg(shown);
    const QFontMetrics metrics(font());
    // The label box fits the text plus a one-pixel margin, at the top-left corner.
    const QRect box = QRect(0, 0, metrics.horizontalAdvance(text), metrics.height()).adjusted(-1, -1, 1, 1).translated(1, 1);
    painter.fillRect(box, Qt::darkGray);
    painter.setPen(Qt::white);
    painter.drawText(box, Qt::AlignCenter, text);
}

void MBrushSizeWidget::mouseMoveEvent(QMouseEvent *event)
{
    // Cleared first, so a point outside the cells leaves no highlight.
    m_hoverIndex = -1;
    setFocus();
    const int cell = cellAt(event->pos());
    if (cell >= 0) {
        m_hoverIndex = cell;
        update();
    }
}

void MBrushSizeWidget::mousePressEvent(QMouseEvent *event)
{
    setFocus();
    const int cell = cellAt(event->pos());
    // A press outside the cells emits nothing.
    if (cell >= 0)
        emit brushSizeChanged(sizes().at(cell));
    update();
}

void MBrushSizeWidget::leaveEvent(QEvent *)
{
    m_hoverIndex = -1;
    update();
}
