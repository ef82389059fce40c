/*
 * Implements the paint bucket, whose threshold is loaded from and saved to the settings. Its
 * pattern image can come from a row of the pattern list, from a given image or from a file. On
 * each left click the tool hands the layer edits, threshold, pattern and pattern-colour flag to
 * the MQuickFill engine and fills at the clicked pixel. It then turns the engine's last result
 * into a log line and a warning when the region was too large, the fill timed out or memory ran
 * out.
 */
#include "mfilltool.h"

#include "mdocumentdescription.h"
#include "mevent.h"
#include "mlogger.h"
#include "mpatternlist.h"
#include "mquickfill.h"
#include "msettings.h"
#include "mtools.h"
#include "mutility.h"
#include "mwidgetutility.h"

#include <QFileInfo>
#include <QMessageBox>

#include <algorithm>
#include <cmath>

namespace {
const QString group = QStringLiteral("FillTool");
const QString thresholdKey = QStringLiteral("threshold");
} // namespace

MFillTool::MFillTool(ToolId toolId, QObject *parent)
    : MTool(toolId, parent)
    , m_engine(new MQuickFill(this))
{
    MSettings *settings = MSettings::instance();
    settings->beginGroup(group);
    m_threshold = clampedThreshold(settings->value(thresholdKey, 125).toDouble());
    settings->endGroup();
}

MPatternList *MFillTool::patterns() const
{
    return m_patterns;
}

// m_patterns is a QPointer, so a deleted list reads back as null, and setPattern(int) then clears
// the pattern.
void MFillTool::setPatterns(MPatternList *patterns)
{
    if (patterns == m_patterns)
        return;
    m_patterns = patterns;
    emit patternsChanged(patterns);
}

MFillTool::~MFillTool()
{
    MSettings *settings = MSettings::instance();
    settings->beginGroup(group);
    settings->setValue(thresholdKey, m_threshold);
    settings->endGroup();
}

int MFillTool::clampedThreshold(double value)
{
    // NaN and both infinities give 0. Other values are clamped to 0 to 255 and truncated, so 300.7
    // gives 255 and 12.9 gives 12.
    if (!std::isfinite(value))
        return 0;
    return int(std::min(std::max(value, 0.0), 255.0));
}

void MFillTool::set_threshold(int value)
{
    // The int is clamped again, so a direct property write also stays in range.
    value = clampedThreshold(value);
    if (value == m_threshold)
        return;
    m_threshold = value;
    emit thresholdChanged(value);
}

void MFillTool::setThreshold(double value)
{
    set_threshold(clampedThreshold(value));
}

void MFillTool::set_patternImage(const QImage &value)
{
    if (value == m_patternImage)
        return;
    m_patternImage = value;
    emit patternImageChanged(value);
}

void MFillTool::set_usePatternColor(bool value)
{
    if (value == m_usePatternColor)
        return;
    m_usePatternColor = value;
    emit usePatternColorChanged(value);
}

void MFillTool::setPattern(int row)
{
    MPatternItem *item = m_patterns ? m_patterns->at(row) : nullptr;
    // A null list, a missing row or a null image clears the pattern. Otherwise a deep copy is
    // stored, so later changes to the list item do not reach the tool.
    set_patternImage(item && !item->image().isNull() ? item->image().copy() : QImage());
}

void MFillTool::setPattern(const QImage &image)
{
    set_patternImage(image);
}

void MFillTool::loadPattern()
{
    const QString fileName = MWidgetUtility::askOpenFileName(
        tr("Images"), MSettings::instance()->lastFilesDir(), MUtility::imageFileFilter(false).join(QStringLiteral(";;")));
    if (fileName.isEmpty())
        return;
    // The folder is remembered even when the file then fails to read.
    MSettings::instance()->set_lastFilesDir(QFileInfo(fileName).absolutePath());
    QString reason;
    const QImage image = MImageFile::read(fileName, &reason, MDocumentDescription::imageCheck());
    if (image.isNull()) {
        MLogger::systemError(QStringLiteral("Unable to read %1: %2").arg(fileName, reason));
        return;
    }
    set_patternImage(image);
}

void MFillTool::clearPattern()
{
    set_patternImage(QImage());
}

bool MFillTool::updateCursor(const QPointF &, double)
{
    setCursor(Qt::CrossCursor);
    return true;
}

bool MFillTool::mousePressEvent(MEvent *event)
{
    if (event->button != Qt::LeftButton)
        return false;
    // A refused draw still consumes the click.
    if (!canDraw(true))
        return true;
    MUtility::setBusyCursor();
    // The engine is set up again on every click, so any change to the threshold, pattern or colour
    // flag since the last fill takes effect.
    m_engine->setEdits(edits());
    m_engine->set_threshold(uchar(clampedThreshold(m_threshold)));
    m_engine->setMaskImage(m_patternImage);
    m_engine->setUsePatternColor(m_usePatternColor);
    const bool filled =
        m_engine->fillAt(QPointF(event->canvasPosition().toPoint()), currentColor(), -1);
    MUtility::restoreCursor();
    const int result = m_engine->lastResult();
    if (result == MQuickFill::TooLarge) {
        const QString text = tr("The region is too large to fill: a fill covers at most %1 x %1 pixels. Nothing was filled.")
                                 .arg(m_engine->largestSide());
        MLogger::log(text);
        MWidgetUtility::showMessage(QMessageBox::Warning, tr("Fill"), text);
    } else if (result == MQuickFill::TimedOut || result == MQuickFill::OutOfMemory) {
        // timeLimit() is divided by 1000 because the message states seconds. Any result not named
        // in these branches shows no message.
        const QString why = result == MQuickFill::TimedOut
                                ? tr("The fill stopped at its time limit of %1 seconds.").arg(m_engine->timeLimit() / 1000.0)
                                : tr("The fill ran out of memory.");
        // After a timeout or a lack of memory, part of the region may already be filled, so the
        // message says whether undo has something to remove.
        const QString kept = filled ? tr("The part filled so far is kept: undo removes it.") : tr("Nothing was filled.");
        MLogger::log(why + QLatin1Char(' ') + kept);
        MWidgetUtility::showMessage(QMessageBox::Warning, tr("Fill"), why + QLatin1Char(' ') + kept);
    }
    return true;
}
