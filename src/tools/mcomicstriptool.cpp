/*
 * Keeps a comic-page layout on the document's paper: rectangular cells with a border flag for each
 * side, plus vertical and horizontal guide lines that dragged cell edges snap to. layOut builds
 * the cells and gutter guides from rows, columns, margins and gaps, and gives no cells where one
 * would be under a pixel. followPaper redoes the layout when the paper changes, once the first
 * setup has run. Selected cells form the canvas clip path; their handles drag or resize them, and
 * the rulers beside the paper add and remove guides. print draws the border flags as lines inside
 * one undo macro, and the layout round-trips through a JSON file with a fixed key order.
 */
#include "mcomicstriptool.h"

#include "dcomicstrip.h"
#include "mcanvas.h"
#include "mdocumentdescription.h"
#include "meffectrun.h"
#include "mlogger.h"
#include "mevent.h"
#include "mpaper.h"
#include "mregularfile.h"
#include "msettings.h"
#include "mtools.h"
#include "mtransform.h"
#include "mutility.h"
#include "mwidgetutility.h"
#include "mviewport.h"

#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineF>
#include <QMessageBox>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {
// The same bounds clamp the counts in layOut and reject out-of-range files in fromJson.
constexpr int kMinimumCount = 1;
constexpr int kMaximumCount = 100;

// The panel edges along one axis of the grid: half a gap either side of each
// inner grid line, and half a gap inside both outer ones.
QVector<double> gutterEdges(double start, double length, int panels, double gap)
{
    QVector<double> edges;
    // Example: start 0, length 300, three panels, gap 10 gives a step of 100 and edges 5, 95, 105,
    // 195, 205, 295, two per panel.
    const double step = length / panels;
    for (int i = 0; i <= panels; ++i) {
        if (i > 0)
            edges.append(start + i * step - gap / 2);
        if (i < panels)
            edges.append(start + i * step + gap / 2);
    }
    return edges;
}
} // namespace

MComicStripTool::MComicStripTool(ToolId toolId, QObject *parent)
    : MTool(toolId, parent)
{
}

MComicStripTool::~MComicStripTool() = default;

// Each generated setter compares exactly, so the change signal fires only on a real change; a
// double that differs in any bit counts as changed.
#define M_SETTER(name, member, type)                                                                                   \
    void MComicStripTool::set_##name(type value)                                                                       \
    {                                                                                                                  \
        if (member == value)                                                                                           \
            return;                                                                                                    \
        member = value;                                                                                                \
        emit name##Changed(value);                                                                                     \
    }
M_SETTER(rows, m_rows, int)
M_SETTER(columns, m_columns, int)
M_SETTER(topMargin, m_topMargin, double)
M_SETTER(bottomMargin, m_bottomMargin, double)
M_SETTER(leftMargin, m_leftMargin, double)
M_SETTER(rightMargin, m_rightMargin, double)
M_SETTER(rowGap, m_rowGap, double)
M_SETTER(colGap, m_colGap, double)
#undef M_SETTER

QRectF MComicStripTool::paperRect() const
{
    MPaper *documentPaper = paper();
    // Without a paper this is an empty rect, so every area and cell size derived from it is empty
    // too.
    return documentPaper ? documentPaper->paintedRect() : QRectF();
}

QMarginsF MComicStripTool::margins() const
{
    return QMarginsF(m_leftMargin, m_topMargin, m_rightMargin, m_bottomMargin);
}

QRectF MComicStripTool::layoutArea() const
{
    // Subtracting the margins moves each side inward by its own margin.
    return paperRect() - margins();
}

QSizeF MComicStripTool::cellSize(int rows, int columns, const QMarginsF &margins, double rowGap, double colGap) const
{
    const QRectF area = paperRect() - margins;
    // Example: a 1000 pixel paper with 50 pixel side margins leaves 900; three columns and a 20
    // pixel gap give 900 / 3 - 20 = 280. qMax keeps a zero count from dividing by zero.
    return QSizeF(area.width() / qMax(1, columns) - colGap, area.height() / qMax(1, rows) - rowGap);
}

QString MComicStripTool::noRoomReason(int rows, int columns, const QMarginsF &margins, double rowGap,
                                      double colGap) const
{
    const QSizeF cell = cellSize(rows, columns, margins, rowGap, colGap);
    // A cell must be at least one pixel in both directions for the layout to count as fitting.
    if (cell.width() >= 1 && cell.height() >= 1)
        return QString();
    const QSizeF page = paperRect().size();
    return tr("The margins and gaps leave no room for the cells: %1 rows and %2 columns with them need more than a "
              "paper of %3 x %4 pixels. Make the margins, the gaps or the number of cells smaller.")
        .arg(rows)
        .arg(columns)
        .arg(qRound(page.width()))
        .arg(qRound(page.height()));
}

QRectF MComicStripTool::gridCell(int row, int column) const
{
    const QRectF a = layoutArea();
    const QSizeF cell = cellSize(m_rows, m_columns, margins(), m_rowGap, m_colGap);
    const double w = cell.width() + m_colGap;
    const double h = cell.height() + m_rowGap;
    // Continuing the example with area x 50: column 1 starts at 50 + 300 + 10 = 360 and spans 280
    // pixels, lying between the gutter edges 360 and 640 that gutterEdges makes.
    return QRectF(a.x() + column * w + m_colGap / 2, a.y() + row * h + m_rowGap / 2, cell.width(), cell.height());
}

void MComicStripTool::setup()
{
    // Cleared first: from here on followPaper lays the page out again whenever the paper changes.
    m_needsSetup = false;
    // Only a painter using the tool hears why a page has no cells.
    layOut(visible());
    // The new cells replace the old ones, so the clip path is rebuilt from them.
    updateSelectionPath();
    emit toolChanged(this);
}

void MComicStripTool::followPaper()
{
    // Nothing is laid out before the first activation, which lays out for the
    // page it finds; a stroke that grows the page leaves the cells where its
    // paint lands.
    const MCanvas *canvas = document();
    if (m_needsSetup || m_printing || paperRect() == m_layoutPaper || (canvas && canvas->strokeInProgress()))
        return;
    // Checked before layOut, which throws the old cells away.
    const bool selected = std::any_of(m_cells.cbegin(), m_cells.cend(),
                                      [](const MComicStripCell &cell) { return cell.selected; });
    layOut(visible());
    // The selection the old cells made goes with them; any other stays.
    if (selected)
        updateSelectionPath();
    emit toolChanged(this);
}

bool MComicStripTool::rulersShown() const
{
    // Cells loaded from a file or added by hand keep the rulers even where the grid itself would
    // not fit.
    return !m_cells.isEmpty() || noRoomReason(m_rows, m_columns, margins(), m_rowGap, m_colGap).isEmpty();
}

void MComicStripTool::layOut(bool tellNoRoom)
{
    m_cells.clear();
    m_currentCell = -1;
    // Recorded even when nothing fits, so followPaper waits for the next paper change rather than
    // retrying on each call.
    m_layoutPaper = paperRect();
    // A layout outside the dialog's range would divide by zero or flood the page.
    const int rows = qBound(kMinimumCount, m_rows, kMaximumCount);
    const int columns = qBound(kMinimumCount, m_columns, kMaximumCount);
    // A page too small for the layout (a new or changed paper) gets no
    // cells rather than cells of negative size; the painter is told why.
    const QString noRoom = noRoomReason(rows, columns, margins(), m_rowGap, m_colGap);
    if (!noRoom.isEmpty()) {
        m_verticalLines.clear();
        m_horizontalLines.clear();
        if (tellNoRoom)
            tell(noRoom);
        return;
    }
    // Cells are stored row by row: with three columns, row 1 column 2 is index 5.
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c)
            m_cells.append(MComicStripCell(gridCell(r, c)));
    const QRectF a = layoutArea();
    // Vertical lines hold x values and come from the column gutters; horizontal lines hold y
    // values from the row gutters.
    m_verticalLines = gutterEdges(a.x(), a.width(), columns, m_colGap);
    m_horizontalLines = gutterEdges(a.y(), a.height(), rows, m_rowGap);
}

void MComicStripTool::reset()
{
    // The drawing hands events on between cells; a new grid then would
    // change the cells under it.
    if (m_printing)
        return;
    // The dialog writes straight into this tool; exec blocks until it is closed.
    DComicStrip dialog(this, MWidgetUtility::dialogParent());
    if (dialog.exec() != QDialog::Accepted)
        return;
    // Lays out the accepted values, which also discards the old cells and their selection.
    setup();
    emit toolChanged(this);
}

void MComicStripTool::select(bool on, int except)
{
    for (int i = 0; i < m_cells.size(); ++i) {
        // An except of -1 matches no index, so every cell is set.
        if (i != except)
            m_cells[i].selected = on;
    }
}

void MComicStripTool::select(bool on)
{
    select(on, -1);
}

void MComicStripTool::selectAll()
{
    select(true);
    updateSelectionPath();
    emit toolChanged(this);
}

void MComicStripTool::unselectAll()
{
    select(false);
    updateSelectionPath();
    emit toolChanged(this);
}

void MComicStripTool::updateSelectionPath()
{
    MCanvas *canvas = document();
    if (!canvas)
        return;
    QPainterPath path;
    // The clip path is the union of all selected cell rectangles.
    for (const MComicStripCell &cell : qAsConst(m_cells)) {
        if (cell.selected)
            path.addRect(cell.rect);
    }
    // With nothing selected the canvas clip is cleared rather than set to an empty path.
    if (path.isEmpty())
        canvas->resetClipPath();
    else
        canvas->setClipPath(path);
}

void MComicStripTool::addCell()
{
    // The same fit check as layOut, so a hand-added cell is never smaller than a pixel.
    const QString noRoom = noRoomReason(m_rows, m_columns, margins(), m_rowGap, m_colGap);
    if (!noRoom.isEmpty()) {
        tell(noRoom);
        return;
    }
    // Example: an area starting at 50, 50 with 20 pixel gaps puts the new cell at 160, 160, one
    // grid cell in size and not aligned to the grid, so it may overlap existing cells.
    const QPointF at = layoutArea().topLeft() + QPointF(100 + m_colGap / 2, 100 + m_rowGap / 2);
    m_cells.append(MComicStripCell(QRectF(at, cellSize(m_rows, m_columns, margins(), m_rowGap, m_colGap))));
    updateSelectionPath();
    emit toolChanged(this);
}

void MComicStripTool::removeCells()
{
    // Walking backwards keeps the indices of cells not yet visited valid as others are removed.
    for (int i = m_cells.size() - 1; i >= 0; --i) {
        if (m_cells.at(i).selected)
            m_cells.remove(i);
    }
    // Indices shift after removal, so no cell stays current.
    m_currentCell = -1;
    updateSelectionPath();
    emit toolChanged(this);
}

template <class F>
void MComicStripTool::forSelected(F f)
{
    for (MComicStripCell &cell : m_cells) {
        if (cell.selected)
            f(cell);
    }
    // Emitted even when no cell is selected.
    emit toolChanged(this);
}

// Each selected cell's own flag is flipped, so a mixed selection stays mixed.
void MComicStripTool::setTopBorder() { forSelected([](MComicStripCell &c) { c.drawTop = !c.drawTop; }); }
void MComicStripTool::setLeftBorder() { forSelected([](MComicStripCell &c) { c.drawLeft = !c.drawLeft; }); }
void MComicStripTool::setBottomBorder() { forSelected([](MComicStripCell &c) { c.drawBottom = !c.drawBottom; }); }
void MComicStripTool::setRightBorder() { forSelected([](MComicStripCell &c) { c.drawRight = !c.drawRight; }); }

void MComicStripTool::setAllBorders()
{
    forSelected([](MComicStripCell &c) { c.drawTop = c.drawLeft = c.drawBottom = c.drawRight = true; });
}

void MComicStripTool::setNoBorders()
{
    forSelected([](MComicStripCell &c) { c.drawTop = c.drawLeft = c.drawBottom = c.drawRight = false; });
}

QPointF MComicStripTool::snapped(const QPointF &point) const
{
    QPointF p = point;
    // The first guide within the snap distance in stored order wins, not the nearest one; x and y
    // snap independently.
    for (double x : m_verticalLines) {
        if (qAbs(x - point.x()) < m_snapDistance) {
            p.setX(x);
            break;
        }
    }
    for (double y : m_horizontalLines) {
        if (qAbs(y - point.y()) < m_snapDistance) {
            p.setY(y);
            break;
        }
    }
    return p;
}

int MComicStripTool::hitTest(const QPointF &viewPosition, int &code)
{
    code = 0;
    MViewPort *view = this->view();
    if (!view)
        return -1;
    MTransform *transform = view->transform();
    for (int i = 0; i < m_cells.size(); ++i) {
        const MComicStripCell &cell = m_cells.at(i);
        const QRectF r = transform->mapRect(cell.rect);
        // The toggle square sits 10 canvas units left of the cell, a quarter of the way down; its
        // hit area is a small square around its centre in view coordinates.
        const QRectF toggle =
            pointRect(transform->map(QRectF(cell.rect.x() - 10, cell.rect.y() + cell.rect.height() / 4, 6, 6).center()));
        // The toggle is checked before the handles, and cells in order, so the earliest cell under
        // the pointer wins.
        if (toggle.contains(viewPosition)) {
            code = 11;
            return i;
        }
        // Corners are listed first, so on a small cell a corner wins over an edge midpoint when
        // both are within 10 view pixels.
        const struct { QPointF point; int code; } handles[] = {
            {r.topLeft(), 6}, {r.topRight(), 7}, {r.bottomLeft(), 8}, {r.bottomRight(), 9},
            {QPointF(r.left(), r.center().y()), 4}, {QPointF(r.right(), r.center().y()), 5},
            {QPointF(r.center().x(), r.top()), 2}, {QPointF(r.center().x(), r.bottom()), 3}};
        int handle = 0;
        for (const auto &h : handles) {
            if (QLineF(h.point, viewPosition).length() <= 10) {
                handle = h.code;
                break;
            }
        }
        // Handles count only on selected cells while unlocked; an unselected cell reacts only to
        // its toggle.
        if (!locked() && cell.selected && handle != 0) {
            code = handle;
            return i;
        }
    }
    // Beside a page no cell fits there are no rulers: a press there is the brush's.
    if (!rulersShown())
        return -1;
    const QRectF p = paperRect();
    const QPointF canvasPoint = transform->mapFromView(viewPosition);
    // The strip 35 to 5 units left of the paper adds horizontal guides and the strip above the
    // paper adds vertical ones.
    if (transform->mapRect(QRectF(p.x() - 35, p.y(), 30, p.height())).contains(viewPosition)) {
        code = 12;
        // The preview position is stored as a side effect, so hovering over a ruler draws a dashed
        // preview line in paint.
        m_horizontalPreview = canvasPoint.y();
    } else if (transform->mapRect(QRectF(p.x(), p.y() - 35, p.width(), 30)).contains(viewPosition)) {
        code = 13;
        m_verticalPreview = canvasPoint.x();
    }
    // Ruler hits also return -1; callers tell them apart from misses by the code.
    return -1;
}

bool MComicStripTool::updateCursor(const QPointF &viewPosition, double)
{
    int code = 0;
    const int cell = hitTest(viewPosition, code);
    if (cell >= 0) {
        switch (code) {
        // Edge handles get a one-direction cursor and corner handles an all-direction one.
        case 2: case 3: setCursor(Qt::SizeVerCursor); break;
        case 4: case 5: setCursor(Qt::SizeHorCursor); break;
        case 6: case 7: case 8: case 9: setCursor(Qt::SizeAllCursor); break;
        case 11: setCursor(Qt::UpArrowCursor); break;
        default: setCursor(Qt::ArrowCursor); break;
        }
        return true;
    }
    if (code == 12 || code == 13) {
        setCursor(Qt::UpArrowCursor);
        return true;
    }
    setCursor(Qt::ArrowCursor);
    // False when neither a cell handle, a toggle nor a ruler is under the pointer.
    return false;
}

namespace {
// Removes the first guide within reach of the value, or adds one (two with a gap).
void toggleGuide(QVector<double> &guides, double value, double reach, bool pair, double gap)
{
    // Only the first guide within reach is removed, even if several are.
    for (int i = 0; i < guides.size(); ++i) {
        if (qAbs(guides.at(i) - value) < reach) {
            guides.remove(i);
            return;
        }
    }
    // Example: a Ctrl press at y 400 with a 20 pixel row gap adds guides at 400 and 420.
    guides.append(value);
    if (pair)
        guides.append(value + gap);
}
} // namespace

bool MComicStripTool::mousePressEvent(MEvent *event)
{
    MViewPort *view = this->view();
    // Returning false lets the press go on to other handlers.
    if (!view || m_printing)
        return false;
    // The press point is in canvas coordinates; it is mapped to the view because handle distances
    // are measured in view pixels.
    m_pressPoint = QPointF(event->inputs[MEnum::biPositionX], event->inputs[MEnum::biPositionY]);
    const QPointF viewPoint = view->transform()->map(m_pressPoint);
    m_currentCell = hitTest(viewPoint, m_hitCode);
    if (m_currentCell < 0) {
        // Code 12 comes from the left ruler and toggles a horizontal guide at the press's y; Ctrl
        // pairs it with the row gap.
        if (m_hitCode == 12)
            toggleGuide(m_horizontalLines, m_pressPoint.y(), m_snapDistance, event->hasControlModifier(), m_rowGap);
        else if (m_hitCode == 13)
            toggleGuide(m_verticalLines, m_pressPoint.x(), m_snapDistance, event->hasControlModifier(), m_colGap);
        else
            return false;
    } else if (m_hitCode == 11) {
        // Without Ctrl the click selects this cell alone; with Ctrl the others keep their state.
        if (!event->hasControlModifier())
            select(false, m_currentCell);
        m_cells[m_currentCell].selected = !m_cells.at(m_currentCell).selected;
        updateSelectionPath();
    }
    // A handle hit falls through to here, keeping the current cell and code for mouseMoveEvent to
    // drag.
    emit toolChanged(this);
    return true;
}

void MComicStripTool::mouseMoveEvent(MEvent *event)
{
    // Toggle and ruler hits never drag: a ruler hit leaves no current cell, and code 11 reaches
    // the default below.
    if (!view() || event->button == Qt::RightButton || m_currentCell < 0 || m_currentCell >= m_cells.size()
        || m_hitCode == 0 || m_printing)
        return;
    // The dragged point snaps to the guides before it moves an edge.
    const QPointF p = snapped(QPointF(event->inputs[MEnum::biPositionX], event->inputs[MEnum::biPositionY]));
    QRectF &r = m_cells[m_currentCell].rect;
    // With Ctrl a corner resizes the cell; without it the cell moves and keeps its size. Edge
    // handles always resize.
    const bool resize = event->hasControlModifier();
    switch (m_hitCode) {
    case 6: resize ? r.setTopLeft(p) : r.moveTopLeft(p); break;
    case 7: resize ? r.setTopRight(p) : r.moveTopRight(p); break;
    case 8: resize ? r.setBottomLeft(p) : r.moveBottomLeft(p); break;
    case 9: resize ? r.setBottomRight(p) : r.moveBottomRight(p); break;
    case 2: r.setTop(p.y()); break;
    case 3: r.setBottom(p.y()); break;
    case 4: r.setLeft(p.x()); break;
    case 5: r.setRight(p.x()); break;
    default: return;
    }
    emit toolChanged(this);
}

void MComicStripTool::mouseReleaseEvent(MEvent *)
{
    // The clip path follows a moved or resized cell once the drag ends.
    if (m_currentCell >= 0)
        updateSelectionPath();
}

void MComicStripTool::activate(bool on)
{
    // The first call lays out even when deactivating. setup reports a missing fit only if the tool
    // is already visible, which here is the old state, so the branch below tells a painter who is
    // just taking the tool up.
    if (m_needsSetup)
        setup();
    if (on) {
        // Taken up on a page without room: the painter reads why no cell shows.
        if (m_cells.isEmpty()) {
            const QString noRoom = noRoomReason(m_rows, m_columns, margins(), m_rowGap, m_colGap);
            if (!noRoom.isEmpty())
                tell(noRoom);
        }
        // Taking the tool up restores the clip path from the selected cells.
        updateSelectionPath();
    }
    set_visible(on);
    emit toolChanged(this);
}

void MComicStripTool::paint(QPainter *painter)
{
    MViewPort *view = this->view();
    if (!view || !visible())
        return;
    painter->save();
    const QTransform matrix = view->transform()->matrix();
    const QRectF p = paperRect();
    // Rulers and guides are drawn only while unlocked and while rulersShown holds.
    if (!locked() && rulersShown()) {
        painter->setTransform(matrix);
        QPen white(Qt::white, 1);
        white.setCosmetic(true);
        painter->setPen(white);
        painter->setBrush(QColor(0x55, 0x55, 0x55));
        const QRectF top(p.x(), p.y() - 35, p.width(), 30);
        const QRectF left(p.x() - 35, p.y(), 30, p.height());
        painter->drawRect(top);
        painter->drawRect(left);
        QPen grey(Qt::lightGray, 1);
        grey.setCosmetic(true);
        for (double x : qAsConst(m_verticalLines)) {
            // Guides are drawn at their x truncated to a whole pixel.
            const int xi = int(x);
            painter->setPen(grey);
            painter->drawLine(QPointF(xi, p.top()), QPointF(xi, p.bottom()));
            painter->setPen(white);
            painter->drawLine(QPointF(xi, top.top()), QPointF(xi, top.bottom()));
        }
        for (double y : qAsConst(m_horizontalLines)) {
            const int yi = int(y);
            painter->setPen(grey);
            painter->drawLine(QPointF(p.left(), yi), QPointF(p.right(), yi));
            painter->setPen(white);
            painter->drawLine(QPointF(left.left(), yi), QPointF(left.right(), yi));
        }
    }
    QPen black(Qt::black, 2);
    black.setCosmetic(true);
    for (int i = 0; i < m_cells.size(); ++i) {
        const MComicStripCell &cell = m_cells.at(i);
        const QRectF &r = cell.rect;
        // The canvas transform is set again for each cell, because the toggle square below is
        // drawn in view coordinates after a reset.
        painter->setTransform(matrix);
        painter->setPen(black);
        painter->setBrush(Qt::NoBrush);
        if (cell.drawTop)
            painter->drawLine(r.topLeft(), r.topRight());
        if (cell.drawLeft)
            painter->drawLine(r.topLeft(), r.bottomLeft());
        if (cell.drawBottom)
            painter->drawLine(r.bottomLeft(), r.bottomRight());
        if (cell.drawRight)
            painter->drawLine(r.topRight(), r.bottomRight());
        // The current cell gets an extra outline in the default pen.
        if (i == m_currentCell) {
            QPen pen = defaultPen();
            pen.setCosmetic(true);
            painter->setPen(pen);
            painter->drawRect(r);
        }
        painter->resetTransform();
        const QPointF centre = view->transform()->map(QRectF(r.x() - 10, r.y() + r.height() / 4, 6, 6).center());
        painter->setPen(defaultPen());
        // The toggle square is red for a selected cell and green otherwise.
        painter->setBrush(cell.selected ? Qt::red : Qt::green);
        painter->drawRect(MTool::centeredRect(centre, QSizeF(10, 10)));
        if (cell.selected && !locked()) {
            const QRectF v = view->transform()->mapRect(r);
            painter->setBrush(Qt::green);
            for (const QPointF &h : {v.topLeft(), v.topRight(), v.bottomLeft(), v.bottomRight(),
                                     QPointF(v.left(), v.center().y()), QPointF(v.right(), v.center().y()),
                                     QPointF(v.center().x(), v.top()), QPointF(v.center().x(), v.bottom())})
                MTool::drawHandle(painter, h, 5);
        }
    }
    // When both previews are set, only the horizontal one is drawn.
    if (!locked() && (m_horizontalPreview != -1 || m_verticalPreview != -1)) {
        painter->setTransform(matrix);
        QPen dashed(Qt::lightGray, 1, Qt::DashLine);
        dashed.setCosmetic(true);
        painter->setPen(dashed);
        if (m_horizontalPreview != -1)
            painter->drawLine(QPointF(p.left(), m_horizontalPreview), QPointF(p.right(), m_horizontalPreview));
        else
            painter->drawLine(QPointF(m_verticalPreview, p.top()), QPointF(m_verticalPreview, p.bottom()));
    }
    painter->restore();
}

void MComicStripTool::print()
{
    MCanvas *canvas = document();
    // The drawing hands events on between cells: a second request meanwhile
    // would nest a macro inside the open one.
    if (!canvas || m_printing || !canDraw(true) || !canUseBrushEngine())
        return;
    m_printing = true;
    QVector<int> selected;
    for (int i = 0; i < m_cells.size(); ++i) {
        if (m_cells.at(i).selected)
            selected.append(i);
    }
    // Deselecting every cell clears the clip path, so the borders are drawn without the clip the
    // selection made.
    select(false);
    updateSelectionPath();
    emit toolChanged(this);
    // The cells may change while events run; draw from a copy.
    const QVector<MComicStripCell> cells = m_cells;
    const QString step = tr("Draw comic strip");
    {
        // The window gets its events between cells through the document's
        // progress, whose Cancel takes the mouse; the run holds the document
        // meanwhile, so that no handed file, close or time line frame changes
        // the layer the borders go to before the last one is drawn.
        MEffectRun run(canvas->parts(), step);
        canvas->beginMacro(step);
        for (int i = 0; i < cells.size(); ++i) {
            // When advance returns false the run stops; the lines already drawn stay in the macro.
            if (!run.advance(i, cells.size()))
                break;
            // With a selection only the selected cells are drawn; with none, every cell is.
            if (!selected.isEmpty() && !selected.contains(i))
                continue;
            const QRectF &r = cells.at(i).rect;
            if (cells.at(i).drawTop)
                canvas->drawLine(r.topLeft(), r.topRight(), currentPaint());
            if (cells.at(i).drawBottom)
                canvas->drawLine(r.bottomLeft(), r.bottomRight(), currentPaint());
            if (cells.at(i).drawLeft)
                canvas->drawLine(r.topLeft(), r.bottomLeft(), currentPaint());
            if (cells.at(i).drawRight)
                canvas->drawLine(r.topRight(), r.bottomRight(), currentPaint());
        }
        canvas->endMacro();
    }
    // The selection is restored by index, skipping any index beyond the current number of cells.
    for (int i : qAsConst(selected)) {
        if (i < m_cells.size())
            m_cells[i].selected = true;
    }
    m_printing = false;
}

QByteArray MComicStripTool::toJson() const
{
    const QRectF p = paperRect();
    // QJsonObject sorts its keys; the file keeps them in its own order.
    QByteArray out = "{\n";
    // Numbers take the JSON writer's formatting: 2.5 is written as [2.5] and the brackets are cut
    // off, leaving 2.5.
    auto number = [](double v) -> QByteArray { return QJsonDocument(QJsonArray{v}).toJson(QJsonDocument::Compact).mid(1).chopped(1); };
    auto line = [&](const char *key, const QByteArray &value, bool last = false) {
        // Only the entry marked last ends without a comma.
        out += "    \"" + QByteArray(key) + "\": " + value + (last ? "\n" : ",\n");
    };
    line("version", "100");
    line("rows", QByteArray::number(m_rows));
    line("columns", QByteArray::number(m_columns));
    line("rowGap", number(m_rowGap));
    line("colGap", number(m_colGap));
    line("topMargin", number(m_topMargin));
    line("leftMargin", number(m_leftMargin));
    line("bottomMargin", number(m_bottomMargin));
    line("rightMargin", number(m_rightMargin));
    line("paperX", number(p.x()));
    line("paperY", number(p.y()));
    line("paperWidth", number(p.width()));
    line("paperHeight", number(p.height()));
    QByteArray cells = "[";
    for (int i = 0; i < m_cells.size(); ++i) {
        const MComicStripCell &c = m_cells.at(i);
        // Cell objects sit at eight spaces of indentation and their keys at twelve, with a comma
        // between objects.
        cells += QByteArray(i ? ",\n" : "\n") + "        {\n";
        cells += "            \"x\": " + number(c.rect.x()) + ",\n";
        cells += "            \"y\": " + number(c.rect.y()) + ",\n";
        cells += "            \"width\": " + number(c.rect.width()) + ",\n";
        cells += "            \"height\": " + number(c.rect.height()) + ",\n";
        cells += QByteArray("            \"drawTop\": ") + (c.drawTop ? "true" : "false") + ",\n";
        cells += QByteArray("            \"drawLeft\": ") + (c.drawLeft ? "true" : "false") + ",\n";
        cells += QByteArray("            \"drawBottom\": ") + (c.drawBottom ? "true" : "false") + ",\n";
        cells += QByteArray("            \"drawRight\": ") + (c.drawRight ? "true" : "false") + "\n        }";
    }
    // An empty list is written as [] on the same line.
    cells += m_cells.isEmpty() ? "]" : "\n    ]";
    line("cells", cells);
    auto numbers = [&](const QVector<double> &values) -> QByteArray {
        QByteArray a = "[";
        for (int i = 0; i < values.size(); ++i)
            a += QByteArray(i ? ",\n" : "\n") + "        " + number(values.at(i));
        return a + (values.isEmpty() ? "]" : "\n    ]");
    };
    line("verticalLines", numbers(m_verticalLines));
    line("horizontalLines", numbers(m_horizontalLines), true);
    out += "}\n";
    return out;
}

bool MComicStripTool::fromJson(const QByteArray &text, QString &error)
{
    QJsonParseError parse;
    const QJsonDocument json = QJsonDocument::fromJson(text, &parse);
    // A document that parses but is not an object is rejected too.
    if (parse.error != QJsonParseError::NoError || !json.isObject()) {
        error = tr("Invalid file");
        return false;
    }
    const QJsonObject root = json.object();
    // A missing count reads as 0 and so fails the range check below.
    const int rows = root.value(QStringLiteral("rows")).toInt(0);
    const int columns = root.value(QStringLiteral("columns")).toInt(0);
    // Every check runs before any member changes, so a failed load leaves the tool as it was.
    if (rows < kMinimumCount || rows > kMaximumCount || columns < kMinimumCount || columns > kMaximumCount) {
        error = tr("Invalid layout: rows and columns must lie between %1 and %2.").arg(kMinimumCount).arg(kMaximumCount);
        return false;
    }
    // Every length of a layout is a canvas coordinate: beyond the canvas's
    // limit (or no number at all) it is damage, which would turn into
    // undefined ints when drawn.
    QString wrong;
    auto number = [&](const QJsonValue &json, const QString &key) {
        const double value = json.toDouble(0);
        // The negated comparison also rejects NaN, which compares false with everything.
        if (!(std::abs(value) <= MDocumentDescription::CoordinateLimit)) {
            // Only the first offending key is named in the error.
            if (wrong.isEmpty())
                wrong = key;
            return 0.0;
        }
        return value;
    };
    auto coordinate = [&](const QJsonObject &object, const QString &key) { return number(object.value(key), key); };
    auto integer = [&](const char *key) {
        const QString name = QLatin1String(key);
        return double(MUtility::jsonWholeNumber(QJsonValue(coordinate(root, name)), 0));
    };
    const double rowGap = integer("rowGap");
    const double colGap = integer("colGap");
    const double topMargin = integer("topMargin");
    const double leftMargin = integer("leftMargin");
    const double bottomMargin = integer("bottomMargin");
    const double rightMargin = integer("rightMargin");
    // Paper width and height are truncated toward zero; its position is kept as read.
    const QRectF paper(coordinate(root, QStringLiteral("paperX")), coordinate(root, QStringLiteral("paperY")),
                       std::trunc(coordinate(root, QStringLiteral("paperWidth"))),
                       std::trunc(coordinate(root, QStringLiteral("paperHeight"))));
    QVector<MComicStripCell> cells;
    for (const QJsonValue &value : root.value(QStringLiteral("cells")).toArray()) {
        const QJsonObject o = value.toObject();
        MComicStripCell cell(QRectF(coordinate(o, QStringLiteral("x")), coordinate(o, QStringLiteral("y")),
                                    coordinate(o, QStringLiteral("width")), coordinate(o, QStringLiteral("height"))));
        // A missing border flag reads as false.
        cell.drawTop = o.value(QStringLiteral("drawTop")).toBool(false);
        cell.drawLeft = o.value(QStringLiteral("drawLeft")).toBool(false);
        cell.drawBottom = o.value(QStringLiteral("drawBottom")).toBool(false);
        cell.drawRight = o.value(QStringLiteral("drawRight")).toBool(false);
        cells.append(cell);
    }
    auto doubles = [&](const char *key) {
        QVector<double> values;
        const QString name = QLatin1String(key);
        for (const QJsonValue &value : root.value(name).toArray())
            values.append(number(value, name));
        return values;
    };
    const QVector<double> verticalLines = doubles("verticalLines");
    const QVector<double> horizontalLines = doubles("horizontalLines");
    // All keys are read first, then one error covers them all and is logged as well as returned.
    if (!wrong.isEmpty()) {
        error = tr("Invalid layout: \"%1\" lies beyond the canvas limit of %2 pixels.")
                    .arg(wrong)
                    .arg(qint64(MDocumentDescription::CoordinateLimit));
        MLogger::systemError(error);
        return false;
    }
    m_rows = rows;
    m_columns = columns;
    m_rowGap = rowGap;
    m_colGap = colGap;
    m_topMargin = topMargin;
    m_leftMargin = leftMargin;
    m_bottomMargin = bottomMargin;
    m_rightMargin = rightMargin;
    if (MCanvas *canvas = document()) {
        // The paper is applied only when it has a positive size and differs from the current one.
        if (paper.isValid() && paper != canvas->paper()->paintedRect())
            canvas->updatePaintedRect(paper);
    }
    m_cells = cells;
    m_verticalLines = verticalLines;
    m_horizontalLines = horizontalLines;
    m_currentCell = -1;
    // Cleared so that the next activation does not replace the loaded cells with a fresh grid.
    m_needsSetup = false;
    // Taken after any paper update, so followPaper does not lay out again over the loaded cells.
    m_layoutPaper = paperRect();
    return true;
}

void MComicStripTool::loadFromFile()
{
    MSettings *settings = MSettings::instance();
    QFileDialog dialog;
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setDirectory(settings->lastFilesDir());
    QString path;
    if (!MWidgetUtility::chooseFile(&dialog, path))
        return;
    // The folder is remembered even if the file then fails to open or parse.
    settings->set_lastFilesDir(QFileInfo(path).absolutePath());
    MRegularFile file(path);
    if (!file.openForReading()) {
        MWidgetUtility::showMessage(QMessageBox::Critical, tr("Load"), tr("Unable to open file"), QMessageBox::Ok,
                              QMessageBox::NoButton, file.errorString());
        return;
    }
    QString error;
    if (!fromJson(file.readAll(), error)) {
        MWidgetUtility::showMessage(QMessageBox::Critical, tr("Load"), error);
        return;
    }
    m_fileName = path;
    if (MCanvas *canvas = document())
        canvas->resetClipPath();
    emit toolChanged(this);
}

void MComicStripTool::saveToFile()
{
    MSettings *settings = MSettings::instance();
    QFileDialog dialog;
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // The last file used is offered again; otherwise the dialog opens in the last folder.
    if (!m_fileName.isEmpty())
        dialog.selectFile(m_fileName);
    else
        dialog.setDirectory(settings->lastFilesDir());
    QString path;
    if (!MWidgetUtility::chooseFile(&dialog, path))
        return;
    settings->set_lastFilesDir(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        MWidgetUtility::showMessage(QMessageBox::Critical, tr("Save"), tr("Unable to open file"));
        return;
    }
    const QByteArray text = toJson();
    // A short write or a failed flush counts as failure and leaves the remembered file name
    // unchanged.
    if (file.write(text) != text.size() || !file.flush()) {
        MWidgetUtility::showMessage(QMessageBox::Critical, tr("Save"), tr("Unable to save file."));
        return;
    }
    m_fileName = path;
    MWidgetUtility::showMessage(QMessageBox::Information, tr("Save"), tr("File saved."));
}
