/*
 * Draws a square grid of lines over the paper's painted rectangle and keeps the grid's colour and
 * spacing in step with the shared settings. The constructor reads both values from the settings
 * and listens for their change signals, so a change made anywhere reaches every grid tool. The
 * setters write the new value back to the settings and emit their own signal and toolChanged. The
 * spacing is never stored below minimumGridSize.
 */
#include "mgridtool.h"

#include "mpaper.h"
#include "msettings.h"
#include "mtools.h"
#include "mtransform.h"
#include "mwidgetutility.h"
#include "mviewport.h"

#include <QPainter>

#include <algorithm>

MGridTool::MGridTool(ToolId toolId, QObject *parent)
    : MTool(toolId, parent)
    , m_gridColor(MSettings::instance()->gridColor())
    , m_gridSize(std::max(MSettings::instance()->gridSize(), minimumGridSize))
{
    // The preferences dialog changes the setting: every window's grid follows.
    MSettings *settings = MSettings::instance();
    connect(settings, &MSettings::gridColorChanged, this, &MGridTool::set_gridColor);
    connect(settings, &MSettings::gridSizeChanged, this, &MGridTool::set_gridSize);
}

void MGridTool::paint(QPainter *painter)
{
    MViewPort *view = this->view();
    if (!visible() || !view)
        return;
    const QRectF r = paper()->paintedRect();
    painter->save();
    painter->setTransform(view->transform()->matrix());
    QPen pen(m_gridColor);
    // A cosmetic pen keeps the lines one device pixel wide at any zoom of the view transform.
    pen.setCosmetic(true);
    pen.setWidthF(1.0);
    painter->setPen(pen);
    const int s = m_gridSize;
    // Lines start at the painted rect's top-left corner and the right and bottom edges are
    // included: left 0, right 100 and size 20 give lines at x = 0, 20, 40, 60, 80 and 100.
    for (double x = r.left(); x <= r.right(); x += s)
        painter->drawLine(QLine(int(x), int(r.top()), int(x), int(r.bottom() + 1)));
    for (double y = r.top(); y <= r.bottom(); y += s)
        painter->drawLine(QLine(int(r.left()), int(y), int(r.right() + 1), int(y)));
    painter->restore();
}

void MGridTool::set_gridColor(const QColor &value)
{
    // Returning on an unchanged colour keeps a repeated call from writing the setting and emitting
    // again.
    if (value == m_gridColor)
        return;
    m_gridColor = value;
    MSettings::instance()->setGridColor(value);
    emit gridColorChanged(value);
    emit toolChanged(this);
}

void MGridTool::set_gridSize(int value)
{
    // The clamped value is compared, so any value at or below the minimum does nothing while the
    // size already sits at the minimum.
    if (std::max(value, minimumGridSize) == m_gridSize)
        return;
    m_gridSize = std::max(value, minimumGridSize);
    MSettings::instance()->setGridSize(value);
    emit gridSizeChanged(value);
    emit toolChanged(this);
}

// Showing or hiding the grid is also stored as the showGrid setting.
void MGridTool::activate(bool on)
{
    set_visible(on);
    MSettings::instance()->setShowGrid(on);
    emit toolChanged(this);
}

void MGridTool::colorDialog()
{
    QColor color = m_gridColor;
    // The picker starts from the current colour, and the grid changes only when pickColor returns
    // true.
    if (MWidgetUtility::pickColor(color, tr("Color")))
        set_gridColor(color);
}
