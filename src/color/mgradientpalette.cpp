/*
 * Paints a grid of cells blending four corner colours read from settings, with red, green, blue
 * and yellow as defaults. The grid is sized on resize from the stored swatch size, and each cell
 * shows the blend at its centre. A press sends the blend under the pointer to the colour list; a
 * press on a corner cell also makes that corner take, and save, each later colour of the list
 * until Escape or a press on a plain cell.
 */
#include "mgradientpalette.h"

#include "mcolorlist.h"
#include "mconnector.h"
#include "msettings.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace {
// Index i holds corner i + 1, with the same index for its settings key and its default.
const char *const kCornerKeys[4] = {"Gradient/Color1", "Gradient/Color2", "Gradient/Color3", "Gradient/Color4"};
const QColor kCornerDefaults[4] = {QColor(255, 0, 0), QColor(0, 255, 0), QColor(0, 0, 255), QColor(255, 255, 0)};
const QColor kEditColor(QStringLiteral("#FFFF00"));
} // namespace

MGradientPalette::MGradientPalette(MColorList *colors, QWidget *parent)
    : QWidget(parent)
    , m_colorList(colors)
    , m_connector(new MConnector(this))
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // Cells are one swatch square until the first resize sets the grid.
    m_cellWidth = m_cellHeight = swatchSize();
    MSettings *settings = MSettings::instance();
    for (int i = 0; i < 4; ++i)
        m_colors[i] = settings->colorValue(QString::fromLatin1(kCornerKeys[i]), kCornerDefaults[i]);
    connectColorList();
}

int MGradientPalette::swatchSize()
{
    return qMax(1, MSettings::instance()->swatchSize());
}

QColor MGradientPalette::blend(const QColor corners[4], double u, double v)
{
    auto mix = [&](double c1, double c2, double c3, double c4) {
        // Bilinear: v = 1 mixes corners 0 and 1 across the top, v = 0 corners 3 and 2 across the
        // bottom. With the defaults, u = 0.5 and v = 1 give red 0.5, green 0.5, blue 0.
        return qBound(0.0, ((1 - u) * c4 + u * c3) * (1 - v) + ((1 - u) * c1 + u * c2) * v, 1.0);
    };
    return QColor::fromRgbF(mix(corners[0].redF(), corners[1].redF(), corners[2].redF(), corners[3].redF()),
                            mix(corners[0].greenF(), corners[1].greenF(), corners[2].greenF(), corners[3].greenF()),
                            mix(corners[0].blueF(), corners[1].blueF(), corners[2].blueF(), corners[3].blueF()), 1.0);
}

void MGradientPalette::connectColorList()
{
    if (m_connector->isConnected())
        return;
    m_connector->add(connect(m_colorList, &MColorList::colorChanged, this, &MGradientPalette::onColorChanged));
}

void MGradientPalette::onColorChanged(const QColor &color)
{
    // Only while a corner is edited does a colour change overwrite and save it.
    if (m_editedCorner >= 1 && m_editedCorner <= 4) {
        m_colors[m_editedCorner - 1] = color;
        MSettings::instance()->setColorValue(QString::fromLatin1(kCornerKeys[m_editedCorner - 1]), color);
    }
    update();
}

// Tested in this order, so that a single row or column still has its corners.
int MGradientPalette::cornerOf(int column, int row) const
{
    const int lastColumn = m_columns - 1;
    const int lastRow = m_rows - 1;
    if (row == 0 && column == 0)
        return 1;
    if (row == 0 && column == lastColumn)
        return 2;
    if (row == lastRow && column == lastColumn)
        return 3;
    if (row == lastRow && column == 0)
        return 4;
    return -1;
}

void MGradientPalette::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const int s = swatchSize();
    // Width 100 with swatches of 16 gives 6 columns of 16 pixels; the last 4 pixels stay
    // unpainted.
    m_columns = qMax(width() / s, 1);
    m_rows = qMax(height() / s, 1);
    m_cellWidth = width() / m_columns;
    m_cellHeight = height() / m_rows;
    update();
}

void MGradientPalette::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    const double w = qMax(width(), 1);
    const double hm = qMax(height(), 1);
    for (int i = 0; i < m_rows; ++i) {
        for (int j = 0; j < m_columns; ++j) {
            const QRect cell(j * m_cellWidth, i * m_cellHeight, m_cellWidth, m_cellHeight);
            const QPointF c = QRectF(cell).center();
            // u and v come from the cell's centre, v counted up from the bottom to match blend.
            painter.fillRect(cell, blendAt(c.x() / w, (hm - c.y()) / hm));
            const int corner = cornerOf(j, i);
            QColor outline;
            if (corner > 0)
                outline = corner == m_editedCorner ? kEditColor : QColor(Qt::darkGray);
            else if (j == m_selectedColumn && i == m_selectedRow)
                outline = kEditColor;
            // A default QColor is invalid, so a cell that is neither a corner nor the selected one
            // gets no outline.
            if (!outline.isValid())
                continue;
            painter.setPen(QPen(outline, 2));
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(cell);
        }
    }
}

void MGradientPalette::mousePressEvent(QMouseEvent *event)
{
    setFocus();
    const int x = event->pos().x();
    const int y = event->pos().y();
    const int column = x / m_cellWidth;
    const int row = y / m_cellHeight;
    // The strip beyond the last whole cell is not part of the grid.
    if (x < 0 || y < 0 || column >= m_columns || row >= m_rows)
        return;
    // While disconnected, the pick's own colour change does not reach onColorChanged.
    m_connector->disconnectAll();
    // A plain cell gives -1, which ends any corner editing and becomes the selected cell.
    m_editedCorner = cornerOf(column, row);
    if (m_editedCorner < 0) {
        m_selectedColumn = column;
        m_selectedRow = row;
    }
    const double hm = qMax(height(), 1);
    // The pick uses the pointer position, not the cell centre, so it can differ from the painted
    // cell.
    m_colorList->setColor(blendAt(x / double(qMax(width(), 1)), (hm - y) / hm), event->modifiers());
    connectColorList();
    update();
}

void MGradientPalette::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        m_editedCorner = -1;
        update();
    }
}

void MGradientPalette::leaveEvent(QEvent *)
{
    update();
}
