#pragma once

#include <QCoreApplication>
#include <QRectF>
#include <QString>

class QPainter;

// The lines the view writes over the document: what keeps the brush from
// painting as the frame's top line says it, and a passing message at the
// bottom.
class MViewCaption
{
    Q_DECLARE_TR_FUNCTIONS(MViewCaption)
public:
    struct State
    {
        // Why the current layer takes no paint; empty when it does.
        QString refusal;
        bool selection = false;
        bool eraser = false;
    };

    // Empty when there is nothing to say.
    static QString statusLine(const State &state);
    // The text in a box at a place of the area (an MGeometry position),
    // wrapped to the area's width; nothing when it is empty or wholly
    // transparent.
    static void draw(QPainter *p, const QRectF &area, const QString &text, int position, double opacity);
    // The box draw() puts the text in.
    static QRectF box(const QRectF &area, const QString &text, int position);
    // How long a passing message stays: the seconds the painter chose for a
    // short one, longer in proportion for a longer one.
    static int showMilliseconds(const QString &text, int seconds);
};
