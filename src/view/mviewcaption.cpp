/*
 * Builds and draws the text the view writes over the document: a status line joined from a State,
 * and a boxed message laid out by the local Caption type, which chooses the letter size, wraps the
 * text and places the box. draw() and box() build a Caption from the same arguments, so box()
 * gives exactly the rectangle draw() fills. showMilliseconds() lengthens a message's showing time
 * in proportion to its length.
 */
#include "mviewcaption.h"

#include "mgeometry.h"

#include <QFont>
#include <QPainter>
#include <QTextLayout>

#include <cmath>

QString MViewCaption::statusLine(const State &state)
{
    // Parts join with " - " in a fixed order, refusal then selection then eraser; an empty refusal
    // with both flags set gives "selection is active - brush is in eraser mode".
    QString line = state.refusal;
    if (state.selection) {
        if (!line.isEmpty())
            line += QStringLiteral(" - ");
        line += tr("selection is active");
    }
    if (state.eraser) {
        if (!line.isEmpty())
            line += QStringLiteral(" - ");
        line += tr("brush is in eraser mode");
    }
    return line;
}

namespace {
// kInset pads the text inside the box and kMargin keeps the box off the area's edges; both take
// room from the text on every side.
constexpr int kInset = 10;
constexpr int kMargin = 10;
// The letters of a short message, which stays the chosen time.
constexpr int kShortLength = 60;

// The text laid out in lines no wider than the area leaves, in the largest
// letters (from 25 pixels down to 12) whose lines the area's height holds;
// the box around them placed in the area.
struct Caption
{
    // Sizes are tried from 25 down to 12 and the first whose lines fit the height is kept; when
    // none fits, the 12-pixel layout stays and is taller than the area. An area 300 wide leaves
    // 300 - 40 = 260 for the lines.
    Caption(const QRectF &area, const QString &text, int position)
        : layout(text)
    {
        // Kept at 1 or more, so even a very narrow area still lays out lines, a few letters each.
        const double width = qMax(1.0, area.width() - 2 * (kMargin + kInset));
        const double height = area.height() - 2 * (kMargin + kInset);
        QTextOption option(Qt::AlignHCenter);
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        for (int pixelSize = 25; pixelSize >= 12; --pixelSize) {
            QFont font(QStringLiteral("Lucida"));
            font.setPixelSize(pixelSize);
            layout.setFont(font);
            layout.beginLayout();
            double y = 0;
            widest = 0;
            for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
                line.setLineWidth(width);
                line.setPosition(QPointF(0, y));
                y += line.height();
                widest = qMax(widest, line.naturalTextWidth());
            }
            layout.endLayout();
            lines = QSizeF(width, y);
            if (y <= height)
                break;
        }
        // The box is as wide as the widest line, at most the line width, plus the insets; its
        // height is the lines' total height rounded up, plus the insets.
        const QSizeF size(qMin(std::ceil(widest), width) + 2 * kInset, std::ceil(lines.height()) + 2 * kInset);
        box = MGeometry::placeRect(area, QRectF(QPointF(0, 0), size), position, kMargin);
    }

    // Where the lines start for them to stand centred in the box.
    QPointF origin() const { return QPointF(box.center().x() - lines.width() / 2, box.top() + kInset); }

    QTextLayout layout;
    QSizeF lines;
    double widest = 0;
    QRectF box;
};
} // namespace

QRectF MViewCaption::box(const QRectF &area, const QString &text, int position)
{
    return Caption(area, text, position).box;
}

int MViewCaption::showMilliseconds(const QString &text, int seconds)
{
    // With 5 seconds, a text of 120 letters gives 5 * 1000 * 120 / 60 = 10000 ms, while any text
    // of 60 letters or fewer gets exactly 5000. The 64-bit product keeps long texts from
    // overflowing int.
    return int(qint64(seconds) * 1000 * qMax(kShortLength, text.size()) / kShortLength);
}

void MViewCaption::draw(QPainter *p, const QRectF &area, const QString &text, int position, double opacity)
{
    if (opacity == 0.0 || text.isEmpty())
        return;
    const Caption caption(area, text, position);
    // Every colour takes the same opacity, so the box, its border and the text fade together.
    auto withAlpha = [opacity](QColor c) {
        c.setAlphaF(opacity);
        return c;
    };
    p->save();
    p->setPen(withAlpha(Qt::black));
    p->setBrush(withAlpha(Qt::darkGray));
    p->drawRect(caption.box);
    p->setPen(withAlpha(Qt::white));
    caption.layout.draw(p, caption.origin());
    p->restore();
}
