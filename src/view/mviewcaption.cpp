#include "mviewcaption.h"

#include "mgeometry.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>

QString MViewCaption::statusLine(const State &state)
{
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

void MViewCaption::draw(QPainter *p, const QRectF &area, const QString &text, int position, double opacity)
{
    if (opacity == 0.0 || text.isEmpty())
        return;
    const int pixelSize = 25, inset = 10, margin = 10;
    QFont font(QStringLiteral("Lucida"));
    font.setPixelSize(pixelSize);
    const double w = QFontMetricsF(font).horizontalAdvance(text);
    const QRectF box = MGeometry::placeRect(area, QRectF(0, 0, w + 2 * inset, pixelSize + 2 * inset), position, margin);
    auto withAlpha = [opacity](QColor c) {
        c.setAlphaF(opacity);
        return c;
    };
    p->save();
    p->setFont(font);
    p->setPen(withAlpha(Qt::black));
    p->setBrush(withAlpha(Qt::darkGray));
    p->drawRect(box);
    p->setPen(withAlpha(Qt::white));
    p->drawText(box, Qt::AlignCenter, text);
    p->restore();
}
