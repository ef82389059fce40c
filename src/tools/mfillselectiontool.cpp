/*
 * Implements the magic wand, whose threshold and layer choice are read from the settings group
 * when the tool is built and written back when it is destroyed. A left click picks a layer row
 * with sampledRow, then selectPixels marks the pixels around the clicked point that fall within
 * the threshold. Shift with the right button, or a confirm key, fills the selection through the
 * document's layer edits. The animation frame starts and stops with the tool and forwards its
 * refresh signal to the tool's.
 */
#include "mfillselectiontool.h"

#include "manimframe.h"
#include "mevent.h"
#include "mfilltool.h"
#include "mlayeredits.h"
#include "mlayerstack.h"
#include "msettings.h"
#include "mtools.h"
#include "mutility.h"

#include <QKeyEvent>

namespace {
const QString group = QStringLiteral("FillSelectionTool");
const QString thresholdKey = QStringLiteral("threshold");
const QString selectionLayerKey = QStringLiteral("selectionLayer");
} // namespace

MFillSelectionTool::MFillSelectionTool(ToolId toolId, QObject *parent)
    : MTool(toolId, parent)
    , m_animFrame(new MAnimFrame(this))
{
    MSettings *settings = MSettings::instance();
    settings->beginGroup(group);
    // The stored value goes through the fill tool's clamp, so it always comes back within 0 to
    // 255; a non-numeric value reads as 0.
    m_threshold = MFillTool::clampedThreshold(settings->value(thresholdKey, 125).toDouble());
    m_selectionLayer = settings->value(selectionLayerKey, int(CurrentLayer)).toInt();
    settings->endGroup();
    connect(m_animFrame, &MAnimFrame::refresh, this, &MTool::refresh);
}

MFillSelectionTool::~MFillSelectionTool()
{
    MSettings *settings = MSettings::instance();
    settings->beginGroup(group);
    settings->setValue(thresholdKey, m_threshold);
    settings->setValue(selectionLayerKey, m_selectionLayer);
    settings->endGroup();
}

void MFillSelectionTool::set_threshold(int value)
{
    // Clamping comes before the comparison, so a value that clamps to the current threshold emits
    // nothing; with the threshold at 255, setting 300 is ignored.
    value = MFillTool::clampedThreshold(value);
    if (value == m_threshold)
        return;
    m_threshold = value;
    emit thresholdChanged(value);
}

void MFillSelectionTool::setThreshold(double value)
{
    // set_threshold takes an int, so the double is clamped and truncated here; the second clamp
    // inside set_threshold changes nothing.
    set_threshold(MFillTool::clampedThreshold(value));
}

void MFillSelectionTool::set_selectionLayer(int value)
{
    if (value == m_selectionLayer)
        return;
    m_selectionLayer = value;
    emit selectionLayerChanged(value);
}

int MFillSelectionTool::sampledRow(const MLayerStack *layers, int selectionLayer)
{
    const int count = layers ? layers->count() : 0;
    if (count == 0)
        return -1;
    const int current = layers->currentRow();
    // Topmost needs no current row, so it is answered before the current row is checked.
    if (selectionLayer == TopMostLayer)
        return count - 1;
    if (current < 0 || current >= count)
        return -1;
    // At the edges the current row is used instead: with 3 layers and current row 2, OverLayer
    // gives 2, and UnderLayer with row 0 gives 0.
    if (selectionLayer == OverLayer && current < count - 1)
        return current + 1;
    if (selectionLayer == UnderLayer && current > 0)
        return current - 1;
    return current;
}

void MFillSelectionTool::activate(bool on)
{
    set_visible(on);
    m_animFrame->set_isStarted(on);
    emit toolChanged(this);
}

bool MFillSelectionTool::updateCursor(const QPointF &, double)
{
    setCursor(Qt::CrossCursor);
    return true;
}

void MFillSelectionTool::fill(const QColor &color)
{
    if (!canDraw(true))
        return;
    if (MLayerEdits *documentEdits = edits())
        documentEdits->fill(color);
    refresh();
}

int MFillSelectionTool::selectAt(MEvent *event)
{
    const int row = sampledRow(layers(), m_selectionLayer);
    if (row < 0)
        return -1;
    MUtility::setBusyCursor();
    // A plain click replaces the selection, and Ctrl adds to it.
    const bool replace = !event->hasControlModifier();
    // The threshold is kept within 0 to 255, so the cast to uchar keeps its value.
    const bool changed = selectPixels(event->canvasPosition().toPoint(), replace, uchar(m_threshold), row);
    // The document shows the pixel selection only without an outline: a
    // replacing click must not leave the old outline standing for it.
    if (changed && replace)
        dropSelectionOutline();
    MUtility::restoreCursor();
    return row;
}

bool MFillSelectionTool::mousePressEvent(MEvent *event)
{
    if (event->button == Qt::LeftButton) {
        selectAt(event);
        return true;
    }
    if (event->button == Qt::RightButton && event->hasShiftModifier()) {
        fill(currentColor());
        return true;
    }
    return false;
}

bool MFillSelectionTool::keyPressEvent(QKeyEvent *event)
{
    if (!isConfirmKey(event))
        return false;
    fill(currentColor());
    return true;
}
